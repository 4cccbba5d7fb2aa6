// The lobby service's readers of replies, pushed events and the messages
// that steer its lobby-server list.
#include "online/clLobbyService.h"

#include "LobbyFields.h"
#include "online/CCurMessage.h"
#include "online/CLobbySrvConnectionList.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"

namespace
{
// The data list of a lobby reply: item 1 of the list in item 1 of the body.
const clDataList* ReplyDataList(const clDataList& Body)
{
	const clDataList* Answer = nullptr;
	const clDataList* Data = nullptr;
	if (!Body.GetList(Answer, 1) || !Answer->GetList(Data, 1))
		return nullptr;
	return Data;
}

// A reply's fields start after the error code of a failure.
FLobbyFields ReplyFields(const clDataList* Data, uint32_t Result)
{
	return Result == KV_KVFAIL ? FLobbyFields(Data, 1, true) : FLobbyFields(Data);
}

// The request type a router-shaped reply answers: a number or a one-byte block.
bool AnsweredType(const clDataList& Body, uint16_t& Out)
{
	if (Body.GetShort(Out, 0))
		return true;
	uint8_t Byte = 0;
	if (!Body.GetBinary(&Byte, 1, 0))
		return false;
	Out = Byte;
	return true;
}
} // namespace

bool clLobbyService::ReadReplyHeader(uint16_t SubType, uint32_t& Result, uint32_t& Error) const
{
	if (!Current || Current->Type != KV_LOBBY_MSG)
		return false;
	uint16_t Read = 0;
	if (!Current->Body->GetShort(Read, 0))
		return false;
	Result = Read & 0xFF;
	const clDataList* Answer = nullptr;
	uint16_t Answered = 0;
	if (!Current->Body->GetList(Answer, 1) || !Answer->GetShort(Answered, 0) || Answered != SubType)
		return false;
	if (Result == KV_KVSUCCESS)
		return true;
	if (Result != KV_KVFAIL)
		return false;
	const clDataList* Data = nullptr;
	return Answer->GetList(Data, 1) && Data->GetInt(Error, 0);
}

bool clLobbyService::HandleMessage(uint16_t Code)
{
	switch (Code)
	{
	case KV_LB_LOBBYLOGIN:
	case KV_LB_LOBBYJOIN:
	case KV_LB_ROOMJOIN:
	case KV_LB_ROOMCREATE:
	case KV_LB_PARENTGROUPIDGET:
	case KV_LB_MASTERNEW:
	case KV_LB_PLAYERKICK:
	case KV_LB_PLAYERBAN:
	case KV_LB_PLAYERUNBAN:
	case KV_LB_GROUPLEAVE:
	case KV_LB_MATCHSTART:
	case KV_LB_GAMESTART:
	case KV_LB_GAMEREADY:
	case KV_LB_GAMEUPDATEINFO:
	case KV_LB_UPDATEGROUPSETTINGS:
	case KV_LB_MATCHRESULTS:
	case 42:
		OnReply(Code);
		return true;
	case KV_LB_MATCHFINISH:
	case 46:
		OnUnreferencedReply(Code);
		return true;
	case KV_LB_GROUPINFOGET:
		OnGroupInfoGet();
		return true;
	case KV_LB_GROUPREMOVE:
	case KV_LB_MEMBERGROUPLEAVE:
	case KV_LB_MASTERCHANGE:
	case KV_LB_GROUPCONFIGUPDATE:
	case KV_LB_MATCHSTARTED:
	case KV_LB_MATCHREADY:
	case KV_LB_WAKEUP:
	case KV_LB_PLAYERUPDATESTATUS:
	case 61:
	case 63:
	case 66:
	case KV_LB_PLAYERBANNEDLIST:
	case KV_LB_GMMEMBERSLIST:
	case KV_LB_UPDATEPING:
	case KV_LB_PLAYERGROUPGET:
	case KV_LB_GAMESTARTED:
	case 71:
		OnEvent(Code);
		return true;
	case KV_LB_GROUPNEW:
		OnGroupNew();
		return true;
	case KV_LB_GROUPINFO:
		OnGroupInfo();
		return true;
	case KV_LB_MEMBERGROUPJOIN:
		OnMemberGroupJoin();
		return true;
	case KVLOBBY_SERVER_LOST:
		OnServerNotice();
		return true;
	case KVLOBBY_LAST_SERVER_LOST:
		OnLastServerLost();
		return true;
	default:
		return false;
	}
}

