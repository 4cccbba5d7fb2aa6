#include "WalkWorld.h"

namespace
{
	using walktest::WalkTest;

	TEST_F(WalkTest, BypassPointsAreTheWidestCornersOfTheGrownBox)
	{
		UseMesh(12, 7);
		AActor* Box = Crate(FVector(600.f, 350.f, 0.f), 50.f, 40.f);
		FVector Plus, Minus;
		FLOAT Distance = 0.f;
		// From straight in front, the grown box (80 either way) shows its two near corners.
		ASSERT_TRUE(Mover->ComputeBypassPoints(FVector(300.f, 350.f, 0.f), FVector(600.f, 0.f, 0.f), Plus, Minus, Distance, Box));
		EXPECT_NEAR(Plus.X, 520.f, 0.1f);
		EXPECT_NEAR(Plus.Y, 430.f, 0.1f);
		EXPECT_NEAR(Minus.X, 520.f, 0.1f);
		EXPECT_NEAR(Minus.Y, 270.f, 0.1f);
		EXPECT_NEAR(Distance, 220.f, 0.1f);
		// Standing beside the box between its corners, both sides lie behind: no way round it from here.
		EXPECT_FALSE(Mover->ComputeBypassPoints(FVector(600.f, 350.f, 0.f), FVector(600.f, 0.f, 0.f), Plus, Minus, Distance, Box));
		// A segment of no length has no frame.
		EXPECT_FALSE(Mover->ComputeBypassPoints(FVector(300.f, 350.f, 0.f), FVector(0.f, 0.f, 0.f), Plus, Minus, Distance, Box));
	}

	TEST_F(WalkTest, TheBlockerSearchSkipsWhatIsNotInTheWay)
	{
		UseMesh(12, 7);
		const FVector Start(150.f, 350.f, 0.f), End(1050.f, 350.f, 0.f);
		struct FCase
		{
			const char* Name;
			FVector Where;
			FLOAT ZVelocity;
			UBOOL bBlocks;
		} Cases[] = {
			{"OnTheWay", FVector(600.f, 350.f, 87.5f), 0.f, 1},
			{"BesideTheWay", FVector(600.f, 450.f, 87.5f), 0.f, 0},
			{"Behind", FVector(50.f, 350.f, 87.5f), 0.f, 0},
			{"StillAndHighAbove", FVector(600.f, 350.f, 87.5f + 201.f), 0.f, 0},
			{"FallingFromHighAbove", FVector(600.f, 350.f, 87.5f + 201.f), -10.f, 1},
		};
		for (const FCase& C : Cases)
		{
			APawn* Other = aitest::NewPawn(C.Where, 0);
			Other->Velocity = FVector(0.f, 0.f, C.ZVelocity);
			Host.PawnList.AddItem(Other);
			const FBlockerHit Hit = Mover->FindBlocker(Start, End, nullptr);
			EXPECT_EQ(Hit.Blocker == Other, C.bBlocks) << C.Name;
			Host.PawnList.RemoveItem(Other);
			delete Other;
		}
	}

	// Walking up to a pawn, whoever stands just past it, within two walkers'
	// and its radius, is in the way though off the segment itself.
	TEST_F(WalkTest, ThePawnBesideTheTargetAtTheEndBlocksWithinReach)
	{
		UseMesh(12, 7);
		const FVector Start(150.f, 350.f, 0.f), End(1050.f, 350.f, 0.f);
		APawn* Target = aitest::NewPawn(FVector(1050.f, 350.f, 87.5f), 0);
		// The reach past the end: this walker's radius twice, the target's and the other's (30 each).
		struct FCase
		{
			const char* Name;
			FVector Where;
			UBOOL bBlocks;
		} Cases[] = {
			{"JustPastTheTarget", FVector(1165.f, 350.f, 87.5f), 1},
			{"PastTheTargetOffTheLine", FVector(1130.f, 390.f, 87.5f), 1},
			{"BeyondReach", FVector(1175.f, 350.f, 87.5f), 0},
		};
		for (const FCase& C : Cases)
		{
			APawn* Other = aitest::NewPawn(C.Where, 0);
			Host.PawnList.AddItem(Other);
			const FBlockerHit Hit = Mover->FindBlocker(Start, End, Target);
			EXPECT_EQ(Hit.Blocker == Other, C.bBlocks) << C.Name;
			if (C.bBlocks) EXPECT_TRUE(Hit.bAtTarget) << C.Name;
			Host.PawnList.RemoveItem(Other);
			delete Other;
		}
		delete Target;
	}

