// The creation page hosts a local-network session through the multiplayer
// bridge itself: the session comes up with this station as its master and
// the lobby lists the host's player; leaving the lobby ends the session.
#include "MenusTestSupport.h"

#include "menus/CoopMenuPage.h"
#include "menus/PreGameMenusManager.h"

#include "netbridge/Bridge/UnZanthe.h"

#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"

namespace menustest {
namespace {

class LanBridgeTest : public MenusFixture {
protected:
	void TearDown() override
	{
		GameNet::UnZanthe::ShutdownNetwork(true);
		MenusFixture::TearDown();
		appStartMapList().Empty();
	}
	CPreGameMenusManagerPC* Front() const { return static_cast<CPreGameMenusManagerPC*>(Manager()); }
};

TEST_F(LanBridgeTest, TheCreationPageHostsTheSessionOnTheBridgeAndLeavingTheLobbyEndsIt)
{
	ASSERT_FALSE(GameNet::UnZanthe::IsNetworkInitialized());
	Press(40);
	Press(13);
	Press(13);
	Press(40);
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuRoomCreateLan"));
	EXPECT_TRUE(GameNet::UnZanthe::IsNetworkInitialized()) << "the creation page starts the network";
	EXPECT_EQ(GameNet::UnZanthe::IsOnline(), 0);
	CRoomListLanPage& Rooms = Front()->GameTypePage.CoopPage.LanPage.RoomListPage;
	Rooms.CreatePage.OnActivate(static_cast<tarsk::InteractiveElement*>(FindChild(Rooms.CreatePage.Page, "B_LoadGame")));
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyLan")) << "box " << Manager()->MessageBox.CurrentId();
	EXPECT_TRUE(GameNet::UnZanthe::IsInSession());
	EXPECT_TRUE(GameNet::UnZanthe::IsSessionMaster());
	GameNet::FNetSessionInfo Record;
	ASSERT_TRUE(GameNet::UnZanthe::GetSessionInfo(Record));
	EXPECT_EQ(FString(Record.Name), FString(TEXT("DEFAULT")));
	EXPECT_EQ(Record.MaxPlayers, 2);
	EXPECT_EQ(Record.FriendlyFire, 0);
	EXPECT_TRUE(Rooms.LobbyPage.Lobby.IsHost());
	// The bridge's pump publishes the host's player; the lobby's next refresh lists it.
	GameNet::UnZanthe::Tick();
	Rooms.LobbyPage.OnPageUpdate(Rooms.LobbyPage.Page, 0.6f);
	EXPECT_FALSE(Rooms.LobbyPage.Lobby.IsSessionLost());
	ASSERT_EQ(Rooms.LobbyPage.Players->GetRowCount(), 1) << "the host alone";
	EXPECT_EQ(Rooms.LobbyPage.Lobby.PressReadyLaunch(), CLanLobby::NOTICE_WaitOtherPlayers);

	Press(27);
	ASSERT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_LobbyQuit);
	Manager()->MessageBox.Accept();
	EXPECT_FALSE(GameNet::UnZanthe::IsInSession()) << "leaving ends the session";
	EXPECT_FALSE(Manager()->IsPageOnTop("P_LobbyLan"));
}

} // namespace
} // namespace menustest
