#include "replication/Replica/PromotionReferee.h"

#include "replication/Core/Message.h"
#include "replication/Core/Time.h"
#include "replication/Replica/CallMethod.h"
#include "replication/Replica/MethodIDGenerator.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/WellKnownHandle.h"

namespace Replication {

uint16 PromotionReferee::ConfirmElectionID() { return MethodIDGenerator::GenerateID(u"ConfirmElection"); }
uint16 PromotionReferee::DeclinePromotionID() { return MethodIDGenerator::GenerateID(u"DeclinePromotion"); }
uint16 PromotionReferee::ElectNewMasterID() { return MethodIDGenerator::GenerateID(u"ElectNewMaster"); }

uint32 PromotionReferee::GetClassID() { return CoreClasses::PromotionRefereeClassID; }

ROHandle PromotionReferee::GetWellKnownHandle() { return CoreClasses::RefereeHandle().GetHandle(); }

PromotionReferee* PromotionReferee::Find(const ObjectStore& store) {
    const ROHandle handle = GetWellKnownHandle();
    return handle.GetValue() != 0 && store.Contains(handle) ? static_cast<PromotionReferee*>(store.Find(handle)) : nullptr;
}

PromotionReferee::Decision PromotionReferee::Elect(ROHandle object, ROHandle failedMaster, uint8 serial, ROHandle candidate,
                                                   uint8 priority, uint16 windowMs, uint64 now) {
    const uint8 raised = static_cast<uint8>(serial + 1);
    const Key key(object.GetValue(), failedMaster.GetValue());
    auto found = m_elections.find(key);
    if (found == m_elections.end()) {
        ElectionEntry entry;
        entry.candidate = candidate.GetValue();
        entry.serial = raised;
        entry.priority = priority;
        entry.candidacyEnd = now + windowMs;
        entry.expiry = now + windowMs + ExpiryAfterCloseMs;
        found = m_elections.emplace(key, entry).first;
    } else {
        ElectionEntry& entry = found->second;
        if (entry.serial < raised) entry.serial = raised;
        if (entry.open && priority > entry.priority) {
            entry.candidate = candidate.GetValue();
            entry.priority = priority;
            entry.candidacyEnd = now + windowMs;
        }
    }
    ElectionEntry& entry = found->second;
    // An end equal to now keeps the candidacy open.
    if (entry.open && (now > entry.candidacyEnd || entry.priority == ClosingPriority)) {
        entry.open = false;
        entry.expiry = now + ExpiryAfterCloseMs;
    }
    Decision decision;
    if (entry.open) {
        decision.waitMs = static_cast<uint32>(entry.candidacyEnd - now);
    } else if (entry.candidate == candidate.GetValue() || entry.confirmed) {
        decision.elected = entry.candidate;
        decision.serial = entry.serial;
    } else {
        decision.waitMs = LostWaitMs;
    }
    for (auto it = m_elections.begin(); it != m_elections.end();) {
        if (it->second.expiry < now) it = m_elections.erase(it);
        else ++it;
    }
    return decision;
}

void PromotionReferee::Confirm(ROHandle object, ROHandle failedMaster, ROHandle from) {
    auto found = m_elections.find(Key(object.GetValue(), failedMaster.GetValue()));
    if (found != m_elections.end() && found->second.candidate == from.GetValue()) found->second.confirmed = true;
}

void PromotionReferee::Decline(ROHandle object, ROHandle failedMaster, ROHandle from) {
    auto found = m_elections.find(Key(object.GetValue(), failedMaster.GetValue()));
    if (found != m_elections.end() && found->second.candidate == from.GetValue()) m_elections.erase(found);
}

void PromotionReferee::Withdraw(ROHandle station) {
    for (auto it = m_elections.begin(); it != m_elections.end();) {
        if (it->second.candidate == station.GetValue()) it = m_elections.erase(it);
        else ++it;
    }
}

namespace {

Message* PrepareRefereeCall(RMCContext& call) {
    call.ClearROFlags(0x3E00 | ROCallContext::Synchronous);
    call.SetTargetStation(ROHandle());
    call.SetROFlags(ROCallContext::MasterWithoutMigration | ROCallContext::ToMaster);
    return call.InitCall();
}

}  // namespace

bool PromotionReferee::CallElectNewMaster(RMCContext& call, uint32* elected, uint8* serial, ROHandle object,
                                          ROHandle failedMaster, uint8 objectSerial, ROHandle candidate, uint8 priority,
                                          uint16 windowMs) {
    Message* parameters = PrepareRefereeCall(call);
    if (!parameters) return false;
    parameters->AddUInt32(object.GetValue()).AddUInt32(failedMaster.GetValue()).AddByte(objectSerial);
    parameters->AddUInt32(candidate.GetValue()).AddByte(priority).AddUInt16(windowMs);
    call.AddReturnValue(elected);
    call.AddReturnValue(serial);
    return call.Call();
}

bool PromotionReferee::CallConfirmElection(RMCContext& call, ROHandle object, ROHandle failedMaster, ROHandle elected) {
    Message* parameters = PrepareRefereeCall(call);
    if (!parameters) return false;
    parameters->AddUInt32(object.GetValue()).AddUInt32(failedMaster.GetValue()).AddUInt32(elected.GetValue());
    return call.Call();
}

bool PromotionReferee::CallDeclinePromotion(RMCContext& call, ROHandle object, ROHandle failedMaster) {
    Message* parameters = PrepareRefereeCall(call);
    if (!parameters) return false;
    parameters->AddUInt32(object.GetValue()).AddUInt32(failedMaster.GetValue());
    return call.Call();
}

PromotionRefereeClass::PromotionRefereeClass(const ROClass* base)
    : ROClass(u"PromotionReferee", base), m_confirmID(PromotionReferee::ConfirmElectionID()),
      m_declineID(PromotionReferee::DeclinePromotionID()), m_electID(PromotionReferee::ElectNewMasterID()) {}

ReplicatedObject* PromotionRefereeClass::CreateDO(ROHandle handle) const { return new PromotionReferee(handle); }

uint32 PromotionRefereeClass::GetMethodRoleFlags(uint16 methodID) const {
    return methodID == m_electID || methodID == m_confirmID || methodID == m_declineID ? CallMethod::MasterRequired : 0;
}

bool PromotionRefereeClass::CallMethod(Replication::CallMethod& call) const {
    auto* referee = static_cast<PromotionReferee*>(call.GetTarget());
    if (!referee) return false;
    Message& parameters = call.GetParameters();
    uint32 object = 0, failed = 0;
    if (!parameters.ExtractUInt32(object) || !parameters.ExtractUInt32(failed)) return false;
    const uint16 method = call.GetMethodID();
    // Whoever calls stands for itself: the candidate is the calling station,
    // and its priority and window follow from whether it masters the
    // referee, so no station can name another or close a candidacy at will.
    const ROHandle caller = call.GetOrigin();
    if (method == m_electID) {
        uint8 serial = 0, priority = 0;
        uint32 candidate = 0;
        uint16 window = 0;
        if (!parameters.ExtractByte(serial) || !parameters.ExtractUInt32(candidate) || !parameters.ExtractByte(priority) ||
            !parameters.ExtractUInt16(window))
            return false;
        const bool mastersReferee = referee->IsADuplicationMaster(caller);
        const PromotionReferee::Decision decision = referee->Elect(
            ROHandle(object), ROHandle(failed), serial, caller,
            mastersReferee ? PromotionReferee::RefereeMasterPriority : PromotionReferee::OtherPriority,
            mastersReferee ? 0 : PromotionReferee::OtherWindowMs, Time::GetSystemTime().GetValue());
        if (decision.elected == 0) {
            call.Postpone(PromotionReferee::RetryDelay(decision.waitMs));
            return true;
        }
        call.GetResponseMessage()->AddUInt32(decision.elected).AddByte(decision.serial);
        return true;
    }
    if (method == m_confirmID) {
        uint32 elected = 0;
        if (!parameters.ExtractUInt32(elected)) return false;
        referee->Confirm(ROHandle(object), ROHandle(failed), caller);
        return true;
    }
    if (method == m_declineID) {
        referee->Decline(ROHandle(object), ROHandle(failed), caller);
        return true;
    }
    return false;
}

bool PromotionRefereeClass::ExtractCallResult(RMCContext& context, Message& response) const {
    const uint16 method = context.GetMethodID();
    if (method == m_confirmID || method == m_declineID) return true;
    if (method != m_electID) return false;
    uint32 elected = 0;
    uint8 serial = 0;
    if (!response.ExtractUInt32(elected) || !response.ExtractByte(serial)) return false;
    *static_cast<uint32*>(context.GetReturnBuffer(0)) = elected;
    *static_cast<uint8*>(context.GetReturnBuffer(1)) = serial;
    return true;
}

}  // namespace Replication
