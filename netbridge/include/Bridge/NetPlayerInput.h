// The bridge's input object: the PlayerInput the class's factory makes. The
// engine's input records a local player's buttons, axes, raw key and mouse
// events, sound-input levels and sound notices into it for the step whose
// input is being collected, and reads every player's back once a step has
// executed.
#pragma once

#include "netbridge/Zanthe/PlayerInput.h"

namespace GameNet {

class LockStepPlay;

class NetPlayerInput : public PlayerInput {
public:
    // Engine axis key codes; any other reads as 0 and records nothing.
    enum AxisKey : uint32 { AxisStrafe = 224, AxisForward = 225, AxisTurn = 226, AxisR = 227, AxisU = 232, AxisLookUp = 233 };

    explicit NetPlayerInput(Replication::ROHandle handle) : PlayerInput(handle) {}
    static PlayerInput* Make(Replication::ROHandle handle) { return new NetPlayerInput(handle); }

    // The lock-step play it records for; without one nothing is recorded.
    void Bind(LockStepPlay* play) { m_play = play; }

    // Keys 151 to 154 take bits 20 to 23, every other key k bit k - 196
    // (keys 196 to 215 give bits 0 to 19), the shift taken modulo 32.
    static uint32 KeyBit(uint32 key);

    void SetAxis(uint32 axisKey, float value);
    float GetAxis(uint32 axisKey) const;
    // Records the key's bit with the others pressed (or released) since the
    // engine last read the buttons; always answers false.
    bool KeyEvent(uint32 key, bool pressed);
    float IsKeyDown(uint32 key, bool pressed) const;
    // After reading a step's buttons: both accumulators empty, both masks 0.
    void ResetButtons();

    void RecordKeyEvent(const NetKeyboardInput& event);
    void RecordMouseEvent(const NetMouseInput& event);
    void RecordSoundEvent(uint32 soundHandle);
    bool TakeNextKeyEvent(NetKeyboardInput& event);
    bool TakeNextMouseEvent(NetMouseInput& event);
    bool TakeNextSoundEvent(SoundInfo& event);

    void SetMasking(float value);
    void SetNonMasking(float value);
    void SetStreaming(uint32 value);
    float GetMasking() const { return m_soundInput.GetCurrentFloat(Masking); }
    float GetNonMasking() const { return m_soundInput.GetCurrentFloat(NonMasking); }

    Replication::int32 playerIndex = -1;
    // 1 host, 2 client.
    Replication::int32 playerSlot = -1;

private:
    bool MayRecordValue() const;
    bool MayRecordEvent() const;
    uint32 InputStep() const;
    void SetValue(Replication::SyncValueDataSet& dataSet, uint32 member, uint32 bits);
    void SetFloat(Replication::SyncValueDataSet& dataSet, uint32 member, float value);
    void PostRecord(Replication::SyncQueueDataSet& dataSet, uint32 member, const uint8* wire);

    LockStepPlay* m_play = nullptr;
    uint32 m_pressed = 0;
    uint32 m_released = 0;
};

}  // namespace GameNet
