#include "online/clFriendsService.h"

#include "ServiceBody.h"
#include "online/CCurMessage.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"

// Requests ---------------------------------------------------------------------------

bool clFriendsService::DisconnectFriends() { return SendPlain(KV_DISCONNECTFRIENDS, clDataList()); }

bool clFriendsService::LoginFriends(int32_t Status, int32_t Mood)
{
	clDataList Body;
	KVAddLE32(Body, static_cast<uint32_t>(Status));
	KVAddLE32(Body, static_cast<uint32_t>(Mood));
	return SendPlain(KV_LOGINFRIENDS, Body);
}

bool clFriendsService::AddFriend(const char* PlayerName, const char* Text, int32_t Value)
{
	clDataList Body;
	Body.AddString(TextOr(PlayerName));
	Body.AddString(TextOr(Text));
	KVAddLE32(Body, static_cast<uint32_t>(Value));
	return SendPlain(KV_ADDFRIEND, Body);
}

bool clFriendsService::DelFriend(const char* PlayerName) { return SendPlainText(KV_DELFRIEND, PlayerName); }

bool clFriendsService::RequestFriendList() { return SendPlain(KV_FRIENDLIST, clDataList()); }

bool clFriendsService::PagePlayer(const char* PlayerName, const char* Message)
{
	clDataList Body;
	clDataList Names;
	Names.AddString(TextOr(PlayerName));
	Body.AddList(Names);
	Body.AddString(TextOr(Message));
	return SendPlain(KV_PAGEPLAYER, Body);
}

bool clFriendsService::PeerPlayer(const char* PlayerName, const uint8_t* Data, uint32_t Length)
{
	clDataList Body;
	Body.AddString(TextOr(PlayerName));
	clDataList Peer;
	KVAddLE32(Peer, Length);
	Peer.AddBinary(Data, Data ? Length : 0);
	Body.AddList(Peer);
	return SendPlain(KV_PEERPLAYER, Body);
}

bool clFriendsService::ChangeStatus(int32_t Status, int32_t Mood)
{
	clDataList Body;
	KVAddLE32(Body, static_cast<uint32_t>(Status));
	KVAddLE32(Body, static_cast<uint32_t>(Mood));
	return SendPlain(KV_STATUSCHANGE, Body);
}

bool clFriendsService::ChangeFriend(const char* TextA, const char* TextB, int32_t Value)
{
	clDataList Body;
	Body.AddString(TextOr(TextA));
	Body.AddString(TextOr(TextB));
	KVAddLE32(Body, static_cast<uint32_t>(Value));
	return SendPlain(KV_CHANGEFRIEND, Body);
}

bool clFriendsService::SearchPlayer(const char* Text0, const char* Text1, const char* Text2, const char* Text3,
                                    const char* Text4, int32_t Kind, const char* Text6)
{
	clDataList Body;
	for (const char* Text : {Text0, Text1, Text2, Text3, Text4})
		Body.AddString(TextOr(Text));
	Body.AddString(Kind == 1 ? "1" : Kind == 2 ? "2" : "0");
	Body.AddString(TextOr(Text6));
	return SendPlain(KV_SEARCHPLAYER, Body);
}

bool clFriendsService::Request152(const char* Text) { return SendPlainText(KVFRIENDS_REQUEST_152, Text); }

uint32_t clFriendsService::SendIgnore(uint8_t Type, const char* PlayerName)
{
	if (!PlayerName || !*PlayerName)
		return KVFRIENDS_NO_NAME;
	if (!Connection)
		return KVFRIENDS_NOT_ATTACHED;
	SendPlainText(Type, PlayerName);
	return KVFRIENDS_OK;
}

uint32_t clFriendsService::AddIgnoreFriend(const char* PlayerName) { return SendIgnore(KV_ADDIGNOREFRIEND, PlayerName); }
uint32_t clFriendsService::DelIgnoreFriend(const char* PlayerName) { return SendIgnore(KV_DELIGNOREFRIEND, PlayerName); }
bool clFriendsService::RequestIgnoreList() { return SendPlain(KV_IGNORELIST, clDataList()); }

// Handlers -----------------------------------------------------------------------------

uint32_t clFriendsService::IgnoreCode(uint32_t Result, uint32_t Error, bool Adding) const
{
	if (Result == KVRESULT_SUCCESS)
		return KVFRIENDS_OK;
	if (Error == 13)
		return KVFRIENDS_ERROR_13;
	if (Error == 14 && Adding)
		return KVFRIENDS_ERROR_14;
	return KVFRIENDS_ERROR_OTHER;
}