// Replies ------------------------------------------------------------------------------------

bool clLobbyService::OnReply(uint16_t SubType)
{
	TakeMessage(SubType);
	uint32_t Result = 0, Error = 0;
	if (!ReadReplyHeader(SubType, Result, Error))
		return false;
	clLobbyCallbacks* Slots = Callbacks.Get();
	const uint32_t Source = Current->Source;
	if (SubType == KV_LB_LOBBYLOGIN)
	{
		Slots->LobbyLoginResult(Result, Error);
		return true;
	}
	if (SubType == 42)
	{
		Slots->LobbyReply42(Result, Error);
		return true;
	}
	const FLobbyFields Fields = ReplyFields(ReplyDataList(*Current->Body), Result);
	if (!Fields.IsValid())
		return false;
	uint32_t GroupId = 0;
	switch (SubType)
	{
	case KV_LB_LOBBYJOIN:
	case KV_LB_ROOMJOIN:
	{
		char Text[129] = {};
		if (!Fields.Unsigned(0, GroupId) || (Fields.Has(1) && !Fields.Text(1, Text)))
			return false;
		if (SubType == KV_LB_LOBBYJOIN)
			Slots->LobbyJoinResult(Result, Error, Text, GroupId, Source);
		else
			Slots->RoomJoinResult(Result, Error, Text, GroupId, Source);
		return true;
	}
	case KV_LB_ROOMCREATE:
	{
		char Name[36] = {};
		uint32_t ServerId = 0;
		if (Result == KV_KVFAIL)
		{
			if (!Fields.Text(0, Name))
				return false;
		}
		else
		{
			if (!Fields.Unsigned(0, GroupId) || !Fields.Text(1, Name) || !Fields.Unsigned(2, ServerId))
				return false;
			if (Servers)
				Servers->AddGroup(GroupId, ServerId);
		}
		Slots->RoomCreateResult(Result, Error, Name, GroupId, ServerId);
		return true;
	}
	case KV_LB_PARENTGROUPIDGET:
	{
		uint32_t Parent = 0;
		if (!Fields.Unsigned(0, GroupId) || (Result == KV_KVSUCCESS && !Fields.Unsigned(1, Parent)))
			return false;
		Slots->ParentGroupIdGetResult(Result, Error, GroupId, Source, Parent);
		return true;
	}
	case KV_LB_MASTERNEW:
	{
		char Name[16] = {};
		if (!Fields.Text(0, Name) || !Fields.Unsigned(1, GroupId))
			return false;
		Slots->MasterNew(Result, Error, Name, GroupId, Source);
		return true;
	}
	case KV_LB_PLAYERKICK:
	case KV_LB_PLAYERBAN:
	case KV_LB_PLAYERUNBAN:
	{
		char Name[16] = {};
		if (!Fields.Unsigned(0, GroupId) || !Fields.Text(1, Name))
			return false;
		if (SubType == KV_LB_PLAYERKICK)
			Slots->PlayerKickResult(Result, Error, Name, GroupId, Source);
		else if (SubType == KV_LB_PLAYERBAN)
			Slots->PlayerBanResult(Result, Error, GroupId, Source, Name);
		else
			Slots->PlayerUnbanResult(Result, Error, GroupId, Source, Name);
		return true;
	}
	default:
		break;
	}
	if (!Fields.Unsigned(0, GroupId))
		return false;
	switch (SubType)
	{
	case KV_LB_GROUPLEAVE: Slots->GroupLeaveResult(Result, Error, GroupId, Source); break;
	case KV_LB_MATCHSTART: Slots->MatchStartResult(Result, Error, GroupId, Source); break;
	case KV_LB_GAMESTART: Slots->GameStartResult(Result, Error, GroupId, Source); break;
	case KV_LB_GAMEREADY: Slots->GameReadyResult(Result, Error, GroupId, Source); break;
	case KV_LB_GAMEUPDATEINFO: Slots->GameUpdateInfoResult(Result, Error, GroupId, Source); break;
	case KV_LB_UPDATEGROUPSETTINGS: Slots->UpdateGroupSettingsResult(Result, Error, GroupId, Source); break;
	case KV_LB_MATCHRESULTS: Slots->MatchResultsResult(Result, Error, GroupId); break;
	default: return false;
	}
	return true;
}

