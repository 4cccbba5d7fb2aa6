// The civilian script's hold on the current goal, its geometric helpers, its
// area questions and the latent wait for its own signal bit, each reached
// through its native index from bytecode.
#include "CivilianFixture.h"

#include "NavMesh/NavMeshGrid.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "ai/NavMesh/NavMesh.h"

using namespace patterntest;

namespace
{
	class CivilianGoalNativesTest : public civtest::CivilianNativesTest
	{
	protected:
		UEGoal* Head() const { return Npcs[0]->GoalList->Head; }
	};

	TEST_F(CivilianGoalNativesTest, TheHeadGoalIsTweakedOnlyWhenItsKindAndTheTimerAllow)
	{
		UEGoal* Goal = Head();
		ASSERT_NE(nullptr, Goal) << "the default goal";
		struct FCase
		{
			const char* Name;
			BYTE Type;
			FLOAT Timer;
			UBOOL bSetTimer;
			UBOOL bAuxSet;
			FLOAT TimerAfter;
		} const Cases[] = {
			{"timer idle, set it", GOAL_Wait, -1.f, 1, 1, 4.f},
			{"timer idle, leave it", GOAL_Wait, -1.f, 0, 1, -1.f},
			{"timer running: nothing", GOAL_Wait, 0.f, 1, 0, 0.f},
		};
		for (const FCase& C : Cases)
		{
			Goal->GoalType = C.Type;
			Goal->AuxLocation = FVector(0, 0, 0);
			Goal->GoalTime = 0.f;
			Civilian->ReactionTimer = C.Timer;
			FScriptAssembler Code;
			Code.Native(1472).VectorConst(1, 2, 3).FloatConst(4.f).IntConst(C.bSetTimer);
			Ask(Code);
			EXPECT_EQ(C.bAuxSet, Goal->AuxLocation == FVector(1, 2, 3)) << C.Name;
			EXPECT_FLOAT_EQ(C.bAuxSet ? 4.f : 0.f, Goal->GoalTime) << C.Name;
			EXPECT_FLOAT_EQ(C.TimerAfter, Civilian->ReactionTimer) << C.Name;
		}
		const struct
		{
			BYTE Type;
			UBOOL bMoved;
			UBOOL bTargetKept;
		} Kinds[] = {{GOAL_Wait, 1, 0}, {GOAL_MoveTo, 1, 1}, {GOAL_Patrol, 0, 1}};
		for (const auto& K : Kinds)
		{
			Goal->GoalType = K.Type;
			Goal->GoalLocation = FVector(0, 0, 0);
			Goal->Target = Npcs[0]->Pawn;
			FScriptAssembler Code;
			Code.Native(3462).VectorConst(7, 8, 9);
			Ask(Code);
			EXPECT_EQ(K.bMoved, Goal->GoalLocation == FVector(7, 8, 9)) << int(K.Type);
			EXPECT_EQ(K.bTargetKept, Goal->Target != nullptr) << int(K.Type);
		}
		const struct
		{
			BYTE Type;
			BYTE Priority;
			DWORD Flags;
			UBOOL bExpected;
		} Waits[] = {{GOAL_Wait, 0, 1, 1}, {GOAL_Wait, 0, 0, 0}, {GOAL_Wait, 20, 1, 0}, {GOAL_MoveTo, 0, 1, 0}};
		for (const auto& W : Waits)
		{
			Goal->GoalType = W.Type;
			Goal->Priority = W.Priority;
			Goal->GoalFlags = W.Flags;
			FScriptAssembler Code;
			Code.Native(3457);
			EXPECT_EQ(W.bExpected, Ask(Code) & 0xff) << int(W.Type) << ' ' << int(W.Priority) << ' ' << W.Flags;
		}
		// An emptied list has no head: the questions answer false and change nothing.
		Npcs[0]->GoalList->Head = nullptr;
		FScriptAssembler Code;
		Code.Native(3457);
		EXPECT_EQ(0, Ask(Code) & 0xff);
		FScriptAssembler Move;
		Move.Native(3462).VectorConst(1, 1, 1);
		Ask(Move);
		Npcs[0]->GoalList->Head = Goal;
	}