bool clFriendsService::OnResultOnly(uint8_t Type, void (clFriendsCallbacks::*Slot)(uint32_t, uint32_t))
{
	TakeReply(Type);
	uint32_t Result = 0, Error = 0;
	if (!ReadResult(Type, Result, Error))
		return false;
	(Callbacks.Get()->*Slot)(Result, Error);
	return true;
}

bool clFriendsService::OnNamedResult(uint8_t Type, bool NameInFailure,
                                     void (clFriendsCallbacks::*Slot)(uint32_t, uint32_t, const char*))
{
	TakeReply(Type);
	uint32_t Result = 0, Error = 0;
	if (!ReadResult(Type, Result, Error))
		return false;
	char Name[KVFRIENDS_NAME_SIZE] = {};
	if (Result == KVRESULT_SUCCESS)
	{
		if (!KVReadTextCut(*ReplyBody(), 1, Name, sizeof(Name)))
			return false;
	}
	else if (NameInFailure)
	{
		const clDataList* Data = ReplyData();
		if (!Data || !KVReadTextCut(*Data, 1, Name, sizeof(Name)))
			return false;
	}
	(Callbacks.Get()->*Slot)(Result, Error, Name);
	return true;
}

bool clFriendsService::OnIgnoreResult(uint8_t Type, bool Adding,
                                      void (clFriendsCallbacks::*Slot)(uint32_t, const char*))
{
	TakeReply(Type);
	uint32_t Result = 0, Error = 0;
	if (!ReadResult(Type, Result, Error))
		return false;
	const clDataList* Data = ReplyData();
	if (!Data)
		return false;
	// A failure nests the name one list deeper, after the code.
	const clDataList* Names = Data;
	if (Result == KVRESULT_FAIL && !Data->GetList(Names, 1))
		return false;
	char Name[KVFRIENDS_NAME_SIZE];
	if (!KVReadTextBounded(*Names, 0, Name, sizeof(Name)))
		return false;
	(Callbacks.Get()->*Slot)(IgnoreCode(Result, Error, Adding), Name);
	return true;
}

bool clFriendsService::OnLoginFriends() { return OnResultOnly(KV_LOGINFRIENDS, &clFriendsCallbacks::FriendsLoginResult); }
bool clFriendsService::OnChangeFriend() { return OnResultOnly(KV_CHANGEFRIEND, &clFriendsCallbacks::ChangeFriend); }
bool clFriendsService::OnStatusChange() { return OnResultOnly(KV_STATUSCHANGE, &clFriendsCallbacks::StatusChangeResult); }

bool clFriendsService::OnAddFriend() { return OnNamedResult(KV_ADDFRIEND, false, &clFriendsCallbacks::AddFriendResult); }
bool clFriendsService::OnDelFriend() { return OnNamedResult(KV_DELFRIEND, false, &clFriendsCallbacks::DelFriendResult); }
bool clFriendsService::OnPagePlayer() { return OnNamedResult(KV_PAGEPLAYER, true, &clFriendsCallbacks::PagePlayerResult); }
bool clFriendsService::OnPeerPlayer() { return OnNamedResult(KV_PEERPLAYER, true, &clFriendsCallbacks::PeerPlayerResult); }

bool clFriendsService::OnAddIgnoreFriend()
{
	return OnIgnoreResult(KV_ADDIGNOREFRIEND, true, &clFriendsCallbacks::AddIgnoreFriendResult);
}

bool clFriendsService::OnDelIgnoreFriend()
{
	return OnIgnoreResult(KV_DELIGNOREFRIEND, false, &clFriendsCallbacks::DelIgnoreFriendResult);
}

bool clFriendsService::OnIgnoreList()
{
	TakeReply(KV_IGNORELIST);
	uint32_t Result = 0, Error = 0;
	if (!ReadResult(KV_IGNORELIST, Result, Error))
		return false;
	Callbacks.Get()->IgnoreListResult(IgnoreCode(Result, Error, false));
	return true;
}

bool clFriendsService::OnIgnoreFriend()
{
	TakeReply(KV_IGNOREFRIEND);
	char Name[KVFRIENDS_NAME_SIZE];
	if (!IsPush(KV_IGNOREFRIEND) || !KVReadTextBounded(*ReplyBody(), 0, Name, sizeof(Name)))
		return false;
	Callbacks.Get()->IgnoreFriend(Name);
	return true;
}

