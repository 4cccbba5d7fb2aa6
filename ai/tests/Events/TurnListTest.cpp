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

	// Five waiters queued A to E; each later frame the letters ask in the order
	// given, a missing letter not asking at all. The queue keeps the order of
	// first asking, whatever order the asks of a frame come in.
	TEST_F(TurnListTest, TheQueueKeepsItsOrderWhateverOrderTheWaitersAskIn)
	{
		struct FCase
		{
			const char* Name;
			const char* Asks;	// one frame's order of asking, the same every frame
			INT Frames;
			const char* Holders;
		};
		const FCase Cases[] = {
			{"forward", "ABCDE", 6, "ABCDEA"},
			{"backward", "EDCBA", 6, "ABCDEA"},
			{"from the middle", "CDEAB", 6, "ABCDEA"},
			// B and D stop asking: the others keep their places, the gaps close (B,
			// at the head but silent, leaves the second frame without a holder).
			{"two gaps", "ECA", 6, "ACEAC"},
		};
		UObject* Askers[] = {GTransientPackage, Manager, Manager->GetClass(), UObject::StaticClass(), AEAIController::StaticClass()};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			FTurnList L;
			std::string Out;
			for (INT F = 0; F < Case.Frames; ++F)
			{
				const std::string Asks = F == 0 ? "ABCDE" : Case.Asks;
				for (const char Letter : Asks)
					if (Manager->TakeTurn(Askers[Letter - 'A'], L, 0)) Out += Letter;
				L.Prune(static_cast<INT>(static_cast<DWORD>(Manager->CurrentFrame())));
				EndFrame();
			}
			EXPECT_EQ(Out, Case.Holders);
		}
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
