#include "online/clLobbyService.h"

#include "ServiceBody.h"
#include "online/CConnection.h"
#include "online/CCurMessage.h"
#include "online/CLobbySrvConnectionList.h"
#include "online/CMsgQueue.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"

#include <cstring>

namespace
{
void AddData(clDataList& Fields, const uint8_t* Data, uint32_t Length)
{
	Fields.AddBinary(Data, Data ? Length : 0);
}

int32_t Low16(uint32_t Value) { return static_cast<int32_t>(Value & 0xFFFF); }
} // namespace

clLobbyService::~clLobbyService()
{
	delete Current;
	delete Servers;
}

bool clLobbyService::Attach(CConnection* InRouter, CMsgQueue* InQueue, const char* UserName, const char* Address,
                            const char* SecondAddress)
{
	if (!InRouter || !UserName)
		return false;
	if (Servers)
		return true;
	Servers = new CLobbySrvConnectionList(InRouter);
	Servers->SetLoginTexts(UserName, Address, SecondAddress);
	Router = InRouter;
	Queue = InQueue;
	return true;
}

bool clLobbyService::Reset()
{
	delete Servers;
	Servers = nullptr;
	Router = nullptr;
	Queue = nullptr;
	return true;
}

void clLobbyService::ForgetRouter()
{
	Router = nullptr;
	if (Servers)
		Servers->SetRouter(nullptr);
}

bool clLobbyService::SetCallbacks(clLobbyCallbacks* External)
{
	Callbacks.Install(External);
	return true;
}

bool clLobbyService::IsConnected() { return Servers && Servers->Check(); }

CCurMessage* clLobbyService::ReceiveMessage() { return Servers ? Servers->TakeMessage() : nullptr; }

void clLobbyService::TakeMessage(uint16_t Code)
{
	delete Current;
	Current = Queue ? Queue->TakeByType(Code) : nullptr;
}

bool clLobbyService::DisconnectAll()
{
	if (!Servers)
		return false;
	return Servers->LoseAllServers();
}

bool clLobbyService::RemoveServer(uint32_t ServerId)
{
	if (!Servers)
		return false;
	Servers->ServerLost(ServerId);
	return true;
}

// The game-name filter ----------------------------------------------------------------------

void clLobbyService::SetGameNameFilter(const char* Text)
{
	char Copy[KVLOBBY_FILTER_SIZE];
	KVCopyTextCut(Copy, sizeof(Copy), Text);
	GameNames.clear();
	static const char Separators[] = "|;, \t\n";
	for (const char* At = Copy; *At;)
	{
		const size_t Gap = std::strspn(At, Separators);
		At += Gap;
		const size_t Length = std::strcspn(At, Separators);
		if (Length > 0)
			GameNames.insert(ExtAlloc::string(At, Length));
		At += Length;
	}
}

bool clLobbyService::IsGameNameAccepted(const char* Name) const
{
	return GameNames.empty() || GameNames.count(ExtAlloc::string(Name ? Name : "")) > 0;
}

// Routes ---------------------------------------------------------------------------------

bool clLobbyService::SendToGroupServer(uint32_t GroupId, uint32_t ServerId, uint16_t SubType,
                                       const clDataList& Fields)
{
	if (!Servers)
		return false;
	return Servers->SendRequest(GroupId, ServerId, SubType, KVMOD_ARENA, Fields);
}

bool clLobbyService::SendToEveryServer(uint16_t SubType, const clDataList& Fields)
{
	if (!Servers)
		return false;
	return Servers->SendToAll(SubType, KVMOD_ARENA, Fields);
}

bool clLobbyService::SendToRouter(uint16_t SubType, const clDataList& Fields)
{
	if (!Router)
		return false;
	clDataList Body;
	Body.AddInt(static_cast<int32_t>(SubType));
	Body.AddList(Fields);
	return Router->Send(KV_LOBBY_MSG, KVMOD_ROUTER, &Body);
}

// Requests over the router -----------------------------------------------------------------

bool clLobbyService::LobbyLogin(const char* Names, uint8_t Flag, uint16_t Value)
{
	if (!Router)
		return false;
	if (Names && *Names)
		SetGameNameFilter(Names);
	LoginValue = Value;
	LoginFlag = Flag;
	clDataList Fields;
	Fields.AddString(TextOr(Names));
	return SendToRouter(KV_LB_LOBBYLOGIN, Fields);
}

bool clLobbyService::PlayerGroupGet(const char* PlayerName)
{
	clDataList Fields;
	Fields.AddString(TextOr(PlayerName));
	return SendToRouter(KV_LB_PLAYERGROUPGET, Fields);
}

bool clLobbyService::LobbyRequest109(const char* Names)
{
	if (!Router)
		return false;
	if (Names && *Names)
		SetGameNameFilter(Names);
	clDataList Fields;
	Fields.AddString(TextOr(Names));
	return SendToRouter(109, Fields);
}

// Requests to the group's server -----------------------------------------------------------

