// The creation page hosts a local-network session through the multiplayer
// bridge itself: the session comes up with this station as its master and
// the lobby lists the host's player; leaving the lobby ends the session.
#include "MenusTestSupport.h"

#include "menus/CoopMenuPage.h"
#include "menus/PreGameMenusManager.h"

#include "netbridge/Bridge/UnZanthe.h"

#include "replication/Replica/ProductFacade.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/RootTransport.h"
#include "replication/Transport/RUDPTransport.h"
#include "replication/Transport/TransportProtocol.h"

#include "Session/StationProcessGroup.h"

#include <arpa/inet.h>
#include <cerrno>
#include <functional>
#include <string>
#include <netinet/in.h>
#include <sys/socket.h>

#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"

namespace menustest {
namespace {

// The port the bridge's station listens on, 0 without a network.
unsigned StationPort()
{
	Replication::TransportProtocol* Transports = Replication::ProductFacade::GetTransportProtocol();
	auto* Reliable = Transports ? dynamic_cast<Replication::RUDPTransport*>(Transports->GetTransport(u"rudp")) : nullptr;
	return Reliable && Reliable->GetUnderlying() ? Reliable->GetUnderlying()->GetMainPort() : 0;
}

// Another program of the machine holding a UDP port, without address reuse.
class HeldPort {
public:
	explicit HeldPort(unsigned Port) : Socket(socket(AF_INET, SOCK_DGRAM, 0))
	{
		sockaddr_in At{};
		At.sin_family = AF_INET;
		At.sin_port = htons(static_cast<uint16_t>(Port));
		At.sin_addr.s_addr = htonl(INADDR_ANY);
		Bound = Socket >= 0 && bind(Socket, reinterpret_cast<const sockaddr*>(&At), sizeof At) == 0;
		InUse = !Bound && errno == EADDRINUSE;
	}
	~HeldPort()
	{
		if (Socket >= 0) close(Socket);
	}
	HeldPort(const HeldPort&) = delete;
	HeldPort& operator=(const HeldPort&) = delete;
	// Whoever holds it, a port that cannot be bound again is taken.
	bool Taken() const { return Bound || InUse; }

private:
	int Socket;
	bool Bound = false;
	bool InUse = false;
};

class LanBridgeTest : public MenusFixture {
protected:
	void TearDown() override
	{
		GameNet::UnZanthe::ShutdownNetwork(true);
		// A host that fell back to another port leaves it as the default.
		Replication::Network::SetDefaultPort(Replication::Network::InitialDefaultPort);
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

TEST_F(LanBridgeTest, WithTheWellKnownPortTakenTheCreationPageHostsOnAnotherPortAJoinerFindsAndJoins)
{
	const HeldPort Held(Replication::Network::InitialDefaultPort);
	ASSERT_TRUE(Held.Taken()) << "the well-known port is held for the test";
	Press(40);
	Press(13);
	Press(13);
	Press(40);
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuRoomCreateLan"));
	ASSERT_TRUE(GameNet::UnZanthe::IsNetworkInitialized()) << "a station of a taken port still has a network";
	CRoomListLanPage& Rooms = Front()->GameTypePage.CoopPage.LanPage.RoomListPage;
	Rooms.CreatePage.OnActivate(static_cast<tarsk::InteractiveElement*>(FindChild(Rooms.CreatePage.Page, "B_LoadGame")));
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyLan")) << "not \"create failed\": box " << Manager()->MessageBox.CurrentId();
	EXPECT_TRUE(GameNet::UnZanthe::IsSessionMaster());
	const unsigned Port = StationPort();
	ASSERT_NE(Port, 0u);
	EXPECT_NE(Port, static_cast<unsigned>(Replication::Network::InitialDefaultPort));

	// A second game of the machine searches the local network from its own
	// process while this one pumps its bridge as the front end's frames do.
	ReplicationTest::StationGroup Joiner(0);
	ASSERT_TRUE(Joiner.Add(2, "menus").Started());
	const auto Pumped = [&](const std::function<bool()>& Done) {
		return Joiner.WaitFor([&] {
			GameNet::UnZanthe::Tick();
			return Done();
		});
	};
	Joiner.S(2).Send("search");
	ASSERT_TRUE(Pumped([&] { return !Joiner.S(2).Find("found").empty() || !Joiner.S(2).Find("no network").empty(); })) << Joiner.Transcript();
	// Other games of the machine may host as well: the search lists this one's room among theirs, on its port.
	const std::string Found = Joiner.S(2).Find("found") + " ";
	EXPECT_NE(Found.find(" " + std::to_string(Port) + " "), std::string::npos) << Joiner.Transcript();
	Joiner.S(2).Send("join " + std::to_string(Port));
	ASSERT_TRUE(Pumped([&] { return !Joiner.S(2).Find("join").empty(); })) << Joiner.Transcript();
	EXPECT_EQ(Joiner.S(2).Find("join"), "joined") << Joiner.Transcript();
	// The lobby lists the partner who came in through the other port.
	ASSERT_TRUE(Pumped([&] {
		Rooms.LobbyPage.OnPageUpdate(Rooms.LobbyPage.Page, 0.6f);
		return Rooms.LobbyPage.Players->GetRowCount() == 2;
	})) << Joiner.Transcript();
}

} // namespace
} // namespace menustest
