// The game's view of the lobby service: the lobby and the room the user is
// in, the listed lobbies and rooms, the block of room settings published to
// the lobby server, the invitation a host sends a friend, and the menus'
// callbacks that report changes of them.
#pragma once

#include <cstdint>
#include <cstring>

enum : uint32_t
{
	KVROOM_NAME_SIZE = 33,
	KVROOM_PLAYER_SIZE = 16,
	KVROOM_PASSWORD_SIZE = 16,
	KVROOM_ADDRESS_SIZE = 129,
	KVROOM_TEXT_SIZE = 33,
	// A room whose flags hold it reports the end of its game.
	KVROOM_FLAG_REPORTS_FINISH = 8,
	KVROOM_CONTENT_OWN_ROOM = 0x1C0,
	// The room operation while this user joins the room it has just made.
	KVROOM_OPERATION_JOIN_OWN = 3,

	// The room settings block: the has-password word, the session
	// description, an area for the listed room's ping record and the host's
	// address text, whose terminator is the block's 2417th byte.
	KVGAMEDATA_SIZE = 2420,
	KVGAMEDATA_SESSION_OFFSET = 4,
	KVGAMEDATA_SESSION_SIZE = 2252,
	KVGAMEDATA_PING_OFFSET = KVGAMEDATA_SESSION_OFFSET + KVGAMEDATA_SESSION_SIZE,
	KVGAMEDATA_PING_SIZE = 32,
	KVGAMEDATA_ADDRESS_OFFSET = KVGAMEDATA_PING_OFFSET + KVGAMEDATA_PING_SIZE,

	// The invitation block: inviting user, room name, room id, lobby server
	// id, room password and the room's settings block.
	KVINVITATION_SIZE = 2516,
	KVINVITATION_SENDER_OFFSET = 0,
	KVINVITATION_SENDER_SIZE = 32,
	KVINVITATION_ROOM_NAME_OFFSET = 33,
	KVINVITATION_ROOM_NAME_SIZE = 32,
	KVINVITATION_ROOM_ID_OFFSET = 68,
	KVINVITATION_SERVER_ID_OFFSET = 72,
	KVINVITATION_PASSWORD_OFFSET = 76,
	KVINVITATION_PASSWORD_SIZE = 16,
	KVINVITATION_DATA_OFFSET = 96,
};
static_assert(KVGAMEDATA_ADDRESS_OFFSET + KVROOM_ADDRESS_SIZE == KVGAMEDATA_SIZE - 3);
static_assert(KVINVITATION_DATA_OFFSET + KVGAMEDATA_SIZE == KVINVITATION_SIZE);

// A listed room's round-trip measurement, kept in its block's ping area.
struct RoomPingRecord
{
	uint32_t RoundTrip = 1000;
	uint32_t Failures = 0;
	uint32_t SendTime = 0;
	uint16_t Sequence = 0;
	char Address[16] = {};
};
static_assert(sizeof(RoomPingRecord) <= KVGAMEDATA_PING_SIZE);

struct GameDataBlock
{
	uint8_t Bytes[KVGAMEDATA_SIZE] = {};

	bool HasPassword() const { return Word(0) != 0; }
	void SetHasPassword(bool Value) { SetWord(0, Value ? 1 : 0); }
	uint8_t* Session() { return Bytes + KVGAMEDATA_SESSION_OFFSET; }
	const uint8_t* Session() const { return Bytes + KVGAMEDATA_SESSION_OFFSET; }
	// The host's address text, always terminated within its field.
	const char* HostAddress() const { return reinterpret_cast<const char*>(Bytes + KVGAMEDATA_ADDRESS_OFFSET); }
	void SetHostAddress(const char* Text);
	RoomPingRecord Ping() const
	{
		RoomPingRecord Record;
		std::memcpy(&Record, Bytes + KVGAMEDATA_PING_OFFSET, sizeof(Record));
		return Record;
	}
	void SetPing(const RoomPingRecord& Record)
	{
		std::memset(Bytes + KVGAMEDATA_PING_OFFSET, 0, KVGAMEDATA_PING_SIZE);
		std::memcpy(Bytes + KVGAMEDATA_PING_OFFSET, &Record, sizeof(Record));
	}
	// A block from the service, cut so that its address text ends in its field.
	void Assign(const uint8_t* Data);

private:
	uint32_t Word(uint32_t Offset) const
	{
		return Bytes[Offset] | Bytes[Offset + 1] << 8 | Bytes[Offset + 2] << 16 | uint32_t(Bytes[Offset + 3]) << 24;
	}
	void SetWord(uint32_t Offset, uint32_t Value)
	{
		for (int I = 0; I < 4; ++I)
			Bytes[Offset + I] = static_cast<uint8_t>(Value >> (8 * I));
	}
};

// The lobby the user is in (group id 0: none), and one listed lobby.
struct LobbyRecord
{
	uint32_t GroupId = 0;
	uint32_t ServerId = 0;
	char Name[KVROOM_NAME_SIZE] = {};
	uint32_t ValueA = 0;
	uint32_t ValueB = 0;
};

// The fields a room announcement and the current room share.
struct RoomFields
{
	uint32_t RoomId = 0;
	uint32_t ServerId = 0;
	int32_t Value = 0;
	char Name[KVROOM_NAME_SIZE] = {};
	char HostName[KVROOM_PLAYER_SIZE] = {};
	uint32_t Players = 0;
	uint32_t MaxPlayers = 0;
	int32_t Flags = 0;
	char HostAddress[KVROOM_ADDRESS_SIZE] = {};
	char LocalAddress[KVROOM_ADDRESS_SIZE] = {};
	GameDataBlock Data;

	bool IsOpen() const { return Players < MaxPlayers; }
};

// The room the user is in (room id 0: none).
struct RoomRecord : RoomFields
{
	char PartnerName[KVROOM_PLAYER_SIZE] = {};
};

// One room of the current lobby as announced.
struct RoomListEntry : RoomFields
{
	char TextA[KVROOM_TEXT_SIZE] = {};
	char TextB[KVROOM_TEXT_SIZE] = {};
};

// The menus' callbacks; each gets its user value first.
using KVPageCallback = void (*)(void* User, const char* Sender, const char* Text);
using KVFriendStatusCallback = void (*)(void* User, const char* Name, int32_t Status, const char* LastText);
using KVNameCallback = void (*)(void* User, const char* Name);
using KVSystemPageCallback = void (*)(void* User, const char* Text);
using KVInvitationCallback = void (*)(void* User, const uint8_t* Block);
using KVLobbyCallback = void (*)(void* User, uint32_t GroupId, const char* Name, uint32_t ValueA);
using KVRoomCallback = void (*)(void* User, uint32_t RoomId, uint32_t ServerId, const char* Name, uint32_t Players,
                                const uint8_t* GameData, const char* TextA, const char* TextB);
using KVRoomRemovedCallback = void (*)(void* User, uint32_t RoomId, uint32_t ServerId);
using KVMemberCallback = void (*)(void* User, const char* Name, uint32_t RoomId, uint32_t ServerId);
using KVChatCallback = void (*)(void* User, const char* Sender, const char* Text);

template <typename TFunction> struct KVMenuCallback
{
	TFunction Function = nullptr;
	void* User = nullptr;

	template <typename... TArgs> void operator()(TArgs... Args) const
	{
		if (Function)
			Function(User, Args...);
	}
};
