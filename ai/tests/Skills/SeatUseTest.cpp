/*
 * Checks three steps of taking a seat: finding the approach point, sitting down from it and
 * turning onto a chair. FSeatUse carries the side, point, turn speed and state between the calls,
 * while FSeatPlacement returns where the body goes. The chair at x = 500 faces +x, so its front
 * approach point lies at x = 570.
 */
#include "ai/Skills/SeatUse.h"

#include <gtest/gtest.h>

namespace
{
	FSeatShape Chair()
	{
		FSeatShape S;
		S.Kind = SK_Chair;
		S.Location = FVector(500.f, 0.f, 0.f);
		S.Sides = (1 << SS_Front) | (1 << SS_Left) | (1 << SS_Right);
		return S;
	}

	struct FSideCase
	{
		const char* What;
		BYTE Kind;
		FVector Pawn;
		UBOOL bFound;
		BYTE Side;
	};

	TEST(SeatUseTest, TheNearestOfferedSideIsApproached)
	{
		const FSideCase Cases[] = {
			{"in front of a chair", SK_Chair, FVector(700.f, 10.f, 0.f), 1, SS_Front},
			{"to the chair's left", SK_Chair, FVector(500.f, -300.f, 0.f), 1, SS_Left},
			{"in front of a bed takes a long side", SK_Bed, FVector(700.f, 5.f, 0.f), 1, SS_Right},
			{"too far from every side", SK_Chair, FVector(1520.f, 0.f, 0.f), 0, SS_Front},
			{"no seat at all", SK_None, FVector(570.f, 0.f, 0.f), 0, SS_Front},
		};
		for (const FSideCase& C : Cases)
		{
			FSeatShape Seat = Chair();
			// Just the kind changes, so the bed still has its front bit set and gets a long side
			// because it is a bed; y = 5 makes that the right one.
			Seat.Kind = C.Kind;
			FSeatUse Use;
			EXPECT_EQ(SeatApproachPoint(Seat, C.Pawn, Use), C.bFound) << C.What;
			if (C.bFound)
				EXPECT_EQ(Use.Side, C.Side) << C.What;
		}
		FSeatUse Use;
		ASSERT_TRUE(SeatApproachPoint(Chair(), FVector(700.f, 0.f, 0.f), Use));
		EXPECT_EQ(Use.Point, FVector(570.f, 0.f, 15.f));
	}

	TEST(SeatUseTest, TheNpcSitsOnlyOnceItStandsAtTheApproachPoint)
	{
		const FSeatShape Seat = Chair();
		FSeatUse Use;
		ASSERT_TRUE(SeatApproachPoint(Seat, FVector(700.f, 0.f, 0.f), Use));
		FSeatPlacement P;
		// A stand 30 units short of the point (570, 0, 15) is refused, while 29 is accepted below.
		// The second try matches in x and y but is 90 too high.
		EXPECT_FALSE(SitOnSeat(Seat, FVector(600.f, 0.f, 15.f), 0, 0, Use, P));
		EXPECT_FALSE(SitOnSeat(Seat, FVector(570.f, 0.f, 105.f), 0, 0, Use, P));
		EXPECT_EQ(Use.State, SST_None);
		// Facing the chair (yaw half a turn off its front): the full turn speed.
		ASSERT_TRUE(SitOnSeat(Seat, FVector(599.f, 0.f, 15.f), 32768, 0, Use, P));
		EXPECT_EQ(Use.TurnSpeed, 60000);
		EXPECT_FLOAT_EQ(Use.Blend, 0.2f);
		EXPECT_EQ(Use.State, SST_Taking);
		EXPECT_EQ(P.Destination, Seat.Location);
		// Almost facing the right way already: never slower than the floor speed.
		ASSERT_TRUE(SitOnSeat(Seat, FVector(570.f, 0.f, 15.f), 65000, 1, Use, P));
		// 65000 is 536 units from a full turn, so the floor of 10000 applies.
		EXPECT_EQ(Use.TurnSpeed, 10000);
		EXPECT_FLOAT_EQ(Use.Blend, 0.f);
	}

	TEST(SeatUseTest, TurningOntoASideSeatStandsBackTowardsTheBackrest)
	{
		const FSeatShape Seat = Chair();
		FSeatUse Use;
		Use.Side = SS_Right;
		const FSeatPlacement P = TurnToChair(Seat, Use);
		// Seen from the seat at (500, 0, 0), this is 12 back from its front and 22 towards its
		// right.
		EXPECT_EQ(P.Destination, FVector(488.f, 22.f, 0.f));
		EXPECT_EQ(Use.TurnSpeed, 40000);
		Use.Side = SS_Front;
		EXPECT_EQ(TurnToChair(Seat, Use).Destination, FVector(505.f, 0.f, 0.f));
	}
}
