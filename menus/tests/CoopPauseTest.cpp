// The pause and game-over pages of a co-operative game over the network: the
// rows each role is offered, the ready flags that gate the host's choices,
// the lock-step events the choices post (and those they must not), the chat
// panel, and the return to the lobby both stations make.
#include "MenusTestSupport.h"

#include "menus/InGameMenusManager.h"
#include "menus/KeyboardControlsPage.h"

#include "engine/Level/PlayerInput.h"
#include "menus/LanSession.h"
#include "menus/OptionsManager.h"
#include "menus/PageUtilities.h"
#include "menus/PauseOnlinePage.h"

#include "engine/Client/UnViewport.h"
#include "engine/Input/InputKeys.h"
#include "engine/Input/UnInput.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"
#include "engine/Input/LockStepCommands.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/GameEngine.h"

#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/EPlayerInfo.h"
#include "platform/win32/Win32Layer.h"

#include "ui/AreaInstance.h"
#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Page.h"
#include "ui/ShapeInstances.h"

#include <cstring>
#include <string>
#include <vector>

namespace menustest {
namespace {

using tarsk::NameCrc;

// Both players' names as the session's records give them.
class FNamesBridge : public FEngineNetworkBridge
{
public:
	INT Ended = 0;
	BYTE GetLocalPlayerSlot() override { return 0; }
	void EndCoopSession() override { ++Ended; }
	// Gives Ada for the local player and Ben for the partner. FCoopSession::GetLocalPlayerInfo
	// also answers Ada, so both sources agree on the local name that captions and chat lines are
	// checked against.
	UBOOL GetSessionPlayerName(UBOOL Remote, FString& Name) override
	{
		Name = Remote ? TEXT("Ben") : TEXT("Ada");
		return 1;
	}
};

// The session of this station: its role, both ready flags, and the chat lines it sent.
class FCoopSession : public FLanSessionService
{
public:
	bool bMaster = true;
	// The page changes the local flag through SetReady or PublishLocalPlayer. The remote flag has
	// no setter here: a test writes it directly to play the partner's tick.
	bool bLocalReady = false, bRemoteReady = false;
	// Sent holds the lines that left this station, Inbox those still to be read from the partner,
	// and Published the keys of the latest PublishBindings call.
	std::vector<std::u16string> Sent, Inbox, Published;
	// Without a running network there is no session record to read.
	bool bNetwork = true;
	bool IsNetworkInitialized() override { return bNetwork; }
	void InitNetwork(INT) override {}
	bool IsInSession() override { return true; }
	bool IsSessionMaster() override { return bMaster; }
	bool FindSessions() override { return false; }
	void GetFoundSessions(std::vector<GameNet::FNetSessionInfo>&) override {}
	bool HostSession(const GameNet::FNetSessionInfo&) override { return false; }
	bool JoinSession(const GameNet::FNetSessionInfo&) override { return false; }
	void AddListener(GameNet::FNetSessionListener* L) override { Listeners.push_back(L); }
	// std::erase takes out each matching entry, so one call is enough even for a listener added
	// twice. The list does not own its listeners.
	void RemoveListener(GameNet::FNetSessionListener* L) override { std::erase(Listeners, L); }
	bool GetRemoteBindings(FString* Bindings, INT Count) override
	{
		// Before the partner has published, the caller gets false and its array is left as it was.
		// Otherwise the copy stops at the shorter of Count and Remote, and entries past that keep
		// their old values.
		if (Remote.empty()) return false;
		for (INT Key = 0; Key < Count && Key < static_cast<INT>(Remote.size()); ++Key) Bindings[Key] = FString(Remote[Key].c_str());
		return true;
	}
	std::vector<GameNet::FNetSessionListener*> Listeners;
	// What the partner's station published of his keys; empty before it published any.
	std::vector<std::u16string> Remote;
	bool GetSessionInfo(GameNet::FNetSessionInfo& Record) override
	{
		if (!bNetwork) return false;
		Record = Info;
		return true;
	}
	bool UpdateSessionDescription(const GameNet::FNetSessionInfo& Record) override
	{
		Info = Record;
		return true;
	}
	void GetPlayerList(std::vector<GameNet::FNetPlayerInfo>&) override {}
	bool GetLocalPlayerInfo(GameNet::FNetPlayerInfo& Out) override
	{
		// The record is cleared first, so the three letters written next are followed by a zero
		// that ends the name.
		Out = GameNet::FNetPlayerInfo{};
		Out.Name[0] = u'A';
		Out.Name[1] = u'd';
		Out.Name[2] = u'a';
		return true;
	}
	void SetReady(bool Ready, bool) override { bLocalReady = Ready; }
	bool IsPlayerReady(bool Remote) override { return Remote ? bRemoteReady : bLocalReady; }
	void PublishLocalPlayer(bool Ready, bool) override { bLocalReady = Ready; }
	DWORD GetSessionVersion() override { return 105; }
	bool HasChosenSession() override { return bChosen; }
	void ResetChosenSession() override
	{
		// The record in Chosen stays behind, but the flag and the code are reset, and
		// GetChosenSessionCode gives 0 as long as the flag is down.
		bChosen = false;
		ChosenCode = 0;
	}
	void ChooseSession(const GameNet::FNetSessionInfo& Record, INT Code) override
	{
		Chosen = Record;
		ChosenCode = Code;
		bChosen = true;
	}
	INT GetChosenSessionCode() override { return bChosen ? ChosenCode : 0; }
	GameNet::FNetSessionInfo Chosen;
	INT ChosenCode = 0;
	bool bChosen = false;
	void SendChatMessage(const std::u16string& Line) override { Sent.push_back(Line); }
	bool HasRemoteChatMessage() override { return !Inbox.empty(); }
	std::u16string PopChatMessage() override
	{
		// The oldest line comes out first. The inbox must not be empty here, so a caller has to
		// ask HasRemoteChatMessage before each pop.
		const std::u16string Line = Inbox.front();
		Inbox.erase(Inbox.begin());
		return Line;
	}
	void PublishBindings(const FString* Bindings, INT Count) override
	{
		// Each call replaces the earlier set, so afterwards the size of Published is the Count of
		// the latest call.
		Published.clear();
		for (INT Key = 0; Key < Count; ++Key) Published.push_back(std::u16string(*Bindings[Key]));
	}
	void SetSessionRole(INT) override {}
	void EndSession() override {}
	bool StartMultiplayerSession() override { return true; }
	bool PrepareLockStep(INT) override { return true; }
	GameNet::FNetSessionInfo Info{};
};

// Each posted event with its values.
class FPostedEvents : public FLockStepCommandChannel
{
public:
	struct FPost
	{
		INT Kind;
		std::vector<INT> Values;
		// Lets whole lists of posts be compared with one EXPECT_EQ, kind and values together.
		bool operator==(const FPost&) const = default;
	};
	std::vector<FPost> Posts;
	UBOOL IsLockStepActive() override { return 1; }
	void PostEvent(INT Kind, const BYTE* Payload, INT Size) override
	{
		// The payload is read as a row of four-byte integers, so 8 bytes become two values. The
		// copy goes through memcpy because a BYTE pointer promises no alignment for INT.
		FPost Post{Kind, std::vector<INT>(static_cast<size_t>(Size) / 4)};
		std::memcpy(Post.Values.data(), Payload, Post.Values.size() * 4);
		Posts.push_back(Post);
	}
};

// Puts doubles in the places the networked menus reach through globals: the player's controller,
// the network bridge, the session and the lock-step channel. SetUp remembers the controller,
// bridge and channel it replaces, a test builds the menus with Open, and TearDown destroys them
// before it puts the old ones back.
class CoopPauseTest : public MenusFixture {
protected:
	void SetUp() override
	{
		MenusFixture::SetUp();
		Player = static_cast<AEPlayerController*>(UObject::ConstructObject(AEPlayerController::StaticClass(), GTransientPackage));
		Player->PlayerInfo = static_cast<AEPlayerInfo*>(UObject::ConstructObject(AEPlayerInfo::StaticClass(), GTransientPackage));
		Id = Manager()->PlayerIndex;
		// The controller found under this id has to be fetched before the next line replaces it,
		// or TearDown would have nothing to put back.
		Old = viewport->LocalPlayers->FindController(Id);
		viewport->LocalPlayers->SetControllerWithId(0, Player, Id);
		Installed = appEngineServices().Network;
		appSetNetworkBridge(&Bridge);
		appSetLanSession(&Session);
		WasChannel = GLockStepCommands;
		GLockStepCommands = &Channel;
		// Both flags have to be up before Open, which requires the manager to come up networked.
		engine->CoopSession = engine->NetworkSession = 1;
	}
	void TearDown() override
	{
		// Null when the test has already destroyed its mission. Otherwise the menus go first,
		// while the session double is still installed, because the manager takes itself off the
		// session's listeners as it goes.
		if (Mission)
		{
			Mission->DestroyMenusManagers();
			delete Mission;
		}
		engine->CoopSession = engine->NetworkSession = 0;
		GLockStepCommands = WasChannel;
		appSetLanSession(nullptr);
		appSetNetworkBridge(Installed);
		// The old controller returns to its entry before Player is deleted, so the entry does not
		// point at a deleted object. PlayerInfo goes before Player because it is reached through
		// it.
		viewport->LocalPlayers->SetControllerWithId(0, Old, Id);
		delete Player->PlayerInfo;
		delete Player;
		MenusFixture::TearDown();
	}
	// The mission's menus for the host's station or the client's.
	void Open(bool bHost)
	{
		// The role is set before the menus are built, as the rows and rights of the pages depend
		// on it.
		Session.bMaster = bHost;
		Mission = OpenMission();
		ASSERT_NE(Mission, nullptr);
		InGame = Mission->Manager;
		ASSERT_NE(InGame, nullptr);
		ASSERT_TRUE(InGame->bNetworked);
		ASSERT_TRUE(Pause().bInitialised) << "the networked game has its pause page";
		EXPECT_EQ(InGame->PausePage.Page, nullptr) << "and not the solo one";
	}
	CPauseOnlinePage& Pause() const { return InGame->PauseOnlinePage; }
	CGameOverOnlinePage& Over() const { return InGame->GameOverOnlinePage; }
	// The pause event as the lock-step game hands it back.
	void SyncPause(INT Value)
	{
		// The second value is the one that matters to the tests: 1 opens the pause and 0 ends it.
		// The host's resume button posts the same shape, {0, 0}.
		INT Payload[2] = {0, Value};
		InGame->OnSyncEvent(SYNCEVENT_Pause, reinterpret_cast<const BYTE*>(Payload));
	}
	// One frame of 50 milliseconds, given in both units. Changes a test makes to the ready flags
	// or the chat inbox reach the page when a frame runs.
	void Frame() { InGame->Advance(50, 0.05f); }
	tarsk::InteractiveElement* Control(tarsk::Page* On, const char* Name) const
	{
		tarsk::Element* Found = FindChild(On, Name);
		return Found ? Found->AsInteractive() : nullptr;
	}
	void ChooseRow(CSessionChatPage& On, tarsk::ListInstance* List, int16_t Row)
	{
		// The row has to be selected before the list is activated, because the activation names
		// the list and not the row. Both pages call their list Lst_menu, so the helper serves
		// either one.
		List->Select(Row, true, false);
		On.OnActivate(Control(On.Page, "Lst_menu"));
	}
	std::u16string Caption(tarsk::Page* On, const char* Name) const
	{
		tarsk::Element* Found = FindChild(On, Name);
		// A missing control gives a marker text, so the comparison fails with something readable
		// instead of reading through a null pointer.
		return Found && Found->GetInstance() ? static_cast<tarsk::AreaInstance*>(Found->GetInstance())->label : u"<none>";
	}
	std::vector<INT> Kinds() const
	{
		std::vector<INT> Out;
		for (const auto& Post : Channel.Posts) Out.push_back(Post.Kind);
		return Out;
	}
	const std::vector<std::string>& Commands() const { return static_cast<UEngineTestController*>(viewport->Actor)->Commands; }

