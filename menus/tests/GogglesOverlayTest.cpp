// The goggles' frame over the HUD: played on and off along its fixed frames,
// switched at once over the gun's scope, kept by the player who put it on, and
// set from the gadget state's vision mode when a saved game comes back.
#include "InGameScreensFixture.h"

#include "menus/GogglesOverlay.h"

#include "ui/Area.h"
#include "ui/Element.h"

namespace menustest {
namespace {

// Drives the overlay through the manager that the base fixture opens. SetUp insists on the frame's
// area and the dark back because the helpers below reach through those pointers without looking.
class GogglesOverlayTest : public InGameScreensTest {
protected:
	void SetUp() override
	{
		InGameScreensTest::SetUp();
		// A failed ASSERT in the base SetUp merely returns from that function, so it has to be
		// asked for here before Goggles() follows InGame().
		if (HasFatalFailure()) return;
		ASSERT_TRUE(Goggles().bInitialised);
		ASSERT_NE(Goggles().GogglesArea, nullptr) << "the HUD page has the goggles' frame";
		ASSERT_NE(Goggles().BackInstance, nullptr);
	}
	CGogglesOverlay& Goggles() const { return InGame()->Goggles; }
	bool Playing() const { return Goggles().GogglesArea->IsPlaying(); }
	// The area keeps its place in milliseconds, so frame 9 is sought as nine times
	// GetMsPerFrame(). A seek leaves the playing state alone: the second step of the table below
	// relies on it.
	void AtFrame(INT Frame) const { Goggles().GogglesArea->SetTime(static_cast<uint32_t>(Frame * Goggles().GogglesArea->GetMsPerFrame()), false); }
	void PageUpdate() { Goggles().OnPageUpdate(InGame()->HudPage, 0.0f); }
};

TEST_F(GogglesOverlayTest, TheFrameGoesOnAndOffAlongItsFixedFrames)
{
	EXPECT_FALSE(Goggles().IsActive()) << "a vision mode of 5 wants no frame";
	CMenusManager* const Me = InGame();
	CMenusManager* const Other = nullptr;
	struct Step { const char* What; bool bOn, bAnimate; CMenusManager* Who; INT AtFrameBefore; bool bActive, bPlaying; INT Frame; };
	// The steps share one overlay and run in order, each starting from what the row before left;
	// an AtFrameBefore of -1 keeps the time as it is. The fourth row leaves the way on at frame 3
	// and joins the way off at 22, while the last, taken off when fully worn, joins it at
	// FRAME_Off.
	const Step Steps[] = {
		{"put on, played", true, true, Me, -1, true, true, 0},
		{"put on again: nothing", true, false, Me, 9, true, true, 9},
		{"another player cannot take them off", false, false, Other, -1, true, true, 9},
		{"taken off at frame 3 of the way on goes on from 22", false, true, Me, 3, true, true, 22},
		{"taken off at once", false, false, Me, -1, false, false, 22},
		{"put on at once stands worn", true, false, Me, -1, true, false, CGogglesOverlay::FRAME_Worn},
		{"taken off while worn plays from 20", false, true, Me, -1, true, true, CGogglesOverlay::FRAME_Off},
	};
	for (const Step& S : Steps)
	{
		if (S.AtFrameBefore >= 0) AtFrame(S.AtFrameBefore);
		Goggles().Set(S.bOn, S.bAnimate, S.Who);
		EXPECT_EQ(Goggles().IsActive(), S.bActive) << S.What;
		EXPECT_EQ(Playing(), S.bPlaying) << S.What;
		EXPECT_EQ(Goggles().CurrentFrame(), S.Frame) << S.What;
	}
}

TEST_F(GogglesOverlayTest, TheHudsFrameSettlesTheWayOnAndEndsTheWayOff)
{
	Goggles().Set(true, false, InGame());
	// Set without animation leaves the frame standing still, so this seek makes a way on that is
	// stopped halfway. PageUpdate then passes no time, and what changes comes from the frame
	// number alone.
	AtFrame(4);
	PageUpdate();
	EXPECT_EQ(Goggles().CurrentFrame(), CGogglesOverlay::FRAME_OnSettled) << "a stopped way on is settled at 7";
	EXPECT_TRUE(Goggles().IsActive());
	AtFrame(25);
	PageUpdate();
	EXPECT_FALSE(Goggles().IsActive()) << "past frame 24 the frame is gone";
	EXPECT_FALSE(Goggles().bOn);
}

TEST_F(GogglesOverlayTest, TheVisionEventPlaysTheFrameUnlessTheScopeIsUp)
{
	InGame()->HandleEvent(MENUEVENT_VisionChanged, 1, 0);
	EXPECT_TRUE(Goggles().IsActive());
	EXPECT_TRUE(Playing()) << "played on";
	InGame()->HandleEvent(MENUEVENT_VisionChanged, 0, 0);
	// The event alone may leave the way off still playing; a second Set without animation ends it,
	// so the scope half starts from a frame that is gone.
	Goggles().Set(false, false, InGame());
	ASSERT_FALSE(Goggles().IsActive());

	Hud.Scope.bMainGun = true;
	InGame()->HandleEvent(MENUEVENT_ViewChanged, 4, 0);
	ASSERT_TRUE(InGame()->Sniper.IsShown());
	InGame()->HandleEvent(MENUEVENT_VisionChanged, 1, 0);
	EXPECT_TRUE(Goggles().IsActive());
	EXPECT_FALSE(Playing()) << "over the scope the frame is there at once";
	EXPECT_EQ(Goggles().CurrentFrame(), CGogglesOverlay::FRAME_Worn);
	InGame()->HandleEvent(MENUEVENT_VisionChanged, 0, 0);
	EXPECT_FALSE(Goggles().IsActive()) << "and gone at once";
}

TEST_F(GogglesOverlayTest, ALoadedGameWearsTheGogglesAsItsVisionModeSays)
{
	// On, off and on again, so that a load has to take the goggles off as well as put them on.
	const struct { BYTE Vision; bool bActive; } Cases[] = {{2, true}, {5, false}, {0, true}};
	for (const auto& C : Cases)
	{
		Player->VisionMode = C.Vision;
		InGame()->OnPostLevelChange();
		EXPECT_EQ(Goggles().IsActive(), C.bActive) << int(C.Vision);
		EXPECT_FALSE(Playing()) << int(C.Vision) << ": no animation after a load";
	}
	Player->VisionMode = GOGGLES_NoOverlayVision;
}

TEST_F(GogglesOverlayTest, TheOrganiserShowsTheDarkBackWhileItIsOpen)
{
	EXPECT_FALSE(Goggles().BackInstance->IsVisible());
	InGame()->Organiser.Show(true);
	ASSERT_TRUE(InGame()->Organiser.bOpen);
	EXPECT_TRUE(Goggles().BackInstance->IsVisible());
	InGame()->Organiser.Show(false);
	EXPECT_FALSE(Goggles().BackInstance->IsVisible());
}

} // namespace
} // namespace menustest
