#include "WalkWorld.h"

#include <cmath>

namespace
{
	using walktest::WalkTest;

	// A 1200 x 700 floor; the NPC starts at (150, 350) and walks to (1050, 350).
	const FVector Goal(1050.f, 350.f, 0.f);

	TEST_F(WalkTest, WalksToTheGoalAroundACrateTheMeshLeavesOut)
	{
		// The crate stands on squares (5..6, 2..4): the mesh under it, grown by
		// the pawn's radius, is left out, so the corridor leads around it.
		UseMesh(12, 7, {{5, 2}, {6, 2}, {5, 3}, {6, 3}, {5, 4}, {6, 4}});
		MoveTo(Goal);
		const INT Frames = RunUntilReport(900);
		ASSERT_GT(Frames, 0) << "the walk never ended";
		EXPECT_EQ(Host.Reports.back().Code, GEV_GoalSucceeded);
		EXPECT_EQ(Host.Reports.back().Goal, FName(u"Walk"));
		EXPECT_LT((Npc->Location - FVector(Goal.X, Goal.Y, Npc->Location.Z)).Size2D(), Npc->CollisionRadius);
		EXPECT_GE(ClosestApproach(FVector(500.f, 200.f, 0.f), FVector(700.f, 500.f, 0.f)), 0.f) << "the pawn cut through the crate";
		// Around the crate is 900 units straight plus the detour: at 150 units a second well under 10 s.
		EXPECT_LT(Frames, 300);
		EXPECT_EQ(List->Head->GoalName, FName(u"Idle")) << "the report advanced the list";
	}

	TEST_F(WalkTest, WalksToTheGoalAroundACrateStandingOnTheMesh)
	{
		UseMesh(12, 7);
		Crate(FVector(600.f, 350.f, 0.f), 60.f, 40.f);
		MoveTo(Goal);
		const INT Frames = RunUntilReport(900);
		ASSERT_GT(Frames, 0) << "the walk never ended";
		EXPECT_EQ(Host.Reports.back().Code, GEV_GoalSucceeded);
		// The pawn's centre keeps its radius from the crate, give or take one step.
		const FLOAT Step = Mover->WalkSpeed * Host.Dt;
		EXPECT_GE(ClosestApproach(FVector(540.f, 290.f, 0.f), FVector(660.f, 410.f, 0.f)), Npc->CollisionRadius - Step);
		EXPECT_LT(Frames, 300);
	}

	TEST_F(WalkTest, AGoalBeyondTheMeshOrWithoutADestinationFails)
	{
		// Two floors with a gap between them: no corridor joins them.
		UseMesh(12, 7, {{6, 0}, {6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {6, 6}});
		MoveTo(Goal);
		EXPECT_EQ(RunUntilReport(30), 1);
		EXPECT_EQ(Host.Reports.back().Code, GEV_GoalFailed);
		MoveTo(FVector(0.f, 0.f, 0.f));
		EXPECT_EQ(RunUntilReport(30), 1);
		EXPECT_EQ(Host.Reports.back().Code, GEV_GoalFailed);
	}

	TEST_F(WalkTest, TheCorridorWaitsForTheSearchTurn)
	{
		UseMesh(12, 7, {{5, 2}, {6, 2}, {5, 3}, {6, 3}, {5, 4}, {6, 4}});
		Host.bSearchTurn = 0;
		MoveTo(Goal);
		for (INT i = 0; i < 5; ++i) Step();
		EXPECT_EQ(Mover->PathTriangles.Num(), 0);
		EXPECT_TRUE(Mover->PathFlags & PF_SearchNeeded);
		Host.bSearchTurn = 1;
		Step();
		EXPECT_GT(Mover->PathTriangles.Num(), 1);
		EXPECT_FALSE(Mover->PathFlags & PF_SearchNeeded);
	}

	TEST_F(WalkTest, ADoneGoalIsReportedEveryFrameWithoutRunning)
	{
		UseMesh(4, 4);
		UEGoal* G = MoveTo(FVector(350.f, 350.f, 0.f));
		G->SetFlag(GF_Done, 1);
		const FVector Start = Npc->Location;
		Executor->ExecuteCurrentGoal();
		Executor->ExecuteCurrentGoal();
		ASSERT_EQ(Host.Reports.size(), 2u);
		EXPECT_EQ(Host.Reports[1].Code, GEV_GoalSucceeded);
		EXPECT_EQ(Npc->Location, Start);
	}

	// A wait's kinds at its start: an alerted NPC walks to its spot and stands
	// there alerted unless it was told to hurry; under a low ceiling it waits crouched.
	TEST_F(WalkTest, AWaitTakesTheAlertedKindAndCrouchesUnderALowCeiling)
	{
		struct FCase
		{
			const char* What;
			UBOOL bAlerted;
			UBOOL bLowCeiling;
			BYTE MoveFlag, WaitFlag;
			BYTE WantMove, WantWait;
		};
		const FCase Cases[] = {
			{"calm", 0, 0, MOVE_NotSpecified, MOVE_NotSpecified, MK_Walk, MOVE_NotSpecified},
			{"alerted walk", 1, 0, MOVE_StandWalk, MOVE_StandWalk, MK_Alerted, MK_Alerted},
			{"alerted jog", 1, 0, MOVE_StandJog, MOVE_StandWalk, MK_Jog, MOVE_StandWalk},
			{"low ceiling", 0, 1, MOVE_StandWalk, MOVE_StandWalk, MK_Walk, MOVE_CrouchWalk},
			{"low ceiling, jog", 0, 1, MOVE_StandWalk, MOVE_StandJog, MK_Walk, MOVE_CrouchJog},
		};
		UseMesh(4, 4);
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Host.bAlerted = Case.bAlerted;
			for (FNavTriangle& T : Mesh->Triangles) T.bCrouch = Case.bLowCeiling;
			UEGoal* G = NewGoal(u"Stand", GOAL_Wait, 40);
			G->GoalLocation = FVector(250.f, 350.f, 0.f);
			G->MoveFlag = Case.MoveFlag;
			G->WaitFlag = Case.WaitFlag;
			List->InsertGoal(G);
			Step();
			EXPECT_EQ(G->MoveFlag, Case.WantMove);
			EXPECT_EQ(G->WaitFlag, Case.WantWait);
			EXPECT_EQ(Mover->MoveKind, Case.WantMove) << "the walk to the spot";
			List->RemoveAllButDefault();
		}
	}

