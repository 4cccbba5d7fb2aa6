// The in-game interactions: a solo mission's keys stay the game's until a
// page is open; a co-operative one owns a manager per local player, keys and
// drawing go to the viewport's own player's manager, and every one ticks.
#include "MenusTestSupport.h"

#include "menus/ElementGeometry.h"
#include "menus/InGameMenusManager.h"
#include "menus/Loadout.h"
#include "menus/PageUtilities.h"

#include "ui/Engine/PackageVortan.h"
#include "ui/Page.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnClient.h"
#include "engine/Input/InputSeams.h"
#include "engine/Input/UnInput.h"
#include "engine/Session/GameEngine.h"

namespace menustest {
namespace {

using tarsk::NameCrc;

class InGameTest : public MenusFixture {
protected:
	InGameTest() { OpenHost = false; }
	template <class T> T* Make()
	{
		auto* Interaction = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage));
		Interaction->Viewport = viewport;
		return Interaction;
	}
	static UBOOL PressOn(UGHTarskInteraction* Interaction, BYTE Key)
	{
		BYTE K = Key, Action = KA_Press;
		const UBOOL Taken = Interaction->KeyEvent(K, Action, 0.0f);
		K = Key;
		Action = KA_Release;
		return Interaction->KeyEvent(K, Action, 0.0f) || Taken;
	}
	// Players 1 and 2 on this machine, the viewport player 2's, and their co-operative interaction.
	UGHTarskInteractionMPGame* MakeCoopOfTwo()
	{
		First = UObject::ConstructObject(UEngineTestController::StaticClass(), GTransientPackage);
		Second = UObject::ConstructObject(UEngineTestController::StaticClass(), GTransientPackage);
		viewport->LocalPlayers->SetControllerWithId(0, First, 1);
		if (viewport->LocalPlayers->Num() < 2) viewport->LocalPlayers->AddEntry();
		viewport->LocalPlayers->SetControllerWithId(1, Second, 2);
		viewport->Actor = Second;
		return Make<UGHTarskInteractionMPGame>();
	}
	// Each player's input with its lock-step input; this station masters the one of the player given.
	void ShareInputs(BYTE MasteredId)
	{
		for (BYTE Entry = 0; Entry < 2; ++Entry)
		{
			Shared[Entry].Master = Entry + 1 == MasteredId;
			UInput* Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
			Input->PlayerInput = &Shared[Entry];
			viewport->LocalPlayers->SetInput(Entry, Input);
		}
	}
	void DropInputs()
	{
		for (BYTE Entry = 0; Entry < 2; ++Entry) viewport->LocalPlayers->SetInput(Entry, nullptr);
	}
	struct FShared : FSharedInput
	{
		UBOOL Master = 0;
		UBOOL IsMasterCopy() override { return Master; }
		UBOOL SendButtonState(INT, UBOOL) override { return 0; }
		void SendImmediateEvent(INT, INT, FLOAT) override {}
		void SendQueuedKey(INT, INT) override {}
		void SendAxis(INT, FLOAT) override {}
	};
	FShared Shared[2];
	UObject* First = nullptr;
	UObject* Second = nullptr;
};

TEST_F(InGameTest, ASoloMissionsKeysReachTheMenusOnlyWhileAPageIsOpen)
{
	auto* Solo = Make<UGHTarskInteractionSPGame>();
	ASSERT_TRUE(Solo->CreateMenusManagers(engine));
	ASSERT_NE(Solo->Manager, nullptr);
	EXPECT_TRUE(Solo->Manager->MessageBox.IsInitialised()) << "the in-game manager has the shared dialogs";
	EXPECT_TRUE(Solo->Manager->IsPageOnTop("P_hud")) << "play shows the HUD";
	EXPECT_FALSE(PressOn(Solo, EngineKeyFor(13))) << "the HUD takes no key: it is the game's";
	struct FAnswers : IMessageBoxCallback {
		std::vector<INT> Accepted;
		void OnMessageBoxAccept(INT Id) override { Accepted.push_back(Id); }
	} Answers;
	ASSERT_TRUE(Solo->Manager->ShowMessageBox(12, FString(u"T"), FString(u"M"), MB_OneButton, 0, &Answers));
	EXPECT_TRUE(PressOn(Solo, EngineKeyFor(13))) << "the box took Enter";
	EXPECT_EQ(Answers.Accepted, std::vector<INT>({12}));
	EXPECT_TRUE(Solo->Manager->IsPageOnTop("P_hud"));
	Solo->DestroyMenusManagers();
	EXPECT_EQ(Solo->MenusManager, nullptr);
	delete Solo;
}

