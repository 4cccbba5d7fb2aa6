// The civilian's long-running searches, started from bytecode and polled to
// their end: the spot from which a point is seen (and its near variant), the
// next search point, the walk to an NPC, and the visited points they avoid.
#include "CivilianWalledFixture.h"

#include "ai/Search/ESearchPoint.h"
#include "ai/Search/SearchManager.h"

using namespace patterntest;

namespace
{
	// Drives searches that last over several frames. A start native, called through assembled
	// bytecode, stores its inputs on the civilian and leaves in LatentAction the number of the
	// native that polls it. Calling that poll frame after frame carries the search on until
	// LatentAction is 0, and the success flag then tells the outcome. Stale values are planted
	// before a start, so that one it fails to reset shows up. Destination first holds what the
	// start wrote and later the result, so its start value has to be checked before the first
	// poll.
	constexpr INT PollBound = 400;

	class CivilianSearchMovesTest : public civtest::CivilianWalledTest
	{
	protected:
		void SetUp() override
		{
			CivilianWalledTest::SetUp();
			LayFloor();
			Body->CollisionHeight = 40.f;
			// The centre is at 40, equal to the collision height, which puts the feet at z 0, on
			// the floor.
			Stand(FVector(150, 450, 40));
		}
		// Calls the running action's poll native, a frame at a time, until it ends; the number of polls it took, or -1 when it never did.
		INT RunToEnd()
		{
			for (INT i = 1; i <= PollBound; ++i)
			{
				// With no action started the first pass already returns -1, so a result above 0
				// also proves that the start did set a poll.
				if (!Civilian->LatentAction) return -1;
				FScriptAssembler Poll;
				Poll.Native(Civilian->LatentAction);
				Ask(Poll);
				if (!Civilian->LatentAction) return i;
				// Time moves on only between polls: an action ending on its third poll has seen
				// two frames pass.
				EndFrame();
				SetTime(Now + Dt);
			}
			return -1;
		}
		UBOOL Succeeded() const { return (Civilian->LatentFlags & PLT_Success) != 0; }
		UBOOL Running() const { return (Civilian->LatentFlags & PLT_Running) != 0; }
		// Hands the assembler back so that calls can nest. The innermost is written first, so
		// operands follow the native's number from the inside out.
		static FScriptAssembler& Vector(FScriptAssembler& Code, const FVector& V) { return Code.VectorConst(V.X, V.Y, V.Z); }
	};

	TEST_F(CivilianSearchMovesTest, AViewSpotSearchRecordsItsInputsAndEndsWithASpotOnTheMeshOrFailsWithoutAMesh)
	{
		struct FCase
		{
			const char* Name;
			INT Native;
			INT Poll;
			UBOOL bMesh;
			UBOOL bFound;
		} const Cases[] = {
			{"a point in the open", 1470, 1477, 1, 1},
			{"a point in the open, near variant", 1473, 1478, 1, 1},
			{"no mesh to stand on", 1470, 1477, 0, 0},
		};
		// The three points differ from each other, so an operand stored in the wrong field fails a
		// check below.
		const FVector Seen(750, 450, 50), TargetAt(760, 460, 0), Dest(1, 2, 3);
		for (const FCase& C : Cases)
		{
			Npcs[0]->NavMesh = C.bMesh ? Mesh : nullptr;
			UESearchManager* Search = Civilian->GetSearchManager();
			ASSERT_NE(nullptr, Search) << C.Name;
			// A step and a flag as an earlier search might leave them: the start has to reset the
			// step, and the flag has to be gone by the end.
			Search->Step = 3;
			Civilian->CivilianFlags |= CVF_ChoosePoint;
			FScriptAssembler Code;
			Vector(Vector(Code.Native(C.Native), Seen), TargetAt);
			Vector(Object(Code, Threat), Dest);
			Ask(Code);
			EXPECT_EQ(C.Poll, Civilian->LatentAction) << C.Name;
			EXPECT_TRUE(Running()) << C.Name;
			EXPECT_EQ(0, Search->Step) << C.Name << ": the search starts afresh";
			EXPECT_EQ(Seen, Civilian->ViewPoint) << C.Name;
			EXPECT_EQ(TargetAt, Civilian->SearchVector) << C.Name;
			EXPECT_EQ(static_cast<AActor*>(Threat), Civilian->ViewTarget) << C.Name;
			EXPECT_EQ(Dest, Civilian->Destination) << C.Name;

			// Without a mesh the search still starts like the others; it is the polling that ends
			// it without success.
			EXPECT_GT(RunToEnd(), 0) << C.Name;
			EXPECT_FALSE(Running()) << C.Name;
			EXPECT_EQ(C.bFound, Succeeded()) << C.Name;
			EXPECT_EQ(0u, Civilian->CivilianFlags & CVF_ChoosePoint) << C.Name;
			EXPECT_EQ(TargetAt, Search->TargetLocation) << C.Name;
			if (!C.bFound) continue;
			const FVector D = Civilian->Destination;
			// The floor is 10 by 8 squares of 100 units, hence the bounds of 1000 and 800.
			EXPECT_TRUE(D.X > 0.f && D.X < 1000.f && D.Y > 0.f && D.Y < 800.f) << C.Name << ": on the floor, at " << D.X << ", " << D.Y;
		}
	}

