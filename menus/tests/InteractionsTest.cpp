// The in-game interactions: a solo mission's keys stay the game's until a
// page is open; a co-operative one owns a manager per local player, keys and
// drawing go to the viewport's own player's manager, and every one ticks.
#include "MenusTestSupport.h"

#include "menus/InGameMenusManager.h"

#include "engine/Client/ActorInputSelector.h"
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

} // namespace
} // namespace menustest
