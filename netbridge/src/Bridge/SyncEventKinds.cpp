/*
 * Defines the payload sizes of synchronised events, builds events, and routes received ones to the
 * matching SyncEventSink call. Kinds that DispatchSyncEvent does not list are ignored.
 */
#include "netbridge/Bridge/SyncEventKinds.h"

#include <cstring>

namespace GameNet {

namespace {
// Indexed by event kind, so a new kind needs its size at the matching position.
constexpr uint8 PayloadSizes[SyncKindCount] = {0, 24, 24, 16, 24, 4, 2, 12, 4, 8, 0, 2, 4, 8};
constexpr float QuietBand = 50.0f;
constexpr float LoudBand = 70.0f;

// The payload's values lie in memory order, little-endian on every station.
template <typename T>
T ReadAt(const EventInfo& event, uint32 offset) {
    T value;
    // memcpy works at any offset, whatever the alignment of Data.
    std::memcpy(&value, event.Data + offset, sizeof value);
    return value;
}

// The ID comes from a peer's payload: one below 0 names no player here, and
// must not fall back on this station's own.
void ToPlayer(int32 playerId, const EventInfo& event, SyncEventSink& sink) {
    if (playerId >= 0) sink.PlayerEvent(playerId, event.ID, event.Data);
}
}  // namespace

uint32 SyncEventPayloadSize(uint32 kind) { return kind < SyncKindCount ? PayloadSizes[kind] : 0; }

EventInfo MakeSyncEvent(uint8 kind, const void* payload) {
    EventInfo event;
    event.ID = kind;
    // The payload must supply as many bytes as the table gives for its kind; an unknown kind
    // copies none.
    if (payload) std::memcpy(event.Data, payload, SyncEventPayloadSize(kind));
    return event;
}

NoiseLevel NoiseFromLoudness(float loudness) {
    NoiseLevel level;
    // Both limits belong to the lower band: 50 gives 59, 70 gives 91, and anything above gives
    // 108.
    level.band = loudness <= QuietBand ? 59 : loudness <= LoudBand ? 91 : 108;
    if (loudness < 60.0f) {
        level.volume = loudness * 3.333f;
    } else {
        const float over = loudness - 60.0f;
        // The curves meet near 200: just under 60 the line gives about 199.98, and 60 gives 200.
        // At 90, 30 * 30 * 0.00889 + 2 is about 10, so the volume is about 1000.
        level.volume = (over * over * 0.0088888888888f + 2.0f) * 100.0f;
    }
    return level;
}

int32 PauseEventValue(const EventInfo& event) { return ReadAt<int32>(event, 4); }

void DispatchSyncEvent(const EventInfo& event, SyncEventSink& sink) {
    switch (event.ID) {
    case SyncNoise: {
        // Bytes 2 and 3 are the poster's own and the value at 8 is ignored.
        const float loudness = ReadAt<float>(event, 4);
        const float location[3] = {ReadAt<float>(event, 12), ReadAt<float>(event, 16), ReadAt<float>(event, 20)};
        sink.Noise(ReadAt<uint16>(event, 0), loudness, NoiseFromLoudness(loudness), location);
        break;
    }
    case SyncConsoleCommand:
        sink.ConsoleCommand(event.Data, EventInfo::DataSize);
        break;
    case SyncPause:
        sink.Pause(PauseEventValue(event) != 0, event.Data);
        break;
    case SyncGameData:
    case SyncGameValue:
    case SyncGameShort:
    case SyncGameValue8:
    case SyncGameShort11:
        sink.FirstPlayerEvent(event.ID, event.Data);
        break;
    case SyncPlayerPair:
    case SyncPlayerValue:
        ToPlayer(ReadAt<int32>(event, 0), event, sink);
        break;
    case SyncPlayerValue13:
        // This kind carries its player ID at offset 4, not 0.
        ToPlayer(ReadAt<int32>(event, 4), event, sink);
        break;
    case SyncCleanUpActors:
        sink.CleanUpActors();
        break;
    default:
        break;
    }
}

// Loses a tenth each time, 50 to 45, and drops to 0 from 3 down so that the decay ends.
float DecayNoiseLevel(float level) { return level > 3.0f ? level - level / 10.0f : 0.0f; }

}  // namespace GameNet
