// The manager's lobbies and rooms: the lists it keeps from the lobby
// service's announcements, the room the user hosts or joins, and the menus'
// callbacks that report them. All of it runs on the main thread, inside the
// frame step's pumps or the menus' calls.
#include "online/COnlineServiceManager.h"

#include "ManagerNames.h"
#include "ServiceBody.h"
#include "online/COnlineHost.h"
#include "online/CWorkerThread.h"
#include "online/KVChat.h"
#include "online/KVNet.h"
#include "online/clLobbyService.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace
{
// Keeps the lobbies, the rooms of the joined lobby and the room the user is in, in step with the
// lobby service. Menu calls check the local state, take ClientLock and send a request; the reply
// and announcement handlers then change most of the records and run the menus' callbacks. The
// user's room can be held twice, as an entry of Rooms and as CurrentRoom, so handlers look for
// both. Entering or leaving a room, or starting a game, also moves ChatState, RelayState and
// HostFlag, which the chat steps and the host-only calls depend on.
constexpr const char* RoomVersion = "1.0";
constexpr const char* LeaveReason = "I LEAVE";
constexpr int32_t RoomMaxPlayers = 2;
constexpr int32_t GamePort = 9103;
constexpr uint32_t KickTextSize = 128;


bool IsKnownAddress(uint32_t Address) { return Address != 0 && Address != 0xFFFFFFFFu; }

// Copies the smaller of the two sizes, so neither block is overrun. Bytes of To beyond that keep
// their old content.
void CopySession(uint8_t* To, uint32_t ToSize, const uint8_t* From, uint32_t FromSize)
{
	if (!To || !From)
		return;
	std::memcpy(To, From, std::min(ToSize, FromSize));
}

// Writes the low byte first whatever the machine's byte order: 0x11223344 becomes 44 33 22 11.
void WriteLE32(uint8_t* P, uint32_t V)
{
	for (int I = 0; I < 4; ++I)
		P[I] = static_cast<uint8_t>(V >> (8 * I));
}

// An optional output.
template <typename T> void Put(T* Out, T Value)
{
	if (Out)
		*Out = Value;
}

// A text field of a block from outside ends inside it.
bool TerminatedIn(const uint8_t* Field, uint32_t Size) { return std::memchr(Field, 0, Size) != nullptr; }
} // namespace

// Own address ----------------------------------------------------------------------------------------

void COnlineServiceManager::ResolveOwnAddress(char* Out, uint32_t Size)
{
	// OwnPublicAddress is held in host order, so it is turned to network order before it becomes
	// text and turned back after parsing.
	char Text[KVROOM_ADDRESS_SIZE] = {};
	if (IsKnownAddress(OwnPublicAddress))
		KVNet_AddressToText(KVNet_HostToNetwork(OwnPublicAddress), Text);
	else
	{
		if (!KVNet_GetLocalAddress(Text, nullptr, 1, 0))
			KVNet_GetLocalAddress(Text, nullptr, 2, 0);
		// The local address found is stored as the public one. If it is a known address, later
		// calls take the first branch and GetPublicAddress succeeds as well.
		OwnPublicAddress = KVNet_NetworkToHost(KVNet_ParseAddress(Text));
	}
	KVCopyTextCut(Out, Size, Text);
}

// Unlike ResolveOwnAddress this never looks for a local address. On false the outputs are left as
// they were.
bool COnlineServiceManager::GetPublicAddress(char* Out, uint32_t Size, uint16_t* Port) const
{
	if (!IsKnownAddress(OwnPublicAddress))
		return false;
	char Text[KVROOM_ADDRESS_SIZE] = {};
	KVNet_AddressToText(KVNet_HostToNetwork(OwnPublicAddress), Text);
	KVCopyTextCut(Out, Size, Text);
	Put(Port, OwnPublicPort);
	return true;
}

// Lobbies ----------------------------------------------------------------------------------------------

bool COnlineServiceManager::JoinLobby(uint32_t GroupId)
{
	// Only an announced lobby can be joined, as its record supplies the server id. CurrentLobby
	// does not change until LobbyJoinResult reports success.
	for (const LobbyRecord& Lobby : Lobbies)
		if (Lobby.GroupId == GroupId)
		{
			std::lock_guard<std::recursive_mutex> Guard(ClientLock);
			return LobbyJoin(GroupId, Lobby.ServerId, "", KVLOBBY_CONTENT_CHILDREN);
		}
	return false;
}

bool COnlineServiceManager::LeaveLobby()
{
	// The channel is named by the ids in CurrentLobby, so it has to be left before they are
	// cleared below.
	if (ChatState.load() == KVCHAT_STATE_IN_CHANNEL)
	{
		KVChat_LeaveChannel(CurrentLobby.GroupId, CurrentLobby.ServerId, LeaveReason);
		ChatState.store(KVCHAT_STATE_LOGGED_IN);
	}
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	// If the request can't be sent the lobby stays current, and StepChat can join its channel
	// again from LOGGED_IN.
	if (!GroupLeave(CurrentLobby.GroupId, CurrentLobby.ServerId))
		return false;
	// The leave's answer no longer finds this lobby current: its rooms go
	// with it now.
	CurrentLobby = {};
	Rooms.clear();
	OpenRoomCount = 0;
	return true;
}