	TEST_F(CivilianSearchMovesTest, TheNextSearchPointStartsFromTheGivenPointAndWithoutPointsToSearchFails)
	{
		UESearchManager* Search = Civilian->GetSearchManager();
		ASSERT_NE(nullptr, Search);
		Search->Step = 3;
		Civilian->CivilianFlags |= CVF_ChoosePoint;
		FScriptAssembler Code;
		// The first vector is expected in Destination and the second in SearchVector.
		Vector(Vector(Code.Native(1486), FVector(300, 300, 0)), FVector(0, 1, 0));
		Ask(Code);
		EXPECT_EQ(CLT_PickNextSearchPoint, Civilian->LatentAction);
		EXPECT_EQ(0, Search->Step);
		EXPECT_EQ(FVector(0, 1, 0), Civilian->SearchVector);
		EXPECT_EQ(FVector(300, 300, 0), Civilian->Destination);
		EXPECT_GT(RunToEnd(), 0);
		EXPECT_FALSE(Running());
		EXPECT_FALSE(Succeeded()) << "no search point in the level";
		EXPECT_EQ(nullptr, Civilian->SearchResultPoint);
		EXPECT_EQ(0u, Civilian->CivilianFlags & CVF_ChoosePoint) << "cleared whatever the outcome";
	}

	TEST_F(CivilianSearchMovesTest, AWalkToAnNpcEndsAtTheMeshBesideItAndForAnyoneElseHasNoPoll)
	{
		AddMate();
		struct FCase
		{
			const char* Name;
			AActor* Who;
			FVector At;
			UBOOL bStarted;
			UBOOL bFound;
			FVector Expected;
			// Across: the nearest point lies a little inside the floor's edge.
			FLOAT Tolerance;
		} const Cases[] = {
			{"an NPC on the floor: 35 above it", Mate->Pawn, FVector(450, 450, 0), 1, 1, FVector(450, 450, 35), 0.01f},
			{"an NPC off the floor: the nearest floor point, 10 up", Mate->Pawn, FVector(1300, 450, 0), 1, 1, FVector(998, 450, 10), 3.f},
			{"a player", Player, FVector(450, 450, 0), 0, 0, FVector(0, 0, 0), 0.f},
			{"no one", nullptr, FVector(0, 0, 0), 0, 0, FVector(0, 0, 0), 0.f},
		};
		for (const FCase& C : Cases)
		{
			if (C.Who) C.Who->Location = C.At;
			Civilian->SearchPoints.AddItem(FVector(1, 1, 1));
			Civilian->GoalActorStepA = 4;
			Civilian->Destination = FVector(7, 7, 7);
			// A success left from before must not pass for the outcome of this walk, so the start
			// has to clear it.
			Civilian->LatentFlags |= PLT_Success;
			FScriptAssembler Code;
			Object(Code.Native(1483), C.Who).IntConst(5);
			Ask(Code);
			EXPECT_FALSE(Succeeded()) << C.Name;
			// The player pawn has an NPC's controller too, so a controller alone does not make it
			// a valid goal.
			if (!C.bStarted)
			{
				EXPECT_EQ(0, Civilian->LatentAction) << C.Name << ": no poll";
				EXPECT_TRUE(Running()) << C.Name;
				// The running flag is set though no poll exists that could end the action, so the
				// interruption has to clear it.
				Civilian->Interrupt();
				EXPECT_FALSE(Running()) << C.Name << ": an interruption ends it";
				continue;
			}
			EXPECT_EQ(CLT_MoveToActor, Civilian->LatentAction) << C.Name;
			EXPECT_EQ(C.Who, Civilian->GoalActor) << C.Name;
			EXPECT_EQ(0, Civilian->SearchPoints.Num()) << C.Name;
			EXPECT_EQ(0, Civilian->GoalActorStepA) << C.Name;
			EXPECT_EQ(FVector(0, 0, 0), Civilian->Destination) << C.Name;
			FScriptAssembler Poll;
			// Polled by number and just once, not through RunToEnd, because the walk must be over
			// after a single poll.
			Poll.Native(1484);
			Ask(Poll);
			EXPECT_EQ(0, Civilian->LatentAction) << C.Name << ": done on its first poll";
			EXPECT_EQ(C.bFound, Succeeded()) << C.Name;
			// For the NPC at x 1300 the floor ends at x 1000; 998 with a tolerance of 3 accepts
			// 995 to 1001.
			EXPECT_NEAR(C.Expected.X, Civilian->Destination.X, C.Tolerance) << C.Name;
			EXPECT_NEAR(C.Expected.Y, Civilian->Destination.Y, C.Tolerance) << C.Name;
			EXPECT_NEAR(C.Expected.Z, Civilian->Destination.Z, 0.01f) << C.Name;
		}
	}

	TEST_F(CivilianSearchMovesTest, AVisitedPointGoesToTheSearchManager)
	{
		UESearchManager* Search = Civilian->GetSearchManager();
		ASSERT_NE(nullptr, Search);
		Search->ClearVisitedPoints();
		for (const FVector& P : {FVector(10, 20, 30), FVector(40, 50, 60)})
		{
			FScriptAssembler Code;
			Vector(Code.Native(2299), P);
			Ask(Code);
		}
		// Stops the test here if the count is wrong, since the next line reads index 1.
		ASSERT_EQ(2, Search->VisitedPoints.Num());
		EXPECT_EQ(FVector(40, 50, 60), Search->VisitedPoints(1));
	}
}
