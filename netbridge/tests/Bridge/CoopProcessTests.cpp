// Two players' games in two processes over the loopback interface, each
// driving the bridge as the engine does: the joiner joins the host's
// session, both play a recorded input for 600 steps with equal states every
// step (also when a tenth of what arrives is lost), and a state planted on
// one side ends the session on both, the traces naming the actor and the
// property that differ; voice chat started on both comes up with the token
// the host handed its partner over the session. The verdicts count steps
// and what arrived; the clock only ends a broken run.
#include "Session/StationProcessGroup.h"
#include "netbridge/Bridge/StateTrace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ReplicationTest::StationGroup;
using ReplicationTest::StationProcess;

struct Report {
    std::map<unsigned, unsigned long> hashes;
    // Game events and sound notices, in the order they were played back.
    std::vector<std::string> applied;
    GameNet::StateTrace trace;
    bool played = false;
    bool lost = false;
    unsigned lostAt = 0;
};

Report Read(const StationProcess& s) {
    Report r;
    r.trace.SetEnabled(true);
    unsigned traced = ~0u;
    for (const std::string& line : s.lines) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "step") {
            unsigned step = 0;
            unsigned long hash = 0;
            std::string word;
            in >> step >> word >> hash;
            r.hashes[step] = hash;
        } else if (verb == "applied" || verb == "finished") {
            r.applied.push_back(line);
        } else if (verb == "played") {
            r.played = true;
        } else if (verb == "lost") {
            std::string at;
            in >> at >> r.lostAt;
            r.lost = true;
        } else if (verb == "trace") {
            unsigned step = 0;
            std::string actor, property;
            GameNet::int32 v[3] = {0, 0, 0};
            in >> step >> actor >> property >> v[0] >> v[1] >> v[2];
            if (step != traced) r.trace.BeginStep(traced = step);
            r.trace.Add(actor.c_str(), property.c_str(), v);
        }
    }
    return r;
}

class CoopProcessTest : public ::testing::Test {
protected:
    StationGroup group{2};

    void Join() {
        ASSERT_TRUE(group.S(1).Started() && group.S(2).Started());
        ASSERT_TRUE(group.WaitFor([&] { return !group.S(1).Find("port ").empty() || !group.S(1).Find("host").empty(); }))
            << group.Transcript();
        const std::string port = group.S(1).Find("port ");
        ASSERT_FALSE(port.empty()) << group.Transcript();
        group.S(2).Send("join " + port.substr(5));
        ASSERT_TRUE(group.WaitFor([&] { return group.S(2).Reported("joined") || !group.S(2).Find("join failed").empty(); }))
            << group.Transcript();
        ASSERT_TRUE(group.S(2).Reported("joined")) << group.Transcript();
    }
    void PlayUntilEnded(const std::string& command) {
        group.S(1).Send(command);
        group.S(2).Send(command);
        auto ended = [&](int id) {
            return !group.S(id).Find("played").empty() || !group.S(id).Find("lost at").empty();
        };
        ASSERT_TRUE(group.WaitFor([&] { return ended(1) && ended(2); }, 240)) << group.Transcript();
    }
    void ExpectEqualStepsAndEvents(unsigned steps) {
        const Report host = Read(group.S(1)), joiner = Read(group.S(2));
        ASSERT_TRUE(host.played) << group.Transcript();
        ASSERT_TRUE(joiner.played) << group.Transcript();
        unsigned common = 0;
        for (const auto& [step, hash] : host.hashes) {
            auto other = joiner.hashes.find(step);
            if (other == joiner.hashes.end()) continue;
            ++common;
            ASSERT_EQ(hash, other->second) << "step " << step;
        }
        EXPECT_GE(common, steps);
        // The partner's moves reached this station: the states are not trivially equal.
        EXPECT_NE(host.hashes.rbegin()->second, 0ul);
        ASSERT_FALSE(host.applied.empty());
        const std::size_t n = std::min(host.applied.size(), joiner.applied.size());
        EXPECT_GT(n, 10u);
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(host.applied[i], joiner.applied[i]) << i;
        // The host's pause and its sounds' notices came back on both.
        for (const std::string& expected : {std::string("finished 1007"), std::string("applied")})
            EXPECT_NE(std::find_if(host.applied.begin(), host.applied.begin() + n,
                                   [&](const std::string& l) { return l.compare(0, expected.size(), expected) == 0; }),
                      host.applied.begin() + n)
                << expected;
        const auto pause = std::find_if(host.applied.begin(), host.applied.begin() + n, [](const std::string& l) {
            std::istringstream in(l);
            std::string verb;
            unsigned step = 0, kind = 0;
            in >> verb >> step >> kind;
            return verb == "applied" && kind == 3;
        });
        EXPECT_NE(pause, host.applied.begin() + n) << "the pause";
    }
    void Quit() {
        for (int id = 1; id <= 2; ++id) {
            const int status = group.S(id).Quit();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << id;
        }
    }
};

TEST_F(CoopProcessTest, TwoGamesPlayARecordedInputWithEqualStatesEveryStep) {
    ASSERT_NO_FATAL_FAILURE(Join());
    ASSERT_NO_FATAL_FAILURE(PlayUntilEnded("play 601 0 0"));
    ExpectEqualStepsAndEvents(600);
    Quit();
}