// Name has no size parameter: a caller that passes a buffer must give it KVROOM_NAME_SIZE bytes.
// Without a lobby the outputs are not touched.
bool COnlineServiceManager::GetCurrentLobby(uint32_t* GroupId, uint32_t* ServerId, uint32_t* ValueA, char* Name) const
{
	if (CurrentLobby.GroupId == 0)
		return false;
	Put(GroupId, CurrentLobby.GroupId);
	Put(ServerId, CurrentLobby.ServerId);
	Put(ValueA, CurrentLobby.ValueA);
	KVCopyTextCut(Name, KVROOM_NAME_SIZE, CurrentLobby.Name);
	return true;
}

bool COnlineServiceManager::RefreshRoomList()
{
	if (!IsInLobby())
		return false;
	Rooms.clear();
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	return GroupInfoGet(CurrentLobby.GroupId, CurrentLobby.ServerId, KVLOBBY_CONTENT_CHILDREN);
}

bool COnlineServiceManager::RequestLobbyInfo()
{
	if (!IsInLobby())
		return false;
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	return GroupInfoGet(CurrentLobby.GroupId, CurrentLobby.ServerId, KVLOBBY_CONTENT_MEMBERS);
}

void COnlineServiceManager::SetLobbyCallback(void* User, KVLobbyCallback Function)
{
	// A callback set together with a user gets the known lobbies at once, so a menu opened after
	// the announcements still sees them. Without either of the two it is only stored.
	LobbyCallback = {Function, User};
	if (!Function || !User)
		return;
	// A copy: the callback may change the list.
	const std::vector<LobbyRecord> Replay = Lobbies;
	for (const LobbyRecord& Lobby : Replay)
		LobbyCallback(Lobby.GroupId, Lobby.Name, Lobby.ValueA);
}

void COnlineServiceManager::LobbyLoginResult(uint32_t Result, uint32_t Error)
{
	if (Result == KVReplySuccess)
		LobbyConnected.store(true);
	else
		SetLastError(KVERROR_LOBBY, Error);
}

void COnlineServiceManager::LobbyDisconnection() { LobbyConnected.store(false); }

void COnlineServiceManager::LobbyNew(int32_t, const char* GroupName, uint32_t GroupId, uint32_t ServerId, int32_t,
                                     int32_t, int32_t, const char*, const char*, const char*, const uint8_t*,
                                     uint32_t, uint32_t MaxPlayers, uint32_t Players, int32_t)
{
	LobbyRecord Lobby;
	Lobby.GroupId = GroupId;
	Lobby.ServerId = ServerId;
	KVCopyTextCut(Lobby.Name, sizeof(Lobby.Name), GroupName);
	// ValueA is the count that LobbyCallback reports, here the players present rather than the
	// limit.
	Lobby.ValueA = Players;
	Lobby.ValueB = MaxPlayers;
	// A lobby announced again (a new lobby login) replaces its entry.
	auto Same = std::find_if(Lobbies.begin(), Lobbies.end(), [&](const LobbyRecord& L) {
		return L.GroupId == GroupId && L.ServerId == ServerId;
	});
	if (Same != Lobbies.end())
		*Same = Lobby;
	else
		Lobbies.push_back(Lobby);
	LobbyCallback(Lobby.GroupId, Lobby.Name, Lobby.ValueA);
}

// Passes the new count straight to the menus. The record in Lobbies is not changed, so a replay by
// SetLobbyCallback gives the count of the last LobbyNew.
void COnlineServiceManager::LobbyInfo(int32_t, const char* GroupName, uint32_t GroupId, uint32_t, int32_t, int32_t,
                                      int32_t, const char*, const char*, const char*, const uint8_t*, uint32_t,
                                      uint32_t, uint32_t Players, int32_t)
{
	char Name[KVROOM_NAME_SIZE];
	KVCopyTextCut(Name, sizeof(Name), GroupName);
	LobbyCallback(GroupId, Name, Players);
}

void COnlineServiceManager::LobbyJoinResult(uint32_t Result, uint32_t Error, const char*, uint32_t GroupId,
                                            uint32_t ServerId)
{
	if (Result != KVReplySuccess)
		return SetLastError(KVERROR_LOBBY, Error);
	if (ChatState.load() == KVCHAT_STATE_LOGGED_IN)
	{
		// Uses the ids of the reply, because CurrentLobby is set further down and JoinLobbyChannel
		// would still take the former lobby from it.
		KVChat_JoinLobbyChannel(static_cast<int32_t>(GroupId), static_cast<int32_t>(ServerId));
		ChatState.store(KVCHAT_STATE_IN_CHANNEL);
	}
	uint8_t Address[4];
	std::memcpy(Address, &OwnPublicAddress, sizeof(Address));
	LobbyRequest42(Address, sizeof(Address));
	JoinedLobby = GroupId;
	// A lobby that is missing from Lobbies still becomes current, with its ids but no name or
	// counts. A listed one brings its whole record.
	CurrentLobby = LobbyRecord();
	CurrentLobby.GroupId = GroupId;
	CurrentLobby.ServerId = ServerId;
	for (const LobbyRecord& Lobby : Lobbies)
		if (Lobby.GroupId == GroupId)
			CurrentLobby = Lobby;
	OpenRoomCount = 0;
}

// Rooms of the lobby -------------------------------------------------------------------------------------

RoomListEntry* COnlineServiceManager::FindRoom(uint32_t RoomId, uint32_t ServerId)
{
	for (RoomListEntry& Entry : Rooms)
		if (Entry.RoomId == RoomId && Entry.ServerId == ServerId)
			return &Entry;
	return nullptr;
}

