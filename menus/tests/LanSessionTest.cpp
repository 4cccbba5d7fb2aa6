// Hosting and joining a local-network session from the menus' side: two
// stations in one process over a network of the test's own, pumped by the
// test. The host makes the session from the option list, the client finds
// it, joins and both meet in the lobby, where the ready and launch
// handshake has both stations send the same command that opens the map.
#include "MenusTestSupport.h"

#include "menus/CoopMenuPage.h"
#include "menus/LanLobby.h"
#include "menus/PreGameMenusManager.h"
#include "menus/LanRoomList.h"
#include "menus/SessionChat.h"
#include "menus/SessionSettings.h"

#include "engine/Game/Profile.h"
#include "engine/Input/DemoFile.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Page.h"
#include "ui/SliderInstance.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GameNet::FNetPlayerInfo;
using GameNet::FNetSessionInfo;
using GameNet::NetBridgeState;

// Keeps only the low byte of each character, which is enough for the plain ASCII names and
// commands compared here; anything wider would be mangled rather than refused.
std::string Narrow(const FString& Text)
{
	std::string Out;
	for (INT i = 0; i < Text.Len(); ++i) Out += static_cast<char>(Text[i]);
	return Out;
}

// Station and network refer to each other: a station holds a reference to its network, the network
// holds pointers to its stations. The station methods that look into the network are therefore
// defined below both classes.
class FTestNetwork;

// One station: its bridge and engine as the pages see them.
class FTestStation : public FLanSessionService
{
public:
	FTestStation(FTestNetwork& InNet, const char16_t* Name) : Net(InNet)
	{
		// Copies at most 19 characters and writes no terminator itself, so a readable name relies
		// on the rest of Own.Name being zero already.
		for (int i = 0; Name[i] && i < 19; ++i) Own.Name[i] = Name[i];
	}
	bool IsNetworkInitialized() override { return bNetwork; }
	void InitNetwork(INT InOnline) override
	{
		// The network counts as running from here on and stays so; EndSession does not undo it.
		// Online keeps the kind asked for, 0 for the local network in these tests, and JoinSession
		// compares it with the record's.
		bNetwork = true;
		Online = InOnline;
	}
	bool IsInSession() override { return bInSession; }
	// Both flags are needed. A test that clears only bInSession makes the host lose its mastership
	// too, and gets it back by setting that one flag again.
	bool IsSessionMaster() override { return bInSession && bMaster; }
	bool FindSessions() override;
	void GetFoundSessions(std::vector<FNetSessionInfo>& Out) override { Out = Found; }
	bool HostSession(const FNetSessionInfo& Record) override;
	bool JoinSession(const FNetSessionInfo& Record) override;
	void AddListener(GameNet::FNetSessionListener* L) override { Listeners.push_back(L); }
	void RemoveListener(GameNet::FNetSessionListener* L) override { std::erase(Listeners, L); }
	bool GetSessionInfo(FNetSessionInfo& Record) override;
	bool UpdateSessionDescription(const FNetSessionInfo& Record) override;
	void GetPlayerList(std::vector<FNetPlayerInfo>& Out) override;
	// Answers whether or not a session is up, so a caller cannot take the result as a sign of
	// being in one.
	bool GetLocalPlayerInfo(FNetPlayerInfo& Out) override
	{
		Out = Own;
		return true;
	}
	void SetReady(bool Ready, bool) override { Own.Ready = Ready; }
	bool IsPlayerReady(bool Remote) override;
	// Takes effect at once: the other station reads Own through GetPlayerList or IsPlayerReady
	// without any pump between. Both flags are written each time, so publishing not ready with no
	// launch also withdraws an earlier launch.
	void PublishLocalPlayer(bool Ready, bool Launch) override
	{
		Own.Ready = Ready;
		Own.LaunchGame = Launch;
	}
	// The version the fake bridge speaks. HostSession stamps the same 105 on its record; rooms
	// made with 104 are the ones the list must disable.
	DWORD GetSessionVersion() override { return 105; }
	bool HasChosenSession() override { return bChosen; }
	// Forgets the choice and its code but leaves the old record in Chosen, so bChosen alone says
	// whether Chosen means anything.
	void ResetChosenSession() override
	{
		bChosen = false;
		ChosenCode = 0;
	}
	void ChooseSession(const FNetSessionInfo& Record, INT Code) override
	{
		Chosen = Record;
		ChosenCode = Code;
		bChosen = true;
	}
	// Without a chosen session the code reads 0, whatever ChosenCode still holds.
	INT GetChosenSessionCode() override { return bChosen ? ChosenCode : 0; }
	FNetSessionInfo Chosen;
	INT ChosenCode = 0;
	bool bChosen = false;
	void SendChatMessage(const std::u16string& Line) override;
	bool HasRemoteChatMessage() override { return !Inbox.empty(); }
	// Takes the oldest line first. The inbox must not be empty, so HasRemoteChatMessage has to be
	// asked before each call.
	std::u16string PopChatMessage() override
	{
		const std::u16string Line = Inbox.front();
		Inbox.erase(Inbox.begin());
		return Line;
	}
	std::vector<std::u16string> Inbox;
	void SetSessionRole(INT InRole) override { Role = InRole; }
	void EndSession() override;
	bool StartMultiplayerSession() override { return bInSession; }
	// The count is noted even when the call is refused. A LockStepPlayers still at 0 therefore
	// proves that nobody asked for a lock-step game, not merely that the request failed.
	bool PrepareLockStep(INT Players) override
	{
		LockStepPlayers = Players;
		return bInSession && Players == 2;
	}
	// Not part of the service: the lobbies get it as their command callback. It records the
	// command instead of opening a map, so a test can compare what both stations would have run.
	bool Exec(const FString& Command)
	{
		Commands.push_back(Narrow(Command));
		return true;
	}
	void Tell(NetBridgeState State)
	{
		// Walks a copy, because a listener may remove itself while it is being told, and erasing
		// from the vector being walked would invalidate the loop. A listener removed by an earlier
		// one in the same round is still called.
		const auto Copy = Listeners;
		for (auto* L : Copy) L->OnStateChanged(State);
	}

