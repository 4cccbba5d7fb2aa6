// A guard's walk through its transitions: the stop that fades in on the way
// and glides the pawn onto the point it chose, a turn where the way bends,
// and a body whose mesh lacks a transition's animation that is not held by it.
#include "../Events/AIEventFixture.h"
#include "../Movement/WalkWorld.h"
#include "../Anim/NpcTestBody.h"

#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/GoalExecutor.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Session/GameEngine.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <map>

using namespace aitest;

namespace
{
	constexpr FLOAT GuardDt = 1.f / 30.f;
	constexpr FLOAT GuardPace = 150.f;

	struct FSeen
	{
		BYTE Kind = 0;
		BYTE SubKind = 0; // of the animation transition the transition queued, 0 none
		FVector StopPoint{0.f, 0.f, 0.f};
		INT Frame = -1;
	};

	class NpcTransitionWalkTest : public AIWorldTest
	{
	protected:
		void SetUp() override
		{
			AIWorldTest::SetUp();
			SavedFrame = GFrameCounter;
			GFrameCounter = 50;
		}
		void TearDown() override
		{
			AIWorldTest::TearDown();
			delete Floor;
			GFrameCounter = SavedFrame;
		}

		// A guard on a floor of 100-unit squares with a body that idles and walks
		// (one-second cycles of ten frames), facing +X.
		AEAIController* AddGuard(const FVector& At, const std::set<std::pair<INT, INT>>& Holes = {})
		{
			AEAIController* C = AddNpc(At.X);
			AEAIPawn* P = C->EPawn;
			P->Location = At;
			P->CollisionRadius = 30.f;
			P->CollisionHeight = 87.5f;
			P->Physics = 1;
			P->LocomotionParams[0].Speed = GuardPace;
			P->LocomotionParams[1].Speed = GuardPace;
			// Two bones and the idle and walk sequences are all the walk and its transitions read of a body.
			GiveTestBody(P, {TEXT("Idle"), TEXT("Walk"), TEXT("LookAround")}, &AnimOwner);
			P->IdleAnim = FName(TEXT("Idle"));
			P->WalkAnim = FName(TEXT("Walk"));
			P->RunAnim = FName(TEXT("Walk"));
			C->GetDefaultGoal()->GoalLocation = At;
			if (!Floor) Floor = walktest::NewFloorMesh(6, 6, Holes);
			C->NavMesh = Floor;
			return C;
		}
		void GiveWalk(AEAIController* C, const FVector& To)
		{
			UEGoal* Walk = appNewGoal(GTransientPackage, Manager->Goals);
			Walk->GoalName = FName(TEXT("Walk"));
			Walk->GoalType = GOAL_MoveTo;
			Walk->Priority = 50;
			Walk->GoalLocation = To;
			C->GoalList->InsertGoal(Walk);
		}
		// One fixed frame: the controller, then a pawn moved as its acceleration and ground speed say.
		void WalkFrame(AEAIController* C)
		{
			++GFrameCounter;
			C->Tick(GuardDt, 0);
			APawn* P = C->Pawn;
			P->Velocity = P->Acceleration.IsZero() ? FVector(0.f, 0.f, 0.f) : P->Acceleration.SafeNormal() * P->GroundSpeed;
			P->Location = P->Location + P->Velocity * GuardDt;
			EndFrame();
		}
		// Every transition the queue held, by serial, as it was first seen.
		void Record(AEAIController* C, INT Frame)
		{
			for (const FTransitionStep& S : C->Transition->Steps)
			{
				FSeen& Seen = Transitions[S.Serial];
				if (Seen.Frame < 0)
				{
					Seen.Frame = Frame;
					Seen.Kind = S.TransitionKind;
				}
				if (S.Kind == TSK_AnimTransition)
				{
					Seen.SubKind = S.SubKind;
					Seen.StopPoint = S.VectorB;
				}
			}
		}
		INT CountOfKind(BYTE Kind) const
		{
			INT N = 0;
			for (const auto& [Serial, Seen] : Transitions) N += Seen.Kind == Kind;
			return N;
		}
		// The kinds of the steps that finished this frame (a transition may start and end in one).
		void RecordFinished(AEAIController* C)
		{
			if (C->Transition->LastFinishedFrame == static_cast<INT>(GFrameCounter)) ++FinishedOfKind[C->Transition->LastFinishedKind];
		}

