// The call register's IDs, its walks and the sending rules of call contexts,
// on one station without a network.
#include "TwoStationRig.h"

#include "replication/Core/SystemError.h"
#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/CallRegister.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Replication;
using namespace ReplicationTest;

namespace {

// Holds one local station and the contexts a test makes. The members are built in order, so the
// protocol finds the core and the store ready and goes before them at the end. The destructor body
// runs ahead of that, which releases the contexts while the protocol they refer to is still alive.
struct ReplicaCallRegister : ::testing::Test {
    ReplicaCallRegister() : core(Mode::Pumped), protocol(store) { store.SetLocalStation(ROHandle(3, 1)); }
    ~ReplicaCallRegister() override {
        for (ROCallContext* c : calls) c->Release();
    }
    // The fixture owns the reference behind the pointer it hands out, so a test must not release
    // the result itself.
    ROCallContext* Make() {
        calls.push_back(new ROCallContext(protocol, ROHandle(3, 2), false));
        return calls.back();
    }
    ManualClock clock{5000};
    CoreFixture core;
    ObjectStore store;
    ReplicaProtocol protocol;
    CallRegister& reg() { return protocol.GetCallRegister(); }
    std::vector<ROCallContext*> calls;
};

TEST_F(ReplicaCallRegister, IDsRunFromOneAndWrapPastTheOnesInUse) {
    ROCallContext* first = Make();
    ROCallContext* second = Make();
    EXPECT_EQ(reg().RegisterCall(*first), 1u);
    EXPECT_EQ(reg().RegisterCall(*second), 2u);
    reg().UnregisterCall(*first);
    // ID 0 marks a context outside the register, so the numbering must never hand it out.
    EXPECT_EQ(first->GetRMCID(), 0u);
    reg().SetNextCallID(65535);
    ROCallContext* third = Make();
    ROCallContext* fourth = Make();
    EXPECT_EQ(reg().RegisterCall(*third), 65535u);
    EXPECT_EQ(reg().RegisterCall(*fourth), 1u);
    // After 65535 the count wraps to 1, which the first context gave back. The second still holds
    // 2, so the next ID is 3.
    EXPECT_EQ(reg().GetNextCallID(), 3u);
    EXPECT_EQ(reg().GetCount(), 3u);

    ROCallContext* found = reg().FindCall(2);
    EXPECT_EQ(found, second);
    // FindCall returns a reference of its own, which has to be released here or the context would
    // leak.
    if (found) found->Release();
    EXPECT_EQ(reg().FindCall(7), nullptr);
    reg().UnregisterAll();
    EXPECT_EQ(reg().GetCount(), 0u);
    EXPECT_EQ(second->GetRMCID(), 0u);
}

TEST_F(ReplicaCallRegister, EndingAllCallsAndExpiryEndOnlyTheCallsInProgress) {
    ROCallContext* running = Make();
    ROCallContext* expired = Make();
    ROCallContext* idle = Make();
    for (ROCallContext* c : {running, expired, idle}) reg().RegisterCall(*c);
    ASSERT_TRUE(running->Start());
    ASSERT_TRUE(expired->Start());
    expired->SetTimeout(100);
    running->SetTimeout(300);
    // The clock lands exactly on the 100 ms limit of one call, which already counts as expired,
    // and stays 200 ms short of the other's. The third call is registered but was never started.
    clock.Advance(100);
    reg().CheckExpiredCalls();
    EXPECT_EQ(expired->GetState(), CallContext::CallFailure);
    EXPECT_EQ(expired->GetOutcomeCode(), CallOutcome::ErrorCallTimeout);
    EXPECT_EQ(expired->GetRMCID(), 0u);
    EXPECT_EQ(running->GetState(), CallContext::CallInProgress);

    reg().EndAllCalls();
    EXPECT_EQ(running->GetOutcomeCode(), CallOutcome::ErrorLocalStationLeaving);
    EXPECT_EQ(idle->GetState(), CallContext::Available);
    // Completing an ended call is refused.
    SystemError::ClearLastError();
    EXPECT_FALSE(running->Complete(CallContext::CallSuccess, CallOutcome::Success));
    EXPECT_EQ(SystemError::GetLastError(), ResultCode::InvalidOperation);
}

TEST_F(ReplicaCallRegister, TheExpiryJobEndsACallWithinItsPeriod) {
    reg().StartExpiryCheck();
    ROCallContext* call = Make();
    reg().RegisterCall(*call);
    ASSERT_TRUE(call->Start());
    call->SetTimeout(50);
    // The pumped scheduler runs jobs only inside Dispatch, so each pass moves the clock 1 ms and
    // lets due jobs run. The bound of 150 leaves the check up to 100 ms after the 50 ms timeout to
    // notice it.
    for (int i = 0; i < 150 && call->GetState() == CallContext::CallInProgress; ++i) {
        clock.Advance(1);
        core.Scheduler()->Dispatch(-1, true);
    }
    EXPECT_EQ(call->GetOutcomeCode(), CallOutcome::ErrorCallTimeout);
    reg().StopExpiryCheck();
}

struct SendCase {
    const char* name;
    uint32 flags;
    // True calls SetTargetStation, which adds the target station flag by itself, so flags leaves
    // that bit out.
    bool targetStation;
    // A group of stations counts as 2, meaning more than one: the fixture sets up no other
    // station, yet the rows for other stations and the duplication set expect 2.
    uint32 destinations;
    bool canSend;
};

TEST_F(ReplicaCallRegister, DestinationsAndSendingRulesFollowTheFlags) {
    using F = ROCallContext;
    const SendCase cases[] = {
        {"nothing", 0, false, 0, true},
        {"target station", 0, true, 1, true},
        {"master", F::ToMaster, false, 1, true},
        {"master and local", F::ToMaster | F::ToLocalStation, false, 2, true},
        {"other stations", F::ToOtherStations, false, 2, true},
        {"role without master", F::MasterRequired, true, 1, false},
        {"authority without master", F::MasterWithoutMigration, true, 1, false},
        {"role with master", F::MasterRequired | F::ToMaster, false, 1, true},
        {"no delivery 1 without one-way", F::WithoutDelivery1 | F::ToMaster, false, 1, false},
        {"no delivery 1 one-way", F::WithoutDelivery1 | F::OneWay | F::ToMaster, false, 1, true},
        {"duplication set, no object", F::ToDuplicationSet | F::OneWay, false, 2, false},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        RMCContext call(protocol, ROHandle(5, 1), 1);
        call.SetROFlags(c.flags);
        if (c.targetStation) call.SetTargetStation(ROHandle(3, 2));
        EXPECT_EQ(call.DestinationCount(), c.destinations);
        // The two master rules need ToMaster among the destinations, so naming a target station is
        // not enough, and dropping delivery 1 needs one-way. Several destinations alone do not
        // make this false; Call is what refuses them.
        EXPECT_EQ(call.CanSend(), c.canSend);
    }
    // Only remote method calls may be one-way.
    ROCallContext plain(protocol, ROHandle(3, 2), false);
    plain.SetROFlags(F::OneWay);
    EXPECT_FALSE(plain.CanSend());
    plain.SetTargetStation(ROHandle());
    EXPECT_FALSE(plain.HasROFlags(F::ToTargetStation));
}

TEST_F(ReplicaCallRegister, ACallThatCannotBeSentEndsWithoutTheRegisterKeepingIt) {
    // Several destinations without one-way.
    RMCContext* several = new RMCContext(protocol, ROHandle(5, 1), 1);
    // CanSend lets this combination through, as the table in the case above shows, so the refusal
    // comes from Call itself.
    several->SetROFlags(ROCallContext::ToOtherStations);
    ASSERT_NE(several->InitCall(), nullptr);
    EXPECT_FALSE(several->Call());
    EXPECT_EQ(several->GetOutcomeCode(), CallOutcome::ErrorStationNotReached);
    several->Release();

    // Parameters the stub could not write.
    RMCContext* bad = new RMCContext(protocol, ROHandle(5, 1), 1);
    bad->SetTargetStation(ROHandle(3, 2));
    ASSERT_NE(bad->InitCall(), nullptr);
    bad->MarkInvalidParameters();
    EXPECT_FALSE(bad->Call());
    EXPECT_EQ(bad->GetOutcomeCode(), CallOutcome::ErrorInvalidParameters);
    bad->Release();
    EXPECT_EQ(reg().GetCount(), 0u);
}

TEST_F(ReplicaCallRegister, AReturnValueNobodyAskedForGoesToTheScratchBuffer) {
    RMCContext call(protocol, ROHandle(5, 1), 1);
    int32 first = 0;
    int32 second = 0;
    call.AddReturnValue(&first);
    call.AddReturnValue(&second);
    EXPECT_EQ(call.GetReturnBuffer(0), &first);
    EXPECT_EQ(call.GetReturnBuffer(1), &second);
    // Index 3 is past the two buffers added. Code that extracts a result can therefore write
    // through the pointer without testing it, as CounterClass::ExtractCallResult does even when
    // PrepareAdd was given no result.
    void* scratch = call.GetReturnBuffer(3);
    EXPECT_NE(scratch, nullptr);
    EXPECT_NE(scratch, &first);
    EXPECT_NE(scratch, &second);
}

// Resetting forgets the IDs every class of the layer already holds, so the
// checks run in a child process whose table goes with it.
TEST(ReplicaMethodIDs, AnIDDependsOnlyOnTheName) {
    // Expectations failing in the child would not reach the parent, so each check that fails
    // appends its text to a string. The child prints the string and exits with 0 only when it is
    // empty, and the parent tests that exit code.
    EXPECT_EXIT(
        {
            std::string faults;
            const auto check = [&faults](bool ok, const char* what) {
                if (!ok) faults += std::string(what) + "\n";
            };
            MethodIDGenerator::Reset();
            check(MethodIDGenerator::GenerateID(u"Alpha") == 1u, "the first name takes 1");
            check(MethodIDGenerator::GenerateID(u"Beta") == 2u, "the second name takes 2");
            check(MethodIDGenerator::GenerateID(u"Alpha") == 1u, "a name generated again keeps its ID");
            check(MethodIDGenerator::GetID(u"Beta") == 2u, "a generated name is found");
            SystemError::ClearLastError();
            check(MethodIDGenerator::GetID(u"Gamma") == 0u, "a name never generated has none");
            check(SystemError::GetLastError() == 0xA0030003u, "a name never generated is signalled");
            MethodIDGenerator::Reset();
            check(MethodIDGenerator::GenerateID(u"Beta") == 1u, "after a reset the next name takes 1");
            std::fputs(faults.c_str(), stderr);
            std::_Exit(faults.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

TEST(ReplicaProtocolLife, QueuedMessagesAndPostponedCallsOutliveTheirProtocolHarmlessly) {
    ManualClock clock{5000};
    CoreFixture core(Mode::Pumped);
    CounterClass counter;
    ROClassesTable::Register(counter);
    {
        ObjectStore store;
        store.SetLocalStation(ROHandle(3, 1));
        // On the heap so that it can be deleted while the store, the object and the scheduler live
        // on.
        auto* protocol = new ReplicaProtocol(store);
        auto* object = static_cast<CounterObject*>(ReplicatedObject::CreateImpl(counter.GetClassID(), 0, store));
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->Publish(store));
        object->postponeLeft = 5;
        // A call of the station to its own object, postponed at its first run.
        RMCContext* call = PrepareAdd(*protocol, object->GetHandle(), counter.addLaterID, 1, nullptr, ROCallContext::ToLocalStation);
        ASSERT_TRUE(call->Call());
        // One pass runs AddLater once: postponeLeft drops from 5 to 4 and the call is put off by
        // 50 ms.
        core.Scheduler()->Dispatch(-1, true);
        EXPECT_EQ(object->postponeLeft, 4u);
        // And one message still waiting for its job.
        Message update;
        update.AddByte(UPDATE).AddUInt32(object->GetHandle().GetValue()).AddByte(1).AddUInt32(0).AddInt32(0);
        // This only queues the message; no Dispatch follows before the protocol is deleted, so its
        // job is still pending then.
        protocol->ProcessPacket(nullptr, *update.GetBuffer());
        delete protocol;
        EXPECT_EQ(call->GetOutcomeCode(), CallOutcome::ErrorLocalStationLeaving);
        // Ten passes of 50 ms cover the postponement many times over. Another run of AddLater
        // would take postponeLeft below 4.
        for (int i = 0; i < 10; ++i) {
            clock.Advance(50);
            core.Scheduler()->Dispatch(-1, true);
        }
        EXPECT_EQ(object->postponeLeft, 4u);
        call->Release();
        store.Remove(object->GetHandle());
        object->ReleaseMainReference();
    }
    ROClassesTable::Unregister(counter);
}

}  // namespace
