/*
 * Checks the rules for reaching, opening, passing, claiming and closing a door on plain structs,
 * with no level or live door behind them. A claim marks both triangles of a doorway in the shared
 * FEdgeUseTable and notes them in the claimant's FMarkedEdge. ReleaseDoor gives that claim back
 * and arms the closing, which StepDoorClosing then counts down from call to call. FDoorUse carries
 * the state between these steps, so their order matters: without a held claim a release changes
 * nothing, and without a release there is no closing to count.
 */
#include "ai/Skills/DoorUse.h"

#include <gtest/gtest.h>

namespace
{
	struct FAtPointCase
	{
		const char* What;
		FVector Pawn;
		UBOOL bAt;
	};

	TEST(DoorUseTest, APawnIsAtTheDoorPointOnlyInsideTheFlatRadiusAndAboveIt)
	{
		const FVector Point(100.f, 100.f, 0.f);
		// Both limits are strict: flat distance below 200 and height above the point between 0 and
		// 120. The diagonal case is off by 142 on each axis, about 200.8 in all, so it fails
		// although neither axis alone reaches 200.
		const FAtPointCase Cases[] = {
			{"just inside the radius", FVector(299.f, 100.f, 50.f), 1},
			{"exactly on the radius", FVector(300.f, 100.f, 50.f), 0},
			{"diagonal outside", FVector(242.f, 242.f, 50.f), 0},
			{"at the point's own height", FVector(100.f, 100.f, 0.f), 0},
			{"below it", FVector(100.f, 100.f, -10.f), 0},
			{"just under the height limit", FVector(100.f, 100.f, 119.f), 1},
			{"at the height limit", FVector(100.f, 100.f, 120.f), 0},
		};
		for (const FAtPointCase& C : Cases)
			EXPECT_EQ(IsPawnAtPoint(C.Pawn, Point), C.bAt) << C.What;
	}

	struct FOpenCase
	{
		const char* What;
		UBOOL bHasPattern, bPatternDecides, bLastDoor;
		// Seconds from the noted refusal at 10 to the moment of asking: 3.9 asks at 13.9.
		FLOAT SinceLast;
		BYTE Refused; // the type the door's interaction turns down; 255 none
		// 0 means no way to open was left.
		BYTE Expected;
	};

	TEST(DoorUseTest, TheOpeningWayFollowsThePatternTheRefusalMemoryAndThePawn)
	{
		// A made-up address that serves only as an identity; nothing lies there, so the tested
		// code may compare it but must not follow it.
		AActor* const DoorId = reinterpret_cast<AActor*>(0x1000);
		// Order of choice: a deciding pattern wins, then a refusal by this same door less than 4 s
		// old gives the fallback, then comes the pattern's answer (7), or the pawn's default (1)
		// without a pattern. The door can still turn the chosen type down, which leaves 0.
		const FOpenCase Cases[] = {
			{"the pattern decides even right after a refusal", 1, 1, 1, 1.f, 255, 7},
			{"a refusal under 4 s ago takes the fallback", 1, 0, 1, 3.9f, 255, OpenDoorTypeRetry},
			{"a refusal 4 s ago is forgotten", 1, 0, 1, 4.f, 255, 7},
			{"another door's refusal does not count", 1, 0, 0, 1.f, 255, 7},
			{"without a pattern the pawn's own way", 0, 0, 0, 0.f, 255, 1},
			{"a refused way leaves none", 1, 0, 0, 0.f, 7, 0},
		};
		for (const FOpenCase& C : Cases)
		{
			FDoorUse Use;
			Use.Door = DoorId;
			Use.LastDoor = C.bLastDoor ? DoorId : reinterpret_cast<AActor*>(0x2000);
			Use.LastDoorTime = 10.f;
			FDoorOpenAsk Ask;
			Ask.bHasPattern = C.bHasPattern;
			Ask.bPatternDecides = C.bPatternDecides;
			Ask.PatternAnswer = 7;
			Ask.PawnDefault = 1;
			Ask.Now = 10.f + C.SinceLast;
			EXPECT_EQ(ChooseOpenDoorType(Use, Ask, [&](BYTE T) { return T != C.Refused; }), C.Expected) << C.What;
			EXPECT_EQ(Use.OpenDoorType, C.Expected) << C.What;
		}
	}

