#include "online/clGLClient.h"

#include "online/clClientCore.h"
#include "online/clFriendsService.h"
#include "online/clLobbyService.h"
#include "online/clLoginService.h"

clGLClient::clGLClient() : Core(new clClientCore)
{
	Core->SetLoginCallbacks(this);
	Core->SetFriendsCallbacks(this);
	Core->SetLobbyCallbacks(this);
	Core->SetPersistentCallbacks(this);
	Core->SetLadderQueryCallbacks(this);
}

clGLClient::~clGLClient() { DestroyCore(); }

void clGLClient::DestroyCore()
{
	delete Core;
	Core = nullptr;
}

// Every method needs the core; without one nothing is sent.
#define KV_WITH_CORE(Failure)                                                                                        \
	if (!Core)                                                                                                        \
	return Failure

// Connection, login and account ------------------------------------------------------------------------

bool clGLClient::GetLocalIPAddress(char* Buffer)
{
	KV_WITH_CORE(false);
	return Core->GetLocalIPAddress(Buffer);
}

bool clGLClient::ProcessLoginMessages(uint32_t ReceiveMs, uint32_t DispatchMs)
{
	KV_WITH_CORE(false);
	return Core->ProcessLoginMessages(ReceiveMs, DispatchMs);
}

bool clGLClient::ConnectRouter(const char* Address, uint16_t Port)
{
	KV_WITH_CORE(false);
	return Core->ConnectRouter(Address, Port);
}

bool clGLClient::DisconnectRouter()
{
	KV_WITH_CORE(false);
	return Core->DisconnectRouter();
}

bool clGLClient::LoginRouter(const char* UserName, const char* Password, const char* Version, bool Flag)
{
	KV_WITH_CORE(false);
	return Core->LoginRouter(UserName, Password, Version, Flag);
}

bool clGLClient::LoginWaitModule(const char* UserName)
{
	KV_WITH_CORE(false);
	return Core->LoginWaitModule(UserName);
}

bool clGLClient::JoinWaitModule()
{
	KV_WITH_CORE(false);
	return Core->JoinWaitModule();
}

bool clGLClient::RequestPlayerInfo(const char* PlayerName)
{
	KV_WITH_CORE(false);
	return Core->RequestPlayerInfo(PlayerName);
}

bool clGLClient::Sleep()
{
	KV_WITH_CORE(false);
	return Core->Sleep();
}

bool clGLClient::WakeUp()
{
	KV_WITH_CORE(false);
	return Core->WakeUp();
}

bool clGLClient::ModifyAccount(const char* Text1, const char* Text2, const char* Text3, const char* Text4,
                               const char* Text5)
{
	KV_WITH_CORE(false);
	return Core->ModifyAccount(Text1, Text2, Text3, Text4, Text5);
}

bool clGLClient::CreateAccount(const char* Text0, const char* Text1, const char* Text2, const char* Text3,
                               const char* Text4, const char* Text5, const char* Text6)
{
	KV_WITH_CORE(false);
	return Core->CreateAccount(Text0, Text1, Text2, Text3, Text4, Text5, Text6);
}

bool clGLClient::RequestMOTD(const char* Language)
{
	KV_WITH_CORE(false);
	return Core->RequestMOTD(Language);
}

// Friends ---------------------------------------------------------------------------------------------------

#define KV_FRIENDS_CALL(Call)                                                                                        \
	KV_WITH_CORE(false);                                                                                              \
	return Core->GetFriendsService().Call

bool clGLClient::ProcessFriendsMessages(uint32_t ReceiveMs, uint32_t DispatchMs)
{
	KV_WITH_CORE(false);
	return Core->ProcessFriendsMessages(ReceiveMs, DispatchMs);
}

bool clGLClient::FriendsConnect(int32_t Status, int32_t Mood)
{
	KV_WITH_CORE(false);
	return Core->FriendsConnect(Status, Mood);
}

bool clGLClient::FriendsDisconnect() { KV_FRIENDS_CALL(DisconnectFriends()); }
bool clGLClient::AddFriend(const char* Name, const char* Text, int32_t Value) { KV_FRIENDS_CALL(AddFriend(Name, Text, Value)); }
bool clGLClient::DelFriend(const char* Name) { KV_FRIENDS_CALL(DelFriend(Name)); }
bool clGLClient::RequestFriendList() { KV_FRIENDS_CALL(RequestFriendList()); }
bool clGLClient::PagePlayer(const char* Name, const char* Text) { KV_FRIENDS_CALL(PagePlayer(Name, Text)); }

