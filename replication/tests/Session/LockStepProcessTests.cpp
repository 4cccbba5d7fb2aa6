// Two stations of one session, each a process of its own, run a lock-step
// simulation over the loopback interface while a tenth of what each
// receives is lost and a tenth arrives out of order. Every step's state
// (both stations' inputs and the simulation's random draw) is folded into a
// hash that the simulation compares on both stations before each step, so
// a run that reaches its last step without a mismatch had every step equal;
// the reported hashes are compared besides. Then one station is killed: the
// other reports it gone, stops, ends and terminates its run and quits
// cleanly. The verdicts are counted in steps; the clock only bounds each
// wait so that a broken run ends.
#include "Session/StationProcessGroup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr int Steps = 10000;

class LockStepPair : public ::testing::Test, public ReplicationTest::StationGroup {
protected:
    LockStepPair() : StationGroup(2) {}
    void SetUp() override {
        for (auto& s : stations) ASSERT_TRUE(s->Started());
    }
};

TEST_F(LockStepPair, TenThousandStepsOverALossyReorderingLinkMatchAndAKilledStationEndsTheRun) {
    ASSERT_TRUE(WaitFor([&] { return !S(1).Find("url ").empty() && !S(2).Find("url ").empty(); })) << Transcript();
    S(2).Send("join " + S(1).Find("url ").substr(4));
    ASSERT_TRUE(WaitFor([&] { return !S(2).Find("join").empty(); })) << Transcript();
    ASSERT_EQ(S(2).Find("join"), "joined 2") << Transcript();
    ASSERT_TRUE(WaitFor([&] {
        return S(1).Reported("station 2 state 3 connected 1") && S(2).Reported("station 1 state 3 connected 1");
    })) << Transcript();

    for (int id = 1; id <= 2; ++id) S(id).Send("lossy 0.1 0.1");
    for (int id = 1; id <= 2; ++id) S(id).Send("sim 2 " + std::to_string(Steps));
    ASSERT_TRUE(WaitFor([&] { return S(1).Reported("sim running") && S(2).Reported("sim running"); })) << Transcript();

    const std::string reached = "reached " + std::to_string(Steps) + " ";
    ASSERT_TRUE(WaitFor([&] {
        return (!S(1).Find(reached).empty() && !S(2).Find(reached).empty()) || !S(1).Find("sim failed").empty() ||
               !S(2).Find("sim failed").empty();
    }, 600)) << Transcript();
    EXPECT_EQ(S(1).Find("sim failed"), "") << Transcript();
    EXPECT_EQ(S(2).Find("sim failed"), "") << Transcript();
    EXPECT_EQ(S(1).Find(reached), S(2).Find(reached)) << Transcript();
    for (int step = 1000; step <= Steps; step += 1000) {
        const std::string at = "step " + std::to_string(step) + " ";
        EXPECT_NE(S(1).Find(at), "") << Transcript();
        EXPECT_EQ(S(1).Find(at), S(2).Find(at)) << Transcript();
    }
    // The link did lose and reorder what both stations received.
    for (int id = 1; id <= 2; ++id) {
        S(id).Send("stats");
        ASSERT_TRUE(WaitFor([&] { return !S(id).Find("link ").empty(); })) << Transcript();
        unsigned lost = 0, reordered = 0;
        ASSERT_EQ(std::sscanf(S(id).Find("link ").c_str(), "link lost %u reordered %u", &lost, &reordered), 2);
        EXPECT_GT(lost, 200u) << Transcript();
        EXPECT_GT(reordered, 200u) << Transcript();
    }

    // Station 2 dies without a word: station 1 sees it go and ends its run.
    S(2).Kill();
    ASSERT_TRUE(WaitFor([&] {
        return S(1).Reported("gone " + std::to_string((3u << 22) | 2u)) && S(1).Reported("sim terminated");
    }, 120)) << Transcript();
    EXPECT_NE(S(1).Find("sim ended "), "") << Transcript();
    EXPECT_EQ(S(1).Find("sim failed"), "") << Transcript();
    EXPECT_EQ(S(1).Quit(), 0);
}

}  // namespace