	FNamesBridge Bridge;
	FCoopSession Session;
	FPostedEvents Channel;
	FLockStepCommandChannel* WasChannel = nullptr;
	FEngineNetworkBridge* Installed = nullptr;
	AEPlayerController* Player = nullptr;
	UObject* Old = nullptr;
	BYTE Id = 0;
	UGHTarskInteractionSPGame* Mission = nullptr;
	CInGameMenusManager* InGame = nullptr;
};

TEST_F(CoopPauseTest, TheClientHasTwoRowsAndWaitsForTheHostWhoseRowsWaitForTheClient)
{
	Open(false);
	// Raised on purpose before the pause, so that the check below proves the pause lowered it.
	Session.bLocalReady = true;
	SyncPause(1);
	ASSERT_TRUE(Pause().IsShown());
	EXPECT_FALSE(Session.bLocalReady) << "the pause starts with the player not ready, whatever the lobby left";
	EXPECT_EQ(InGame->GetTopPage(), Pause().Page);
	EXPECT_EQ(Pause().List->GetRowCount(), 2);
	EXPECT_FALSE(Pause().ResumeButton->IsEnabled()) << "only the host resumes";
	EXPECT_EQ(Caption(Pause().Page, "B_ResumeGame"), u"WAITING FOR THE HOST");
	EXPECT_FALSE(Pause().RemoteReady->IsEnabled()) << "the partner's flag is shown, not set";
	// Escape never closes it.
	EXPECT_TRUE(Pause().OnEscape(nullptr));
	EXPECT_TRUE(Pause().IsShown());
	// Ticking ready publishes it; any row takes it back.
	Pause().LocalReady->SetChecked(true);
	// SetChecked changes the box; the activation is what gives the page the chance to publish the
	// new state and rewrite the caption.
	Pause().OnActivate(Pause().LocalReady);
	EXPECT_TRUE(Session.bLocalReady);
	EXPECT_EQ(Caption(Pause().Page, "B_LocalReady"), u"Ada is ready");
	ChooseRow(Pause(), Pause().List, CPauseOnlinePage::CLIENT_Settings);
	EXPECT_FALSE(Session.bLocalReady);
	EXPECT_FALSE(Pause().LocalReady->IsChecked());
	EXPECT_EQ(Caption(Pause().Page, "B_LocalReady"), u"Ada is not ready");
	EXPECT_TRUE(Channel.Posts.empty()) << "the client's resume and rows post nothing";
	// The button is disabled, but the call goes straight to the handler, so this shows that the
	// handler itself refuses the client.
	Pause().OnActivate(Pause().ResumeButton);
	EXPECT_TRUE(Channel.Posts.empty());
}

TEST_F(CoopPauseTest, TheHostsChoicesWaitForTheReadyPartnerAndGoOutAsEvents)
{
	Open(true);
	SyncPause(1);
	ASSERT_TRUE(Pause().IsShown());
	tarsk::ListInstance* List = Pause().List;
	ASSERT_EQ(List->GetRowCount(), 5);
	Frame();
	EXPECT_TRUE(List->GetRow(CPauseOnlinePage::HOST_Retry)->disabled);
	EXPECT_TRUE(List->GetRow(CPauseOnlinePage::HOST_QuickSave)->disabled);
	EXPECT_TRUE(List->GetRow(CPauseOnlinePage::HOST_QuickLoad)->disabled);
	EXPECT_FALSE(Pause().ResumeButton->IsEnabled());

	// Setting the flags changes nothing on screen yet; the page picks them up in the next Frame.
	Session.bRemoteReady = Session.bLocalReady = true;
	Frame();
	EXPECT_FALSE(List->GetRow(CPauseOnlinePage::HOST_Retry)->disabled) << "within a frame of the partner's tick";
	EXPECT_FALSE(List->GetRow(CPauseOnlinePage::HOST_QuickSave)->disabled);
	EXPECT_TRUE(List->GetRow(CPauseOnlinePage::HOST_QuickLoad)->disabled) << "no co-operative save was sent yet";
	EXPECT_TRUE(Pause().ResumeButton->IsEnabled());
	EXPECT_EQ(Caption(Pause().Page, "B_RemoteReady"), u"Ben is ready");
	// Loading has two conditions, the partner being ready and a co-operative save having been
	// made. The first already holds, so the next frame enables the row.
	InGame->bCoopSaveDone = true;
	Frame();
	EXPECT_FALSE(List->GetRow(CPauseOnlinePage::HOST_QuickLoad)->disabled);

	// The save needs both controllers' leave: the partner's controller is missing here.
	ChooseRow(Pause(), List, CPauseOnlinePage::HOST_QuickSave);
	// The row is enabled and both players are ready, yet the save is refused when chosen: the
	// player is told and no event goes out.
	EXPECT_EQ(InGame->MessageBox.CurrentId(), MSGBOX_SaveFailed);
	EXPECT_TRUE(Channel.Posts.empty());
	InGame->MessageBox.Accept();

	ChooseRow(Pause(), List, CPauseOnlinePage::HOST_Retry);
	ASSERT_EQ(InGame->MessageBox.CurrentId(), MSGBOX_CoopRetry);
	// The host is asked before a retry goes out. Cancelling leaves the page open, so the same row
	// can be chosen again below.
	InGame->MessageBox.Cancel();
	EXPECT_TRUE(Channel.Posts.empty()) << "a cancelled box sends nothing";
	ChooseRow(Pause(), List, CPauseOnlinePage::HOST_Retry);
	InGame->MessageBox.Accept();
	ChooseRow(Pause(), List, CPauseOnlinePage::HOST_QuickLoad);
	InGame->MessageBox.Accept();
	Pause().OnActivate(Pause().ResumeButton);
	// Retry and quick load share one kind of event and differ by their value: 0 for the retry, 1
	// for the load. Resume comes last and needs no box.
	const std::vector<FPostedEvents::FPost> Expected{{SYNCEVENT_RetryMission, {0}}, {SYNCEVENT_RetryMission, {1}}, {SYNCEVENT_Pause, {0, 0}}};
	EXPECT_EQ(Channel.Posts, Expected);

	// The partner stepped away after all: the accepted retry only tells the host to wait.
	Channel.Posts.clear();
	Session.bRemoteReady = false;
	// Calling the handler directly plays the moment when the partner withdraws between the opening
	// of the box and its acceptance. Readiness is therefore checked again on acceptance, not just
	// when the row is chosen.
	Pause().OnMessageBoxAccept(MSGBOX_CoopRetry);
	EXPECT_TRUE(Channel.Posts.empty());
	EXPECT_EQ(InGame->MessageBox.CurrentId(), MSGBOX_CoopRetry) << "the wait box";
	InGame->MessageBox.Accept();

	// The settings row takes the host's own ready flag back.
	ChooseRow(Pause(), List, CPauseOnlinePage::HOST_Settings);
	EXPECT_FALSE(Session.bLocalReady);

	// The resume event closes the page on both stations, the players ready again.
	SyncPause(0);
	EXPECT_FALSE(Pause().IsShown());
	// The settings row had lowered this flag just above, so it is the resume event that raises it.
	EXPECT_TRUE(Session.bLocalReady);
	EXPECT_NE(InGame->GetTopPage(), Pause().Page);
}

TEST_F(CoopPauseTest, EitherPlayersAcceptedQuitTakesBothToTheLobby)
{
	for (bool bHost : {true, false})
	{
		SCOPED_TRACE(bHost ? "host" : "client");
		Open(bHost);
		SyncPause(1);
		// The row to pick depends on the role, because the host's list has five rows and the
		// client's two, and the quit sits at a different place in each.
		ChooseRow(Pause(), Pause().List, static_cast<int16_t>(bHost ? INT(CPauseOnlinePage::HOST_QuitLobby) : INT(CPauseOnlinePage::CLIENT_QuitLobby)));
		ASSERT_EQ(InGame->MessageBox.CurrentId(), MSGBOX_CoopQuitLobby);
		InGame->MessageBox.Cancel();
		EXPECT_TRUE(Channel.Posts.empty());
		ChooseRow(Pause(), Pause().List, static_cast<int16_t>(bHost ? INT(CPauseOnlinePage::HOST_QuitLobby) : INT(CPauseOnlinePage::CLIENT_QuitLobby)));
		InGame->MessageBox.Accept();
		// No ready flag was raised in this test, so unlike the retry the quit does not wait for
		// the partner. The cancelled box before it added no event.
		EXPECT_EQ(Kinds(), std::vector<INT>{SYNCEVENT_ReturnToLobby});
		// The channel belongs to the fixture and outlives the mission, so the second pass would
		// otherwise find the event of the first.
		Channel.Posts.clear();
		Mission->DestroyMenusManagers();
		delete Mission;
		// TearDown deletes whatever Mission points to; clearing it prevents a second deletion, and
		// Open then sets it again in the next pass.
		Mission = nullptr;
	}
}

TEST_F(CoopPauseTest, TheReturnToTheLobbyKeepsTheNextMissionAndLeavesThePlayerNotReady)
{
	Open(true);
	Session.bLocalReady = true;
	Session.Info.Mission = 3;
	const INT Next = 7;
	// The payload is a single integer, the mission the lobby should offer next. The session's
	// record goes from 3 to 7, and the chosen session handed to the front end carries the 7 as
	// well.
	InGame->OnSyncEvent(SYNCEVENT_ReturnToLobby, reinterpret_cast<const BYTE*>(&Next));
	EXPECT_EQ(Session.Info.Mission, 7) << "the lobby offers the next mission";
	EXPECT_FALSE(Session.bLocalReady);
	EXPECT_EQ(Bridge.Ended, 1) << "the lock-step game ends";
	ASSERT_FALSE(Commands().empty());
	EXPECT_EQ(Commands().back(), "TRAVEL MAPNAME=menu?MENUPAGE=4");
	ASSERT_TRUE(Session.bChosen) << "the front end is told to take the players back into their lobby";
	EXPECT_EQ(Session.Chosen.Mission, 7);
	EXPECT_EQ(Session.ChosenCode, CHOSEN_HostReturns) << "the host's own lobby";
	// Zero stands for no mission. Sent to the same manager after the 7, it must leave that 7 in
	// place.
	const INT None = 0;
	InGame->OnSyncEvent(SYNCEVENT_ReturnToLobby, reinterpret_cast<const BYTE*>(&None));
	EXPECT_EQ(Session.Info.Mission, 7) << "no mission named keeps the session's";
}

TEST_F(CoopPauseTest, WithoutARunningNetworkTheLobbyToReturnToIsMadeFromTheMissionPlayed)
{
	auto* Map = new FStartMap;
	Map->Identity = 12;
	appStartMapList().Maps.AddItem(Map);
	const INT WasCurrent = appStartMapList().CurrentMap;
	// Points the current map at the entry just added, which is the last one, so the mission played
	// has the identity 12.
	appStartMapList().CurrentMap = appStartMapList().Maps.Num() - 1;
	auto* Info = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), GTransientPackage));
	Info->MissionMode = 2;
	Info->MissionDifficulty = 3;
	Info->MissionFlags |= LIM_FriendlyFire;
	// The mode, difficulty and friendly fire of the lobby are taken from here, so it has to be
	// linked before the return event arrives.
	Player->LevelInfo = Info;
	Open(false);
	// Taken down after Open, so the menus start with a session record and find none when the event
	// comes.
	Session.bNetwork = false;
	const INT None = 0;
	InGame->OnSyncEvent(SYNCEVENT_ReturnToLobby, reinterpret_cast<const BYTE*>(&None));
	ASSERT_TRUE(Session.bChosen) << "the front end still takes the players to a lobby";
	// This station was opened as the client and still gets the code of a returning host, since no
	// session is left to rejoin.
	EXPECT_EQ(Session.ChosenCode, CHOSEN_HostReturns);
	EXPECT_EQ(Session.Chosen.Mission, 12) << "the mission played";
	EXPECT_EQ(Session.Chosen.Mode, 2);
	EXPECT_EQ(Session.Chosen.Difficulty, 3);
	EXPECT_EQ(Session.Chosen.FriendlyFire, 1);
	// Unlinked before the deletion, because Player lives on until TearDown.
	Player->LevelInfo = nullptr;
	delete Info;
	// The index is put back before the added map is taken off the list, so it does not point past
	// the end. The map is deleted last, once the list no longer holds it.
	appStartMapList().CurrentMap = WasCurrent;
	appStartMapList().Maps.Remove(appStartMapList().Maps.Num() - 1);
	delete Map;
}

