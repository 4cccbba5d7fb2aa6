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
