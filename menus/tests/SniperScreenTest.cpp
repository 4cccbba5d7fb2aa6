// The main gun's scope overlay: the scope's toggle opens and closes it, the
// sniper attachment shows the sight and any other the gun's reticle, the
// read-outs follow the gun and the breath bars go dark with the fatigue.
#include "InGameScreensFixture.h"

#include "menus/ElementGeometry.h"
#include "menus/Reticle.h"
#include "menus/SniperScreen.h"

#include "ui/Element.h"
#include "ui/Names.h"

namespace menustest {
namespace {

// Both tests drive the scope through the in-game menu: Toggle() sends the event, Hud.Scope holds
// the gun state it is judged by, and Top() tells which page ended up in front.
class SniperScreenTest : public InGameScreensTest {
protected:
	void SetUp() override
	{
		InGameScreensTest::SetUp();
		// A fatal assertion in the base SetUp only returns from that function, so without this
		// check the lines below would go on to use a menu that may not exist.
		if (HasFatalFailure()) return;
		ASSERT_TRUE(Scope().bInitialised) << "the HUD package has the scope's page";
		ASSERT_NE(Scope().SightElement, nullptr);
		ASSERT_NE(Scope().ReticlesElement, nullptr);
		// Lit() gives one character per bar, so the ten-character strings in the tables rely on
		// this count.
		ASSERT_EQ(Scope().BreathBars.size(), 10u);
	}
	CSniperScreen& Scope() const { return InGame()->Sniper; }
	// The same event opens and closes, so its effect depends on whether the scope is already up.
	void Toggle() { InGame()->HandleEvent(MENUEVENT_ViewChanged, 4, 0); }
	// Draws each bar first, as the draw hook sets its colour, then reads the alpha from the top
	// byte. A bar with neither known alpha, or with no colour, shows as '?' and fails the
	// comparison.
	std::string Lit() const
	{
		std::string Out;
		for (tarsk::Element* Bar : Scope().BreathBars)
		{
			Scope().OnDrawElement(Bar);
			const uint32_t Alpha = GetElementColour(Bar).value_or(0) >> 24;
			Out += Alpha == CSniperScreen::BAR_LitAlpha ? '#' : Alpha == CSniperScreen::BAR_SpentAlpha ? '.' : '?';
		}
		return Out;
	}
	static std::string TextIn(tarsk::Element* Text)
	{
		return Text && Text->GetInstance() ? Narrow(static_cast<tarsk::TextInstance*>(Text->GetInstance())->text) : "<none>";
	}
	static inline const uint32_t PageId = tarsk::NameCrc("P_Sniper");
	static inline const uint32_t HudId = tarsk::NameCrc("P_hud");
};

TEST_F(SniperScreenTest, TheScopesToggleOpensAndClosesItWithTheSightOrTheGunsReticle)
{
	struct Case
	{
		const char* What;
		bool bMainGun, bSniper;
		bool bSight, bReticles, bReticleObject;
	};
	const Case Cases[] = {
		{"the sniper attachment", true, true, true, false, false},
		{"another attachment", true, false, false, true, true},
	};
	for (const Case& C : Cases)
	{
		Hud.Scope.bMainGun = C.bMainGun;
		Hud.Scope.bSniperAttachment = C.bSniper;
		Toggle();
		// Stops the test if the page did not open, since the second toggle would then open it
		// instead of closing it.
		ASSERT_EQ(Top(), PageId) << C.What;
		EXPECT_EQ(Scope().SightElement->IsVisible(), C.bSight) << C.What;
		EXPECT_EQ(Scope().ReticlesElement->IsVisible(), C.bReticles) << C.What;
		EXPECT_EQ(Scope().Reticle != nullptr, C.bReticleObject) << C.What;
		Toggle();
		EXPECT_EQ(Top(), HudId) << C.What << ": the toggle closes it again";
		EXPECT_EQ(Scope().Reticle, nullptr) << C.What << ": a closed scope keeps no reticle";
	}
	Hud.Scope = FHudScope();
	Toggle();
	EXPECT_EQ(Top(), HudId) << "without the main gun in hand there is no scope to look through";
	Hud.Scope.bMainGun = true;
	Toggle();
	ASSERT_EQ(Top(), PageId);
	InGame()->OnPostLevelChange();
	EXPECT_FALSE(Scope().IsShown()) << "a level change closes it";
	EXPECT_NE(Top(), PageId);
}

TEST_F(SniperScreenTest, TheReadOutsFollowTheGunAndTheBarsDarkenWithTheFatigue)
{
	struct Case
	{
		const char* What;
		FHudScope Gun;
		const char* Zoom;
		const char* Distance;
		const char* Bars;
	};
	auto Gun = [](bool bMainGun, FLOAT Zoom, FLOAT Fatigue, bool bAim, FLOAT Distance) {
		FHudScope S;
		S.bMainGun = bMainGun;
		S.Zoom = Zoom;
		S.Fatigue = Fatigue;
		S.bHasAimTarget = bAim;
		S.AimDistance = Distance;
		return S;
	};
	// Distance is shown divided by 100, so 1234 reads "12.34", and with no aim target 900 reads
	// "0.00".
	const Case Cases[] = {
		{"rested, aiming at a wall 12 m away", Gun(true, 4.0f, 0.0f, true, 1234.0f), "4.0 X", "12.34", "##########"},
		{"a zoom below the least reads the least", Gun(true, 0.8f, 0.0f, true, 50.0f), "1.5 X", "0.50", "##########"},
		{"half spent", Gun(true, 6.0f, 0.5f, false, 900.0f), "6.0 X", "0.00", "######...."},
		{"out of breath: only the first bar", Gun(true, 6.0f, 1.0f, false, 0.0f), "6.0 X", "0.00", "#........."},
		{"no main gun in hand keeps the last fatigue", Gun(false, 9.0f, 0.0f, true, 100.0f), "1.5 X", "1.00", "#........."},
	};
	// Row order matters: the last row passes fatigue 0 yet expects one lit bar, carried over from
	// the 1.0 of the row before.
	for (const Case& C : Cases)
	{
		// The comma expression stores the row's gun in Hud.Scope, then yields Hud, whose address
		// is passed.
		Scope().UpdateReadOuts(&(Hud.Scope = C.Gun, Hud));
		EXPECT_EQ(TextIn(Scope().ZoomText), C.Zoom) << C.What;
		EXPECT_EQ(TextIn(Scope().DistanceText), C.Distance) << C.What;
		EXPECT_EQ(Lit(), C.Bars) << C.What;
	}
	tarsk::Element* Ruler = FindChild(Scope().Page, "ruler");
	ASSERT_NE(Ruler, nullptr);
	const auto Before = GetElementColour(Ruler);
	EXPECT_FALSE(Scope().OnDrawElement(Ruler)) << "an image that is no bar";
	EXPECT_EQ(GetElementColour(Ruler), Before) << "keeps its look";
}

} // namespace
} // namespace menustest
