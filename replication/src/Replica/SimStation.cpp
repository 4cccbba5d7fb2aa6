/*
 * Carries per-step data between stations: each SimStation stands for one station, and its replicas
 * elsewhere queue and apply what that station sends. SendQueueSteps packs a range of steps of the
 * objects mastered here into one message; at the receiver CallMethod unpacks it, Enqueue sorts it
 * into m_ranges and DeliverQueuedSteps applies ranges once no step is missing before them.
 * m_receivedUpTo is the last step applied and goes back to the peer as an acknowledgement with the
 * next send. The writing and reading halves must keep the same field order. Checksums held here
 * show whether stations still agree.
 */
#include "replication/Replica/SimStation.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/Message.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/CallMethod.h"
#include "replication/Replica/DataSet.h"
#include "replication/Replica/MethodIDGenerator.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/SyncSimModule.h"

#include <algorithm>

namespace Replication {

namespace {

// Object content in name order: SimulationChecksum, then UserChecksum0..4.
constexpr uint32 ChecksumContentOrder[] = {5, 0, 1, 2, 3, 4};
// MaxRTT, MinBandwidth, StepFrequency.
constexpr uint32 InfoContentOrder[] = {1, 2, 0};

// Writes and reads the current checksums in name order, not index order: index 5 goes first, then
// 0 to 4. Both directions use the same table, so a change to it alters the message for both ends.
class ChecksumContentProtocol : public DataSetUpdateProtocol {
public:
    void WriteMembers(const ReplicatedObject& object, uint8, uint64, Message& message, bool) const override {
        static_cast<const SimStation&>(object).GetStateChecksum().WriteCurrent(message, ChecksumContentOrder, 6);
    }
    bool ReadMembers(ReplicatedObject& object, uint8, Message& message, bool) const override {
        return static_cast<SimStation&>(object).GetStateChecksum().ReadCurrent(message, ChecksumContentOrder, 6);
    }
};

class InfoContentProtocol : public DataSetUpdateProtocol {
public:
    void WriteMembers(const ReplicatedObject& object, uint8, uint64, Message& message, bool) const override {
        static_cast<const SimStation&>(object).GetStationInfo().WriteCurrent(message, InfoContentOrder, 3);
    }
    bool ReadMembers(ReplicatedObject& object, uint8, Message& message, bool) const override {
        return static_cast<SimStation&>(object).GetStationInfo().ReadCurrent(message, InfoContentOrder, 3);
    }
};

// The step values travel with every QueueSteps, never in UPDATE messages.
void AddPerStepDataSet(ROClass& cls, uint8 id, DataSetUpdateProtocol* protocol) {
    DataSetDescriptor* dataSet = cls.RegisterDataSet(id);
    dataSet->SetUpdateProtocol(protocol);
    dataSet->AddObserver(new ConstantDataSetObserver);
}

}  // namespace

SimStationClass::SimStationClass(const ROClass* base)
    : SyncObjectClass(u"SimStation", base), m_queueStepsID(SimStation::QueueStepsID()) {
    AddPerStepDataSet(*this, SimStation::StateChecksum, new ChecksumContentProtocol);
    AddPerStepDataSet(*this, SimStation::StationInfo, new InfoContentProtocol);
}

ReplicatedObject* SimStationClass::CreateDO(ROHandle handle) const { return new SimStation(handle); }

// Takes apart what SendQueueSteps sent: acknowledged, first, last, size, then size bytes. False
// means the call was not understood; true means it was dealt with or ignored, even if Enqueue then
// refused the range.
bool SimStationClass::CallMethod(Replication::CallMethod& call) const {
    auto* station = static_cast<SimStation*>(call.GetTarget());
    if (call.GetMethodID() != m_queueStepsID || !station) return false;
    // Step data comes from the station the object stands for, to its
    // replica here; anything else would let a peer speak for another.
    if (!(station->GetMasterStation() == call.GetOrigin())) return true;
    Message& parameters = call.GetParameters();
    uint32 acknowledged = 0, first = 0, last = 0, size = 0;
    if (!parameters.ExtractUInt32(acknowledged) || !parameters.ExtractUInt32(first) || !parameters.ExtractUInt32(last) ||
        !parameters.ExtractUInt32(size) || size < Message::HeaderSize || size > parameters.GetRemaining())
        return false;
    // The size was checked against the bytes left before this, so a large number in a short
    // message does not lead to a large allocation.
    Buffer* bytes = new Buffer(size);
    if (!parameters.ExtractBytes(bytes->Extend(size), size)) {
        bytes->Release();
        return false;
    }
    Message* data = new Message(bytes);
    bytes->Release();
    if (!data->IsValid()) {
        delete data;
        return false;
    }
    // Enqueue owns data from here on, whether it queues it or not.
    station->Enqueue(acknowledged, first, last, data);
    return true;
}

SimStation::SimStation(ROHandle handle)
    : SyncObject(handle),
      m_checksums({SyncValueDataSet::UInt32Value, SyncValueDataSet::UInt32Value, SyncValueDataSet::UInt32Value,
                   SyncValueDataSet::UInt32Value, SyncValueDataSet::UInt32Value, SyncValueDataSet::UInt32Value}),
      m_info({SyncValueDataSet::UInt16Value, SyncValueDataSet::UInt16Value, SyncValueDataSet::UInt32Value}) {
    PerformAssociation();
}

SimStation::~SimStation() {
    for (Range& r : m_ranges) delete r.data;
}

uint32 SimStation::GetClassID() { return LockStepClasses::SimStationClassID(); }

uint16 SimStation::QueueStepsID() { return MethodIDGenerator::GenerateID(u"QueueSteps"); }

std::vector<SimStation*> SimStation::All(const ObjectStore& store) {
    std::vector<SimStation*> out;
    const uint32 classID = GetClassID();
    ScopedLock guard(CallContext::GetStoreLock());
    const ObjectMap& all = store.GetAll();
    for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key))
        if (ROHandle(key).GetClassID() == classID) out.push_back(static_cast<SimStation*>(all.Find(key)));
    return out;
}

