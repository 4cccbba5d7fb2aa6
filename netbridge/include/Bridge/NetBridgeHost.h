// What the bridge needs of the game engine it serves: whether the engine
// has a client with a viewport to play in, the local player's slot, the
// engine's clocks, its sync-session state, its local players' noise and
// their sessions' players, its audio device, the interface's word that a
// session is lost, and the application of each game event of a step. The
// engine's link implements it; tests give a small one of their own.
#pragma once

#include "netbridge/Zanthe/GameRecords.h"

namespace GameNet {

class NetBridgeHost {
public:
    virtual ~NetBridgeHost() = default;
    // The engine, its client and its first viewport exist.
    virtual bool HasViewport() = 0;
    // 1 on the host, 2 on the client.
    virtual uint8 GetLocalPlayerSlot() = 0;
    virtual void SetLocalPlayerSlot(uint8 slot) = 0;
    // Engine time, and seconds of the CPU counter for the limits of waits.
    virtual double GetEngineTime() = 0;
    virtual double GetSeconds() = 0;
    // The current level is the front end's menu level.
    virtual bool IsMenuLevel() = 0;
    // Both of the engine's sync-session fields; clearing them marks the
    // session as lost.
    virtual void SetSyncSession(bool active) = 0;
    // The players of a lock-step session: the engine makes one network
    // player per local player list entry through the bridge.
    virtual bool CreateSessionPlayers() = 0;
    virtual uint32 GetLocalPlayerCount() = 0;
    // Every local player controller's noise level goes through the rule.
    virtual void DecayNoiseLevels(float (*rule)(float level)) = 0;
    // A noise of the local player is held back (the first viewport's
    // controller's noise block lies ahead of the frame counter).
    virtual bool IsNoiseBlocked() = 0;
    virtual bool HasAudio() = 0;
    // The first viewport's window, for the voice objects; none without one.
    virtual void* GetViewportWindow() { return nullptr; }
    // Where the first local controller's pawn stands, when it has one whose
    // health is above 0.
    virtual bool GetLivingPlayerLocation(float (&location)[3]) {
        (void)location;
        return false;
    }
    virtual void FinishSound(uint32 soundHandle) = 0;
    // An event every station applies in the same step, in the same order.
    virtual void ApplySyncEvent(const EventInfo& event) = 0;
    // The interface's message that the lock-step session is lost.
    virtual void PostSessionLostMessage() = 0;
    virtual void ShowError(const char* text) = 0;
};

}  // namespace GameNet
