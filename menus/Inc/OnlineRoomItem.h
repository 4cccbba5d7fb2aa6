#pragma once
// A room of the online lobby as the lobby page keeps it, read from what the
// lobby server announces: the room's game data carries the host's session
// record, which came from another station and is trusted in nothing.
#include "netbridge/Bridge/SessionInfo.h"

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

#include <cstddef>
#include <cstdint>

struct FOnlineRoomItem
{
	enum EState { STATE_Open = 0, STATE_Full = 1, STATE_Own = 4, STATE_Refused = 5 };
	FString Name;
	INT Mode = 0;
	INT Mission = 0;
	INT Ping = 0;
	INT RoomId = 0;
	INT State = STATE_Open;
	bool bPrivate = false;
};

// The ping icon a round trip of that many milliseconds shows.
const char* appRoomPingImage(INT Milliseconds);

// The room's game data (Size bytes) as the session record it carries, every
// text terminated within its field and the record marked online; false when
// the data is too short to hold one.
bool appReadRoomSession(const uint8_t* GameData, size_t Size, GameNet::FNetSessionInfo& Record);

// The item of an announced room: name, mode, mission and ping from its game
// data, full above one player. False (and the item left) for data too short.
bool appReadRoomItem(uint32_t RoomId, uint32_t Players, const uint8_t* GameData, size_t Size, FOnlineRoomItem& Item);
