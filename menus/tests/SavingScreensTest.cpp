// The screens the manager drives for the engine's save and load hooks: the
// saving screen's texts and bar, the loading message, and the wait overlay.
#include "MenusTestSupport.h"

#include "ui/AreaInstance.h"
#include "ui/Element.h"
#include "ui/KeyFrame.h"
#include "ui/KeyStates.h"
#include "ui/ShapeInstances.h"

#include "engine/Canvas/CanvasUtil.h"
#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Canvas/UnCanvas.h"

namespace menustest {
namespace {

using tarsk::NameCrc;

// Reads back what the player would see: the helpers find an element by page and name and return
// its current text or the bar's edge, so a test can compare the page after each call on the host
// or the manager.
class SavingScreensTest : public MenusFixture {
protected:
	// The names must exist in system_PC, as the callers use the result without a check.
	tarsk::Element* Child(const char* Page, const char* Name) const { return PageNamed("system_PC", Page)->FindChildById(NameCrc(Name)); }
	std::u16string Text(const char* Page, const char* Name) const
	{
		return static_cast<tarsk::TextInstance*>(Child(Page, Name)->GetInstance())->text;
	}
	// The bar's progress is the right edge of the rectangle in its first key frame; the left edge
	// stays at the minimum.
	int BarRight() const
	{
		auto* Rect = dynamic_cast<tarsk::RectElement*>(Child("P_SavingScreen", "progress")->GetKeyFrames()->front()->GetKeyState());
		return Rect->rect.right;
	}
};

// Shows and hides through the host's hook first, then shows through the manager with a text. The
// first half must end on the main page, or the second show would start from an open screen.
TEST_F(SavingScreensTest, TheSavingScreenShowsTheDefaultTextsOrTheGivenOne)
{
	ASSERT_TRUE(Host->ShowSaveMessage(1, TEXT(""), 0)) << "the engine's save hook";
	EXPECT_TRUE(Manager()->IsPageOnTop("P_SavingScreen"));
	EXPECT_EQ(Text("P_SavingScreen", "T_saving"), u"SAVING");
	EXPECT_TRUE(Child("P_SavingScreen", "T_infos2")->IsVisible());
	EXPECT_EQ(Text("P_SavingScreen", "T_infos2"), u"The game is being saved");
	auto* Infos = static_cast<tarsk::AreaInstance*>(Child("P_SavingScreen", "A_Save_Infos")->GetInstance());
	ASSERT_NE(Infos->GetTextOverride(NameCrc("T_Warning")), nullptr);
	EXPECT_EQ(*Infos->GetTextOverride(NameCrc("T_Warning")), u"Do not switch off while the game saves");
	ASSERT_TRUE(Host->ShowSaveMessage(0, TEXT(""), 0));
	EXPECT_TRUE(Manager()->IsPageOnTop("P_MenuGameType"));

	ASSERT_TRUE(Manager()->ShowSavingScreen(true, FString(u"checkpoint één"), false));
	EXPECT_EQ(Text("P_SavingScreen", "T_saving"), u"CHECKPOINT ÉÉN") << "upper case reaches Latin-1's letters";
	EXPECT_FALSE(Child("P_SavingScreen", "T_infos2")->IsVisible()) << "a given text hides the second line";
	EXPECT_FALSE(Child("P_SavingScreen", "Back")->IsVisible());
}

// The right edge is minimum plus range times percent over 100, so 33.3 gives 120 + 133.2, read as
// 253. Percentages below 0 or above 100 stop at the ends, 120 and 520; 1e30 checks that the limit
// is applied before the value becomes an integer.
TEST_F(SavingScreensTest, TheBarFollowsThePercentWithinItsInitialSpan)
{
	FLOAT Minimum = 0, Range = 0;
	ASSERT_TRUE(Manager()->GetProgressRange(Minimum, Range));
	EXPECT_EQ(Minimum, 120.0f);
	EXPECT_EQ(Range, 400.0f);
	const struct {
		FLOAT Percent;
		int Right;
	} Cases[] = {{50.0f, 320}, {0.0f, 120}, {100.0f, 520}, {33.3f, 253}, {-20.0f, 120}, {250.0f, 520}, {1e30f, 520}};
	for (const auto& C : Cases) {
		Manager()->SetProgress(C.Percent);
		EXPECT_EQ(BarRight(), C.Right) << C.Percent;
	}
	Host->SetLoadingProgress(25.0f);
	EXPECT_EQ(BarRight(), 220) << "the engine's progress hook";
}

TEST_F(SavingScreensTest, TheBarIsDrawnAtItsProgress)
{
	auto* Device = static_cast<UNullRenderDevice*>(UObject::ConstructObject(UNullRenderDevice::StaticClass(), GTransientPackage));
	viewport->RenderDevice = Device;
	ASSERT_TRUE(viewport->BeginFrame(nullptr, nullptr));
	auto* Canvas = Cast<UCanvas>(viewport->Canvas);
	Canvas->Reset();
	// Recording is switched on before PostRender, and the quad sink is taken away, because the
	// bar's quad is looked for in the batcher's log.
	Canvas->Batcher->RecordTiles = 1;
	tarsk::SetQuadSink(nullptr);
	ASSERT_TRUE(Manager()->ShowSavingScreen(true, FString(), true));
	Manager()->SetProgress(50.0f);
	Host->Tick(0.1f);
	Host->PostRender(Canvas);
	bool Found = false;
	// The log holds more than the bar, so the bar is picked by its top and bottom, 330 and 346. At
	// 50 percent it must then span 120 to 320.
	for (const auto& Tile : Canvas->Batcher->TileLog)
		if (std::fabs(Tile.Y1 - 330.0f) < 1e-3f && std::fabs(Tile.Y2 - 346.0f) < 1e-3f) {
			EXPECT_NEAR(Tile.X1, 120.0f, 1e-3f);
			EXPECT_NEAR(Tile.X2, 320.0f, 1e-3f);
			Found = true;
		}
	EXPECT_TRUE(Found) << "the bar's tile";
}

TEST_F(SavingScreensTest, TheLoadingMessageOpensAndASecondRequestClosesIt)
{
	ASSERT_TRUE(Host->ShowLoadMessage(1, TEXT("")));
	EXPECT_TRUE(Manager()->IsPageOnTop("P_SavingScreen"));
	EXPECT_EQ(Text("P_SavingScreen", "T_saving"), u"LOADING");
	EXPECT_FALSE(Child("P_SavingScreen", "A_Save_Infos")->IsVisible());
	EXPECT_TRUE(Child("P_SavingScreen", "Back")->IsVisible());
	// An opened loading message starts with an empty bar: the right edge equals the minimum.
	EXPECT_EQ(BarRight(), 120);
	ASSERT_TRUE(Host->ShowLoadMessage(1, TEXT("")));
	EXPECT_TRUE(Manager()->IsPageOnTop("P_MenuGameType")) << "shown again while on top closes it";
}

TEST_F(SavingScreensTest, TheWaitOverlayShowsItsTextAndHidesOnlyFromTheTop)
{
	ASSERT_TRUE(Manager()->ShowProgress(true, FString(u"Connecting")));
	EXPECT_TRUE(Manager()->IsPageOnTop("P_Progress"));
	EXPECT_EQ(Text("P_Progress", "L_Operation"), u"Connecting");
	EXPECT_TRUE(Manager()->ShowProgress(true, FString(u"Again")));
	// Two entries are the page below and the overlay, so the second request added nothing to the
	// stack.
	EXPECT_EQ(Manager()->GetPageStack()->GetEntries().size(), 2u) << "shown once";
	ASSERT_TRUE(Manager()->ShowMessageBox(1, FString(u"T"), FString(u"M")));
	EXPECT_FALSE(Manager()->ShowProgress(false, FString())) << "not on top: nothing hidden";
	// Closes the message box, which brings the overlay back to the top and lets the next hide
	// succeed.
	Press(13);
	EXPECT_TRUE(Manager()->ShowProgress(false, FString()));
	EXPECT_TRUE(Manager()->IsPageOnTop("P_MenuGameType"));
}

} // namespace
} // namespace menustest