// For callers that get only a room id from the menus. The first entry with that id is taken,
// whatever its server.
const RoomListEntry* COnlineServiceManager::FindRoomById(uint32_t RoomId) const
{
	for (const RoomListEntry& Entry : Rooms)
		if (Entry.RoomId == RoomId)
			return &Entry;
	return nullptr;
}

// RoomId 0 means that the user is in no room. Without the first test, a message carrying zero ids
// could match a cleared CurrentRoom.
bool COnlineServiceManager::IsCurrentRoom(uint32_t RoomId, uint32_t ServerId) const
{
	return CurrentRoom.RoomId != 0 && CurrentRoom.RoomId == RoomId && CurrentRoom.ServerId == ServerId;
}

void COnlineServiceManager::RaiseRoom(const RoomListEntry& Entry) const
{
	RoomCallback(Entry.RoomId, Entry.ServerId, Entry.Name, Entry.Players, Entry.Data.Bytes, Entry.TextA,
	             Entry.TextB);
}

// The open-room count follows a listed room's openness as its count changes.
void COnlineServiceManager::CountRoomMember(RoomFields& Room, int32_t Change)
{
	// Openness has to be read before the count changes, or the comparison at the end would see no
	// difference.
	const bool WasOpen = Room.IsOpen();
	// Players is unsigned: one less than 0 would be 4294967295, so a leave reported for an empty
	// room is dropped.
	if (Change < 0 && Room.Players == 0)
		return;
	Room.Players = static_cast<uint32_t>(static_cast<int32_t>(Room.Players) + Change);
	// CurrentRoom is not an entry of Rooms. Its entry, if there is one, gets a call of its own, so
	// going on here would count the same change twice.
	if (&Room == static_cast<RoomFields*>(&CurrentRoom))
		return;
	if (WasOpen && !Room.IsOpen())
		--OpenRoomCount;
	else if (!WasOpen && Room.IsOpen())
		++OpenRoomCount;
}

// Overwrites the entry's data block together with the other fields, so the ping has to be set
// after this call. A caller that wants to keep an old ping must save it first, as RoomInfo does.
void COnlineServiceManager::ReadRoomAnnouncement(RoomListEntry& Entry, const char* Name, uint32_t RoomId,
                                                 uint32_t ServerId, const char* HostName, const char* TextA,
                                                 const char* TextB, const uint8_t* Data, uint32_t MaxPlayers,
                                                 uint32_t Players, const char* HostAddress,
                                                 const char* LocalAddress, int32_t Value, int32_t Flags)
{
	Entry.RoomId = RoomId;
	Entry.ServerId = ServerId;
	Entry.Value = Value;
	Entry.Flags = Flags;
	Entry.MaxPlayers = MaxPlayers;
	Entry.Players = Players;
	KVCopyTextCut(Entry.Name, sizeof(Entry.Name), Name);
	KVCopyTextCut(Entry.HostName, sizeof(Entry.HostName), HostName);
	KVCopyTextCut(Entry.TextA, sizeof(Entry.TextA), TextA);
	KVCopyTextCut(Entry.TextB, sizeof(Entry.TextB), TextB);
	KVCopyTextCut(Entry.HostAddress, sizeof(Entry.HostAddress), HostAddress);
	KVCopyTextCut(Entry.LocalAddress, sizeof(Entry.LocalAddress), LocalAddress);
	Entry.Data.Assign(Data);
}

void COnlineServiceManager::RoomNew(int32_t, const char* GroupName, uint32_t GroupId, uint32_t ServerId,
                                    int32_t Value4, int32_t, int32_t, const char* MasterName, const char*,
                                    const char*, const char* Text16, const char* Text17, const uint8_t* GameData,
                                    uint32_t GameDataLength, uint32_t MaxPlayers, uint32_t Players, uint32_t,
                                    uint32_t, const char* MasterAddress, const char* SecondMasterAddress,
                                    int32_t Value11)
{
	// Assign gets only a pointer and no length, so a block of another size has to be refused here.
	if (!GameData || GameDataLength != KVGAMEDATA_SIZE)
		return;
	RoomListEntry Entry;
	ReadRoomAnnouncement(Entry, GroupName, GroupId, ServerId, MasterName, Text16, Text17, GameData, MaxPlayers,
	                     Players, MasterAddress, SecondMasterAddress, Value11, Value4);
	// A new room starts with an empty ping record that holds only the address to measure, taken
	// from the data block and not from MasterAddress.
	RoomPingRecord Ping;
	KVCopyTextCut(Ping.Address, sizeof(Ping.Address), Entry.Data.HostAddress());
	Entry.Data.SetPing(Ping);
	// A room that is already listed keeps its entry and does not count again. The callback below
	// still reports the new announcement.
	if (!FindRoom(GroupId, ServerId))
	{
		Rooms.push_back(Entry);
		if (Entry.IsOpen())
			++OpenRoomCount;
	}
	RaiseRoom(Entry);
}