bool clFriendsService::OnPager()
{
	TakeReply(KV_PAGER);
	if (!IsPush(KV_PAGER))
		return false;
	char Sender[KVFRIENDS_NAME_SIZE], Message[KVFRIENDS_PAGE_SIZE], Third[KVFRIENDS_NAME_SIZE];
	const clDataList& Body = *ReplyBody();
	if (!KVReadTextCut(Body, 0, Sender, sizeof(Sender)) || !KVReadTextCut(Body, 1, Message, sizeof(Message)) ||
	    !KVReadTextCut(Body, 2, Third, sizeof(Third)))
		return false;
	Callbacks.Get()->Pager(Sender, Message, Third);
	return true;
}

bool clFriendsService::OnPeerMessage()
{
	TakeReply(KV_PEERMSG);
	if (!IsPush(KV_PEERMSG))
		return false;
	const clDataList& Body = *ReplyBody();
	char Sender[KVFRIENDS_NAME_SIZE];
	const clDataList* Peer = nullptr;
	uint32_t Length = 0;
	const clDataBin* Data = nullptr;
	if (!KVReadTextCut(Body, 0, Sender, sizeof(Sender)) || !Body.GetList(Peer, 1) || !KVReadLE32(*Peer, 0, Length) ||
	    !Peer->GetBinaryPtr(Data, 1) || Data->size() != Length)
		return false;
	// The callee gets a block of its own for the call, as announced.
	ExtAlloc::vector<uint8_t> Copy(Data->begin(), Data->end());
	Callbacks.Get()->PeerMessage(Sender, Copy.data(), Length);
	return true;
}

bool clFriendsService::OnUpdateFriend()
{
	TakeReply(KV_UPDATEFRIEND);
	if (!IsPush(KV_UPDATEFRIEND))
		return false;
	const clDataList& Body = *ReplyBody();
	char Name[KVFRIENDS_NAME_SIZE], Text[36], Extra[132] = {};
	uint32_t Status = 0, ValueA = 0, ValueB = 0;
	if (!KVReadTextCut(Body, 0, Name, sizeof(Name)) || !KVReadLE32(Body, 1, Status) ||
	    !KVReadTextCut(Body, 2, Text, sizeof(Text)) || !KVReadLE32(Body, 3, ValueA) || !KVReadLE32(Body, 4, ValueB))
		return false;
	if (!KVReadTextCut(Body, 5, Extra, sizeof(Extra)))
		Extra[0] = 0;
	Callbacks.Get()->UpdateFriend(Name, static_cast<int32_t>(Status), Text, static_cast<int32_t>(ValueA),
	                              static_cast<int32_t>(ValueB), Extra);
	return true;
}

bool clFriendsService::OnSearchPlayer()
{
	TakeReply(KV_SEARCHPLAYER);
	uint32_t Result = 0, Error = 0;
	if (!ReadResult(KV_SEARCHPLAYER, Result, Error))
		return false;
	char Name[KVFRIENDS_NAME_SIZE] = {}, Text[132] = {};
	uint32_t Value = 0;
	if (Result == KVRESULT_SUCCESS)
	{
		const clDataList* Data = ReplyData();
		if (!Data || !KVReadTextCut(*Data, 0, Name, sizeof(Name)) || !KVReadLE32(*Data, 1, Value) ||
		    !KVReadTextCut(*Data, 2, Text, sizeof(Text)))
			return false;
	}
	Callbacks.Get()->SearchPlayerResult(Result, Error, Name, static_cast<int32_t>(Value), Text);
	return true;
}

bool clFriendsService::OnReply152()
{
	TakeReply(KVFRIENDS_REQUEST_152);
	uint32_t Result = 0, Error = 0;
	if (!ReadResult(KVFRIENDS_REQUEST_152, Result, Error))
		return false;
	char First[16] = {}, Second[36] = {}, Third[1024] = {};
	if (Result == KVRESULT_SUCCESS)
	{
		const clDataList* Data = ReplyData();
		if (!Data || !KVReadTextCut(*Data, 0, First, sizeof(First)) || !KVReadTextCut(*Data, 1, Second, sizeof(Second)) ||
		    !KVReadTextCut(*Data, 2, Third, sizeof(Third)))
			return false;
	}
	Callbacks.Get()->FriendsReply152(Result, Error, First, Second, Third);
	return true;
}