	TEST_F(CivilianGoalNativesTest, SidesApproachesAndAreasAnswerFromThePawnsPlace)
	{
		UENavMesh* Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
		navtest::FillGrid(*Mesh, 4, 2);
		FNavArea Left, Right;
		for (INT t = 0; t < Mesh->Triangles.Num(); ++t) ((t % 8) < 4 ? Left : Right).Triangles.AddItem(t);
		Mesh->Areas.AddItem(Left);
		Mesh->Areas.AddItem(Right);
		Npcs[0]->NavMesh = Mesh;
		Npcs[0]->Pawn->Location = FVector(50, 50, 0);
		Npcs[0]->PawnTriangle = -1;
		struct FCase
		{
			const char* Name;
			INT Native;
			FVector A, B;
			UBOOL bExpected;
		} const Cases[] = {
			{"both ahead", 2243, FVector(150, 50, 0), FVector(250, 80, 0), 1},
			{"either side", 2243, FVector(150, 50, 0), FVector(-50, 50, 0), 0},
			{"at the pawn itself", 2243, FVector(50, 50, 0), FVector(250, 50, 0), 0},
			{"in the pawn's area", 2255, FVector(150, 50, 0), FVector(), 1},
			{"in the other area", 2255, FVector(350, 50, 0), FVector(), 0},
			{"off the mesh, nearest in the area", 2255, FVector(-80, 50, 0), FVector(), 1},
		};
		for (const FCase& C : Cases)
		{
			FScriptAssembler Code;
			Code.Native(C.Native).VectorConst(C.A.X, C.A.Y, C.A.Z);
			if (C.Native == 2243) Code.VectorConst(C.B.X, C.B.Y, C.B.Z);
			EXPECT_EQ(C.bExpected, Ask(Code) & 0xff) << C.Name;
		}
		AEAIPawn* Door = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Door->Location = FVector(250, 50, 0);
		FScriptAssembler Code;
		Object(Code.Native(2294), Door);
		FVector Approach(0, 0, 0);
		Ask(Code, &Approach);
		EXPECT_NEAR(160.f, Approach.X, 0.01f) << "90 short of it on the pawn's side";
		EXPECT_NEAR(50.f, Approach.Y, 0.01f);
		Civilian->Leader = Door;
		FScriptAssembler Led;
		Object(Led.Native(2294), Door);
		Ask(Led, &Approach);
		EXPECT_EQ(Door->Location, Approach) << "a led civilian goes to its leader";
		Civilian->Leader = nullptr;

		AddPatternNpc<ABaseCivilian>(0.f);
		Npcs[0]->PawnTriangle = 0;
		const struct
		{
			FVector At;
			INT Triangle;
			UBOOL bExpected;
		} Near[] = {{FVector(150, 50, 0), 1, 1}, {FVector(150, 50, 0), 4, 0}, {FVector(350, 50, 0), 1, 0}, {FVector(150, 50, 0), -1, 0}};
		for (const auto& N : Near)
		{
			Npcs[1]->Pawn->Location = N.At;
			Npcs[1]->PawnTriangle = N.Triangle;
			FScriptAssembler Q;
			Object(Q.Native(2297), Npcs[1]->Pawn);
			EXPECT_EQ(N.bExpected, Ask(Q) & 0xff) << N.At.X << ' ' << N.Triangle;
		}
	}

	TEST_F(CivilianGoalNativesTest, TheSignalWaitEndsOnTheFirstPollThatFindsTheBitSet)
	{
		Civilian->CivilianFlags = CVF_WaitSignal;
		FScriptAssembler Code;
		Code.Native(1411);
		Ask(Code);
		EXPECT_EQ(CLT_WaitForSignal, Civilian->LatentAction);
		EXPECT_EQ(0u, Civilian->CivilianFlags & CVF_WaitSignal) << "a bit set before the wait does not count";
		for (INT i = 0; i < 3; ++i) PatternFrame();
		EXPECT_EQ(CLT_WaitForSignal, Civilian->LatentAction);
		Civilian->CivilianFlags |= CVF_WaitSignal;
		PatternFrame();
		EXPECT_EQ(0, Civilian->LatentAction);
		EXPECT_TRUE(Civilian->LatentFlags & PLT_Success);
		EXPECT_EQ(0u, Civilian->CivilianFlags & CVF_WaitSignal) << "taken";
		FScriptAssembler None;
		None.Native(1462);
		UObject* Out = Civilian;
		Ask(None, &Out);
		EXPECT_EQ(nullptr, Out);
	}
}