SimStation* SimStation::FindLocal(const ObjectStore& store) {
    for (SimStation* s : All(store))
        if (s->IsADuplicationMaster(store.GetLocalStation())) return s;
    return nullptr;
}

void SimStation::PerformAssociation() {
    m_checksums.SetAssociatedObject(this);
    m_info.SetAssociatedObject(this);
}

// Info first, then checksums: ExtractDatasets reads in the same order and leaves the checksums
// alone if the info cannot be read.
void SimStation::AddDatasets(Message& message, uint32 first, uint32 last) const {
    m_info.AddSteps(message, first, last);
    m_checksums.AddSteps(message, first, last);
}

bool SimStation::ExtractDatasets(Message& message, uint32 first, uint32 last, uint32 applyFrom) {
    return m_info.ExtractSteps(message, first, last, applyFrom) && m_checksums.ExtractSteps(message, first, last, applyFrom);
}

bool SimStation::StepDatasets(uint32 step) {
    m_info.Step(step);
    m_checksums.Step(step);
    return true;
}

bool SimStation::SendQueueSteps(ReplicaProtocol& protocol, const SimStation& remote, uint32 first, uint32 last) const {
    const ROHandle target = remote.GetMasterStation();
    // Step ranges include both ends, so last - first is one less than the number of steps. If
    // MaxStepSpan were 4, steps 1 to 10 would be cut to 7 to 10. The last < first test comes first
    // because the unsigned difference would wrap.
    if (target.GetValue() == 0 || last < first) return false;
    // Never more than the receiver's slots hold: the oldest steps go first.
    if (last - first >= MaxStepSpan) first = last - (MaxStepSpan - 1);
    const ObjectStore& store = protocol.GetStore();
    const ROHandle local = store.GetLocalStation();
    Message data;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        std::vector<SyncObject*> mastered;
        const ObjectMap& all = store.GetAll();
        for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key)) {
            if (!SyncObject::IsSyncObjectClass(ROHandle(key).GetClassID())) continue;
            auto* object = static_cast<SyncObject*>(all.Find(key));
            if (object && object->IsADuplicationMaster(local)) mastered.push_back(object);
        }
        // The count travels as one byte, in which 256 would be written as 0. Objects past the
        // first 255 of the walk are left out of this message.
        if (mastered.size() > 255) mastered.resize(255);
        data.AddByte(static_cast<uint8>(mastered.size()));
        for (SyncObject* object : mastered) {
            data.AddUInt32(object->GetHandle().GetValue());
            object->AddDatasets(data, first, last);
        }
    }
    Buffer* bytes = data.GetBuffer();
    if (!bytes) return false;
    RMCContext* call = new RMCContext(protocol, GetHandle(), QueueStepsID());
    call->SetROFlags(ROCallContext::OneWay | ROCallContext::WithoutDelivery1);
    call->SetTargetStation(target);
    if (Message* parameters = call->InitCall()) {
        // The remote object's received mark tells that peer how far its own steps have been
        // applied here; the receiver keeps it as m_acknowledged.
        parameters->AddUInt32(remote.GetReceivedUpTo()).AddUInt32(first).AddUInt32(last);
        parameters->AddUInt32(bytes->GetSize()).AddBytes(bytes->GetData(), bytes->GetSize());
    }
    const bool sent = call->Call();
    call->Release();
    return sent;
}