	FTestNetwork& Net;
	FNetPlayerInfo Own;
	std::vector<FNetSessionInfo> Found;
	std::vector<GameNet::FNetSessionListener*> Listeners;
	std::vector<std::string> Commands;
	// -1 until InitNetwork has run, so that a 0 found here shows that the local network was really
	// asked for.
	INT Online = -1;
	INT Role = 0;
	INT LockStepPlayers = 0;
	bool bNetwork = false;
	bool bInSession = false;
	bool bMaster = false;
	// The two pending flags are requests in flight: FindSessions and JoinSession raise them, and
	// FTestNetwork::Pump lowers them and delivers the answer. Until then the station refuses
	// further requests.
	bool bSearchPending = false;
	bool bJoinPending = false;
	// Raised by a test to make FindSessions fail although the network runs and nothing is pending.
	bool bRefuseSearch = false;
};

// The wire: one hosted session, answers delivered when the test pumps.
class FTestNetwork
{
public:
	// Answers what each station has asked for since the last pump, the search before the join.
	// Nothing arrives between pumps, which lets a test look at the state while a request is still
	// open.
	void Pump()
	{
		for (FTestStation* S : Stations)
		{
			if (S->bSearchPending)
			{
				// Lowered before the listeners are told, so that one of them can ask for a new
				// search from within its callback. Such a search is not refused and waits for the
				// next pump.
				S->bSearchPending = false;
				// Replaces the earlier result completely. The extra rooms come first and the
				// hosted one last, so with no host the list is just Extra.
				S->Found = Extra;
				if (Host) S->Found.push_back(Hosted);
				S->Tell(NetBridgeState::SearchFinished);
			}
			if (S->bJoinPending)
			{
				S->bJoinPending = false;
				// There is one place beside the host. A join without a host, or after another
				// station has taken the place, leaves the asking station out of the session.
				if (Host && !Client && !bRefuseJoins)
				{
					Client = S;
					S->bInSession = true;
					S->bMaster = false;
				}
				// Told for a refused join as well: the state says only that the attempt is over.
				// The listener has to ask IsInSession to learn how it ended, and that is how a
				// join without a host becomes NOTICE_JoinFailed.
				S->Tell(NetBridgeState::Joined);
			}
		}
	}
	// Pointers to stations the fixtures own. The order decides who is answered first in a pump and
	// which station IsPlayerReady meets first.
	std::vector<FTestStation*> Stations;
	FNetSessionInfo Hosted;
	std::vector<FNetSessionInfo> Extra;
	FTestStation* Host = nullptr;
	FTestStation* Client = nullptr;
	bool bRefuseJoins = false;
};

// The comparison picks this station when Remote is false and the first other one when it is true.
// With host and client on the wire and the host asking for the remote flag, its own entry gives
// true != true and is skipped, the client's gives false != true and is returned. Membership of the
// session is not asked; with no other station the answer is false.
bool FTestStation::IsPlayerReady(bool Remote)
{
	for (const FTestStation* S : Net.Stations)
		if ((S == this) != Remote) return S->Own.Ready;
	return false;
}

bool FTestStation::FindSessions()
{
	// One request at a time: a second search before the pump is refused, as is one during a join.
	if (!bNetwork || bSearchPending || bJoinPending || bRefuseSearch) return false;
	bSearchPending = true;
	return true;
}

bool FTestStation::HostSession(const FNetSessionInfo& Record)
{
	// The network holds a single session. Net.Host is not cleared by EndSession, so a second
	// HostSession in the same test is refused.
	if (!bNetwork || Net.Host) return false;
	Net.Hosted = Record;
	// The version is the station's own and not the caller's, so a hosted room can be joined here
	// even if the record came without one.
	Net.Hosted.Version = 105;
	Net.Host = this;
	Own.Host = 1;
	bInSession = bMaster = true;
	return true;
}

bool FTestStation::JoinSession(const FNetSessionInfo& Record)
{
	// The bridge refuses a record of the other kind of network.
	if (!bNetwork || bJoinPending || Record.Online != Online) return false;
	// True means only that the request is on its way. The station enters the session in Pump, or
	// stays outside if the place is taken.
	bJoinPending = true;
	return true;
}

bool FTestStation::GetSessionInfo(FNetSessionInfo& Record)
{
	if (!bInSession) return false;
	// Copied at the time of the call, so a test may edit Net.Hosted directly and the next reader
	// sees the change as if the host had made it.
	Record = Net.Hosted;
	return true;
}

bool FTestStation::UpdateSessionDescription(const FNetSessionInfo& Record)
{
	if (!IsSessionMaster()) return false;
	// The whole record is replaced, version and name included. A caller who changes one value must
	// start from the current record or the others are lost.
	Net.Hosted = Record;
	return true;
}

void FTestStation::GetPlayerList(std::vector<FNetPlayerInfo>& Out)
{
	// Both stations get the same order, host first and then client, and copies of the players as
	// they are now. Outside a session the list is empty, even if the other station is still in it.
	Out.clear();
	if (!bInSession) return;
	if (Net.Host) Out.push_back(Net.Host->Own);
	if (Net.Client) Out.push_back(Net.Client->Own);
}

void FTestStation::SendChatMessage(const std::u16string& Line)
{
	// Goes straight into the other inboxes without a pump and without asking for a session. The
	// sender gets no echo, so its own chat box has to add the line itself.
	for (FTestStation* S : Net.Stations)
		if (S != this) S->Inbox.push_back(Line);
}

void FTestStation::EndSession()
{
	// Ends the session for this station alone: Net keeps its host, client and record, and the
	// network stays initialised.
	bInSession = bMaster = false;
	Role = 0;
}

FNetSessionInfo Room(const char16_t* Name, int Online, DWORD Version)
{
	FNetSessionInfo R;
	// The name is copied without a length check, so it must be shorter than the record's field.
	// Fields not set here keep their defaults; Mission is one of them, and a test that needs a
	// known map sets it afterwards.
	for (int i = 0; Name[i]; ++i) R.Name[i] = Name[i];
	R.Online = Online;
	R.Version = Version;
	return R;
}

class LanSessionTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		Net.Stations = {&HostStation, &ClientStation};
		auto* Map = new FStartMap;
		// The identity ties three things together: this map, the profile's mission below and the
		// session record's Mission. A launch looks the map up by it, so a number that is in no
		// list makes the launch fail.
		Map->Identity = 10;
		Map->MapName = TEXT("Courtyard.vtm");
		appStartMapList().Maps.AddItem(Map);
		Profile.CoopMissions.AddItem(FProfileMission{10, 1});
	}
	// The map list is global and would carry the Courtyard into the next test.
	void TearDown() override { appStartMapList().Empty(); }
	// The host's creation page: its rows with the profile, written and hosted.
	bool Create(INT Difficulty)
	{
		CSessionOptionList Options(nullptr);
		Options.Build(false, true, false);
		Options.Container.ApplyProfile({FString(TEXT("AGENT")), &Profile});
		// Row 3 is the difficulty only because this list is built with a name row: name, mode,
		// map, difficulty. The cast is unchecked, so a change in the row order has to be followed
		// here.
		static_cast<CSessionOptionDifficulty*>(Options.Container.At(3))->Value = Difficulty;
		FNetSessionInfo Record;
		return appCreateLanSession(HostStation, Options, Record);
	}
	// The order of the members matters: the stations bind to Net and the lobbies to the stations,
	// so each must be constructed after what it refers to and is destroyed before it.
	FTestNetwork Net;
	FTestStation HostStation{Net, u"AGENT"};
	FTestStation ClientStation{Net, u"PARTNER"};
	FProfile Profile;
	CLanLobby HostLobby{HostStation, [this](const FString& C) { return HostStation.Exec(C); }};
	CLanLobby ClientLobby{ClientStation, [this](const FString& C) { return ClientStation.Exec(C); }};
};

// Runs the whole way on both sides: host, search, join, ready, launch. Each step on the wire needs
// a Pump and each step in a lobby an Update, and the checks between them pin down which call
// causes what.
TEST_F(LanSessionTest, TheHostCreatesTheClientJoinsAndBothOpenTheSameMapOnceBothAreReady)
{
	ASSERT_TRUE(Create(2));
	EXPECT_EQ(HostStation.Role, 1);
	EXPECT_EQ(HostStation.Online, 0) << "a local-network session";
	HostLobby.Open();
	EXPECT_TRUE(HostLobby.IsHost());
	EXPECT_EQ(HostLobby.PressReadyLaunch(), CLanLobby::NOTICE_WaitOtherPlayers);
	EXPECT_FALSE(HostStation.Own.Ready) << "nothing published alone";

	CLanRoomList Rooms(ClientStation);
	Rooms.Open();
	EXPECT_TRUE(Rooms.IsSearching());
	Net.Pump();
	ASSERT_EQ(Rooms.GetRooms().size(), 1u);
	EXPECT_EQ(FString(Rooms.GetRooms()[0].Record.Name), FString(TEXT("AGENT")));
	EXPECT_EQ(Rooms.Join(0), CLanRoomList::NOTICE_Joining);
	EXPECT_EQ(ClientStation.Role, 2);
	// The role was set when the join was asked for; only this pump puts the client into the
	// session.
	Net.Pump();
	ASSERT_EQ(Rooms.TakeNotice(), CLanRoomList::NOTICE_Joined);
	EXPECT_TRUE(ClientStation.Listeners.empty()) << "the room list stops listening once joined";
	ClientLobby.Open();
	EXPECT_FALSE(ClientLobby.IsHost());
	ASSERT_EQ(ClientLobby.GetPlayers().size(), 2u) << "the first refresh is at once";
	EXPECT_EQ(ClientLobby.GetRecord().Difficulty, 2);

	// The client is in but not ready. The press is answered with a notice and must leave nothing
	// behind that a later Update could launch.
	EXPECT_EQ(HostLobby.PressReadyLaunch(), CLanLobby::NOTICE_AllPlayersNotReady);
	EXPECT_EQ(HostLobby.Update(0.1f), CLanLobby::NOTICE_None);
	EXPECT_FALSE(HostLobby.IsLaunched());

	EXPECT_EQ(ClientLobby.PressReadyLaunch(), CLanLobby::NOTICE_None);
	EXPECT_TRUE(ClientStation.Own.Ready);
	// The press only publishes the host as ready. The launch itself follows in the host's next
	// Update, which also publishes LaunchGame.
	EXPECT_EQ(HostLobby.PressReadyLaunch(), CLanLobby::NOTICE_None);
	EXPECT_TRUE(HostStation.Own.Ready);
	EXPECT_EQ(HostLobby.Update(0.1f), CLanLobby::NOTICE_None);
	ASSERT_TRUE(HostLobby.IsLaunched());
	EXPECT_TRUE(HostStation.Own.LaunchGame);
	EXPECT_FALSE(ClientLobby.IsLaunched());
	// The client does not launch together with the host but in its own Update, once the host's
	// launch flag can be read.
	EXPECT_EQ(ClientLobby.Update(0.1f), CLanLobby::NOTICE_None);
	ASSERT_TRUE(ClientLobby.IsLaunched());

	// Built from the session and the map list: "Courtyard.vtm" loses its extension, and the
	// difficulty 2 given to Create comes back as MISSIONDIFF=2. Both stations must send exactly
	// the same text, or they would open different games.
	const std::vector<std::string> Expected{"OPEN Courtyard?MISSIONMODE=2?MISSIONDIFF=2?FFIRE=0"};
	EXPECT_EQ(HostStation.Commands, Expected);
	EXPECT_EQ(ClientStation.Commands, Expected);
	EXPECT_EQ(HostStation.LockStepPlayers, 2);
	EXPECT_EQ(ClientStation.LockStepPlayers, 2);
	HostLobby.Update(0.1f);
	ClientLobby.Update(0.1f);
	EXPECT_EQ(HostStation.Commands.size(), 1u) << "a launch runs once";
}

TEST_F(LanSessionTest, TheClientTogglesItsReadyFlagAndHoldsItUpOnceTheHostIsReady)
{
	ASSERT_TRUE(Create(1));
	HostLobby.Open();
	CLanRoomList Rooms(ClientStation);
	Rooms.Open();
	Net.Pump();
	ASSERT_EQ(Rooms.Join(0), CLanRoomList::NOTICE_Joining);
	Net.Pump();
	ClientLobby.Open();
	for (bool Expected : {true, false, true})
	{
		ClientLobby.PressReadyLaunch();
		EXPECT_EQ(static_cast<bool>(ClientStation.Own.Ready), Expected);
	}
	// The fourth press leaves the flag down, so the ready flag found up below can only come from
	// Update.
	ClientLobby.PressReadyLaunch();
	HostStation.Own.Ready = 1;  // the host ready, not launching yet
	ClientLobby.Update(0.1f);
	EXPECT_TRUE(ClientStation.Own.Ready) << "re-published ready while the host waits to launch";
	EXPECT_FALSE(ClientLobby.IsLaunched());
}