TEST_F(CoopPauseTest, ThePartnersPublishedKeysDriveHisControllerHere)
{
	auto* Partner = static_cast<AEPlayerController*>(UObject::ConstructObject(AEPlayerController::StaticClass(), GTransientPackage));
	Partner->bRemotePartner = 1;
	auto* Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
	// An old binding on a key the partner published as empty. It has to disappear when the mission
	// opens, which shows that his whole table is taken over and not just the keys that have a
	// command.
	Input->Bindings[67] = TEXT("Duck");
	const BYTE Entry = viewport->LocalPlayers->AddEntry();
	viewport->LocalPlayers->SetControllerWithId(Entry, Partner, static_cast<BYTE>(Id + 1));
	viewport->LocalPlayers->SetInput(Entry, Input);
	// A full table of empty names, one for each bindable code, so that an empty entry counts as
	// published. An empty vector would mean that nothing was published at all.
	Session.Remote.assign(NUM_BINDABLE_CODES, u"");
	Session.Remote[65] = u"Fire";
	Open(true);
	EXPECT_EQ(std::u16string(*Input->Bindings[65]), u"Fire") << "the keys he had published when the mission opened";
	EXPECT_EQ(Input->Bindings[67].Len(), 0) << "all of his keys are his station's";
	ASSERT_EQ(Session.Listeners.size(), 1u) << "only the local player's manager listens";
	Session.Remote[65] = u"Jump";
	Session.Remote[66] = u"Use";
	// Plays the network's notice of new keys; the manager then reads the table again through
	// GetRemoteBindings.
	Session.Listeners[0]->OnBindingsChanged();
	EXPECT_EQ(std::u16string(*Input->Bindings[65]), u"Jump");
	EXPECT_EQ(std::u16string(*Input->Bindings[66]), u"Use");
	// GetRemoteBindings now returns false, and the bindings read earlier have to stay.
	Session.Remote.clear();
	Session.Listeners[0]->OnBindingsChanged();
	EXPECT_EQ(std::u16string(*Input->Bindings[65]), u"Jump") << "a station that published nothing takes none of his keys away";
	// Destroyed here and not in TearDown, so that the listener list can be checked and the
	// partner's objects deleted with no manager left to use them.
	Mission->DestroyMenusManagers();
	delete Mission;
	Mission = nullptr;
	EXPECT_TRUE(Session.Listeners.empty()) << "the manager stops listening when it goes";
	// The entry lets go of the controller and the input before they are deleted below.
	viewport->LocalPlayers->SetControllerWithId(Entry, nullptr, static_cast<BYTE>(Id + 1));
	viewport->LocalPlayers->SetInput(Entry, nullptr);
	delete Input;
	delete Partner;
}