// Sub-types 45 and 46 take the result from item 0 and do not check the answered sub-type.
bool clLobbyService::OnUnreferencedReply(uint16_t SubType)
{
	TakeMessage(SubType);
	if (!Current)
		return false;
	uint16_t Read = 0;
	if (!Current->Body->GetShort(Read, 0))
		return false;
	const uint32_t Result = Read;
	if (Result != KV_KVSUCCESS && Result != KV_KVFAIL)
		return false;
	const clDataList* Data = ReplyDataList(*Current->Body);
	if (!Data)
		return false;
	uint32_t Error = 0;
	if (Result == KV_KVFAIL && !Data->GetInt(Error, 0))
		return false;
	const FLobbyFields Fields = ReplyFields(Data, Result);
	uint32_t GroupId = 0;
	if (!Fields.Unsigned(0, GroupId))
		return false;
	const uint32_t Source = Current->Source;
	if (SubType == KV_LB_MATCHFINISH)
	{
		Callbacks.Get()->MatchFinishResult(Result, Error, GroupId, Source);
		return true;
	}
	FLobbyBlock Block;
	if (Result == KV_KVSUCCESS && !Fields.Data(1, Block))
		return false;
	Callbacks.Get()->LobbyReply46(Result, Error, Block.Copy(), Block.Length, GroupId, Source);
	return true;
}

// A successful information request is answered by the group information
// itself, so every record of this code is a failure.
bool clLobbyService::OnGroupInfoGet()
{
	TakeMessage(KV_LB_GROUPINFOGET);
	if (!Current || !Servers)
		return false;
	const clDataList* Data = ReplyDataList(*Current->Body);
	uint32_t Error = 0, GroupId = 0;
	if (!Data || !Data->GetInt(Error, 0) || !Data->GetInt(GroupId, 1))
		return false;
	Callbacks.Get()->GroupInfoGetResult(KV_KVFAIL, Error, GroupId);
	return true;
}

// Events -------------------------------------------------------------------------------------

