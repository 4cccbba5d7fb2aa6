// The points a civilian runs or steps to, asked from bytecode: 500 away in
// the first clear of five ways from the threat, 350 to a side that does not
// lead to the enemy, and 210 beside a door on the far side from who matters.
#include "CivilianWalledFixture.h"

#include <cmath>

using namespace patterntest;

namespace
{
	constexpr FLOAT Rad = 3.14159265f / 180.f;

	class CivilianFleePointsTest : public civtest::CivilianWalledTest
	{
	protected:
		void SetUp() override
		{
			CivilianWalledTest::SetUp();
			LayFloor();
		}
		// Replaces what is known, so that the threat's record has index 0 to match EnemyIndex. The
		// threat's own Location is left as it is; what moves is its last known place.
		void EnemyAt(const FVector& Where)
		{
			Npcs[0]->Knowledge()->KnownActors.Empty();
			Know(Threat, Where);
			Npcs[0]->Enemy = Threat;
			Npcs[0]->EnemyIndex = 0;
		}
	};

	// The ways are tried at 0, -45, +45, -90 and +90 degrees from straight away. The short wall
	// blocks Y 400 at X 700, but the -45 way crosses there at Y 200 and ends near (854, 46). The
	// long wall stops both diagonals too, and the walls at Y 200 and 600 close the last two ways.
	TEST_F(CivilianFleePointsTest, AFleePointIs500AwayInTheFirstClearOfFiveWaysRoundTheThreatsOwn)
	{
		const FVector Me(500, 400, 0);
		const FLOAT D = 500.f * std::cos(45.f * Rad);
		struct FCase
		{
			const char* Name;
			std::vector<UCivilianWallLevel::FWall> Walls;
			FVector Velocity;
			UBOOL bFound;
			FVector Expected;
		} const Cases[] = {
			{"all clear: straight away from the threat", {}, FVector(0, 0, 0), 1, FVector(1000, 400, 0)},
			{"a wall ahead: -45 degrees before +45", {{700, 300, 700, 500}}, FVector(0, 0, 0), 1, FVector(500 + D, 400 - D, 0)},
			{"ahead and both diagonals walled: -90", {{700, -200, 700, 1000}}, FVector(0, 0, 0), 1, FVector(500, -100, 0)},
			{"walled in", {{700, -200, 700, 1000}, {0, 200, 1000, 200}, {0, 600, 1000, 600}}, FVector(0, 0, 0), 0, FVector(0, 0, 0)},
			// Coming along +Y from beside the line: away at right angles to that line, on its own side.
			{"a moving threat", {}, FVector(0, 100, 0), 1, FVector(500, -100, 0)},
		};
		for (const FCase& C : Cases)
		{
			Stand(Me);
			Threat->Location = FVector(300, 400, 0);
			Threat->Velocity = C.Velocity;
			Walls->Walls = C.Walls;
			FVector Point(-1, -1, -1);
			const UBOOL bFound = Civilian->FindFleePoint(Threat, Point);
			EXPECT_EQ(C.bFound, bFound) << C.Name;
			if (!C.bFound) continue;
			EXPECT_NEAR(C.Expected.X, Point.X, 0.5f) << C.Name;
			EXPECT_NEAR(C.Expected.Y, Point.Y, 0.5f) << C.Name;
		}
		// A leader does not flee: the answer is the threat's own place raised by 87.5, not a point
		// 500 away.
		Civilian->PatternFlags |= PTF_LeadsJoint;
		FVector Point;
		ASSERT_TRUE(Civilian->FindFleePoint(Threat, Point));
		EXPECT_EQ(Threat->Location + FVector(0, 0, 87.5f), Point) << "a leader goes to the threat's head";
		// Cleared again so that the native's 0 below comes from the null threat and not from the
		// leader's branch.
		Civilian->PatternFlags &= ~PTF_LeadsJoint;
		FScriptAssembler NoThreat;
		Object(NoThreat.Native(2280), nullptr).VectorConst(0, 0, 0);
		EXPECT_EQ(0, Ask(NoThreat) & 0xff);
	}

	// Facing along X, the sides are 350 up and down in Y: from 400 they are 50 and 750. In the
	// last case the side away from the enemy is at -50, off the floor, and the one at 650 leads
	// towards him, so neither is taken.
	TEST_F(CivilianFleePointsTest, ASideStepGoes350AsideNeverTowardsTheEnemyAndNeedsOne)
	{
		struct FCase
		{
			const char* Name;
			FVector PawnAt, EnemyAt;
			UBOOL bFound;
			FLOAT ExpectedY; // 0: either side
		} const Cases[] = {
			{"the enemy to the left: the right", FVector(500, 400, 0), FVector(500, 800, 0), 1, 50.f},
			{"the enemy to the right: the left", FVector(500, 400, 0), FVector(500, 0, 0), 1, 750.f},
			{"the enemy ahead: either side", FVector(500, 400, 0), FVector(900, 400, 0), 1, 0.f},
			{"the only side away from the enemy is off the floor", FVector(500, 300, 0), FVector(500, 800, 0), 0, 0.f},
		};
		// With the enemy ahead both sides are allowed and the choice may differ between calls, so
		// the cases run several times.
		for (INT Round = 0; Round < 4; ++Round)
			for (const FCase& C : Cases)
			{
				Stand(C.PawnAt);
				Npcs[0]->Pawn->Rotation = FRotator(0, 0, 0);
				EnemyAt(C.EnemyAt);
				FVector Point(0, 0, 0);
				EXPECT_EQ(C.bFound, Civilian->FindSideStepPoint(Point)) << C.Name;
				if (!C.bFound) continue;
				EXPECT_NEAR(C.PawnAt.X, Point.X, 0.5f) << C.Name;
				if (C.ExpectedY != 0.f) EXPECT_NEAR(C.ExpectedY, Point.Y, 0.5f) << C.Name;
				else EXPECT_NEAR(350.f, std::fabs(Point.Y - C.PawnAt.Y), 0.5f) << C.Name;
			}
		Stand(FVector(500, 400, 0));
		// The enemy is still at Y 800 from the last case and the pawn is back at 400, where the
		// first case finds a side, so this flag alone is what refuses.
		Npcs[0]->ActivityFlags = 0x2;
		FVector Point;
		EXPECT_FALSE(Civilian->FindSideStepPoint(Point)) << "a seat action pending";
		Npcs[0]->ActivityFlags = 0;
		Npcs[0]->Enemy = nullptr;
		Npcs[0]->Knowledge()->KnownActors.Empty();
		FScriptAssembler Code;
		Code.Native(1581).VectorConst(0, 0, 0);
		EXPECT_EQ(0, Ask(Code) & 0xff) << "no enemy, no side away from it";
	}