	TEST_F(WalkTest, TangentPointsTouchTheCircleAroundTheBlocker)
	{
		APawn* Other = aitest::NewPawn(FVector(500.f, 350.f, 87.5f), 0);
		FVector First, Second;
		Mover->TangentPoints(Other, Npc, First, Second);
		const FVector Centre(500.f, 350.f, 0.f);
		const FLOAT R = 30.f + 30.f + 10.f;
		for (const FVector& T : {First, Second})
		{
			EXPECT_NEAR((T - Centre).Size2D(), R, 1e-2f);
			// A tangent: the radius to the point is square to the line from the mover.
			EXPECT_NEAR(((T - Centre) | (T - FVector(150.f, 350.f, 0.f))), 0.f, 1.f);
			EXPECT_EQ(T.Z, 0.f);
		}
		EXPECT_GT(First.Y, 350.f);
		EXPECT_LT(Second.Y, 350.f);
		delete Other;
	}

	TEST_F(WalkTest, ABypassPlanDeeperThanFiveGivesUp)
	{
		UseMesh(12, 7);
		Crate(FVector(600.f, 350.f, 0.f), 50.f, 40.f);
		FVector Out;
		AActor* Blocker = nullptr;
		Mover->BypassBudget = 100;
		EXPECT_EQ(Mover->PlanBypass(FVector(150.f, 350.f, 0.f), FVector(1050.f, 350.f, 0.f), Out, Blocker, 0, nullptr, 5, nullptr), -1);
		EXPECT_EQ(Out, FVector(1050.f, 350.f, 0.f));
		EXPECT_EQ(Mover->PlanBypass(FVector(150.f, 350.f, 0.f), FVector(1050.f, 350.f, 0.f), Out, Blocker, 0, nullptr, 0, nullptr), 1);
		EXPECT_NE(Blocker, nullptr);
	}

	TEST_F(WalkTest, TheBypassPlanStaysWithinItsFrameBudget)
	{
		UseMesh(12, 7);
		Crate(FVector(600.f, 350.f, 0.f), 50.f, 40.f);
		// Past one crate takes three plans: the way ahead and each side of it.
		const FVector From(150.f, 350.f, 0.f), To(1050.f, 350.f, 0.f);
		FVector Out;
		AActor* Blocker = nullptr;
		Mover->BypassBudget = 3;
		EXPECT_EQ(Mover->PlanBypass(From, To, Out, Blocker, 0, nullptr, 0, nullptr), 1);
		EXPECT_EQ(Mover->BypassBudget, 0);
		// With the frame's budget spent the plan gives up rather than scanning on.
		Mover->BypassBudget = 1;
		EXPECT_EQ(Mover->PlanBypass(From, To, Out, Blocker, 0, nullptr, 0, nullptr), -1);
		EXPECT_EQ(Out, To);
	}

	TEST_F(WalkTest, AStillPawnWithAnOffsetNeverPassesItsPoint)
	{
		Npc->Velocity = FVector(0.f, 0.f, 0.f);
		EXPECT_FALSE(Mover->PassesPoint(Npc->Location + FVector(5.f, 0.f, 0.f), FVector(5.f, 0.f, 0.f)));
		EXPECT_TRUE(Mover->PassesPoint(Npc->Location, FVector(0.f, 0.f, 3.f)));
		Npc->Velocity = FVector(150.f, 0.f, 0.f);
		EXPECT_TRUE(Mover->PassesPoint(Npc->Location + FVector(4.f, 0.f, 0.f), FVector(4.f, 0.f, 0.f))) << "reached within the frame";
		EXPECT_FALSE(Mover->PassesPoint(Npc->Location + FVector(40.f, 0.f, 0.f), FVector(40.f, 0.f, 0.f)));
	}

	TEST_F(WalkTest, AStillNpcInTheWayIsToldToMoveOnceASecond)
	{
		// A standing NPC in a narrow corridor: no room on either side.
		UseMesh(12, 1);
		Npc->Location = FVector(150.f, 50.f, 87.5f);
		APawn* Other = aitest::NewPawn(FVector(600.f, 50.f, 87.5f), 0);
		Host.PawnList.AddItem(Other);
		MoveTo(FVector(1050.f, 50.f, 0.f));
		for (INT i = 0; i < 90; ++i) Step();
		EXPECT_GE(Host.Blocked.size(), 1u);
		EXPECT_LE(Host.Blocked.size(), 3u);
		for (AActor* B : Host.Blocked) EXPECT_EQ(B, Other);
		delete Other;
	}
}
