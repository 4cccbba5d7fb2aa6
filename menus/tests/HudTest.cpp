// The HUD of a solo mission read from a player double: the meters' sums, the
// reticle chosen for the weapon in hand and the spread of its marks, which
// must leave the shared package at rest when the reticle goes.
#include "MenusTestSupport.h"

#include "menus/ElementGeometry.h"
#include "menus/GameOverPage.h"
#include "menus/HudInteractionList.h"
#include "menus/HudPlayer.h"
#include "menus/InGameMenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/Reticle.h"

#include "ui/Action.h"
#include "ui/AreaInstance.h"
#include "ui/Enumerations.h"
#include "ui/Factory.h"
#include "ui/KeyFrame.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/ListInstance.h"
#include "ui/Font.h"
#include "ui/ShapeInstances.h"
#include "ui/TextHelpers.h"
#include "ui/TextLayout.h"
#include "ui/TextScroller.h"

#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Canvas/UnCanvas.h"

#include "platform/win32/Win32Layer.h"

#include "HudPlayerDouble.h"

#include <cstdio>

namespace menustest {
namespace {

TEST(HudMeters, TheSoundMeterFallsFromItsPeakOverTheDecayTimeAndStops)
{
	// Peak and Elapsed are the meter's memory from frame to frame, held by the caller and changed
	// through references. One pair therefore runs through the whole sequence, and a second meter
	// needs a pair of its own.
	FLOAT Peak = 0.0f, Elapsed = 0.0f;
	EXPECT_FLOAT_EQ(appDecayedBars(23.0f, Peak, Elapsed, 0.35f, 0.1f), 23.0f);
	// Each frame of silence lowers the level by the share of the decay time gone.
	const struct { FLOAT Seconds, Bars; } Steps[] = {{0.1f, 23.0f - 23.0f * 0.1f / 0.35f}, {0.1f, 23.0f - 23.0f * 0.2f / 0.35f}, {0.15f, 0.0f}, {0.1f, 0.0f}};
	// From a peak of 23, a tenth of a second of silence leaves 23 - 23 x 0.1 / 0.35 = 16.43 bars
	// and two tenths leave 9.86. The third step brings the silence to 0.35 seconds, where the
	// level is 0, and the fourth checks that it does not fall below that.
	for (const auto& Step : Steps) EXPECT_NEAR(appDecayedBars(0.0f, Peak, Elapsed, 0.35f, Step.Seconds), Step.Bars, 1e-4f);
	// A louder frame starts a new peak; a quieter but non-silent one falls towards itself.
	EXPECT_FLOAT_EQ(appDecayedBars(10.0f, Peak, Elapsed, 0.35f, 0.1f), 10.0f);
	// A new peak has to set the clock back too. With the old time kept, the next silent frame
	// would take a share of the 10 bars that belongs to the peak before.
	EXPECT_FLOAT_EQ(Elapsed, 0.0f);
	// The share of the decay time gone has no value when that time is 0, so this case needs its
	// own way out, tried here on a fresh peak and clock.
	FLOAT P2 = 0.0f, E2 = 0.0f;
	EXPECT_FLOAT_EQ(appDecayedBars(5.0f, P2, E2, 0.0f, 0.1f), 5.0f) << "no decay time: the level shows as it is";
}

TEST(HudMeters, TheStealthVisibilityRisesWithSpeedAndFallsWithPosture)
{
	// The order is speed factor, then flags, then the limits 0 and 128. In the fourth row
	// 0.0028985508 is 1 / 345, the span from 75 to 420, so 172.5 above the threshold gives a
	// factor of 1.5 and 50 becomes 75. In the sixth, 100 doubled is 200 and is cut to 128.
	const struct { FLOAT Light, Speed; bool Reduced, Crouched; FLOAT Expected; const char* Why; } Cases[] = {
		{10.0f, 600.0f, false, false, 10.0f, "a still player in the dark is never amplified"},
		{50.0f, 420.0f, false, false, 100.0f, "at 420 a visibility above 10 doubles"},
		{50.0f, 75.0f, false, false, 50.0f, "75 is not above the threshold"},
		{50.0f, 75.0f + 172.5f, false, false, 50.0f * (1.0f + 172.5f * 0.0028985508f), "between, the factor grows with the speed"},
		{50.0f, 420.0f, true, true, 88.0f, "the flags come after the factor"},
		{100.0f, 500.0f, false, false, 128.0f, "the indicator never leaves the bar"},
		{3.0f, 0.0f, true, true, 0.0f, "nor the bar's left end"},
	};
	for (const auto& C : Cases)
	{
		FHudPlayerDouble Player;
		Player.Light = C.Light;
		// The pawn's own speed counts as an eleventh sample in a tenth of the sum.
		Player.Speed = C.Speed;
		for (FLOAT& Sample : Player.Samples) Sample = C.Speed;
		// Nine samples and the pawn's own speed make ten times C.Speed, so a tenth of the sum is
		// C.Speed itself. With the tenth sample left in, the 75 of the third row would count as
		// 82.5 and pass the threshold it is meant to stand on.
		Player.Samples[9] = 0.0f;
		Player.Reduced = C.Reduced;
		Player.Crouched = C.Crouched;
		EXPECT_NEAR(appStealthVisibility(Player), C.Expected, 1e-3f) << C.Why;
	}
}

// Opens a solo mission whose HUD reads the Player double. A test sets fields of the double, then
// sends an event or ticks the mission, and looks at the elements the HUD changed.
class HudTest : public MenusFixture {
protected:
	void SetUp() override
	{
		MenusFixture::SetUp();
		Mission = OpenMission();
		ASSERT_NE(InGame(), nullptr);
		ASSERT_TRUE(InGame()->Hud.bInitialised);
		// The double comes in once the HUD is initialised, so nothing that Init reads is taken
		// from it. A test that needs Init to see the double has to start the HUD again, as
		// CoopHudTest::Reopen does.
		InGame()->Hud.Player = &Player;
	}
	void TearDown() override
	{
		// TearDown runs even when an ASSERT in SetUp has failed, so there may be no mission here.
		if (Mission)
		{
			// The HUD holds the address of the fixture's own Player member, so the managers go
			// while that member is still alive, and before the mission that leads to them.
			Mission->DestroyMenusManagers();
			delete Mission;
		}
		MenusFixture::TearDown();
	}
	CInGameMenusManager* InGame() const { return Mission ? Mission->Manager : nullptr; }
	// Goes through InGame() without a check, so it may be used only while a mission is open;
	// SetUp's assertions see to that for the test bodies.
	CHud& Hud() const { return InGame()->Hud; }
	// An empty page stack gives 0, which the test of loaded games compares with directly.
	uint32_t MissionTopId() const
	{
		tarsk::Page* Top = InGame()->GetTopPage();
		return Top ? Top->nameId : 0;
	}
	tarsk::Rect RectOf(tarsk::Element* Element) const
	{
		tarsk::Rect R;
		// An ASSERT cannot stand in a function that returns a value. A missing rectangle is
		// reported here and the test goes on with R as it was constructed.
		EXPECT_TRUE(GetElementRect(Element, R));
		return R;
	}
	tarsk::Rect MarkOf(const char* Area, const char* Mark) const
	{
		// Reads the mark in the package's definition and not in some copy of it. That is where a
		// reticle moves its marks, and where they have to be back at rest once it is gone.
		tarsk::PackageVortan* Package = InGame()->FindPackage("hud_PC");
		return RectOf(FindChild(Package->FindDefinitionById(tarsk::NameCrc(Area)), Mark));
	}

