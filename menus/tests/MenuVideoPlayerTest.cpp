// The menus' video player on the canvas of the player's viewport: a page it is
// attached to starts the video at its placeholder, a page that goes leaves it
// running until the player is closed, and only another name starts it again.
#include "MenusTestSupport.h"

#include "menus/MenuVideoPlayer.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"

#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Client/UnViewport.h"

#include "platform/win32/Win32Layer.h"

#include <string>
#include <vector>

// Every video call, in order.
class UMenusVideoCanvas : public UCanvas
{
	DECLARE_CLASS(UMenusVideoCanvas, UCanvas, 0, MenusTest)
	std::vector<std::string> Calls;
	// Records the call without forwarding it to UCanvas, so the base class opens no video. The
	// device test therefore swaps in a plain UCanvas.
	void VideoOpen(const TCHAR* Name, INT A, INT B, INT C, INT D) override
	{
		Calls.push_back("open " + plat::ToUtf8(Name) + " " + std::to_string(A) + " " + std::to_string(B) + " " + std::to_string(C) + " " + std::to_string(D));
	}
	// Unlike the other overrides this one runs the base class first, because the tests read
	// VideoListener back from the canvas.
	void SetVideoMode(FCanvasVideoListener* Listener) override
	{
		UCanvas::SetVideoMode(Listener);
		Calls.push_back(Listener ? "mode set" : "mode none");
	}
	// Logs the position but does not store it, so the VideoX, VideoY and VideoPlaying a test reads
	// are not written here.
	void VideoPlay(INT X, INT Y, UBOOL Centred) override
	{
		Calls.push_back("play " + std::to_string(X) + " " + std::to_string(Y) + " " + std::to_string(Centred));
	}
	void VideoStop(INT Flag) override { Calls.push_back("stop " + std::to_string(Flag)); }
	void VideoClose() override { Calls.push_back("close"); }
};
IMPLEMENT_CLASS(UMenusVideoCanvas)

