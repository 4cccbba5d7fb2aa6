// One player's input for the lock-step game: button masks, six axes, raw
// key and mouse events, sound notices, two sound-input levels and one
// streaming value. Its master records them for the step whose input is
// being collected; they travel with that step's data and every station
// applies them when it executes the step.
#pragma once

#include "netbridge/Zanthe/GameRecords.h"
#include "replication/Replica/SyncObject.h"
#include "replication/Replica/SyncQueue.h"
#include "replication/Replica/SyncValue.h"

namespace GameNet {

class PlayerInput : public Replication::SyncObject {
public:
    // Dataset IDs follow the datasets' names.
    static constexpr Replication::uint8 ControllerInputID = 2;
    static constexpr Replication::uint8 AxisID = 3;
    static constexpr Replication::uint8 KeyInputQueuesID = 4;
    static constexpr Replication::uint8 MiscID = 5;
    static constexpr Replication::uint8 SoundEventsID = 6;
    static constexpr Replication::uint8 SoundInputID = 7;
    // Members in declaration order: their step-mask bits.
    enum ControllerMember : uint32 { KeyPressState = 0, KeyReleaseState = 1 };
    enum AxisMember : uint32 { Strafe = 0, Forward = 1, Turn = 2, LookUp = 3, R = 4, U = 5, AxisCount = 6 };
    enum KeyQueueMember : uint32 { NetKeyEvent = 0, NetMouseEvent = 1 };
    enum SoundInputMember : uint32 { Masking = 0, NonMasking = 1 };
    enum MiscMember : uint32 { Streaming = 0 };

    explicit PlayerInput(Replication::ROHandle handle);
    static uint32 GetClassID();

    Replication::SyncValueDataSet m_controllerInput;
    Replication::SyncValueDataSet m_dsAxis;
    Replication::SyncQueueDataSet m_dsKeyInputQueues;
    Replication::SyncQueueDataSet m_soundEvents;
    Replication::SyncValueDataSet m_soundInput;
    Replication::SyncValueDataSet m_misc;

    void AddDatasets(Replication::Message& message, uint32 first, uint32 last) const override;
    bool ExtractDatasets(Replication::Message& message, uint32 first, uint32 last, uint32 applyFrom) override;
    bool StepDatasets(uint32 step) override;
    void PerformAssociation() override;
    bool IsSystemObject() const override { return false; }
};

// What the class's factory makes: the bridge installs its own input object.
using PlayerInputFactory = PlayerInput* (*)(Replication::ROHandle handle);
void SetPlayerInputFactory(PlayerInputFactory factory);
PlayerInput* MakePlayerInput(Replication::ROHandle handle);

}  // namespace GameNet
