// An engine for the bridge's tests: one viewport (unless told otherwise), a
// slot the bridge sets, clocks the test turns, and a record of what the
// bridge asked of it.
#pragma once

#include "netbridge/Bridge/NetBridgeHost.h"

#include <string>
#include <vector>

namespace BridgeTest {

// Tests set the answers directly in the public fields, and calls are counted or appended in
// others. Nothing is reset between calls, so a test that reuses one double must allow for earlier
// entries.
class BridgeHostDouble : public GameNet::NetBridgeHost {
public:
    bool HasViewport() override { return viewport; }
    GameNet::uint8 GetLocalPlayerSlot() override { return slot; }
    void SetLocalPlayerSlot(GameNet::uint8 s) override { slot = s; }
    double GetEngineTime() override { return engineTime; }
    double GetSeconds() override { return seconds; }
    bool IsMenuLevel() override { return menuLevel; }
    // Each call is kept, including repeated values, so a test can check the order of switching on
    // and off.
    void SetSyncSession(bool active) override { syncSessions.push_back(active); }
    bool CreateSessionPlayers() override {
        ++sessionPlayers;
        return true;
    }
    GameNet::uint32 GetLocalPlayerCount() override { return 1; }
    // Applies the rule once per call to a single level: with noise at 1 and a rule that halves,
    // two calls leave 0.25 and decays at 2.
    void DecayNoiseLevels(float (*rule)(float)) override {
        ++decays;
        noise = rule(noise);
    }
    bool IsNoiseBlocked() override { return noiseBlocked; }
    bool HasAudio() override { return audio; }
    void FinishSound(GameNet::uint32 handle) override { finished.push_back(handle); }
    // Keeps only the event's ID; its data cannot be checked through this double.
    void ApplySyncEvent(const GameNet::EventInfo& event) override { applied.push_back(event.ID); }
    void PostSessionLostMessage() override { ++lostMessages; }
    void ShowError(const char* text) override { errors.emplace_back(text); }
    bool GetLivingPlayerLocation(float (&location)[3]) override {
        // Without a living pawn the caller's array is left as it was, so only the return value
        // tells whether the location may be used.
        if (!pawnAlive) return false;
        for (int i = 0; i < 3; ++i) location[i] = pawnLocation[i];
        return true;
    }

    bool viewport = true;
    bool pawnAlive = false;
    float pawnLocation[3] = {};
    GameNet::uint8 slot = 0;
    double engineTime = 0.0;
    double seconds = 0.0;
    bool menuLevel = true;
    bool noiseBlocked = false;
    bool audio = false;
    float noise = 0.0f;
    int decays = 0;
    int sessionPlayers = 0;
    int lostMessages = 0;
    std::vector<bool> syncSessions;
    std::vector<GameNet::uint32> finished;
    std::vector<GameNet::uint8> applied;
    std::vector<std::string> errors;
};

}  // namespace BridgeTest