	// The angles turn from the direction door to P, here -90 degrees, at 210 from P. The pawn's
	// side of the door picks which comes first: -25 gives -115 and a point near (411, 110), 85
	// gives -5 and a point near (709, 282). The height is always 35 above P in the cases found.
	TEST_F(CivilianFleePointsTest, CoverBesideADoorLiesOnTheFarSideFromThePawnAndEveryTryIsKept)
	{
		AEAIPawn* Door = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		auto Turned = [](FLOAT Degrees) { return FVector(std::cos(Degrees * Rad), std::sin(Degrees * Rad), 0.f); };
		struct FCase
		{
			const char* Name;
			FVector PawnAt, DoorAt, P, EnemyAt;
			UBOOL bFound;
			FVector Expected;
			UBOOL bAway;
		} const Cases[] = {
			{"the pawn on the door's first side: -25 degrees first", FVector(300, 300, 0), FVector(500, 400, 0), FVector(500, 300, 0),
				FVector(300, 800, 0), 1, FVector(500, 300, 35) + Turned(-115.f) * 210.f, 1},
			{"the pawn on the second side: 85 degrees first", FVector(700, 500, 0), FVector(500, 400, 0), FVector(500, 300, 0),
				FVector(300, 500, 0), 1, FVector(500, 300, 35) + Turned(-5.f) * 210.f, 0},
			{"every angle off the floor", FVector(300, 100, 0), FVector(100, 150, 0), FVector(100, 50, 0), FVector(300, 800, 0), 0,
				FVector(0, 0, 0), 0},
		};
		for (const FCase& C : Cases)
		{
			Stand(C.PawnAt);
			EnemyAt(C.EnemyAt);
			Door->Location = C.DoorAt;
			Door->Rotation = FRotator(0, 0, 0);
			// The reserved points pile up over the cases, so the five failed tries are counted
			// from here.
			const INT Before = Civilian->ReservedPoints.Num();
			FVector Point(0, 0, 0);
			// Neither 0 nor 1, so a flag that was never written would show.
			UBOOL bAway = 7;
			EXPECT_EQ(C.bFound, Civilian->FindCoverBesideDoor(Door, C.P, Point, bAway)) << C.Name;
			if (!C.bFound)
			{
				EXPECT_EQ(Before + 5, Civilian->ReservedPoints.Num()) << "each try kept, also the failed ones";
				continue;
			}
			EXPECT_NEAR(C.Expected.X, Point.X, 0.5f) << C.Name;
			EXPECT_NEAR(C.Expected.Y, Point.Y, 0.5f) << C.Name;
			EXPECT_FLOAT_EQ(35.f, Point.Z) << C.Name;
			EXPECT_EQ(C.bAway, bAway) << C.Name;
			EXPECT_EQ(Point, Civilian->ReservedPoints.Last());
		}
		// Another NPC's place rules out the tries within 75 of it: the first two.
		Stand(FVector(300, 300, 0));
		EnemyAt(FVector(300, 800, 0));
		Door->Location = FVector(500, 400, 0);
		AddPatternNpc<ABaseCivilian>(0.f);
		// The other NPC takes the spot at -115 degrees. The one at -145 is 2 * 210 * sin(15),
		// about 109, away from him and so outside the 75.
		Npcs.back()->Pawn->Location = FVector(500, 300, 35) + Turned(-115.f) * 210.f;
		FVector Point;
		UBOOL bAway = 0;
		ASSERT_TRUE(Civilian->FindCoverBesideDoor(Door, FVector(500, 300, 0), Point, bAway));
		EXPECT_NEAR(500.f + 210.f * std::cos(-145.f * Rad), Point.X, 0.5f);
		Npcs[0]->Enemy = nullptr;
		Npcs[0]->Knowledge()->KnownActors.Empty();
		EXPECT_FALSE(Civilian->FindCoverBesideDoor(Door, FVector(500, 300, 0), Point, bAway)) << "no enemy: no far side";
		FScriptAssembler Code;
		Object(Code.Native(2292), nullptr).VectorConst(0, 0, 0).VectorConst(0, 0, 0).IntConst(0);
		EXPECT_EQ(0, Ask(Code) & 0xff);
	}
}
