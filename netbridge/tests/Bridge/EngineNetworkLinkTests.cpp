// The engine's seam as the bridge answers it once the library is linked:
// it stands in place of the engine's stand-in and reaches the bridge's
// network, and it makes no network player without a lock-step session.
#include "engine/Session/EngineServices.h"
#include "engine/Input/LockStepCommands.h"
#include "netbridge/Bridge/EngineNetworkLink.h"
#include "netbridge/Bridge/NetBridgeHost.h"
#include "netbridge/Bridge/UnZanthe.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Replica/ProductFacade.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/RootTransport.h"

#include <gtest/gtest.h>

namespace {

using namespace GameNet;

// Runs in one fixed order: the seam before a network exists, then with a network but no session,
// then after shutdown. The switches it touches are process-wide, so the last lines put them back
// for the tests that follow.
TEST(EngineNetworkLinkTest, TheBridgeAnswersTheEnginesSeamInPlaceOfTheStandIn) {
    FEngineNetworkBridge* seam = appEngineServices().Network;
    // Ends the test here if there is no seam, since the next lines dereference it; nothing global
    // has been changed by then.
    ASSERT_NE(seam, nullptr);
    EXPECT_TRUE(seam->HasLockStepDelta()) << "the stand-in has no lock-step delta";
    EXPECT_FLOAT_EQ(seam->LockStepDelta(), 0.033333335f);
    EXPECT_EQ(GLockStepCommands != nullptr, true);
    EXPECT_FALSE(GLockStepCommands->IsLockStepActive());
    EXPECT_FALSE(seam->IsNetworkInitialized());
    EXPECT_FALSE(seam->SetUpLockStepGame(60000)) << "no network to set a lock-step game up on";

    // Saved so that it can be restored after the shutdown.
    const Replication::uint16 port = Replication::Network::GetDefaultPort();
    Replication::Network::SetDefaultPort(0);
    UnZanthe::InitNetwork(&appEngineNetBridgeHost(), 0);
    EXPECT_TRUE(seam->IsNetworkInitialized());
    EXPECT_FALSE(seam->IsInSession());
    EXPECT_EQ(seam->CreateNetworkPlayer(), nullptr) << "no lock-step session";
    // The same call failed above for want of a network; now the network is up and the missing
    // session is what stops it.
    EXPECT_FALSE(seam->SetUpLockStepGame(60000)) << "no session whose partner could come in";
    EXPECT_EQ(seam->GetLocalPlayerSlot(), 0);
    // Set on the host and read through the seam, which shows that the seam asks this host for the
    // slot.
    appEngineNetBridgeHost().SetLocalPlayerSlot(2);
    EXPECT_EQ(seam->GetLocalPlayerSlot(), 2);
    EXPECT_FALSE(seam->IsLocalPlayerReady());
    seam->SetReady(1, 0);
    EXPECT_TRUE(seam->IsLocalPlayerReady());
    seam->ShutdownNetwork(1);
    EXPECT_FALSE(seam->IsNetworkInitialized());
    Replication::Network::SetDefaultPort(port);
    // Unlike the port, these three are set to fixed values rather than to saved ones.
    Replication::ProductFacade::SetUseThreads(true);
    Replication::CriticalSection::SetSingleThreaded(false);
    Replication::RootTransport::SetThreadsInUse(true);
}

}  // namespace
