// Fuzz entry for a room another station announced in the online lobby: the
// input is its game data, of any length. A refused block changes nothing of
// the item; an accepted one gives an item whose name ends within the
// record's field and whose ping stays within its bound, and the session
// record read from it has every text terminated within its field.
#include "menus/OnlineRoomItem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
template <typename C, size_t N> bool Terminated(const C (&Text)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (Text[i] == 0) return true;
    return false;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The item keeps what it had when the data is refused.
    FOnlineRoomItem item;
    item.RoomId = -7;
    const std::vector<uint8_t> copy(data, data + size);
    const bool read = appReadRoomItem(3, size ? data[0] : 0, copy.data(), copy.size(), item);
    if (!read && item.RoomId != -7) __builtin_trap();
    if (read && (item.RoomId != 3 || item.Name.Len() >= 20 || item.Ping < 0 || item.Ping > 100000)) __builtin_trap();
    GameNet::FNetSessionInfo record;
    if (appReadRoomSession(copy.data(), copy.size(), record)) {
        if (!Terminated(record.URL) || !Terminated(record.Name) || !Terminated(record.Password) ||
            !Terminated(record.AdvertisingName) || !Terminated(record.Address) || record.Online != 1)
            __builtin_trap();
    }
    return 0;
}
