// The world the co-operative tests simulate on every station: each player's
// pawn moved by its player's input of the executed step, and the seeded
// input each station records for its own player frame by frame.
#pragma once

#include "netbridge/Bridge/LockStepPlay.h"
#include "netbridge/Bridge/NetPlayerInput.h"

namespace BridgeTest {

struct CoopWorld {
    float location[2][3] = {};
    void Advance(GameNet::LockStepPlay& play) {
        using GameNet::NetPlayerInput;
        for (GameNet::uint32 p = 0; p < 2; ++p) {
            NetPlayerInput* input = play.FindPlayerInput(p);
            if (!input) continue;
            location[p][0] += input->GetAxis(NetPlayerInput::AxisForward) * 10.0f;
            location[p][1] += input->GetAxis(NetPlayerInput::AxisStrafe) * 10.0f;
            location[p][2] += input->IsKeyDown(200, true) * 25.0f;
            input->ResetButtons();
        }
    }
};

// One frame of a player's recorded input from a draw of 0..99.
inline void RecordScriptedInput(GameNet::NetPlayerInput& own, GameNet::uint32 draw) {
    using GameNet::NetPlayerInput;
    own.SetAxis(NetPlayerInput::AxisForward, static_cast<float>(draw % 5) - 2.0f);
    own.SetAxis(NetPlayerInput::AxisStrafe, draw < 50 ? 0.5f : -0.5f);
    if (draw % 7 == 0) own.KeyEvent(200, true);
}

}  // namespace BridgeTest
