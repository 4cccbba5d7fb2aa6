// The in-game interactions: a solo mission's keys stay the game's until a
// page is open; a co-operative one owns a manager per local player, keys and
// drawing go to the viewport's own player's manager, and every one ticks.
#include "MenusTestSupport.h"

#include "menus/InGameMenusManager.h"

#include "engine/Client/ActorInputSelector.h"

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

TEST_F(InGameTest, ACoopViewportOwnsAManagerPerPlayerAndOnlyItsOwnHearsKeys)
{
	// Players 1 and 2 on this machine; the viewport is player 2's.
	UObject* First = UObject::ConstructObject(UEngineTestController::StaticClass(), GTransientPackage);
	UObject* Second = UObject::ConstructObject(UEngineTestController::StaticClass(), GTransientPackage);
	viewport->LocalPlayers->SetControllerWithId(0, First, 1);
	if (viewport->LocalPlayers->Num() < 2) viewport->LocalPlayers->AddEntry();
	viewport->LocalPlayers->SetControllerWithId(1, Second, 2);
	viewport->Actor = Second;
	auto* Coop = Make<UGHTarskInteractionMPGame>();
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