void COnlineServiceManager::RoomInfo(int32_t, const char* GroupName, uint32_t GroupId, uint32_t ServerId,
                                     int32_t Value4, int32_t, int32_t, const char* MasterName, const char*,
                                     const char*, const char* Text16, const char* Text17, const uint8_t* GameData,
                                     uint32_t GameDataLength, uint32_t MaxPlayers, uint32_t Players, uint32_t,
                                     uint32_t, const char* MasterAddress, const char* SecondMasterAddress,
                                     int32_t Value11)
{
	if (!GameData || GameDataLength != KVGAMEDATA_SIZE)
		return;
	// The user's room is updated even when it is not in Rooms. Its name and host name stay as they
	// are; a new host comes through MasterChange.
	if (IsCurrentRoom(GroupId, ServerId))
	{
		CurrentRoom.MaxPlayers = MaxPlayers;
		CurrentRoom.Players = Players;
		CurrentRoom.Value = Value11;
		CurrentRoom.Flags = Value4;
		CurrentRoom.Data.Assign(GameData);
		KVCopyTextCut(CurrentRoom.HostAddress, sizeof(CurrentRoom.HostAddress), MasterAddress);
		KVCopyTextCut(CurrentRoom.LocalAddress, sizeof(CurrentRoom.LocalAddress), SecondMasterAddress);
	}
	RoomListEntry* Entry = FindRoom(GroupId, ServerId);
	if (!Entry)
		return;
	// The entry is overwritten below, so its former openness has to be kept for the count.
	const bool WasOpen = Entry->IsOpen();
	// The measurement stays with the entry; the announcement has none.
	const RoomPingRecord Ping = Entry->Data.Ping();
	ReadRoomAnnouncement(*Entry, GroupName, GroupId, ServerId, MasterName, Text16, Text17, GameData, MaxPlayers,
	                     Players, MasterAddress, SecondMasterAddress, Value11, Value4);
	Entry->Data.SetPing(Ping);
	if (WasOpen && !Entry->IsOpen())
		--OpenRoomCount;
	else if (!WasOpen && Entry->IsOpen())
		++OpenRoomCount;
	RaiseRoom(*Entry);
}

void COnlineServiceManager::SetRoomCallback(void* User, KVRoomCallback Function)
{
	RoomCallback = {Function, User};
	if (!Function || !User)
		return;
	Listing = true;
	// Open rooms go in front of those copied before them, full ones at the
	// back: open rooms first (the latest listed first), then full ones.
	std::vector<RoomListEntry> Replay;
	Replay.reserve(Rooms.size());
	// With A open, B full, C open and D full the copy grows from A to A B, then C A B, then C A B
	// D.
	for (const RoomListEntry& Entry : Rooms)
		if (Entry.IsOpen())
			Replay.insert(Replay.begin(), Entry);
		else
			Replay.push_back(Entry);
	// The loop runs over the copy, so a callback that changes Rooms can't invalidate it.
	for (const RoomListEntry& Entry : Replay)
		RaiseRoom(Entry);
	Listing = false;
}

void COnlineServiceManager::GroupConfigUpdate(uint32_t GroupId, uint32_t ServerId, int32_t Value)
{
	if (IsCurrentRoom(GroupId, ServerId))
		CurrentRoom.Flags = Value;
	if (RoomListEntry* Entry = FindRoom(GroupId, ServerId))
		Entry->Flags = Value;
}

void COnlineServiceManager::ClearRoom() { CurrentRoom = RoomRecord(); }

void COnlineServiceManager::GroupRemove(uint32_t GroupId, uint32_t ServerId)
{
	// The ids may belong to a room or to a lobby, so both lists are searched.
	for (auto It = Rooms.begin(); It != Rooms.end(); ++It)
		if (It->RoomId == GroupId && It->ServerId == ServerId)
		{
			// The openness is read before the erase, which makes It invalid. For the same reason
			// the loop has to end with the break.
			if (It->IsOpen())
				--OpenRoomCount;
			Rooms.erase(It);
			RoomRemovedCallback(GroupId, ServerId);
			break;
		}
	Lobbies.erase(std::remove_if(Lobbies.begin(), Lobbies.end(),
	                             [&](const LobbyRecord& L) { return L.GroupId == GroupId && L.ServerId == ServerId; }),
	              Lobbies.end());
	// What follows is only for the user's own room: friends see a new status, the chat goes back
	// to the lobby's channel if it is logged in, and the room and host state are reset.
	if (!IsCurrentRoom(GroupId, ServerId))
		return;
	ChangeFriendStatus(0, 0);
	if (ChatState.load() == KVCHAT_STATE_LOGGED_IN)
		JoinLobbyChannel();
	ClearRoom();
	RelayState.store(KVRELAY_STATE_RUNNING);
	HostFlag = false;
}

void COnlineServiceManager::GroupLeaveResult(uint32_t Result, uint32_t Error, uint32_t GroupId, uint32_t ServerId)
{
	if (Result != KVReplySuccess)
		return SetLastError(KVERROR_LOBBY, Error);
	// The answer may be for a room or for the lobby. Leaving the lobby also drops its room list
	// and the user's room.
	if (IsCurrentRoom(GroupId, ServerId))
		ClearRoom();
	if (CurrentLobby.GroupId != 0 && CurrentLobby.GroupId == GroupId && CurrentLobby.ServerId == ServerId)
	{
		Rooms.clear();
		OpenRoomCount = 0;
		ClearRoom();
		CurrentLobby = {};
	}
}

// The user's room ---------------------------------------------------------------------------------------------

