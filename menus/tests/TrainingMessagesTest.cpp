// The messages of a training map in a solo mission: a message freezes the
// player's input until he confirms it, one sent meanwhile waits its turn and
// shows in the same page, a queued one shows at the next frame once nothing
// else is up, and every key but the confirming ones is swallowed. In a
// co-operative game each player's confirmation reaches the other's menus
// through the other's controller, and only there.
#include "InGameScreensFixture.h"

#include "menus/MenuInteractions.h"
#include "menus/TrainingMessages.h"

#include "engine/Level/Level.h"

#include "ui/ListInstance.h"
#include "ui/Names.h"

#include "core/System/Localization.h"

namespace menustest {
namespace {

class TrainingMessagesTest : public InGameScreensTest {
protected:
	void SetUp() override
	{
		InGameScreensTest::SetUp();
		if (HasFatalFailure()) return;
		EXPECT_EQ(InGame()->Training, nullptr) << "the first map is no training map";
		ASSERT_TRUE(InGame()->EnableTraining()) << "the training package has its page";
	}
	CTrainingUI& Ui() const { return *InGame()->Training; }
	void Send(const TCHAR* Text, INT bQueue = 0) { InGame()->HandleTextEvent(MENUEVENT_TrainingMessage, bQueue, Text); }
	// The message as its row's column shows it.
	std::string Shown() const
	{
		const tarsk::ListRow* Row = Ui().List && Ui().List->GetRowCount() > 0 ? Ui().List->GetRow(0) : nullptr;
		return Row && !Row->cells.empty() ? Narrow(Row->cells[0].text) : "<none>";
	}
	void Confirm() { Key(' '); }
	static inline const uint32_t TrainingId = tarsk::NameCrc("P_MsgBox_Training");
	static inline const uint32_t HudId = tarsk::NameCrc("P_hud");
};

TEST_F(TrainingMessagesTest, MessagesSentWhileOneShowsFollowInOrderInTheSamePage)
{
	Send(TEXT("Crouch with C"));
	ASSERT_EQ(Top(), TrainingId);
	EXPECT_EQ(Hud.IgnoreCount, 1) << "the player's input is frozen while a message shows";
	EXPECT_EQ(Shown(), "Crouch with C");
	Send(TEXT("Jump with space"));
	Send(TEXT("Open the organiser"));
	EXPECT_EQ(Shown(), "Crouch with C") << "the later ones wait";
	Confirm();
	EXPECT_EQ(Top(), TrainingId);
	EXPECT_EQ(Shown(), "Jump with space");
	Confirm();
	EXPECT_EQ(Shown(), "Open the organiser");
	EXPECT_EQ(Hud.IgnoreCount, 1);
	Confirm();
	EXPECT_EQ(Top(), HudId);
	EXPECT_FALSE(Ui().IsShowing());
	EXPECT_EQ(Hud.IgnoreCount, 0);
}

TEST_F(TrainingMessagesTest, AQueuedMessageShowsAtTheNextFrameAndOtherKeysAreSwallowed)
{
	Send(TEXT("Look around"), 1);
	EXPECT_NE(Top(), TrainingId) << "asked to wait, it waits for the next frame";
	EXPECT_TRUE(Ui().bPending);
	Mission->Tick(0.1f);
	ASSERT_EQ(Top(), TrainingId);
	EXPECT_EQ(Shown(), "Look around");
	for (INT Code : {KeyC, KeyW, KeyQ, KeyTab, KeyEscape})
	{
		EXPECT_TRUE(Key(Code)) << Code;
		EXPECT_EQ(Top(), TrainingId) << Code;
	}
	EXPECT_FALSE(InGame()->QuickInventory.IsShown());
	Confirm();
	EXPECT_EQ(Top(), HudId);
}

TEST_F(TrainingMessagesTest, AnEmptyMessageSaysItIsUnknownAndALevelChangeDropsTheQueue)
{
	Send(TEXT(""));
	EXPECT_EQ(Shown(), Narrow(std::u16string(*FString(Localize(TEXT("COMMON"), TEXT("Unknown"), TEXT("InGameMenus"))))));
	Send(TEXT("Later"));
	InGame()->OnPostLevelChange();
	EXPECT_FALSE(Ui().IsShowing());
	EXPECT_EQ(Ui().Queue.Num(), 0);
	EXPECT_NE(Top(), TrainingId);
	EXPECT_EQ(Hud.IgnoreCount, 0);
	Mission->Tick(0.1f);
	EXPECT_NE(Top(), TrainingId) << "nothing left to show";
}

} // namespace
} // namespace menustest

