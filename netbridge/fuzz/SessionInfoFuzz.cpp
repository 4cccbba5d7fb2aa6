// Fuzz entry for a found or joined session's description as the bridge
// reads it into the menus' record: the input is the description's station
// URL text, a NUL byte, then its attributes text (key=value| pairs), both
// widened byte by byte. The record's texts must end inside their rooms.
#include "netbridge/Bridge/SessionInfo.h"
#include "replication/Replica/SessionDescription.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
template <std::size_t N>
bool Terminated(const char16_t (&text)[N]) {
    for (char16_t c : text)
        if (c == 0) return true;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string url, attributes;
    size_t i = 0;
    for (; i < size && data[i] != 0; ++i) url += static_cast<char16_t>(data[i]);
    for (++i; i < size; ++i) attributes += static_cast<char16_t>(data[i]);
    Replication::SessionDescription description;
    description.SetStationURL(url.c_str());
    description.SetSessionName(url.c_str());
    description.SetAttributesText(attributes.c_str());
    GameNet::FNetSessionInfo record;
    GameNet::ReadSessionDescription(description, record);
    if (!Terminated(record.URL) || !Terminated(record.Name) || !Terminated(record.Password) ||
        !Terminated(record.AdvertisingName) || !Terminated(record.Address))
        __builtin_trap();
    // What the record holds writes back without harm.
    GameNet::WriteSessionDescription(record, description);
    return 0;
}