bool COnlineServiceManager::CreateRoom(const char* Name, const char* InPassword, const uint8_t* Session,
                                       uint32_t SessionSize)
{
	if (!IsInLobby())
		return false;
	// The password is kept in the manager because it is needed again after this call:
	// RoomCreateResult joins the new room with it and InviteFriend sends it along.
	KVCopyTextCut(RoomPassword, sizeof(RoomPassword), InPassword);
	// Starts from a fresh block, so nothing of an earlier room is announced with this one.
	PendingData = GameDataBlock();
	PendingData.SetHasPassword(RoomPassword[0] != 0);
	CopySession(PendingData.Session(), KVGAMEDATA_SESSION_SIZE, Session, SessionSize);
	char Address[KVROOM_ADDRESS_SIZE];
	// This may store a local address as the own one when no public address is known yet.
	ResolveOwnAddress(Address, sizeof(Address));
	PendingData.SetHostAddress(Address);
	KVCopyTextCut(PendingRoomName, sizeof(PendingRoomName), Name);
	// The lobby server checks joins against the password and lists the room
	// under the product's name, which the lobby login filters on.
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	return RoomCreate(CurrentLobby.GroupId, CurrentLobby.ServerId, PendingRoomName, RoomPassword, RoomMaxPlayers, 0,
	                  0, PendingData.Bytes, KVGAMEDATA_SIZE, nullptr, 0, KVMANAGER_PRODUCT_ID, "", "");
}

bool COnlineServiceManager::JoinRoom(uint32_t RoomId, const char* InPassword)
{
	PendingJoinRoom = RoomId;
	KVCopyTextCut(RoomPassword, sizeof(RoomPassword), InPassword);
	if (!IsInLobby())
		return false;
	const RoomListEntry* Entry = FindRoomById(RoomId);
	// A room that is not listed can still be tried, on the current lobby's server.
	const uint32_t ServerId = Entry ? Entry->ServerId : CurrentLobby.ServerId;
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	// The room becomes current only in RoomJoinResult; until then CurrentRoom is unchanged.
	return RoomJoin(RoomId, ServerId, RoomPassword, 0, RoomVersion, KVROOM_CONTENT_OWN_ROOM);
}

void COnlineServiceManager::RoomCreateResult(uint32_t Result, uint32_t Error, const char*, uint32_t GroupId,
                                             uint32_t ServerId)
{
	if (Result != KVReplySuccess)
	{
		SetLastError(KVERROR_LOBBY, Error);
		RoomOperation.store(0);
		return;
	}
	// Creating a room does not put the user into it, so the host joins it like any other player,
	// with the password kept by CreateRoom. RoomOperation stays at JOIN_OWN until RoomJoinResult
	// sets it back to 0.
	HostFlag = true;
	StartServerResponder();
	RoomOperation.store(KVROOM_OPERATION_JOIN_OWN);
	RoomJoin(GroupId, ServerId, RoomPassword, 0, RoomVersion, KVROOM_CONTENT_OWN_ROOM);
}

void COnlineServiceManager::RoomJoinResult(uint32_t Result, uint32_t Error, const char*, uint32_t GroupId,
                                           uint32_t ServerId)
{
	// Reset before the result is tested, so a refused join does not leave the operation pending.
	RoomOperation.store(0);
	if (Result != KVReplySuccess)
		return SetLastError(KVERROR_LOBBY, Error);
	// Clears what is left of a former room, as the entry copied below may be missing.
	ClearRoom();
	CurrentRoom.RoomId = GroupId;
	CurrentRoom.ServerId = ServerId;
	if (const RoomListEntry* Entry = FindRoom(GroupId, ServerId))
	{
		// Only the part that list entries and CurrentRoom have in common is copied. For a room
		// that is not listed just the two ids are known until RoomInfo brings the counts and data.
		static_cast<RoomFields&>(CurrentRoom) = *Entry;
		CurrentRoom.RoomId = GroupId;
		CurrentRoom.ServerId = ServerId;
	}
	ChangeFriendStatus(2, 0);
	RelayState.store(KVRELAY_STATE_IN_ROOM);
}

void COnlineServiceManager::MemberGroupJoin(const char* MemberName, uint32_t, const uint32_t* GroupIds,
                                            uint32_t GroupIdCount, uint32_t ServerId, const char*, const char*,
                                            int32_t, const uint8_t* MemberData, uint32_t MemberDataLength,
                                            uint32_t Joined, int32_t)
{
	if (!MemberName || !GroupIds || GroupIdCount == 0)
		return;
	// Only the first group id is used; further ones are ignored.
	const uint32_t RoomId = GroupIds[0];
	const bool IsUser = KVSameName(MemberName, UserName);
	// Members listed with the room's information are in its count already;
	// only one who has just joined adds to it.
	const bool Counts = Joined != 0 && !KVSameName(MemberName, CurrentRoom.HostName);
	if (IsCurrentRoom(RoomId, ServerId))
	{
		// Only the host keeps track of a partner, as the player the room can be handed to and the
		// target of the reachability probe.
		if (HostFlag && !IsUser)
		{
			KVCopyTextCut(CurrentRoom.PartnerName, sizeof(CurrentRoom.PartnerName), MemberName);
			// Exactly four bytes are taken as an address in host order. With other data
			// PartnerAddress keeps its value.
			if (MemberData && MemberDataLength == 4)
				std::memcpy(&PartnerAddress, MemberData, 4);
		}
		if (Counts)
			CountRoomMember(CurrentRoom, +1);
	}
	MemberJoinedCallback(MemberName, RoomId, ServerId);
	// For the user's own join the list entry is neither counted nor reported again.
	if (IsUser)
		return;
	if (RoomListEntry* Entry = FindRoom(RoomId, ServerId))
	{
		// Compares with the entry's own host, because CurrentRoom may be another room. The host's
		// join adds nothing to the count.
		if (Joined != 0 && !KVSameName(MemberName, Entry->HostName))
			CountRoomMember(*Entry, +1);
		RaiseRoom(*Entry);
	}
}