namespace menustest {
namespace {

// A co-operative training map's two players. Over the network both
// controllers are in the one viewport's table, the partner's standing for the
// other station's player; on one machine each half of the screen has its own.
class TrainingPartnersTest : public MenusFixture {
protected:
	TrainingPartnersTest() { OpenHost = false; }
	void SetUp() override
	{
		MenusFixture::SetUp();
		Level = static_cast<ULevel*>(UObject::ConstructObject(ULevel::StaticClass(), GTransientPackage));
		for (AEPlayerController*& P : Players)
		{
			P = static_cast<AEPlayerController*>(UObject::ConstructObject(AEPlayerController::StaticClass(), GTransientPackage));
			P->PlayerInfo = static_cast<AEPlayerInfo*>(UObject::ConstructObject(AEPlayerInfo::StaticClass(), GTransientPackage));
			P->Level = Level;
			Level->Actors.AddItem(P);
		}
		if (viewport->LocalPlayers->Num() < 2) viewport->LocalPlayers->AddEntry();
		for (BYTE i = 0; i < 2; ++i) Old[i] = viewport->LocalPlayers->GetController(i);
	}
	void TearDown() override
	{
		for (UGHTarskInteractionMPGame* Menus : Interactions)
		{
			Menus->DestroyMenusManagers();
			delete Menus;
		}
		engine->CoopSession = engine->NetworkSession = 0;
		viewport->MenuInteraction = nullptr;
		viewport->Actor = nullptr;
		for (BYTE i = 0; i < 2; ++i) viewport->LocalPlayers->SetControllerWithId(i, Old[i], i);
		Level->Actors.Empty();
		for (AEPlayerController* P : Players)
		{
			delete P->PlayerInfo;
			delete P;
		}
		delete Level;
		MenusFixture::TearDown();
	}
	// The menus of a viewport, made as the engine makes them after the map loaded, each manager with its training page.
	UGHTarskInteractionMPGame* MenusOf(UViewport* On)
	{
		auto* Menus = static_cast<UGHTarskInteractionMPGame*>(UObject::ConstructObject(UGHTarskInteractionMPGame::StaticClass(), GTransientPackage));
		Menus->Viewport = On;
		On->MenuInteraction = Menus;
		Interactions.push_back(Menus);
		EXPECT_TRUE(Menus->CreateMenusManagers(engine));
		for (INT i = 0; i < Menus->Managers.Num(); ++i)
		{
			auto* InGame = dynamic_cast<CInGameMenusManager*>(Menus->Managers(i));
			EXPECT_TRUE(InGame && InGame->EnableTraining());
			if (InGame) Managers.push_back(InGame);
		}
		return Menus;
	}
	// The game sends the message to the menus of both players in the same step.
	void SendToBoth(const TCHAR* Text)
	{
		for (CInGameMenusManager* M : Managers) M->HandleTextEvent(MENUEVENT_TrainingMessage, 0, Text);
		for (CInGameMenusManager* M : Managers) ASSERT_TRUE(M->IsPageOnTop("P_MsgBox_Training"));
	}
	static void Confirm(UGHTarskInteraction* Menus)
	{
		for (BYTE Action : {BYTE(KA_Press), BYTE(KA_Release)})
		{
			BYTE Key = ' ';
			Menus->KeyEvent(Key, Action, 0.0f);
		}
	}
	static void Second(UGHTarskInteraction* Menus) { Menus->Tick(1.0f); }
	bool Up(size_t Which) const { return Managers[Which]->IsPageOnTop("P_MsgBox_Training"); }