// Any key bound to the pause key's command opens the pause page through the
// player's controller; the release of that key, which reaches the page it
// opened, is taken with its press and leaves the page open.
TEST_F(InGameTest, TheReleaseOfTheKeyWhoseBindingPausedIsTakenWithItsPress)
{
	auto* Solo = Make<UGHTarskInteractionSPGame>();
	ASSERT_TRUE(Solo->CreateMenusManagers(engine));
	// Escape, and P as a player might bind it.
	for (const INT UICode : {INT(KEY_Escape), INT('P')})
	{
		const BYTE PauseKey = static_cast<BYTE>(UICode);
		BYTE Key = PauseKey, Action = KA_Press;
		EXPECT_FALSE(Solo->KeyEvent(Key, Action, 0.0f)) << UICode << ": in play the press is the bindings'";
		Solo->SendMenuEvent(viewport->Actor, MENUEVENT_PauseKey, 0, TEXT(""));
		ASSERT_TRUE(Solo->Manager->IsPageOnTop("P_Pause")) << UICode;
		Key = PauseKey;
		Action = KA_Release;
		EXPECT_TRUE(Solo->KeyEvent(Key, Action, 0.0f)) << UICode;
		EXPECT_TRUE(Solo->Manager->IsPageOnTop("P_Pause")) << UICode << ": the release left the page open";
		Solo->Manager->HandleEvent(MENUEVENT_PauseKey, 0, 0);
		ASSERT_TRUE(Solo->Manager->IsPageOnTop("P_hud")) << UICode;
	}
	// An event with no key pressed before it takes no later release.
	Solo->SendMenuEvent(viewport->Actor, MENUEVENT_PauseKey, 0, TEXT(""));
	ASSERT_TRUE(Solo->Manager->IsPageOnTop("P_Pause"));
	Solo->Manager->HandleEvent(MENUEVENT_PauseKey, 0, 0);
	BYTE Key = 'P', Action = KA_Release;
	EXPECT_FALSE(Solo->KeyEvent(Key, Action, 0.0f)) << "a release in play stays the game's";
	Solo->DestroyMenusManagers();
	delete Solo;
}

TEST_F(InGameTest, ACoopViewportOwnsAManagerPerPlayerAndOnlyItsOwnHearsKeys)
{
	auto* Coop = MakeCoopOfTwo();
	ASSERT_TRUE(Coop->CreateMenusManagers(engine));
	ASSERT_EQ(Coop->Managers.Num(), 2);
	EXPECT_EQ(Coop->Managers(0)->PlayerIndex, 1);
	EXPECT_EQ(Coop->Managers(1)->PlayerIndex, 2);
	EXPECT_EQ(Coop->MenusManager, Coop->Managers(1)) << "the viewport's own player's manager is current";

	for (CMenusManager* Manager : {Coop->Managers(0), Coop->Managers(1)})
		ASSERT_TRUE(Manager->ShowMessageBox(Manager->PlayerIndex, FString(u"T"), FString(u"M"), MB_OneButton));
	EXPECT_TRUE(PressOn(Coop, EngineKeyFor(13)));
	EXPECT_EQ(Coop->Managers(1)->MessageBox.CurrentId(), -1) << "the own player's box took the key";
	EXPECT_EQ(Coop->Managers(0)->MessageBox.CurrentId(), 1) << "the partner's box never hears it";

	Coop->Tick(0.25f);
	EXPECT_EQ(Coop->MenusManager, Coop->Managers(1)) << "after the tick the own manager is current again";
	EXPECT_EQ(Coop->Managers(0)->GetTopPage()->GetTime(), 250u) << "the partner's pages advanced too";
	Coop->DestroyMenusManagers();
	EXPECT_EQ(Coop->Managers.Num(), 0);
	EXPECT_EQ(tarsk::GetPackageManagerVortan()->FindGroup(1), nullptr);
	EXPECT_EQ(tarsk::GetPackageManagerVortan()->FindGroup(2), nullptr);
	delete Coop;
}

