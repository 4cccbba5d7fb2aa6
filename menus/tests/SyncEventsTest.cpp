// The lock-step game's events as a mission's menus act on them, alike on both
// stations: the shared pause, the exit question, a player who leaves or quits,
// the partner's options; and only the event message reaches the manager.
#include "MenusTestSupport.h"

#include "menus/InGameMenusManager.h"

#include "engine/Level/PlayerInput.h"
#include "menus/MessageBox.h"

#include "core/Base/CoreGlobals.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/LockStepCommands.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/GameEngine.h"

#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/EPlayerInfo.h"

#include <cstring>

namespace menustest {
namespace {

// The session as the menus see it: this station's slot, and what they ask of it.
class FSessionBridge : public FEngineNetworkBridge
{
public:
	// Slot 1 makes events that carry 1 speak of this station's player and events that carry 2 of
	// the partner. The networked test sets it to 2 so that the posted payloads must show 2.
	BYTE Slot = 1;
	INT Ended = 0;
	std::vector<UBOOL> Resets;
	std::vector<INT> Pauses;
	BYTE GetLocalPlayerSlot() override { return Slot; }
	// A pause asked for in a networked game arrives here and not in the command channel, so Pauses
	// and the channel's Posts are counted apart.
	void PostSyncEvent3(INT Value) override { Pauses.push_back(Value); }
	void EndCoopSession() override { ++Ended; }
	void ResetNetwork(UBOOL Flag) override { Resets.push_back(Flag); }
};

// The events the menus post, as the lock-step game would carry them.
class FRecordingChannel : public FLockStepCommandChannel
{
public:
	struct FPost
	{
		INT Kind;
		INT First, Second;
	};
	std::vector<FPost> Posts;
	// Reports a running lock-step game, so a menu that asks is told its events can be carried.
	UBOOL IsLockStepActive() override { return 1; }
	void PostEvent(INT Kind, const BYTE* Payload, INT Size) override
	{
		FPost Post{Kind, 0, 0};
		// A payload shorter than eight bytes leaves First and Second at zero. The expected 2, 0 of
		// a quitting player therefore needs a payload of at least eight bytes.
		if (Size >= 8)
		{
			std::memcpy(&Post.First, Payload, 4);
			std::memcpy(&Post.Second, Payload + 4, 4);
		}
		Posts.push_back(Post);
	}
};

// An event's payload as the bridge delivers it: little-endian values in a zeroed block.
struct FPayload
{
	// Offsets that a test does not fill read as zero. The options event built from offsets 0 and 4
	// alone thus carries the value 0 at offset 8. The last offset with room for an INT is 20.
	BYTE Bytes[24] = {};
	// Returns the block itself so that calls chain. A temporary's Bytes live until the end of the
	// full expression, long enough for the call they are passed to; a payload used by several
	// statements needs a named copy.
	FPayload& Int(INT Offset, INT Value)
	{
		std::memcpy(Bytes + Offset, &Value, sizeof Value);
		return *this;
	}
	// Writes 16 bits at offset 0. The two bytes after them stay zero, so a little-endian reader of
	// 16 or 32 bits gets the same slot number.
	FPayload& Slot(_WORD Value)
	{
		std::memcpy(Bytes, &Value, sizeof Value);
		return *this;
	}
};

// Opens a mission with a fresh controller in the local player's entry and a recording bridge in
// place of the installed one. Both go in before the menus are made and come out after the menus
// are destroyed, so the menus never outlive what they work with.
class SyncEventsTest : public MenusFixture {
protected:
	void SetUp() override
	{
		MenusFixture::SetUp();
		Player = static_cast<AEPlayerController*>(UObject::ConstructObject(AEPlayerController::StaticClass(), GTransientPackage));
		Player->PlayerInfo = static_cast<AEPlayerInfo*>(UObject::ConstructObject(AEPlayerInfo::StaticClass(), GTransientPackage));
		Id = Manager()->PlayerIndex;
		// The earlier controller is looked up by the manager's player index, and the new one takes
		// entry 0 under that same id. TearDown uses the saved pair to put the table back.
		Old = viewport->LocalPlayers->FindController(Id);
		viewport->LocalPlayers->SetControllerWithId(0, Player, Id);
		// The bridge the program installed comes back after the test: later tests go through it.
		Installed = appEngineServices().Network;
		appSetNetworkBridge(&Bridge);
		Mission = OpenMission();
		ASSERT_NE(Mission, nullptr);
		ASSERT_NE(Mission->Manager, nullptr);
		InGame = Mission->Manager;
	}
	void TearDown() override
	{
		// TearDown also runs after a fatal failure in SetUp, when the mission may still be null.
		if (Mission)
		{
			Mission->DestroyMenusManagers();
			delete Mission;
		}
		appSetNetworkBridge(Installed);
		viewport->LocalPlayers->SetControllerWithId(0, Old, Id);
		delete Player->PlayerInfo;
		// The settings object exists only once something has asked for it or a partner's options
		// have arrived; deleting null does nothing. A test that deletes it itself must null the
		// pointer, or it would be deleted twice here.
		delete Player->InputOptions;
		delete Player;
		MenusFixture::TearDown();
	}
	bool Ignoring() const { return (Player->ControllerFlags & PCF_IgnoreInput) != 0; }
	// This is the live list, which grows as commands are issued, so a test that looks for a new
	// command must note the size beforehand.
	const std::vector<std::string>& Commands() const { return static_cast<UEngineTestController*>(viewport->Actor)->Commands; }

