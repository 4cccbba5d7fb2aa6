#include "replication/Core/Core.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemComponent.h"
#include "replication/Core/SystemComponents.h"
#include "replication/Core/SystemError.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

using namespace Replication;
using namespace ReplicationTest;

namespace {
// Ready or terminated only after the given number of attempts.
class SlowComponent : public SystemComponent {
public:
    SlowComponent(int initAttempts, int termAttempts)
        : SystemComponent(u"Slow"), m_init(initAttempts), m_term(termAttempts) {}
    bool BeginInitialization() override { return --m_init <= 0; }
    bool ContinueInitialization() override { return --m_init <= 0; }
    bool BeginTermination() override { return --m_term <= 0; }
    bool ContinueTermination() override { return --m_term <= 0; }
    void OnStateChange(uint32 s) override { changes.push_back(s); }
    std::vector<uint32> changes;
private:
    int m_init;
    int m_term;
};

SystemComponent* Fresh() { return new SystemComponent(u"Plain"); }
}  // namespace

TEST(ReplicationComponent, TransitionTable) {
    struct Case { uint32 from; uint32 to; bool allowed; };
    const Case cases[] = {
        {1, 2, true}, {1, 16, true}, {1, 64, true}, {1, 4, false},
        {2, 4, true}, {2, 16, false}, {4, 8, true}, {4, 16, true}, {4, 64, false},
        {8, 4, true}, {8, 32, true}, {8, 16, false}, {16, 64, true}, {16, 4, false},
        {32, 16, true}, {32, 64, false}, {64, 1, true}, {64, 2, true}, {64, 4, false},
        {4, 128, true}, {64, 256, true}, {128, 4, true}, {256, 1, true},
    };
    for (const Case& c : cases) {
        SystemComponent* s = Fresh();
        s->ChangeState(c.from, true);
        EXPECT_EQ(s->IsValidTransition(c.to), c.allowed) << c.from << "->" << c.to;
        s->Release();
    }
    SystemComponent* inUse = Fresh();
    inUse->ChangeState(SystemComponent::Ready, true);
    ASSERT_TRUE(inUse->TryUse());
    inUse->ChangeState(SystemComponent::TerminatingInUse, true);
    EXPECT_FALSE(inUse->IsValidTransition(SystemComponent::Terminating));   // still used
    inUse->Release();
    EXPECT_EQ(Narrow(SystemComponent::GetStateName(3)), "Invalid");
    EXPECT_EQ(Narrow(SystemComponent::GetStateName(32)), "TerminatingInUse");
}

TEST(ReplicationComponent, InitializeAndTerminateInOneCall) {
    SystemComponent* s = Fresh();
    EXPECT_EQ(s->Initialize(), SystemComponent::Ready);
    EXPECT_EQ(s->Terminate(), SystemComponent::Terminated);
    EXPECT_EQ(s->Initialize(), SystemComponent::Ready);   // a terminated component starts again
    s->Release();
    SlowComponent* slow = new SlowComponent(1, 1);
    slow->Initialize();
    slow->Terminate();
    EXPECT_EQ(slow->changes, (std::vector<uint32>{2, 4, 16, 64}));
    slow->Release();
}

TEST(ReplicationComponent, TerminationIsDeferredWhileInUse) {
    SystemComponent* s = Fresh();
    s->Initialize();
    {
        SystemComponent::UseGuard guard(s);
        ASSERT_TRUE(guard.InUse());
        EXPECT_EQ(s->GetState(), SystemComponent::ReadyInUse);
        EXPECT_EQ(s->Terminate(), SystemComponent::TerminatingInUse);
        EXPECT_EQ(s->Terminate(), SystemComponent::TerminatingInUse);   // users finish first
    }
    EXPECT_EQ(s->GetState(), SystemComponent::Terminating);
    EXPECT_EQ(s->Terminate(), SystemComponent::Terminated);
    s->Release();
}

TEST(ReplicationComponent, UseCountsReturnToReady) {
    SystemComponent* s = Fresh();
    EXPECT_FALSE(s->TryUse());
    s->ChangeState(SystemComponent::Initializing);
    EXPECT_FALSE(s->TryUse());
    EXPECT_EQ(s->GetUseCount(), 0u);
    s->ChangeState(SystemComponent::Ready);
    ASSERT_TRUE(s->TryUse());
    ASSERT_TRUE(s->TryUse());
    s->EndUse();
    EXPECT_EQ(s->GetState(), SystemComponent::ReadyInUse);
    s->EndUse();
    EXPECT_EQ(s->GetState(), SystemComponent::Ready);
    s->EndUse();   // one end too many changes nothing
    EXPECT_EQ(s->GetUseCount(), 0u);
    EXPECT_EQ(s->GetState(), SystemComponent::Ready);
    s->Release();
}

TEST(ReplicationComponent, TerminateWhileInitializingStaysInitializing) {
    SlowComponent* slow = new SlowComponent(5, 1);
    EXPECT_EQ(slow->Initialize(), SystemComponent::Initializing);
    EXPECT_EQ(slow->Terminate(), SystemComponent::Initializing);
    slow->ChangeState(SystemComponent::Faulty);
    EXPECT_EQ(slow->Initialize(), SystemComponent::Faulty);   // not handled: traced, unchanged
    slow->Release();
}

TEST(ReplicationComponent, ClassNames) {
    SystemComponentGroup* g = new SystemComponentGroup(u"G");
    EXPECT_EQ(Narrow(g->GetClassName()), "SystemComponentGroup");
    EXPECT_TRUE(g->IsAKindOf(u"SystemComponent"));
    EXPECT_TRUE(g->IsAKindOf(u"SystemComponentGroup"));
    EXPECT_FALSE(g->IsAKindOf(u"Core"));
    SystemComponent* s = Fresh();
    EXPECT_FALSE(s->IsAKindOf(u"SystemComponentGroup"));
    s->Release();
    g->Release();
}