// A co-operative game's in-game menus come up with the HUD of the game: over
// the network both players' managers show "P_hudCoop" of "hud_PC"; two players
// on one machine each show "P_hud" of the package of their half of the window,
// the first player's on the left, the second's on the right.
TEST_F(InGameTest, EachPlayerOfACoopGameHasTheHudOfItsGameInItsPartOfTheScreen)
{
	UObject* First = UObject::ConstructObject(UEngineTestController::StaticClass(), GTransientPackage);
	UObject* Second = UObject::ConstructObject(UEngineTestController::StaticClass(), GTransientPackage);
	struct FSeen
	{
		std::string Package;
		bool bCoopPage = false;
		int HudLeft = -1, LifeLeft = -1, LifeRight = -1;
	};
	auto SeenBy = [](CMenusManager* Base) {
		FSeen Seen;
		auto* Manager = static_cast<CInGameMenusManager*>(Base);
		EXPECT_TRUE(Manager->bInitialised);
		if (!Manager->Hud.Package || !Manager->Hud.HudPage) return Seen;
		Seen.Package = Manager->Hud.Package->GetName();
		Seen.bCoopPage = Manager->IsPageOnTop("P_hudCoop");
		EXPECT_TRUE(Seen.bCoopPage || Manager->IsPageOnTop("P_hud")) << "the HUD is up";
		tarsk::Point At{};
		if (GetElementPosition(FindChild(Manager->Hud.HudPage, "A_HUD"), At)) Seen.HudLeft = At.x;
		tarsk::Rect Life{};
		if (GetElementRect(Manager->Hud.LifeBack, Life))
		{
			Seen.LifeLeft = Life.left;
			Seen.LifeRight = Life.right;
		}
		return Seen;
	};

	// The HUD's player reads the kind of game from the running engine.
	UEngine* const SavedEngine = GTheEngine;
	GTheEngine = engine;
	// Over the network both players' controllers are in the one viewport's table.
	engine->CoopSession = engine->NetworkSession = 1;
	viewport->LocalPlayers->SetControllerWithId(0, First, 1);
	if (viewport->LocalPlayers->Num() < 2) viewport->LocalPlayers->AddEntry();
	viewport->LocalPlayers->SetControllerWithId(1, Second, 2);
	viewport->Actor = First;
	auto* Network = Make<UGHTarskInteractionMPGame>();
	ASSERT_TRUE(Network->CreateMenusManagers(engine));
	ASSERT_EQ(Network->Managers.Num(), 2);
	for (CMenusManager* Manager : {Network->Managers(0), Network->Managers(1)})
	{
		const FSeen Seen = SeenBy(Manager);
		EXPECT_EQ(Seen.Package, "hud_PC");
		EXPECT_TRUE(Seen.bCoopPage);
		EXPECT_EQ(Seen.HudLeft, 0);
		EXPECT_EQ(Seen.LifeLeft, 20);
		EXPECT_EQ(Seen.LifeRight, 220);
	}
	Network->DestroyMenusManagers();
	delete Network;

	// On one machine each viewport has its player; the second viewport is the client's second.
	engine->NetworkSession = 0;
	viewport->LocalPlayers->SetControllerWithId(1, nullptr, 0);
	UViewport* Right = client->NewViewport(TEXT("RightHalf"), 1);
	ASSERT_TRUE(Right && Right->LocalPlayers);
	ASSERT_EQ(client->Viewports.Num(), 2);
	if (Right->LocalPlayers->Num() < 2) Right->LocalPlayers->AddEntry();
	Right->LocalPlayers->SetControllerWithId(0, nullptr, 1);
	Right->LocalPlayers->SetControllerWithId(1, Second, 2);
	Right->Actor = Second;
	auto* LeftMenus = Make<UGHTarskInteractionMPGame>();
	auto* RightMenus = Make<UGHTarskInteractionMPGame>();
	RightMenus->Viewport = Right;
	ASSERT_TRUE(LeftMenus->CreateMenusManagers(engine) && RightMenus->CreateMenusManagers(engine));
	ASSERT_EQ(LeftMenus->Managers.Num(), 1);
	ASSERT_EQ(RightMenus->Managers.Num(), 1);
	struct FHalf
	{
		const char* Label;
		UGHTarskInteractionMPGame* Menus;
		const char* Package;
		int Left;
	} const Halves[] = {{"the first player's half", LeftMenus, "hud_split", 0}, {"the second player's half", RightMenus, "hud_split2", 320}};
	for (const FHalf& H : Halves)
	{
		const FSeen Seen = SeenBy(H.Menus->Managers(0));
		EXPECT_EQ(Seen.Package, H.Package) << H.Label;
		EXPECT_FALSE(Seen.bCoopPage) << H.Label;
		EXPECT_EQ(Seen.HudLeft, H.Left) << H.Label;
		EXPECT_EQ(Seen.LifeLeft, 10) << H.Label << ": the life bar is half as wide";
		EXPECT_EQ(Seen.LifeRight, 110) << H.Label;
	}
	for (UGHTarskInteractionMPGame* Menus : {LeftMenus, RightMenus})
	{
		Menus->DestroyMenusManagers();
		delete Menus;
	}
	engine->CoopSession = 0;
	GTheEngine = SavedEngine;
	viewport->Actor = nullptr;
}

