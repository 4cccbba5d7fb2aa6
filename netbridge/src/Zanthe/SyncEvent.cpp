/*
 * Carries game events between stations through a queue dataset with one member. Post turns an
 * event into its wire form and queues it for a step, and TakeNext turns the next available record
 * back into an event. The dataset methods hand the lock-step walk straight to that queue.
 */
#include "netbridge/Zanthe/SyncEvent.h"

#include "GameClassDescriptors.h"
#include "StepContent.h"
#include "netbridge/Zanthe/GameClasses.h"

namespace GameNet {

using namespace Replication;

namespace {
constexpr uint32 EventOrder[] = {0};
}

SyncEvent::SyncEvent(ROHandle handle) : SyncObject(handle), m_EventQueue({EventInfo::WireSize}) {
    // The plain record a replica's content carries is all zero.
    const uint8 zero[EventInfo::WireSize] = {};
    m_EventQueue.SetPlain(0, zero);
    PerformAssociation();
}

uint32 SyncEvent::GetClassID() { return GameClasses::ClassID(SyncEventOffset); }

// The wire buffer is local and lives only for this call. The queue's answer is returned as it is,
// so a caller must check for false to learn that the event was not queued.
bool SyncEvent::Post(const EventInfo& event, uint32 step) {
    uint8 wire[EventInfo::WireSize];
    ToWire(event, wire);
    return m_EventQueue.Post(0, wire, step);
}

bool SyncEvent::TakeNext(EventInfo& event) {
    uint8 wire[EventInfo::WireSize];
    // With nothing to take, event is left unchanged, so callers can loop until false.
    if (!m_EventQueue.TakeNext(0, wire)) return false;
    FromWire(wire, event);
    return true;
}

void SyncEvent::AddDatasets(Message& message, uint32 first, uint32 last) const { m_EventQueue.AddSteps(message, first, last); }

bool SyncEvent::ExtractDatasets(Message& message, uint32 first, uint32 last, uint32 applyFrom) {
    return m_EventQueue.ExtractSteps(message, first, last, applyFrom);
}

bool SyncEvent::StepDatasets(uint32 step) {
    m_EventQueue.Step(step);
    return true;
}

void SyncEvent::PerformAssociation() { m_EventQueue.SetAssociatedObject(this); }

SyncEventClass::SyncEventClass(const ROClass* base) : SyncObjectClass(u"SyncEvent", base) {
    AddStepDataSet(*this, SyncEvent::EventQueueID, new QueueContent<SyncEvent, &SyncEvent::m_EventQueue, EventOrder, 1>);
}

ReplicatedObject* SyncEventClass::CreateDO(ROHandle handle) const { return new SyncEvent(handle); }

}  // namespace GameNet
