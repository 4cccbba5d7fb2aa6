// The facade's start-up, its refusals, the teardown job's steps and the
// destruction of a facade that was never torn down.
#include "replication/Core/CallContext.h"
#include "replication/Core/Core.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemComponents.h"
#include "replication/Core/SystemError.h"
#include "replication/Core/BundlingPolicy.h"
#include "replication/Core/ClassRegistrationNode.h"
#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/ROCore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/JobTerminateFacade.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/SessionDiscovery.h"
#include "replication/Core/LocalClock.h"
#include "replication/Replica/ProductFacade.h"
#include "replication/Core/ProductHooks.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/RootTransport.h"
#include "replication/Transport/TransportProtocol.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Replication;
using namespace ReplicationTest;

namespace {

// Facade options for one test, restored afterwards; ports chosen by the system.
class FacadeOptions {
public:
    FacadeOptions(bool threads, bool safe) : m_port(Network::GetDefaultPort()) {
        ProductFacade::SetUseThreads(threads);
        ProductFacade::SetThreadSafe(safe);
        Network::SetDefaultPort(0);
    }
    ~FacadeOptions() {
        ProductFacade::SetUseThreads(true);
        ProductFacade::SetThreadSafe(true);
        CriticalSection::SetSingleThreaded(false);
        RootTransport::SetThreadsInUse(true);
        Network::SetDefaultPort(m_port);
    }

private:
    uint16 m_port;
};

bool HasMember(SystemComponentGroup* group, const std::u16string& name) {
    for (uint32 i = 0; group && i < group->GetMemberCount(); ++i)
        if (std::u16string(group->GetMember(i)->GetName().CStr()) == name) return true;
    return false;
}

TEST(FacadeTest, StartUpBuildsTheLayerAndTeardownTakesItDown) {
    FacadeOptions options(false, true);
    LogCapture log;
    auto* facade = new Zanthe;
    ASSERT_TRUE(facade->IsValid());
    EXPECT_EQ(ProductFacade::GetInstance(), facade);
    EXPECT_EQ(ProductFacade::GetLiveFacades(), 1u);
    EXPECT_EQ(ProductFacade::GetStartedFacades(), 1u);
    ASSERT_NE(TransportProtocol::GetInstance(), nullptr);
    EXPECT_NE(TransportProtocol::GetInstance()->GetTransport(u"RUDP"), nullptr);
    ROCore* rocore = ROCore::GetCurrent();
    ASSERT_NE(rocore, nullptr);
    ASSERT_NE(facade->GetDiscoveryTable(), nullptr);
    EXPECT_NE(facade->GetDiscoveryTable()->FindMethod(u"LAN"), nullptr);
    EXPECT_TRUE(SessionClockRegistration::Get().IsRegistered());
    EXPECT_NE(BundlingPolicy::GetCurrent(), nullptr);
    SystemComponents* components = Core::GetCurrent()->GetSystemComponents();
    EXPECT_TRUE(HasMember(components->GetRootGroup(), DefaultProductHooks::GlobalDiscoveryName));
    // The session clock's extension is in the group a join waits for.
    EXPECT_FALSE(HasMember(components->GetRootGroup(), DefaultProductHooks::SessionClockName));
    EXPECT_TRUE(HasMember(Session::GetSessionComponentGroup(), DefaultProductHooks::SessionClockName));
    EXPECT_FALSE(Scheduler::GetCurrent()->HasWorkerThreads());

    EXPECT_TRUE(facade->Terminate());
    EXPECT_EQ(ROCore::GetCurrent(), nullptr);
    EXPECT_EQ(BundlingPolicy::GetCurrent(), nullptr);
    EXPECT_EQ(ProductFacade::GetStartedFacades(), 0u);
    EXPECT_FALSE(SessionClockRegistration::Get().IsRegistered());
    CallContext* again = new CallContext;
    EXPECT_FALSE(facade->Teardown(again));
    again->Release();
    delete facade;
    EXPECT_EQ(ProductFacade::GetLiveFacades(), 0u);
    EXPECT_EQ(TransportProtocol::GetInstance(), nullptr);
    for (const auto& line : log.Events()) EXPECT_EQ(line.find("BundlingPolicy"), std::string::npos) << line;
}

TEST(FacadeTest, TheROCoreHoldsTheProtocolWhoseCallsExpireFromStartUp) {
    ManualClock clock(20000);
    FacadeOptions options(false, true);
    auto* facade = new Zanthe;
    ASSERT_TRUE(facade->IsValid());
    ROCore* rocore = ROCore::GetCurrent();
    ASSERT_NE(rocore, nullptr);
    ReplicaProtocol* protocol = rocore->GetProtocol();
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(&protocol->GetStore(), &rocore->GetStore());
    auto* call = new ROCallContext(*protocol, ROHandle(3, 2), false);
    protocol->GetCallRegister().RegisterCall(*call);
    ASSERT_TRUE(call->Start());
    call->SetTimeout(50);
    for (int i = 0; i < 300 && call->GetState() == CallContext::CallInProgress; ++i) {
        clock.Advance(1);
        Scheduler::GetCurrent()->Dispatch(-1, true);
    }
    EXPECT_EQ(call->GetOutcomeCode(), CallOutcome::ErrorCallTimeout);
    call->Release();
    EXPECT_TRUE(facade->Terminate());
    delete facade;
}

TEST(FacadeTest, ASecondFacadeInOneInstanceIsRefused) {
    FacadeOptions options(false, true);
    LogCapture log;
    Zanthe first;
    {
        Zanthe second;
        EXPECT_FALSE(second.IsValid());
        EXPECT_EQ(ProductFacade::GetInstance(), &first);
        EXPECT_EQ(ProductFacade::GetLiveFacades(), 1u);
        bool said = false;
        for (const auto& line : log.Events()) said |= line.find("Two instances of the product facade have been created") != std::string::npos;
        EXPECT_TRUE(said);
    }
    // Its destruction completed at once and left the first one standing.
    EXPECT_TRUE(first.IsValid());
    EXPECT_NE(ROCore::GetCurrent(), nullptr);
}

TEST(FacadeTest, ThreadsWithoutThreadSafetyAreRefused) {
    FacadeOptions options(true, false);
    LogCapture log;
    SystemError::ClearLastError();
    {
        Zanthe facade;
        EXPECT_FALSE(facade.IsValid());
        EXPECT_EQ(SystemError::GetLastError(), ResultCode::InvalidOperation);
        EXPECT_EQ(ROCore::GetCurrent(), nullptr);
    }
    bool said = false;
    for (const auto& line : log.Events())
        said |= line.find("Non thread safe operation has been selected, but the system is using threads") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_EQ(ProductFacade::GetLiveFacades(), 0u);
}

TEST(FacadeTest, DefaultOptionsRunOneWorkerAndDestructionTearsDown) {
    FacadeOptions options(true, true);
    {
        Zanthe facade;
        ASSERT_TRUE(facade.IsValid());
        EXPECT_TRUE(Scheduler::GetCurrent()->HasWorkerThreads());
        EXPECT_EQ(Scheduler::GetCurrent()->GetWorkerThreads()->Count(), 1u);
        EXPECT_FALSE(CriticalSection::IsSingleThreaded());
    }
    EXPECT_EQ(ProductFacade::GetLiveFacades(), 0u);
    EXPECT_EQ(ProductFacade::GetStartedFacades(), 0u);
    EXPECT_EQ(ROCore::GetCurrent(), nullptr);
}

// The teardown job takes the facade lock under the dispatch lock; the
// destruction that follows unregisters the transport's streams under the
// dispatch lock. Both roads run here, and the lock ranks count any road that
// takes the dispatch lock while the facade lock is held.
TEST(FacadeTest, TeardownAndDestructionTakeTheDispatchLockBeforeTheFacadeLock) {
    for (const bool threads : {false, true}) {
        SCOPED_TRACE(threads ? "worker thread" : "pumped");
        FacadeOptions options(threads, true);
        const uint32 before = MutexPrimitive::GetOrderViolations();
        {
            Zanthe facade;
            ASSERT_TRUE(facade.IsValid());
            EXPECT_TRUE(facade.Terminate());
        }
        EXPECT_EQ(ProductFacade::GetLiveFacades(), 0u);
        EXPECT_EQ(TransportProtocol::GetInstance(), nullptr);
        EXPECT_EQ(MutexPrimitive::GetOrderViolations(), before);
    }
}

// The rank check itself: a lower rank taken under a higher one is counted,
// the same or a higher rank is not, and recursion on one lock is allowed,
// even past locks of a higher rank taken since.
TEST(LockRankTest, ALowerRankUnderAHigherOneIsCounted) {
    MutexPrimitive dispatch(LockRank::Dispatch);
    MutexPrimitive facade(LockRank::Facade);
    MutexPrimitive plain;
    // The inversions on purpose use locks of their own: the thread sanitizer
    // reports any cycle of lock orders among live locks.
    MutexPrimitive laterFacade(LockRank::Facade);
    MutexPrimitive otherDispatch(LockRank::Dispatch);
    const uint32 before = MutexPrimitive::GetOrderViolations();
    {
        ScopedLock a(dispatch);
        ScopedLock b(facade);
        ScopedLock c(facade);
        ScopedLock d(plain);
    }
    EXPECT_EQ(MutexPrimitive::GetOrderViolations(), before);
    {
        ScopedLock a(laterFacade);
        ScopedLock b(dispatch);
    }
    EXPECT_EQ(MutexPrimitive::GetOrderViolations(), before + 1);
    {
        // Once both are left, the order starts afresh.
        ScopedLock a(dispatch);
        ScopedLock b(facade);
    }
    EXPECT_EQ(MutexPrimitive::GetOrderViolations(), before + 1);
    {
        // Entering a held lock again never waits; another lock of its rank may.
        ScopedLock a(dispatch);
        ScopedLock b(facade);
        ScopedLock c(dispatch);
        EXPECT_EQ(MutexPrimitive::GetOrderViolations(), before + 1);
        ScopedLock d(otherDispatch);
        EXPECT_EQ(MutexPrimitive::GetOrderViolations(), before + 2);
    }
    {
        ScopedLock a(dispatch);
        ScopedLock b(facade);
    }
    EXPECT_EQ(MutexPrimitive::GetOrderViolations(), before + 2) << "every entry was left";
}

TEST(LocalClockTest, CountsFromItsCreation) {
    ManualClock clock(5000);
    LocalClock::Destroy();
    LocalClock* local = LocalClock::GetInstance();
    EXPECT_EQ(local->GetTime().GetValue(), 0u);
    clock.Advance(1000);
    EXPECT_EQ(local->GetTime().GetValue(), 1000u);
    LocalClock::Destroy();
    EXPECT_EQ(LocalClock::GetInstance()->GetTime().GetValue(), 0u);
    LocalClock::Destroy();
}

// A session member that needs more than one pass to terminate.
class SlowMember : public SystemComponent {
public:
    SlowMember() : SystemComponent(u"SlowMember") { ChangeState(Ready, true); }
    bool BeginTermination() override { return false; }
    bool ContinueTermination() override { return ++passes >= 3; }
    int passes = 0;
};

TEST(TeardownJobTest, StepsRunInOrderAndWaitForSlowComponents) {
    ManualClock clock;
    CoreFixture core(Mode::Pumped);
    ROCore::RegisterComponentGroups();
    auto* rocore = new ROCore;
    (void)rocore;
    BundlingPolicy::Create();
    SystemComponents* components = core.Core()->GetSystemComponents();
    SlowMember* slow = new SlowMember;
    components->GetGroupSlot(ROCore::SessionGroupSlot)->AddComponent(slow);
    components->GetGroupSlot(ROCore::SessionGroupSlot)->ChangeState(SystemComponent::Ready, true);

    CallContext* call = new CallContext;
    ASSERT_TRUE(call->Start());
    call->Register();
    auto* job = new JobTerminateFacade(nullptr, call->GetCallID());
    job->AddRef();
    core.Scheduler()->QueueJob(job);
    const uint64 start = clock.Get();
    // Virtual time moves only here, 10 ms a pass.
    for (int i = 0; i < 1000 && job->GetState() != Job::Complete; ++i) {
        core.Scheduler()->Dispatch(-1, true);
        clock.Advance(10);
    }
    ASSERT_EQ(job->GetState(), Job::Complete);
    const std::vector<std::u16string> expected = {
        u"JobTerminateFacade::InitiateTeardown", u"JobTerminateFacade::TerminateSessionGroup",
        u"JobTerminateFacade::TerminateDOCoreGroup", u"JobTerminateFacade::TerminateSystemComponents",
        u"JobTerminateFacade::ClearTheStore", u"JobTerminateFacade::StopToListen", u"JobTerminateFacade::TerminateDOS",
        u"JobTerminateFacade::CompleteAllJobs", u"JobTerminateFacade::WaitForJobsTermination",
        u"JobTerminateFacade::TerminateStationConnectionManager", u"JobTerminateFacade::DeleteDOCore",
        u"JobTerminateFacade::CompleteTeardown"};
    std::vector<std::u16string> ran;
    for (const WChar* name : job->GetStepsRun()) ran.emplace_back(name);
    EXPECT_EQ(ran, expected);
    // The session group needed more passes, each after a wait of 50 ms,
    // before the object-core group was touched.
    EXPECT_EQ(slow->passes, 3);
    EXPECT_GE(clock.Get() - start, 50u);
    EXPECT_EQ(call->GetState(), CallContext::CallSuccess);
    EXPECT_EQ(ROCore::GetCurrent(), nullptr);
    job->Release();
    slow->Release();
    call->Release();
}

}  // namespace