// The game's controller that keeps the names of the events its script is sent.
class AEscapeRecorder : public AEPlayerController
{
	DECLARE_CLASS(AEscapeRecorder, AEPlayerController, 0, MenusTest)
public:
	std::vector<std::string> Events;
	// Keeps the name and does not pass the event on to the base class, so the test sees what was
	// sent without the base class acting on it.
	void DeliverEvent(FName Event, void*) override { Events.push_back(plat::ToUtf8(*Event)); }
};
IMPLEMENT_CLASS(AEscapeRecorder)

TEST_F(CoopPauseTest, ThePartnerLeavingLetsGoOfTheViewInPlayAndEndsTheSessionHere)
{
	auto* Recorder = static_cast<AEscapeRecorder*>(UObject::ConstructObject(AEscapeRecorder::StaticClass(), GTransientPackage));
	auto* Info = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), GTransientPackage));
	Info->SetBegunPlay(1);
	Recorder->LevelInfo = Info;
	// Takes the place of Player under the same id, and does so before Open so that the manager
	// finds the recorder as its controller.
	viewport->LocalPlayers->SetControllerWithId(0, Recorder, Id);
	Open(true);
	ASSERT_EQ(Session.Listeners.size(), 1u);
	struct FCase
	{
		const char* What;
		INT Before;
		bool bEscapes;
	} Cases[] = {
		{"in play", CInGameMenusManager::TRAVEL_Active, true},
		{"while leaving already", CInGameMenusManager::TRAVEL_Leaving, false},
		{"with the session lost already", CInGameMenusManager::TRAVEL_SessionLost, false},
	};
	for (const FCase& C : Cases)
	{
		Recorder->Events.clear();
		// The state is forced before each notice because the notice itself leaves the manager at
		// TRAVEL_SessionLost, which would otherwise be the start of the next case.
		InGame->TravelState = C.Before;
		Session.Listeners[0]->OnPlayerLeft(GameNet::FNetPlayerInfo());
		// The view is released once, on leaving play. In the two other cases the notice still ends
		// in the lost session but sends the controller nothing.
		EXPECT_EQ(Recorder->Events, C.bEscapes ? std::vector<std::string>{"EscapeView"} : std::vector<std::string>()) << C.What;
		EXPECT_EQ(InGame->TravelState, CInGameMenusManager::TRAVEL_SessionLost) << C.What;
	}
	Mission->DestroyMenusManagers();
	delete Mission;
	Mission = nullptr;
	// Player goes back under the id before the recorder is deleted, so the entry holds a live
	// controller when TearDown runs.
	viewport->LocalPlayers->SetControllerWithId(0, Player, Id);
	delete Recorder;
	delete Info;
}

