// The sticky camera's overlay follows the camera view: it comes up connecting
// (or with no feed for a camera that sends nothing), goes live once the view
// has streamed in, disconnects before it lets the page go, connects again when
// the player comes back in time, and in a networked game never goes live
// within four frames of a change. Its zoom reads the camera's angles.
#include "InGameScreensFixture.h"

#include "menus/CameraScreen.h"

#include "engine/Session/GameEngine.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/ShapeInstances.h"

#include <cstdlib>

namespace menustest {
namespace {

class CameraScreenTest : public InGameScreensTest {
protected:
	void SetUp() override
	{
		InGameScreensTest::SetUp();
		if (HasFatalFailure()) return;
		ASSERT_TRUE(Screen().bInitialised) << "the HUD package has the camera's page";
		Hud.HasCamera = true;
		Hud.Camera.MaxFov = Hud.Camera.CurrentFov = 90.f;
		SavedFrame = GFrameCounter;
	}
	void TearDown() override
	{
		GFrameCounter = SavedFrame;
		InGameScreensTest::TearDown();
	}
	CCameraScreen& Screen() const { return InGame()->CameraScreen; }
	void ViewChanged(bool bCamera)
	{
		const DWORD Bit = 1u << FHudPlayer::VIEW_StickyCamera;
		Hud.ActiveViews = bCamera ? (Hud.ActiveViews | Bit) : (Hud.ActiveViews & ~Bit);
		InGame()->HandleEvent(MENUEVENT_ViewChanged, FHudPlayer::VIEW_StickyCamera, 0);
	}
	static std::string Text(tarsk::Element* Element)
	{
		return Element && Element->GetInstance() ? Narrow(static_cast<tarsk::TextInstance*>(Element->GetInstance())->text) : "<none>";
	}
	bool NoiseShown() const { return Screen().NoiseArea && Screen().NoiseArea->IsVisible(); }
	static inline const uint32_t CameraId = tarsk::NameCrc("P_Camera");
	static inline const uint32_t HudId = tarsk::NameCrc("P_hud");
	QWORD SavedFrame = 0;
};

TEST_F(CameraScreenTest, TheLinkConnectsGoesLiveOnceStreamedAndDisconnectsBeforeThePageGoes)
{
	Hud.Streaming = true;
	ViewChanged(true);
	ASSERT_EQ(Top(), CameraId);
	EXPECT_EQ(Screen().FeedState, CCameraScreen::FEED_Connecting);
	EXPECT_EQ(Text(Screen().NoiseText), "Connecting...");
	EXPECT_TRUE(NoiseShown());
	EXPECT_EQ(Hud.LinkIdle, 0) << "the link is busy while it connects";
	EXPECT_TRUE(Screen().InfoControl->IsVisible()) << "the player's own camera shows its help";
	EXPECT_EQ(Text(FindChild(AreaShownBy(Screen().InfoControl), "L_Actions01")), "Zoom in:");
	EXPECT_EQ(Text(FindChild(AreaShownBy(Screen().InfoControl), "L_Values01")), "Fire");
	Mission->Tick(0.05f);
	EXPECT_EQ(Screen().FeedState, CCameraScreen::FEED_Connecting) << "still streaming";
	Hud.Streaming = false;
	Mission->Tick(0.05f);
	EXPECT_EQ(Screen().FeedState, CCameraScreen::FEED_Live);
	EXPECT_FALSE(NoiseShown());
	EXPECT_EQ(Hud.LinkIdle, 1);

	// Leaving: the page waits for the streaming on the way back.
	ViewChanged(false);
	EXPECT_EQ(Top(), CameraId);
	EXPECT_EQ(Screen().FeedState, CCameraScreen::FEED_Disconnecting);
	EXPECT_EQ(Text(Screen().NoiseText), "Disconnecting...");
	EXPECT_TRUE(Screen().bClosing);
	Hud.Streaming = true;
	Mission->Tick(0.05f);
	EXPECT_EQ(Top(), CameraId);
	// Back before the disconnection ended: the link comes up again and the page stays.
	ViewChanged(true);
	EXPECT_EQ(Screen().FeedState, CCameraScreen::FEED_Reconnecting);
	EXPECT_FALSE(Screen().bClosing);
	EXPECT_EQ(Text(Screen().NoiseText), "Connecting...");
	Hud.Streaming = false;
	Mission->Tick(0.05f);
	EXPECT_EQ(Top(), CameraId);
	EXPECT_EQ(Screen().FeedState, CCameraScreen::FEED_Live);

	ViewChanged(false);
	Mission->Tick(0.05f);
	EXPECT_EQ(Top(), HudId) << "nothing streams: the disconnection ends and the page goes";
	EXPECT_FALSE(Screen().IsShown());
}

TEST_F(CameraScreenTest, ADestroyedCameraShowsNoFeedAndKeepsItsNoiseOnceStreamed)
{
	Hud.Camera.bNoSignal = true;
	Hud.Streaming = true;
	ViewChanged(true);
	EXPECT_EQ(Screen().FeedState, CCameraScreen::FEED_None);
	EXPECT_EQ(Text(Screen().NoiseText), "No feed");
	Hud.Streaming = false;
	Mission->Tick(0.05f);
	EXPECT_EQ(Screen().FeedState, CCameraScreen::FEED_Live);
	EXPECT_TRUE(NoiseShown()) << "the noise stays over a camera that sends nothing";
}

TEST_F(CameraScreenTest, ANetworkedGameGoesLiveNoSoonerThanFourFramesAfterTheChange)
{
	Hud.CoopKind = FHudPlayer::COOP_Network;
	GFrameCounter = 100;
	ViewChanged(true);
	const struct { QWORD Frame; INT Want; } Steps[] = {{102, CCameraScreen::FEED_Connecting}, {104, CCameraScreen::FEED_Connecting}, {105, CCameraScreen::FEED_Live}};
	for (const auto& S : Steps)
	{
		GFrameCounter = S.Frame;
		Mission->Tick(0.05f);
		EXPECT_EQ(Screen().FeedState, S.Want) << S.Frame;
	}
	// Live already: the map's shared-view bit going clear while both players share the view starts it over as live.
	Hud.SharedFlag = true;
	Mission->Tick(0.05f);
	Hud.SharedFlag = false;
	Hud.ShareView = true;
	Hud.LinkIdle = -1;
	Mission->Tick(0.05f);
	EXPECT_EQ(Hud.LinkIdle, 1);
}

TEST_F(CameraScreenTest, ThePartnersCameraHidesTheHelpAndALevelChangeClosesTheScreen)
{
	Hud.Camera.bPartner = true;
	ViewChanged(true);
	EXPECT_FALSE(Screen().InfoControl->IsVisible());
	InGame()->OnPostLevelChange();
	EXPECT_FALSE(Screen().IsShown());
	EXPECT_NE(Top(), CameraId);
	EXPECT_EQ(Screen().FeedState, CCameraScreen::FEED_Live);
}

TEST_F(CameraScreenTest, TheZoomIsTheRatioOfTheAnglesTangentsAndNeverBelowOne)
{
	const struct
	{
		bool bCamera;
		FLOAT Max, Current;
		const char* Want;
	} Cases[] = {
		{true, 90.f, 90.f, "1 X"},
		{true, 90.f, 30.f, "3 X"},
		{true, 90.f, 120.f, "1 X"},
		// A closed angle would divide by nothing: it is read as nearly closed, a finite zoom.
		{true, 90.f, 0.f, nullptr},
		{false, 90.f, 30.f, "1 X"},
	};
	ViewChanged(true);
	for (const auto& C : Cases)
	{
		Hud.HasCamera = C.bCamera;
		Hud.Camera.MaxFov = C.Max;
		Hud.Camera.CurrentFov = C.Current;
		Mission->Tick(0.05f);
		const std::string Shown = Text(Screen().ZoomText);
		if (C.Want) EXPECT_EQ(Shown, C.Want) << C.Max << " " << C.Current;
		else EXPECT_GT(std::atoi(Shown.c_str()), 100000) << Shown;
	}
}

} // namespace
} // namespace menustest