	TEST_F(WalkTest, AWaitWithoutADurationNeverEnds)
	{
		UseMesh(4, 4);
		UEGoal* G = NewGoal(u"Stand", GOAL_Wait, 40);
		G->GoalLocation = FVector(250.f, 350.f, 0.f);
		List->InsertGoal(G);
		EXPECT_EQ(RunUntilReport(200), -1);
		EXPECT_LT((Npc->Location - FVector(250.f, 350.f, Npc->Location.Z)).Size2D(), Npc->CollisionRadius) << "it walked to its spot";
		GoalWaitDuration(*G) = 1.f;
		G->SetFlag(GF_Started, 0);
		const INT Frames = RunUntilReport(200);
		EXPECT_GE(Frames, 29);
		EXPECT_LE(Frames, 32);
	}
}

namespace
{
	using walktest::WalkTest;

	TEST_F(WalkTest, ThePathAroundTheCrateIsPulledTightAroundItsCorners)
	{
		UseMesh(12, 7, {{5, 2}, {6, 2}, {5, 3}, {6, 3}, {5, 4}, {6, 4}});
		Mover->MoveDestination = FVector(1050.f, 350.f, 0.f);
		Mover->LocatePawn();
		FVector Snapped;
		Mover->GoalTriangle = Mover->LocatePoint(Mover->MoveDestination, Snapped, -1);
		ASSERT_GT(Mesh->FindCoverPath(NAME_None, Mover->PawnTriangle, Mover->GoalTriangle, Mover->PathTriangles, NSM_AvoidListed, 0, nullptr,
			nullptr), -1);
		ASSERT_GT(Mover->PathTriangles.Num(), 2);
		TArray<FVector> Points;
		const FLOAT Length = Mover->BuildPathPoints(Npc->Location, Mover->MoveDestination, Mover->PathTriangles, Points);
		ASSERT_GE(Points.Num(), 4) << "at least the two corners of the hole on the way";
		EXPECT_EQ(Points(0), Npc->Location);
		EXPECT_EQ(Points(Points.Num() - 1), Mover->MoveDestination);
		FLOAT Legs = 0.f, Centre = 0.f;
		for (INT i = 1; i < Points.Num(); ++i)
		{
			EXPECT_NE(Points(i), Points(i - 1)) << "no point twice";
			Legs += (Points(i) - Points(i - 1)).Size2D();
			// Every leg stays on the mesh (a leg may run along its outline).
			for (FLOAT T = 0.f; T <= 1.f; T += 0.05f)
			{
				const FVector P = Points(i - 1) + (Points(i) - Points(i - 1)) * T + FVector(0.f, 0.f, 50.f);
				INT Below = -1;
				FVector Dropped;
				EXPECT_TRUE(Mesh->FindTriangle(NAME_None, P, Below, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL)) << i << " at " << T;
			}
		}
		EXPECT_NEAR(Length, Legs, 0.01f);
		// Tighter than the way through the portals' midpoints, never shorter than the way round the hole's corners.
		FVector Last = Npc->Location;
		for (INT k = 0; k + 1 < Mover->PathTriangles.Num(); ++k)
		{
			INT Shared[2];
			Mesh->GetSharedEdge(Mover->PathTriangles(k), Mover->PathTriangles(k + 1), Shared);
			const FVector Mid = (Mesh->Vertices(Shared[0]) + Mesh->Vertices(Shared[1])) * 0.5f;
			Centre += (Mid - Last).Size2D();
			Last = Mid;
		}
		Centre += (Mover->MoveDestination - Last).Size2D();
		EXPECT_LT(Length, Centre);
		EXPECT_GE(Length, 2.f * std::sqrt(350.f * 350.f + 150.f * 150.f) + 200.f - 0.5f);
		EXPECT_NEAR(Mover->GetPathLength(), Length, 1e-3f) << "from the pawn to its destination over its corridor";
		// A corridor of one triangle is the straight way.
		TArray<INT> One;
		One.AddItem(Mover->PawnTriangle);
		EXPECT_NEAR(Mover->BuildPathPoints(Npc->Location, FVector(180.f, 390.f, 0.f), One, Points), 50.f, 1e-3f);
	}
}
