// Where the civilian goes to get out of a threat's way, asked from bytecode:
// the side-step off a moving threat's line, the mesh corner far from the
// threat and from everyone it knows, the check of a side-step's length, and
// the bounded list of cover points tried beside an obstacle.
#include "CivilianFixture.h"

#include "NavMesh/NavMeshGrid.h"
#include "ai/NavMesh/NavMesh.h"
#include "game/Pawns/EPawn.h"

using namespace patterntest;

namespace
{
	class CivilianFleeTest : public civtest::CivilianNativesTest
	{
	protected:
		void SetUp() override
		{
			CivilianNativesTest::SetUp();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 10, 8);
			Npcs[0]->NavMesh = Mesh;
			Npcs[0]->Pawn->CollisionHeight = 0.f;
			Threat = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		}
		void Stand(const FVector& At)
		{
			Npcs[0]->Pawn->Location = At;
			Npcs[0]->PawnTriangle = -1;
		}
		// The escape search with its out values reset first.
		UBOOL Escape(UBOOL bSkipSideSteps, FVector& Point, UBOOL& bCompromise)
		{
			Point = FVector(0.f, 0.f, 0.f);
			bCompromise = 0;
			return Civilian->FindEscapePoint(Threat, Point, bCompromise, bSkipSideSteps);
		}
		void Know(const FVector& Where)
		{
			AEAIPawn* Known = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Known->Location = Where;
			CivilianNativesTest::Know(Known, Where);
		}
		UENavMesh* Mesh = nullptr;
		AEAIPawn* Threat = nullptr;
	};

	TEST_F(CivilianFleeTest, AMovingThreatSendsThePawnAsideOffItsLineAwayFromIt)
	{
		struct FCase
		{
			const char* Name;
			FVector PawnAt;
			FVector ThreatAt;
			FVector Velocity;
			FVector Expected;
		} const Cases[] = {
			{"ahead and to its left: further left", FVector(400, 300, 0), FVector(100, 200, 0), FVector(200, 0, 0), FVector(400, 650, 0)},
			{"ahead and to its right: further right", FVector(400, 500, 0), FVector(100, 600, 0), FVector(200, 0, 0), FVector(400, 150, 0)},
			{"left side blocked by the wall: the other side on the line", FVector(400, 600, 0), FVector(100, 600, 0), FVector(200, 0, 0),
				FVector(400, 250, 0)},
		};
		for (const FCase& C : Cases)
		{
			Stand(C.PawnAt);
			Threat->Location = C.ThreatAt;
			Threat->Velocity = C.Velocity;
			FVector Point;
			UBOOL bCompromise;
			ASSERT_TRUE(Escape(0, Point, bCompromise)) << C.Name;
			EXPECT_NEAR(C.Expected.X, Point.X, 0.5f) << C.Name;
			EXPECT_NEAR(C.Expected.Y, Point.Y, 0.5f) << C.Name;
			EXPECT_FALSE(bCompromise) << C.Name << ": nobody known, so every point is far from everyone";
		}
	}

	TEST_F(CivilianFleeTest, TheMeshSearchTakesTheNearestCornerFarFromTheThreatAndFromThoseKnown)
	{
		struct FCase
		{
			const char* Name;
			FVector ThreatAt;
			UBOOL bKnowSomeone;
			FVector KnownAt;
		} const Cases[] = {
			{"nobody known", FVector(100, 100, 0), 0, FVector(0, 0, 0)},
			{"someone known near the far end", FVector(100, 100, 0), 1, FVector(500, 100, 0)},
			{"threat in the middle", FVector(500, 400, 0), 0, FVector(0, 0, 0)},
		};
		for (const FCase& C : Cases)
		{
			Stand(FVector(150, 150, 0));
			Threat->Location = C.ThreatAt;
			Threat->Velocity = FVector(0, 0, 0);
			Npcs[0]->Knowledge()->KnownActors.Empty();
			if (C.bKnowSomeone) Know(C.KnownAt);
			FVector Point;
			UBOOL bCompromise;
			ASSERT_TRUE(Escape(1, Point, bCompromise)) << C.Name;
			EXPECT_TRUE(bCompromise) << C.Name;
			EXPECT_GT((Point - C.ThreatAt).Size2D(), 400.f - 5.f) << C.Name;
			if (C.bKnowSomeone) EXPECT_GT((Point - C.KnownAt).Size(), 500.f - 5.f) << C.Name;
			INT T = -1;
			FVector Dropped;
			EXPECT_TRUE(Mesh->FindTriangle(NAME_None, Point + FVector(0, 0, 5), T, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL)) << C.Name << ": on the floor";
		}
		// A floor too small to get 400 away from anyone.
		UENavMesh* Small = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
		navtest::FillGrid(*Small, 2, 1);
		Npcs[0]->NavMesh = Small;
		Stand(FVector(50, 50, 0));
		Threat->Location = FVector(100, 50, 0);
		FVector Point;
		UBOOL bCompromise;
		EXPECT_FALSE(Escape(1, Point, bCompromise));
		Npcs[0]->NavMesh = Mesh;
		// No threat, nowhere to run from.
		FScriptAssembler Code;
		Object(Code.Native(3455), nullptr).VectorConst(0, 0, 0).IntConst(0).IntConst(1);
		EXPECT_EQ(0, Ask(Code) & 0xff);
	}

	TEST_F(CivilianFleeTest, ASideStepCountsOnlyStrictlyWithinFiveOfItsLengthAndAtRunningPace)
	{
		Stand(FVector(100, 400, 0));
		AEPawn* Body = Cast<AEPawn>(Npcs[0]->Pawn);
		ASSERT_NE(nullptr, Body);
		const FLOAT Running = Body->GetMoveSpeedForType(8);
		Body->Velocity = FVector(Running, 0, 0);
		struct FCase
		{
			FLOAT Length;
			UBOOL bExpected;
		} const Cases[] = {{345.f, 0}, {346.f, 1}, {350.f, 1}, {354.f, 1}, {355.f, 0}};
		for (const FCase& C : Cases)
		{
			FScriptAssembler Code;
			Code.Native(1556).VectorConst(100 + C.Length, 400, 0).FloatConst(0.f);
			EXPECT_EQ(C.bExpected, Ask(Code) & 0xff) << C.Length;
		}
		FLOAT Distance = 0.f;
		Body->Velocity = FVector(0, 0, 0);
		EXPECT_FALSE(Civilian->CheckSideStepPoint(FVector(450, 400, 0), Distance)) << "standing still is not running";
		EXPECT_FLOAT_EQ(350.f, Distance);
		Body->Velocity = FVector(Running, 0, 0);
		Body->DesiredSpeed = 0.5f;
		EXPECT_FALSE(Civilian->CheckSideStepPoint(FVector(450, 400, 0), Distance)) << "told to go slower";
		Body->DesiredSpeed = 1.f;
		AddPatternNpc<ABaseCivilian>(0.f);
		Npcs[1]->Pawn->Location = FVector(500, 400, 0);
		EXPECT_FALSE(Civilian->CheckSideStepPoint(FVector(450, 400, 0), Distance)) << "another NPC stands there";
	}

	TEST_F(CivilianFleeTest, TheCoverPointsTriedBesideAnObstacleAreKeptUpToABound)
	{
		Stand(FVector(500, 400, 0));
		AActor* Obstacle = Threat;
		Obstacle->Location = FVector(500, 300, 0);
		FVector Point;
		// Towards +X from P: the turn goes clockwise from the obstacle's direction, 90 degrees first.
		ASSERT_TRUE(Civilian->FindCoverBesideObstacle(Obstacle, FVector(500, 400, 0), FVector(900, 400, 0), Point));
		EXPECT_NEAR(710.f, Point.X, 0.5f);
		EXPECT_NEAR(400.f, Point.Y, 0.5f);
		EXPECT_FLOAT_EQ(35.f, Point.Z);
		EXPECT_EQ(1, Civilian->ReservedPoints.Num());
		// Off the floor every angle fails, and each one is still kept.
		EXPECT_FALSE(Civilian->FindCoverBesideObstacle(Obstacle, FVector(-900, 400, 0), FVector(-900, 900, 0), Point));
		EXPECT_EQ(6, Civilian->ReservedPoints.Num());
		for (INT i = 0; i < 60; ++i) Civilian->FindCoverBesideObstacle(Obstacle, FVector(-900, 400, 0), FVector(-900, 900, 0), Point);
		EXPECT_EQ(256, Civilian->ReservedPoints.Num()) << "the list does not grow without end";
		Civilian->FindCoverBesideObstacle(Obstacle, FVector(500, 400, 0), FVector(900, 400, 0), Point);
		EXPECT_EQ(Point, Civilian->ReservedPoints(255)) << "the newest is kept, the oldest dropped";
	}
}