void COnlineServiceManager::MemberGroupLeave(const char* PlayerName, uint32_t GroupId, uint32_t ServerId)
{
	if (!PlayerName)
		return;
	if (IsCurrentRoom(GroupId, ServerId))
	{
		CountRoomMember(CurrentRoom, -1);
		if (KVSameName(PlayerName, CurrentRoom.HostName))
		{
			// Goes to RUNNING only from IN_ROOM, so another relay state is not overwritten. The
			// expected value must be a variable, since a failed exchange writes the present state
			// into it.
			int32_t InRoom = KVRELAY_STATE_IN_ROOM;
			RelayState.compare_exchange_strong(InRoom, KVRELAY_STATE_RUNNING);
		}
		else if (IsIgnored(PlayerName))
			return;
		else if (KVSameName(PlayerName, CurrentRoom.PartnerName))
		{
			// Without this LeaveRoom could hand the room to a player who has already left, and the
			// probe would go to the old address.
			CurrentRoom.PartnerName[0] = 0;
			PartnerAddress = 0;
		}
	}
	MemberLeftCallback(PlayerName, GroupId, ServerId);
	if (KVSameName(PlayerName, UserName))
		return;
	if (RoomListEntry* Entry = FindRoom(GroupId, ServerId))
	{
		CountRoomMember(*Entry, -1);
		RaiseRoom(*Entry);
	}
}

void COnlineServiceManager::MasterChange(uint32_t GroupId, uint32_t ServerId, const char* MasterName,
                                         const char* Address, const char* SecondAddress)
{
	if (IsCurrentRoom(GroupId, ServerId))
	{
		KVCopyTextCut(CurrentRoom.HostName, sizeof(CurrentRoom.HostName), MasterName);
		// When the user takes over, BecomeHost puts the own addresses into the room, starts the
		// responder and publishes the change.
		if (KVSameName(MasterName, UserName))
		{
			BecomeHost(true);
			HostFlag = true;
		}
	}
	if (RoomListEntry* Entry = FindRoom(GroupId, ServerId))
	{
		KVCopyTextCut(Entry->HostName, sizeof(Entry->HostName), MasterName);
		KVCopyTextCut(Entry->HostAddress, sizeof(Entry->HostAddress), Address);
		KVCopyTextCut(Entry->LocalAddress, sizeof(Entry->LocalAddress), SecondAddress);
	}
}

bool COnlineServiceManager::LeaveRoom(uint32_t RoomId, bool KeepMembership)
{
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	ChangeFriendStatus(0, 0);
	const int32_t Chat = ChatState.load();
	// LOGGED_IN goes straight back to the lobby's channel. IDLE was set when a game started, and
	// START makes StepChat connect again.
	if (Chat == KVCHAT_STATE_LOGGED_IN)
		JoinLobbyChannel();
	else if (Chat == KVCHAT_STATE_IDLE)
		ChatState.store(KVCHAT_STATE_START);
	// Has to come before ClearRoom, which wipes the ids and the partner's name that the handover
	// needs. The room is passed on only when exactly two players are in it and the partner is
	// known.
	if (HostFlag && !KeepMembership)
	{
		if (CurrentRoom.Players == 2 && CurrentRoom.PartnerName[0])
			clGLClient::MasterNew(CurrentRoom.RoomId, CurrentRoom.ServerId, CurrentRoom.PartnerName);
		StopServerResponder();
	}
	ClearRoom();
	RelayState.store(KVRELAY_STATE_RUNNING);
	PartnerAddress = 0;
	HostFlag = false;
	// With KeepMembership the local state is reset in the same way, but the service is not told
	// that the user left, and there is no handover.
	if (KeepMembership)
		return true;
	// CurrentRoom is cleared by now, so the server id comes from the lobby.
	return GroupLeave(RoomId, CurrentLobby.ServerId);
}

// A Name buffer must hold KVROOM_NAME_SIZE bytes. The session is cut to SessionSize, and null
// outputs are skipped.
bool COnlineServiceManager::GetCurrentRoom(uint32_t* RoomId, uint32_t* ServerId, uint32_t* Players, char* Name,
                                           uint8_t* Session, uint32_t SessionSize) const
{
	if (CurrentRoom.RoomId == 0)
		return false;
	Put(RoomId, CurrentRoom.RoomId);
	Put(ServerId, CurrentRoom.ServerId);
	Put(Players, CurrentRoom.Players);
	KVCopyTextCut(Name, KVROOM_NAME_SIZE, CurrentRoom.Name);
	CopySession(Session, SessionSize, CurrentRoom.Data.Session(), KVGAMEDATA_SESSION_SIZE);
	return true;
}