TEST_F(CoopPauseTest, ThePauseChatSendsTheTypedLineOnceAndShowsThePartnersLines)
{
	Open(false);
	SyncPause(1);
	tarsk::InteractiveElement* Edit = Control(Pause().Page, "L_Chat");
	ASSERT_NE(Edit, nullptr);
	Pause().OnActivate(Control(Pause().Page, "B_Send"));
	EXPECT_TRUE(Session.Sent.empty()) << "an empty line sends nothing";
	// Typed keys go to the focused control, so without this the line would stay empty.
	Edit->SetFocus();
	// The string holds a control character after "hi". It must not reach the line, so the caption
	// reads "hi there".
	for (char C : std::string("hi\x01 there")) InGame->SendTypedKey(static_cast<unsigned char>(C), 0, nullptr);
	EXPECT_EQ(Caption(Pause().Page, "L_Chat"), u"hi there");
	Pause().OnActivate(Control(Pause().Page, "B_Send"));
	ASSERT_EQ(Session.Sent.size(), 1u);
	// The name and its colon stand between two \x02 marks, then comes the line and a newline. The
	// literal is split after the first mark because a hex escape takes in all hex digits that
	// follow, and the A of Ada is one.
	EXPECT_EQ(Session.Sent[0], std::u16string(u"\x02" u"Ada:\x02hi there\n"));
	EXPECT_EQ(Caption(Pause().Page, "L_Chat"), u"") << "the line empties";
	Session.Inbox.push_back(u"\x02" u"Ben:\x02" u"ok\n");
	Frame();
	tarsk::Element* Box = FindChild(Pause().Page, "L_ChatBox");
	// The box keeps the lines in the order they came: the player's own, shown as it was sent, then
	// the partner's, which the frame took from the inbox.
	EXPECT_EQ(static_cast<tarsk::TextInstance*>(Box->GetInstance())->text, std::u16string(u"\x02" u"Ada:\x02hi there\n\x02" u"Ben:\x02ok\n"));
}