	FSessionBridge Bridge;
	AEPlayerController* Player = nullptr;
	UObject* Old = nullptr;
	FEngineNetworkBridge* Installed = nullptr;
	BYTE Id = 0;
	UGHTarskInteractionSPGame* Mission = nullptr;
	CInGameMenusManager* InGame = nullptr;
};

TEST_F(SyncEventsTest, OnlyTheEventMessageOfTheControllersMenusReachesTheManager)
{
	// The first value opens the question with 1 and closes it with 0; the second is the slot of
	// the station that asked. Slot 2 is not this station's here, yet the box opens.
	const FPayload Open = FPayload().Int(0, 1).Int(4, 2);
	EXPECT_FALSE(Mission->SendSyncEvent(Player, 24, SYNCEVENT_ExitQuestion, Open.Bytes)) << "another message";
	EXPECT_FALSE(Ignoring());
	EXPECT_TRUE(Mission->SendSyncEvent(Player, UGameEngine::LOCKSTEP_SYNC_EVENT_MESSAGE, SYNCEVENT_ExitQuestion, Open.Bytes));
	EXPECT_TRUE(Ignoring());
	EXPECT_EQ(InGame->MessageBox.CurrentId(), MSGBOX_InGameConfirmExit);
	// Kinds the menus leave alone change nothing.
	for (INT Kind : {0, 10, 12, 14, 200}) EXPECT_FALSE(InGame->OnSyncEvent(Kind, Open.Bytes)) << Kind;
	EXPECT_EQ(InGame->MessageBox.CurrentId(), MSGBOX_InGameConfirmExit);
}

// The value at offset 4 decides: 1 pauses, 0 goes on, and a missing payload counts as a pause. The
// steps share one manager, so each starts from the page state the step before it left.
TEST_F(SyncEventsTest, ThePauseEventOpensAndClosesThePausePageUnlessPauseIsBlocked)
{
	ASSERT_NE(InGame->PausePage.Page, nullptr);
	const struct
	{
		const char* What;
		bool Block, PayloadGiven;
		INT Value;
		bool Shown;
		INT FromPartner;
	} Steps[] = {
		{"a pause request", false, true, 1, true, 1},
		{"the partner goes on", false, true, 0, false, 0},
		{"blocked: no pause", true, true, 1, false, 0},
		{"no payload pauses", false, false, 0, true, 1},
		{"goes on again", false, true, 0, false, 0},
	};
	for (const auto& S : Steps)
	{
		InGame->bBlockPause = S.Block;
		const FPayload P = FPayload().Int(0, 2).Int(4, S.Value);
		// A blocked pause still returns true: the event is taken although the page stays closed
		// and PauseFromPartner stays 0.
		EXPECT_TRUE(InGame->OnSyncEvent(SYNCEVENT_Pause, S.PayloadGiven ? P.Bytes : nullptr)) << S.What;
		EXPECT_EQ(InGame->PausePage.IsShown(), S.Shown) << S.What;
		EXPECT_EQ(InGame->PauseFromPartner, S.FromPartner) << S.What;
	}
}

TEST_F(SyncEventsTest, GoingOnFromAPauseAnswersTheOpenExitQuestion)
{
	InGame->OnSyncEvent(SYNCEVENT_ExitQuestion, FPayload().Int(0, 1).Int(4, 1).Bytes);
	ASSERT_EQ(InGame->MessageBox.CurrentId(), MSGBOX_InGameConfirmExit);
	InGame->OnSyncEvent(SYNCEVENT_Pause, FPayload().Int(0, 2).Int(4, 0).Bytes);
	EXPECT_NE(InGame->MessageBox.CurrentId(), MSGBOX_InGameConfirmExit);
	// The current box alone would not show a question still waiting in the queue, so the queue is
	// checked too.
	EXPECT_FALSE(InGame->IsMessageBoxQueued(MSGBOX_InGameConfirmExit));
}

TEST_F(SyncEventsTest, TheExitQuestionHoldsBothPlayersAndAsksOnlyTheOneAtThisStation)
{
	for (BYTE Partner : {0, 1})
	{
		Player->bRemotePartner = Partner;
		InGame->OnSyncEvent(SYNCEVENT_ExitQuestion, FPayload().Int(0, 1).Int(4, 1).Bytes);
		EXPECT_TRUE(Ignoring()) << int(Partner);
		EXPECT_EQ(InGame->IsMessageBoxQueued(MSGBOX_InGameConfirmExit), Partner == 0) << int(Partner);
		// Removes the box without answering it. A box left over from the first pass would make the
		// second pass, which expects none, fail.
		InGame->MessageBox.Clear();
		// The closing event gives the input back even though no box is up to be answered.
		InGame->OnSyncEvent(SYNCEVENT_ExitQuestion, FPayload().Int(0, 0).Int(4, 1).Bytes);
		EXPECT_FALSE(Ignoring()) << int(Partner);
	}
}

TEST_F(SyncEventsTest, APlayerWhoLeavesOrQuitsEndsTheGameHereAndThePartnersGoIsShown)
{
	// A null Command means that no command may be added, not that it goes unchecked. Slots are
	// compared with the bridge's slot 1, so the same kind of event gives different results for 1
	// and 2.
	const struct
	{
		const char* What;
		INT Kind;
		_WORD Slot;
		bool Box;
		const char* Command;
		size_t Resets;
		bool Exits;
	} Cases[] = {
		{"this player leaves for the menus", SYNCEVENT_PlayerLeaves, 1, false, "TRAVEL MAPNAME=menu?MENUPAGE=3", 0, false},
		{"the partner leaves", SYNCEVENT_PlayerLeaves, 2, true, nullptr, 0, false},
		{"this player quits the game", SYNCEVENT_PlayerQuits, 1, false, nullptr, 1, true},
		{"the partner quits", SYNCEVENT_PlayerQuits, 2, true, nullptr, 0, false},
	};
	for (const auto& C : Cases)
	{
		Bridge.Ended = 0;
		Bridge.Resets.clear();
		GExitRequested = 0;
		InGame->MessageBox.Clear();
		const size_t Before = Commands().size();
		EXPECT_TRUE(InGame->OnSyncEvent(C.Kind, FPayload().Slot(C.Slot).Bytes)) << C.What;
		EXPECT_EQ(Bridge.Ended, 1) << C.What << ": the lock-step game ends";
		EXPECT_EQ(InGame->MessageBox.CurrentId() == MSGBOX_SessionLost, C.Box) << C.What;
		if (C.Command)
		{
			// The command list is not cleared between cases, so without this check the last entry
			// could be one from an earlier case.
			ASSERT_GT(Commands().size(), Before) << C.What;
			EXPECT_EQ(Commands().back(), C.Command) << C.What;
		}
		else
			EXPECT_EQ(Commands().size(), Before) << C.What;
		ASSERT_EQ(Bridge.Resets.size(), C.Resets) << C.What;
		if (C.Resets) { EXPECT_EQ(Bridge.Resets[0], 0) << "the network is not started again"; }
		EXPECT_EQ(GExitRequested != 0, C.Exits) << C.What;
		// The flag is global and would otherwise carry an exit request into later tests.
		GExitRequested = 0;
	}
	// The partner's going is told once, and its answer leaves for the menus.
	InGame->OnSyncEvent(SYNCEVENT_PlayerLeaves, FPayload().Slot(2).Bytes);
	InGame->MessageBox.Accept();
	ASSERT_FALSE(Commands().empty());
	EXPECT_EQ(Commands().back(), "TRAVEL MAPNAME=menu?MENUPAGE=3");
}

TEST_F(SyncEventsTest, ThePartnersOptionFlagGoesToHisControllerOnly)
{
	// Bit 0x10 stands for options the event must leave alone. Flag 3 sets only bit 0, giving 0x11
	// and not 0x13; flag 2 has bit 0 clear and brings back 0x10.
	Player->OptionFlags = 0x10;
	InGame->OnSyncEvent(SYNCEVENT_PartnerOptions, FPayload().Int(0, 2).Int(4, 3).Int(8, 7).Bytes);
	EXPECT_EQ(Player->OptionFlags, 0x10u) << "this station's own player";
	Player->bRemotePartner = 1;
	InGame->OnSyncEvent(SYNCEVENT_PartnerOptions, FPayload().Int(0, 2).Int(4, 3).Int(8, 7).Bytes);
	EXPECT_EQ(Player->OptionFlags, 0x11u) << "bit 0 of the flag";
	InGame->OnSyncEvent(SYNCEVENT_PartnerOptions, FPayload().Int(0, 2).Int(4, 2).Bytes);
	EXPECT_EQ(Player->OptionFlags, 0x10u);
}

TEST_F(SyncEventsTest, ThePartnersMouseSettingsMoveHisControllerHereAsOnHisStation)
{
	UPlayerInput* Own = appGetInputOptions(Player);
	Own->MouseSensitivity = 6.f;
	InGame->OnSyncEvent(SYNCEVENT_PartnerOptions, FPayload().Int(0, 2).Int(4, 1).Int(8, 17).Bytes);
	EXPECT_FLOAT_EQ(Own->MouseSensitivity, 6.f) << "this station's own player keeps his own settings";
	EXPECT_FALSE(Own->bInvertMouseUp);
	// The partner's part must start without a settings object, to show that the event makes one.
	// Nulling the pointer also keeps TearDown from deleting it again.
	delete Own;
	Player->InputOptions = nullptr;
	Player->bRemotePartner = 1;
	// Bit 0 of the flag inverts the mouse and the value becomes the sensitivity unscaled: flag 3
	// with value 10 gives inverted and 10, while flag 2 with value 4 gives not inverted and 4.
	const struct { INT Flag, Value; UBOOL bInvert; FLOAT Sensitivity; } Cases[] = {
	    {1, 17, 1, 17.f}, {2, 4, 0, 4.f}, {3, 10, 1, 10.f},
	};
	for (const auto& C : Cases)
	{
		InGame->OnSyncEvent(SYNCEVENT_PartnerOptions, FPayload().Int(0, 2).Int(4, C.Flag).Int(8, C.Value).Bytes);
		ASSERT_NE(Player->InputOptions, nullptr) << "the partner's controller gets its settings object";
		EXPECT_EQ(Player->InputOptions->bInvertMouseUp, C.bInvert) << C.Flag;
		EXPECT_FLOAT_EQ(Player->InputOptions->MouseSensitivity, C.Sensitivity) << C.Value;
	}
	Player->InputOptions->MouseSensitivity = 8.f;
	InGame->OnSyncEvent(SYNCEVENT_PartnerOptions, nullptr);
	EXPECT_FLOAT_EQ(Player->InputOptions->MouseSensitivity, 8.f) << "an event without its values changes nothing";
}

// In a networked co-operative game the exit question and the pause go to both
// stations through the lock-step game instead of acting at once.
TEST_F(SyncEventsTest, InANetworkedCoopGameTheExitQuestionAndThePauseArePostedForBothStations)
{
	FRecordingChannel Channel;
	FLockStepCommandChannel* const WasChannel = GLockStepCommands;
	GLockStepCommands = &Channel;
	engine->CoopSession = engine->NetworkSession = 1;
	Bridge.Slot = 2;
	// Looks at the newest post only, so it must be called before the next action posts. A fatal
	// check inside leaves the lambda, not the test.
	auto ExpectPost = [&](INT Kind, INT First, INT Second, const char* What) {
		ASSERT_FALSE(Channel.Posts.empty()) << What;
		EXPECT_EQ(Channel.Posts.back().Kind, Kind) << What;
		EXPECT_EQ(Channel.Posts.back().First, First) << What;
		EXPECT_EQ(Channel.Posts.back().Second, Second) << What;
	};

	InGame->HandleEvent(MENUEVENT_ExitRequest, 0, 0);
	EXPECT_FALSE(InGame->IsMessageBoxQueued(MSGBOX_InGameConfirmExit)) << "the box opens when the event comes back";
	ExpectPost(SYNCEVENT_ExitQuestion, 1, 2, "the exit request");
	InGame->OnSyncEvent(SYNCEVENT_ExitQuestion, FPayload().Int(0, 1).Int(4, 2).Bytes);
	ASSERT_EQ(InGame->MessageBox.CurrentId(), MSGBOX_InGameConfirmExit);
	InGame->MessageBox.Cancel();
	ExpectPost(SYNCEVENT_ExitQuestion, 0, 2, "no, stay");
	// The question is delivered again because the refusal took the box down, and accepting needs
	// an open one.
	InGame->OnSyncEvent(SYNCEVENT_ExitQuestion, FPayload().Int(0, 1).Int(4, 2).Bytes);
	InGame->MessageBox.Accept();
	ExpectPost(SYNCEVENT_PlayerQuits, 2, 0, "yes, quit");
	EXPECT_EQ(InGame->TravelState, CInGameMenusManager::TRAVEL_Leaving);
	EXPECT_EQ(GExitRequested, 0) << "the game ends when the event comes back";
	// Three posts so far: the question, the refusal and the quit. The count is taken again below
	// to show that a remote partner's controller adds none.
	EXPECT_EQ(Channel.Posts.size(), 3u);

	InGame->OnPauseRequest();
	EXPECT_EQ(Bridge.Pauses, (std::vector<INT>{1}));
	EXPECT_FALSE(InGame->PausePage.IsShown()) << "the page opens when the event comes back";
	Player->bRemotePartner = 1;
	InGame->OnPauseRequest();
	InGame->HandleEvent(MENUEVENT_ExitRequest, 0, 0);
	EXPECT_EQ(Bridge.Pauses.size(), 1u) << "the partner's station asks for him";
	EXPECT_EQ(Channel.Posts.size(), 3u) << "nor would this station's player be asked in his place";

	engine->CoopSession = engine->NetworkSession = 0;
	// The channel is a local object, so the global pointer must stop naming it before the test
	// returns.
	GLockStepCommands = WasChannel;
}

} // namespace
} // namespace menustest
