// A civilian's short step out of a threat's way and the door edges it keeps
// to, asked from bytecode: straight away from the threat, not while it moves
// unless told, not into a wall (then an edge of its triangle away from the
// threat), not again too soon; and the door edges just below a point.
#include "CivilianWalledFixture.h"

#include "ai/NavMesh/NavMeshRecords.h"

using namespace patterntest;

namespace
{
	// Checks two geometric queries of the civilian: a point one short step away from a threat, and
	// a door edge close below a given point. Walls come from the test level, whose line check
	// stops at the nearest wall crossed, while doors come from links between two mesh triangles.
	// The threat actor doubles as the door of that link. The step also depends on the pawn's
	// velocity and on the time of the last ledge check, so these are set before the queries. The
	// last test goes on to the approach native, which reserves points only when another NPC is
	// using the door.
	class CivilianStepAwayTest : public civtest::CivilianWalledTest
	{
	protected:
		void SetUp() override
		{
			CivilianWalledTest::SetUp();
			LayFloor();
			Body->CollisionHeight = 40.f;
			// Far enough in the past that the wait after a ledge check does not refuse the first
			// step.
			Civilian->LastLedgeCheckTime = -10.f;
		}
		// Squares (4, 4) and (5, 4), their door the threat: the edge between them runs along x 500 from y 400 to 500.
		void AddDoorLink()
		{
			FNavDoorLink Link;
			Link.Door = Threat;
			// A square has two triangles and a row ten squares, so square (4, 4) starts at 2 * 44
			// = 88 and the second half of (5, 4) is 2 * 45 + 1 = 91. These two halves share the
			// edge at x 500.
			Link.TriangleA = 2 * (4 * 10 + 4);
			Link.TriangleB = 2 * (4 * 10 + 5) + 1;
			Mesh->DoorLinks.AddItem(Link);
		}
	};

	TEST_F(CivilianStepAwayTest, AStepGoesStraightAwayFromTheThreatOrTowardsAnEdgeAwayFromItWhenWalled)
	{
		struct FCase
		{
			const char* Name;
			FVector Velocity;
			UBOOL bWhileMoving, bDirectionOnly, bNeighbours;
			std::vector<UCivilianWallLevel::FWall> Walls;
			UBOOL bFound;
			FVector Expected;
		} const Cases[] = {
			{"standing: 70 straight away, at the feet", FVector(0, 0, 0), 0, 0, 0, {}, 1, FVector(520, 410, 0)},
			{"the way only", FVector(0, 0, 0), 0, 1, 0, {}, 1, FVector(1, 0, 0)},
			{"moving", FVector(50, 0, 0), 0, 0, 0, {}, 0, FVector(0, 0, 0)},
			{"moving, told to step all the same", FVector(50, 0, 0), 1, 0, 0, {}, 1, FVector(520, 410, 0)},
			{"a wall behind", FVector(0, 0, 0), 0, 0, 0, {{490, 0, 490, 800}}, 0, FVector(0, 0, 0)},
			// The triangle (4, 4) lower half: its neighbours beyond x 500 and below y 400 lie away from the threat.
			{"a wall behind, the triangle's edges", FVector(0, 0, 0), 0, 0, 1, {{500, 0, 500, 800}}, 1, FVector(0, 0, 0)},
		};
		for (const FCase& C : Cases)
		{
			// The threat is 200 behind along X, so the free step ends at 450 + 70 = 520, and the
			// feet are at 40 - 40 = 0. The walls at x 490 and x 500 both cross that line.
			Body->Location = FVector(450, 410, 40);
			Npcs[0]->PawnTriangle = -1;
			Body->Velocity = C.Velocity;
			Threat->Location = FVector(250, 410, 40);
			Walls->Walls = C.Walls;
			FVector P(-1, -1, -1);
			EXPECT_EQ(C.bFound, Civilian->FindStepAwayPoint(P, C.bDirectionOnly, C.bWhileMoving, Threat, C.bNeighbours)) << C.Name;
			// Without a find the point is left unchecked; the Expected of those rows is only a
			// filler.
			if (!C.bFound) continue;
			// With neighbouring edges allowed the row's Expected is not used; the point is judged
			// by its side of the threat and its distance from it.
			if (C.bNeighbours)
			{
				EXPECT_GT(P.X, Threat->Location.X) << C.Name << ": away from the threat";
				EXPECT_NEAR(140.f, (FVector(P.X, P.Y, 40) - Threat->Location).Size2D(), 0.5f) << C.Name;
				continue;
			}
			EXPECT_NEAR(C.Expected.X, P.X, 0.01f) << C.Name;
			EXPECT_NEAR(C.Expected.Y, P.Y, 0.01f) << C.Name;
			EXPECT_NEAR(C.Expected.Z, P.Z, 0.01f) << C.Name;
		}
		// Standing still with no walls, the pawn could step, so the refusal below can only come
		// from the ledge check one second ago.
		Body->Velocity = FVector(0, 0, 0);
		Walls->Walls.clear();
		Civilian->LastLedgeCheckTime = static_cast<FLOAT>(Now) - 1.f;
		FVector P;
		EXPECT_FALSE(Civilian->FindStepAwayPoint(P, 0, 0, Threat, 0)) << "within 1.5 s of the last ledge check";
		// Lifts the wait again, so that the next refusal is due to the missing threat.
		Civilian->LastLedgeCheckTime = -10.f;
		FScriptAssembler Code;
		Code.Native(1593).VectorConst(0, 0, 0).IntConst(0).IntConst(0);
		EXPECT_EQ(0, Ask(Code) & 0xff) << "no threat given and no enemy";
	}