TEST_F(CoopPauseTest, TheGameOverPageSendsTheHostsRetryAtOnceAndTheQuitAfterItsBox)
{
	Open(true);
	ASSERT_TRUE(Over().bInitialised);
	ASSERT_TRUE(Over().Show(true));
	EXPECT_EQ(InGame->GetTopPage(), Over().Page);
	EXPECT_EQ(InGame->PauseFromPartner, 1);
	ASSERT_EQ(Over().List->GetRowCount(), 3);
	EXPECT_TRUE(Over().List->GetRow(CGameOverOnlinePage::HOST_QuickLoad)->disabled) << "no co-operative save yet";
	EXPECT_TRUE(Over().OnEscape(nullptr));
	EXPECT_EQ(InGame->GetTopPage(), Over().Page) << "Escape does not close it";
	// Both ready flags are still down, so this retry would be held back on the pause page. The
	// quit chosen right after it adds no event until its box is accepted.
	ChooseRow(Over(), Over().List, CGameOverOnlinePage::HOST_Retry);
	ChooseRow(Over(), Over().List, CGameOverOnlinePage::HOST_QuitLobby);
	EXPECT_EQ(Kinds(), std::vector<INT>{SYNCEVENT_RetryMission}) << "the retry at once, without a ready check; the quit waits for its box";
	InGame->MessageBox.Accept();
	EXPECT_EQ(Kinds(), (std::vector<INT>{SYNCEVENT_RetryMission, SYNCEVENT_ReturnToLobby}));
	Over().Close();
	EXPECT_NE(InGame->GetTopPage(), Over().Page);
}