TEST_F(InGameTest, ALockStepEventReachesOnlyTheManagerOfItsController)
{
	auto* Coop = MakeCoopOfTwo();
	ASSERT_TRUE(Coop->CreateMenusManagers(engine));
	ASSERT_EQ(Coop->Managers.Num(), 2);
	// The exit question opens in the menus the event names.
	const BYTE Open[8] = {1, 0, 0, 0, 1, 0, 0, 0};
	const INT Message = UGameEngine::LOCKSTEP_SYNC_EVENT_MESSAGE;
	EXPECT_FALSE(Coop->SendSyncEvent(First, Message - 1, SYNCEVENT_ExitQuestion, Open)) << "another message";
	EXPECT_FALSE(Coop->SendSyncEvent(Coop, Message, SYNCEVENT_ExitQuestion, Open)) << "no player's controller";
	EXPECT_FALSE(Coop->SendSyncEvent(nullptr, Message, SYNCEVENT_ExitQuestion, Open));
	EXPECT_EQ(Coop->Managers(0)->MessageBox.CurrentId(), -1);
	EXPECT_TRUE(Coop->SendSyncEvent(First, Message, SYNCEVENT_ExitQuestion, Open));
	EXPECT_EQ(Coop->Managers(0)->MessageBox.CurrentId(), MSGBOX_InGameConfirmExit);
	EXPECT_EQ(Coop->Managers(1)->MessageBox.CurrentId(), -1) << "the other player's menus never hear it";
	Coop->DestroyMenusManagers();
	delete Coop;
}

TEST_F(InGameTest, AnEmptyPlayerTableGivesACoopInteractionNoManagers)
{
	viewport->LocalPlayers->SetControllerWithId(0, nullptr, 0);
	auto* Coop = Make<UGHTarskInteractionMPGame>();
	EXPECT_TRUE(Coop->CreateMenusManagers(engine));
	EXPECT_EQ(Coop->Managers.Num(), 0);
	EXPECT_EQ(Coop->MenusManager, nullptr);
	EXPECT_FALSE(PressOn(Coop, EngineKeyFor(13)));
	Coop->Tick(0.1f);
	delete Coop;
}