	// Choices with the same Interaction number are several actions of one interaction; Action
	// tells them apart when one of them is performed.
	static FHudInteractionChoice MakeChoice(const TCHAR* Text, INT Interaction, BYTE Action, bool bBlocked, bool bCoop = false)
	{
		FHudInteractionChoice C;
		C.Text = Text;
		C.Interaction = Interaction;
		C.Action = Action;
		C.bBlocked = bBlocked;
		C.bCoop = bCoop;
		return C;
	}
	FHudPlayerDouble Player;
	UGHTarskInteractionSPGame* Mission = nullptr;
};

TEST_F(HudTest, TheLifeBarIsTheHealthsShareOfItsBackground)
{
	const tarsk::Rect Back = RectOf(Hud().LifeBack);
	// Each width is the share of the background's width, in whole pixels. Health below 0 must not
	// give a bar of negative width, and a maximum of 0, which has no share at all, has to come out
	// empty.
	const struct { INT Health, Max, Width; } Cases[] = {{100, 100, Back.right - Back.left}, {50, 100, (Back.right - Back.left) / 2}, {0, 100, 0}, {-20, 100, 0}, {30, 0, 0}};
	for (const auto& C : Cases)
	{
		Player.Health = C.Health;
		Player.MaxHealth = C.Max;
		Mission->Tick(0.05f);
		const tarsk::Rect Fill = RectOf(Hud().LifeFill);
		EXPECT_EQ(Fill.right - Fill.left, C.Width) << C.Health << " of " << C.Max;
	}
}

TEST_F(HudTest, TheFrameOfTheHudPageMovesTheStealthIndicatorLightsTheSoundBarsAndCountsTheAlarms)
{
	Player.Light = 64.0f;
	Player.PlayerNoise = 60.0f;
	Player.EnvironmentNoise = 30.0f;
	Player.Alarms = 3;
	Mission->Tick(0.05f);
	const tarsk::Rect Bar = RectOf(Hud().StealthBar);
	// A player who stands still keeps his light of 64 unchanged, half of the meter's 128. The
	// indicator's left edge travels the bar's width less 4 pixels, so it stands at half of that
	// way.
	EXPECT_EQ(RectOf(Hud().StealthIndicator).left, Bar.left + (Bar.right - Bar.left - 4) / 2);
	auto* Alarms = static_cast<tarsk::TextInstance*>(Hud().AlarmsText->GetInstance());
	EXPECT_EQ(Alarms->text, u": 3");
	// 60 dB of the player's own noise light 11.5 bars; the surroundings' 5.75 bars mark the quiet part.
	auto MaterialOf = [&](INT Bar) { return static_cast<tarsk::ImageInstance*>(Hud().SoundBars[Bar]->GetInstance())->material; };
	// Were this material missing, comparing a null colour with a null material would pass and
	// prove nothing.
	ASSERT_NE(Hud().ColourGreenAlpha, nullptr);
	// The bars are read on both sides of each change of colour: 6 and 7 where the quiet part ends,
	// 11 and 12 where the lit part ends, and the first and last bar besides.
	EXPECT_EQ(MaterialOf(0), Hud().ColourGreenAlpha);
	EXPECT_EQ(MaterialOf(6), Hud().ColourGreenAlpha);
	EXPECT_EQ(MaterialOf(7), Hud().ColourGreen);
	EXPECT_EQ(MaterialOf(11), Hud().ColourGreen);
	EXPECT_EQ(MaterialOf(12), Hud().ColourBlackAlpha);
	EXPECT_EQ(MaterialOf(22), Hud().ColourBlackAlpha);

	Player.HasPawnValue = false;
	// The count changes together with the pawn, so a HUD that went on reading its player would
	// show 5.
	Player.Alarms = 5;
	Mission->Tick(0.05f);
	EXPECT_EQ(Alarms->text, u": 3") << "without a pawn the HUD stands still";
}

TEST_F(HudTest, TheGunsReticleSpreadsItsBordersWithTheWeaponAndGoesBackToRestWhenDropped)
{
	// Taken before any weapon is in hand, so these are the places the package itself gives the
	// marks. Every later check measures from them.
	const tarsk::Rect Rest = MarkOf("A_reticule_gh-2k", "reticule_border01");
	const tarsk::Rect RestCorner = MarkOf("A_reticule_gh-2k", "reticule_border03");
	Player.Weapon = FHudPlayer::WEAPON_MainGun;
	Player.Spread = 0.99f;
	InGame()->HandleEvent(MENUEVENT_WeaponChanged, 0, 0);
	ASSERT_NE(dynamic_cast<CReticleMainGun*>(Hud().Reticle), nullptr);
	Mission->Tick(0.05f);
	EXPECT_TRUE(Hud().Reticle->IsAreaActive()) << "the first view is an aiming view";
	EXPECT_EQ(MarkOf("A_reticule_gh-2k", "reticule_border01").left, Rest.left - 6) << "trunc(0.99 x 7) = 6";
	// The two borders are opposite corners: 01 goes left and up by the same 6 pixels by which 03
	// goes right and down.
	EXPECT_EQ(MarkOf("A_reticule_gh-2k", "reticule_border01").top, Rest.top - 6);
	EXPECT_EQ(MarkOf("A_reticule_gh-2k", "reticule_border03").left, RestCorner.left + 6);
	EXPECT_EQ(MarkOf("A_reticule_gh-2k", "reticule_border03").top, RestCorner.top + 6);

	Player.Spread = 0.2f;
	// The spread drops to 0.2 at the same time, which would put the mark at trunc(0.2 x 7) = 1
	// pixel from rest. Staying at 6 shows that the flag is looked at before the spread.
	Player.SpreadFlag = false;
	Mission->Tick(0.05f);
	EXPECT_EQ(MarkOf("A_reticule_gh-2k", "reticule_border01").left, Rest.left - 6) << "a clear spread flag moves nothing";

	// The hand gun's reticle: the main gun's marks went back first.
	Player.Weapon = FHudPlayer::WEAPON_HandGun;
	Player.SpreadFlag = true;
	InGame()->HandleEvent(MENUEVENT_WeaponChanged, 0, 0);
	ASSERT_NE(dynamic_cast<CReticleHandGun*>(Hud().Reticle), nullptr);
	// No tick has passed since the event, so the change of reticle itself has to put the marks
	// back. They belong to the shared package, and a displacement would outlast the reticle that
	// made it.
	EXPECT_EQ(MarkOf("A_reticule_gh-2k", "reticule_border01"), Rest);
	const tarsk::Rect Above = MarkOf("A_reticule_hg", "reticule_border04");
	Player.Spread = 1.0f;
	Mission->Tick(0.05f);
	// A full spread of 1.0 gives the whole 7 pixels. This border moves straight up, so its left
	// edge has to stay.
	EXPECT_EQ(MarkOf("A_reticule_hg", "reticule_border04").top, Above.top - 7);
	EXPECT_EQ(MarkOf("A_reticule_hg", "reticule_border04").left, Above.left);

	Player.Weapon = FHudPlayer::WEAPON_None;
	InGame()->HandleEvent(MENUEVENT_WeaponChanged, 0, 0);
	EXPECT_EQ(Hud().Reticle, nullptr) << "an empty hand has no reticle";
	EXPECT_EQ(MarkOf("A_reticule_hg", "reticule_border04"), Above);
}

TEST_F(HudTest, TheReticleShowsForEitherAimingViewUnlessTheHudIsSuppressed)
{
	Player.Weapon = FHudPlayer::WEAPON_MainGun;
	InGame()->HandleEvent(MENUEVENT_WeaponChanged, 0, 0);
	ASSERT_NE(Hud().Reticle, nullptr);
	// Views is a mask with bit n for view kind n. Kinds 1 and 4 are the aiming views; kind 9, the
	// throw move's, does not count as one for a gun's reticle, and suppression wins over an active
	// view.
	const struct { DWORD Views; bool Suppressed, Shown; } Cases[] = {{1u << 1, false, true}, {1u << 4, false, true}, {1u << 4, true, false}, {1u << 9, false, false}, {0, false, false}};
	for (const auto& C : Cases)
	{
		Player.ActiveViews = C.Views;
		Player.Suppressed = C.Suppressed;
		Mission->Tick(0.05f);
		EXPECT_EQ(Hud().Reticle->IsAreaActive(), C.Shown) << std::hex << C.Views << " " << C.Suppressed;
	}
	// The main gun is still in hand here. The event is sent again because that is when the HUD
	// chooses its reticle.
	Player.Throwing = true;
	InGame()->HandleEvent(MENUEVENT_WeaponChanged, 0, 0);
	EXPECT_NE(dynamic_cast<CReticleGrenade*>(Hud().Reticle), nullptr) << "a throw shows the grenade's reticle whatever is held";
}

TEST_F(HudTest, TheThrowMovesReticleShowsOnlyInItsOwnViewRedWhileTheMoveCannotStart)
{
	tarsk::PackageVortan* Package = InGame()->FindPackage("hud_PC");
	tarsk::Element* Bracket = FindChild(Package->FindDefinitionById(tarsk::NameCrc("A_reticule_Tomoenage")), "reticule_tomoe_left");
	ASSERT_NE(Bracket, nullptr);
	const uint32_t Own = *GetElementColour(Bracket);
	// Keeps the top byte of the colour, fills the lowest and clears the two between, so an own
	// colour of 80FFFFFF would turn into 800000FF. The transparency is thus left as it was.
	const uint32_t Red = (Own & 0xFF000000u) | 0xFFu;
	// Had the bracket been red from the start, the colours below could not tell a change from
	// none.
	ASSERT_NE(Own, Red);
	Player.Weapon = FHudPlayer::WEAPON_MainGun;
	InGame()->HandleEvent(MENUEVENT_ViewChanged, 9, 0);
	auto* Throw = dynamic_cast<CReticleTomoeNage*>(Hud().Reticle);
	ASSERT_NE(Throw, nullptr) << "whatever the hands hold";
	EXPECT_EQ(Throw->Images.size(), 3u) << "every image of its area";
	// The rows go through hidden, red, own colour and red again. The second has the plain aiming
	// view active as well, which must not keep the reticle hidden. The last leaves the bracket red
	// on purpose, for the check after the loop.
	const struct { DWORD Views; bool Possible, Shown; uint32_t Colour; } Cases[] = {
		{1u << 1, true, false, Own},
		{(1u << 1) | (1u << 9), false, true, Red},
		{1u << 9, true, true, Own},
		{1u << 9, false, true, Red},
	};
	for (const auto& C : Cases)
	{
		Player.ActiveViews = C.Views;
		Player.ThrowMovePossible = C.Possible;
		Mission->Tick(0.05f);
		EXPECT_EQ(Hud().Reticle->IsAreaActive(), C.Shown) << std::hex << C.Views << " " << C.Possible;
		EXPECT_EQ(*GetElementColour(Bracket), C.Colour) << std::hex << C.Views << " " << C.Possible;
	}
	// Still red when it goes: the package gets its own colour back.
	InGame()->HandleEvent(MENUEVENT_WeaponChanged, 0, 0);
	EXPECT_NE(dynamic_cast<CReticleMainGun*>(Hud().Reticle), nullptr);
	EXPECT_EQ(*GetElementColour(Bracket), Own);
	// HandleEvent answers false when nobody takes the event, so a change to view 4 must find no
	// taker while the HUD shows the main gun.
	EXPECT_FALSE(InGame()->HandleEvent(MENUEVENT_ViewChanged, 4, 0)) << "the other view changes are not the HUD's";
}

TEST_F(HudTest, TheWorkInProgressLabelShowsOnlyWhenTheSettingsAskWithTheirTextOrItsOwn)
{
	const struct { const TCHAR* Flag; const TCHAR* Text; bool Shown; const char16_t* Label; } Cases[] = {
		{nullptr, nullptr, false, u"WORK IN PROGRESS"},
		{TEXT("True"), nullptr, true, u"WORK IN PROGRESS"},
		{TEXT("True"), TEXT("PREVIEW 3"), true, u"PREVIEW 3"},
		{TEXT("False"), TEXT("PREVIEW 3"), false, u"PREVIEW 3"},
	};
	for (const auto& C : Cases)
	{
		// The settings outlive the mission, so the section is emptied before each row. A null in
		// the table then really means a key that is not there, and not one left by the row before.
		GConfig->EmptySection(TEXT("TARSKMENU"), TEXT("Glasshollow3Settings"));
		if (C.Flag) GConfig->SetString(TEXT("TARSKMENU"), TEXT("WorkInProgress"), C.Flag, TEXT("Glasshollow3Settings"));
		if (C.Text) GConfig->SetString(TEXT("TARSKMENU"), TEXT("WorkInProgressStr"), C.Text, TEXT("Glasshollow3Settings"));
		// The HUD reads them as its menus are made.
		Mission->DestroyMenusManagers();
		delete Mission;
		// The new mission's HUD is not given the Player double. That does no harm here, because
		// the label depends on the settings and no tick follows.
		Mission = OpenMission();
		ASSERT_NE(InGame(), nullptr);
		tarsk::Element* Label = Hud().WorkInProgressLabel;
		ASSERT_NE(Label, nullptr);
		EXPECT_EQ(Label->IsVisible(), C.Shown) << (C.Flag ? plat::ToUtf8(C.Flag) : "unset");
		// Text and visibility are separate: the last row has the label take the text from the
		// settings although the flag keeps it hidden.
		EXPECT_EQ(static_cast<tarsk::TextInstance*>(Label->GetInstance())->text, C.Label);
	}
}

TEST_F(HudTest, TheKeyPadOpensOnceHoldsThePlayerTakesNoKeysAndGoesWithALevelChange)
{
	const size_t Pages = InGame()->GetPageStack()->GetEntries().size();
	InGame()->HandleEvent(MENUEVENT_KeyPad, 1, 0);
	InGame()->HandleEvent(MENUEVENT_KeyPad, 1, 0);
	ASSERT_TRUE(InGame()->IsPageOnTop("P_KeyPad"));
	EXPECT_EQ(InGame()->GetPageStack()->GetEntries().size(), Pages + 1) << "opened twice, pushed once";
	// IgnoreCount is begun minus ended, so 1 after two events shows that the second opening did
	// not begin again. With a count of 2 the single close below would leave the player held.
	EXPECT_EQ(Player.IgnoreCount, 1) << "the game's input waits while the pad is open";
	// 27 is the interface's code for Escape, which EngineKeyFor turns into the engine's key. Press
	// and release are both sent, since a page may act on either.
	BYTE Escape = EngineKeyFor(27), Down = KA_Press, Up = KA_Release;
	Mission->KeyEvent(Escape, Down, 0.0f);
	Mission->KeyEvent(Escape, Up, 0.0f);
	EXPECT_TRUE(InGame()->IsPageOnTop("P_KeyPad")) << "only the game closes the pad";
	InGame()->HandleEvent(MENUEVENT_KeyPad, 0, 0);
	EXPECT_EQ(MissionTopId(), tarsk::NameCrc("P_hud"));
	EXPECT_EQ(Player.IgnoreCount, 0);
	EXPECT_FALSE(InGame()->KeyPad.IsShown());

	InGame()->HandleEvent(MENUEVENT_KeyPad, 1, 0);
	ASSERT_TRUE(InGame()->KeyPad.IsShown());
	// No closing event comes with a load, so the pad has to go by the level change alone.
	InGame()->OnPostLevelChange();
	EXPECT_FALSE(InGame()->KeyPad.IsShown()) << "a loaded game has no pad open";
	EXPECT_EQ(MissionTopId(), tarsk::NameCrc("P_hud"));
}

// The panel's rows as (button material, text); a row without a material reads "-".
std::vector<std::pair<std::string, std::u16string>> HintRows(tarsk::PackageVortan* Package, const char* Side)
{
	std::vector<std::pair<std::string, std::u16string>> Rows;
	tarsk::Area* Area = Package->FindDefinitionById(tarsk::NameCrc(Side));
	// Rows are found by name, "0_Image", "1_Image" and so on, and the count ends at the first
	// number without an image. Each image needs a text of the same number, which is followed below
	// without a check.
	for (int n = 0; tarsk::Element* Image = FindChild(Area, (std::to_string(n) + "_Image").c_str()); ++n)
	{
		tarsk::Material* Material = static_cast<tarsk::ImageInstance*>(Image->GetInstance())->material;
		std::string Name = "-";
		// A material is known by being the very resource the package holds under that name. A
		// button outside this list reads "-" as well, so a test that expects other buttons has to
		// add them here.
		for (const char* Button : {"Button_A", "Button_B", "Button_X", "Button_AL", "Button_LT", "Button_RT"})
			if (Material && Material == Package->FindResourceById(tarsk::NameCrc(Button))) Name = Button;
		Rows.emplace_back(Name, static_cast<tarsk::TextInstance*>(FindChild(Area, (std::to_string(n) + "_Text").c_str())->GetInstance())->text);
	}
	return Rows;
}

TEST_F(HudTest, ButtonHintsFillThePanelPairByPairAndTheFirstPairComesAgainLast)
{
	tarsk::PackageVortan* Package = InGame()->FindPackage("hud_PC");
	tarsk::Page* Panel = Hud().PanelPage;
	ASSERT_NE(Panel, nullptr);
	using Rows = std::vector<std::pair<std::string, std::u16string>>;
	const std::pair<std::string, std::u16string> None{"-", u""};
	// The panel's side has six rows. A list of names is taken two at a time, a button and the key
	// of its text, and the first pair is written once more behind the last: two hints fill three
	// rows as No, Yes, No, and three rows stay empty.
	const struct { const TCHAR* Hints; Rows Left; } Cases[] = {
		{TEXT("A,MsgBox_A"), {{"Button_A", u"Accept"}, {"Button_A", u"Accept"}, None, None, None, None}},
		{TEXT("B,MsgBoxNo_B,A,MsgBoxYes_A"), {{"Button_B", u"No"}, {"Button_A", u"Yes"}, {"Button_B", u"No"}, None, None, None}},
		{TEXT(""), {None, None, None, None, None, None}},
		// An unpaired tail is left out: no missing text, and the wrapped pair stays a pair.
		{TEXT("B,MsgBoxNo_B,A"), {{"Button_B", u"No"}, {"Button_B", u"No"}, None, None, None, None}},
		{TEXT("A"), {None, None, None, None, None, None}},
	};
	// The cases write to one panel, so a shorter list has to clear what a longer one left; the
	// empty list comes straight after the one that filled three rows.
	for (const auto& C : Cases)
	{
		EXPECT_TRUE(InGame()->ShowButtonHints(Panel, C.Hints, 0));
		EXPECT_EQ(HintRows(Package, "A_KeyHintsLeft"), C.Left) << plat::ToUtf8(C.Hints);
	}
	EXPECT_FALSE(InGame()->ShowButtonHints(Panel, TEXT("A,MsgBox_A"), 2)) << "two sides only";
	EXPECT_FALSE(InGame()->ShowButtonHints(Hud().HudPage, TEXT("A,MsgBox_A"), 0)) << "a page without a panel";
}

// The panel's "Controller" holds at every frame of its timeline that jumps, but
// the layout the count of hints chooses jumps back to the start.
TEST_F(HudTest, TheCountOfHintsChoosesThePanelsLayoutFrame)
{
	tarsk::PackageVortan* Package = InGame()->FindPackage("hud_PC");
	tarsk::Area* Linked = Package->FindDefinitionById(tarsk::NameCrc("A_KeyHintsLeft"));
	ASSERT_NE(Linked, nullptr);
	// The test makes its own Controller with a timeline it knows, and links it into the left
	// side's area under the name the panel looks for.
	tarsk::Element* Controller = tarsk::GetFactory()->CreateInstanceByType(tarsk::TypeImage);
	ASSERT_NE(Controller, nullptr);
	Controller->nameId = tarsk::NameCrc("Controller");
	Linked->AddChild(Controller);
	const INT Frames[] = {0, 13, 20, 26, 39, 40};
	std::vector<tarsk::GotoFrameAction*> Jumps;
	for (const INT Frame : Frames)
	{
		auto* Key = new tarsk::KeyFrame(tarsk::GetFactory()->CreateKeyState(tarsk::TypeImage));
		Key->SetFrameIndex(Frame);
		// Frame 20 gets a stop instead of a jump and so has no entry in Jumps. The five entries
		// belong to frames 0, 13, 26, 39 and 40, in that order, and the expected targets below
		// follow it.
		if (Frame != 20)
		{
			auto* Jump = new tarsk::GotoFrameAction;
			Key->AddAction(Jump);
			Jumps.push_back(Jump);
		}
		else Key->AddAction(new tarsk::StopAction);
		Controller->AddKeyFrame(Key);
	}
	// Pairs are counted, not names: none or one choose layout 13, two choose 26, three choose 39,
	// and four go to 0.
	const struct { const TCHAR* Hints; INT Layout; } Cases[] = {
		{TEXT(""), 13}, {TEXT("A,MsgBox_A"), 13}, {TEXT("A,MsgBox_A,B,MsgBox_B"), 26}, {TEXT("A,MsgBox_A,B,MsgBox_B,X,MsgBox_X"), 39},
		{TEXT("A,MsgBox_A,B,MsgBox_B,X,MsgBox_X,AL,MsgBox_A"), 0},
	};
	for (const auto& C : Cases)
	{
		// 99 is no target the layouts use, so a jump that was left alone can be told from one that
		// was set, and nothing carries over from the case before.
		for (tarsk::GotoFrameAction* Jump : Jumps) Jump->frameIndex = 99;
		ASSERT_TRUE(InGame()->ShowButtonHints(Hud().PanelPage, C.Hints, 0));
		// Frames 0, 13, 26, 39 and 40 jump (frame 0 to itself, which is the start); 40 lies past the
		// layouts and keeps its target; 20 stops and is left alone.
		const std::vector<INT> Expected = {0, C.Layout == 13 ? 0 : 13, C.Layout == 26 ? 0 : 26, C.Layout == 39 ? 0 : 39, 99};
		std::vector<INT> Targets;
		for (tarsk::GotoFrameAction* Jump : Jumps) Targets.push_back(Jump->frameIndex);
		EXPECT_EQ(Targets, Expected) << plat::ToUtf8(C.Hints);
	}
}

TEST_F(HudTest, TheKeyPanelShowsTheHintsOfTheInteractionThePlayerIsInAndGoesWithALevelChange)
{
	tarsk::PackageVortan* Package = InGame()->FindPackage("hud_PC");
	tarsk::Page* Panel = Hud().PanelPage;
	ASSERT_NE(Panel, nullptr);
	auto Place = [&] {
		tarsk::Point P{};
		EXPECT_TRUE(GetElementPosition(Hud().KeyPanel, P));
		return std::pair<int, int>(P.x, P.y);
	};
	// The panel's place before any interaction has moved it. The cases that ask for no place of
	// their own must bring it back here, even right after one that moved it.
	const std::pair<int, int> Own = Place();
	const struct { INT Type; FHudPlayer::ECoopKind Kind; size_t Pairs; std::u16string First; std::pair<int, int> At; } Cases[] = {
		{1, FHudPlayer::COOP_Solo, 5, u"Select", {390, 259}},
		// On a split screen's half hacking only lowers the panel.
		{1, FHudPlayer::COOP_SplitScreen, 5, u"Select", {Own.first, 338}},
		{1, FHudPlayer::COOP_Network, 5, u"Select", {390, 259}},
		{5, FHudPlayer::COOP_SplitScreen, 3, u"Defuse", Own},
		{8, FHudPlayer::COOP_Solo, 4, u"Lower", Own},
		{0, FHudPlayer::COOP_Solo, 0, u"", Own},
	};
	for (const auto& C : Cases)
	{
		Player.InteractionType = C.Type;
		Player.CoopKind = C.Kind;
		InGame()->ShowPage(Panel, true, false, MENU_LAYER_Pages);
		ASSERT_TRUE(InGame()->IsPageOnTop("P_Panel"));
		const auto Left = HintRows(Package, "A_KeyHintsLeft");
		// Counts the rows that show a known button, not the hints asked for. The first pair is
		// repeated behind the last, so a single hint already fills two rows.
		size_t Filled = 0;
		for (const auto& Row : Left) Filled += Row.first != "-";
		EXPECT_EQ(Filled, C.Pairs) << C.Type;
		EXPECT_EQ(Left[0].second, C.First) << C.Type;
		EXPECT_EQ(HintRows(Package, "A_KeyHintsRight")[0].first, "-") << "nothing on the right";
		EXPECT_EQ(Place(), C.At) << C.Type;
		// The page is closed before the next case, so that each opening has to read the
		// interaction type anew.
		InGame()->ShowPage(Panel, false, false, MENU_LAYER_Pages);
	}
	InGame()->ShowPage(Panel, true, false, MENU_LAYER_Pages);
	InGame()->OnPostLevelChange();
	EXPECT_FALSE(InGame()->IsPageOnTop("P_Panel"));
	EXPECT_EQ(MissionTopId(), tarsk::NameCrc("P_hud"));
}

TEST_F(HudTest, TheEndOfTheMissionShowsItsMessageAndHoldsTheGameOnceItsAnimationIsOver)
{
	auto* Controller = static_cast<UEngineTestController*>(viewport->Actor);
	auto Text = [](tarsk::Element* E) { return E ? static_cast<tarsk::TextInstance*>(E->GetInstance())->text : std::u16string(u"<none>"); };
	// The timer is up and has time left when the mission ends, so the tick below would lower it to
	// 39 if the count-down went on.
	Player.Timer = 40.0f;
	InGame()->HandleEvent(MENUEVENT_ShowTimer, 1, 0);
	ASSERT_TRUE(Hud().TimerArea->IsVisible());
	InGame()->HandleEvent(MENUEVENT_MissionEnded, 0, 0);
	EXPECT_FALSE(Hud().TimerArea->IsVisible()) << "the count-down stops with the mission";
	Mission->Tick(1.0f);
	EXPECT_FLOAT_EQ(Player.Timer, 40.0f);
	// Back to the HUD before the loop, so the first case opens the screen from there like the
	// others.
	Hud().ShowEndMission(false);
	// Only a result of 1 is a success. Going on to another map changes the message of a won
	// mission but does not turn a result of 2 into anything but a failure.
	const struct { INT Result; bool OnAnotherMap; bool Success; std::u16string Message; } Cases[] = {
		{1, false, true, u"MISSION ACCOMPLISHED"}, {1, true, true, u"THE MISSION GOES ON"}, {0, false, false, u"MISSION FAILED"}, {2, true, false, u"MISSION FAILED"}};
	for (const auto& C : Cases)
	{
		Player.MissionResult = C.Result;
		Player.OnAnotherMap = C.OnAnotherMap;
		Player.EndMusic.clear();
		Player.MissionEndsPrepared = 0;
		// Cleared before each case, because the successes come first and a time left from one of
		// them would hide that a failure stores none.
		Hud().MissionTime = 0.0;
		Player.LevelTime = 612.25 + C.Result;
		// Twice in a row: the screen opens again with fresh texts, once on the stack.
		InGame()->HandleEvent(MENUEVENT_MissionEnded, 0, 0);
		InGame()->HandleEvent(MENUEVENT_MissionEnded, 0, 0);
		ASSERT_TRUE(InGame()->IsPageOnTop("P_endmission"));
		EXPECT_EQ(Hud().SuccessText->IsVisible(), C.Success) << C.Result;
		EXPECT_EQ(Hud().FailedText->IsVisible(), !C.Success) << C.Result;
		EXPECT_EQ(Text(C.Success ? Hud().SuccessText : Hud().FailedText), C.Message);
		// The round brackets make two entries of the same value, one for each of the two openings.
		EXPECT_EQ(Player.EndMusic, std::vector<bool>(2, C.Success)) << "the music of a success or of a failure, at each opening";
		EXPECT_EQ(Player.MissionEndsPrepared, C.Success ? 2 : 0) << "a won mission readies the controller for its end";
		EXPECT_EQ(Hud().MissionTime, C.Success ? Player.LevelTime : 0.0) << "only a won mission keeps its time";
		// The second opening starts the animation over, so the screen is back at its first frame.
		EXPECT_EQ(Hud().EndMissionFrame(), 0);
		Hud().ShowEndMission(false);
		EXPECT_EQ(MissionTopId(), tarsk::NameCrc("P_hud")) << "one push for the two openings";
	}
	InGame()->HandleEvent(MENUEVENT_MissionEnded, 0, 0);
	// Twenty-three ticks of a tenth of a second must not yet hold the game, and two more must. The
	// frame is compared with "at least" because the last tick may go beyond 24.
	for (int i = 0; i < 23; ++i) Mission->Tick(0.1f);
	EXPECT_FALSE(Controller->Paused) << "frame " << Hud().EndMissionFrame();
	for (int i = 0; i < 2; ++i) Mission->Tick(0.1f);
	EXPECT_GE(Hud().EndMissionFrame(), 24);
	EXPECT_TRUE(Controller->Paused) << "the screen's frame 24 holds the game";
}

// The mission's goals are listed on the HUD in the player's language, each
// marked once done, and the end screen says of every goal whether it was done.
TEST_F(HudTest, TheHudAndTheEndScreenListTheMissionsGoalsAndWhichAreDone)
{
	// A missing element gives a text that no expectation matches, so the comparison fails and the
	// test does not follow a null pointer.
	auto Text = [](tarsk::Element* E) { return E ? static_cast<tarsk::TextInstance*>(E->GetInstance())->text : std::u16string(u"<none>"); };
	ASSERT_NE(Hud().ObjectivesText, nullptr);
	ASSERT_NE(Hud().EndObjectivesText, nullptr);
	Mission->Tick(0.05f);
	EXPECT_EQ(Text(Hud().ObjectivesText), u"") << "no mission, no heading";
	FHudGoal Reach, Take;
	Reach.Text = TEXT("Go down the corridor.");
	Take.Text = TEXT("Take the box.");
	Player.Goals.AddItem(Reach);
	Player.Goals.AddItem(Take);
	Mission->Tick(0.05f);
	EXPECT_EQ(Text(Hud().ObjectivesText), u"OBJECTIVES\nGo down the corridor.\nTake the box.");
	// TArray takes its index in round brackets; this is the first goal. The HUD copies the goals
	// from the player again on each tick, so the change shows with the next one.
	Player.Goals(0).bCompleted = true;
	Mission->Tick(0.05f);
	EXPECT_EQ(Text(Hud().ObjectivesText), u"OBJECTIVES\nGo down the corridor. - Done\nTake the box.");
	Player.MissionResult = 2;
	InGame()->HandleEvent(MENUEVENT_MissionEnded, 0, 0);
	ASSERT_TRUE(InGame()->IsPageOnTop("P_endmission"));
	// The HUD marks the goals that are done and leaves the others bare, while the end screen puts
	// a word behind each of them.
	EXPECT_EQ(Text(Hud().EndObjectivesText), u"OBJECTIVES\nGo down the corridor. - Done\nTake the box. - Not done");
	Hud().ShowEndMission(false);
}

// The end screen's streaming mark is up exactly while the game streams in and
// starts its animation over each time it comes up; its line stays empty.
TEST_F(HudTest, TheEndScreensStreamingMarkShowsWhileTheGameStreamsIn)
{
	ASSERT_TRUE(Hud().NoiseBox && Hud().NoiseArea && Hud().NoiseInfo);
	// Gives the opening something to clear; an empty line that had been empty before would show
	// nothing.
	SetElementText(Hud().NoiseInfo, u"left over");
	Player.Streaming = true;
	InGame()->HandleEvent(MENUEVENT_MissionEnded, 0, 0);
	ASSERT_TRUE(InGame()->IsPageOnTop("P_endmission"));
	EXPECT_TRUE(Hud().NoiseBox->IsVisible());
	EXPECT_TRUE(Hud().NoiseArea->IsVisible());
	EXPECT_EQ(static_cast<tarsk::TextInstance*>(Hud().NoiseInfo->GetInstance())->text, u"");
	for (int i = 0; i < 3; ++i) Mission->Tick(0.1f);
	// The time after three ticks is the measure for the restart: a mark that merely went on when
	// it came back would stand at this time or later, not before it.
	const uint32_t Running = Hud().NoiseArea->GetTime();
	EXPECT_GT(Running, 0u) << "its animation runs while it is up";
	Player.Streaming = false;
	Mission->Tick(0.1f);
	EXPECT_FALSE(Hud().NoiseBox->IsVisible());
	Player.Streaming = true;
	Mission->Tick(0.1f);
	EXPECT_TRUE(Hud().NoiseBox->IsVisible());
	EXPECT_LT(Hud().NoiseArea->GetTime(), Running) << "coming up again it starts over";
}

TEST_F(HudTest, AFailedMissionLeadsToTheGameOverPageWhichOnlyItsRowsLeave)
{
	auto* Controller = static_cast<UEngineTestController*>(viewport->Actor);
	// Sends the press and the release together, since the end screen acts on the release. The
	// codes are the interface's own, such as 27 for Escape, 13 for Enter and 40 for down.
	auto Press = [&](INT UICode) {
		BYTE Key = EngineKeyFor(UICode), Down = KA_Press, Up = KA_Release;
		Mission->KeyEvent(Key, Down, 0.0f);
		Mission->KeyEvent(Key, Up, 0.0f);
	};
	Player.MissionResult = 0;
	InGame()->HandleEvent(MENUEVENT_MissionEnded, 0, 0);
	ASSERT_TRUE(InGame()->IsPageOnTop("P_endmission"));
	Press(32);
	EXPECT_TRUE(InGame()->IsPageOnTop("P_endmission")) << "a release in the screen's first frames does nothing";
	// Sixteen ticks of a tenth of a second bring the screen to frame 15 or later, from where it
	// takes the key it ignored above.
	for (int i = 0; i < 16; ++i) Mission->Tick(0.1f);
	ASSERT_GE(Hud().EndMissionFrame(), 15);
	Press(32);
	ASSERT_TRUE(InGame()->IsPageOnTop("P_MenuGameOver"));
	EXPECT_TRUE(Hud().IsGameOverShown());
	EXPECT_TRUE(Controller->Paused);
	tarsk::ListInstance* Rows = FindList(InGame()->GetTopPage(), "Lst_menu");
	ASSERT_NE(Rows, nullptr);
	ASSERT_EQ(Rows->GetRowCount(), 4);
	EXPECT_TRUE(Rows->GetRow(0)->disabled) << "no save to continue from";
	EXPECT_EQ(Rows->GetRow(Rows->GetSelected())->text, u"LOAD GAME");
	Press(27);
	EXPECT_TRUE(InGame()->IsPageOnTop("P_MenuGameOver")) << "Escape does not close the game-over page";
	// Goes down until the row is chosen, with as many tries as there are rows, so a list without
	// that row fails at the next line and does not loop for ever.
	for (int i = 0; i < 4 && Rows->GetRow(Rows->GetSelected())->text != u"QUIT TO THE MAIN MENU"; ++i) Press(40);
	ASSERT_EQ(Rows->GetRow(Rows->GetSelected())->text, u"QUIT TO THE MAIN MENU");
	Press(13);
	ASSERT_EQ(InGame()->MessageBox.CurrentId(), MSGBOX_QuitToMain);
	// Quitting asks first. One step to the left reaches the answer that confirms, and Enter takes
	// it.
	Press(37);
	Press(13);
	// back() on an empty vector is undefined, so the test stops here if no command was sent.
	ASSERT_FALSE(Controller->Commands.empty());
	EXPECT_EQ(Controller->Commands.back(), "TRAVEL MAPNAME=menu?MENUPAGE=3");
}

TEST_F(HudTest, TheMissionTimerCountsDownWhileShownAndTheGameRunsAndStopsAtZero)
{
	auto Shown = [&] { return static_cast<tarsk::TextInstance*>(Hud().TimerText->GetInstance())->text; };
	ASSERT_NE(Hud().TimerText, nullptr);
	Player.Timer = 80.0f;
	Mission->Tick(1.0f);
	EXPECT_FLOAT_EQ(Player.Timer, 80.0f) << "a hidden timer does not count";
	InGame()->HandleEvent(MENUEVENT_ShowTimer, 1, 0);
	// 80 seconds read as one minute and twenty. The text is right as soon as the event has been
	// handled, before any tick.
	EXPECT_EQ(Shown(), u"01:20");
	for (int i = 0; i < 5; ++i) Mission->Tick(1.0f);
	EXPECT_EQ(Shown(), u"01:15");
	Player.Paused = true;
	Mission->Tick(1.0f);
	EXPECT_FLOAT_EQ(Player.Timer, 75.0f) << "nor does it while the game is paused";
	Player.Paused = false;
	// Less is left than the tick takes away, so a plain subtraction would give -0.5; the timer has
	// to stop at 0.
	Player.Timer = 0.5f;
	Mission->Tick(1.0f);
	EXPECT_FLOAT_EQ(Player.Timer, 0.0f);
	EXPECT_EQ(Shown(), u"00:00");
	InGame()->HandleEvent(MENUEVENT_ShowTimer, 0, 0);
	EXPECT_FALSE(Hud().TimerArea->IsVisible());
}

TEST_F(HudTest, TheWeaponBoxShowsTheHeldItemsAmmunitionAsItsKindWants)
{
	auto Text = [](tarsk::Element* E) { return E ? static_cast<tarsk::TextInstance*>(E->GetInstance())->text : std::u16string(u"<none>"); };
	ASSERT_NE(Hud().PrimaryAmmoText, nullptr);
	ASSERT_NE(Hud().SecondaryBar, nullptr);
	const tarsk::Rect Back = RectOf(Hud().SecondaryBarBack);
	using H = FHudHeldItem;
	// Clip 7, reserve 21, second clip 3 and second reserve 9 are the same in each row, so what
	// changes on the screen comes from the kind, the attachment, the loaded key and the charge.
	// SecondText is the text's own visibility and may be true inside a hidden box, as with the
	// bare gun.
	const struct Case {
		H::EKind Kind; H::EAttachment Attachment; const char16_t* LoadedKey; FLOAT Charge;
		bool FirstBox, SecondBox, SecondText, Bar, NameBox; std::u16string First, Second; const char* Why;
	} Cases[] = {
		{H::ITEM_HandGun, H::ATTACH_None, u"", 0.5f, true, true, false, true, false, u"7 / 21", u"", "the hand gun shows its charge bar, no second counts"},
		{H::ITEM_MainGun, H::ATTACH_Shotgun, u"", 0.f, true, true, true, false, false, u"7 / 21", u"3 + 9", "the shotgun's shells and their reserve"},
		{H::ITEM_MainGun, H::ATTACH_Sniper, u"", 0.f, true, true, true, false, false, u"7 / 21", u"3 + 9", "the sniper's rounds likewise"},
		{H::ITEM_MainGun, H::ATTACH_Launcher, u"RING", 0.f, true, true, true, false, true, u"7 / 21", u"3", "a loaded launcher shows its ammunition by name"},
		{H::ITEM_MainGun, H::ATTACH_Launcher, u"", 0.f, true, false, true, false, false, u"7 / 21", u"", "an empty launcher shows no second box"},
		{H::ITEM_MainGun, H::ATTACH_None, u"", 0.f, true, false, true, false, false, u"7 / 21", u"", "nor does a bare gun"},
		{H::ITEM_Weapon, H::ATTACH_None, u"", 0.f, true, false, true, false, false, u"7 / 21", u"", "another weapon: its clip and reserve"},
		{H::ITEM_Plain, H::ATTACH_None, u"", 0.f, false, false, true, false, false, u"", u"", "a plain item has no ammunition"},
		{H::ITEM_None, H::ATTACH_None, u"", 0.f, false, false, true, false, false, u"", u"", "empty hands clear the box"},
	};
	// Each case follows the one before, as the weapons change in play: the hand gun's
	// hidden counts and the launcher's hidden bar come back for the weapon that has them.
	for (const Case& C : Cases)
	{
		// Starts from an empty item, so no field of the row before can decide what this one shows.
		Player.Held = H();
		Player.Held.Kind = C.Kind;
		Player.Held.Key = TEXT("HandGun");
		Player.Held.Clip = 7;
		Player.Held.Reserve = 21;
		Player.Held.Attachment = C.Attachment;
		Player.Held.LoadedAmmoKey = FString(C.LoadedKey);
		Player.Held.SecondaryClip = 3;
		Player.Held.SecondaryReserve = 9;
		Player.Held.Charge = C.Charge;
		Mission->Tick(0.05f);
		EXPECT_EQ(Hud().PrimaryAmmoBox->IsVisible(), C.FirstBox) << C.Why;
		EXPECT_EQ(Hud().SecondaryAmmoBox->IsVisible(), C.SecondBox) << C.Why;
		EXPECT_EQ(Hud().SecondaryAmmoText->IsVisible(), C.SecondText) << C.Why;
		EXPECT_EQ(Hud().SecondaryBar->IsVisible(), C.Bar) << C.Why;
		EXPECT_EQ(Hud().WeaponNameBox->IsVisible(), C.NameBox) << C.Why;
		EXPECT_EQ(Text(Hud().PrimaryAmmoText), C.First) << C.Why;
		EXPECT_EQ(Text(Hud().SecondaryAmmoText), C.Second) << C.Why;
		if (C.Bar)
		{
			// A charge of 0.5 gives half the width of the background, which was measured before
			// the loop.
			EXPECT_EQ(RectOf(Hud().SecondaryBar).right - RectOf(Hud().SecondaryBar).left, (Back.right - Back.left) / 2) << "half charged, half the bar";
		}
		if (C.Kind != H::ITEM_None)
		{
			// The name may run on behind these twelve characters, so only its beginning is
			// compared. The key is the hand gun's in every row, whatever the kind.
			EXPECT_EQ(Text(Hud().PrimaryName).substr(0, 12), u"The hand gun") << "the name comes from the equipment texts: " << C.Why;
		}
	}
	EXPECT_EQ(Text(Hud().PrimaryName), u"");
}

TEST_F(HudTest, APlainItemsCategoryLowersTheNameBoxOrShowsItsQuantityBesideIt)
{
	auto Text = [](tarsk::Element* E) { return E ? static_cast<tarsk::TextInstance*>(E->GetInstance())->text : std::u16string(u"<none>"); };
	auto At = [](tarsk::Element* E) {
		tarsk::Point P{};
		EXPECT_TRUE(GetElementPosition(E, P));
		return std::pair<int, int>(P.x, P.y);
	};
	// Category 3 lowers the name's box by 5, category 4 moves the second box 40 to the left and
	// puts the quantity in it, and 0 leaves both alone. With offsets that added up, the second row
	// of category 4 would stand at -80.
	const struct { BYTE Category; std::pair<int, int> NameBox, SecondBox; bool SecondShown; std::u16string Second; } Cases[] = {
		{0, {0, 0}, {0, 0}, false, u""},
		{3, {0, 5}, {0, 0}, false, u""},
		{4, {0, 0}, {-40, 0}, true, u"6"},
		// Every frame starts from the boxes' own places: the offsets never add up.
		{4, {0, 0}, {-40, 0}, true, u"6"},
		{3, {0, 5}, {0, 0}, false, u""},
	};
	for (const auto& C : Cases)
	{
		Player.Held = FHudHeldItem();
		Player.Held.Kind = FHudHeldItem::ITEM_Plain;
		Player.Held.Key = TEXT("HandGun");
		Player.Held.Quantity = 6;
		Player.Held.Category = C.Category;
		Mission->Tick(0.05f);
		EXPECT_EQ(At(Hud().WeaponNameBox), C.NameBox) << int(C.Category);
		EXPECT_EQ(At(Hud().SecondaryAmmoBox), C.SecondBox) << int(C.Category);
		EXPECT_EQ(Hud().SecondaryAmmoBox->IsVisible(), C.SecondShown) << int(C.Category);
		EXPECT_EQ(Text(Hud().SecondaryAmmoText), C.Second) << int(C.Category);
		// A plain item has no loaded ammunition to name, so the box stays hidden even where its
		// place is set.
		EXPECT_FALSE(Hud().WeaponNameBox->IsVisible());
	}
}

TEST_F(HudTest, TheRadioTypesTheDialogueLineOutOverItsDurationAndPopsItAtTheEnd)
{
	auto Shown = [&] { return static_cast<tarsk::TextInstance*>(Hud().CommunicationsText->GetInstance())->text; };
	ASSERT_NE(Hud().CommunicationsText, nullptr);
	Player.HasLine = true;
	Player.Line.Text = TEXT("Twenty characters ok");
	ASSERT_EQ(Player.Line.Text.Len(), 20);
	Player.Line.Duration = 4.0f;
	Mission->Tick(0.05f);
	// The text runs a second ahead of the line's clock. A second of four is a quarter of the line,
	// 5 of 20 characters; at three seconds (3 + 1) / 4 is already the whole.
	EXPECT_EQ(Shown(), u"Twent") << "the first frame shows a second's share of the line";
	EXPECT_FLOAT_EQ(Player.Line.Elapsed, 0.05f);
	EXPECT_TRUE(Hud().CommunicationsBox->IsVisible());
	Player.Line.Elapsed = 3.0f;
	Mission->Tick(0.05f);
	EXPECT_EQ(Shown(), u"Twenty characters ok") << "three seconds of four show it all";
	Player.Paused = true;
	// The line's time is up, so the pause is the one thing that keeps it in the queue. The same
	// tick without the pause pops it.
	Player.Line.Elapsed = 4.0f;
	Mission->Tick(0.05f);
	EXPECT_EQ(Player.Pops, 0) << "the radio waits while the game is paused";
	Player.Paused = false;
	Mission->Tick(0.05f);
	EXPECT_EQ(Player.Pops, 1) << "a line whose time is up leaves the queue";
	EXPECT_FLOAT_EQ(Hud().TimeSinceLine, 0.0f);

	// A new line queued clears the radio before its first letters come.
	Player.HasLine = true;
	Player.Line.Text = TEXT("Go");
	Player.Line.Elapsed = 0.0f;
	Player.Line.Duration = 0.0f;
	InGame()->HandleEvent(MENUEVENT_DialogLineQueued, 0, 0);
	EXPECT_EQ(Shown(), u"Go") << "a line without a duration shows whole";
	// The event alone brings the second pop, without a tick. The double drops a line as soon as
	// Elapsed is not below Duration, and 0 is not below 0.
	EXPECT_EQ(Player.Pops, 2);
}

// The radio's box holds two lines: a longer line wraps, and its text climbs two
// pixels a tenth of a second until its last line has risen a line's height
// into the box; a paused game holds it, a new line starts again at the top.
TEST_F(HudTest, ALongRadioLineWrapsInItsBoxAndScrollsUpUntilItsLastLineIsIn)
{
	ASSERT_NE(Hud().CommunicationsText, nullptr);
	ASSERT_NE(Hud().TextScroller, nullptr);
	auto* Text = static_cast<tarsk::TextInstance*>(Hud().CommunicationsText->GetInstance());
	// Both are needed: without wrapping the line would stay one long row, and without clipping
	// there would be no box edge for the text to rise past.
	ASSERT_TRUE(Text->wrapping && Text->clipping);
	// The text climbs as frames are drawn, so the test needs a device to draw with; this one
	// belongs to the test, which deletes it at the end.
	auto* Device = static_cast<UNullRenderDevice*>(UObject::ConstructObject(UNullRenderDevice::StaticClass(), GTransientPackage));
	viewport->RenderDevice = Device;
	// A frame of the game: the HUD's tick, then its drawing, as the viewport does.
	auto Frame = [&] {
		Mission->Tick(0.1f);
		// An ASSERT in here leaves the lambda and not the test, so after a failure the loop that
		// calls it goes on.
		ASSERT_TRUE(viewport->BeginFrame(nullptr, nullptr));
		auto* Canvas = Cast<UCanvas>(viewport->Canvas);
		ASSERT_NE(Canvas, nullptr);
		Canvas->Reset();
		Mission->PostRender(Canvas);
	};
	auto Say = [&](const TCHAR* Line) {
		Player.HasLine = true;
		Player.Line.Text = Line;
		Player.Line.Elapsed = 0.0f;
		// No duration, so the line shows whole at once and letters still to come do not disturb
		// the scrolling.
		Player.Line.Duration = 0.0f;
		InGame()->HandleEvent(MENUEVENT_DialogLineQueued, 0, 0);
	};
	Say(TEXT("Keep to the shadows of the east wall, the guards change their watch at the gate every two minutes and the lamps ")
	    TEXT("there stay lit all night long. Wait for the second patrol to pass before you climb, and mind the gravel under the windows."));
	std::vector<INT> Offsets;
	for (INT i = 0; i < 80; ++i)
	{
		Frame();
		// One offset for each frame of a tenth of a second: 0, 2, 4 and so on. Frame 5 therefore
		// stands at 10.
		Offsets.push_back(Text->ownKeyState.absOffsetY);
	}
	EXPECT_EQ(Offsets[0], 0) << "the first frame draws the text where it is";
	EXPECT_EQ(Offsets[1], 2);
	EXPECT_EQ(Offsets[5], 10);
	const INT End = Offsets.back();
	// The last ten frames agree, which shows that the eighty frames were enough for the scrolling
	// to finish.
	EXPECT_EQ(Offsets[Offsets.size() - 10], End) << "it comes to rest";
	EXPECT_GT(End, 20) << "the third line and more rose into the box";
	EXPECT_EQ(End % 2, 0);
	EXPECT_EQ(Text->state & tarsk::TextInstance::kReachesBottom, 0) << "at rest the text ends inside the box";

	// Paused, the radio's text holds; a new line starts at the top and a short one stays there.
	Player.Paused = true;
	// Puts the scroller back at the start and sets it going, so that a paused frame has a movement
	// to hold back.
	Hud().TextScroller->Reset();
	Hud().TextScroller->SetMode(2);
	Frame();
	EXPECT_EQ(Hud().TextScroller->GetPosition(), 0);
	Player.Paused = false;
	Say(TEXT("Copy that."));
	// The short line fits its box, so ten frames pass without an offset.
	for (INT i = 0; i < 10; ++i) Frame();
	EXPECT_EQ(Text->ownKeyState.absOffsetY, 0);
	// Taken from the viewport before it is deleted, so the viewport does not keep a pointer to a
	// device that is gone.
	viewport->RenderDevice = nullptr;
	delete Device;
}

// The HUD again for the player double's kind of game, as a mission of that kind starts it.
class CoopHudTest : public HudTest {
protected:
	// The kind of game and the double are set before Init, which picks the page and its elements
	// by them. An ASSERT that fails in here returns to the caller, which goes on with the HUD as
	// it stands.
	void Reopen(FHudPlayer::ECoopKind Kind)
	{
		Player.CoopKind = Kind;
		Hud().Show(false);
		Hud().Shutdown();
		Hud().Player = &Player;
		ASSERT_TRUE(Hud().Init(InGame()->FindPackage("hud_PC")));
		Hud().Show(true);
		ASSERT_TRUE(Hud().IsShown());
	}
	tarsk::Material* IconMaterial() const
	{
		// Null stands for several things: no icon on the page, no instance, an instance of another
		// type, or an image without a material. The type is checked before the cast, and the tests
		// look at the icon's visibility beside this.
		tarsk::Instance* Icon = Hud().CoopIcon ? Hud().CoopIcon->GetInstance() : nullptr;
		return Icon && Icon->GetType() == 5 ? static_cast<tarsk::ImageInstance*>(Icon)->material : nullptr;
	}
};

// Over the network the partner plays on: the end screen never pauses the game.
TEST_F(CoopHudTest, TheEndScreenHoldsTheGameExceptOverTheNetwork)
{
	auto* Controller = static_cast<UEngineTestController*>(viewport->Actor);
	for (const FHudPlayer::ECoopKind Kind : {FHudPlayer::COOP_Network, FHudPlayer::COOP_SplitScreen})
	{
		Reopen(Kind);
		// The controller is shared by both kinds, so it starts each round running; otherwise a
		// pause from an earlier round could pass for this one's.
		Controller->Paused = false;
		InGame()->HandleEvent(MENUEVENT_MissionEnded, 0, 0);
		for (int i = 0; i < 30; ++i) Mission->Tick(0.1f);
		EXPECT_GE(Hud().EndMissionFrame(), 24);
		EXPECT_EQ(Controller->Paused != 0, Kind != FHudPlayer::COOP_Network) << INT(Kind);
		Hud().ShowEndMission(false);
	}
}

TEST_F(CoopHudTest, OverTheNetworkThePartnersBoxShowsHisLifeAndNameAndBlinksWhileHeIsDown)
{
	Player.HasPartner = true;
	Player.Partner.Health = 30;
	Player.Partner.MaxHealth = 60;
	Player.Partner.Name = TEXT("Ana\xE9");
	Reopen(FHudPlayer::COOP_Network);
	EXPECT_EQ(Hud().HudPage->nameId, tarsk::NameCrc("P_hudCoop"));
	ASSERT_TRUE(Hud().PartnerArea && Hud().PartnerLifeBack && Hud().PartnerLife && Hud().PartnerName);
	EXPECT_TRUE(Hud().PartnerArea->IsVisible());
	Mission->Tick(0.25f);
	const tarsk::Rect Back = RectOf(Hud().PartnerLifeBack);
	EXPECT_EQ(RectOf(Hud().PartnerLife).right - Back.left, (Back.right - Back.left) / 2) << "half his health, half his bar";
	// The name is put in capitals beyond the plain letters too: E9, the small accented e, becomes
	// C9.
	EXPECT_EQ(static_cast<tarsk::TextInstance*>(Hud().PartnerName->GetInstance())->text, u"ANA\xC9");

	// Down, his bar empties and its background blinks half a second on, half a second off.
	Player.Partner.Health = 0;
	std::vector<bool> Shown;
	// The blink time grows by a quarter second a tick and turns the background at each half
	// second: 0.25 on, 0.5 and 0.75 off, 1.0 and 1.25 on, 1.5 off. The tick above, with the
	// partner still up, must not count, or the first entry would be off already.
	for (INT i = 0; i < 6; ++i)
	{
		Mission->Tick(0.25f);
		Shown.push_back(Hud().PartnerLifeBack->IsVisible());
	}
	EXPECT_EQ(RectOf(Hud().PartnerLife).right, Back.left);
	EXPECT_EQ(Shown, (std::vector<bool>{true, false, false, true, true, false}));
	// Back on his feet, the blinking starts over from the full half second.
	Player.Partner.Health = 60;
	Mission->Tick(0.25f);
	// Without this the next time he goes down would begin in the middle of a blink.
	EXPECT_FLOAT_EQ(Hud().PartnerBlinkTime, 0.0f);
	EXPECT_EQ(RectOf(Hud().PartnerLife).right - Back.left, Back.right - Back.left);
}

TEST_F(CoopHudTest, OnOneMachineThereIsNoPartnerBoxAndNoCoOperativeGameShowsTheTimer)
{
	Player.HasPartner = true;
	Player.Partner.Name = TEXT("Bo");
	for (const FHudPlayer::ECoopKind Kind : {FHudPlayer::COOP_SplitScreen, FHudPlayer::COOP_Network})
	{
		Reopen(Kind);
		EXPECT_EQ(Hud().HudPage->nameId, tarsk::NameCrc(Kind == FHudPlayer::COOP_Network ? "P_hudCoop" : "P_hud"));
		if (Kind == FHudPlayer::COOP_SplitScreen)
		{
			EXPECT_EQ(Hud().PartnerArea, nullptr) << "the split screen's page has no partner box";
			// A partner is there but his box is not, so this frame has to get by with the null
			// elements.
			Mission->Tick(0.1f);
		}
		ASSERT_NE(Hud().TimerArea, nullptr);
		Player.Timer = 75.0f;
		InGame()->HandleEvent(MENUEVENT_ShowTimer, 1, 0);
		EXPECT_FALSE(Hud().TimerArea->IsVisible()) << "kind " << INT(Kind);
		// Time is left on the mission's timer, which in a solo game is enough for a load to show
		// it again.
		Hud().Restore();
		EXPECT_FALSE(Hud().TimerArea->IsVisible()) << "a loaded co-operative game shows none either";
	}
	// A solo game shows it as asked; started again on its package the HUD hears its page once.
	Reopen(FHudPlayer::COOP_Solo);
	// Shutdown has to take away the listener that Init adds. If one stayed behind, the count would
	// grow with each start and the HUD would hear every update of its page more than once.
	const size_t Listeners = Hud().HudPage->ListenerCount();
	Reopen(FHudPlayer::COOP_Solo);
	EXPECT_EQ(Hud().HudPage->ListenerCount(), Listeners);
	InGame()->HandleEvent(MENUEVENT_ShowTimer, 1, 0);
	EXPECT_TRUE(Hud().TimerArea->IsVisible());
}

TEST_F(CoopHudTest, TheCoOperativeActionIconShowsWhatTheTwoPlayersHaveAtHand)
{
	Reopen(FHudPlayer::COOP_Network);
	ASSERT_TRUE(Hud().CoopIcon && Hud().CoopActionActive && Hud().CoopActionStop && Hud().CoopInteractionActive && Hud().CoopInteractionStop);
	EXPECT_FALSE(Hud().CoopIcon->IsVisible()) << "empty at the start";
	EXPECT_EQ(IconMaterial(), nullptr);
	// Each row drops the state that won in the row before, so the next one in rank shows. The
	// third and fourth differ in bValid alone, and the last shows that bValid without bPossible
	// counts for nothing.
	const struct
	{
		bool bActive, bWaiting, bPossible, bValid;
		tarsk::Material* Shown;
		const char* Why;
	} Cases[] = {
		{true, true, true, true, Hud().CoopActionActive, "an action of his own comes first"},
		{false, true, true, true, Hud().CoopActionStop, "then the partner waiting for him"},
		{false, false, true, false, Hud().CoopInteractionActive, "then one the partner could start"},
		{false, false, true, true, Hud().CoopInteractionStop, "which he could join now"},
		{false, false, false, true, nullptr, "nothing the partner could start: no icon"},
	};
	for (const auto& C : Cases)
	{
		Player.CoopActions = FHudCoopActions{C.bActive, C.bWaiting, C.bPossible, C.bValid};
		Mission->Tick(0.1f);
		EXPECT_EQ(IconMaterial(), C.Shown) << C.Why;
		EXPECT_EQ(Hud().CoopIcon->IsVisible(), C.Shown != nullptr) << C.Why;
	}
	// A solo game leaves it alone; a loaded game hides the paths' divergence.
	Player.CoopActions.bActive = true;
	Reopen(FHudPlayer::COOP_Solo);
	Mission->Tick(0.1f);
	EXPECT_EQ(Hud().CoopIcon, nullptr) << "the solo page has none";
	Reopen(FHudPlayer::COOP_Network);
	ASSERT_NE(Hud().CoopDivergence, nullptr);
	EXPECT_FALSE(Hud().CoopDivergence->IsVisible());
	// Shown by hand, so that Restore has something to hide.
	Hud().CoopDivergence->SetVisible(true);
	Hud().Restore();
	EXPECT_FALSE(Hud().CoopDivergence->IsVisible());
}

TEST_F(HudTest, TheInteractionListShowsARowForEveryActionOfTheOfferedInteractionsAndFollowsThem)
{
	CInteractionList& Offers = Hud().Interactions;
	ASSERT_NE(Offers.List, nullptr);
	ASSERT_NE(Offers.AreaElement, nullptr);
	auto CellOf = [&](int16_t Row) { return Offers.List->GetRow(Row)->cells.at(0).text; };
	Mission->Tick(0.05f);
	EXPECT_FALSE(Offers.IsShown()) << "nothing offered, nothing shown";
	EXPECT_EQ(Hud().HudPage->GetFocused(), nullptr) << "the closed list takes no key from the game";

	Player.Offered = true;
	Player.Choices.AddItem(MakeChoice(TEXT("Open the door"), 0, 1, false));
	Player.Choices.AddItem(MakeChoice(TEXT("Lock the door"), 0, 2, false));
	Player.Choices.AddItem(MakeChoice(TEXT("Hack the computer"), 1, 0, true));
	Mission->Tick(0.05f);
	ASSERT_TRUE(Offers.IsShown());
	ASSERT_EQ(Offers.List->GetRowCount(), 3);
	// The choices come in ordinary letters and the list writes them in capitals.
	EXPECT_EQ(CellOf(0), u"OPEN THE DOOR");
	EXPECT_EQ(CellOf(1), u"LOCK THE DOOR");
	EXPECT_EQ(Offers.Rows(0).Interaction, Offers.Rows(1).Interaction) << "two actions of one interaction";
	EXPECT_FALSE(Offers.List->GetRow(1)->disabled);
	EXPECT_TRUE(Offers.List->GetRow(2)->disabled) << "a blocked interaction's row is shown disabled";
	EXPECT_TRUE(Offers.bListActive);
	// The row template's DISABLED state is frame 20 at ten frames a second; the blocked row is drawn there and stays.
	EXPECT_EQ(Offers.List->GetRow(2)->time, 2000u);
	Mission->Tick(0.05f);
	EXPECT_EQ(Offers.List->GetRow(2)->time, 2000u);
	EXPECT_LT(Offers.List->GetRow(0)->time, 2000u) << "a free row is not drawn disabled";

	// The chosen row's action is taken; a blocked one never is.
	ASSERT_TRUE(Offers.List->Select(1, true, false));
	// Closing with true performs the chosen row: row 1 is action 2 of interaction 0. Closing with
	// false, further down, performs nothing.
	Offers.Close(true);
	ASSERT_EQ(Player.Performed.size(), 1u);
	EXPECT_EQ(Player.Performed[0], std::make_pair(INT(0), BYTE(2)));
	// The disabled mark is taken off by hand so that Select can land on the row. The refusal then
	// has to come from Close, which must look at the choice being blocked and not trust the list's
	// own mark.
	Offers.List->rows[2].disabled = 0;
	ASSERT_TRUE(Offers.List->Select(2, true, false));
	Offers.Close(true);
	EXPECT_EQ(Player.Performed.size(), 1u) << "the computer is in use";
	Offers.Close(false);
	EXPECT_EQ(Player.Performed.size(), 1u);

	// The computer comes free: the rows follow the choices within the frame.
	Player.Choices(2).bBlocked = false;
	Mission->Tick(0.05f);
	EXPECT_FALSE(Offers.List->GetRow(2)->disabled);
	// A new choice arrives with the interactions' event.
	Player.Choices.AddItem(MakeChoice(TEXT("Search the body"), 2, 0, false));
	InGame()->HandleEvent(MENUEVENT_InteractionsChanged, 0, 0);
	// The event rebuilds the rows by itself; no tick has passed since the choice was added.
	ASSERT_EQ(Offers.List->GetRowCount(), 4);
	EXPECT_EQ(CellOf(3), u"SEARCH THE BODY");

	// Emptied, the list goes; with choices again it comes back.
	TArray<FHudInteractionChoice> Kept = Player.Choices;
	Player.Choices.Empty();
	// The player still offers interactions here, but without any choice. This is another way of
	// being hidden than the one at the end of the test, where the choices are there and the offer
	// is not.
	for (int i = 0; i < 2; ++i) Mission->Tick(0.05f);
	EXPECT_FALSE(Offers.IsShown());
	Player.Choices = Kept;
	Mission->Tick(0.05f);
	EXPECT_TRUE(Offers.IsShown()) << "a list hidden for want of rows shows again";
	EXPECT_EQ(Offers.List->GetRowCount(), 4);

	Player.Offered = false;
	Mission->Tick(0.05f);
	EXPECT_FALSE(Offers.IsShown());
	EXPECT_FALSE(Offers.Button->IsVisible());
}

// What each row of the interaction list looks like when its text draws: its
// brackets, its co-operative background and its text's colour.
class FRowLooks : public tarsk::DrawHook
{
public:
	// Holds a reference to the HUD's list, so the hook has to be taken off and released before
	// that HUD goes.
	explicit FRowLooks(const CInteractionList& InOffers) : Offers(InOffers) {}
	const CInteractionList& Offers;
	std::vector<std::string> Seen;
	bool BeforeDraw(tarsk::Element*) override
	{
		// One set of elements draws every row, changed for each before its text is drawn. Reading
		// them at this moment gives the look of the row that GetDrawingRow names; read after the
		// drawing, they would tell of one row at most.
		const tarsk::Instance* Bracket = Offers.Brackets[0]->GetInstance();
		const bool bBrackets = static_cast<const tarsk::ImageInstance*>(Bracket)->material == Offers.BracketMaterial;
		char Line[96];
		// A text without a colour of its own is written as 00000000, so it shows up in the
		// comparison as a difference and not as a crash.
		std::snprintf(Line, sizeof(Line), "%d %s %s %08X", Offers.List->GetDrawingRow(), bBrackets ? "brackets" : "bare",
		    Offers.CoopBack->IsVisible() ? "coop" : "solo", GetElementColour(Offers.TextElement).value_or(0));
		Seen.push_back(Line);
		return false;
	}
};

TEST_F(HudTest, EachRowOfTheInteractionListIsDrawnWithItsBracketsAndACoOperativeActionsColours)
{
	CInteractionList& Offers = Hud().Interactions;
	ASSERT_TRUE(Offers.Background && Offers.CoopBack && Offers.Brackets[0] && Offers.Brackets[1] && Offers.TextElement && Offers.BracketMaterial);
	EXPECT_FALSE(Offers.CoopBack->IsVisible());
	char Template[16];
	// Written in the same form as the hook writes colours, so that whole lines can be compared as
	// text.
	std::snprintf(Template, sizeof(Template), "%08X", Offers.TemplateTextColour);
	Player.Offered = true;
	// The four rows are the four pairings of blocked and co-operative, so each look has one row.
	Player.Choices.AddItem(MakeChoice(TEXT("Open the door"), 0, 0, false, false));
	Player.Choices.AddItem(MakeChoice(TEXT("Boost the partner"), 1, 0, false, true));
	Player.Choices.AddItem(MakeChoice(TEXT("Rope down"), 2, 0, true, true));
	Player.Choices.AddItem(MakeChoice(TEXT("Hack the computer"), 3, 0, true, false));
	Mission->Tick(0.05f);
	ASSERT_TRUE(Offers.IsShown());

	auto* Device = static_cast<UNullRenderDevice*>(UObject::ConstructObject(UNullRenderDevice::StaticClass(), GTransientPackage));
	viewport->RenderDevice = Device;
	auto* Looks = new FRowLooks(Offers);
	Offers.TextElement->PushDrawHook(Looks);
	auto Draw = [&] {
		Looks->Seen.clear();
		ASSERT_TRUE(viewport->BeginFrame(nullptr, nullptr));
		auto* Canvas = Cast<UCanvas>(viewport->Canvas);
		ASSERT_NE(Canvas, nullptr);
		Canvas->Reset();
		Mission->PostRender(Canvas);
	};
	Draw();
	const std::string Solo = std::string(Template);
	// Brackets belong to the free rows and the other background to the co-operative ones, each
	// apart from the other. Solo rows keep the template's colour even when blocked; a co-operative
	// text has one colour free and a fainter one blocked.
	EXPECT_EQ(Looks->Seen, std::vector<std::string>({"0 brackets solo " + Solo, "1 brackets coop 80000000", "2 bare coop 1EFFFFFF", "3 bare solo " + Solo}));

	// Opened, the focused list shows its chosen co-operative row in the selected colour.
	ASSERT_TRUE(Offers.OnKey('E', true, TEXT("Interaction")));
	// Opening chooses the first free row, 0, and the down key takes the choice to row 1, the free
	// co-operative one.
	ASSERT_TRUE(Offers.OnKey(40, true, TEXT("")));
	ASSERT_EQ(Offers.List->GetSelected(), 1);
	Draw();
	EXPECT_EQ(Looks->Seen, std::vector<std::string>({"0 brackets solo " + Solo, "1 brackets coop B4B8F7C8", "2 bare coop 1EFFFFFF", "3 bare solo " + Solo}));
	Offers.Close(false);

	// Popped first, so that no later drawing calls it; the hook is then let go through Release and
	// not with delete.
	ASSERT_EQ(Offers.TextElement->PopDrawHook(), Looks);
	Looks->Release();
	viewport->RenderDevice = nullptr;
	delete Device;
}

TEST_F(HudTest, TheInteractionKeyOpensTheListTheMovementKeysChooseAFreeRowAndItsReleaseTakesTheAction)
{
	CInteractionList& Offers = Hud().Interactions;
	UInput* Input = Cast<UInput>(viewport->Input);
	UInput* Made = nullptr;
	// The viewport may have no input object yet. Made stays null when there was one, so the end of
	// the test deletes only what was created here.
	if (!Input)
	{
		Made = Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
		viewport->Input = Input;
	}
	constexpr INT KeyE = 'E', KeyW = 'W', KeyS = 'S';
	// Copied so the bindings can be put back at the end, as the input object may be the viewport's
	// own.
	const FString Saved[3] = {Input->Bindings[KeyE], Input->Bindings[KeyW], Input->Bindings[KeyS]};
	Input->Bindings[KeyE] = TEXT("Interaction");
	Input->Bindings[KeyW] = TEXT("MoveForward");
	// Small letters and a second command behind the bar, so the list has to find the movement
	// command whatever its case and whatever follows it.
	Input->Bindings[KeyS] = TEXT("movebackward | OnRelease StopMoving");
	auto Key = [&](INT Code, BYTE Action) {
		BYTE K = static_cast<BYTE>(Code), A = Action;
		return Mission->KeyEvent(K, A, 0.0f) != 0;
	};
	EXPECT_FALSE(Key('E', KA_Press)) << "nothing offered: the key is the game's";
	EXPECT_FALSE(Key('E', KA_Release));
	Player.Offered = true;
	Player.Choices.AddItem(MakeChoice(TEXT("Open the door"), 0, 1, false));
	Player.Choices.AddItem(MakeChoice(TEXT("Hack the computer"), 1, 0, true));
	Player.Choices.AddItem(MakeChoice(TEXT("Search the body"), 2, 3, false));
	Mission->Tick(0.05f);
	ASSERT_TRUE(Offers.IsShown());
	EXPECT_FALSE(Key('S', KA_Press)) << "the closed list leaves the movement keys to the game";

	ASSERT_TRUE(Key('E', KA_Press));
	EXPECT_TRUE(Offers.bOpen);
	EXPECT_EQ(Player.IgnoreCount, 1) << "the open list holds the player still";
	EXPECT_EQ(Offers.List->GetSelected(), 0) << "the first free row";
	// Down and up skip the blocked row and go round at the ends.
	const struct { INT Code; INT Row; } Steps[] = {{'S', 2}, {'S', 0}, {'W', 2}, {'W', 0}, {40, 2}, {38, 0}, {237, 2}, {236, 0}};
	for (const auto& Step : Steps)
	{
		EXPECT_TRUE(Key(Step.Code, KA_Press)) << Step.Code;
		EXPECT_EQ(Offers.List->GetSelected(), Step.Row) << Step.Code;
	}
	EXPECT_TRUE(Key(37, KA_Press)) << "left and right are swallowed while open";
	EXPECT_TRUE(Key(39, KA_Press));
	EXPECT_FALSE(Key('Q', KA_Press)) << "a key of no list command stays the game's";
	EXPECT_TRUE(InGame()->bInputConsumed == false);
	// The steps ended on row 0, so this brings the choice to row 2, whose interaction 2 and action
	// 3 the release has to perform.
	ASSERT_TRUE(Key('S', KA_Press));
	EXPECT_TRUE(Player.Performed.empty()) << "choosing takes nothing";
	EXPECT_TRUE(Key('E', KA_Release));
	ASSERT_EQ(Player.Performed.size(), 1u);
	EXPECT_EQ(Player.Performed[0], std::make_pair(INT(2), BYTE(3)));
	EXPECT_FALSE(Offers.bOpen);
	EXPECT_EQ(Player.IgnoreCount, 0);
	EXPECT_FALSE(Key('E', KA_Release)) << "a release of the closed list is the game's";

	// Every interaction blocked: the list opens with nothing chosen, and its release takes nothing.
	for (INT i = 0; i < Player.Choices.Num(); ++i) Player.Choices(i).bBlocked = true;
	Mission->Tick(0.05f);
	ASSERT_TRUE(Key('E', KA_Press));
	// With no free row the choice is -1, and moving finds nothing to land on. The release is still
	// the list's, since the list was open.
	EXPECT_EQ(Offers.List->GetSelected(), -1);
	EXPECT_TRUE(Key('S', KA_Press));
	EXPECT_EQ(Offers.List->GetSelected(), -1);
	EXPECT_TRUE(Key('E', KA_Release));
	EXPECT_EQ(Player.Performed.size(), 1u);

	// Offers gone while the list is open: it closes without taking anything and lets the player move.
	Player.Choices(0).bBlocked = false;
	// One row is free again, so the open list has a chosen row that it could take by mistake when
	// the offers go.
	Mission->Tick(0.05f);
	ASSERT_TRUE(Key('E', KA_Press));
	ASSERT_EQ(Player.IgnoreCount, 1);
	Player.Offered = false;
	Mission->Tick(0.05f);
	EXPECT_FALSE(Offers.bOpen);
	// The list that closes by itself has to end the ignoring it began; otherwise the player could
	// not move any more.
	EXPECT_EQ(Player.IgnoreCount, 0);
	EXPECT_FALSE(Key('E', KA_Release));
	EXPECT_EQ(Player.Performed.size(), 1u);

	Input->Bindings[KeyE] = Saved[0];
	Input->Bindings[KeyW] = Saved[1];
	Input->Bindings[KeyS] = Saved[2];
	if (Made)
	{
		// Cleared before the delete, so the viewport is not left with a dead input object.
		viewport->Input = nullptr;
		delete Made;
	}
}

TEST_F(HudTest, ALoadedGameBringsBackTheTimerTheReticleAndTheListAsTheGameHasThemAndAQuietRadio)
{
	auto Shown = [](tarsk::Element* E) { return static_cast<tarsk::TextInstance*>(E->GetInstance())->text; };
	Player.HasLine = true;
	Player.Line.Text = TEXT("Before the load");
	Player.Line.Duration = 1.0f;
	Player.Line.Elapsed = 1.0f;
	// The line's time is already up, so this tick shows it whole and pops it. The text stays on
	// the radio, which gives the load something to clear.
	Mission->Tick(0.05f);
	ASSERT_EQ(Shown(Hud().CommunicationsText), u"Before the load");
	Player.Alarms = 2;
	Mission->Tick(0.05f);
	ASSERT_EQ(Shown(Hud().AlarmsText), u": 2");

	// A timer of 0 means that the mission has none running, so the load hides what the first case
	// has shown.
	const struct { FLOAT Timer; bool TimerShown; } Cases[] = {{30.0f, true}, {0.0f, false}};
	for (const auto& C : Cases)
	{
		Player.Timer = C.Timer;
		Player.Weapon = FHudPlayer::WEAPON_HandGun;
		Player.Offered = true;
		Player.Choices.Empty();
		FHudInteractionChoice Choice;
		Choice.Text = TEXT("Climb");
		Player.Choices.AddItem(Choice);
		Hud().MissionTime = 95.0;
		// No weapon, timer or interaction event is sent: the HUD has to ask the player for all of
		// it.
		InGame()->OnPostLevelChange();
		EXPECT_EQ(Hud().TimerArea->IsVisible(), C.TimerShown) << C.Timer;
		if (C.TimerShown)
		{
			EXPECT_EQ(Shown(Hud().TimerText), u"00:30");
		}
		EXPECT_NE(dynamic_cast<CReticleHandGun*>(Hud().Reticle), nullptr);
		EXPECT_EQ(Hud().Interactions.Rows.Num(), 1) << "the loaded game's interactions";
		EXPECT_EQ(Shown(Hud().CommunicationsText), u"") << "the radio starts quiet";
		EXPECT_FALSE(Hud().CommunicationsBox->IsVisible());
		// The double still counts 2 alarms. The load puts the text at 0 by itself, and the next
		// tick is what reads the player's count again.
		EXPECT_EQ(Shown(Hud().AlarmsText), u": 0");
		EXPECT_EQ(Hud().MissionTime, 0.0) << "a won mission's time is not the loaded game's";
	}
	// Loaded in the middle of the co-operative throw move, the move's marks come back.
	Player.InThrowMove = true;
	InGame()->OnPostLevelChange();
	EXPECT_NE(dynamic_cast<CReticleTomoeNage*>(Hud().Reticle), nullptr);
}

// A game loaded from the front end gets menus that saw none of it, and the engine
// may give its player another number than the one those menus were made for: the
// HUD comes back as the save kept it, on the menus' own pages.
TEST_F(HudTest, ALoadedGameShowsThePagesItsSaveKeptUnderAPlayerWithAnotherNumber)
{
	const uint32_t HudId = tarsk::NameCrc("P_hud");
	const uint32_t OverId = tarsk::NameCrc("P_MenuGameOver");
	const struct
	{
		const char* What;
		std::vector<uint32_t> SeenBefore;
		std::vector<DWORD> Saved;
		BYTE LoadedId;
		bool bHud;
	} Cases[] = {
		{"menus made for the load, the save kept the HUD", {}, {HudId}, 1, true},
		{"the loaded save's pages win over those of an earlier save here", {OverId}, {HudId}, 0, true},
		{"a save without pages takes the pages these menus saw", {HudId}, {}, 1, true},
		{"a save without the HUD brings none back", {}, {OverId}, 1, false},
	};
	UObject* Controller = viewport->Actor;
	for (const auto& C : Cases)
	{
		// Each round starts under number 0 with the HUD hidden and no page on the stack, so a page
		// found at the end was brought there by the second start.
		viewport->LocalPlayers->SetControllerWithId(0, Controller, 0);
		Mission->StartMenusManagers();
		Hud().Show(false);
		ASSERT_EQ(MissionTopId(), 0u) << C.What;
		// Written after the first start and the hiding of the HUD, so neither of them can change
		// the record that this case wants.
		InGame()->OpenPageIds = C.SeenBefore;
		Player.SavedPages.Empty();
		for (const DWORD Id : C.Saved) Player.SavedPages.AddItem(Id);
		// The same controller gets another number, and starting the menus again has to make the
		// manager follow it. With the old number kept it would find no controller.
		viewport->LocalPlayers->SetControllerWithId(0, Controller, C.LoadedId);
		Mission->StartMenusManagers();
		EXPECT_EQ(InGame()->PlayerIndex, C.LoadedId) << C.What;
		EXPECT_NE(InGame()->GetPlayerController(), nullptr) << C.What;
		EXPECT_EQ(MissionTopId(), C.bHud ? HudId : 0u) << C.What;
		EXPECT_EQ(Hud().IsShown(), C.bHud) << C.What;
	}
	viewport->LocalPlayers->SetControllerWithId(0, Controller, 0);
	Mission->StartMenusManagers();
}

TEST_F(HudTest, TheGoalAndNoteMarksShowWhenOneIsAddedAndTheirHidingClearsTheMissionsChangedBit)
{
	ASSERT_NE(Hud().GoalsIcon, nullptr);
	ASSERT_NE(Hud().NotesIcon, nullptr);
	EXPECT_FALSE(Hud().GoalsIcon->IsVisible());
	EXPECT_FALSE(Hud().NotesIcon->IsVisible());
	// Icon is a pointer to a member of CHud, so one loop serves both marks. Each row ties an icon
	// to its two events and to its bit of the mission's changes.
	const struct { INT Show, Hide; DWORD Bit; tarsk::Element* CHud::*Icon; } Cases[] = {
		{MENUEVENT_GoalAdded, MENUEVENT_GoalsSeen, HUD_GoalsChanged, &CHud::GoalsIcon},
		{MENUEVENT_NoteAdded, MENUEVENT_NotesSeen, HUD_NotesChanged, &CHud::NotesIcon}};
	for (const auto& C : Cases)
	{
		tarsk::Element* Icon = Hud().*C.Icon;
		// Both bits are set for each row, so a hiding that cleared more than its own would be
		// noticed.
		Player.Changes = HUD_GoalsChanged | HUD_NotesChanged;
		InGame()->HandleEvent(C.Show, 0, 0);
		EXPECT_TRUE(Icon->IsVisible());
		InGame()->HandleEvent(C.Hide, 0, 0);
		EXPECT_FALSE(Icon->IsVisible());
		EXPECT_EQ(Player.Changes, (HUD_GoalsChanged | HUD_NotesChanged) & ~C.Bit) << "only its own bit goes";
		// A loaded game shows the mark again while its bit is set.
		InGame()->OnPostLevelChange();
		// The bit was cleared by the hiding, so this load must not bring the mark up; the one
		// below, with the bit set again, must.
		EXPECT_FALSE(Icon->IsVisible());
		Player.Changes = C.Bit;
		InGame()->OnPostLevelChange();
		EXPECT_TRUE(Icon->IsVisible());
		// Hides the mark and clears its bit, so the next row starts without it.
		InGame()->HandleEvent(C.Hide, 0, 0);
	}
}

TEST_F(HudTest, AMissionMessageTakesTheBoxItsLinesNeedAndLeavesAfterItsFortiethFrame)
{
	auto Text = [](tarsk::Element* E) { return E ? static_cast<tarsk::TextInstance*>(E->GetInstance())->text : std::u16string(u"<none>"); };
	for (INT i = 0; i < CHud::MESSAGE_BoxCount; ++i)
	{
		ASSERT_NE(Hud().MessageTexts[i], nullptr) << i;
		EXPECT_FALSE(Hud().MessageBoxes[i]->IsVisible()) << i << ": the HUD starts without a message";
	}
	// Lines by the text's own breaks: fewer than 3 in the two-line box, 5 and more in the six-line one.
	const struct { const TCHAR* Message; INT Box; } Cases[] = {
	    {TEXT("Reach the yard"), 0}, {TEXT("One\\nTwo"), 0}, {TEXT("One\\nTwo\\nThree"), 1},
	    {TEXT("1\\n2\\n3\\n4"), 1}, {TEXT("1\\n2\\n3\\n4\\n5"), 2}, {TEXT("1\\n2\\n3\\n4\\n5\\n6\\n7"), 2}};
	for (const auto& C : Cases)
	{
		InGame()->HandleTextEvent(MENUEVENT_MissionMessage, 0, C.Message);
		const std::string Why = tarsk::NarrowText(std::u16string(C.Message));
		// All the boxes are looked at, since a message that changes box has to take the one before
		// it down.
		for (INT i = 0; i < CHud::MESSAGE_BoxCount; ++i) EXPECT_EQ(Hud().MessageBoxes[i]->IsVisible(), i == C.Box) << Why << " box " << i;
		EXPECT_EQ(Text(Hud().MessageTexts[C.Box]), MenuLineBreaks(FString(C.Message)));
		EXPECT_EQ(Hud().PlayingMessage, C.Box);
	}

	// A long text is broken between words to the box's width, as the box draws it.
	FString Long;
	// There is no break of its own in this text, so the lines that decide the box come from
	// wrapping it to the box's width.
	for (int i = 0; i < 40; ++i) Long += TEXT("stealth ");
	InGame()->HandleTextEvent(MENUEVENT_MissionMessage, 0, *Long);
	ASSERT_TRUE(Hud().MessageBoxes[2]->IsVisible()) << "forty words fill more than four lines";
	const auto* Shown = static_cast<tarsk::TextInstance*>(Hud().MessageTexts[2]->GetInstance());
	ASSERT_NE(Shown->font, nullptr);
	ASSERT_TRUE(Shown->wrapping);
	tarsk::Rect Box;
	ASSERT_TRUE(GetElementRect(Hud().MessageTexts[2], Box));
	// Lays the text out from the element's own font and state, so the pieces can be measured one
	// by one against the box.
	const tarsk::TextLayout Drawn = tarsk::LayOutText(*Shown, Shown->ownKeyState, Shown->text, 480);
	EXPECT_GE(Drawn.lines, 5);
	size_t Words = 0;
	for (const tarsk::TextPiece& Piece : Drawn.pieces)
	{
		const std::u16string Line = Drawn.text.substr(Piece.start, Piece.length);
		EXPECT_LE(Drawn.scale * Shown->font->StringWidth(Line), Box.right - Box.left) << tarsk::NarrowText(Line);
		// A word cut by a break would be found in neither piece, so forty finds show that the
		// breaks fall between words and that nothing was dropped.
		for (size_t At = Line.find(u"stealth"); At != std::u16string::npos; At = Line.find(u"stealth", At + 1)) ++Words;
	}
	EXPECT_EQ(Words, 40u) << "no word lost to the breaks";

	// The same text while its box is young goes on; a new one starts over.
	Player.Message = TEXT("Take the box");
	InGame()->HandleEvent(MENUEVENT_MissionMessage, 0, 0);
	tarsk::Area* Two = Hud().MessageAreas[0];
	ASSERT_TRUE(Hud().MessageBoxes[0]->IsVisible()) << "without a text of its own the event shows the mission's message";
	EXPECT_EQ(Text(Hud().MessageTexts[0]), u"Take the box");
	// Far below frame 40, so the same message sent now has to be seen as still playing.
	for (int i = 0; i < 20; ++i) Mission->Tick(0.1f);
	const uint32_t Young = Two->GetTime();
	ASSERT_GE(Young, 19u * static_cast<uint32_t>(Two->GetMsPerFrame()));
	InGame()->HandleEvent(MENUEVENT_MissionMessage, 0, 0);
	EXPECT_EQ(Two->GetTime(), Young) << "the same message below frame 40 does not start again";
	InGame()->HandleTextEvent(MENUEVENT_MissionMessage, 0, TEXT("Leave the yard"));
	EXPECT_EQ(Two->GetTime(), 0u);
	// The new text came with its event, and the mission's own message is still the old one. It is
	// set to the same text so that its emptying can be watched.
	Player.Message = TEXT("Leave the yard");

	// Past its fortieth frame the message is over: the mission's message is emptied and the box goes.
	for (int i = 0; i < 40; ++i) Mission->Tick(0.1f);
	EXPECT_TRUE(Hud().MessageBoxes[0]->IsVisible()) << "frame " << Two->GetTime() / Two->GetMsPerFrame();
	EXPECT_EQ(Player.Message, FString(TEXT("Leave the yard")));
	for (int i = 0; i < 2; ++i) Mission->Tick(0.1f);
	EXPECT_TRUE(Player.Message.IsEmpty());
	EXPECT_FALSE(Hud().MessageBoxes[0]->IsVisible());
	EXPECT_EQ(Hud().PlayingMessage, -1);

	// Empty, or after a loaded game, no box shows.
	InGame()->HandleTextEvent(MENUEVENT_MissionMessage, 0, TEXT("1\\n2\\n3"));
	ASSERT_TRUE(Hud().MessageBoxes[1]->IsVisible());
	Hud().Restore();
	for (INT i = 0; i < CHud::MESSAGE_BoxCount; ++i) EXPECT_FALSE(Hud().MessageBoxes[i]->IsVisible()) << i;
	InGame()->HandleTextEvent(MENUEVENT_MissionMessage, 0, TEXT("1\\n2\\n3"));
	// The mission's message was emptied above, so an event without a text has nothing to show and
	// takes down the box that the line before has filled.
	InGame()->HandleEvent(MENUEVENT_MissionMessage, 0, 0);
	for (INT i = 0; i < CHud::MESSAGE_BoxCount; ++i) EXPECT_FALSE(Hud().MessageBoxes[i]->IsVisible()) << i << ": no message of the mission's";
}

TEST_F(HudTest, TheFadeToBlackStartsOverOnlyWhenAskedAndGoesWithALoadedGame)
{
	tarsk::Element* Fade = Hud().FadeBox;
	ASSERT_NE(Fade, nullptr);
	ASSERT_NE(Hud().FadeArea, nullptr);
	EXPECT_FALSE(Fade->IsVisible()) << "play starts in the light";
	InGame()->HandleEvent(MENUEVENT_FadeToBlack, 0, 0);
	EXPECT_TRUE(Fade->IsVisible());
	EXPECT_TRUE(Hud().FadeArea->IsVisible());
	// Gives the fade a time above 0, so that going on and starting over can be told apart.
	for (int i = 0; i < 5; ++i) Mission->Tick(0.1f);
	const uint32_t Running = Hud().FadeArea->GetTime();
	ASSERT_GT(Running, 0u);
	InGame()->HandleEvent(MENUEVENT_FadeToBlack, 1, 0);
	EXPECT_EQ(Hud().FadeArea->GetTime(), Running) << "a fade asked again goes on";
	InGame()->HandleEvent(MENUEVENT_FadeToBlack, 0, 0);
	EXPECT_EQ(Hud().FadeArea->GetTime(), 0u) << "a first parameter of 0 starts it over";
	Hud().SetFadeToBlack(false, false);
	EXPECT_FALSE(Fade->IsVisible());
	// The second argument says whether the fade is up: false has just taken it down, and true
	// brings it back so that Restore has something to clear.
	Hud().SetFadeToBlack(false, true);
	Hud().Restore();
	EXPECT_FALSE(Fade->IsVisible()) << "a loaded game is not dark";
	EXPECT_FALSE(Hud().FadeArea->IsVisible());

	// No player's controller, no fade.
	auto* Players = viewport->LocalPlayers;
	// Without the list of local players the manager finds no controller. The fade was hidden
	// before, so its staying hidden shows that the event was dropped.
	viewport->LocalPlayers = nullptr;
	ASSERT_EQ(InGame()->GetPlayerController(), nullptr);
	InGame()->HandleEvent(MENUEVENT_FadeToBlack, 0, 0);
	viewport->LocalPlayers = Players;
	EXPECT_FALSE(Fade->IsVisible());
}

TEST(HudGeometry, CoordinatesWrapAtSixteenBits)
{
	// 32767 + 1 is 32768, which as a signed sixteen-bit number is -32768, and one below the lowest
	// comes round to the highest. Within the range it is a plain sum, as the last line checks with
	// a negative offset.
	EXPECT_EQ(appWrapCoord(32767, 1), -32768);
	EXPECT_EQ(appWrapCoord(-32768, -1), 32767);
	EXPECT_EQ(appWrapCoord(100, -6), 94);
}

} // namespace
} // namespace menustest