TEST(ReplicationComponent, GroupStateRule) {
    struct Case { uint32 set; uint32 use; uint32 expected; };
    const Case cases[] = {
        {0, 0, 4}, {1, 0, 1}, {64, 0, 64}, {4, 0, 4}, {4 | 8, 0, 4}, {1 | 4, 0, 2}, {2 | 8, 0, 2},
        {128 | 4, 0, 128}, {256 | 64, 0, 256}, {1 | 16, 0, 256}, {4 | 16, 0, 16}, {16 | 64, 0, 16},
        {32 | 64, 0, 16}, {4, 1, 8}, {16, 2, 32}, {1, 1, 256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemComponentGroup::AggregateStates(c.set, c.use), c.expected) << c.set << "/" << c.use;
}

TEST(ReplicationComponent, GroupDrivesItsMembers) {
    SystemComponentGroup* group = new SystemComponentGroup(u"Group");
    SlowComponent* a = new SlowComponent(2, 3);
    SystemComponent* b = Fresh();
    ASSERT_TRUE(group->AddComponent(a));
    ASSERT_TRUE(group->AddComponent(b));
    EXPECT_EQ(a->GetGroup(), group);
    EXPECT_EQ(group->GetState(), SystemComponent::Uninitialized);
    EXPECT_EQ(group->Initialize(), SystemComponent::Initializing);
    EXPECT_EQ(group->GetState(), SystemComponent::Ready);   // the refresh drove the slow member
    EXPECT_EQ(group->GetOwnState(), SystemComponent::Ready);
    EXPECT_EQ(group->Terminate(), SystemComponent::Terminating);
    EXPECT_EQ(group->GetState(), SystemComponent::Terminating);
    EXPECT_EQ(group->GetState(), SystemComponent::Terminated);
    EXPECT_EQ(a->GetState(), SystemComponent::Terminated);
    a->Release();
    b->Release();
    EXPECT_EQ(a->GetRefCount(), 1);   // the group's reference
    group->Release();
}

TEST(ReplicationComponent, WaitWithoutTimeoutCostsOneStep) {
    CoreFixture fixture(Mode::Pumped);
    SlowComponent* slow = new SlowComponent(100, 100);
    SystemError::ClearLastError();
    const uint64 start = Time::GetSystemTime().GetValue();
    const Result r = slow->WaitForReadyState(0);
    EXPECT_EQ(r.GetCode(), 0x8001000Bu);
    EXPECT_GE(Time::GetSystemTime().GetValue() - start, 9u);
    EXPECT_EQ(SystemError::GetLastError(), 0xE000000Cu);
    slow->Release();
}

TEST(ReplicationComponent, WaitForTerminatedStatePumpsTheSchedulerThatTerminates) {
    CoreFixture fixture(Mode::Pumped);
    SlowComponent* slow = new SlowComponent(1, 4);
    slow->Initialize();
    struct Terminator : Job {
        explicit Terminator(SystemComponent* c) : Job(u"Terminator"), m_c(c) {}
        void Execute() override { if (m_c->Terminate() != SystemComponent::Terminated) WaitFor(5); }
        SystemComponent* m_c;
    };
    fixture.Scheduler()->QueueJob(new Terminator(slow));
    const Result r = slow->WaitForTerminatedState(2000);
    EXPECT_TRUE(r.IsSuccess()) << std::hex << r.GetCode();
    EXPECT_EQ(slow->GetState(), SystemComponent::Terminated);
    slow->Release();
}

TEST(ReplicationComponent, WaitFromInsideADispatchIsInvalid) {
    CoreFixture fixture(Mode::Pumped);
    SlowComponent* slow = new SlowComponent(100, 100);
    struct Waiter : Job {
        explicit Waiter(SystemComponent* c) : Job(u"Waiter"), m_c(c) {}
        void Execute() override {
            SystemError::ClearLastError();
            code = m_c->WaitForReadyState(500).GetCode();
            error = SystemError::GetLastError();
        }
        SystemComponent* m_c;
        uint32 code = 0, error = 0;
    };
    Waiter* w = new Waiter(slow);
    w->AddRef();
    fixture.Scheduler()->QueueJob(w);
    fixture.Scheduler()->Dispatch(-1, true);
    EXPECT_EQ(w->code, 0x8001000Bu);
    EXPECT_EQ(w->error, 0xE000001Au);
    w->Release();
    slow->Release();
}

TEST(ReplicationCore, ComponentsListAndItsLifetime) {
    {
        CoreFixture fixture(Mode::Pumped);
        Core* core = fixture.Core();
        EXPECT_EQ(Core::GetCurrent(), core);
        EXPECT_EQ(Core::Acquire(), core);
        EXPECT_EQ(core->GetRefCount(), 2);
        Core::ReleaseCore();
        SystemComponents* list = core->GetSystemComponents();
        EXPECT_EQ(Narrow(list->GetName()), "System Components");
        EXPECT_EQ(Narrow(list->GetClassName()), "SystemComponentGroup");
        ASSERT_NE(list->GetRootGroup(), nullptr);
        EXPECT_EQ(Narrow(list->GetRootGroup()->GetName()), "Core");
        EXPECT_EQ(list->GetRootGroup()->GetOwnState(), SystemComponent::Ready);
        EXPECT_EQ(list->GetGroupSlot(1), nullptr);
        EXPECT_EQ(InstanceTable::GetObject(InstanceSlot::Core), core);
    }
    EXPECT_EQ(Core::GetCurrent(), nullptr);
    EXPECT_EQ(InstanceTable::GetInstance(InstanceSlot::Core, 0), nullptr);
}
