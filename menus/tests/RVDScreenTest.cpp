// The remote-view device's overlay: its view changes open and close it, its
// own update closes it once the device's view is off, and each state of the
// device shows its label, sight, meter and icons.
#include "InGameScreensFixture.h"

#include "menus/ElementGeometry.h"
#include "menus/RVDScreen.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Geometry.h"
#include "ui/Material.h"
#include "ui/Names.h"
#include "ui/ShapeInstances.h"

namespace menustest {
namespace {

// Tests the overlay along two paths. One sends view-change events and page updates while Hud's
// fields say what the player reports, and checks which page ends on top. The other hands device
// states straight to UpdateDisplay and reads back the elements, without opening the page by an
// event. SetUp stops at a missing element, so the tests can use the sight, meter and icons without
// checking them again.
class RVDScreenTest : public InGameScreensTest {
protected:
	void SetUp() override
	{
		InGameScreensTest::SetUp();
		// A fatal failure in the base SetUp returns only from that function, so it is checked here
		// before the screen is touched.
		if (HasFatalFailure()) return;
		ASSERT_TRUE(Screen().bInitialised) << "the HUD package has the device's page";
		ASSERT_NE(Screen().Sight, nullptr);
		ASSERT_NE(Screen().MeterArea, nullptr);
		ASSERT_NE(Screen().Meter, nullptr);
		// The expected fills are fractions of this width; at zero, an empty meter and a full one
		// would look the same.
		ASSERT_GT(Screen().MeterWidth, 0);
		for (tarsk::Element* Icon : Screen().Icons) ASSERT_NE(Icon, nullptr);
	}
	CRVDScreen& Screen() const { return InGame()->RemoteView; }
	// Changes this view's bit alone and sends no event, so a test can let the reported view and
	// the event disagree.
	void SetView(bool bOn)
	{
		const DWORD Bit = 1u << FHudPlayer::VIEW_RemoteDevice;
		Hud.ActiveViews = bOn ? (Hud.ActiveViews | Bit) : (Hud.ActiveViews & ~Bit);
	}
	void Update() { Screen().OnPageUpdate(Screen().Page, 0.1f); }
	// The names of the icons shown, in their slots; "-" for an empty slot.
	std::string ShownIcons() const
	{
		std::string Out;
		for (tarsk::Element* Icon : Screen().Icons)
		{
			// Hidden icons and those without an instance count as empty slots.
			const tarsk::Material* Shown = Icon->IsVisible() && Icon->GetInstance() ? static_cast<tarsk::ImageInstance*>(Icon->GetInstance())->material : nullptr;
			INT Kind = -1;
			// Icons are told apart by material pointer and the first match wins, so two kinds
			// sharing a picture both read as the lower number.
			for (INT i = 0; i < CRVDScreen::ICON_Kinds && Shown && Kind < 0; ++i)
				if (Screen().IconMaterials[i] == Shown) Kind = i;
			Out += Kind < 0 ? "-" : std::to_string(Kind);
		}
		return Out;
	}
	INT MeterFill() const
	{
		tarsk::Rect Bar;
		EXPECT_TRUE(GetElementRect(Screen().Meter, Bar));
		return Bar.right - Bar.left;
	}
	static inline const uint32_t PageId = tarsk::NameCrc("P_RVD");
	static inline const uint32_t HudId = tarsk::NameCrc("P_hud");
};

TEST_F(RVDScreenTest, ItsViewChangesOpenAndCloseItAndItClosesItselfOnceTheViewIsOff)
{
	// The game's menu events carry one value: the device's view then decides.
	struct Step
	{
		bool bView;
		INT Second;
		uint32_t Top;
	};
	// Either source is enough to open the page: {false, 1} opens it by the event's value, {true,
	// 0} by the view's bit. It closes only when both are off. The steps share one menu, so each
	// starts from the page the last one left.
	const Step Steps[] = {{false, 0, HudId}, {false, 1, PageId}, {false, 0, HudId}, {true, 0, PageId}, {true, 1, PageId}, {false, 0, HudId}};
	INT n = 0;
	for (const Step& S : Steps)
	{
		SetView(S.bView);
		InGame()->HandleEvent(MENUEVENT_ViewChanged, FHudPlayer::VIEW_RemoteDevice, S.Second);
		EXPECT_EQ(Top(), S.Top) << "step " << n++;
	}
	SetView(true);
	InGame()->HandleEvent(MENUEVENT_ViewChanged, FHudPlayer::VIEW_RemoteDevice, 1);
	Update();
	EXPECT_EQ(Top(), PageId) << "the view is still on";
	SetView(false);
	// The device still reports a designation and two icon bits, which would read "01-" on an open
	// page. The "---" below therefore shows that closing wins over drawing.
	Hud.HasRemoteView = true;
	Hud.RemoteView.bDesignated = true;
	Hud.RemoteView.IconFlags = 0x3;
	Update();
	EXPECT_EQ(Top(), HudId) << "the view went off: the page closes on its next update";
	EXPECT_EQ(ShownIcons(), "---") << "a closed page keeps no icons";

	SetView(true);
	InGame()->HandleEvent(MENUEVENT_ViewChanged, FHudPlayer::VIEW_RemoteDevice, 1);
	ASSERT_EQ(Top(), PageId);
	// The view's bit is still set, so the level change itself has to close the page.
	InGame()->OnPostLevelChange();
	EXPECT_NE(Top(), PageId) << "a level change closes it";
}

TEST_F(RVDScreenTest, EachStateOfTheDeviceShowsItsLabelSightMeterAndIcons)
{
	struct Case
	{
		const char* What;
		FHudRemoteView View;
		bool bScanShown;
		const char* Label;
		bool bMeterShown;
		// Of the background's width; -1 when the meter is not shown.
		INT Fill;
		const char* Icons;
		bool bSightPlaying;
	};
	// Keeps the target flag and its value in step. The rows below all use the default target, so
	// the one aiming at nothing differs by its mode of 0.
	auto View = [](bool bDesignated, INT Mode, FLOAT Level, bool bRecording, DWORD Icons, bool bTarget = true) {
		FHudRemoteView V;
		V.bDesignated = bDesignated;
		V.Mode = Mode;
		V.bHasTarget = bTarget;
		V.TargetValue = bTarget ? 4 : 0;
		V.DesignationLevel = Level;
		V.bRecording = bRecording;
		V.IconFlags = Icons;
		return V;
	};
	const INT Full = Screen().MeterWidth;
	// A level of 10 fills the meter: 5 gives half the width, 25 is held at the full width and -3
	// gives 0. Icon bits fill the slots from the lowest up, so 0x12, bits 1 and 4, gives "14-".
	// The first row has bits set but no designation, and shows no icons.
	const Case Cases[] = {
		{"scanning a target", View(false, 1, 0.f, false, 0x3), true, "Scanning", false, -1, "---", true},
		{"aiming at nothing to scan", View(false, 0, 0.f, false, 0), false, "Scanning", false, -1, "---", true},
		{"locked on", View(true, 1, 0.f, false, 0x1), false, "", false, -1, "0--", false},
		{"designating half way", View(true, 4, 5.f, false, 0x12), false, "", true, Full / 2, "14-", false},
		{"designation complete", View(true, 4, 10.f, false, 0x0), false, "", true, Full, "---", false},
		{"a designation past its end keeps to the background", View(true, 4, 25.f, false, 0), false, "", true, Full, "---", false},
		{"no designation level at all", View(true, 4, -3.f, false, 0), false, "", true, 0, "---", false},
		{"recording", View(true, 2, 0.f, true, 0x8), true, "Recording", false, -1, "3--", false},
		{"all six icon bits fill the three slots in bit order", View(true, 1, 0.f, false, 0x3F), false, "", false, -1, "012", false},
		{"the last bit shows the designation", View(true, 1, 0.f, false, 0x30), false, "", false, -1, "45", false},
	};
	// The sixth bit's picture is the first one's, which ShownIcons names.
	for (const Case& C : Cases)
	{
		// Stopped before each case, so a playing sight can only come from this UpdateDisplay call
		// and not from the row before.
		Screen().Sight->SetPlaying(false);
		Screen().UpdateDisplay(C.View);
		EXPECT_EQ(Screen().ScanText->IsVisible(), C.bScanShown) << C.What;
		if (C.bScanShown) EXPECT_EQ(TextOf(Screen().Page, "L_Scan"), C.Label) << C.What;
		EXPECT_EQ(Screen().MeterArea->IsVisible(), C.bMeterShown) << C.What;
		if (C.Fill >= 0) EXPECT_EQ(MeterFill(), C.Fill) << C.What;
		std::string Expected = C.Icons;
		for (char& K : Expected)
			if (K == '5') K = '0';
		// Short entries are padded to three slots: "45" becomes "40" above and "40-" here.
		Expected.resize(3, '-');
		EXPECT_EQ(ShownIcons(), Expected) << C.What;
		EXPECT_EQ(Screen().Sight->IsPlaying(), C.bSightPlaying) << C.What;
	}
}

TEST_F(RVDScreenTest, TheSightPlaysWhileScanningAndRestsWithoutATarget)
{
	FHudRemoteView V;
	V.Mode = 1;
	V.bHasTarget = true;
	V.TargetValue = 4;
	Screen().UpdateDisplay(V);
	EXPECT_TRUE(Screen().Sight->IsPlaying());
	// The same state again: a repeated update must not stop the sight.
	Screen().UpdateDisplay(V);
	EXPECT_TRUE(Screen().Sight->IsPlaying()) << "a scanned target keeps the sight playing";
	V.bHasTarget = false;
	V.TargetValue = 0;
	Screen().UpdateDisplay(V);
	EXPECT_FALSE(Screen().Sight->IsPlaying()) << "no target: the sight rests";
	// Resting means rewound as well as stopped.
	EXPECT_EQ(Screen().Sight->GetTime(), 0u);
	V.bDesignated = true;
	V.bHasTarget = true;
	V.TargetValue = 4;
	Screen().UpdateDisplay(V);
	EXPECT_FALSE(Screen().Sight->IsPlaying());
	// The sight is stopped in both the resting and the locked look, so only its time tells them
	// apart: 0 for the first, ten frames in for the second. At 40 ms a frame that would be 400.
	EXPECT_EQ(Screen().Sight->GetTime(), static_cast<uint32_t>(10 * Screen().Sight->GetMsPerFrame())) << "a designated target holds the locked look";
}

} // namespace
} // namespace menustest