TEST_F(LanSessionTest, ALaunchThatCannotFindTheMissionPublishesNotReadyAndTellsThePlayer)
{
	ASSERT_TRUE(Create(1));
	HostLobby.Open();
	CLanRoomList Rooms(ClientStation);
	Rooms.Open();
	Net.Pump();
	Rooms.Join(0);
	Net.Pump();
	// Changed after the join, so everything up to the launch works as usual. Only identity 10 is
	// in the map list, and 77 is not found.
	Net.Hosted.Mission = 77;
	// Set directly to get the host's press past the check for a ready partner.
	ClientStation.Own.Ready = 1;
	EXPECT_EQ(HostLobby.PressReadyLaunch(), CLanLobby::NOTICE_None);
	// The press was accepted; the failure shows only here, where the launch is tried. Both
	// published flags have to be taken back, or the client would follow a launch that did not
	// happen.
	EXPECT_EQ(HostLobby.Update(0.1f), CLanLobby::NOTICE_LaunchError);
	EXPECT_FALSE(HostLobby.IsLaunched());
	EXPECT_FALSE(HostStation.Own.Ready);
	EXPECT_FALSE(HostStation.Own.LaunchGame);
	EXPECT_EQ(HostStation.LockStepPlayers, 0) << "no lock-step game set up for a mission that is not there";
	EXPECT_TRUE(HostStation.Commands.empty());
}

TEST_F(LanSessionTest, ALostSessionIsToldOnceAndStopsTheLobby)
{
	ASSERT_TRUE(Create(1));
	// Imitates a session that is hosted but not up yet. The lobby may report a loss only after it
	// has seen the session once.
	HostStation.bInSession = false;
	HostLobby.Open();
	EXPECT_EQ(HostLobby.Update(0.1f), CLanLobby::NOTICE_None) << "a session still coming up is not lost";
	HostStation.bInSession = true;
	EXPECT_EQ(HostLobby.Update(0.6f), CLanLobby::NOTICE_None);
	EXPECT_EQ(HostLobby.GetPlayers().size(), 1u);
	HostStation.bInSession = false;
	// The notice comes with the first Update after the loss and the following one is silent, so
	// the page shows one box and not one per frame.
	EXPECT_EQ(HostLobby.Update(0.1f), CLanLobby::NOTICE_SessionLost);
	EXPECT_TRUE(HostLobby.IsSessionLost());
	EXPECT_EQ(HostLobby.Update(0.1f), CLanLobby::NOTICE_None);
}

TEST_F(LanSessionTest, TheListSkipsOnlineSessionsAndDisablesThoseOfAnotherVersion)
{
	ClientStation.InitNetwork(0);
	// One room of each kind: ONLINE is dropped from the list, OLD is kept but disabled for its
	// version 104, GOOD can be joined. Two rows remain, and the row numbers below count without
	// the dropped one.
	Net.Extra = {Room(u"ONLINE", 1, 105), Room(u"OLD", 0, 104), Room(u"GOOD", 0, 105)};
	CLanRoomList Rooms(ClientStation);
	Rooms.Open();
	Net.Pump();
	ASSERT_EQ(Rooms.GetRooms().size(), 2u);
	struct FCase
	{
		INT Row;
		const char* Name;
		bool bDisabled;
		CLanRoomList::ENotice Join;
	};
	// The disabled room is tried first: its join must send nothing, since a join left pending
	// would make the one to GOOD fail.
	for (const FCase& C : {FCase{0, "OLD", true, CLanRoomList::NOTICE_None}, FCase{1, "GOOD", false, CLanRoomList::NOTICE_Joining}})
	{
		EXPECT_EQ(Narrow(FString(Rooms.GetRooms()[C.Row].Record.Name)), C.Name);
		EXPECT_EQ(Rooms.GetRooms()[C.Row].bDisabled, C.bDisabled);
		EXPECT_EQ(Rooms.Join(C.Row), C.Join) << C.Name;
	}
	EXPECT_EQ(Rooms.Join(5), CLanRoomList::NOTICE_None) << "a row that is not there";
	EXPECT_EQ(Rooms.Join(-1), CLanRoomList::NOTICE_None);
	// The rooms are only entries in Extra and Net.Host is null, so the pump ends the join without
	// a session.
	Net.Pump();
	EXPECT_EQ(Rooms.TakeNotice(), CLanRoomList::NOTICE_JoinFailed) << "no host took the join";
	EXPECT_TRUE(Rooms.IsSearching()) << "a failed join searches again";
}

TEST_F(LanSessionTest, SearchesRepeatEveryPeriodAndTheRefreshButtonRestsForThreeSeconds)
{
	ClientStation.InitNetwork(0);
	CLanRoomList Rooms(ClientStation, 30.0f);
	Rooms.Open();
	Net.Pump();
	EXPECT_FALSE(Rooms.IsSearching());
	// 29 seconds stay below the period of 30; the 1.5 added next make 30.5 and start the search.
	for (int i = 0; i < 29; ++i) Rooms.Update(1.0f);
	EXPECT_FALSE(Rooms.IsSearching());
	Rooms.Update(1.5f);
	EXPECT_TRUE(Rooms.IsSearching()) << "the period has passed";
	Net.Pump();

	Rooms.PressRefresh();
	EXPECT_FALSE(Rooms.IsRefreshEnabled());
	// 2.9 seconds are still within the rest of three, and 0.2 more make 3.1.
	Rooms.Update(2.9f);
	EXPECT_FALSE(Rooms.IsRefreshEnabled());
	Rooms.Update(0.2f);
	EXPECT_TRUE(Rooms.IsRefreshEnabled());
	// Answers any search still open, so that the refusal below comes from bRefuseSearch and not
	// from a pending request.
	Net.Pump();

	ClientStation.bRefuseSearch = true;
	EXPECT_FALSE(Rooms.StartSearch());
	EXPECT_FALSE(Rooms.IsSearching()) << "a refused search leaves the list idle";
	// A search that did not start must not leave the list registered, since no answer will come to
	// end it.
	EXPECT_TRUE(ClientStation.Listeners.empty());
}

