// What the game's network objects tell the bridge: a player's information
// entering or leaving this station's store, a player's bindings changing,
// and the host's kick reaching this station's own player. The bridge installs itself; without it nothing is told.
#pragma once

namespace GameNet {

class BindingArray;
class PlayerInformation;

class GameNetListener {
public:
    virtual ~GameNetListener() = default;
    virtual void OnPlayerInformationAdded(PlayerInformation& object) = 0;
    virtual void OnPlayerInformationRemoved(PlayerInformation& object) = 0;
    virtual void OnBindingArrayUpdated(BindingArray& object) = 0;
    virtual void OnLocalPlayerKicked() = 0;
};

void SetGameNetListener(GameNetListener* listener);
GameNetListener* GetGameNetListener();

}  // namespace GameNet
