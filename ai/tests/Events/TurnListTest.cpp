// The manager's turn lists: one holder per frame in the order of asking,
// holders that keep their turn, waiters that stop asking, the three phased
// kinds, and frame numbers past 2^31.
#include "AIEventFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace aitest;

namespace
{
	class TurnListTest : public AIWorldTest
	{
	protected:
		// Who of A, B, C got the turn in each of Frames frames, all asking every frame.
		std::string Rotate(INT Frames, UBOOL KeepA = 0)
		{
			UObject* Askers[] = {GTransientPackage, Manager, Manager->GetClass()};
			std::string Out;
			for (INT F = 0; F < Frames; ++F)
			{
				for (INT i = 0; i < 3; ++i)
					if (Manager->TakeTurn(Askers[i], Manager->ControllerTickTurns, KeepA && i == 0)) Out += static_cast<char>('A' + i);
				EndFrame();
			}
			return Out;
		}
	};

	TEST_F(TurnListTest, TurnsRotateInTheOrderOfAsking)
	{
		EXPECT_EQ(Rotate(6), "ABCABC");
	}

	TEST_F(TurnListTest, AHolderThatKeepsItsTurnKeepsItForEver)
	{
		// A new holder is stamped with the frame before, so A's keeping starts
		// with its second turn.
		EXPECT_EQ(Rotate(7, 1), "ABCAAAA");
	}

	TEST_F(TurnListTest, AWaiterThatStopsAskingLosesItsPlace)
	{
		UObject* A = GTransientPackage;
		UObject* B = Manager;
		FTurnList& L = Manager->ControllerTickTurns;
		EXPECT_TRUE(Manager->TakeTurn(A, L, 0));
		EXPECT_FALSE(Manager->TakeTurn(B, L, 0));
		EndFrame();
		EXPECT_EQ(L.Holder(), B);
		EndFrame();  // B did not ask this frame
		EXPECT_EQ(L.Num(), 0);
	}

	TEST_F(TurnListTest, FramesPastTwoToTheThirtyOneStillMatch)
	{
		Manager->FrameOverride = (QWORD(1) << 32) + 5;
		EXPECT_EQ(Rotate(4), "ABCA");
		Manager->FrameOverride = (QWORD(1) << 31) + 5;
		Manager->ControllerTickTurns = FTurnList();
		EXPECT_EQ(Rotate(3), "ABC");
	}

	TEST_F(TurnListTest, PhasedTurnsServeOneKindPerFrame)
	{
		UObject* A = GTransientPackage;
		std::string Out;
		for (INT F = 0; F < 6; ++F)
		{
			Out += std::to_string(Manager->FramePhase);
			Out += Manager->TakePhasedTurn(A, 1) ? "+" : "-";
			EndFrame();
		}
		EXPECT_EQ(Out, "0-1+2-0-1+2-");
		EXPECT_FALSE(Manager->TakePhasedTurn(A, 3));
		EXPECT_FALSE(Manager->TakePhasedTurn(A, -1));
	}
}
