/*
 * Records a player's input into replicated data sets, stamped with the simulation's input step,
 * and reads it back for the game. Lasting state such as axes, key words and sound levels goes
 * through SetValue or SetFloat, while single key, mouse and sound events become fixed-size wire
 * bytes that PostRecord queues. Both routes ask MayRecord first, so a write that is not allowed at
 * that moment is dropped without a report. Readers take the current value or the next queued event
 * and make no such check.
 */
#include "netbridge/Bridge/NetPlayerInput.h"

#include "netbridge/Bridge/LockStepPlay.h"
#include "netbridge/Zanthe/StepRecording.h"
#include "replication/Replica/SyncSim.h"

namespace GameNet {

using namespace Replication;

namespace {
// Maps an axis key to its member in m_dsAxis. The -1 for other keys makes SetAxis do nothing and
// GetAxis return 0.
int32 AxisOfKey(uint32 axisKey) {
    switch (axisKey) {
    case NetPlayerInput::AxisStrafe: return PlayerInput::Strafe;
    case NetPlayerInput::AxisForward: return PlayerInput::Forward;
    case NetPlayerInput::AxisTurn: return PlayerInput::Turn;
    case NetPlayerInput::AxisR: return PlayerInput::R;
    case NetPlayerInput::AxisU: return PlayerInput::U;
    case NetPlayerInput::AxisLookUp: return PlayerInput::LookUp;
    default: return -1;
    }
}
}  // namespace

// Keys 151 to 154 take bits 20 to 23; the others take (key - 196) modulo 32, so 196 is bit 0 and
// 201 is bit 5. Below 196 the unsigned subtraction wraps, and the mask keeps the shift within the
// word's 32 bits.
uint32 NetPlayerInput::KeyBit(uint32 key) {
    const uint32 shift = (key >= 151 && key <= 154) ? key - 131 : key - 196;
    return 1u << (shift & 31);
}

bool NetPlayerInput::MayRecordValue() const {
    return m_play && MayRecord(*this, m_play->GetStore(), m_play->GetSimulation(), RecordKind::Value);
}
bool NetPlayerInput::MayRecordEvent() const {
    return m_play && MayRecord(*this, m_play->GetStore(), m_play->GetSimulation(), RecordKind::Event);
}
// Falls back to step 0 while there is no play or no simulation.
uint32 NetPlayerInput::InputStep() const {
    const SyncSim* sim = m_play ? m_play->GetSimulation() : nullptr;
    return sim ? sim->GetInputStep() : 0;
}

void NetPlayerInput::SetValue(SyncValueDataSet& dataSet, uint32 member, uint32 bits) {
    if (MayRecordValue()) dataSet.SetValue(member, bits, InputStep());
}
void NetPlayerInput::SetFloat(SyncValueDataSet& dataSet, uint32 member, float value) {
    if (MayRecordValue()) dataSet.SetFloat(member, value, InputStep());
}
void NetPlayerInput::PostRecord(SyncQueueDataSet& dataSet, uint32 member, const uint8* wire) {
    if (MayRecordEvent()) dataSet.Post(member, wire, InputStep());
}

void NetPlayerInput::SetAxis(uint32 axisKey, float value) {
    const int32 member = AxisOfKey(axisKey);
    if (member >= 0) SetFloat(m_dsAxis, static_cast<uint32>(member), value);
}

float NetPlayerInput::GetAxis(uint32 axisKey) const {
    const int32 member = AxisOfKey(axisKey);
    return member >= 0 ? m_dsAxis.GetCurrentFloat(static_cast<uint32>(member)) : 0.0f;
}

bool NetPlayerInput::KeyEvent(uint32 key, bool pressed) {
    // Bits are only ever added here, so a key stays set in its word until ResetButtons. The
    // accumulator grows even when SetValue refuses the write, and the next permitted write then
    // carries those earlier keys too.
    uint32& accumulator = pressed ? m_pressed : m_released;
    accumulator |= KeyBit(key);
    SetValue(m_controllerInput, pressed ? KeyPressState : KeyReleaseState, accumulator);
    return false;
}

float NetPlayerInput::IsKeyDown(uint32 key, bool pressed) const {
    // Reads the word the data set holds as current, not the local accumulator, so a press whose
    // write was refused does not show here.
    const uint32 mask = m_controllerInput.GetCurrent(pressed ? KeyPressState : KeyReleaseState);
    return (mask & KeyBit(key)) ? 1.0f : 0.0f;
}

void NetPlayerInput::ResetButtons() {
    // The accumulators must be cleared along with the recorded words; otherwise the next KeyEvent
    // would write the old bits back.
    m_pressed = m_released = 0;
    SetValue(m_controllerInput, KeyPressState, 0);
    SetValue(m_controllerInput, KeyReleaseState, 0);
}

void NetPlayerInput::RecordKeyEvent(const NetKeyboardInput& event) {
    uint8 wire[NetKeyboardInput::WireSize];
    ToWire(event, wire);
    PostRecord(m_dsKeyInputQueues, NetKeyEvent, wire);
}
void NetPlayerInput::RecordMouseEvent(const NetMouseInput& event) {
    uint8 wire[NetMouseInput::WireSize];
    ToWire(event, wire);
    PostRecord(m_dsKeyInputQueues, NetMouseEvent, wire);
}
void NetPlayerInput::RecordSoundEvent(uint32 soundHandle) {
    SoundInfo info;
    info.SoundId = soundHandle;
    uint8 wire[SoundInfo::WireSize];
    ToWire(info, wire);
    PostRecord(m_soundEvents, 0, wire);
}

bool NetPlayerInput::TakeNextKeyEvent(NetKeyboardInput& event) {
    uint8 wire[NetKeyboardInput::WireSize];
    // On an empty queue the caller's event is left untouched, so only a true result makes it
    // valid.
    if (!m_dsKeyInputQueues.TakeNext(NetKeyEvent, wire)) return false;
    FromWire(wire, event);
    return true;
}
bool NetPlayerInput::TakeNextMouseEvent(NetMouseInput& event) {
    uint8 wire[NetMouseInput::WireSize];
    if (!m_dsKeyInputQueues.TakeNext(NetMouseEvent, wire)) return false;
    FromWire(wire, event);
    return true;
}
bool NetPlayerInput::TakeNextSoundEvent(SoundInfo& event) {
    uint8 wire[SoundInfo::WireSize];
    if (!m_soundEvents.TakeNext(0, wire)) return false;
    FromWire(wire, event);
    return true;
}

void NetPlayerInput::SetMasking(float value) { SetFloat(m_soundInput, Masking, value); }
void NetPlayerInput::SetNonMasking(float value) { SetFloat(m_soundInput, NonMasking, value); }
void NetPlayerInput::SetStreaming(uint32 value) { SetValue(m_misc, Streaming, value); }

}  // namespace GameNet