// Takes ownership of data in every case: it is queued or deleted. False means the range was
// refused, true that it was queued or already applied. m_ranges stays sorted by first, smallest in
// front, which the eviction below and DeliverQueuedSteps both depend on.
bool SimStation::Enqueue(uint32 acknowledged, uint32 first, uint32 last, Message* data) {
    ScopedLock guard(CallContext::GetStoreLock());
    if (last < first || last - first >= MaxStepSpan) {
        delete data;
        return false;
    }
    // What the peer confirmed only grows: a late packet never takes it back.
    m_acknowledged = std::max(m_acknowledged, acknowledged);
    // A copy of steps applied already would only hold a slot until delivery drops it.
    if (m_receivedUpTo != 0 && last <= m_receivedUpTo) {
        delete data;
        return true;
    }
    // If the queue had room for two ranges and held 12 to 14 and 20 to 22, a new 8 to 11 would
    // push out 20 to 22, while a new 25 to 27 would be refused.
    if (m_ranges.size() >= MaxQueuedRanges) {
        // The queue keeps the ranges nearest the gap: the one that fills it
        // must get in, or the peer's resends (which start at the gap) are
        // refused for ever. The range furthest ahead makes room; the peer
        // sends it again once the gap is closed.
        if (first >= m_ranges.back().first) {
            delete data;
            return false;
        }
        delete m_ranges.back().data;
        m_ranges.pop_back();
    }
    auto at = std::find_if(m_ranges.begin(), m_ranges.end(), [&](const Range& r) { return r.first >= first; });
    m_ranges.insert(at, Range{first, last, data});
    return true;
}

void SimStation::DeliverQueuedSteps(const ObjectStore& store) {
    ScopedLock guard(CallContext::GetStoreLock());
    while (!m_ranges.empty()) {
        const Range e = m_ranges.front();
        // With steps applied up to 10, a range 9 to 12 or one starting at 11 may go, while one
        // starting at 12 waits for step 11. As the queue is sorted, the ranges behind it wait as
        // well.
        if (e.first != 0 && e.first > m_receivedUpTo + 1) break;
        // Step 0 needs its own test below because m_receivedUpTo is 0 both before anything arrives
        // and after step 0: a range 0 to 0 has a last that is not greater, yet must be applied.
        m_ranges.erase(m_ranges.begin());
        // A range wholly applied already (a redundant or late copy) is dropped.
        if (e.last > m_receivedUpTo || (e.first == 0 && m_receivedUpTo == 0)) {
            Apply(store, e);
            m_receivedUpTo = std::max(m_receivedUpTo, e.last);
        }
        delete e.data;
    }
}

