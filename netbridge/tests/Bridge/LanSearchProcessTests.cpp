// Two stations of one machine, each in a process of its own, started as the
// front end's pages start them: both ask for the well-known port, the host
// hosts a session and the other station, started once the host is up,
// searches the LAN for rooms, finds the host's on the port it is hosted on,
// and joins it from what the search found. The verdicts are what the stations report; the clock only ends a
// broken run.
#include "Session/StationProcessGroup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ReplicationTest::StationGroup;

TEST(LanSearchProcessTest, ASecondStationOfTheMachineFindsTheHostedRoomAndJoinsIt) {
    StationGroup group(1, "menus");
    ASSERT_TRUE(group.S(1).Started());
    ASSERT_TRUE(group.WaitFor([&] { return !group.S(1).Find("port ").empty() || !group.S(1).Find("host").empty(); }))
        << group.Transcript();
    const std::string port = group.S(1).Find("port ");
    ASSERT_FALSE(port.empty()) << group.Transcript();
    // The host holds the well-known port: the second station must still have a network.
    ASSERT_TRUE(group.Add("menus").Started());
    group.S(2).Send("search");
    ASSERT_TRUE(group.WaitFor([&] { return !group.S(2).Find("found").empty() || !group.S(2).Find("no network").empty(); }))
        << group.Transcript();
    EXPECT_EQ(group.S(2).Find("found"), "found 1 " + port.substr(5)) << group.Transcript();
    group.S(2).Send("join found");
    ASSERT_TRUE(group.WaitFor([&] { return !group.S(2).Find("join").empty(); })) << group.Transcript();
    EXPECT_EQ(group.S(2).Find("join"), "joined") << group.Transcript();
}

}  // namespace
