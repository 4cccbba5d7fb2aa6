// Three stations of one session, each a process of its own, over the
// loopback interface: two stations join the session the first one made
// through the protocol, objects made on the first are duplicated on all, the
// first station is killed, its objects move to a station that stays, and
// the session goes on. The verdicts read the stations' reports; the clock
// only bounds each wait so that a broken run ends.
#include "Session/StationProcessGroup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

class ThreeStationSession : public ::testing::Test, public ReplicationTest::StationGroup {
protected:
    ThreeStationSession() : StationGroup(3) {}
    void SetUp() override {
        for (auto& s : stations) ASSERT_TRUE(s->Started());
    }
};

TEST_F(ThreeStationSession, TheMastersObjectsMigrateWhenItIsKilledAndTheSessionGoesOn) {
    ASSERT_TRUE(WaitFor([&] { return !S(1).Find("url ").empty() && !S(2).Find("url ").empty() && !S(3).Find("url ").empty(); }))
        << Transcript();
    // A station that holds no session takes no members: it denies the join.
    S(3).Send("join " + S(2).Find("url ").substr(4));
    ASSERT_TRUE(WaitFor([&] { return !S(3).Find("join").empty(); })) << Transcript();
    EXPECT_EQ(S(3).Find("join"), "join failed 3") << Transcript();
    S(3).lines.clear();

    // Stations 2 and 3 join the session station 1 created, one after the
    // other, so the master numbers them 2 and 3.
    for (int id = 2; id <= 3; ++id) {
        S(id).Send("join " + S(1).Find("url ").substr(4));
        ASSERT_TRUE(WaitFor([&] { return !S(id).Find("join").empty(); })) << Transcript();
        ASSERT_EQ(S(id).Find("join"), "joined " + std::to_string(id)) << Transcript();
        // The master's hooks heard of the join as it welcomed the station
        // and once the station took part, in that order.
        ASSERT_TRUE(WaitFor([&] { return S(1).Reported("participant " + std::to_string(id)); })) << Transcript();
        const auto welcome = std::find(S(1).lines.begin(), S(1).lines.end(), "welcome " + std::to_string(id));
        const auto participant = std::find(S(1).lines.begin(), S(1).lines.end(), "participant " + std::to_string(id));
        EXPECT_LT(welcome, participant) << Transcript();
    }
    const auto sees = [&](int who, int other) {
        return S(who).Reported("station " + std::to_string(other) + " state 3 connected 1");
    };
    ASSERT_TRUE(WaitFor([&] {
        for (int a = 1; a <= 3; ++a)
            for (int b = 1; b <= 3; ++b)
                if (a != b && !sees(a, b)) return false;
        return true;
    })) << "every station sees the two others participating\n" << Transcript();

    // Two objects made on station 1, duplicated on every station.
    S(1).Send("make 11 100");
    S(1).Send("make 12 200");
    ASSERT_TRUE(WaitFor([&] { return S(1).lines.size() >= 2 && !S(1).Find("made ").empty(); })) << Transcript();
    ASSERT_TRUE(WaitFor([&] {
        int made = 0;
        for (const std::string& l : S(1).lines) made += l.compare(0, 5, "made ") == 0;
        return made == 2;
    })) << Transcript();
    std::vector<std::string> handles;
    for (const std::string& l : S(1).lines)
        if (l.compare(0, 5, "made ") == 0) handles.push_back(l.substr(5));
    ASSERT_TRUE(WaitFor([&] {
        return S(2).Reported("have " + handles[0] + " master 1 value 100") &&
               S(3).Reported("have " + handles[0] + " master 1 value 100") &&
               S(2).Reported("have " + handles[1] + " master 1 value 200") &&
               S(3).Reported("have " + handles[1] + " master 1 value 200");
    })) << "both objects have replicas on stations 2 and 3\n" << Transcript();
    // Station 1 created the session; the others hold its replica.
    EXPECT_TRUE(S(1).Reported("session role 1 name Three stations")) << Transcript();
    ASSERT_TRUE(WaitFor([&] {
        return S(2).Reported("session role 2 name Three stations") && S(3).Reported("session role 2 name Three stations");
    })) << Transcript();

    // The master station dies without a word.
    S(1).Kill();
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& h : handles)
            for (int id = 2; id <= 3; ++id)
                if (S(id).Find("have " + h + " ").find(" master 2 ") == std::string::npos) return false;
        return S(2).Reported("gone " + std::to_string((3u << 22) | 1u)) && S(3).Reported("gone " + std::to_string((3u << 22) | 1u));
    })) << "station 2 masters both objects, and station 1 is gone on both stations\n" << Transcript();
    // The session object went over to station 2 with the rest.
    ASSERT_TRUE(WaitFor([&] { return S(2).Find("session ") == "session role 1 name Three stations"; })) << Transcript();
    EXPECT_EQ(S(3).Find("session "), "session role 2 name Three stations");
    EXPECT_EQ(S(2).Find("have " + handles[0] + " "), "have " + handles[0] + " master 2 value 100");
    EXPECT_EQ(S(3).Find("have " + handles[1] + " "), "have " + handles[1] + " master 2 value 200");

    // The session goes on: a call from station 3 runs on the new master and
    // both stations see its result; a new object of station 2 reaches station 3.
    S(3).Send("add " + handles[0] + " 5");
    ASSERT_TRUE(WaitFor([&] { return !S(3).Find("added ").empty(); })) << Transcript();
    EXPECT_EQ(S(3).Find("added "), "added " + handles[0] + " 105 00060001");
    ASSERT_TRUE(WaitFor([&] {
        return S(2).Reported("have " + handles[0] + " master 2 value 105") &&
               S(3).Reported("have " + handles[0] + " master 2 value 105");
    })) << Transcript();
    S(2).Send("make 21 7");
    ASSERT_TRUE(WaitFor([&] { return !S(2).Find("made ").empty(); })) << Transcript();
    const std::string fresh = S(2).Find("made ").substr(5);
    // Its ID came from the generator station 2 took over, never one given out.
    for (const std::string& h : handles) EXPECT_NE(fresh, h);
    ASSERT_TRUE(WaitFor([&] { return S(3).Reported("have " + fresh + " master 2 value 7"); })) << Transcript();

    EXPECT_EQ(S(2).Quit(), 0);
    EXPECT_EQ(S(3).Quit(), 0);
}

}  // namespace