bool clGLClient::PeerPlayer(const char* Name, const uint8_t* Data, uint32_t Length)
{
	KV_FRIENDS_CALL(PeerPlayer(Name, Data, Length));
}

bool clGLClient::ChangeFriendStatus(int32_t Status, int32_t Mood) { KV_FRIENDS_CALL(ChangeStatus(Status, Mood)); }

bool clGLClient::ChangeFriend(const char* TextA, const char* TextB, int32_t Value)
{
	KV_FRIENDS_CALL(ChangeFriend(TextA, TextB, Value));
}

bool clGLClient::SearchPlayer(const char* Text0, const char* Text1, const char* Text2, const char* Text3,
                              const char* Text4, int32_t Kind, const char* Text6)
{
	KV_FRIENDS_CALL(SearchPlayer(Text0, Text1, Text2, Text3, Text4, Kind, Text6));
}

bool clGLClient::FriendsRequest152(const char* Text) { KV_FRIENDS_CALL(Request152(Text)); }

uint32_t clGLClient::AddIgnoreFriend(const char* PlayerName)
{
	KV_WITH_CORE(KVCORE_IGNORE_NO_CORE);
	return Core->AddIgnoreFriend(PlayerName);
}

uint32_t clGLClient::DelIgnoreFriend(const char* PlayerName)
{
	KV_WITH_CORE(KVCORE_IGNORE_NO_CORE);
	return Core->DelIgnoreFriend(PlayerName);
}

uint32_t clGLClient::RequestIgnoreList()
{
	KV_WITH_CORE(KVCORE_IGNORE_NO_CORE);
	return Core->RequestIgnoreList();
}

// Lobby -------------------------------------------------------------------------------------------------------

#define KV_LOBBY_CALL(Call)                                                                                          \
	KV_WITH_CORE(false);                                                                                              \
	return Core->GetLobbyService().Call

bool clGLClient::ProcessLobbyMessages(uint32_t ReceiveMs, uint32_t DispatchMs)
{
	KV_WITH_CORE(false);
	return Core->ProcessLobbyMessages(ReceiveMs, DispatchMs);
}

bool clGLClient::LobbyConnect(const char* GameNames, uint8_t LoginFlag, uint16_t LoginValue)
{
	KV_WITH_CORE(false);
	return Core->LobbyConnect(GameNames, LoginFlag, LoginValue);
}

bool clGLClient::LobbyDisconnect()
{
	KV_WITH_CORE(false);
	return Core->LobbyDisconnect();
}

bool clGLClient::RemoveLobbyServer(uint32_t ServerId)
{
	KV_WITH_CORE(false);
	return Core->RemoveLobbyServer(ServerId);
}

bool clGLClient::LobbyJoin(uint32_t G, uint32_t S, const char* Password, uint32_t ContentMask)
{
	KV_LOBBY_CALL(LobbyJoin(G, S, Password, ContentMask));
}

bool clGLClient::RoomJoin(uint32_t G, uint32_t S, const char* Password, uint8_t JoinFlag, const char* Version,
                          uint32_t ContentMask)
{
	KV_LOBBY_CALL(RoomJoin(G, S, Password, JoinFlag, Version, ContentMask));
}

bool clGLClient::GroupLeave(uint32_t G, uint32_t S) { KV_LOBBY_CALL(GroupLeave(G, S)); }

bool clGLClient::RoomCreate(uint32_t G, uint32_t S, const char* RoomName, const char* Text2, uint32_t Value1,
                            uint32_t Value2, uint32_t Value3, const uint8_t* DataA, uint32_t LengthA,
                            const uint8_t* DataB, uint32_t LengthB, const char* Text3, const char* Text4,
                            const char* Text5)
{
	KV_LOBBY_CALL(RoomCreate(G, S, RoomName, Text2, Value1, Value2, Value3, DataA, LengthA, DataB, LengthB, Text3,
	                         Text4, Text5));
}

bool clGLClient::GroupInfoGet(uint32_t G, uint32_t S, uint32_t ContentMask) { KV_LOBBY_CALL(GroupInfoGet(G, S, ContentMask)); }
bool clGLClient::ParentGroupIdGet(uint32_t G, uint32_t S) { KV_LOBBY_CALL(ParentGroupIdGet(G, S)); }
bool clGLClient::MasterNew(uint32_t G, uint32_t S, const char* Name) { KV_LOBBY_CALL(MasterNew(G, S, Name)); }