		QWORD SavedFrame = 0;
		UENavMesh* Floor = nullptr;
		FAnimOwner AnimOwner;
		std::map<INT, FSeen> Transitions;
		std::map<BYTE, INT> FinishedOfKind;
	};

	// A guard walking straight to its point stops there on a foot: the stop
	// fades in as the pawn eases from its walk, then glides it onto the point
	// the check chose, and the walk waits while the glide carries the pawn.
	TEST_F(NpcTransitionWalkTest, AGuardsStopGlidesItOntoThePointTheStopChose)
	{
		const FVector Goal(450.f, 150.f, 87.5f);
		AEAIController* C = AddGuard(FVector(150.f, 150.f, 87.5f));
		UEGoal* Default = C->GoalList->Head;
		GiveWalk(C, Goal);
		FLOAT SlowestBeforeGlide = GuardPace;
		INT HeldFrames = 0, Frames = 0;
		while ((C->GoalList->Head != Default || C->Transition->IsTransitioning()) && Frames < 400)
		{
			WalkFrame(C);
			Record(C, Frames);
			if (C->bTransitionHolds) ++HeldFrames;
			else if (C->Transition->IsTransitioning() && !C->Pawn->Velocity.IsZero())
				SlowestBeforeGlide = std::min(SlowestBeforeGlide, C->Pawn->GroundSpeed);
			++Frames;
		}
		ASSERT_LT(Frames, 400) << "the walk and its stop end";
		ASSERT_EQ(CountOfKind(4), 1) << "one stop on the way";
		const FSeen* Stop = nullptr;
		for (const auto& [Serial, Seen] : Transitions)
			if (Seen.Kind == 4) Stop = &Seen;
		EXPECT_TRUE(Stop->SubKind == 5 || Stop->SubKind == 6) << "a short stop's glide on either foot, got " << INT(Stop->SubKind);
		EXPECT_LT((Stop->StopPoint - Goal).Size2D(), 1.f) << "the stop point is the walk's end";
		EXPECT_LT(SlowestBeforeGlide, GuardPace - 50.f) << "the pawn eases from its walk while the stop fades in";
		EXPECT_GT(HeldFrames, 10) << "the glide carries the pawn for most of its second";
		// The glide ends in the frame its time runs out, before that frame's step: at most one
		// frame of the glide's slow pace short of the point.
		EXPECT_LT((C->Pawn->Location - Stop->StopPoint).Size2D(), 1.f);
		EXPECT_EQ(C->LastGoalSucceeded, 1);
		EXPECT_EQ(C->TransitionFlags & 0x1u, 0u) << "the transitioning flag is cleared with the queue";
		EXPECT_EQ(C->Pawn->Physics, 1) << "a stop leaves the pawn walking";
	}