TEST_F(LanSessionTest, TheHostsChangesReachTheClientsLobbyAndAClientCannotChangeThem)
{
	ASSERT_TRUE(Create(1));
	CLanRoomList Rooms(ClientStation);
	Rooms.Open();
	Net.Pump();
	Rooms.Join(0);
	Net.Pump();
	ClientLobby.Open();
	CSessionOptionList Manage(nullptr);
	// Built without the name row, so the difficulty moves from row 3 to row 2.
	Manage.Build(false, false, false);
	FNetSessionInfo Current;
	ASSERT_TRUE(HostStation.GetSessionInfo(Current));
	// Filled from the current record, so that applying the list changes the difficulty alone and
	// writes the other values back as they were.
	Manage.ReadFromSessionInfo(Current);
	static_cast<CSessionOptionDifficulty*>(Manage.Container.At(2))->Value = 3;
	// The client's station refuses the update because it is not the session's master; the hosted
	// record must still show 1 afterwards.
	EXPECT_FALSE(appApplySessionChanges(ClientStation, Manage));
	EXPECT_EQ(Net.Hosted.Difficulty, 1);
	EXPECT_TRUE(appApplySessionChanges(HostStation, Manage));
	// Opening the lobby already read the record with difficulty 1. The 0.6 seconds bring on the
	// next refresh, which fetches the new one.
	ClientLobby.Update(0.6f);
	EXPECT_EQ(ClientLobby.GetRecord().Difficulty, 3);
	EXPECT_EQ(FString(ClientLobby.GetRecord().Name), FString(TEXT("AGENT"))) << "the name stays without a name row";
}

TEST_F(LanSessionTest, AChatLineShowsOnceOnEachStationAndNothingIsSentEmptyOrDuringAHold)
{
	CSessionChat Here(HostStation), There(ClientStation);
	EXPECT_FALSE(Here.Send(u"AGENT", u""));
	// Made of control characters only, so nothing is left to send once they are removed.
	EXPECT_FALSE(Here.Send(u"AGENT", u"\x01\x1b"));
	EXPECT_TRUE(ClientStation.Inbox.empty());
	ASSERT_TRUE(Here.Send(u"AGENT", u"hello"));
	// The literal is split after \x02 because a hex escape takes every hex digit that follows:
	// written in one piece, the A of AGENT would become part of the character. The h of hello is
	// no hex digit and needs no split.
	const std::u16string Line = u"\x02" u"AGENT:\x02hello\n";
	EXPECT_EQ(Here.GetText(), Line);
	There.StartHold();
	// Two seconds in all, still within the hold. The 1.5 added later make 3.5 and end it, and the
	// update by 0.0 gives the chat another turn to read without moving the time.
	There.Update(1.0f);
	There.Update(1.0f);
	EXPECT_EQ(There.GetText(), u"") << "nothing read during the hold";
	EXPECT_FALSE(There.Send(u"PARTNER", u"early"));
	There.Update(1.5f);
	There.Update(0.0f);
	EXPECT_EQ(There.GetText(), Line) << "lines queued meanwhile appear after the hold";
	EXPECT_EQ(Here.GetText(), Line);
}

TEST(SessionChat, WhatTheOtherStationSendsIsCleanedAndCutToSize)
{
	struct FCase
	{
		std::u16string In, Out;
	};
	const std::u16string Long(500, u'x');
	// A proper line is \x02, name, colon, \x02, text and newline. The cases cover a good line,
	// stray control characters inside name and text, a marker in the wrong place, a name without
	// an end, an empty line, and excess length: 40 letters of name are cut to 32 and 500 of text
	// to 200.
	const FCase Cases[] = {
		{u"\x02" u"BOB:\x02hi\n", u"\x02" u"BOB:\x02hi\n"},
		{u"\x02" u"B\x02O\x07" u"B:\x02h\x02i\r\n", u"\x02" u"BOB:\x02hi\n"},
		{u"plain\x02text", u"plaintext\n"},
		{u"\x02" u"NOEND", u"NOEND\n"},
		{u"", u"\n"},
		{u"\x02" + std::u16string(40, u'N') + u":\x02" + Long, u"\x02" + std::u16string(32, u'N') + u":\x02" + std::u16string(200, u'x') + u"\n"},
	};
	for (const FCase& C : Cases) EXPECT_EQ(CSessionChat::CleanRemoteLine(C.In), C.Out) << Narrow(FString(C.In.c_str()));
}

