/*
 * Holds one player's input as six per-step datasets and registers how their content is written for
 * a new replica. The constructor fixes each dataset's member types and gives the record queues
 * zeroed plain records. From then on, sending, extracting and stepping each walk the six datasets
 * in one shared order, which sender and reader must agree on. The class object pairs every dataset
 * id with a content protocol built from the order arrays, and creates instances through a
 * process-wide factory that can be replaced.
 */
#include "netbridge/Zanthe/PlayerInput.h"

#include "GameClassDescriptors.h"
#include "StepContent.h"
#include "netbridge/Zanthe/GameClasses.h"

namespace GameNet {

using namespace Replication;

namespace {
using V = SyncValueDataSet;
// The content orders: the members by name.
constexpr uint32 ControllerOrder[] = {PlayerInput::KeyPressState, PlayerInput::KeyReleaseState};
// The same array drives both the writing and the reading of the content, so its order is the wire
// order; moving a name changes the format for both sides.
constexpr uint32 AxisOrder[] = {PlayerInput::Forward, PlayerInput::LookUp, PlayerInput::R,
                                PlayerInput::Strafe,  PlayerInput::Turn,   PlayerInput::U};
constexpr uint32 KeyQueueOrder[] = {PlayerInput::NetKeyEvent, PlayerInput::NetMouseEvent};
// The sound event queue has a single member, so its index 0 is used directly, as in the SetPlain
// call of the constructor.
constexpr uint32 SoundEventOrder[] = {0};
constexpr uint32 SoundInputOrder[] = {PlayerInput::Masking, PlayerInput::NonMasking};
constexpr uint32 MiscOrder[] = {PlayerInput::Streaming};

PlayerInput* MakePlain(ROHandle handle) { return new PlayerInput(handle); }
PlayerInputFactory g_factory = &MakePlain;
}  // namespace

PlayerInput::PlayerInput(ROHandle handle)
    : SyncObject(handle),
      m_controllerInput({V::UInt32Value, V::UInt32Value}),
      m_dsAxis({V::FloatValue, V::FloatValue, V::FloatValue, V::FloatValue, V::FloatValue, V::FloatValue}),
      m_dsKeyInputQueues({NetKeyboardInput::WireSize, NetMouseInput::WireSize}),
      m_soundEvents({SoundInfo::WireSize}),
      m_soundInput({V::FloatValue, V::FloatValue}),
      m_misc({V::UInt32Value}) {
    // One buffer serves all three queue records. SetPlain is given no length, so the keyboard and
    // sound records must not grow longer than NetMouseInput::WireSize.
    const uint8 zero[NetMouseInput::WireSize] = {};
    m_dsKeyInputQueues.SetPlain(NetKeyEvent, zero);
    m_dsKeyInputQueues.SetPlain(NetMouseEvent, zero);
    m_soundEvents.SetPlain(0, zero);
    PerformAssociation();
}

uint32 PlayerInput::GetClassID() { return GameClasses::ClassID(PlayerInputOffset); }

// The lock-step machinery walks the datasets in declaration order.
void PlayerInput::AddDatasets(Message& message, uint32 first, uint32 last) const {
    m_controllerInput.AddSteps(message, first, last);
    m_dsAxis.AddSteps(message, first, last);
    m_dsKeyInputQueues.AddSteps(message, first, last);
    m_soundEvents.AddSteps(message, first, last);
    m_soundInput.AddSteps(message, first, last);
    m_misc.AddSteps(message, first, last);
}

bool PlayerInput::ExtractDatasets(Message& message, uint32 first, uint32 last, uint32 applyFrom) {
    // The reads must follow the order of AddDatasets, since all six take their part from the same
    // message. The && chain stops at the first failure: if the axis steps fail, the controller
    // steps have already been extracted and the four later datasets are not touched.
    return m_controllerInput.ExtractSteps(message, first, last, applyFrom) &&
           m_dsAxis.ExtractSteps(message, first, last, applyFrom) &&
           m_dsKeyInputQueues.ExtractSteps(message, first, last, applyFrom) &&
           m_soundEvents.ExtractSteps(message, first, last, applyFrom) &&
           m_soundInput.ExtractSteps(message, first, last, applyFrom) && m_misc.ExtractSteps(message, first, last, applyFrom);
}

bool PlayerInput::StepDatasets(uint32 step) {
    m_controllerInput.Step(step);
    m_dsAxis.Step(step);
    m_dsKeyInputQueues.Step(step);
    m_soundEvents.Step(step);
    m_soundInput.Step(step);
    m_misc.Step(step);
    return true;
}

void PlayerInput::PerformAssociation() {
    m_controllerInput.SetAssociatedObject(this);
    m_dsAxis.SetAssociatedObject(this);
    m_dsKeyInputQueues.SetAssociatedObject(this);
    m_soundEvents.SetAssociatedObject(this);
    m_soundInput.SetAssociatedObject(this);
    m_misc.SetAssociatedObject(this);
}

// Null brings back the plain factory, so g_factory is never null. A change affects only objects
// made afterwards, so a derived type has to be set before the first replica is created.
void SetPlayerInputFactory(PlayerInputFactory factory) { g_factory = factory ? factory : &MakePlain; }
PlayerInput* MakePlayerInput(ROHandle handle) { return g_factory(handle); }

PlayerInputClass::PlayerInputClass(const ROClass* base) : SyncObjectClass(u"PlayerInput", base) {
    using P = PlayerInput;
    // The last template argument is the number of entries read from the order array and must match
    // its length, here 2 for the two key states.
    AddStepDataSet(*this, P::ControllerInputID, new ValueContent<P, &P::m_controllerInput, ControllerOrder, 2>);
    AddStepDataSet(*this, P::AxisID, new ValueContent<P, &P::m_dsAxis, AxisOrder, 6>);
    AddStepDataSet(*this, P::KeyInputQueuesID, new QueueContent<P, &P::m_dsKeyInputQueues, KeyQueueOrder, 2>);
    AddStepDataSet(*this, P::MiscID, new ValueContent<P, &P::m_misc, MiscOrder, 1>);
    AddStepDataSet(*this, P::SoundEventsID, new QueueContent<P, &P::m_soundEvents, SoundEventOrder, 1>);
    AddStepDataSet(*this, P::SoundInputID, new ValueContent<P, &P::m_soundInput, SoundInputOrder, 2>);
}

ReplicatedObject* PlayerInputClass::CreateDO(ROHandle handle) const { return MakePlayerInput(handle); }

}  // namespace GameNet
