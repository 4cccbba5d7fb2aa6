#include "netbridge/Bridge/SyncEventKinds.h"

#include <cstring>

namespace GameNet {

namespace {
constexpr uint8 PayloadSizes[SyncKindCount] = {0, 24, 24, 16, 24, 4, 2, 12, 4, 8, 0, 2, 4, 8};
constexpr float QuietBand = 50.0f;
constexpr float LoudBand = 70.0f;
}  // namespace

uint32 SyncEventPayloadSize(uint32 kind) { return kind < SyncKindCount ? PayloadSizes[kind] : 0; }

EventInfo MakeSyncEvent(uint8 kind, const void* payload) {
    EventInfo event;
    event.ID = kind;
    if (payload) std::memcpy(event.Data, payload, SyncEventPayloadSize(kind));
    return event;
}

NoiseLevel NoiseFromLoudness(float loudness) {
    NoiseLevel level;
    level.band = loudness <= QuietBand ? 59 : loudness <= LoudBand ? 91 : 108;
    if (loudness < 60.0f) {
        level.volume = loudness * 3.333f;
    } else {
        const float over = loudness - 60.0f;
        level.volume = (over * over * 0.0088888888888f + 2.0f) * 100.0f;
    }
    return level;
}

float DecayNoiseLevel(float level) { return level > 3.0f ? level - level / 10.0f : 0.0f; }

}  // namespace GameNet