TEST_F(LanSessionTest, TheChatBoxKeepsOnlyTheLatestLines)
{
	CSessionChat There(ClientStation);
	// Each line ends in the last digit of its number, which lets the first line left in the box be
	// recognised.
	for (int i = 0; i < 100; ++i) ClientStation.Inbox.push_back(u"line " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
	There.Update(0.0f);
	There.Update(0.0f);
	EXPECT_EQ(There.LineCount(), CSessionChat::MaxLines);
	EXPECT_TRUE(ClientStation.Inbox.empty());
	// The first line kept is number 100 minus MaxLines, so its last digit has to be 6. A change of
	// MaxLines may need another digit here.
	EXPECT_EQ(There.GetText().substr(0, 7), u"line 6\n") << "the oldest lines went";
}

// The same from the main menu of the front end, through its pages.
class LanMenusTest : public menustest::MenusFixture {
protected:
	// Host is created in SetUp below instead, after the test's session service has been set; pages
	// made earlier would not reach it.
	LanMenusTest() { OpenHost = false; }
	void SetUp() override
	{
		MenusFixture::SetUp();
		Net.Stations = {&Here, &Partner};
		auto* Map = new FStartMap;
		Map->Identity = 10;
		Map->MapName = TEXT("Courtyard.vtm");
		appStartMapList().Maps.AddItem(Map);
		// The pages reach the session through the service they were made with.
		appSetLanSession(&Here);
		Host = static_cast<UGHTarskInteractionPREGame*>(UObject::ConstructObject(UGHTarskInteractionPREGame::StaticClass(), GTransientPackage));
		Host->Viewport = viewport;
		ASSERT_TRUE(Host->CreateMenusManagers(engine));
	}
	void TearDown() override
	{
		// The base teardown runs while the service and the maps are still in place. The service is
		// then unset before Here and Net are destroyed, so no pointer to a dead station remains.
		MenusFixture::TearDown();
		appSetLanSession(nullptr);
		appStartMapList().Empty();
	}
	CPreGameMenusManagerPC* Front() const { return static_cast<CPreGameMenusManagerPC*>(Manager()); }
	CRoomListLanPage& RoomList() const { return Front()->GameTypePage.CoopPage.LanPage.RoomListPage; }
	// The main menu's co-operative row, then the local network's, then the row of the LAN menu.
	void OpenLanMenu(int16_t Row)
	{
		Press(40);
		Press(13);
		ASSERT_TRUE(Manager()->IsPageOnTop("P_OfflineOnline"));
		Press(13);
		ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuCoop"));
		// Row 0 leads to the list of rooms, row 1 to the creation page. Which page opened is left
		// for the caller to check.
		for (int16_t i = 0; i < Row; ++i) Press(40);
		Press(13);
	}
	void Click(CMenuPage& Page, const char* Button)
	{
		// A failed assertion leaves only this helper, not the test that called it.
		ASSERT_NE(FindChild(Page.Page, Button), nullptr) << Button;
		// Hands the control to the page directly, so the click works whatever has the focus and
		// tests no key handling.
		Page.OnActivate(static_cast<tarsk::InteractiveElement*>(FindChild(Page.Page, Button)));
	}
	void Frame() { Host->Tick(1.0f / 60.0f); }
	// The partner hosts the courtyard's room; this player opens the room list.
	void OpenRoomListOfThePartnersRoom()
	{
		// Without a network of its own the partner's HostSession would be refused.
		Partner.InitNetwork(0);
		FNetSessionInfo Record = Room(u"PARTNER", 0, 105);
		Record.Mission = 10;
		ASSERT_TRUE(Partner.HostSession(Record));
		OpenLanMenu(0);
		ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuRoomListLan"));
	}
	FTestNetwork Net;
	FTestStation Here{Net, u"AGENT"};
	FTestStation Partner{Net, u"PARTNER"};
};

TEST_F(LanMenusTest, TheMainMenusCoOperativeRowLeadsToTheCreationPageAndItsSessionToTheLobby)
{
	OpenLanMenu(1);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuRoomCreateLan"));
	tarsk::ListInstance* Options = FindList(PageNamed("online_PC", "P_MenuRoomCreateLan"), "Lst_RoomOptions");
	ASSERT_NE(Options, nullptr);
	ASSERT_EQ(Options->GetRowCount(), 4) << "name, mode, map, difficulty: no password on the local network";
	EXPECT_EQ(Options->GetRow(3)->cells[0].text, u"DIFFICULTY");
	EXPECT_EQ(Options->GetRow(3)->cells[1].text, u"EASY");
	Click(RoomList().CreatePage, "B_LoadGame");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyLan"));
	EXPECT_EQ(Here.Role, 1);
	EXPECT_EQ(Net.Host, &Here);
	// The partner's name on the wire is AGENT, so DEFAULT can only have come from the profile.
	EXPECT_EQ(Narrow(FString(Net.Hosted.Name)), "DEFAULT") << "the session is named after the profile";
}

TEST_F(LanMenusTest, TheCreationPagesKeysLeadFromTheRowsToCreateAndBack)
{
	OpenLanMenu(1);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuRoomCreateLan"));
	ASSERT_EQ(FocusedId(), tarsk::NameCrc("Lst_RoomOptions"));
	Press(9);
	EXPECT_EQ(FocusedId(), tarsk::NameCrc("B_LoadGame")) << "Tab leaves the rows for the page's button";
	Press(40);
	EXPECT_EQ(FocusedId(), tarsk::NameCrc("B_Back"));
	Press(38);
	EXPECT_EQ(FocusedId(), tarsk::NameCrc("B_LoadGame"));
	Press(13);
	EXPECT_TRUE(Manager()->IsPageOnTop("P_LobbyLan")) << "the keys alone create the session";
}

// The keyboard alone leads round the lobby: from the players to ready or launch
// (the host's, alone, is told to wait for the other player), the change of the
// session, the chat line, its send button, Back and the players again; a client
// passes over the change of the session, which is the host's.
TEST_F(LanMenusTest, TheLobbysKeysLeadRoundItsControlsAndEnterOnReadyOrLaunchPressesIt)
{
	OpenLanMenu(1);
	Press(9);
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyLan"));
	ASSERT_EQ(FocusedId(), tarsk::NameCrc("Lst_Players"));
	const char* const Round[] = {"B_ReadyLaunch", "B_Manage", "L_Chat", "B_Send", "B_Back", "Lst_Players"};
	for (const char* Next : Round)
	{
		Press(9);
		EXPECT_EQ(FocusedId(), tarsk::NameCrc(Next)) << "Tab to " << Next;
	}
	// The round above ended on the players. Five steps back pass Back, send, the chat line and the
	// change of the session, and arrive at ready or launch.
	for (int i = 0; i < 5; ++i) Press(37);
	EXPECT_EQ(FocusedId(), tarsk::NameCrc("B_ReadyLaunch")) << "Left goes the other way round";
	Press(13);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_LobbyWait) << "the host alone waits for the other player";

	Manager()->MessageBox.Accept();
	EXPECT_EQ(FocusedId(), tarsk::NameCrc("B_ReadyLaunch")) << "the closed box gives the focus back";
	// Disabled by hand to get a client's situation in the host's own lobby.
	SetControlEnabled(RoomList().LobbyPage.Page, "B_Manage", false);
	// Puts the focus back on a known control, so the next Tab has the disabled button directly
	// ahead of it.
	SetFocusedControl(RoomList().LobbyPage.Page, static_cast<tarsk::InteractiveElement*>(FindChild(RoomList().LobbyPage.Page, "B_ReadyLaunch")), true);
	Press(9);
	EXPECT_EQ(FocusedId(), tarsk::NameCrc("L_Chat")) << "a disabled change of the session is passed over";
}

