// Two stations of one machine, each in a process of its own, started one
// after the other as the front end's pages start them: both ask for the
// well-known and the discovery port. Whichever came first, the host hosts a
// session, the other station searches the LAN for rooms, finds the host's
// on the port it is hosted on, and joins it from what the search found. The
// verdicts are what the stations report; the clock only ends a broken run.
#include "Session/StationProcessGroup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ReplicationTest::StationGroup;

constexpr int HostStation = 1, JoinerStation = 2;

TEST(LanSearchProcessTest, ASecondStationOfTheMachineFindsTheHostedRoomAndJoinsIt) {
    struct Case {
        const char* name;
        bool joinerFirst;
    } cases[] = {
        {"the host started first", false},
        // The joiner holds both ports before the host starts.
        {"the joiner started first", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StationGroup group(0);
        if (c.joinerFirst) {
            ASSERT_TRUE(group.Add(JoinerStation, "menus").Started());
            group.S(JoinerStation).Send("search");
            ASSERT_TRUE(group.WaitFor([&] { return !group.S(JoinerStation).Find("found").empty() || !group.S(JoinerStation).Find("no network").empty(); }))
                << group.Transcript();
            ASSERT_EQ(group.S(JoinerStation).Find("found"), "found 0") << group.Transcript();
        }
        ASSERT_TRUE(group.Add(HostStation, "menus").Started());
        ASSERT_TRUE(group.WaitFor([&] { return !group.S(HostStation).Find("port ").empty() || !group.S(HostStation).Find("host").empty(); }))
            << group.Transcript();
        const std::string port = group.S(HostStation).Find("port ");
        ASSERT_FALSE(port.empty()) << group.Transcript();
        // The station started second finds the well-known port taken and must still have a network.
        if (!c.joinerFirst) {
            ASSERT_TRUE(group.Add(JoinerStation, "menus").Started());
        }
        const std::size_t searched = group.S(JoinerStation).lines.size();
        group.S(JoinerStation).Send("search");
        ASSERT_TRUE(group.WaitFor([&] { return group.S(JoinerStation).lines.size() > searched; })) << group.Transcript();
        EXPECT_EQ(group.S(JoinerStation).lines.back(), "found 1 " + port.substr(5)) << group.Transcript();
        group.S(JoinerStation).Send("join found");
        ASSERT_TRUE(group.WaitFor([&] { return !group.S(JoinerStation).Find("join").empty(); })) << group.Transcript();
        EXPECT_EQ(group.S(JoinerStation).Find("join"), "joined") << group.Transcript();
    }
}

}  // namespace