// A demo plays for the player at this station's devices and waits for that
// player's pages. Every step selects each player's input in turn, so the
// current manager is as often the partner's: a wait that asked it followed
// the partner's briefing and loadout, and two stations whose players got
// apart in time each waited for the other's page for good.
TEST_F(InGameTest, ADemosWaitAsksTheMenusOfThePlayerThisStationMasters)
{
	for (BYTE PartnerId : {1, 2})
	{
		SCOPED_TRACE(PartnerId == 1 ? "the joiner's station" : "the host's station");
		auto* Coop = MakeCoopOfTwo();
		UObject* const Players[2] = {First, Second};
		ShareInputs(PartnerId == 1 ? 2 : 1);
		ASSERT_TRUE(Coop->CreateMenusManagers(engine));
		ASSERT_EQ(Coop->Managers.Num(), 2);
		CMenusManager* Own = Coop->Managers(PartnerId == 1 ? 1 : 0);
		CMenusManager* Partner = Coop->Managers(PartnerId == 1 ? 0 : 1);
		// Only the page on top answers a state.
		for (CMenusManager* M : {Own, Partner})
			if (M->GetTopPage()) M->SetStateReport(M->GetTopPage(), [M, Own](INT) { return M == Own; });
		ASSERT_TRUE(Partner->ShowMessageBox(7, FString(u"T"), FString(u"M"), MB_OneButton));
		for (UObject* Selected : Players)
		{
			// The step's last input selected this player.
			viewport->Actor = Selected;
			Coop->Tick(0.0f);
			EXPECT_FALSE(Coop->IsPageOnTop(TEXT("P_MsgBox"))) << "the partner's box is not this player's page";
			EXPECT_TRUE(Coop->IsMenuStateReached(1)) << "the own player's page answers";
		}
		Partner->MessageBox.Clear();
		ASSERT_TRUE(Own->ShowMessageBox(8, FString(u"T"), FString(u"M"), MB_OneButton));
		for (UObject* Selected : Players)
		{
			viewport->Actor = Selected;
			Coop->Tick(0.0f);
			EXPECT_TRUE(Coop->IsPageOnTop(TEXT("P_MsgBox")));
			EXPECT_FALSE(Coop->IsMenuStateReached(1)) << "a box over the page is not yet";
		}
		Coop->DestroyMenusManagers();
		delete Coop;
		DropInputs();
	}
	viewport->Actor = nullptr;
}

// The co-operative loadout gives each player his own loadout after showing
// both. Both stations must agree which player is the host's: taken from the
// station's role alone, the host's station gave both its players the host's
// loadout and the joiner's station both the client's, and the inventories,
// part of the lock-step game, differed.
TEST_F(InGameTest, BothStationsTakeTheSamePlayerForTheHostsInTheLoadout)
{
	const INT SavedRole = engine->SessionRole;
	// Player 1 is the host's: the host's station masters him, the joiner's player 2.
	const struct { const char* Station; INT Role; BYTE MasteredId; } Stations[] = {{"host", SESSION_Host, 1}, {"joiner", SESSION_Client, 2}};
	for (const auto& S : Stations)
	{
		SCOPED_TRACE(S.Station);
		engine->SessionRole = S.Role;
		auto* Coop = MakeCoopOfTwo();
		ShareInputs(S.MasteredId);
		ASSERT_TRUE(Coop->CreateMenusManagers(engine));
		ASSERT_EQ(Coop->Managers.Num(), 2);
		for (INT i = 0; i < 2; ++i)
		{
			const FPawnLoadOutPlayer Player(dynamic_cast<CInGameMenusManager*>(Coop->Managers(i)));
			EXPECT_EQ(Player.IsHostsPlayer(), Coop->Managers(i)->PlayerIndex == 1) << "player " << int(Coop->Managers(i)->PlayerIndex);
		}
		Coop->DestroyMenusManagers();
		delete Coop;
		DropInputs();
	}
	engine->SessionRole = SavedRole;
	viewport->Actor = nullptr;
}

} // namespace
} // namespace menustest
