// Every change that reaches a replicated object from outside its own code
// is an operation the object admits, brackets with its hooks and executes.
// This holds what all operations share and the approver every one passes.
#pragma once

#include "replication/Core/MemoryManager.h"
#include "replication/Replica/ROHandle.h"

namespace Replication {

class ObjectStore;
class OperationDispatcher;
class ReplicatedObject;

namespace OperationType {
constexpr uint32 FaultRecovery = 1;
constexpr uint32 AddToStore = 2;
constexpr uint32 CallMethod = 3;
constexpr uint32 UpdateDataSet = 4;
constexpr uint32 RemoveFromStore = 5;
constexpr uint32 ChangeMasterStation = 9;
constexpr uint32 ChangeDupSet = 10;
constexpr uint32 JoinSession = 11;
constexpr uint32 LeaveSession = 12;
constexpr uint32 CallProtocolMethod = 13;
// "FaultRecovery", "CallMethod", …; null for the unused types 6 to 8 and
// anything past 13.
const WChar* GetName(uint32 type);
}  // namespace OperationType

// The root of operations: a cancelled mark, a scratch word the target's
// hooks may keep a value in from before execution to after it, and the
// origin station.
class TraceableObject : public RootObject {
public:
    enum EventKind : uint32 { Begin = 0, End = 1, Approved = 2, Denied = 3, Custom = 4 };
    static constexpr uint32 OperationCategory = 0x10;

    explicit TraceableObject(uint32 origin) : m_cancelled(false), m_scratch(0), m_origin(origin) {}
    virtual ~TraceableObject() = default;
    virtual uint32 GetType() const = 0;
    virtual const WChar* GetName() const = 0;
    virtual void Hook() {}
    // The diagnostic trace; no operation of this system writes one.
    virtual void TraceEvent(uint32 kind, uint32 category) { (void)kind; (void)category; }

    void RaiseEvent(uint32 kind);
    void RaiseCustomTrace(uint32 argument) { TraceEvent(Custom, argument); }
    void Cancel() { m_cancelled = true; }
    bool IsCancelled() const { return m_cancelled; }
    uint32 GetScratch() const { return m_scratch; }
    void SetScratch(uint32 value) { m_scratch = value; }
    ROHandle GetOrigin() const { return ROHandle(m_origin); }

private:
    bool m_cancelled;
    uint32 m_scratch;
    uint32 m_origin;
};

class Operation : public TraceableObject {
public:
    Operation(ROHandle origin, ROHandle target) : TraceableObject(origin.GetValue()), m_target(target), m_admitted(false) {}

    ROHandle GetTargetHandle() const { return m_target; }
    bool IsAdmitted() const { return m_admitted; }
    void SetAdmitted() { m_admitted = true; }
    // The station's dispatcher whose callbacks watch the operation and whose
    // stack holds it while it is applied; none for an operation made
    // outside a station (it then passes only the approver and the hooks).
    OperationDispatcher* GetDispatcher() const { return m_dispatcher; }
    void SetDispatcher(OperationDispatcher* dispatcher) { m_dispatcher = dispatcher; }
    // The store whose objects the operation applies to, with its dispatcher;
    // none for an operation made outside a station.
    ObjectStore* GetStore() const { return m_store; }
    void SetStore(ObjectStore& store);

    // The station that must be connected before the operation can run; none (0) by default.
    virtual ROHandle GetRequiredStation() const { return ROHandle(); }
    // A copy for delayed execution; null when the operation cannot be deferred.
    virtual Operation* Clone() const { return nullptr; }
    virtual bool ConcernsDataSet(uint8 dataSetID) const { (void)dataSetID; return false; }
    virtual bool HasDataSetHooks() const { return false; }
    // What the operation does to its admitted target; false when it failed.
    virtual bool ExecuteOn(ReplicatedObject& target) = 0;

private:
    ROHandle m_target;
    bool m_admitted;
    OperationDispatcher* m_dispatcher = nullptr;
    ObjectStore* m_store = nullptr;
};

// Asked before any operation is applied. The layer's own approves them all;
// a product may install another for the process.
class OperationApprover : public RootObject {
public:
    virtual ~OperationApprover() = default;
    virtual bool ApproveOrDeny(Operation& operation) { (void)operation; return true; }
    // The installed approver, or the one that approves everything.
    static OperationApprover& GetInstance();
    // Null puts the default back. The caller keeps ownership.
    static void Install(OperationApprover* approver);
};

}  // namespace Replication