	// Where the way bends round a missing square the guard turns through a
	// transition; the turn's animation is not on its body, so the turn ends at
	// once and the walk goes on the same frame.
	TEST_F(NpcTransitionWalkTest, AGuardTurnsWhereItsWayBendsAndIsNotHeldByATurnItsBodyLacks)
	{
		const FVector Goal(350.f, 350.f, 87.5f);
		// The square between start and goal is missing: the way goes round it.
		AEAIController* C = AddGuard(FVector(150.f, 150.f, 87.5f), {{2, 2}});
		UEGoal* Default = C->GoalList->Head;
		GiveWalk(C, Goal);
		INT Frames = 0;
		FRotator Facing = C->Pawn->Rotation;
		INT TurnsSeen = 0;
		while (C->GoalList->Head != Default && Frames < 400)
		{
			WalkFrame(C);
			RecordFinished(C);
			if (FinishedOfKind[3] > TurnsSeen)
			{
				TurnsSeen = FinishedOfKind[3];
				EXPECT_NE(C->Pawn->Rotation.Yaw, Facing.Yaw) << "the turn faces the pawn its new way";
				EXPECT_FALSE(C->Pawn->Velocity.IsZero()) << "and the walk goes on in the frame of the turn";
			}
			Facing = C->Pawn->Rotation;
			++Frames;
		}
		ASSERT_LT(Frames, 400);
		EXPECT_GE(TurnsSeen, 1) << "a turn where the way bends";
		EXPECT_EQ(C->Pawn->Physics, 1) << "a turn without its animation never carries the pawn by its root";
		EXPECT_LT((C->Pawn->Location - Goal).Size2D(), C->Pawn->CollisionRadius);
	}

	// A body released while its transition plays leaves no step behind.
	TEST_F(NpcTransitionWalkTest, ReleasingTheBodysMeshEndsItsTransition)
	{
		AEAIController* C = AddGuard(FVector(150.f, 150.f, 87.5f));
		C->Transition->QueueStep(TSK_Wait, TET_Timer, 5.f, 0);
		C->OnTransitionStarted();
		ASSERT_TRUE(C->IsTransitioning());
		C->EPawn->ReleaseMesh();
		EXPECT_FALSE(C->IsTransitioning());
		EXPECT_EQ(C->TransitionFlags & 0x1u, 0u);
	}
}

namespace
{
	// An animation goal on a real body lasts as long as its sequence plays: the
	// controller's host reads the channel, so a one-second look after its half
	// second's tween onto the upper body holds the goal about forty frames; a sequence another takes the channel from ends it at
	// once rather than never.
	TEST_F(NpcTransitionWalkTest, AnAnimationGoalLastsAsLongAsItsSequencePlaysOnTheBody)
	{
		// The body's animations play on the pawn's own instance, as in the game.
		appInstallActorLinks();
		const struct
		{
			const char* What;
			UBOOL bTakenOver;
			INT Fewest, Most;
		} Cases[] = {
			{"played out", 0, 35, 50},
			{"taken over", 1, 1, 3},
		};
		for (const auto& Case : Cases)
		{
			AEAIController* C = AddGuard(FVector(150.f + 200.f * Case.bTakenOver, 150.f, 87.5f));
			UEGoal* Default = C->GoalList->Head;
			UEGoal* Play = appNewGoal(GTransientPackage, Manager->Goals);
			Play->GoalName = FName(TEXT("Scripted"));
			Play->GoalType = GOAL_Anim;
			Play->Priority = 60;
			Play->Anim = FName(TEXT("LookAround"));
			GoalAnimRepeatCount(*Play) = 1;
			C->GoalList->InsertGoal(Play);
			USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(C->Pawn->MeshInstance);
			ASSERT_NE(Inst, nullptr);
			INT Frames = 0;
			FLOAT HalfwayShare = -1.f;
			while (C->GoalList->Head != Default && Frames < 120)
			{
				WalkFrame(C);
				if (Case.bTakenOver && Frames == 0) C->Pawn->PlayAnim(NPCANIM_UpperBody, FName(TEXT("Idle")), 1.f, 0.f, 1);
				Inst->UpdateAnimation(GuardDt);
				// Past the tween (fifteen frames), half of the look plays in the next fourteen.
				if (++Frames == 29) HalfwayShare = C->Host->GetPlayedFraction(NPCANIM_UpperBody);
			}
			EXPECT_GE(Frames, Case.Fewest) << Case.What;
			EXPECT_LE(Frames, Case.Most) << Case.What;
			if (!Case.bTakenOver) EXPECT_NEAR(HalfwayShare, 0.5f, 0.15f) << "half the look played after half its time";
		}
	}
}