bool clLobbyService::OnEvent(uint16_t SubType)
{
	TakeMessage(SubType);
	if (!Current)
		return false;
	clLobbyCallbacks* Slots = Callbacks.Get();
	const uint32_t Source = Current->Source;
	if (SubType == KV_LB_WAKEUP)
	{
		Slots->LobbyWakeUp(Source);
		return true;
	}
	const clDataList* List = nullptr;
	if (!Current->Body->GetList(List, 1))
		return false;
	const FLobbyFields Fields(List);
	uint32_t GroupId = 0;
	switch (SubType)
	{
	case KV_LB_GROUPREMOVE:
		if (!Fields.Unsigned(0, GroupId))
			return false;
		if (Servers)
			Servers->RemoveGroup(GroupId, Source);
		Slots->GroupRemove(GroupId, Source);
		return true;
	case KV_LB_MEMBERGROUPLEAVE:
	{
		char Name[33];
		if (!Fields.Text(0, Name))
			return false;
		for (uint32_t Index = 1; Fields.Unsigned(Index, GroupId); ++Index)
			Slots->MemberGroupLeave(Name, GroupId, Source);
		return true;
	}
	case KV_LB_MASTERCHANGE:
	{
		char Master[16], Address[129] = {}, Second[129] = {};
		if (!Fields.Unsigned(0, GroupId) || !Fields.Text(1, Master) || (Fields.Has(2) && !Fields.Text(2, Address)) ||
		    (Fields.Has(3) && !Fields.Text(3, Second)))
			return false;
		Slots->MasterChange(GroupId, Source, Master, Address, Second);
		return true;
	}
	case KV_LB_GROUPCONFIGUPDATE:
	case KV_LB_MATCHSTARTED:
	{
		int32_t Value = 0;
		if (!Fields.Unsigned(0, GroupId) || !Fields.Number(1, Value))
			return false;
		if (SubType == KV_LB_GROUPCONFIGUPDATE)
			Slots->GroupConfigUpdate(GroupId, Source, Value);
		else
			Slots->MatchStarted(GroupId, Source, Value);
		return true;
	}
	case KV_LB_MATCHREADY:
		if (!Fields.Unsigned(0, GroupId))
			return false;
		Slots->MatchReady(GroupId, Source);
		return true;
	case KV_LB_PLAYERUPDATESTATUS:
	{
		char Name[16];
		int16_t Status = 0;
		if (!Fields.Text(0, Name) || !Fields.Short(1, Status))
			return false;
		Slots->PlayerUpdateStatus(Name, Status);
		return true;
	}
	case 61:
	case 63:
	{
		int32_t Value = 0;
		char Text[129];
		if (!Fields.Number(0, Value) || !Fields.Text(1, Text))
			return false;
		if (SubType == 61)
			Slots->LobbyNotice61(Value, Source, Text);
		else
			Slots->LobbyNotice63(Value, Source, Text);
		return true;
	}
	case 66:
	{
		char Name[16];
		FLobbyBlock Block;
		if (!Fields.Text(0, Name) || !Fields.Data(1, Block))
			return false;
		Slots->LobbyNotice66(Name, Block.CopyOrNone(), Block.Length);
		return true;
	}
	case KV_LB_PLAYERBANNEDLIST:
	{
		if (!Fields.Unsigned(0, GroupId))
			return false;
		char Name[16];
		for (uint32_t Index = 1; Fields.Text(Index, Name); ++Index)
			Slots->PlayerBannedList(GroupId, Source, Name);
		return true;
	}
	case KV_LB_GMMEMBERSLIST:
	case KV_LB_UPDATEPING:
	{
		if (!Fields.Unsigned(0, GroupId))
			return false;
		for (uint32_t Index = 1; const clDataList* Entry = Fields.SubList(Index); ++Index)
		{
			const FLobbyFields Pair(Entry);
			char Name[36];
			if (SubType == KV_LB_GMMEMBERSLIST)
			{
				uint8_t Flag = 0;
				if (!Pair.Text(0, Name) || !Pair.Byte(1, Flag))
					return true;
				Slots->GMMembersList(GroupId, Source, Name, Flag ? 1 : 0);
			}
			else
			{
				int16_t Ping = 0;
				if (!Pair.Text(0, Name, 16) || !Pair.Short(1, Ping))
					return true;
				Slots->UpdatePing(GroupId, Source, Name, Ping);
			}
		}
		return true;
	}
	case KV_LB_PLAYERGROUPGET:
	{
		char Name[16];
		if (!Fields.Text(0, Name))
			return false;
		for (uint32_t Index = 1; const clDataList* Entry = Fields.SubList(Index); ++Index)
		{
			int32_t A = 0, B = 0;
			Entry->GetInt(A, 0);
			Entry->GetInt(B, 1);
			Slots->PlayerGroupGetResult(Name, B, A);
		}
		Slots->PlayerGroupGetResult(Name, 0, 0);
		return true;
	}
	case KV_LB_GAMESTARTED:
	{
		FLobbyBlock Block;
		int16_t Value = 0;
		char TextA[132], TextB[132];
		if (!Fields.Unsigned(0, GroupId) || !Fields.Data(1, Block) || !Fields.Short(2, Value) ||
		    !Fields.Text(3, TextA) || !Fields.Text(4, TextB))
			return false;
		Slots->GameStarted(GroupId, Source, Block.Copy(), Block.Length, TextA, TextB, Value);
		return true;
	}
	case 71:
		return OnNotice71(*List);
	default:
		return false;
	}
}

bool clLobbyService::OnNotice71(const clDataList& List)
{
	const FLobbyFields Fields(&List);
	uint32_t Key = 0;
	uint8_t Result = 0;
	const clDataList* Items = Fields.SubList(2);
	if (!Fields.Unsigned(0, Key) || !Fields.Byte(1, Result) || !Items)
		return false;
	ExtAlloc::vector<LobbyNotice71Entry> Entries;
	ExtAlloc::vector<ExtAlloc::vector<int32_t>> Numbers;
	uint32_t Error = 0;
	uint32_t Passed = Result;
	if (Result == KV_KVSUCCESS)
	{
		const uint32_t Count = Items->GetCount();
		bool Readable = Count > 0;
		Entries.resize(Count);
		Numbers.resize(Count);
		for (uint32_t Index = 0; Readable && Index < Count; ++Index)
		{
			const FLobbyFields Entry(FLobbyFields(Items).SubList(Index));
			const clDataList* Values = Entry.SubList(1);
			LobbyNotice71Entry& Record = Entries[Index];
			if (!Entry.IsValid() || !Entry.Text(0, Record.Name, 33) || !Values)
			{
				Readable = false;
				break;
			}
			// The count travels in 16 bits; so many numbers are passed.
			Record.Count = static_cast<uint16_t>(Values->GetCount());
			Numbers[Index].assign(Record.Count, 0);
			for (uint32_t Number = 0; Number < Record.Count; ++Number)
				Values->GetInt(Numbers[Index][Number], Number);
			Record.Numbers = Numbers[Index].data();
		}
		if (!Readable)
		{
			Entries.clear();
			Passed = KV_KVFAIL;
			Error = KVLOBBY_ERROR_NOTICE71;
		}
	}
	else
	{
		Items->GetInt(Error, 0);
	}
	Callbacks.Get()->LobbyNotice71(Key, Passed, Error, Entries.empty() ? nullptr : Entries.data(),
	                               static_cast<uint32_t>(Entries.size()));
	return true;
}

