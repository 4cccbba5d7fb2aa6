// The kinds of game event that travel through the lock-step steps, the
// payload size of each, and the noise rule of kind 1: the loudness of a
// noise picks its band code and its volume.
#pragma once

#include "netbridge/Zanthe/GameRecords.h"

namespace GameNet {

using Replication::int32;
using Replication::uint16;

enum SyncEventKind : uint8 {
    SyncNone = 0,
    SyncNoise = 1,
    SyncConsoleCommand = 2,
    SyncPause = 3,
    SyncGameData = 4,
    SyncGameValue = 5,
    SyncGameShort = 6,
    SyncPlayerPair = 7,
    SyncGameValue8 = 8,
    SyncPlayerValue = 9,
    SyncCleanUpActors = 10,
    SyncGameShort11 = 11,
    SyncPauseBlock = 12,
    SyncPlayerValue13 = 13,
    SyncKindCount = 14,
};

// Payload bytes of each kind; 0 past the last kind.
uint32 SyncEventPayloadSize(uint32 kind);

// The event of the kind: its payload-size bytes copied from the caller's
// payload (none when null), the rest zero.
EventInfo MakeSyncEvent(uint8 kind, const void* payload);

struct NoiseLevel {
    uint8 band;
    float volume;
};
// With the bridge's loudness bands 50 and 70: band 59 up to 50, 91 up to
// 70, else 108; volume loudness x 3.333 below 60, else
// ((loudness - 60)^2 x 0.0088888888888 + 2) x 100.
NoiseLevel NoiseFromLoudness(float loudness);

// A pause event's value: non-zero pauses, 0 goes on.
int32 PauseEventValue(const EventInfo& event);

// What a station does with each kind of game event; the engine answers it.
class SyncEventSink {
public:
    virtual ~SyncEventSink() = default;
    // A player's noise: the posting player's slot, its loudness, band and
    // volume, and the place it was made.
    virtual void Noise(uint16 slot, float loudness, const NoiseLevel& level, const float (&location)[3]) = 0;
    virtual void ConsoleCommand(const uint8* text, uint32 size) = 0;
    virtual void Pause(bool paused, const uint8* payload) = 0;
    // A game event for the first local controller.
    virtual void FirstPlayerEvent(uint8 kind, const uint8* payload) = 0;
    // A game event for the controller of the player ID the payload names;
    // never below 0.
    virtual void PlayerEvent(int32 playerId, uint8 kind, const uint8* payload) = 0;
    virtual void CleanUpActors() = 0;
};

// Acts on an event by its kind. Kind 0, the pause block (which the play
// keeps itself), unknown kinds and a player's kind naming an ID below 0 do
// nothing.
void DispatchSyncEvent(const EventInfo& event, SyncEventSink& sink);

// A player's noise level some 0.033 s later: above 3 it loses a tenth of
// itself, 3 or less falls silent.
float DecayNoiseLevel(float level);

}  // namespace GameNet
