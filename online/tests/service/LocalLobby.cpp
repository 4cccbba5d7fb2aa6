// The lobby side of the local test service: the router's lobby login and
// lobby-server directory, and the lobby servers with their lobbies, rooms,
// members, host change and game start.
#include "LocalService.h"

#include <algorithm>
#include <unistd.h>

namespace TestService
{
namespace
{
enum : uint16_t
{
	LbLobbyServerJoin = 3,
	LbGroupLeave = 8,
	LbGroupInfoGet = 9,
	LbPlayerKick = 10,
	LbRoomCreate = 12,
	LbGameStart = 15,
	LbLobbyServerRemoved = 19,
	LbLobbyLogin = 21,
	LbLobbyJoin = 23,
	LbRoomJoin = 24,
	LbMasterNew = 27,
	LbMatchResults = 30,
	LbUpdateGroupSettings = 31,
	LbGameReady = 33,
	LbGameConnected = 34,
	LbGameFinished = 35,
	LbGameUpdateInfo = 41,
	LbMemberData = 42,
	LbMemberGroupJoin = 50,
	LbMemberGroupLeave = 51,
	LbGroupInfo = 53,
	LbGroupNew = 54,
	LbGroupRemove = 55,
	LbGameStarted = 56,
	LbMasterChange = 59,
	LobbyMessage = 209,
	LobbyServerLogin = 210,
	SuccessType = 38,
	FailureType = 39,
};

const char* GameName() { return "Glasshollow 3"; }
const char* HostAddress() { return "127.0.0.1"; }

int32_t NumberAt(const std::vector<Item>& Items, size_t I) { return I < Items.size() ? Items[I].AsDecimal() : 0; }
std::string TextIn(const std::vector<Item>& Items, size_t I)
{
	return I < Items.size() && Items[I].IsText() ? Items[I].Str : std::string();
}
} // namespace

// Set-up and commands -------------------------------------------------------------------------

void LocalService::AddLobbyServer(uint32_t ServerId)
{
	{
		std::lock_guard<std::mutex> Guard(Lock);
		LobbyServerEntry& Entry = LobbyServers[ServerId];
		Entry.Id = ServerId;
		Entry.Listener = ListenOnLoopback(&Entry.Port);
	}
	Wake();
}

void LocalService::AddRefusingLobbyServer(uint32_t ServerId)
{
	std::lock_guard<std::mutex> Guard(Lock);
	LobbyServerEntry& Entry = LobbyServers[ServerId];
	Entry.Id = ServerId;
	// A port that was just free: nothing listens there once it is closed.
	const int Probe = ListenOnLoopback(&Entry.Port);
	if (Probe >= 0)
		::close(Probe);
	Entry.Listener = -1;
}

void LocalService::SetRefuseLobbyLogin(uint32_t ServerId, bool Refuse)
{
	std::lock_guard<std::mutex> Guard(Lock);
	LobbyServers[ServerId].RefuseLogin = Refuse;
}

uint16_t LocalService::LobbyServerPort(uint32_t ServerId)
{
	std::lock_guard<std::mutex> Guard(Lock);
	const auto It = LobbyServers.find(ServerId);
	return It == LobbyServers.end() ? 0 : It->second.Port;
}

void LocalService::AddLobby(uint32_t GroupId, uint32_t ServerId, const std::string& Name)
{
	std::lock_guard<std::mutex> Guard(Lock);
	Group& G = Groups[GroupId];
	G.Id = GroupId;
	G.Server = ServerId;
	G.Name = Name;
}

uint32_t LocalService::PartnerCreatesRoom(uint32_t LobbyId, const std::string& Name, const std::string& Password,
                                          const std::string& Game, const Bytes& Data, const std::string& SecondAddress)
{
	uint32_t Id = 0;
	RunCommand([&] {
		auto Lobby = Groups.find(LobbyId);
		if (Lobby == Groups.end())
			return;
		Id = NextRoomId++;
		Group& Room = Groups[Id];
		Room.Id = Id;
		Room.Server = Lobby->second.Server;
		Room.Parent = LobbyId;
		Room.Room = true;
		Room.Name = Name;
		Room.Password = Password;
		Room.Master = PartnerName();
		Room.Members = {PartnerName()};
		Room.Game = Game;
		Room.Data = Data;
		Room.SecondAddress = SecondAddress;
		LobbyPushToGroup(LobbyId, LbGroupNew, GroupRecord(Room).Items, "");
	});
	return Id;
}

void LocalService::PartnerJoinsRoom(uint32_t RoomId)
{
	RunCommand([&] {
		auto Room = Groups.find(RoomId);
		if (Room == Groups.end())
			return;
		Room->second.Members.push_back(PartnerName());
		LobbyPushToGroup(RoomId, LbMemberGroupJoin,
		                 {Item::T(PartnerName()), Item::N(0), Item::N(RoomId), Item::T(""), Item::T(""),
		                  Item::B(PartnerData()), Item::N(0)},
		                 PartnerName());
	});
}

void LocalService::PartnerBans(uint32_t RoomId, const std::string& Name)
{
	RunCommand([&] {
		auto Room = Groups.find(RoomId);
		if (Room == Groups.end())
			return;
		Room->second.Banned.push_back(Name);
		// A member the host bans is taken out of the room at once, and told so.
		for (auto& C : Clients)
			if (C->Handle >= 0 && C->User == Name && C->Joined.count(RoomId))
			{
				LobbyPush(*C, LbMemberGroupLeave, {Item::T(Name), Item::N(RoomId)});
				C->Joined.erase(RoomId);
			}
		LeaveGroup(Room->second, Name);
	});
}

void LocalService::PartnerLeavesRoom(uint32_t RoomId)
{
	RunCommand([&] {
		auto Room = Groups.find(RoomId);
		if (Room != Groups.end())
			LeaveGroup(Room->second, PartnerName());
	});
}

void LocalService::DropLobbyServer(uint32_t ServerId)
{
	RunCommand([&] {
		for (auto& C : Clients)
			if (C->LobbyServer == ServerId)
				Close(*C);
	});
}

void LocalService::AnnounceLobbyServerRemoved(uint32_t ServerId)
{
	RunCommand([&] {
		for (auto& C : Clients)
			if (C->WaitModule && !C->User.empty())
				LobbyPush(*C, LbLobbyServerRemoved, {Item::N(ServerId)});
	});
}

int LocalService::CountLobby(uint16_t SubType)
{
	std::lock_guard<std::mutex> Guard(Lock);
	const auto It = SeenLobby.find(SubType);
	return It == SeenLobby.end() ? 0 : It->second;
}

Body LocalService::LastLobbyFields(uint16_t SubType)
{
	std::lock_guard<std::mutex> Guard(Lock);
	const auto It = LastLobby.find(SubType);
	return It == LastLobby.end() ? Body() : It->second;
}

std::vector<std::string> LocalService::RoomMembers(uint32_t RoomId)
{
	std::lock_guard<std::mutex> Guard(Lock);
	const auto It = Groups.find(RoomId);
	return It == Groups.end() ? std::vector<std::string>() : It->second.Members;
}

std::string LocalService::RoomMaster(uint32_t RoomId)
{
	std::lock_guard<std::mutex> Guard(Lock);
	const auto It = Groups.find(RoomId);
	return It == Groups.end() ? std::string() : It->second.Master;
}

// Bodies ---------------------------------------------------------------------------------------------

void LocalService::LobbyReply(Client& C, uint16_t SubType, Body Data)
{
	Push(C, LobbyMessage, {Item::N(SuccessType), Item::L({Item::N(SubType), Item::L(std::move(Data))})});
}

void LocalService::LobbyFail(Client& C, uint16_t SubType, uint32_t Code, Body After)
{
	Body Data = {Item::N(Code)};
	for (Item& I : After)
		Data.push_back(std::move(I));
	Push(C, LobbyMessage, {Item::N(FailureType), Item::L({Item::N(SubType), Item::L(std::move(Data))})});
}

void LocalService::LobbyPush(Client& C, uint16_t SubType, Body Fields)
{
	Push(C, LobbyMessage, {Item::N(SubType), Item::L(std::move(Fields))});
}

void LocalService::LobbyPushToGroup(uint32_t GroupId, uint16_t SubType, const Body& Fields, const std::string& Except)
{
	const auto G = Groups.find(GroupId);
	if (G == Groups.end())
		return;
	for (auto& C : Clients)
		if (C->Handle >= 0 && C->LobbyServer == G->second.Server && C->Joined.count(GroupId) && C->User != Except)
			LobbyPush(*C, SubType, Fields);
}

Item LocalService::GroupRecord(const Group& G) const
{
	Body R = {Item::N(G.Room ? 1 : 0), Item::T(G.Name), Item::N(G.Id), Item::N(G.Server), Item::N(0), Item::N(0),
	          Item::N(0), Item::T(G.Room ? G.Master : ""), Item::T(""), Item::T(G.Game.empty() ? GameName() : G.Game),
	          Item::B(G.Data), Item::N(0), Item::N(G.Room ? G.MaxPlayers : 100),
	          Item::N(static_cast<int64_t>(G.Members.size()))};
	if (G.Room)
		for (Item I : {Item::N(0), Item::N(0), Item::T(""), Item::T(""), Item::T(HostAddress()), Item::T(G.SecondAddress)})
			R.push_back(I);
	return Item::L(std::move(R));
}

Item LocalService::MemberRecord(const std::string& Name) const
{
	return Item::L({Item::T(Name), Item::N(0), Item::T(""), Item::T(""), Item::B({}), Item::L({}), Item::N(0),
	                Item::N(0)});
}

void LocalService::SendGroupInfo(Client& C, const Group& G, uint32_t Mask)
{
	Body Children;
	for (const auto& [Id, Child] : Groups)
		if (Child.Parent == G.Id && Id != G.Id)
			Children.push_back(GroupRecord(Child));
	Body Members;
	for (const std::string& Name : G.Members)
		Members.push_back(MemberRecord(Name));
	LobbyPush(C, LbGroupInfo,
	          {Item::N(G.Id), Item::N(Mask), GroupRecord(G), Item::L(std::move(Children)), Item::L(std::move(Members))});
}

void LocalService::LeaveGroup(Group& Room, const std::string& Name)
{
	auto It = std::find(Room.Members.begin(), Room.Members.end(), Name);
	if (It == Room.Members.end())
		return;
	Room.Members.erase(It);
	LobbyPushToGroup(Room.Id, LbMemberGroupLeave, {Item::T(Name), Item::N(Room.Id)}, Name);
	// A lobby stays, whoever is left in it.
	if (!Room.Room)
		return;
	if (Room.Master == Name && !Room.Members.empty())
	{
		Room.Master = Room.Members.front();
		LobbyPushToGroup(Room.Id, LbMasterChange,
		                 {Item::N(Room.Id), Item::T(Room.Master), Item::T(HostAddress()), Item::T("")}, "");
	}
	if (Room.Members.empty())
	{
		const uint32_t Id = Room.Id;
		LobbyPushToGroup(Room.Parent, LbGroupRemove, {Item::N(Id), Item::N(Room.Server)}, "");
		Groups.erase(Id);
	}
}

// Conversations ---------------------------------------------------------------------------------------

void LocalService::HandleLobbyRouter(Client& C, const Frame& F)
{
	const uint16_t SubType = static_cast<uint16_t>(NumberAt(F.Items, 0));
	const std::vector<Item> Fields = F.Items.size() > 1 && F.Items[1].IsList() ? F.Items[1].Items : Body();
	++SeenLobby[SubType];
	LastLobby[SubType] = Fields;
	if (SubType == LbLobbyLogin)
	{
		LobbyReply(C, LbLobbyLogin, {});
		for (const auto& [Id, G] : Groups)
			if (!G.Room && G.Parent == 0)
				LobbyPush(C, LbGroupNew, GroupRecord(G).Items);
		return;
	}
	if (SubType == LbLobbyServerJoin)
	{
		const uint32_t ServerId = static_cast<uint32_t>(NumberAt(Fields, 0));
		const auto Server = LobbyServers.find(ServerId);
		if (Server == LobbyServers.end())
			return LobbyFail(C, LbLobbyServerJoin, ErrorNoSuchLobbyServer, {Item::N(ServerId)});
		return LobbyReply(C, LbLobbyServerJoin,
		                  {Item::N(ServerId), Item::T(HostAddress()), Item::N(Server->second.Port)});
	}
}

void LocalService::HandleLobbyServer(Client& C, const Frame& F)
{
	const uint32_t ServerId = C.LobbyServer;
	if (F.Type == LobbyServerLogin)
	{
		if (LobbyServers[ServerId].RefuseLogin)
			return Push(C, FailureType,
			            {Item::T("210"), Item::L({Item::N(ErrorLobbyLoginRefused), Item::N(ServerId)})});
		C.User = TextIn(F.Items, 0);
		C.LobbyLoggedIn = true;
		return Push(C, SuccessType, {Item::T("210"), Item::L({Item::N(ServerId)})});
	}
	if (F.Type != LobbyMessage)
		return;
	const uint16_t SubType = static_cast<uint16_t>(NumberAt(F.Items, 0));
	const std::vector<Item> Fields = F.Items.size() > 1 && F.Items[1].IsList() ? F.Items[1].Items : Body();
	++SeenLobby[SubType];
	LastLobby[SubType] = Fields;
	// Sleep and wake-up to every server go unanswered.
	if (SubType == 5 || SubType == 6)
		return;
	// The member data every server keeps for this member.
	if (SubType == LbMemberData)
	{
		C.MemberData = !Fields.empty() && Fields[0].IsBlock() ? Fields[0].Bin : Bytes();
		return LobbyReply(C, SubType, {});
	}
	const uint32_t GroupId = static_cast<uint32_t>(NumberAt(Fields, 0));
	// The results' list starts with the match id, not a group.
	if (SubType == LbMatchResults && C.LobbyLoggedIn)
		return LobbyReply(C, SubType, {Item::N(GroupId)});
	auto G = Groups.find(GroupId);
	const bool Known = G != Groups.end() && G->second.Server == ServerId;
	if (!C.LobbyLoggedIn || !Known)
		return LobbyFail(C, SubType, ErrorNoSuchGroup, {Item::N(GroupId)});
	Group& Target = G->second;
	switch (SubType)
	{
	case LbLobbyJoin:
		if (Target.Room)
			return LobbyFail(C, SubType, ErrorNoSuchGroup, {Item::N(GroupId)});
	{
		C.Joined.insert(GroupId);
		// A lobby's members hear of every player who comes in, as a room's do.
		const bool Fresh = std::find(Target.Members.begin(), Target.Members.end(), C.User) == Target.Members.end();
		if (Fresh)
			Target.Members.push_back(C.User);
		LobbyReply(C, LbLobbyJoin, {Item::N(GroupId)});
		SendGroupInfo(C, Target, static_cast<uint32_t>(NumberAt(Fields, 2)));
		if (Fresh)
			LobbyPushToGroup(GroupId, LbMemberGroupJoin,
			                 {Item::T(C.User), Item::N(0), Item::N(GroupId), Item::T(""), Item::T(""),
			                  Item::B(C.MemberData), Item::N(0)},
			                 C.User);
		return;
	}
	case LbGroupInfoGet:
		return SendGroupInfo(C, Target, static_cast<uint32_t>(NumberAt(Fields, 1)));
	case LbRoomJoin:
		if (!Target.Room)
			return LobbyFail(C, SubType, ErrorNoSuchGroup, {Item::N(GroupId)});
		if (TextIn(Fields, 1) != Target.Password)
			return LobbyFail(C, LbRoomJoin, ErrorRoomPassword, {Item::N(GroupId)});
		if (std::find(Target.Banned.begin(), Target.Banned.end(), C.User) != Target.Banned.end())
			return LobbyFail(C, LbRoomJoin, ErrorMemberBanned, {Item::N(GroupId)});
		// The maker of a room is in it already and joins it once more.
		if (std::find(Target.Members.begin(), Target.Members.end(), C.User) != Target.Members.end())
		{
			LobbyReply(C, LbRoomJoin, {Item::N(GroupId)});
			return SendGroupInfo(C, Target, static_cast<uint32_t>(NumberAt(Fields, 2)));
		}
		Target.Members.push_back(C.User);
		C.Joined.insert(GroupId);
		LobbyReply(C, LbRoomJoin, {Item::N(GroupId)});
		SendGroupInfo(C, Target, static_cast<uint32_t>(NumberAt(Fields, 2)));
		return LobbyPushToGroup(GroupId, LbMemberGroupJoin,
		                        {Item::T(C.User), Item::N(0), Item::N(GroupId), Item::T(""), Item::T(""),
		                         Item::B(C.MemberData), Item::N(0)},
		                        C.User);
	case LbRoomCreate:
	{
		if (Target.Room)
			return LobbyFail(C, SubType, ErrorNoSuchGroup, {Item::T(TextIn(Fields, 1))});
		const uint32_t Id = NextRoomId++;
		Group& Room = Groups[Id];
		Room.Id = Id;
		Room.Server = ServerId;
		Room.Parent = GroupId;
		Room.Room = true;
		Room.Name = TextIn(Fields, 1);
		Room.Password = TextIn(Fields, 2);
		Room.MaxPlayers = NumberAt(Fields, 3) > 0 ? static_cast<uint32_t>(NumberAt(Fields, 3)) : 2;
		Room.Game = TextIn(Fields, 7);
		Room.Master = C.User;
		Room.Members = {C.User};
		if (Fields.size() > 6 && Fields[6].IsBlock())
			Room.Data = Fields[6].Bin;
		C.Joined.insert(Id);
		LobbyReply(C, LbRoomCreate, {Item::N(Id), Item::T(Room.Name), Item::N(ServerId)});
		return LobbyPushToGroup(GroupId, LbGroupNew, GroupRecord(Room).Items, "");
	}
	case LbGroupLeave:
		LobbyReply(C, LbGroupLeave, {Item::N(GroupId)});
		C.Joined.erase(GroupId);
		return LeaveGroup(Target, C.User);
	case LbGameStart:
		if (!Target.Room || Target.Master != C.User)
			return LobbyFail(C, SubType, ErrorNoSuchGroup, {Item::N(GroupId)});
		Target.Started = true;
		LobbyReply(C, LbGameStart, {Item::N(GroupId)});
		return LobbyPushToGroup(GroupId, LbGameStarted,
		                        {Item::N(GroupId), Item::B(Target.Data), Item::N(0), Item::T(HostAddress()),
		                         Item::T("")},
		                        "");
	case LbUpdateGroupSettings:
	case LbGameUpdateInfo:
		if (Target.Room && Target.Master == C.User)
			for (const Item& I : Fields)
				if (I.IsBlock() && !I.Bin.empty())
					Target.Data = I.Bin;
		return LobbyReply(C, SubType, {Item::N(GroupId)});
	case LbGameReady:
	case LbGameFinished:
		return LobbyReply(C, SubType, {Item::N(GroupId)});
	case LbGameConnected:
		return;
	case LbMasterNew:
	{
		const std::string Next = TextIn(Fields, 1);
		if (!Target.Room || Target.Master != C.User ||
		    std::find(Target.Members.begin(), Target.Members.end(), Next) == Target.Members.end())
			return LobbyFail(C, SubType, ErrorNoSuchGroup, {Item::N(GroupId)});
		Target.Master = Next;
		LobbyReply(C, SubType, {Item::T(Next), Item::N(GroupId)});
		return LobbyPushToGroup(GroupId, LbMasterChange,
		                        {Item::N(GroupId), Item::T(Next), Item::T(HostAddress()), Item::T("")}, "");
	}
	case LbPlayerKick:
	{
		const std::string Kicked = TextIn(Fields, 1);
		if (!Target.Room || Target.Master != C.User)
			return LobbyFail(C, SubType, ErrorNoSuchGroup, {Item::T(Kicked), Item::N(GroupId)});
		LobbyReply(C, SubType, {Item::N(GroupId), Item::T(Kicked)});
		return LeaveGroup(Target, Kicked);
	}
	default:
		return LobbyFail(C, SubType, ErrorNoSuchGroup, {Item::N(GroupId)});
	}
}
} // namespace TestService