void SimStation::Apply(const ObjectStore& store, const Range& range) {
    Message& data = *range.data;
    // An overlapping range is still read from its start, because its bytes begin there. With steps
    // up to 5 applied and a range 4 to 8, the objects read from 4 but get 6 as the first step to
    // apply.
    const uint32 applyFrom = m_receivedUpTo + 1;
    uint8 count = 0;
    if (!data.ExtractByte(count)) return;
    for (uint32 i = 0; i < count; ++i) {
        uint32 value = 0;
        if (!data.ExtractUInt32(value)) return;
        const ROHandle handle(value);
        ReplicatedObject* object = store.Contains(handle) ? store.Find(handle) : nullptr;
        if (!object) {
            REPL_SIGNAL(ROCodes::ObjectNotFound);
            return;
        }
        if (!SyncObject::IsSyncObjectClass(handle.GetClassID())) {
            REPL_SIGNAL(ROCodes::MismatchedTypes);
            return;
        }
        // Where an object's data ends is known only to the object: after one
        // that cannot be read, or is not the sender's, nothing further in
        // the message can be trusted.
        if (!(object->GetMasterStation() == GetMasterStation())) return;
        if (!static_cast<SyncObject*>(object)->ExtractDatasets(data, range.first, range.last, applyFrom)) return;
    }
}

uint32 SimStation::GetChecksum(uint32 index) const {
    return index <= SimulationChecksum ? m_checksums.GetCurrent(index) : 0;
}

bool SimStation::CompareChecksum(const ObjectStore& store, uint32 index) const {
    const uint32 mine = GetChecksum(index);
    for (SimStation* s : All(store))
        if (s->GetChecksum(index) != mine) return false;
    return true;
}

void SimStation::SetStepFrequency(uint32 step, uint32 value) { m_info.SetValue(StepFrequency, value, step); }

void SimStation::SetMaxRTT(uint32 step, uint16 value) { m_info.SetValue(MaxRTT, value, step); }

void SimStation::SetSimulationChecksum(uint32 step, uint32 c, bool record) {
    // User values added since the last call flow into this one: 3 and 4 with c = 10 give 17,
    // modulo 2^32. The sum is cleared even when nothing is recorded, so the next step starts from
    // 0.
    const uint32 v = m_accumulator + c;
    if (record) m_checksums.SetValue(SimulationChecksum, v, step);
    m_accumulator = 0;
}

void SimStation::AddUserChecksum(uint32 step, uint32 index, uint32 value, bool record) {
    if (index >= UserChecksumCount) return;
    m_accumulator += value;
    if (record) m_checksums.SetValue(index, value, step);
}

// Adds to the accumulator just as AddUserChecksum does, so passing one value through both counts
// it twice. The slot for this step, if set, decides over the last value; with neither, the answer
// is false. An index out of range counts as agreement.
bool SimStation::CheckUserChecksum(uint32 step, uint32 index, uint32 value) {
    if (index >= UserChecksumCount) return true;
    m_accumulator += value;
    bool same = m_checksums.HasLast(index) && m_checksums.GetLast(index) == value;
    if (m_checksums.IsSlotSet(index, step)) same = m_checksums.GetSlot(index, step) == value;
    m_checksums.SetLast(index, value);
    return same;
}

uint16 SimStation::MeasureMaxRTT(const ReplicaProtocol& protocol) {
    uint16 worst = 0;
    const ObjectStore& store = protocol.GetStore();
    for (Station* station : Station::All(store)) {
        if (station->GetHandle() == store.GetLocalStation()) continue;
        const int32 rtt = station->GetRoundTripTime();
        // GetRoundTripTime gives -1 without an end point; that and anything above 65535 become
        // NoRoundTrip instead of being cut to 16 bits, where 65536 would turn into 0.
        const uint16 r = rtt < 0 || rtt > 0xFFFF ? NoRoundTrip : static_cast<uint16>(rtt);
        worst = std::max(worst, r);
    }
    return worst;
}

}  // namespace Replication
