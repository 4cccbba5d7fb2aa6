// The optic cable's overlay follows the player's view: it comes up when a view
// change finds the cable's view on and goes at the first change that finds it
// off; its noise stays off all the while.
#include "InGameScreensFixture.h"

#include "menus/OpticCableScreen.h"

#include "ui/Element.h"
#include "ui/Names.h"

namespace menustest {
namespace {

class OpticCableScreenTest : public InGameScreensTest {
protected:
	void SetUp() override
	{
		InGameScreensTest::SetUp();
		if (HasFatalFailure()) return;
		ASSERT_TRUE(Cable().bInitialised) << "the HUD package has the cable's page";
	}
	COpticCableScreen& Cable() const { return InGame()->OpticCable; }
	void ViewChanged(bool bCable, INT Param = 3)
	{
		const DWORD Bit = 1u << FHudPlayer::VIEW_OpticCable;
		Hud.ActiveViews = bCable ? (Hud.ActiveViews | Bit) : (Hud.ActiveViews & ~Bit);
		InGame()->HandleEvent(MENUEVENT_ViewChanged, Param, 0);
	}
	static inline const uint32_t CableId = tarsk::NameCrc("P_opticcable");
	static inline const uint32_t HudId = tarsk::NameCrc("P_hud");
};

TEST_F(OpticCableScreenTest, TheOverlayShowsExactlyWhileTheCablesViewIsOn)
{
	struct Step
	{
		bool bCable;
		INT Param;
		uint32_t Top;
	};
	const Step Steps[] = {{false, 3, HudId}, {true, 3, CableId}, {true, 1, CableId}, {false, 0, HudId}, {false, 3, HudId}, {true, 2, CableId}};
	INT n = 0;
	for (const Step& S : Steps)
	{
		ViewChanged(S.bCable, S.Param);
		EXPECT_EQ(Top(), S.Top) << "step " << n;
		EXPECT_EQ(Cable().IsShown(), S.Top == CableId) << "step " << n;
		EXPECT_FALSE(Cable().NoiseArea && Cable().NoiseArea->IsVisible()) << "step " << n;
		++n;
	}
}

TEST_F(OpticCableScreenTest, TheScopesToggleLeavesTheOverlayAndALevelChangeClosesIt)
{
	ViewChanged(true);
	ASSERT_EQ(Top(), CableId);
	ViewChanged(false, 4);
	EXPECT_EQ(Top(), CableId) << "the scope's toggle is no view change of the cable";
	InGame()->OnPostLevelChange();
	EXPECT_FALSE(Cable().IsShown());
	EXPECT_NE(Top(), CableId);
}

} // namespace
} // namespace menustest
