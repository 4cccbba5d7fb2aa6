// The context of a call between stations: the core call context with what a
// call to another station needs (target station and object, the call ID the
// call register knows it by, an expiry time), and the remote method call
// context that builds, sends and reads back one RMC.
#pragma once

#include "replication/Core/CallContext.h"
#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/ROHandle.h"

#include <vector>

namespace Replication {

class Message;
class ReplicaProtocol;

class ROCallContext : public CallContext {
public:
    enum ROFlag : uint32 {
        CannotCancel = 0x0001,
        ReleaseWhenDone = 0x0002,
        OneWay = 0x0004,
        WithoutDelivery1 = 0x0008,
        WithDelivery8 = 0x0010,
        Synchronous = 0x0020,
        MasterRequired = 0x0040,
        MasterWithoutMigration = 0x0080,
        ResendOnRole = 0x0100,
        ToDuplicationSet = 0x0200,
        ToMaster = 0x0400,
        ToTargetStation = 0x0800,
        ToOtherStations = 0x1000,
        ToLocalStation = 0x2000,
        WithDelivery2 = 0x4000,
    };
    enum Kind : uint32 { RMCKind = 0, FetchKind = 1, MigrationKind = 2, NoKind = 0xFFFFFFFFu };

    // Handle 0 leaves the call without a target station.
    ROCallContext(ReplicaProtocol& protocol, ROHandle targetStation, bool synchronous);
    ~ROCallContext() override;

    virtual uint32 GetKind() const { return NoKind; }
    virtual bool CanSend() const;
    // Turns an answer (a response message, or an outcome without one) into
    // the call's final state and outcome; CallInProgress when it was sent again.
    virtual void ProcessResponse(Message* response, uint32 answer, uint32& state, uint32& outcome);
    virtual void OnCallOutcome(ROHandle source, uint32 outcome) { (void)source; (void)outcome; }
    virtual void OnTargetStationDisconnected();

    uint16 GetRMCID() const { return m_rmcID; }
    void SetRMCID(uint16 id) { m_rmcID = id; }
    uint32 GetROFlags() const { return m_roFlags; }
    void SetROFlags(uint32 bits) { m_roFlags |= bits; }
    void ClearROFlags(uint32 bits) { m_roFlags &= ~bits; }
    bool HasROFlags(uint32 bits) const { return (m_roFlags & bits) == bits; }
    ROHandle GetCallerStation() const { return m_caller; }
    // Sets the target station and flag 0x0800 (cleared for handle 0).
    void SetTargetStation(ROHandle station);
    ROHandle GetTargetStationHandle() const { return ROHandle(GetTargetStation()); }
    void SetTargetObject(ROHandle object) { m_targetObject = object; }
    ROHandle GetTargetObject() const { return m_targetObject; }
    ReplicaProtocol& GetProtocol() const { return m_protocol; }

    // Expiry on the layer's local clock; 0 ms still sets one (now).
    void SetTimeout(uint32 ms);
    bool IsExpired() const;
    uint32 GetOutcomeCode() const { return GetOutcome().GetCode(); }

    // Ends a call in progress; false (0xE000000E) for one that is not, and
    // for a cancel of a call that cannot be cancelled.
    bool Complete(uint32 state, uint32 outcome);
    void CompleteFromAnswer(Message* response, uint32 answer);
    void CompleteWithOutcome(ROHandle source, uint32 outcome);
    // 0, 1 or 2 (several).
    uint32 DestinationCount() const;
    // What an owner does instead of a plain release: a call still in
    // progress ends as cancelled with the outcome (a migration call, which
    // cannot be cancelled, is waited for), then the owner's reference goes
    // once nobody else holds the call, the scheduler running meanwhile; each
    // round past 10 s logs. A dispatching thread, which cannot let the
    // scheduler run, lets go at once: the last holder frees the call.
    void CancelAndRelease(uint32 outcome = CallOutcome::UnknownOutcome);

protected:
    // Where a sent call went, without touching flag 0x0800.
    void ResolveTargetStation(ROHandle station) { CallContext::SetTargetStation(station.GetValue()); }
    void OnCompletion() override;

private:
    ReplicaProtocol& m_protocol;
    uint16 m_rmcID;
    uint32 m_roFlags;
    ROHandle m_caller;
    ROHandle m_targetObject;
    uint64 m_expiry;
};

// One remote method call: InitCall builds the RMC_CALL message (and registers
// the call), the caller stub appends the parameters and registers where the
// return values go, Call sends it.
class RMCContext : public ROCallContext {
public:
    RMCContext(ReplicaProtocol& protocol, ROHandle targetObject, uint16 methodID, bool synchronous = false);
    ~RMCContext() override;

    uint32 GetKind() const override { return RMCKind; }
    uint16 GetMethodID() const { return m_methodID; }
    // Null when the call was built already.
    Message* InitCall();
    Message* GetCallMessage() const { return m_call; }
    // The stub could not write its parameters: the call ends with
    // ErrorInvalidParameters without being sent.
    void MarkInvalidParameters() { m_invalidParameters = true; }
    void AddReturnValue(void* value) { m_returns.push_back(value); }
    void ClearReturnValues() { m_returns.clear(); }
    // Whether the caller gave a place for the value at index.
    bool HasReturnValue(uint32 index) const { return index < m_returns.size() && m_returns[index]; }
    // The caller's pointer at index, or a scratch buffer as large as the
    // response's content that takes a value nobody asked for.
    void* GetReturnBuffer(uint32 index);
    // Starts and sends the call; a synchronous one then waits for its end.
    bool Call();
    void ProcessResponse(Message* response, uint32 answer, uint32& state, uint32& outcome) override;

private:
    bool Send();
    uint16 m_methodID;
    bool m_invalidParameters;
    Message* m_call;
    Message* m_reading;
    std::vector<void*, LayerAllocator<void*>> m_returns;
    std::vector<uint8, LayerAllocator<uint8>> m_scratch;
};

// Asks a station (the object's master) for a replica of an object. The
// call succeeds when the replica has arrived, and fails with the outcome the
// master sends back when it cannot give one.
class FetchContext : public ROCallContext {
public:
    FetchContext(ReplicaProtocol& protocol, ROHandle object, ROHandle masterStation);
    uint32 GetKind() const override { return FetchKind; }
    // Registers the call and sends the FETCH.
    bool Call();
    // The answer is an outcome: Success once the replica is in the store.
    void ProcessResponse(Message* response, uint32 answer, uint32& state, uint32& outcome) override;
};

}  // namespace Replication
