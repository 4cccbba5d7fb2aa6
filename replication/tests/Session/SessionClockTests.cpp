// The session clock: its arithmetic on one clock over the manual clock, and
// the exchange between a replica and its master over the manual-clock wire,
// which brings the replica's session time to the master's and marks it
// synchronised after ten answers, and which nobody else can move.
#include "Replica/TwoStationRig.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemComponent.h"
#include "ReplicationTestSupport.h"
#include "replication/Core/LogLineHeader.h"
#include "replication/Replica/SessionClock.h"
#include "replication/Replica/WellKnownHandle.h"

#include <gtest/gtest.h>

namespace {

using namespace Replication;
using namespace ReplicationTest;

struct ClockSettingsTest : ::testing::Test {
    ~ClockSettingsTest() override { SessionClock::ResetSettings(); }
};

TEST_F(ClockSettingsTest, SettersRefuseWhatTheyCannotTakeAndKeepTheirValues) {
    EXPECT_TRUE(SessionClock::SetPulsePeriod(-1));
    EXPECT_EQ(SessionClock::GetPulsePeriod(), -1);
    struct Case {
        const char* what;
        bool taken;
    } cases[] = {
        {"period 0", SessionClock::SetPulsePeriod(0)},
        {"period -2", SessionClock::SetPulsePeriod(-2)},
        {"synchronised after 0", SessionClock::SetSynchronisedAfterCount(0)},
        {"fast pulses 0", SessionClock::SetFastPulseCount(0)},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.taken) << c.what;
    EXPECT_EQ(SessionClock::GetPulsePeriod(), -1);
    EXPECT_EQ(SessionClock::GetSynchronisedAfterCount(), 10u);
    EXPECT_EQ(SessionClock::GetFastPulseCount(), 10u);
    EXPECT_TRUE(SessionClock::SetPulsePeriod(500));
    EXPECT_EQ(SessionClock::GetPulsePeriod(), 500);
}

TEST_F(ClockSettingsTest, SessionTimeIsNeverZeroAndSamplesAreAveraged) {
    ManualClock clock(10000);
    SessionClock c(ROHandle(9, 1));
    EXPECT_FALSE(c.IsValid());
    EXPECT_EQ(c.GetSessionTime().GetValue(), 1u);
    // Session time 0 now: the sum is 0, which answers 1; a moment later it runs.
    c.SetSessionTime(Time(0));
    EXPECT_EQ(c.GetSessionTime().GetValue(), 1u);
    clock.Advance(25);
    EXPECT_EQ(c.GetSessionTime().GetValue(), 25u);

    // After the first sample, one lying 100 ms above the average moves it by 10.
    SessionClock d(ROHandle(9, 2));
    d.AdjustSample(Time(5000));
    EXPECT_EQ(d.GetSessionTime().GetValue(), 5000u);
    d.AdjustSample(Time(5100));
    EXPECT_EQ(d.GetSessionTime().GetValue(), 5010u);
    EXPECT_EQ(d.GetOffset(), 5010 - 10025);
}

// A session's clock mastered by a, replicated on b.
struct ClockOnTwoStations : ::testing::Test {
    TwoStationRig rig;
    SessionClock* onA = nullptr;
    SessionClock* onB = nullptr;
    uint64 createdAt = 0;
    void SetUp() override {
        ASSERT_TRUE(rig.connected);
        SessionClock::RegisterClass();
        for (auto [store, other] : {std::pair{&rig.storeA, rig.stationB}, std::pair{&rig.storeB, rig.stationA}})
            Replication::Station::Find(*store, other)->SetStateQuietly(StationState::Participating);
        rig.Run(1000);
        // Published on a, the clock goes to b at once.
        SessionClock::SessionCreated(rig.a);
        createdAt = rig.rig.clock.Get();
        onA = SessionClock::GetInstance(rig.storeA);
        ASSERT_NE(onA, nullptr);
        EXPECT_TRUE(onA->IsClockSynchronised());
        EXPECT_TRUE(onA->IsInDuplicationSet(rig.stationB));
        ASSERT_TRUE(rig.RunUntil([&] { return SessionClock::GetInstance(rig.storeB) != nullptr; }, 500));
        onB = SessionClock::GetInstance(rig.storeB);
    }
    void TearDown() override {
        // A test stopped before its extension terminated leaves the time source on b's store, which goes with the rig.
        if (SessionClock::GetTimeSourceStore() == &rig.storeB) SessionClock::InstallTimeSource(nullptr);
        TwoStationRig::Clear(rig.storeA);
        TwoStationRig::Clear(rig.storeB);
        WellKnownHandle::ResetAll();
        CoreClasses::Register();
        SessionClock::UnregisterClass();
        SessionClock::ResetSettings();
    }
};

TEST_F(ClockOnTwoStations, AReplicaTakesTheMastersTimeAndIsSynchronisedAfterTenAnswers) {
    EXPECT_TRUE(onB->IsPulsing()) << "a replica asks as it arrives";
    EXPECT_FALSE(onA->IsPulsing());
    EXPECT_FALSE(SessionClock::IsReadyToJoin(rig.storeB));
    ASSERT_TRUE(rig.RunUntil([&] { return onB->GetResponseCount() >= 1; }, 1000));
    EXPECT_FALSE(onB->IsClockSynchronised());
    ASSERT_TRUE(rig.RunUntil([&] { return onB->GetResponseCount() >= 10; }, 2000));
    EXPECT_TRUE(onB->IsClockSynchronised());
    EXPECT_TRUE(SessionClock::IsReadyToJoin(rig.storeB));
    // The wire takes the same time each way, so the estimate lands on the master's time.
    const int64 gap = static_cast<int64>(onB->GetSessionTime().GetValue()) - static_cast<int64>(onA->GetSessionTime().GetValue());
    EXPECT_LE(gap < 0 ? -gap : gap, 2) << gap;
    // The session's time counts from its creation.
    const int64 sinceCreation = static_cast<int64>(rig.rig.clock.Get() - createdAt);
    EXPECT_NEAR(static_cast<double>(onA->GetSessionTime().GetValue()), static_cast<double>(sinceCreation), 2.0);
    EXPECT_GT(sinceCreation, 100);
}

TEST_F(ClockOnTwoStations, TheSessionGroupIsReadyOnlyOnceTheJoinersClockIsSynchronised) {
    auto* extension = new SessionClockExtension(rig.b);
    EXPECT_TRUE(extension->IsAKindOf(u"SessionClockExtension"));
    EXPECT_TRUE(extension->IsAKindOf(u"SystemComponent"));
    auto* group = new SystemComponentGroup(u"Session");
    group->AddComponent(extension);
    group->Initialize();
    bool waited = false;
    // As the join does: ask the group, let it advance, one millisecond a pass.
    for (uint32 ms = 0; ms < 3000 && onB->GetResponseCount() < 12; ++ms) {
        rig.Run(1);
        if (group->GetState() != SystemComponent::Ready) group->Initialize();
        const bool ready = group->GetState() == SystemComponent::Ready;
        EXPECT_EQ(ready, onB->GetResponseCount() >= 10) << onB->GetResponseCount() << " answers";
        waited = waited || (!ready && onB->GetResponseCount() > 0);
    }
    EXPECT_TRUE(waited);
    EXPECT_EQ(group->GetState(), SystemComponent::Ready);
    EXPECT_EQ(group->Terminate(), SystemComponent::Terminated);
    EXPECT_EQ(extension->GetOwnState(), SystemComponent::Terminated);
    group->Release();
    extension->Release();
}

TEST_F(ClockOnTwoStations, WhileItsExtensionIsInstalledTheSessionTimeStampsUpdatesAndLogLines) {
    const auto clockField = [] {
        LogLineHeader header;
        header.SetClockFlag(true);
        return HeaderFields(header);
    };
    EXPECT_EQ(Time::GetStampTime(), Time::GetLayerTime());
    auto* extension = new SessionClockExtension(rig.b);
    // b's clock has no time until its first answer: the layer's clock stands in.
    EXPECT_EQ(SessionClock::GetPublishedSessionTime(), 0u);
    EXPECT_EQ(Time::GetStampTime(), Time::GetLayerTime());
    ASSERT_TRUE(rig.RunUntil([&] { return onB->GetResponseCount() >= 10; }, 2000));
    rig.Run(7);
    const uint64 session = onB->GetSessionTime().GetValue();
    EXPECT_EQ(SessionClock::GetPublishedSessionTime(), session);
    EXPECT_EQ(Time::GetStampTime().GetValue(), session);
    // The session started a second after the layer's clock did.
    EXPECT_LT(session + 900, Time::GetLayerTime().GetValue());
    EXPECT_EQ(clockField(), "(Ti:" + std::to_string(static_cast<uint32>(session)) + ") ");
    // Only b's clock is the source: a's moving changes nothing.
    onA->SetSessionTime(Time(session + 5000));
    EXPECT_EQ(Time::GetStampTime().GetValue(), session);
    EXPECT_EQ(extension->Terminate(), SystemComponent::Terminated);
    EXPECT_EQ(Time::GetStampTime(), Time::GetLayerTime());
    EXPECT_EQ(clockField(), "");
    extension->Release();
}

TEST_F(ClockOnTwoStations, OnlyTheMastersAnswerToARequestOfOursMovesTheClock) {
    ASSERT_TRUE(rig.RunUntil([&] { return onB->GetResponseCount() >= 1; }, 1000));
    onB->StopPulses();
    rig.Run(100);
    const uint32 answers = onB->GetResponseCount();
    const int32 offset = onB->GetOffset();
    const uint64 now = rig.rig.clock.Get();
    // An answer from a station that does not master the clock, and one to
    // a request never sent, change nothing; nor does a time adjustment of
    // anyone but the master.
    onB->OnSyncResponse(rig.stationB, now - 10, 999999, 0, Time(now));
    onB->OnSyncResponse(rig.stationA, now - 7, 999999, 0, Time(now));
    onB->OnAdjustTime(rig.stationB, 100000);
    EXPECT_EQ(onB->GetResponseCount(), answers);
    EXPECT_EQ(onB->GetOffset(), offset);
    onB->OnAdjustTime(rig.stationA, 100000);
    EXPECT_EQ(onB->GetOffset(), offset + 100000);
}

}  // namespace