bool COnlineServiceManager::UpdateRoomSettings(const uint8_t* Session, uint32_t SessionSize)
{
	if (CurrentRoom.RoomId == 0 || !Session)
		return false;
	// The password is read from the caller's block, while its removal below works on the room's
	// copy, so the caller's block stays as it was.
	char NewPassword[KVROOM_PASSWORD_SIZE] = {};
	Host.GetSessionPassword(Session, NewPassword, sizeof(NewPassword));
	if (strcasecmp(NewPassword, RoomPassword) != 0)
		KVCopyTextCut(RoomPassword, sizeof(RoomPassword), NewPassword);
	// Depends on RoomPassword, so it has to follow the update above.
	CurrentRoom.Data.SetHasPassword(RoomPassword[0] != 0);
	CopySession(CurrentRoom.Data.Session(), KVGAMEDATA_SESSION_SIZE, Session, SessionSize);
	// The settings block goes to every station in the lobby: the password travels apart from it.
	Host.RemoveSessionPassword(CurrentRoom.Data.Session(), KVGAMEDATA_SESSION_SIZE);
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	return UpdateGroupSettings(CurrentRoom.RoomId, CurrentRoom.ServerId, -1, -1, -1, -1, -1, RoomPassword,
	                           CurrentRoom.Data.Bytes, KVGAMEDATA_SIZE, nullptr, -1);
}

// Both buffers must hold KVROOM_ADDRESS_SIZE bytes, as no sizes are passed. Only listed rooms are
// searched, so the user's own room may not be found.
bool COnlineServiceManager::GetRoomAddresses(uint32_t RoomId, char* HostAddress, char* LocalAddress) const
{
	const RoomListEntry* Entry = FindRoomById(RoomId);
	if (!Entry)
		return false;
	KVCopyTextCut(HostAddress, KVROOM_ADDRESS_SIZE, Entry->HostAddress);
	KVCopyTextCut(LocalAddress, KVROOM_ADDRESS_SIZE, Entry->LocalAddress);
	return true;
}

void COnlineServiceManager::BecomeHost(bool Flag)
{
	// False does nothing: it does not take the host role away. LeaveRoom and GroupRemove do that.
	if (!Flag)
		return;
	HostFlag = true;
	char Address[KVROOM_ADDRESS_SIZE];
	ResolveOwnAddress(Address, sizeof(Address));
	// The address is written both into the room's data and into the session inside it, and both
	// have to be set before the block is sent at the end.
	CurrentRoom.Data.SetHostAddress(Address);
	Host.SetSessionURL(Address, OwnPublicPort);
	Host.SetSessionAddress(CurrentRoom.Data.Session(), Address, OwnPublicPort);
	StartServerResponder();
	KVCopyTextCut(CurrentRoom.HostAddress, sizeof(CurrentRoom.HostAddress), Address);
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	char Local[KVROOM_ADDRESS_SIZE] = {};
	GetLocalIPAddress(Local);
	KVCopyTextCut(CurrentRoom.LocalAddress, sizeof(CurrentRoom.LocalAddress), Local);
	KVCopyTextCut(CurrentRoom.HostName, sizeof(CurrentRoom.HostName), UserName);
	// The former partner name no longer holds for the new host. MemberGroupJoin fills it in when
	// another player joins.
	CurrentRoom.PartnerName[0] = 0;
	GameUpdateInfo(CurrentRoom.RoomId, CurrentRoom.ServerId, CurrentRoom.Data.Bytes, KVGAMEDATA_SIZE, GamePort,
	               Address);
	// Sends the same block as room settings. No password goes with it, unlike in
	// UpdateRoomSettings.
	UpdateGroupSettings(CurrentRoom.RoomId, CurrentRoom.ServerId, -1, -1, -1, -1, -1, nullptr, CurrentRoom.Data.Bytes,
	                    KVGAMEDATA_SIZE, nullptr, -1);
}

// The game -------------------------------------------------------------------------------------------------------

bool COnlineServiceManager::StartGame()
{
	if (CurrentRoom.RoomId == 0)
		return false;
	int32_t InRoom = KVRELAY_STATE_IN_ROOM;
	// Only IN_ROOM becomes RUNNING. Another state is kept, and the game start is requested either
	// way.
	RelayState.compare_exchange_strong(InRoom, KVRELAY_STATE_RUNNING);
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	return GameStart(CurrentRoom.RoomId, CurrentRoom.ServerId);
}

void COnlineServiceManager::GameStartResult(uint32_t Result, uint32_t Error, uint32_t, uint32_t)
{
	if (Result != KVReplySuccess)
		return SetLastError(KVERROR_LOBBY, Error);
	// Readiness is reported only after the start was accepted; a refused start ends with the error
	// above.
	GameReady(CurrentRoom.RoomId, CurrentRoom.ServerId, nullptr, 0, 0, nullptr);
}

void COnlineServiceManager::GameReadyResult(uint32_t Result, uint32_t Error, uint32_t, uint32_t)
{
	if (Result != KVReplySuccess)
		SetLastError(KVERROR_LOBBY, Error);
}

void COnlineServiceManager::PlayerKickResult(uint32_t Result, uint32_t Error, const char*, uint32_t, uint32_t)
{
	if (Result != KVReplySuccess)
		SetLastError(KVERROR_LOBBY, Error);
}

