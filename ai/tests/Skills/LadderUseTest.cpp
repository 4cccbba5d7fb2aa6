/*
 * Checks the ladder rules by direct calls on plain numbers, with no level or pawn: claiming an
 * edge, finding a ladder, stepping onto it and snapping the climb to rungs. The claim test carries
 * one table from call to call, so its checks depend on their order.
 */
#include "ai/Skills/LadderUse.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
	FEdgeUseTable LadderTable()
	{
		FEdgeUseTable T;
		T.Reset(10);
		T.Mark(6, EUB_Ladder);
		T.Mark(7, EUB_Ladder);
		T.Mark(8, EUB_Door);
		return T;
	}

	TEST(LadderUseTest, ALadderEdgeIsTakenNearByOneNpcWhileTheOtherWaits)
	{
		FEdgeUseTable Table = LadderTable();
		FMarkedEdge A, B;
		// Both triangles must carry the ladder mark: 8 is a door, so 7 to 8 is refused even at
		// distance 10.
		EXPECT_EQ(CheckLadderEdge(Table, A, 7, 8, 10.f, 30.f), LEA_NotLadder);
		// The limit is six radii, 6 * 30 = 180, and 180 itself is already too far.
		EXPECT_EQ(CheckLadderEdge(Table, A, 6, 7, 180.f, 30.f), LEA_TooFar);
		EXPECT_EQ(CheckLadderEdge(Table, A, 6, 7, 179.f, 30.f), LEA_Claimed);
		// The claim holds from either side of the edge: B waits, while A may ask again and keeps
		// it.
		EXPECT_EQ(CheckLadderEdge(Table, B, 7, 6, 20.f, 30.f), LEA_Wait);
		EXPECT_EQ(CheckLadderEdge(Table, A, 7, 6, 20.f, 30.f), LEA_Claimed);
		Table.Release(A);
		// Release drops the claim but must leave the ladder mark, or B's check would give
		// LEA_NotLadder.
		EXPECT_TRUE(Table.Test(6, EUB_Ladder));
		EXPECT_EQ(CheckLadderEdge(Table, B, 7, 6, 20.f, 30.f), LEA_Claimed);
	}

	struct FRungCase
	{
		const char* What;
		FLOAT Height;
		FLOAT ExpectedZ;
		UBOOL bTop;
	};

	TEST(LadderUseTest, TheHandsSnapToTheRungOfTheirPair)
	{
		// Foot at 100, top at 400, rungs every 10, hands 30 above the middle.
		FLadderSpan L;
		L.E1 = FVector(0.f, 0.f, 100.f);
		L.E2 = FVector(0.f, 0.f, 400.f);
		// Targets lie two rungs, 20 units, apart, counted from the foot. At 181 the hands are at
		// 211, 111 above the foot; the nearest step is 120, so the middle goes to 100 + 120 - 30 =
		// 190. At 180 they are 110 up, halfway, and the lower step wins.
		const FRungCase Cases[] = {
			{"on a rung", 170.f, 170.f, 0},
			{"one step above a rung stays on it", 180.f, 170.f, 0},
			{"past one step goes up to the next pair", 181.f, 190.f, 0},
			{"hands below the foot snap as well", 55.f, 50.f, 0},
			{"at the top rung", 371.f, 370.f, 1},
			{"just under the top", 360.f, 350.f, 0},
		};
		for (const FRungCase& C : Cases)
		{
			const FLadderRung R = UpdateLadderRung(L, 0.f, C.Height, 30.f, 10.f);
			EXPECT_FLOAT_EQ(R.Target.Z, C.ExpectedZ) << C.What;
			EXPECT_EQ(R.bAtTop, C.bTop) << C.What;
		}
	}

	TEST(LadderUseTest, ALadderWithoutRungSpacingLeavesTheHandsWhereTheyAre)
	{
		FLadderSpan L;
		L.E2 = FVector(0.f, 0.f, 300.f);
		const FLadderRung R = UpdateLadderRung(L, 40.f, 123.f, 30.f, 0.f);
		EXPECT_TRUE(std::isfinite(R.Target.Z));
		EXPECT_FLOAT_EQ(R.Target.Z, 123.f);
	}

	TEST(LadderUseTest, TheStepOntoALadderMustBeWithinReach)
	{
		FLadderSpan L;
		L.E1 = FVector(0.f, 0.f, 0.f);
		L.E2 = FVector(0.f, 0.f, 300.f);
		FLadderApproach A;
		// From the foot: E1 + 10 up the ladder, raised by height + 2.
		EXPECT_TRUE(ApproachLadder(L, 1, FVector(50.f, 0.f, 60.f), 20.f, 50.f, 10.f, 60.f, A));
		EXPECT_EQ(A.Destination, FVector(0.f, 0.f, 62.f));
		EXPECT_EQ(A.LeavePoint, FVector(0.f, 0.f, 312.f));
		EXPECT_EQ(A.LeaveDirection, FVector(0.f, 0.f, -1.f));
		EXPECT_FALSE(ApproachLadder(L, 1, FVector(200.f, 0.f, 60.f), 20.f, 50.f, 10.f, 60.f, A));
		// From the top only within 30 units.
		EXPECT_TRUE(ApproachLadder(L, 0, FVector(0.f, 20.f, 326.f), 20.f, 50.f, 10.f, 60.f, A));
		EXPECT_EQ(A.Destination, FVector(0.f, 0.f, 326.f));
		// 31 is refused although the reach passed in is 60: that reach does not widen the limit at
		// the top.
		EXPECT_FALSE(ApproachLadder(L, 0, FVector(0.f, 31.f, 326.f), 20.f, 50.f, 10.f, 60.f, A));
		// A ladder element without a direction is not taken.
		L.Dir = FVector(0.f, 0.f, 0.f);
		// The pawn stands exactly on the foot's destination, so distance cannot be the reason for
		// the refusal.
		EXPECT_FALSE(ApproachLadder(L, 1, FVector(0.f, 0.f, 62.f), 20.f, 50.f, 10.f, 60.f, A));
	}

	TEST(LadderUseTest, TheNearestLadderWithinReachOfBothPointsIsFound)
	{
		TArray<FLadderSpan> Ladders;
		FLadderSpan Far, Near, Elsewhere;
		Far.E1 = FVector(90.f, 0.f, 0.f);
		Far.E2 = FVector(90.f, 0.f, 300.f);
		Near.E1 = FVector(40.f, 0.f, 0.f);
		Near.E2 = FVector(40.f, 0.f, 300.f);
		Elsewhere.E1 = FVector(0.f, 30.f, 0.f);
		Elsewhere.E2 = FVector(0.f, 30.f, 300.f);
		Ladders.AddItem(Far);
		Ladders.AddItem(Elsewhere);
		// Near goes in last, so taking the first ladder in reach, Far at 90, would give 0 instead
		// of 2.
		Ladders.AddItem(Near);
		// Elsewhere is nearest the hands but not near the portal the path crosses.
		EXPECT_EQ(FindNearLadder(Ladders, FVector(0.f, 0.f, 100.f), 100.f, FVector(120.f, 0.f, 50.f)), 2);
		// With reach 20 even Elsewhere, 30 from the hands, is out.
		EXPECT_EQ(FindNearLadder(Ladders, FVector(0.f, 0.f, 100.f), 20.f, FVector(120.f, 0.f, 50.f)), -1);
	}
}
