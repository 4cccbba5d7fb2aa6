// Long-lived parts of the layer with one state machine of bit-valued
// states, a use count that defers termination, and groups of them.
#pragma once

#include "replication/Core/RefCountedObject.h"
#include "replication/Core/Result.h"
#include "replication/Core/String.h"

#include <atomic>
#include <vector>

namespace Replication {

// Keeps an atomic state word and an atomic use count for each component, and makes a group a
// component too, so groups can nest and be driven through the same calls as a single part. Derived
// classes plug in their work through virtual hooks that begin and continue initialization and
// termination; the defaults do nothing and return true. A group overrides these hooks and the
// state query.
class SystemComponentGroup;

class SystemComponent : public RefCountedObject {
public:
    // Each state is one bit, so the states of several members can be OR-ed into one word and still
    // be told apart: Ready with Terminated gives 4 | 64 = 68. Ready and Terminating each have an
    // in-use twin one bit higher, 4 to 8 and 16 to 32.
    enum State : uint32 {
        Uninitialized = 1, Initializing = 2, Ready = 4, ReadyInUse = 8, Terminating = 16,
        TerminatingInUse = 32, Terminated = 64, Faulty = 128, Unknown = 256
    };
    static const WChar ClassName[];

    explicit SystemComponent(const WChar* name);
    ~SystemComponent() override;

    virtual const WChar* GetClassName() const { return ClassName; }
    virtual bool IsAKindOf(const WChar* className) const;
    virtual void ClassHook() {}
    virtual void TraceState(uint32 flags);
    virtual void OnStateChange(uint32 newState) { (void)newState; }
    virtual void BeforeInitialize() {}
    virtual void BeforeTerminate() {}
    virtual bool BeginInitialization() { return true; }
    virtual bool ContinueInitialization() { return true; }
    virtual bool BeginTermination() { return true; }
    virtual bool ContinueTermination() { return true; }
    virtual bool IsValidTransition(uint32 newState) const;
    // The state is loaded once into a local. With two loads, a change from ReadyInUse to Ready
    // between them could fail both comparisons.
    virtual bool IsReady() const { const uint32 s = m_state.load(); return s == Ready || s == ReadyInUse; }
    virtual uint32 GetState() { return m_state.load(); }
    virtual void Refresh() {}

    const String& GetName() const { return m_name; }
    // Takes no reference on the group. As the group holds references on its members, a counted
    // pointer back would form a cycle that keeps both alive.
    void SetGroup(SystemComponentGroup* group) { m_group = group; }
    SystemComponentGroup* GetGroup() const { return m_group; }
    // Not virtual: on a group this reads the stored word, which may differ from what the
    // overridden GetState answers.
    uint32 GetOwnState() const { return m_state.load(); }
    uint32 GetUseCount() const { return m_useCount.load(); }

    uint32 Initialize();
    uint32 Terminate();
    bool ChangeState(uint32 newState, bool force = false);
    bool TryUse();
    void EndUse();
    void TraceStateIndented(uint32 flags);
    Result WaitForReadyState(uint32 timeoutMs);
    Result WaitForTerminatedState(uint32 timeoutMs);
    static const WChar* GetStateName(uint32 state);

    class UseGuard {
    public:
        UseGuard(SystemComponent* component, const WChar* tag = nullptr);
        ~UseGuard();
        bool InUse() const { return m_used; }
        UseGuard(const UseGuard&) = delete;
        UseGuard& operator=(const UseGuard&) = delete;
    private:
        SystemComponent* m_component;
        bool m_used;
    };

private:
    Result WaitForState(uint32 wanted, uint32 timeoutMs);
    String m_name;
    std::atomic<uint32> m_state;
    std::atomic<uint32> m_useCount;
    SystemComponentGroup* m_group;
};

class SystemComponentGroup : public SystemComponent {
public:
    static const WChar ClassName[];

    explicit SystemComponentGroup(const WChar* name);
    ~SystemComponentGroup() override;

    const WChar* GetClassName() const override { return ClassName; }
    bool IsAKindOf(const WChar* className) const override;
    void TraceState(uint32 flags) override;
    bool BeginInitialization() override;
    bool ContinueInitialization() override;
    bool BeginTermination() override;
    bool ContinueTermination() override;
    uint32 GetState() override;
    void Refresh() override;
    virtual void OnMemberAdded(SystemComponent* member) { (void)member; }

    // The group holds a reference on each member.
    bool AddComponent(SystemComponent* component);
    bool RemoveComponent(SystemComponent* component);
    uint32 GetMemberCount() const { return static_cast<uint32>(m_members.size()); }
    // An index past the end gives null. The pointer is borrowed, since no reference is added for
    // the caller.
    SystemComponent* GetMember(uint32 index) const { return index < m_members.size() ? m_members[index] : nullptr; }
    // The state a set of member states stands for (with the in-use mapping
    // when the group is in use).
    static uint32 AggregateStates(uint32 orOfStates, uint32 groupUseCount);

private:
    uint32 MembersState() const;
    bool DriveMembers(bool initialize);
    // Raw pointers: erasing an entry or destroying the vector does not by itself drop the
    // reference held on that member.
    std::vector<SystemComponent*, LayerAllocator<SystemComponent*>> m_members;
};

}  // namespace Replication
