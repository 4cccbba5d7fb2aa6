// One player of a multiplayer session as every station sees it: name,
// identity, address, the player's ID, host, ready, paused and voice flags,
// ping, controller and display settings and loadout. The player's station
// masters it and publishes changes; every station holds a replica, and its
// arrival and departure tell the bridge a player joined or left.
#pragma once

#include "replication/Core/String.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {
class Message;
}

namespace GameNet {

using Replication::int32;
using Replication::uint8;
using Replication::uint32;

// Members in name order, which is also their order on the wire.
struct PlayerReplicatedData {
    static constexpr uint32 LoadOutCount = 17;
    int32 m_arrLoadOut[LoadOutCount] = {};
    bool m_bCtrlInvertLook = false;
    bool m_bCtrlInvertLookSide = false;
    bool m_bCtrlVibration = false;
    bool m_bHasVoice = false;
    bool m_bHost = false;
    bool m_bIsPaused = false;
    bool m_bLaunchGame = false;
    bool m_bReady = false;
    uint8 m_byCtrlAimingSensitivity = 0;
    uint8 m_byID = 0;
    int32 m_iPing = -1;
    int32 m_iShaderPreCaching = 0;
    int32 m_iViewportResX = 0;
    int32 m_iViewportResY = 0;
    // Unset texts travel as the two-byte empty form.
    Replication::String m_szAddress{static_cast<const char*>(nullptr)};
    Replication::String m_szIdentity{static_cast<const char*>(nullptr)};
    Replication::String m_szName{static_cast<const char*>(nullptr)};
    bool m_wideScreen = false;
};

class PlayerInformation : public Replication::ReplicatedObject {
public:
    static constexpr Replication::uint8 RepDataID = 1;

    explicit PlayerInformation(Replication::ROHandle handle) : ReplicatedObject(handle) {}
    static uint32 GetClassID();
    static Replication::uint16 KickID();

    bool DuplicateOnEveryStation() const override { return true; }
    // Another player's record arriving at this station and its master
    // deleting it reach the bridge (the station's own never does).
    Replication::int32 OnDuplicaCreated() override;
    Replication::int32 OnDuplicaDeleted() override;

    PlayerReplicatedData m_repData;
};

void WritePlayerData(const PlayerReplicatedData& data, Replication::Message& message);
// Reads every member before it changes anything: false (data unchanged)
// when the message is short.
bool ReadPlayerData(PlayerReplicatedData& data, Replication::Message& message);

}  // namespace GameNet