	TEST(DoorUseTest, ARefusedDoorIsOpenedTheFallbackWayOnTheNextTry)
	{
		FDoorUse Use;
		Use.Door = reinterpret_cast<AActor*>(0x1000);
		FDoorOpenAsk Ask;
		Ask.bHasPattern = 1;
		Ask.PatternAnswer = 1;
		Ask.Now = 20.f;
		// Being turned down also notes the door, which is what steers the next ask. That one comes
		// 1 s later, inside the 4 s, and gets the fallback although type 1 is still refused.
		EXPECT_EQ(ChooseOpenDoorType(Use, Ask, [](BYTE T) { return T != 1; }), 0);
		EXPECT_EQ(Use.LastDoor, Use.Door);
		Ask.Now = 21.f;
		EXPECT_EQ(ChooseOpenDoorType(Use, Ask, [](BYTE T) { return T != 1; }), OpenDoorTypeRetry);
	}

	TEST(DoorUseTest, OneDoorwayIsHeldByOneNpcAtATime)
	{
		FEdgeUseTable Table;
		Table.Reset(8);
		FDoorUse Use;
		Use.Triangles[0] = 3;
		Use.Triangles[1] = 4;
		FMarkedEdge First, Second;
		EXPECT_TRUE(ClaimDoorway(Table, First, Use));
		// The edge matches with its triangles in either order.
		EXPECT_TRUE(First.Is(4, 3));
		EXPECT_FALSE(ClaimDoorway(Table, Second, Use));
		// A failed claim leaves the loser's mark unset, so it has nothing to give back.
		EXPECT_FALSE(Second.IsSet());
		// The holder asking again keeps it.
		EXPECT_TRUE(ClaimDoorway(Table, First, Use));
		Table.Release(First);
		EXPECT_FALSE(Table.Test(3, EUB_DoorInUse));
		EXPECT_TRUE(ClaimDoorway(Table, Second, Use));
	}

	TEST(DoorUseTest, ClaimsOutsideTheMeshAreRefusedAndANewClaimGivesTheOldOneBack)
	{
		FEdgeUseTable Table;
		Table.Reset(6);
		FMarkedEdge Edge;
		// With six triangles the valid indices are 0 to 5. A claim with one bad end must not mark
		// the good one either: the claims on 1, 2 and on 4, 5 below would fail if 2 or 5 had
		// stayed taken.
		EXPECT_FALSE(Table.Claim(Edge, 5, 6, EUB_DoorInUse));
		EXPECT_FALSE(Table.Claim(Edge, -1, 2, EUB_DoorInUse));
		EXPECT_FALSE(Edge.IsSet());
		ASSERT_TRUE(Table.Claim(Edge, 1, 2, EUB_DoorInUse));
		ASSERT_TRUE(Table.Claim(Edge, 4, 5, EUB_DoorInUse));
		EXPECT_FALSE(Table.Test(1, EUB_DoorInUse));
		EXPECT_FALSE(Table.Test(2, EUB_DoorInUse));
		EXPECT_TRUE(Table.Test(4, EUB_DoorInUse));
		// The table made smaller under a held claim (a rebuilt mesh): giving it back stays inside.
		Table.Reset(3);
		Table.Release(Edge);
		EXPECT_FALSE(Edge.IsSet());
	}

	struct FPassCase
	{
		const char* What;
		BYTE Kind;
		FDoorState State;
		UBOOL bPassable;
	};

	FDoorState Passing(UBOOL bSwinging, FLOAT Since, INT MoverSide, INT PointSide, UBOOL bOnDoor, FLOAT ToPoint)
	{
		FDoorState S;
		S.bSwinging = bSwinging;
		S.SinceLastChange = Since;
		S.MoverSide = MoverSide;
		S.DoorPointSide = PointSide;
		S.bPawnOnDoorTriangle = bOnDoor;
		S.PawnToDoorPoint = ToPoint;
		return S;
	}

