/*
 * Converts the input, event and sound records to and from packed bytes. Fields are copied one by
 * one, so struct padding and the machine's byte order never reach the wire. Callers supply buffers
 * large enough for the record, as no size is checked.
 */
#include "netbridge/Zanthe/GameRecords.h"

#include <cstring>

namespace GameNet {

namespace {
// Lowest byte first: 0x01020304 becomes 04 03 02 01.
void Put32(uint32 v, uint8* out) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8>(v >> (8 * i));
}
uint32 Get32(const uint8* in) {
    return static_cast<uint32>(in[0]) | static_cast<uint32>(in[1]) << 8 | static_cast<uint32>(in[2]) << 16 |
           static_cast<uint32>(in[3]) << 24;
}
}  // namespace

void ToWire(const NetKeyboardInput& r, uint8* out) {
    out[0] = r.Key;
    out[1] = r.State;
}
void ToWire(const NetMouseInput& r, uint8* out) {
    out[0] = r.Key;
    out[1] = r.State;
    uint32 bits;
    // The float travels as its bit pattern, so the exact value comes back, and memcpy avoids
    // reading it through a pointer of another type.
    std::memcpy(&bits, &r.Delta, 4);
    Put32(bits, out + 2);
}
void ToWire(const EventInfo& r, uint8* out) {
    out[0] = r.ID;
    std::memcpy(out + 1, r.Data, EventInfo::DataSize);
}
void ToWire(const SoundInfo& r, uint8* out) { Put32(r.SoundId, out); }

void FromWire(const uint8* in, NetKeyboardInput& r) {
    r.Key = in[0];
    r.State = in[1];
}
void FromWire(const uint8* in, NetMouseInput& r) {
    r.Key = in[0];
    r.State = in[1];
    const uint32 bits = Get32(in + 2);
    std::memcpy(&r.Delta, &bits, 4);
}
void FromWire(const uint8* in, EventInfo& r) {
    r.ID = in[0];
    std::memcpy(r.Data, in + 1, EventInfo::DataSize);
}
void FromWire(const uint8* in, SoundInfo& r) { r.SoundId = Get32(in); }

}  // namespace GameNet