TEST_F(LanMenusTest, TheLobbysChatLineTakesTypingWhileFocusedAndSendsItOnce)
{
	OpenLanMenu(1);
	Click(RoomList().CreatePage, "B_LoadGame");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyLan"));
	CLobbyLanPage& Lobby = RoomList().LobbyPage;
	Manager()->SendTypedKey('x', 0, nullptr);
	EXPECT_EQ(Lobby.Typed.Len(), 0) << "the line takes typing only while it has the focus";
	auto* Line = static_cast<tarsk::InteractiveElement*>(FindChild(Lobby.Page, "L_Chat"));
	ASSERT_NE(Line, nullptr);
	Line->SetFocus();
	for (char C : std::string("ready?")) Manager()->SendTypedKey(static_cast<unsigned char>(C), 0, nullptr);
	EXPECT_EQ(Narrow(Lobby.Typed), "ready?");
	Click(Lobby, "B_Send");
	ASSERT_EQ(Partner.Inbox.size(), 1u) << "sent once to the other station";
	// The line carries the station's player name, AGENT, and not the profile's, which is DEFAULT.
	EXPECT_EQ(Partner.Inbox[0], std::u16string(u"\x02" u"AGENT:\x02ready?\n"));
	EXPECT_EQ(Lobby.Typed.Len(), 0);
	Click(Lobby, "B_Send");
	EXPECT_EQ(Partner.Inbox.size(), 1u) << "an empty line sends nothing";
	// Laid straight into the inbox; the page reads it in its own update, after the player's line
	// that is already shown.
	Here.Inbox.push_back(u"\x02" u"PARTNER:\x02yes\n");
	Lobby.OnPageUpdate(Lobby.Page, 0.1f);
	EXPECT_EQ(Lobby.Chat.GetText(), std::u16string(u"\x02" u"AGENT:\x02ready?\n\x02" u"PARTNER:\x02yes\n")) << "each line once, in order";
}

// The chat box's lines scroll with "Slider_chat", which each opening of the page puts back at its start.
TEST_F(LanMenusTest, TheLobbysChatBoxScrollsWithItsBarFromItsStartAtEachOpening)
{
	OpenLanMenu(1);
	Click(RoomList().CreatePage, "B_LoadGame");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyLan"));
	CLobbyLanPage& Lobby = RoomList().LobbyPage;
	tarsk::Element* Bar = FindChild(Lobby.Page, "Slider_chat");
	ASSERT_NE(Bar, nullptr) << "the package's lobby has the chat's scroll bar";
	auto* Knob = dynamic_cast<tarsk::SliderInstance*>(Bar->GetInstance());
	ASSERT_NE(Knob, nullptr);
	auto* Lines = static_cast<tarsk::TextInstance*>(Lobby.ChatBox->GetInstance());
	EXPECT_EQ(Lines->followedKnob, Knob);
	EXPECT_EQ(Knob->GetIntValue(), Knob->GetMinimum());
	Knob->SetIntValue(Knob->GetMaximum());
	// If the bar had no range, the check for its start below would pass without proving anything.
	ASSERT_NE(Knob->GetIntValue(), Knob->GetMinimum());
	// Calls the opening again on the page that is already open. It has to reset the knob and keep
	// the text following the same one.
	Lobby.OnPageOpened(Lobby.Page);
	EXPECT_EQ(Lines->followedKnob, Knob);
	EXPECT_EQ(Knob->GetIntValue(), Knob->GetMinimum()) << "back at its start";
}

TEST_F(LanMenusTest, TheHostsManagePageShowsTheSessionsValuesAndItsAcceptChangesTheSession)
{
	OpenLanMenu(1);
	Click(RoomList().CreatePage, "B_LoadGame");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyLan"));
	// Written behind the page's back, so a manage page that showed its own remembered value would
	// be caught.
	Net.Hosted.Difficulty = 3;  // changed since the page was filled
	CLobbyLanPage& Lobby = RoomList().LobbyPage;
	Click(Lobby, "B_Manage");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_ManageGame"));
	tarsk::ListInstance* Options = Lobby.ManagePage.Options.List;
	ASSERT_NE(Options, nullptr);
	ASSERT_EQ(Options->GetRowCount(), 3) << "mode, map and difficulty: no name, no password";
	EXPECT_EQ(Options->GetRow(2)->cells[1].text, u"HARD") << "the session's value, not the last one typed";
	Options->Select(2, true, false);
	Lobby.ManagePage.OnActivate(static_cast<tarsk::InteractiveElement*>(FindChild(Lobby.ManagePage.Page, "Lst_RoomOptions")));
	ASSERT_TRUE(Manager()->OptionPopup.IsOpen());
	// Popup rows count from 0 and difficulties from 1: row 1 is NORMAL, stored as 2, as HARD is
	// stored as 3.
	Manager()->OptionPopup.GetList()->Select(1, true, false);
	Manager()->OptionPopup.Accept();
	EXPECT_EQ(Options->GetRow(2)->cells[1].text, u"NORMAL");
	EXPECT_EQ(Net.Hosted.Difficulty, 3) << "nothing changes before the accept";
	Click(Lobby.ManagePage, "B_Accept");
	EXPECT_EQ(Net.Hosted.Difficulty, 2);
	EXPECT_EQ(Narrow(FString(Net.Hosted.Name)), "DEFAULT");
	EXPECT_TRUE(Manager()->IsPageOnTop("P_LobbyLan"));
}

TEST_F(LanMenusTest, TheJoinRowFindsTheHostsSessionAndJoiningItOpensTheLobby)
{
	// The helper's own assertions end only the helper; this wrapper makes a failure there end the
	// test as well.
	ASSERT_NO_FATAL_FAILURE(OpenRoomListOfThePartnersRoom());
	EXPECT_EQ(Here.Online, 0);
	// The pump brings the room into the list's data, the frame writes it into the rows on screen.
	// Both are needed before the rows can be read.
	Net.Pump();
	Frame();
	tarsk::ListInstance* List = FindList(PageNamed("online_PC", "P_MenuRoomListLan"), "Lst_Server");
	ASSERT_NE(List, nullptr);
	ASSERT_EQ(List->GetRowCount(), 1);
	EXPECT_EQ(List->GetRow(0)->text, u"PARTNER  THE COURTYARD");
	// Another session in its place: as many rows, other texts.
	const FNetSessionInfo Hosted = Net.Hosted;
	// The row count stays at one, so a page that rewrote its rows only on a changed count would
	// still show the old text. The new record has no known mission, hence UNKNOWN as its map.
	Net.Hosted = Room(u"OTHER", 0, 105);
	RoomList().Rooms.StartSearch();
	Net.Pump();
	Frame();
	ASSERT_EQ(List->GetRowCount(), 1);
	EXPECT_EQ(List->GetRow(0)->text, u"OTHER  UNKNOWN");
	// Puts the courtyard's room back before joining. A search has to be started each time, because
	// Pump answers only stations that asked.
	Net.Hosted = Hosted;
	RoomList().Rooms.StartSearch();
	Net.Pump();
	Frame();
	Press(13);
	EXPECT_EQ(Here.Role, 2);
	Net.Pump();
	Frame();
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyLan"));
	EXPECT_FALSE(RoomList().LobbyPage.Lobby.IsHost());
	ASSERT_EQ(RoomList().LobbyPage.Players->GetRowCount(), 2);
}