void COnlineServiceManager::GameStarted(uint32_t GroupId, uint32_t ServerId, const uint8_t*, uint32_t, const char*,
                                        const char*, int32_t)
{
	// Players in a game leave the lobby's channel but stay logged in, so LeaveRoom can join it
	// again without a new login.
	if (ChatState.load() == KVCHAT_STATE_IN_CHANNEL)
	{
		KVChat_LeaveChannel(static_cast<int32_t>(CurrentLobby.GroupId), static_cast<int32_t>(CurrentLobby.ServerId),
		                    LeaveReason);
		ChatState.store(KVCHAT_STATE_LOGGED_IN);
	}
	// A chat that was in the channel is LOGGED_IN by now and skips this. One that has not got that
	// far is parked in IDLE, where StepChat does nothing, until LeaveRoom sets START.
	if (ChatState.load() != KVCHAT_STATE_LOGGED_IN)
	{
		// The chat-connect thread may still be in a connect: it ends first.
		KVJoinWorker(ChatThread);
		ChatState.store(KVCHAT_STATE_IDLE);
	}
	GameConnected(GroupId, ServerId);
}

bool COnlineServiceManager::FinishGame()
{
	// Only rooms with this flag report the end of a game. The flags follow RoomInfo and
	// GroupConfigUpdate.
	if (CurrentRoom.RoomId == 0 || (CurrentRoom.Flags & KVROOM_FLAG_REPORTS_FINISH) == 0)
		return false;
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	return GameFinished(CurrentRoom.RoomId, CurrentLobby.ServerId);
}

bool COnlineServiceManager::SendKickOrBan(const char* Name, bool Ban)
{
	// Only the host of a current room can remove players.
	if (!HostFlag || CurrentRoom.RoomId == 0)
		return false;
	char Player[KVROOM_PLAYER_SIZE];
	KVCopyTextCut(Player, sizeof(Player), Name);
	// Starts empty, so the request carries an empty text if Localize writes nothing.
	char Message[KickTextSize] = {};
	Host.Localize("Localization\\PreGameMenus", "COMMON", "SessionKickMsg", Message, sizeof(Message));
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	return Ban ? PlayerBan(CurrentRoom.RoomId, CurrentRoom.ServerId, Player, Message)
	           : PlayerKick(CurrentRoom.RoomId, CurrentRoom.ServerId, Player, Message);
}

bool COnlineServiceManager::KickPlayer(const char* Name) { return SendKickOrBan(Name, false); }
bool COnlineServiceManager::BanPlayer(const char* Name) { return SendKickOrBan(Name, true); }

// Invitations ------------------------------------------------------------------------------------------------------

bool COnlineServiceManager::InviteFriend(const char* Friend)
{
	// Invitations are only for rooms with a password, which travels inside the block.
	if (CurrentRoom.RoomId == 0 || !CurrentRoom.Data.HasPassword() || !Friend)
		return false;
	// The block is zeroed so that the bytes behind short texts go out as 0 and not as leftover
	// stack content.
	uint8_t Block[KVINVITATION_SIZE] = {};
	KVCopyTextCut(reinterpret_cast<char*>(Block + KVINVITATION_SENDER_OFFSET), KVINVITATION_SENDER_SIZE, UserName);
	KVCopyTextCut(reinterpret_cast<char*>(Block + KVINVITATION_ROOM_NAME_OFFSET), KVINVITATION_ROOM_NAME_SIZE,
	              CurrentRoom.Name);
	// The ids are written byte by byte, so their order in the block does not depend on the
	// sender's machine.
	WriteLE32(Block + KVINVITATION_ROOM_ID_OFFSET, CurrentRoom.RoomId);
	WriteLE32(Block + KVINVITATION_SERVER_ID_OFFSET, CurrentRoom.ServerId);
	KVCopyTextCut(reinterpret_cast<char*>(Block + KVINVITATION_PASSWORD_OFFSET), KVINVITATION_PASSWORD_SIZE,
	              RoomPassword);
	std::memcpy(Block + KVINVITATION_DATA_OFFSET, CurrentRoom.Data.Bytes, KVGAMEDATA_SIZE);
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	PeerPlayer(Friend, Block, sizeof(Block));
	return false;
}

void COnlineServiceManager::PeerMessage(const char* Sender, const uint8_t* Data, uint32_t Length)
{
	// The exact size is checked first, because everything below reads at fixed offsets.
	if (!Data || Length != KVINVITATION_SIZE || !Sender)
		return;
	// Any player can send peer data: an invitation counts only from a friend
	// the service reported, not ignored, who names itself as the inviter,
	// with every text ending inside its field.
	const bool Friend = std::any_of(Friends.begin(), Friends.end(),
	                                [&](const std::string& Name) { return KVSameName(Name.c_str(), Sender); });
	if (!Friend || IsIgnored(Sender))
		return;
	if (!TerminatedIn(Data + KVINVITATION_SENDER_OFFSET, KVINVITATION_SENDER_SIZE) ||
	    !TerminatedIn(Data + KVINVITATION_ROOM_NAME_OFFSET, KVINVITATION_ROOM_NAME_SIZE) ||
	    !TerminatedIn(Data + KVINVITATION_PASSWORD_OFFSET, KVINVITATION_PASSWORD_SIZE) ||
	    !TerminatedIn(Data + KVINVITATION_DATA_OFFSET + KVGAMEDATA_ADDRESS_OFFSET, KVROOM_ADDRESS_SIZE))
		return;
	// Reads the field as a C string, so it must stay behind the termination checks above;
	// otherwise the comparison could run past the field.
	if (!KVSameName(reinterpret_cast<const char*>(Data + KVINVITATION_SENDER_OFFSET), Sender))
		return;
	InvitationCallback(Data);
}