	TEST(DoorUseTest, APassableDoorLetsTheNpcThroughOnlyWhileItIsMoving)
	{
		// Swinging alone is enough to pass. The rows for a door shut too long and one that must be
		// opened have differing sides and a pawn on the doorway at distance 0, so only the time or
		// the kind can block them. A distance of 1e10 rules out the nearness test, leaving the
		// sides to decide; nearness itself counts up to 40 and only on the doorway.
		const FPassCase Cases[] = {
			{"a swinging door", DK_PassableA, Passing(1, 50.f, 0, 0, 0, 1e10f), 1},
			{"shut for over a second", DK_PassableB, Passing(0, 1.01f, 2, 1, 1, 0.f), 0},
			{"moved from the far side", DK_PassableB, Passing(0, 0.5f, 2, 1, 0, 1e10f), 1},
			{"moved from the NPC's own side", DK_PassableB, Passing(0, 0.5f, 1, 1, 0, 1e10f), 0},
			{"on the doorway near the point", DK_PassableA, Passing(0, 0.5f, 0, 0, 1, 40.f), 1},
			{"on the doorway too far from it", DK_PassableA, Passing(0, 0.5f, 0, 0, 1, 41.f), 0},
			{"near the point off the doorway", DK_PassableA, Passing(0, 0.5f, 0, 0, 0, 10.f), 0},
			{"a door that must be opened", DK_MustOpen, Passing(0, 0.1f, 2, 1, 1, 0.f), 0},
		};
		for (const FPassCase& C : Cases)
			EXPECT_EQ(IsDoorPassable(C.Kind, C.State), C.bPassable) << C.What;
	}

	TEST(DoorUseTest, ADoorLeftBehindIsClosedAfterItsDelayButNotInCombat)
	{
		FEdgeUseTable Table;
		Table.Reset(8);
		FMarkedEdge Edge;
		FDoorUse Use;
		Use.Triangles[0] = 3;
		Use.Triangles[1] = 4;
		Use.Door = reinterpret_cast<AActor*>(0x1000);
		Use.UsedDoor = Use.Door;
		// Bits set beforehand show that the release replaces the whole passage state instead of
		// adding to it.
		Use.Passage = DPB_Found | DPB_Ahead;
		Use.CorridorIndex = 2;
		// Nothing held: nothing is given back.
		ReleaseDoor(Table, Edge, Use);
		EXPECT_EQ(Use.Door, Use.UsedDoor);
		ASSERT_TRUE(ClaimDoorway(Table, Edge, Use));
		ReleaseDoor(Table, Edge, Use);
		EXPECT_EQ(Use.Door, nullptr);
		EXPECT_EQ(Use.CorridorIndex, -1);
		EXPECT_FALSE(Table.Test(3, EUB_DoorInUse));
		EXPECT_EQ(Use.Passage, DWORD(DPB_ToRelease));
		// Time spent in combat does not count: had this 0.5 s been taken off the 0.2 s delay, the
		// next step would already close the door. Instead it takes two quiet steps of 0.1 s.
		EXPECT_FALSE(StepDoorClosing(Use, Table, 0.5f, 1));
		EXPECT_FALSE(StepDoorClosing(Use, Table, 0.1f, 0));
		EXPECT_TRUE(StepDoorClosing(Use, Table, 0.1f, 0));
		EXPECT_EQ(Use.UsedDoor, nullptr);
		// The door was let go of when it closed, so the closing is reported once.
		EXPECT_FALSE(StepDoorClosing(Use, Table, 1.f, 0));
	}

	TEST(DoorUseTest, ADoorIsNotShutOnAnotherNpcInItsDoorway)
	{
		FEdgeUseTable Table;
		Table.Reset(8);
		FMarkedEdge Mine, Theirs;
		FDoorUse Use;
		Use.Triangles[0] = 3;
		Use.Triangles[1] = 4;
		Use.Door = Use.UsedDoor = reinterpret_cast<AActor*>(0x1000);
		ASSERT_TRUE(ClaimDoorway(Table, Mine, Use));
		ReleaseDoor(Table, Mine, Use);
		// The release keeps the triangle indices in Use, so the same struct can claim the doorway
		// for the other NPC.
		ASSERT_TRUE(ClaimDoorway(Table, Theirs, Use));
		// 0.3 s is past the delay, so only the other claim holds the closing back.
		EXPECT_FALSE(StepDoorClosing(Use, Table, 0.3f, 0));
		// Forgotten: the one in the doorway closes it.
		EXPECT_EQ(Use.UsedDoor, nullptr);
		EXPECT_FALSE(Use.Passage & DPB_ToRelease);
	}
}
