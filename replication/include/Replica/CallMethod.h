// The operation that executes one received remote method call on its
// target, and the job that runs a postponed call again.
#pragma once

#include "replication/Core/Job.h"
#include "replication/Replica/Operation.h"

namespace Replication {

class Message;
class ProtocolLink;
class ReplicaProtocol;

class CallMethod : public Operation {
public:
    // The call flags this operation reads.
    static constexpr uint32 NoResponse = 0x04;
    static constexpr uint32 MasterRequired = 0x40;
    static constexpr uint32 MasterWithoutMigration = 0x80;

    // The parameter message stays the caller's; its cursor is after the fixed fields.
    CallMethod(ReplicaProtocol& protocol, uint16 callID, ROHandle origin, uint32 flags, ROHandle target, uint16 methodID,
               Message& parameters);
    ~CallMethod() override;

    uint32 GetType() const override { return OperationType::CallMethod; }
    const WChar* GetName() const override { return u"CallMethod"; }
    bool ExecuteOn(ReplicatedObject& target) override;

    // Runs the call; its outcome says what happened.
    void Execute();
    // For a method that cannot complete yet: it runs again after the delay.
    void Postpone(uint32 delayMs);
    bool IsPostponed() const { return m_postponed; }
    uint32 GetPostponementDelay() const { return m_delay; }
    // The target while the call runs (null outside it).
    ReplicatedObject* GetTarget() const { return m_object; }
    Message& GetParameters() const { return m_parameters; }
    uint16 GetMethodID() const { return m_methodID; }
    ReplicaProtocol& GetProtocol() const { return m_protocol; }
    uint16 GetCallID() const { return m_callID; }
    uint32 GetCallFlags() const { return m_flags; }
    uint32 GetOutcome() const { return m_outcome; }
    uint32 GetExecutionCount() const { return m_executions; }
    // For the class's method: the outcome (Success unless set) is written
    // and the return values follow it.
    Message* GetResponseMessage();
    // Sends the response reliably to the calling station when it is
    // reachable, then releases it.
    void SendResponse();
    void DiscardResponse();

private:
    ReplicaProtocol& m_protocol;
    uint32 m_executions;
    bool m_postponed;
    uint32 m_delay;
    uint16 m_callID;
    uint16 m_methodID;
    Message& m_parameters;
    Message* m_response;
    bool m_outcomeWritten;
    uint32 m_flags;
    uint32 m_outcome;
    ReplicatedObject* m_object;
};

// Owns a postponed call and its parameter message and runs the call again
// after each postponement delay until the method completes.
class JobExecuteDelayedRMC : public Job {
public:
    // The operation is run only while its protocol lives.
    JobExecuteDelayedRMC(CallMethod* operation, Message* parameters, ProtocolLink* link);
    ~JobExecuteDelayedRMC() override;
    void Execute() override;
    CallMethod* GetOperation() const { return m_operation; }

private:
    CallMethod* m_operation;
    Message* m_parameters;
    ProtocolLink* m_link;
};

}  // namespace Replication
