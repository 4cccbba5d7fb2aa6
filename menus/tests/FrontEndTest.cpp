// The front end as the engine starts it: the viewport creates the interaction
// the ini names, the interaction creates its manager, and the main page is on
// top with the focus on Start; keys move the focus, the package's own action
// opens the briefing, back and Escape close pages, and Quit asks before the
// game is left.
#include "MenusTestSupport.h"

#include "menus/PreGameMenusManager.h"

#include "ui/Element.h"
#include "ui/ShapeInstances.h"

#include "engine/Canvas/CanvasUtil.h"
#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Input/Interactions.h"

#include "core/Object/UnClass.h"
#include "core/Package/StaticClassRegistry.h"

namespace menustest {
namespace {

using tarsk::NameCrc;

class FrontEndTest : public MenusFixture {};

TEST_F(FrontEndTest, KeysMoveTheMainPagesFocusAndStartOpensTheBriefing)
{
	EXPECT_EQ(TopPageId(), NameCrc("P_Main"));
	EXPECT_EQ(FocusedId(), NameCrc("B_Start"));
	Press(40);
	EXPECT_EQ(FocusedId(), NameCrc("B_Quit"));
	Press(38);
	EXPECT_EQ(FocusedId(), NameCrc("B_Start"));
	Press(13);
	EXPECT_EQ(TopPageId(), NameCrc("P_Briefing"));
	Press(13);
	EXPECT_EQ(TopPageId(), NameCrc("P_Main")) << "the briefing's Back pops it";
	EXPECT_EQ(FocusedId(), NameCrc("B_Start")) << "the uncovered main page focuses its first control";
}

TEST_F(FrontEndTest, QuitAsksForTheExitAndNoKeepsTheGameRunning)
{
	auto* Controller = static_cast<UEngineTestController*>(viewport->Actor);
	Press(40);
	Press(13);
	EXPECT_EQ(Controller->MenuEvents, std::vector<INT>({MENUEVENT_ExitRequest})) << "the exit request goes through the player's controller";
	// The game's controller hands it back to the menus: the test's controller only records it.
	ASSERT_TRUE(Manager()->HandleEvent(MENUEVENT_ExitRequest, 0, 0));
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_ConfirmExit);
	EXPECT_EQ(FocusedId(), NameCrc("B_CANCEL")) << "No is the safe default";
	tarsk::Page* Box = PageNamed("system_PC", "P_MsgBox");
	EXPECT_EQ(static_cast<tarsk::TextInstance*>(Box->FindChildById(NameCrc("L_MSG"))->GetInstance())->text, u"Leave Glasshollow?");
	Press(13);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1);
	EXPECT_EQ(TopPageId(), NameCrc("P_Main"));
	EXPECT_TRUE(Host->MenusManager->InputConsumed()) << "the front end takes every key";
}

TEST_F(FrontEndTest, EscapeOnTheMainPageIsTheExitQuestionNotAClose)
{
	Press(27);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_ConfirmExit);
	Press(27);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1) << "Escape answers No";
	EXPECT_EQ(TopPageId(), NameCrc("P_Main")) << "the main page never closes itself";
}

TEST_F(FrontEndTest, TheMainPageAndTheMessageBoxAreDrawnOnTheCanvas)
{
	auto* Device = static_cast<UNullRenderDevice*>(UObject::ConstructObject(UNullRenderDevice::StaticClass(), GTransientPackage));
	viewport->RenderDevice = Device;
	ASSERT_TRUE(viewport->BeginFrame(nullptr, nullptr));
	auto* Canvas = Cast<UCanvas>(viewport->Canvas);
	ASSERT_NE(Canvas, nullptr);
	Canvas->Reset();
	Canvas->Batcher->RecordTiles = 1;
	tarsk::SetQuadSink(nullptr);
	auto TilesOfAFrame = [&] {
		Canvas->Batcher->TileLog.clear();
		Host->Tick(0.1f);
		Host->PostRender(Canvas);
		return Canvas->Batcher->TileLog.size();
	};
	const std::size_t MainTiles = TilesOfAFrame();
	EXPECT_GE(MainTiles, 4u) << "the backdrop, the list's panel and the two buttons at least";
	ASSERT_TRUE(Manager()->ShowMessageBox(9, FString(u"T"), FString(u"M"), MB_OneButton));
	// The box is modal: only its page draws: its panel, the two one-letter texts, and the OK button's back and caption.
	EXPECT_EQ(TilesOfAFrame(), 1u + 1u + 1u + 1u + std::string("OK").size());
	Press(13);
	EXPECT_EQ(TilesOfAFrame(), MainTiles) << "the main page alone again";
}

class EngineStartTest : public MenusFixture {
protected:
	EngineStartTest() { OpenHost = false; }
};

TEST_F(EngineStartTest, TheViewportCreatesTheFrontEndInteractionTheIniNames)
{
	// The program's start-up makes every class of the static table, through the accessor the menus installed.
	appRegisterStaticClasses();
	UClass* Class = appLoadClass(UInteraction::StaticClass(), nullptr, TEXT("TesseraMenus.GHTarskInteractionPREGame"), nullptr, LOAD_QuietMissing);
	ASSERT_EQ(Class, UGHTarskInteractionPREGame::StaticClass()) << "the class registers under its package";
	GConfig->SetString(TEXT("Engine.Engine"), TEXT("PREGameMenuInteraction"), TEXT("TesseraMenus.GHTarskInteractionPREGame"));
	auto* Master = static_cast<UInteractionMaster*>(UObject::ConstructObject(UInteractionMaster::StaticClass(), GTransientPackage));
	client->InteractionMaster = Master;
	viewport->InteractionMaster = Master;
	ASSERT_TRUE(viewport->LoadMenus(1, 0, 1, 1));
	auto* Front = Cast<UGHTarskInteractionPREGame>(viewport->MenuInteraction);
	ASSERT_NE(Front, nullptr);
	ASSERT_NE(Front->Manager, nullptr);
	EXPECT_EQ(Front->MenusManager, Front->Manager);
	tarsk::Page* Top = Front->Manager->GetTopPage();
	ASSERT_NE(Top, nullptr);
	EXPECT_EQ(Top->nameId, NameCrc("P_Main"));
	EXPECT_TRUE(viewport->UnloadMenus());
	EXPECT_EQ(viewport->MenuInteraction, nullptr);
	EXPECT_EQ(tarsk::GetPackageManagerVortan()->FindGroup(0), nullptr) << "the player's packages went with the manager";
	viewport->InteractionMaster = nullptr;
	client->InteractionMaster = nullptr;
	delete Master;
}

} // namespace
} // namespace menustest