	ULevel* Level = nullptr;
	AEPlayerController* Players[2] = {};
	UObject* Old[2] = {};
	std::vector<UGHTarskInteractionMPGame*> Interactions;
	std::vector<CInGameMenusManager*> Managers;
};

TEST_F(TrainingPartnersTest, OverTheNetworkTheLocalConfirmationCountsOnlyForTheLocalPlayer)
{
	engine->CoopSession = engine->NetworkSession = 1;
	Players[1]->bRemotePartner = 1;
	for (BYTE i = 0; i < 2; ++i)
	{
		viewport->LocalPlayers->SetControllerWithId(i, Players[i], static_cast<BYTE>(i + 1));
		Players[i]->Player = viewport;
	}
	viewport->Actor = Players[0];
	UGHTarskInteractionMPGame* Menus = MenusOf(viewport);
	ASSERT_EQ(Managers.size(), 2u);
	SendToBoth(TEXT("Climb the crate together"));
	Confirm(Menus);
	const CTrainingUI& Mine = *Managers[0]->Training;
	const CTrainingUI& Partners = *Managers[1]->Training;
	EXPECT_TRUE(Mine.bLocalAck);
	EXPECT_FALSE(Mine.bPartnerAck) << "the partner has not confirmed";
	EXPECT_TRUE(Partners.bLocalAck) << "his controller's menus heard this player's confirmation";
	EXPECT_FALSE(Partners.bPartnerAck);
	Second(Menus);
	EXPECT_TRUE(Up(0)) << "the message waits for the partner";
	// His side's count stands in for the partner who does not answer: when it
	// ends, his confirmation comes back through this player's controller.
	for (INT s = 1; s < 29; ++s) Second(Menus);
	EXPECT_TRUE(Up(0)) << "half a minute has not passed";
	EXPECT_TRUE(Up(1));
	for (INT s = 0; s < 3; ++s) Second(Menus);
	EXPECT_FALSE(Up(0)) << "both confirmed once the count ended";
	EXPECT_FALSE(Up(1));
}

TEST_F(TrainingPartnersTest, OnOneMachineOneConfirmationDismissesTheMessageForBoth)
{
	engine->CoopSession = 1;
	UViewport* Right = client->NewViewport(TEXT("RightHalf"), 1);
	ASSERT_TRUE(Right && Right->LocalPlayers);
	if (Right->LocalPlayers->Num() < 2) Right->LocalPlayers->AddEntry();
	viewport->LocalPlayers->SetControllerWithId(0, Players[0], 1);
	viewport->LocalPlayers->SetControllerWithId(1, nullptr, 0);
	Right->LocalPlayers->SetControllerWithId(0, nullptr, 1);
	Right->LocalPlayers->SetControllerWithId(1, Players[1], 2);
	Players[0]->Player = viewport;
	Players[1]->Player = Right;
	viewport->Actor = Players[0];
	Right->Actor = Players[1];
	UGHTarskInteractionMPGame* Left = MenusOf(viewport);
	UGHTarskInteractionMPGame* RightMenus = MenusOf(Right);
	ASSERT_EQ(Managers.size(), 2u);
	SendToBoth(TEXT("Boost your partner"));
	// The second player confirms: his half's menus tell the first player's.
	Confirm(RightMenus);
	Second(Left);
	Second(RightMenus);
	EXPECT_FALSE(Up(0)) << "the first player's half";
	EXPECT_FALSE(Up(1)) << "the second player's half";
	Right->MenuInteraction = nullptr;
	Right->Actor = nullptr;
	Right->LocalPlayers->SetControllerWithId(1, nullptr, 0);
}

} // namespace
} // namespace menustest