// Made-up codes of the lobby-server list ----------------------------------------------------------

bool clLobbyService::OnServerNotice()
{
	TakeMessage(KVLOBBY_SERVER_LOST);
	if (!Current || !LoggedIn)
		return false;
	Callbacks.Get()->LobbyNotice18(Current->Source);
	return true;
}

bool clLobbyService::OnLastServerLost()
{
	TakeMessage(KVLOBBY_LAST_SERVER_LOST);
	CheckDisconnection();
	return true;
}

void clLobbyService::CheckDisconnection()
{
	if (!Servers || Servers->GetLocalCount() > 0 || Servers->GetServerCount() > 0)
		return;
	Callbacks.Get()->LobbyDisconnection();
	LoggedIn = 0;
}

bool clLobbyService::CheckLost()
{
	if (!LoggedIn)
		return false;
	delete Current;
	Current = nullptr;
	CheckDisconnection();
	return true;
}

// Steering of the lobby-server list -------------------------------------------------------------

bool clLobbyService::OnLobbyServerJoin()
{
	TakeMessage(KV_LB_LOBBYSERVERJOIN);
	uint32_t Result = 0, Error = 0;
	if (!Servers || !ReadReplyHeader(KV_LB_LOBBYSERVERJOIN, Result, Error))
		return false;
	const FLobbyFields Fields = ReplyFields(ReplyDataList(*Current->Body), Result);
	uint32_t ServerId = 0;
	if (!Fields.IsValid() || !Fields.Unsigned(0, ServerId))
		return false;
	if (Result == KV_KVFAIL)
	{
		Servers->FailPending(ServerId, Error);
		return true;
	}
	char Address[132];
	uint32_t Port = 0;
	if (!Fields.Text(1, Address) || !Fields.Unsigned(2, Port) || Port > 0xFFFF)
		return false;
	Servers->OnServerJoin(ServerId, Address, static_cast<uint16_t>(Port), LoginFlag != 0, LoginValue);
	return true;
}

bool clLobbyService::OnLobbyServerRemoved()
{
	TakeMessage(KV_LB_LOBBYSRVREMOVED);
	if (!Current || !Servers)
		return false;
	const clDataList* List = nullptr;
	uint32_t ServerId = 0;
	if (!Current->Body->GetList(List, 1) || !List->GetInt(ServerId, 0))
		return false;
	Servers->ServerLost(ServerId);
	return true;
}

bool clLobbyService::OnLobbyServerLogin()
{
	TakeMessage(KV_LOBBYSERVERLOGIN);
	if (!Current || !Servers)
		return false;
	const uint32_t Result = Current->Type;
	uint16_t Answered = 0;
	const clDataList* Data = nullptr;
	if ((Result != KV_KVSUCCESS && Result != KV_KVFAIL) || !AnsweredType(*Current->Body, Answered) ||
	    Answered != KV_LOBBYSERVERLOGIN || !Current->Body->GetList(Data, 1))
		return false;
	uint32_t Error = 0, ServerId = 0;
	if (Result == KV_KVFAIL ? !Data->GetInt(Error, 0) || !Data->GetInt(ServerId, 1) : !Data->GetInt(ServerId, 0))
		return false;
	// A lobby server answers for its own connection only.
	if (ServerId != Current->Source)
		return false;
	if (Result == KV_KVFAIL)
	{
		Servers->FailPending(ServerId, Error);
		return true;
	}
	Servers->ServerReady(ServerId);
	LoggedIn = 1;
	return true;
}