namespace
{
// The field list of the requests that carry the group id and texts.
clDataList GroupFields(uint32_t GroupId, std::initializer_list<const char*> Texts = {})
{
	clDataList Fields;
	Fields.AddInt(GroupId);
	for (const char* Text : Texts)
		Fields.AddString(TextOr(Text));
	return Fields;
}
} // namespace

bool clLobbyService::LobbyJoin(uint32_t GroupId, uint32_t ServerId, const char* Password, uint32_t ContentMask)
{
	clDataList Fields = GroupFields(GroupId, {Password});
	Fields.AddInt(ContentMask);
	return SendToGroupServer(GroupId, ServerId, KV_LB_LOBBYJOIN, Fields);
}

bool clLobbyService::RoomJoin(uint32_t GroupId, uint32_t ServerId, const char* Password, uint8_t JoinFlag,
                              const char* Version, uint32_t ContentMask)
{
	clDataList Fields = GroupFields(GroupId, {Password});
	Fields.AddInt(ContentMask);
	Fields.AddInt(JoinFlag ? 1 : 0);
	Fields.AddString(TextOr(Version));
	return SendToGroupServer(GroupId, ServerId, KV_LB_ROOMJOIN, Fields);
}

bool clLobbyService::GroupLeave(uint32_t GroupId, uint32_t ServerId)
{
	return SendToGroupServer(GroupId, ServerId, KV_LB_GROUPLEAVE, GroupFields(GroupId));
}

bool clLobbyService::RoomCreate(uint32_t GroupId, uint32_t ServerId, const char* RoomName, const char* Text2,
                                uint32_t Value1, uint32_t Value2, uint32_t Value3, const uint8_t* DataA,
                                uint32_t LengthA, const uint8_t* DataB, uint32_t LengthB, const char* Text3,
                                const char* Text4, const char* Text5)
{
	clDataList Fields = GroupFields(GroupId, {RoomName, Text2});
	Fields.AddInt(Low16(Value1));
	Fields.AddInt(Low16(Value2));
	Fields.AddInt(Low16(Value3));
	AddData(Fields, DataA, LengthA);
	for (const char* Text : {Text3, Text4, Text5})
		Fields.AddString(TextOr(Text));
	AddData(Fields, DataB, LengthB);
	return SendToGroupServer(GroupId, ServerId, KV_LB_ROOMCREATE, Fields);
}

bool clLobbyService::GroupInfoGet(uint32_t GroupId, uint32_t ServerId, uint32_t ContentMask)
{
	clDataList Fields = GroupFields(GroupId);
	Fields.AddInt(ContentMask);
	return SendToGroupServer(GroupId, ServerId, KV_LB_GROUPINFOGET, Fields);
}

bool clLobbyService::ParentGroupIdGet(uint32_t GroupId, uint32_t ServerId)
{
	return SendToGroupServer(GroupId, ServerId, KV_LB_PARENTGROUPIDGET, GroupFields(GroupId));
}

bool clLobbyService::MasterNew(uint32_t GroupId, uint32_t ServerId, const char* PlayerName)
{
	return SendToGroupServer(GroupId, ServerId, KV_LB_MASTERNEW, GroupFields(GroupId, {PlayerName}));
}

bool clLobbyService::PlayerKick(uint32_t GroupId, uint32_t ServerId, const char* PlayerName, const char* Message)
{
	return SendToGroupServer(GroupId, ServerId, KV_LB_PLAYERKICK, GroupFields(GroupId, {PlayerName, Message}));
}

bool clLobbyService::PlayerBan(uint32_t GroupId, uint32_t ServerId, const char* PlayerName, const char* Message)
{
	return SendToGroupServer(GroupId, ServerId, KV_LB_PLAYERBAN, GroupFields(GroupId, {PlayerName, Message}));
}

bool clLobbyService::PlayerUnban(uint32_t GroupId, uint32_t ServerId, const char* PlayerName)
{
	return SendToGroupServer(GroupId, ServerId, KV_LB_PLAYERUNBAN, GroupFields(GroupId, {PlayerName}));
}

bool clLobbyService::GetPlayerBannedList(uint32_t GroupId, uint32_t ServerId)
{
	return SendToGroupServer(GroupId, ServerId, KV_LB_GETPLAYERBANNEDLIST, GroupFields(GroupId));
}