namespace menustest {
namespace {

using tarsk::NameCrc;

// Puts a recording canvas in the viewport for the length of a test and puts the previous one back
// afterwards.
class MenuVideoPlayerTest : public MenusFixture {
protected:
	void SetUp() override
	{
		MenusFixture::SetUp();
		Saved = viewport->Canvas;
		Canvas = static_cast<UMenusVideoCanvas*>(UObject::ConstructObject(UMenusVideoCanvas::StaticClass(), GTransientPackage));
		viewport->Canvas = Canvas;
	}
	void TearDown() override
	{
		// Closing comes first, while the viewport still holds the recording canvas; that canvas is
		// deleted only after the viewport has let go of it.
		Player().Close();
		viewport->Canvas = Saved;
		delete Canvas;
		MenusFixture::TearDown();
	}
	CMenuVideoPlayer& Player() const { return *Manager()->VideoPlayer; }
	// Takes the log and leaves it empty, so each expectation sees just the calls made since the
	// previous one.
	std::vector<std::string> Calls()
	{
		std::vector<std::string> Out;
		Out.swap(Canvas->Calls);
		return Out;
	}
	UObject* Saved = nullptr;
	UMenusVideoCanvas* Canvas = nullptr;
};

TEST_F(MenuVideoPlayerTest, APageStartsTheVideoAtItsPlaceholderAndOnlyCloseStopsIt)
{
	ASSERT_NE(Manager()->VideoPlayer, nullptr);
	EXPECT_EQ(Player().PlaceholderName, FString(TEXT("PH_Video")));
	// The solo menu's back button stands in for a placeholder here.
	tarsk::Page* Solo = PageNamed("main_PC", "P_MenuSolo");
	tarsk::Element* Back = FindChild(Solo, "B_Back");
	ASSERT_NE(Back, nullptr);
	const uint32_t BackId = Back->nameId;
	Back->nameId = NameCrc("PH_Video");
	// Balanced by the Release at the end of the test, once PopListener has taken the player off
	// the page.
	Player().AddRef();
	Solo->AddListener(&Player());
	// The values are reordered on their way to the canvas: 2, 7, 0, 5 opens with 2 5 0 0, that is
	// first, fourth, zero, third. The second, 7, is the play value.
	Player().SetVideo(FString(TEXT("Extras.bik")), 2, 7, 0, 5);

	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	EXPECT_EQ(Calls(), std::vector<std::string>({"open Extras.bik 2 5 0 0", "mode none", "play 40 440 0"}));
	EXPECT_EQ(Canvas->VideoX, 40);
	EXPECT_EQ(Canvas->VideoY, 440);
	EXPECT_EQ(Canvas->VideoPlaying, 7) << "the play value goes to the canvas";
	Press(27);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuGameType"));
	EXPECT_EQ(Calls(), std::vector<std::string>()) << "the page went, the video runs on";
	// The same video in another case goes on as it is.
	Player().SetVideo(FString(TEXT("EXTRAS.BIK")), 2, 7, 0, 5);
	Press(13);
	EXPECT_EQ(Calls(), std::vector<std::string>());
	Player().Close();
	EXPECT_EQ(Calls(), std::vector<std::string>({"stop 1", "close"}));
	EXPECT_FALSE(Player().IsPlaying());
	Player().Close();
	EXPECT_EQ(Calls(), std::vector<std::string>()) << "a closed video is not stopped again";
	// With its own name back, the button is no placeholder any more, so the next video plays at 0
	// 0 instead of 40 440.
	Back->nameId = BackId;
	Press(27);

	// Another name starts from its beginning; a page without the placeholder plays it at its corner.
	Player().SetVideo(FString(TEXT("Credits.bik")), 0, 1, 0, 0);
	Press(13);
	EXPECT_EQ(Calls(), std::vector<std::string>({"open Credits.bik 0 0 0 0", "mode none", "play 0 0 0"}));
	ASSERT_EQ(Solo->PopListener(), &Player());
	Player().Release();
}

// An empty listener: the test compares its address and needs nothing from the callback.
struct FEndOfVideo : FCanvasVideoListener {
	void OnVideoClosed(INT) override {}
};

TEST_F(MenuVideoPlayerTest, ThePlayersModeIsHandedToTheCanvasAsItPlaysAndNoneAtOnce)
{
	FEndOfVideo End;
	tarsk::Page* Solo = PageNamed("main_PC", "P_MenuSolo");
	// Four different places show the order: 1, 1, 9, 3 opens with 1 3 0 9, so the 9 given third
	// arrives fourth.
	Player().SetVideo(FString(TEXT("Intro.bik")), 1, 1, 9, 3);
	Player().SetVideoMode(&End);
	EXPECT_EQ(Calls(), std::vector<std::string>()) << "a mode waits for the video";
	ASSERT_TRUE(Player().Play(Solo));
	EXPECT_EQ(Calls(), std::vector<std::string>({"open Intro.bik 1 3 0 9", "mode set", "play 0 0 0"}));
	EXPECT_EQ(Canvas->VideoListener, &End);
	// This also detaches End, a local that is gone by the time TearDown closes the player.
	Player().SetVideoMode(nullptr);
	EXPECT_EQ(Calls(), std::vector<std::string>({"mode none"})) << "none is handed over at once";
	EXPECT_EQ(Canvas->VideoListener, nullptr);
}

TEST_F(MenuVideoPlayerTest, TheCanvasHandsTheFourthOpeningValueToTheDevice)
{
	auto* Device = static_cast<UNullRenderDevice*>(UObject::ConstructObject(UNullRenderDevice::StaticClass(), GTransientPackage));
	auto* Plain = static_cast<UCanvas*>(UObject::ConstructObject(UCanvas::StaticClass(), GTransientPackage));
	URenderDevice* SavedDevice = viewport->RenderDevice;
	viewport->RenderDevice = Device;
	// This canvas is built by hand, so it has to be given its viewport, whose RenderDevice is the
	// recording null device.
	Plain->Viewport = viewport;
	viewport->Canvas = Plain;
	Player().SetVideo(FString(TEXT("Intro.bik")), 1, 1, 9, 3);
	Player().Play(PageNamed("main_PC", "P_MenuSolo"));
	EXPECT_EQ(std::vector<INT>(Device->LastVideoValues, Device->LastVideoValues + 4), std::vector<INT>({1, 3, 0, 9}));
	// Close while the plain canvas and the null device are still installed; both are deleted
	// below, after the viewport has its own canvas and device back.
	Player().Close();
	viewport->Canvas = Canvas;
	viewport->RenderDevice = SavedDevice;
	delete Plain;
	delete Device;
}

} // namespace
} // namespace menustest
