/*
 * Turns the raw game data of an online room into a row for the room list. appReadRoomItem has
 * appReadRoomSession copy out the session record, then takes the round trip and the password mark
 * from the same bytes. The item is written only after both size checks have passed, so a failed
 * read leaves it as it was.
 */
#include "menus/OnlineRoomItem.h"

#include "online/COnlineRecords.h"

#include <cstring>

const char* appRoomPingImage(INT Milliseconds)
{
	// The limits belong to the worse image: 123 is good, 124 to 199 medium, 200 bad.
	if (Milliseconds < 124) return "ping_good";
	if (Milliseconds < 200) return "ping_medium";
	return "ping_bad";
}

namespace
{
	template <typename C, size_t N> void Terminate(C (&Text)[N]) { Text[N - 1] = 0; }
}

bool appReadRoomSession(const uint8_t* GameData, size_t Size, GameNet::FNetSessionInfo& Record)
{
	static_assert(sizeof(GameNet::FNetSessionInfo) <= KVGAMEDATA_SESSION_SIZE, "the record fits the room's game data");
	if (!GameData || Size < KVGAMEDATA_SESSION_OFFSET + sizeof(GameNet::FNetSessionInfo)) return false;
	std::memcpy(static_cast<void*>(&Record), GameData + KVGAMEDATA_SESSION_OFFSET, sizeof(Record));
	Terminate(Record.URL);
	Terminate(Record.Name);
	Terminate(Record.Password);
	Terminate(Record.AdvertisingName);
	Terminate(Record.Address);
	Record.Online = 1;
	return true;
}

bool appReadRoomItem(uint32_t RoomId, uint32_t Players, const uint8_t* GameData, size_t Size, FOnlineRoomItem& Item)
{
	GameNet::FNetSessionInfo Record;
	// Block.Assign is given no length, so the full size has to be established before it.
	if (!appReadRoomSession(GameData, Size, Record) || Size < KVGAMEDATA_SIZE) return false;
	GameDataBlock Block;
	Block.Assign(GameData);
	Item.Name = FString(Record.Name);
	Item.Mode = Record.Mode;
	Item.Mission = Record.Mission;
	// An unmeasured or absurd round trip reads as a bad one.
	const uint32_t RoundTrip = Block.Ping().RoundTrip;
	// Capped while still unsigned: 4294967295 becomes 100000, where a bare cast would give -1 and
	// the good image.
	Item.Ping = RoundTrip > 100000u ? 100000 : static_cast<INT>(RoundTrip);
	Item.RoomId = static_cast<INT>(RoomId);
	Item.State = Players > 1 ? FOnlineRoomItem::STATE_Full : FOnlineRoomItem::STATE_Open;
	Item.bPrivate = Block.HasPassword();
	return true;
}