bool clLobbyService::UpdateGroupSettings(uint32_t GroupId, uint32_t ServerId, int8_t Tri1, int8_t Tri2, int8_t Tri3,
                                         int32_t Number1, int32_t Number2, const char* Text, const uint8_t* DataA,
                                         int32_t LengthA, const uint8_t* DataB, int32_t LengthB)
{
	uint32_t Mask = 0;
	uint32_t Flags = 0;
	struct FTri
	{
		int8_t Value;
		uint32_t MaskBit;
		uint32_t FlagBit;
	};
	for (const FTri& Tri : {FTri{Tri1, 0x200, 0x4000}, FTri{Tri2, 0x2, 0x10}, FTri{Tri3, 0x4, 0x800}})
		if (Tri.Value >= 0)
		{
			Mask |= Tri.MaskBit;
			if (Tri.Value > 0)
				Flags |= Tri.FlagBit;
		}
	if (Number1 >= 0)
		Mask |= 0x8;
	if (Number2 >= 0)
		Mask |= 0x10;
	if (Text)
		Mask |= 0x20;
	if (DataA && LengthA >= 0)
		Mask |= 0x40;
	if (DataB && LengthB >= 0)
		Mask |= 0x400;

	clDataList Fields = GroupFields(GroupId);
	Fields.AddInt(Mask);
	if (Mask & (0x2 | 0x4 | 0x200))
		Fields.AddInt(Flags);
	if (Mask & 0x8)
		Fields.AddInt(Number1);
	if (Mask & 0x10)
		Fields.AddInt(Number2);
	if (Mask & 0x20)
		Fields.AddString(Text);
	if (Mask & 0x40)
		Fields.AddBinary(DataA, static_cast<uint32_t>(LengthA));
	if (Mask & 0x400)
		Fields.AddBinary(DataB, static_cast<uint32_t>(LengthB));
	return SendToGroupServer(GroupId, ServerId, KV_LB_UPDATEGROUPSETTINGS, Fields);
}

bool clLobbyService::MatchStart(uint32_t GroupId, uint32_t ServerId, int32_t Value)
{
	clDataList Fields = GroupFields(GroupId);
	Fields.AddInt(Value);
	return SendToGroupServer(GroupId, ServerId, KV_LB_MATCHSTART, Fields);
}

bool clLobbyService::MatchFinish(uint32_t GroupId, uint32_t ServerId)
{
	return SendToGroupServer(GroupId, ServerId, KV_LB_MATCHFINISH, GroupFields(GroupId));
}

bool clLobbyService::MatchResults(uint32_t GroupId, uint32_t ServerId, const clDataList& Fields)
{
	return SendToGroupServer(GroupId, ServerId, KV_LB_MATCHRESULTS, Fields);
}

bool clLobbyService::PlayerMatchStarted(uint32_t GroupId, uint32_t ServerId)
{
	return SendToGroupServer(GroupId, ServerId, KV_LB_PLAYERMATCHSTARTED, GroupFields(GroupId));
}

bool clLobbyService::PlayerMatchFinished(uint32_t GroupId, uint32_t ServerId)
{
	return SendToGroupServer(GroupId, ServerId, KV_LB_PLAYERMATCHFINISHED, GroupFields(GroupId));
}

bool clLobbyService::GameStart(uint32_t GroupId, uint32_t ServerId)
{
	return SendToGroupServer(GroupId, ServerId, KV_LB_GAMESTART, GroupFields(GroupId));
}

bool clLobbyService::GameReady(uint32_t GroupId, uint32_t ServerId, const uint8_t* Data, uint32_t Length,
                               const char* Address, int32_t Port)
{
	clDataList Fields = GroupFields(GroupId);
	AddData(Fields, Data, Length);
	Fields.AddInt(Port);
	Fields.AddString(TextOr(Address));
	return SendToGroupServer(GroupId, ServerId, KV_LB_GAMEREADY, Fields);
}

bool clLobbyService::GameUpdateInfo(uint32_t GroupId, uint32_t ServerId, const uint8_t* Data, uint32_t Length,
                                    int32_t Port, const char* Address)
{
	clDataList Fields = GroupFields(GroupId);
	AddData(Fields, Data, Length);
	Fields.AddInt(Port);
	Fields.AddString(TextOr(Address));
	return SendToGroupServer(GroupId, ServerId, KV_LB_GAMEUPDATEINFO, Fields);
}

bool clLobbyService::GameConnected(uint32_t GroupId, uint32_t ServerId)
{
	return SendToGroupServer(GroupId, ServerId, KV_LB_GAMECONNECTED, GroupFields(GroupId));
}

bool clLobbyService::GameFinished(uint32_t GroupId, uint32_t ServerId)
{
	return SendToGroupServer(GroupId, ServerId, KV_LB_GAMEFINISHED, GroupFields(GroupId));
}

bool clLobbyService::SendPing(uint32_t GroupId, uint32_t ServerId, uint16_t Ping)
{
	clDataList Fields = GroupFields(GroupId);
	Fields.AddInt(Low16(Ping));
	return SendToGroupServer(GroupId, ServerId, KV_LB_UPDATEPING, Fields);
}

bool clLobbyService::LobbyRequest46(uint32_t GroupId, uint32_t ServerId)
{
	return SendToGroupServer(GroupId, ServerId, 46, GroupFields(GroupId));
}

// Requests to every server -------------------------------------------------------------------

bool clLobbyService::Sleep() { return SendToEveryServer(KV_LB_SLEEP, clDataList()); }

bool clLobbyService::WakeUp()
{
	clDataList Fields;
	Fields.AddInt(static_cast<int32_t>(KV_LB_WAKEUP));
	return SendToEveryServer(KV_LB_WAKEUP, Fields);
}

bool clLobbyService::LobbyRequest42(const uint8_t* Data, uint32_t Length)
{
	clDataList Fields;
	AddData(Fields, Data, Length);
	return SendToEveryServer(42, Fields);
}
