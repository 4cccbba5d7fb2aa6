// The fixed-size records the game's per-step queues carry: raw key and
// mouse events, game events and sound notices. A queue keeps each record
// in its wire form (fields in declaration order, little-endian), so the
// conversions below are the only place that knows the layout.
#pragma once

#include "replication/Core/Types.h"

namespace GameNet {

using Replication::uint8;
using Replication::uint32;

struct NetKeyboardInput {
    static constexpr uint32 WireSize = 2;
    uint8 Key = 0;
    uint8 State = 0;
};

struct NetMouseInput {
    static constexpr uint32 WireSize = 6;
    uint8 Key = 0;
    uint8 State = 0;
    float Delta = 0.0f;
};

struct EventInfo {
    static constexpr uint32 DataSize = 24;
    static constexpr uint32 WireSize = 1 + DataSize;
    uint8 ID = 0;
    uint8 Data[DataSize] = {};
};

struct SoundInfo {
    static constexpr uint32 WireSize = 4;
    uint32 SoundId = 0;
};

void ToWire(const NetKeyboardInput& r, uint8* out);
void ToWire(const NetMouseInput& r, uint8* out);
void ToWire(const EventInfo& r, uint8* out);
void ToWire(const SoundInfo& r, uint8* out);
void FromWire(const uint8* in, NetKeyboardInput& r);
void FromWire(const uint8* in, NetMouseInput& r);
void FromWire(const uint8* in, EventInfo& r);
void FromWire(const uint8* in, SoundInfo& r);

}  // namespace GameNet