bool clGLClient::PlayerKick(uint32_t G, uint32_t S, const char* Name, const char* Message)
{
	KV_LOBBY_CALL(PlayerKick(G, S, Name, Message));
}

bool clGLClient::PlayerBan(uint32_t G, uint32_t S, const char* Name, const char* Message)
{
	KV_LOBBY_CALL(PlayerBan(G, S, Name, Message));
}

bool clGLClient::PlayerUnban(uint32_t G, uint32_t S, const char* Name) { KV_LOBBY_CALL(PlayerUnban(G, S, Name)); }
bool clGLClient::GetPlayerBannedList(uint32_t G, uint32_t S) { KV_LOBBY_CALL(GetPlayerBannedList(G, S)); }

bool clGLClient::UpdateGroupSettings(uint32_t G, uint32_t S, int8_t Tri1, int8_t Tri2, int8_t Tri3, int32_t Number1,
                                     int32_t Number2, const char* Text, const uint8_t* DataA, int32_t LengthA,
                                     const uint8_t* DataB, int32_t LengthB)
{
	KV_LOBBY_CALL(UpdateGroupSettings(G, S, Tri1, Tri2, Tri3, Number1, Number2, Text, DataA, LengthA, DataB, LengthB));
}

bool clGLClient::MatchStart(uint32_t G, uint32_t S, int32_t Value) { KV_LOBBY_CALL(MatchStart(G, S, Value)); }
bool clGLClient::MatchFinish(uint32_t G, uint32_t S) { KV_LOBBY_CALL(MatchFinish(G, S)); }
bool clGLClient::PlayerMatchStarted(uint32_t G, uint32_t S) { KV_LOBBY_CALL(PlayerMatchStarted(G, S)); }
bool clGLClient::PlayerMatchFinished(uint32_t G, uint32_t S) { KV_LOBBY_CALL(PlayerMatchFinished(G, S)); }
bool clGLClient::GameStart(uint32_t G, uint32_t S) { KV_LOBBY_CALL(GameStart(G, S)); }

bool clGLClient::GameReady(uint32_t G, uint32_t S, const uint8_t* Data, uint32_t Length, int32_t Port,
                           const char* Address)
{
	KV_WITH_CORE(false);
	return Core->GameReady(G, S, Data, Length, Port, Address);
}

bool clGLClient::GameUpdateInfo(uint32_t G, uint32_t S, const uint8_t* Data, uint32_t Length, int32_t Port,
                                const char* Address)
{
	KV_LOBBY_CALL(GameUpdateInfo(G, S, Data, Length, Port, Address));
}

bool clGLClient::GameConnected(uint32_t G, uint32_t S) { KV_LOBBY_CALL(GameConnected(G, S)); }
bool clGLClient::GameFinished(uint32_t G, uint32_t S) { KV_LOBBY_CALL(GameFinished(G, S)); }
bool clGLClient::LobbyRequest46(uint32_t G, uint32_t S) { KV_LOBBY_CALL(LobbyRequest46(G, S)); }
bool clGLClient::LobbyRequest42(const uint8_t* Data, uint32_t Length) { KV_LOBBY_CALL(LobbyRequest42(Data, Length)); }
bool clGLClient::PlayerGroupGet(const char* Name) { KV_LOBBY_CALL(PlayerGroupGet(Name)); }
bool clGLClient::LobbyRequest109(const char* GameNames) { KV_LOBBY_CALL(LobbyRequest109(GameNames)); }

// Match results --------------------------------------------------------------------------------------------------

bool clGLClient::CreateMatchResults(int32_t MatchId)
{
	KV_WITH_CORE(false);
	return Core->CreateMatchResults(MatchId);
}

bool clGLClient::AddMatchResult(const char* PlayerName, uint32_t FieldId, int32_t Value)
{
	KV_WITH_CORE(false);
	return Core->AddMatchResult(PlayerName, FieldId, Value);
}

bool clGLClient::SendMatchResults(uint32_t G, uint32_t S)
{
	KV_WITH_CORE(false);
	return Core->SendMatchResults(G, S);
}

bool clGLClient::FreeMatchResults()
{
	KV_WITH_CORE(false);
	return Core->FreeMatchResults();
}