TEST_F(CoopProcessTest, ATenthOfTheDatagramsLostChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(Join());
    group.S(1).Send("lossy 0.1");
    group.S(2).Send("lossy 0.1");
    ASSERT_NO_FATAL_FAILURE(PlayUntilEnded("play 601 0 0"));
    ExpectEqualStepsAndEvents(600);
    for (int id = 1; id <= 2; ++id) {
        group.S(id).Send("stats");
        ASSERT_TRUE(group.WaitFor([&] { return !group.S(id).Find("link lost").empty(); })) << group.Transcript();
        EXPECT_GT(std::stoul(group.S(id).Find("link lost ").substr(10)), 30ul) << id;
    }
    Quit();
}

TEST_F(CoopProcessTest, APlantedDesyncEndsTheGameOnBothAndTheTracesNameItsActorAndProperty) {
    ASSERT_NO_FATAL_FAILURE(Join());
    const unsigned planted = 60;
    PlayUntilEnded("play 300 1 " + std::to_string(planted));
    const Report host = Read(group.S(1)), joiner = Read(group.S(2));
    for (const Report* r : {&host, &joiner}) {
        EXPECT_TRUE(r->lost) << group.Transcript();
        EXPECT_GE(r->lostAt, planted);
        // Caught within the input latency and a few steps of the planted step.
        EXPECT_LE(r->lostAt, planted + 8 + 3);
    }
    const GameNet::StateDifference d = GameNet::StateTrace::FirstDifference(host.trace, joiner.trace);
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.step, planted);
    EXPECT_EQ(d.actor, "Player1");
    EXPECT_EQ(d.property, "Location");
    Quit();
}

TEST_F(CoopProcessTest, AJoinerLeavingDuringTheGameEndsItOnTheHostAtItsNextPump) {
    ASSERT_NO_FATAL_FAILURE(Join());
    group.S(1).Send("play 600 0 0 0");
    group.S(2).Send("play 600 0 0 100");
    ASSERT_TRUE(group.WaitFor([&] { return !group.S(1).Find("lost at").empty() && !group.S(2).Find("left at").empty(); }))
        << group.Transcript();
    const Report host = Read(group.S(1));
    EXPECT_FALSE(host.played);
    // The host runs up to the input latency (8 steps) behind or ahead of the
    // joiner's last step, as far as the inputs it already has carry it.
    constexpr unsigned Left = 100, Latency = 8;
    EXPECT_GE(host.lostAt, Left - Latency);
    EXPECT_LE(host.lostAt, Left + Latency + 3);
    Quit();
}

TEST_F(CoopProcessTest, VoiceChatStartsOnBothWithTheTokenTheHostHandedItsPartnerAndEachHearsTheOther) {
    ASSERT_NO_FATAL_FAILURE(Join());
    // The partner asks first: its join waits for the host's token.
    group.S(2).Send("voice");
    ASSERT_TRUE(group.WaitFor([&] { return !group.S(2).Find("voice ").empty(); })) << group.Transcript();
    group.S(1).Send("voice");
    auto done = [&](int id) { return !group.S(id).Find("voice heard").empty() || !group.S(id).Find("voice failed").empty(); };
    ASSERT_TRUE(group.WaitFor([&] { return done(1) && done(2); })) << group.Transcript();
    for (int id = 1; id <= 2; ++id) {
        EXPECT_TRUE(group.S(id).Reported("voice started")) << group.Transcript();
        EXPECT_TRUE(group.S(id).Reported("voice active")) << group.Transcript();
    }
    // Each plays the other's speech: the host hears the joined player, the partner the host.
    EXPECT_EQ(group.S(1).Find("voice heard"), "voice heard 2") << group.Transcript();
    EXPECT_EQ(group.S(2).Find("voice heard"), "voice heard 1") << group.Transcript();
    Quit();
}

TEST(CoopJoinTest, TheHostRefusesAWrongPasswordAndAdmitsTheRightOne) {
    setenv("GH_COOP_SESSION_PASSWORD", "moth", 1);
    StationGroup group(2);
    unsetenv("GH_COOP_SESSION_PASSWORD");
    ASSERT_TRUE(group.WaitFor([&] { return !group.S(1).Find("port ").empty() || !group.S(1).Find("host").empty(); }))
        << group.Transcript();
    const std::string port = group.S(1).Find("port ");
    ASSERT_FALSE(port.empty()) << group.Transcript();
    group.S(2).Send("password Moth");
    group.S(2).Send("join " + port.substr(5));
    ASSERT_TRUE(group.WaitFor([&] { return group.S(2).Reported("joined") || !group.S(2).Find("join failed").empty(); }))
        << group.Transcript();
    EXPECT_FALSE(group.S(2).Reported("joined")) << group.Transcript();
    group.S(2).Send("password moth");
    group.S(2).Send("join " + port.substr(5));
    ASSERT_TRUE(group.WaitFor([&] { return group.S(2).Reported("joined"); })) << group.Transcript();
    for (int id = 1; id <= 2; ++id) {
        const int status = group.S(id).Quit();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << id;
    }
}

}  // namespace
