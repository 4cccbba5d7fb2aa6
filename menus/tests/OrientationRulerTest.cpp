// The compass over the screens that have one: the name of the eighth the view
// faces slides along the screen's ruler and shows only while it lies within it;
// the heading is the view's yaw turned from the level's compass reference.
#include "InGameScreensFixture.h"

#include "menus/ElementGeometry.h"
#include "menus/OrientationRuler.h"
#include "menus/PawnHudPlayer.h"

#include "ui/Element.h"
#include "ui/KeyStates.h"
#include "ui/Names.h"

#include "gameplay/Rules/TesseraLevelInfo.h"

namespace menustest {
namespace {

class OrientationRulerTest : public InGameScreensTest {
protected:
	void SetUp() override
	{
		InGameScreensTest::SetUp();
		if (HasFatalFailure()) return;
		ASSERT_NE(Ruler().Direction, nullptr) << "the HUD package has the ruler and its name";
		ASSERT_NE(Ruler().Strip, nullptr);
	}
	COrientationRuler& Ruler() const { return InGame()->Ruler; }
	std::string Name() const
	{
		tarsk::Instance* Shown = Ruler().Direction->GetInstance();
		return Shown ? Narrow(static_cast<tarsk::TextInstance*>(Shown)->text) : "<none>";
	}
	INT NameLeft() const
	{
		tarsk::Rect At;
		return GetElementLayoutRect(Ruler().Direction, At) ? At.left : -9999;
	}
	float StripOffset() const
	{
		const std::vector<tarsk::KeyFrame*>* Keys = Ruler().Strip->GetKeyFrames();
		const auto* State = Keys && !Keys->empty() ? dynamic_cast<const tarsk::ImageKeyState*>(Keys->front()->GetKeyState()) : nullptr;
		return State ? State->offsetU : -1.0f;
	}
	static constexpr tarsk::Rect Rect{220, 420, 48, 60};
};

TEST_F(OrientationRulerTest, TheNameOfTheFacedEighthSlidesAlongTheRulerAndShowsOnlyWithinIt)
{
	// A 640-wide screen: the strip is 5120 long and the view's middle stands at 320 + 5120 x fraction.
	const struct { float Fraction; const char* Name; bool bShown; INT Left; } Cases[] = {
		{0.0f, "N", true, 300},
		{0.125f, "NE", true, 300},
		{0.5f, "S", true, 300},
		// Just turned: the name has slid left but still fits.
		{0.01f, "N", true, 248},
		// Further on it leaves the ruler on the left.
		{0.03f, "N", false, 146},
		// Half way through an eighth the next one's name stands at the screen's edge.
		{0.0625f, "NE", false, 620},
		// A heading below zero wraps onto the strip's far end.
		{-0.125f, "NW", true, 300},
		// A hair short of a whole turn is north again.
		{0.999f, "N", true, 305},
	};
	for (const auto& C : Cases)
	{
		Ruler().Update(Rect, C.Fraction, 640);
		EXPECT_EQ(Name(), C.Name) << "fraction " << C.Fraction;
		EXPECT_EQ(Ruler().Direction->IsVisible(), C.bShown) << "fraction " << C.Fraction;
		EXPECT_EQ(NameLeft(), C.Left) << "fraction " << C.Fraction;
		EXPECT_FLOAT_EQ(StripOffset(), 320.0f * C.Fraction) << "the strip scrolls by half a width per turn";
	}
}

TEST_F(OrientationRulerTest, TheEighthOfAHeadingOnAnyWidth)
{
	const struct { float Fraction; float Width; INT Eighth; } Cases[] = {
		{0.0f, 640.0f, 0}, {0.0624f, 640.0f, 0}, {0.0626f, 640.0f, 1}, {0.9376f, 640.0f, 0},
		{0.3f, 1280.0f, 2}, {-0.3f, 320.0f, 6}, {2.5f, 640.0f, 4}, {0.5f, 0.0f, 0},
	};
	for (const auto& C : Cases) EXPECT_EQ(COrientationRuler::EighthOf(C.Fraction, C.Width), C.Eighth) << C.Fraction << " on " << C.Width;
}

TEST_F(OrientationRulerTest, TheManagersUpdateReadsThePlayersHeadingAndNeedsAController)
{
	Hud.Heading = 0x2000; // an eighth of a turn
	EXPECT_TRUE(InGame()->UpdateRuler(Rect));
	EXPECT_EQ(Name(), "NE");
	Hud.Heading = 0xC000;
	EXPECT_TRUE(InGame()->UpdateRuler(Rect));
	EXPECT_EQ(Name(), "W");

	Hud.HasHeading = false;
	Hud.Heading = 0x8000;
	EXPECT_FALSE(InGame()->UpdateRuler(Rect)) << "no heading without a controller";
	EXPECT_EQ(Name(), "W") << "the ruler stays as it was";
}

TEST_F(OrientationRulerTest, TheOpticCablesPageMovesTheRulerEachFrame)
{
	Hud.ActiveViews |= 1u << FHudPlayer::VIEW_OpticCable;
	InGame()->HandleEvent(MENUEVENT_ViewChanged, 3, 0);
	ASSERT_TRUE(InGame()->OpticCable.IsShown());
	Hud.Heading = 0x8000;
	Mission->Tick(0.05f);
	EXPECT_EQ(Name(), "S");
	Hud.Heading = 0x4000;
	Mission->Tick(0.05f);
	EXPECT_EQ(Name(), "E");
}

TEST_F(OrientationRulerTest, TheScopesRulerFollowsTheGunOnlyWhileTheMainGunIsInHand)
{
	Hud.Scope.bMainGun = true;
	InGame()->HandleEvent(MENUEVENT_ViewChanged, 4, 0);
	ASSERT_TRUE(InGame()->Sniper.IsShown());
	Hud.HasHeading = false; // the controller's own view plays no part here
	const struct { bool bMainGun; _WORD Heading; const char* Name; } Steps[] = {
		{true, 0x8000, "S"}, {true, 0x6000, "SE"}, {false, 0x2000, "SE"}, {true, 0xE000, "NW"},
	};
	for (const auto& S : Steps)
	{
		Hud.Scope.bMainGun = S.bMainGun;
		Hud.Scope.bHasHeading = true;
		Hud.Scope.Heading = S.Heading;
		Mission->Tick(0.05f);
		EXPECT_EQ(Name(), S.Name) << std::hex << S.Heading;
	}
}

TEST_F(OrientationRulerTest, TheHeadingIsTheViewsYawTurnedFromTheLevelsCompassReference)
{
	FPawnHudPlayer Game(InGame());
	auto* Info = static_cast<ATesseraLevelInfo*>(UObject::ConstructObject(ATesseraLevelInfo::StaticClass(), GTransientPackage));
	auto* North = static_cast<AActor*>(UObject::ConstructObject(AActor::StaticClass(), GTransientPackage));
	ALevelInfo* SavedInfo = Player->LevelInfo;
	const FRotator SavedRotation = Player->Rotation;
	Player->LevelInfo = Info;
	const struct { INT View; AActor* Reference; INT ReferenceYaw; _WORD Heading; } Cases[] = {
		{0x3000, nullptr, 0, 0x3000},
		{0x3000, North, 0x1000, 0x2000},
		{0x1000, North, 0x3000, 0xE000},
		// Whole turns and signs fall away: only the 16 bits of a turn count.
		{0x23000, North, -0x1000, 0x4000},
		{INT(0x80000000u), North, 1, 0xFFFF},
	};
	for (const auto& C : Cases)
	{
		Player->Rotation.Yaw = C.View;
		Info->CompassReference = C.Reference;
		North->Rotation.Yaw = C.ReferenceYaw;
		_WORD Heading = 0;
		ASSERT_TRUE(Game.GetCompassHeading(Heading));
		EXPECT_EQ(Heading, C.Heading) << std::hex << C.View << " from " << C.ReferenceYaw;
	}
	Player->LevelInfo = SavedInfo;
	Player->Rotation = SavedRotation;
	delete North;
	delete Info;
}

} // namespace
} // namespace menustest