// What a played demo waits for on the way into a shared game: the joiner's list
// reports a room only once it shows one that can be joined, the host's lobby its
// partner only once he is in and ready; a page reports no state but its own, and
// a covered page none.
TEST_F(LanMenusTest, TheRoomListAndTheHostsLobbyReportTheStatesADemoWaitsFor)
{
	ASSERT_NO_FATAL_FAILURE(OpenRoomListOfThePartnersRoom());
	EXPECT_FALSE(Manager()->IsMenuStateReached(DEMOSTATE_RoomListed)) << "the search has not answered";
	Net.Pump();
	// The state follows what the player can see: a demo's key sent now would meet a list without
	// rows.
	EXPECT_FALSE(Manager()->IsMenuStateReached(DEMOSTATE_RoomListed)) << "found, but not shown yet";
	Frame();
	EXPECT_TRUE(Manager()->IsMenuStateReached(DEMOSTATE_RoomListed));
	EXPECT_FALSE(Manager()->IsMenuStateReached(DEMOSTATE_PartnerReady)) << "the list has no partner";
	EXPECT_FALSE(Manager()->IsMenuStateReached(DEMOSTATE_None));
	// Another program version's room is listed but cannot be joined.
	Net.Hosted = Room(u"OTHER", 0, 104);
	RoomList().Rooms.StartSearch();
	Net.Pump();
	Frame();
	ASSERT_EQ(RoomList().Rooms.GetRooms().size(), 1u);
	ASSERT_TRUE(RoomList().Rooms.GetRooms()[0].bDisabled);
	EXPECT_FALSE(Manager()->IsMenuStateReached(DEMOSTATE_RoomListed));
}

TEST_F(LanMenusTest, TheHostsLobbyReportsItsPartnerOnlyOnceHeIsInAndReady)
{
	OpenLanMenu(1);
	Press(9);
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyLan"));
	EXPECT_FALSE(Manager()->IsMenuStateReached(DEMOSTATE_PartnerReady)) << "alone";
	Partner.InitNetwork(0);
	// The partner acts through his station alone, without pages. His network was started as kind
	// 0, which must match the record or the join is refused.
	ASSERT_TRUE(Partner.JoinSession(Net.Hosted));
	Net.Pump();
	Frame();
	EXPECT_FALSE(Manager()->IsMenuStateReached(DEMOSTATE_PartnerReady)) << "in, not ready";
	// The launch pressed too early: its box covers the lobby, and the demo's keys would go to the box.
	Press(9);
	Press(13);
	ASSERT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_LobbyWait);
	// The partner's flag is up at once, so the state held back on the next line is due to the box
	// alone; closing it is enough to report him.
	Partner.SetReady(true, true);
	EXPECT_FALSE(Manager()->IsMenuStateReached(DEMOSTATE_PartnerReady)) << "covered by the box";
	Manager()->MessageBox.Accept();
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyLan"));
	EXPECT_TRUE(Manager()->IsMenuStateReached(DEMOSTATE_PartnerReady));
	EXPECT_FALSE(Manager()->IsMenuStateReached(DEMOSTATE_RoomListed)) << "the lobby lists no rooms";
}

} // namespace

// Back from a mission, the front end's first frame takes each player from the main menu into the lobby of his session.
class LanReturnTest : public LanMenusTest {
protected:
	void ReturnFromMission(bool bHost)
	{
		FTestStation& Hosting = bHost ? Here : Partner;
		// Both stations need a network first, since hosting and joining are refused without one.
		Here.InitNetwork(0);
		Partner.InitNetwork(0);
		FNetSessionInfo Record = Room(u"ROOM", 0, 105);
		Record.Mission = 10;
		ASSERT_TRUE(Hosting.HostSession(Record));
		if (!bHost)
		{
			ASSERT_TRUE(Here.JoinSession(Net.Hosted));
			Net.Pump();
			ASSERT_TRUE(Here.IsInSession());
		}
		// Left up as after a mission, so that the host's reset to not ready can be seen.
		Here.Own.Ready = true;
		Here.Role = bHost ? 1 : 2;
		// The code tells the front end in which part the player returns. The record is the one on
		// the wire, so the lobby opens on the session that is still running.
		Here.ChooseSession(Net.Hosted, bHost ? CHOSEN_HostReturns : CHOSEN_ClientReturns);
		// Nothing moves before the first frame; the change to the lobby belongs to the frame and
		// not to the choice of the session.
		ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuGameType"));
		Frame();
		EXPECT_TRUE(Manager()->IsPageOnTop("P_LobbyLan"));
		EXPECT_EQ(Here.Role, bHost ? 1 : 2);
		EXPECT_FALSE(Here.HasChosenSession()) << "the lobby takes the chosen session once";
		EXPECT_EQ(Here.Online, 0) << "the network the players played on is kept";
	}
	// The main menu, reached again later, stays on top.
	void BackToTheMainMenu()
	{
		// Closes the pages one by one down to the main menu. The limit of 8 ends the loop if the
		// menu never comes up, and the assertion then reports it.
		for (int i = 0; i < 8 && !Manager()->IsPageOnTop("P_MenuGameType"); ++i) Manager()->CloseTopPage();
		ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuGameType"));
		// With the chosen session already taken, further frames must not send the player into the
		// lobby again.
		Frame();
		Frame();
		EXPECT_TRUE(Manager()->IsPageOnTop("P_MenuGameType"));
	}
};

TEST_F(LanReturnTest, TheHostLandsInHisLobbyNotReady)
{
	ReturnFromMission(true);
	EXPECT_FALSE(Here.Own.Ready) << "the host starts over not ready";
	BackToTheMainMenu();
}

TEST_F(LanReturnTest, TheClientLandsInTheHostsLobby)
{
	ReturnFromMission(false);
	EXPECT_EQ(Net.Host, &Partner);
	BackToTheMainMenu();
}

TEST_F(LanReturnTest, WithoutAChosenSessionTheMainMenuStays)
{
	// Same frames as after a mission but with nothing chosen, which shows that the way into the
	// lobby hangs on the chosen session.
	Frame();
	Frame();
	EXPECT_TRUE(Manager()->IsPageOnTop("P_MenuGameType"));
}