// Either player's settings row opens the settings over the pause: the keys
// first, the display settings out of reach (both stations play one picture),
// the player no longer ready, and the keys he saves sent to the partner's
// station, which plays him. The pause's end takes the settings with it.
TEST_F(CoopPauseTest, TheSettingsRowOpensTheKeysAndTheSavedKeysGoToThePartner)
{
	UInput* Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
	// The page saves the keys into this input, which lets the test compare them with what was
	// published.
	viewport->LocalPlayers->SetInput(0, Input);
	// The settings group needs a screen size to offer, though a network game never shows it.
	UMenusModesDevice::Modes.Empty();
	UMenusModesDevice::Modes.AddItem(FString(TEXT("800x600@60")));
	auto* Device = static_cast<UMenusModesDevice*>(UObject::ConstructObject(UMenusModesDevice::StaticClass(), GTransientPackage));
	viewport->RenderDevice = Device;
	const struct { bool bHost; int16_t Row; bool bResume; } Cases[] = {
	    {true, CPauseOnlinePage::HOST_Settings, true}, {false, CPauseOnlinePage::CLIENT_Settings, true}, {true, CPauseOnlinePage::HOST_Settings, false}};
	// The third case repeats the host's but leaves the pause with Close instead of the resume
	// event, as both ways have to take the settings away.
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(std::string(C.bHost ? "host" : "client") + (C.bResume ? ", resumed" : ", left"));
		Open(C.bHost);
		SyncPause(1);
		// Emptied in each pass, so that MoveForward on W can only come from the reset and save of
		// this pass and not from the one before.
		for (INT Key = 0; Key < NUM_BINDABLE_CODES; ++Key) Input->Bindings[Key].Empty();
		Pause().LocalReady->SetChecked(true);
		Pause().OnActivate(Pause().LocalReady);
		ASSERT_TRUE(Session.bLocalReady);
		ChooseRow(Pause(), Pause().List, C.Row);
		Frame();
		EXPECT_FALSE(Session.bLocalReady) << "the partner sees him not ready while he is in the settings";
		ASSERT_TRUE(InGame->IsPageOnTop("P_Controls_keyboard")) << "the keys come first";
		COptionsManager& Settings = *InGame->GetSettings();
		CKeyboardControlsPage& Keys = *Settings.KeyboardPage;
		EXPECT_FALSE(FindChild(Keys.Page, "B_Display")->AsInteractive()->IsEnabled());
		// The tab is disabled, but the handler is called directly, so the handler has to refuse it
		// as well.
		Keys.OnActivate(Control(Keys.Page, "B_Display"));
		EXPECT_TRUE(InGame->IsPageOnTop("P_Controls_keyboard")) << "the display tab leads nowhere";

		Keys.OnActivate(Control(Keys.Page, "B_Reset"));
		EXPECT_TRUE(Session.Published.empty()) << "nothing goes out before the save";
		Keys.OnActivate(Control(Keys.Page, "B_Save"));
		// The whole table goes out, keys without a command included, so the partner's station can
		// replace all it had.
		ASSERT_EQ(Session.Published.size(), size_t(NUM_BINDABLE_CODES));
		EXPECT_EQ(Session.Published[INT('W')], u"MoveForward");
		EXPECT_EQ(std::u16string(*Input->Bindings[INT('W')]), u"MoveForward") << "and they are his own keys";
		// The keys are his alone; his mouse moves his controller on both stations.
		const UPlayerInput* Mouse = InGame->GetPlayerOptions();
		ASSERT_NE(Mouse, nullptr);
		// The event carries the player's slot, the inverted mouse as 0 or 1, and the sensitivity
		// cut to a whole number. The partner's station needs the slot to tell whose controller the
		// values belong to.
		EXPECT_EQ(Channel.Posts, std::vector<FPostedEvents::FPost>({{SYNCEVENT_PartnerOptions,
		    {InGame->LocalSlot(), static_cast<INT>(Mouse->bInvertMouseUp), static_cast<INT>(Mouse->MouseSensitivity)}}}))
		    << "the mouse settings are the only lock-step event of the settings";
		Channel.Posts.clear();

		Keys.OnActivate(Control(Keys.Page, "B_Back"));
		Frame();
		EXPECT_EQ(InGame->GetTopPage(), Pause().Page) << "back to the pause";
		EXPECT_TRUE(Pause().IsShown());
		EXPECT_FALSE(Pause().LocalReady->IsChecked());
		EXPECT_EQ(Caption(Pause().Page, "B_LocalReady"), u"Ada is not ready");
		// The settings are opened a second time so that the pause ends while they lie over it,
		// which is the case the next checks are about.
		ChooseRow(Pause(), Pause().List, C.Row);
		ASSERT_TRUE(InGame->IsPageOnTop("P_Controls_keyboard"));
		if (C.bResume) SyncPause(0);
		else Pause().Close();
		EXPECT_FALSE(Pause().IsShown());
		EXPECT_FALSE(Settings.IsAnyShown());
		EXPECT_NE(InGame->GetTopPage(), Pause().Page);
		// Session and Channel are shared by the three cases. Left as they are, the published keys
		// would fail the next pass at its check that nothing goes out before the save.
		Session.Published.clear();
		Channel.Posts.clear();
		Mission->DestroyMenusManagers();
		delete Mission;
		Mission = nullptr;
	}
	EXPECT_TRUE(Device->Commands.empty()) << "nor is the screen touched";
	// The viewport drops the device before it is deleted, and the player's entry drops its input
	// in the same way below.
	viewport->RenderDevice = nullptr;
	delete Device;
	viewport->LocalPlayers->SetInput(0, nullptr);
	delete Input;
}

}  // namespace
}  // namespace menustest