	TEST_F(CivilianStepAwayTest, ADoorEdgeCountsWhenItLiesJustBelowThePointAndNear)
	{
		AddDoorLink();
		struct FCase
		{
			const char* Name;
			FVector P;
			UBOOL bNear;
		} const Cases[] = {
			{"just above", FVector(520, 450, 50), 1},
			{"level with it", FVector(520, 450, 0), 0},
			{"120 above", FVector(520, 450, 120), 0},
			{"200 across", FVector(700, 450, 50), 0},
			{"199 across", FVector(699, 450, 50), 1},
		};
		// The edge lies at z 0 and x 500. A point 50 above it counts, one level with it or 120
		// above does not. Across, the limit is exclusive: 699 is 199 away and counts, 700 does
		// not.
		for (const FCase& C : Cases)
		{
			FScriptAssembler Code;
			Code.Native(1587).VectorConst(C.P.X, C.P.Y, C.P.Z);
			EXPECT_EQ(C.bNear, Ask(Code) & 0xff) << C.Name;
		}
		AActor* Door = nullptr;
		FVector Mid;
		ASSERT_TRUE(Civilian->FindDoorEdgeNear(FVector(520, 450, 50), Door, Mid, 0));
		EXPECT_EQ(static_cast<AActor*>(Threat), Door);
		EXPECT_EQ(FVector(500, 450, 0), Mid);
		// The grid has 10 * 8 * 2 = 160 triangles, so this index is out of range.
		Mesh->DoorLinks(0).TriangleB = 100000;
		EXPECT_FALSE(Civilian->FindDoorEdgeNear(FVector(520, 450, 50), Door, Mid, 0)) << "a link naming no triangle is skipped";
	}

	TEST_F(CivilianStepAwayTest, OnlyADoorAnotherLivingNpcIsPassingCountsAsUsed)
	{
		AddDoorLink();
		Stand(FVector(520, 450, 50));
		Know(Threat, FVector(900, 700, 0));
		Npcs[0]->Enemy = Threat;
		Npcs[0]->EnemyIndex = 0;
		AEAIController* Passer = AddNpc(300.f, 0);
		struct FCase
		{
			const char* Name;
			DWORD Passage;
			INT Health;
			UBOOL bPattern;
			UBOOL bOwn;
			UBOOL bUsed;
		} const Cases[] = {
			{"another NPC passing it: found and ahead", DPB_Found | DPB_Ahead, 100, 1, 0, 1},
			{"found but not yet ahead", DPB_Found, 100, 1, 0, 0},
			{"ahead but not found", DPB_Ahead, 100, 1, 0, 0},
			{"the passer is dead", DPB_Found | DPB_Ahead, 0, 1, 0, 0},
			{"the passer has no pattern", DPB_Found | DPB_Ahead, 100, 0, 0, 0},
			{"only this civilian passes it", DPB_Found | DPB_Ahead, 100, 1, 1, 0},
		};
		AddPatternNpc<ABaseCivilian>(0.f);
		AEAIController* WithPattern = Npcs.back();
		for (const FCase& C : Cases)
		{
			// Clears all three, or the passage set in an earlier case would still count as a use
			// of the door.
			for (AEAIController* N : {Npcs[0], Passer, WithPattern}) N->DoorUse = FDoorUse();
			// The civilian's own controller comes first, whatever bPattern says; otherwise
			// bPattern picks between the two other NPCs.
			AEAIController* Who = C.bOwn ? Npcs[0] : C.bPattern ? WithPattern : Passer;
			Who->DoorUse.Door = Threat;
			Who->DoorUse.Passage = C.Passage;
			Who->Pawn->Health = C.Health;
			AActor* Door = nullptr;
			FVector Mid;
			EXPECT_EQ(C.bUsed, Civilian->FindDoorEdgeNear(Body->Location, Door, Mid, 1)) << C.Name;
			EXPECT_EQ(C.bUsed ? static_cast<AActor*>(Threat) : nullptr, Door) << C.Name;
			// The approach empties the reserved points, then tries the points beside a used door only.
			Civilian->ReservedPoints.Empty();
			// A leftover point. An empty list afterwards shows that the approach clears it even
			// with no used door; a filled one must begin with a different point.
			Civilian->ReservedPoints.AddItem(FVector(1, 2, 3));
			FScriptAssembler Code;
			Code.Native(1585).VectorConst(0, 0, 0).IntConst(0);
			Ask(Code);
			EXPECT_EQ(C.bUsed, Civilian->ReservedPoints.Num() > 0) << C.Name;
			if (Civilian->ReservedPoints.Num()) EXPECT_NE(FVector(1, 2, 3), Civilian->ReservedPoints(0)) << C.Name;
			Who->Pawn->Health = 100;
		}
	}
}
