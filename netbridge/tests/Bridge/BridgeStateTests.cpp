// The bridge state the menus watch: changes told at once or at the next
// pump, busy states, and the listener list.
#include "netbridge/Bridge/BridgeState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace GameNet;

struct Page : FNetSessionListener {
    void OnStateChanged(NetBridgeState s) override { states.push_back(s); }
    void OnPlayerJoined(const FNetPlayerInfo&) override {}
    void OnPlayerLeft(const FNetPlayerInfo&) override {}
    void OnBindingsChanged() override {}
    std::vector<NetBridgeState> states;
};

TEST(BridgeStateTest, ChangesAreToldAtOnceOrAtTheNextPumpAndOnlyWhenTheyChange) {
    BridgeState state;
    Page page;
    state.AddListener(&page);
    state.AddListener(&page);
    state.Set(NetBridgeState::Searching, false);
    EXPECT_TRUE(state.IsBusy());
    state.Set(NetBridgeState::Searching, false);
    EXPECT_EQ(page.states, (std::vector<NetBridgeState>{NetBridgeState::Searching}));
    // A completion on the layer's side: told by the pump, once.
    state.Set(NetBridgeState::SearchFinished, true);
    EXPECT_FALSE(state.IsBusy());
    EXPECT_EQ(page.states.size(), 1u);
    state.DeliverDeferred();
    state.DeliverDeferred();
    EXPECT_EQ(page.states.back(), NetBridgeState::SearchFinished);
    EXPECT_EQ(page.states.size(), 2u);
    state.Set(NetBridgeState::Joining, false);
    EXPECT_TRUE(state.IsBusy());
    state.RemoveListener(&page);
    state.RemoveListener(&page);
    state.Set(NetBridgeState::Joined, false);
    EXPECT_EQ(page.states.size(), 3u);
}

}  // namespace
