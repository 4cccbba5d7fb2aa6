// The NPC transition queue: what each builder queues, how the walk of the queue
// runs blocking and parallel steps, the foot windows, two partners releasing each
// other, and the checks that choose a start, a turn in place or a stop.
#include "PawnAnimFixture.h"

#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/ETransitionController.h"
#include "game/Pawns/NpcTransitions.h"
#include "game/Pawns/PawnAnimChannels.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace
{
	// An owner whose answers are plain fields: a test sets a field before calling the controller
	// and reads back what the controller recorded, such as Started, Cleared, Events or StopFoot.
	// Time stands still unless a test moves it, since nothing here advances Frame.
	struct FTestOwner : FTransitionOwner
	{
		AEPawn* Pawn = nullptr;
		// Starting at 100 keeps the checks away from the first-frame case, which a test reaches by
		// setting 1, and leaves room to place an earlier finish, such as 50 frames back, without
		// going below zero.
		QWORD Frame = 100;
		// Each Update adds this to a running step's time, so the timers in these tests can be
		// counted in updates: 0.25 s is over on the third one, at 0.3 s.
		FLOAT FrameTime = 0.1f;
		// Queued steps are stamped with this id. When it no longer matches at the next Update, the
		// controller aborts its queue, so a test that changes it after queueing is asking for an
		// abort.
		INT GoalId = 7;
		INT Started = 0, Cleared = 0;
		UBOOL bFree = 1;
		// Keyed by the partner's pawn, not by its controller. A pair has to be entered in both
		// owners' maps for either side to find the other; a pawn that is not entered gives a null
		// controller.
		std::map<UObject*, UETransitionController*> Partners;

		AEPawn* GetTransitionPawn() override { return Pawn; }
		QWORD GetFrameCounter() override { return Frame; }
		FLOAT GetFrameTime() override { return FrameTime; }
		INT GetCurrentGoalId() override { return GoalId; }
		void OnTransitionStarted() override { ++Started; }
		void ClearTransitioning() override { ++Cleared; }
		// The place and size asked about are ignored, so a case has room everywhere or nowhere.
		UBOOL IsSpaceFree(const FVector&, const FVector&, const FVector&) override { return bFree; }
		UBOOL bHeldPair = 0;
		UBOOL PatternAllowsHeldPair() override { return bHeldPair; }
		// Passing: the NPC in the way, the pass timer, the path's next point and the switch answers.
		AEPawn* Blocking = nullptr;
		AEPawn* BlockingOfOther = nullptr;
		// Negative means no wait is running. A pass is not tried while this is above zero (the 0.1
		// row), and a refused pass sets it to 0.5, so -1 after a check shows that it was left
		// alone.
		FLOAT PassTimer = -1.f;
		UBOOL bHasNext = 0;
		FVector Next{0.f, 0.f, 0.f};
		UBOOL bCanSwitch = 1;
		std::vector<std::pair<AEPawn*, BYTE>> Events;
		AEPawn* GetBlockingPawn() override { return Blocking; }
		AEPawn* BlockingPawnOf(AEPawn*) override { return BlockingOfOther; }
		void ForgetBlockingPawn() override { Blocking = nullptr; }
		FLOAT GetPassTimer() override { return PassTimer; }
		void SetPassTimer(FLOAT Seconds) override { PassTimer = Seconds; }
		// Out is written even when the answer is no, so the caller has to go by the return value
		// and not by the point.
		UBOOL GetNextPathPoint(FVector& Out) override
		{
			Out = Next;
			return bHasNext;
		}
		UBOOL CanPerformSwitchTransition(AEPawn*) override { return bCanSwitch; }
		void SendEventTo(AEPawn* Other, BYTE Code) override { Events.push_back({Other, Code}); }
		// -1 stands for nothing recorded, since a recorded foot is 0 for the left or 1 for the
		// right.
		INT StopFoot = -1;
		void RecordStopFoot(UBOOL bRight) override { StopFoot = bRight; }
		DWORD Stance = 0;
		TArray<FVector> Path;
		UBOOL bStraight = 1;
		DWORD GetStanceFlags() override { return Stance; }
		void SetStanceFlags(DWORD Flags) override { Stance = Flags; }
		void GetPathAhead(TArray<FVector>& Out) override { Out = Path; }
		// This and BothOnNavMesh share one flag, so a case cannot have a straight way with its
		// ends off the mesh, or the reverse.
		UBOOL StraightOnNavMesh(const FVector&, const FVector&) override { return bStraight; }
		UBOOL BothOnNavMesh(const FVector&, const FVector&) override { return bStraight; }
		// HeadBlend starts at -1 because 0 is a real answer: a timed turn asks for a blend time of
		// 0, which must be told apart from no call at all.
		FLOAT HeadTurn = 0.f, HeadBlend = -1.f;
		FVector LookAt{0.f, 0.f, 0.f};
		void SetHeadTurn(FLOAT Weight, FLOAT BlendTime) override
		{
			HeadTurn = Weight;
			HeadBlend = BlendTime;
		}
		void SetLookTarget(const FVector& Where) override { LookAt = Where; }
		UETransitionController* GetPartnerController(UObject* Partner) override
		{
			const auto It = Partners.find(Partner);
			return It == Partners.end() ? nullptr : It->second;
		}
	};

	// A controller wired to its own owner, pawn and table, where the pawn has no mesh. The
	// controller keeps raw pointers to the Owner and Table members, so a rig must stay where it
	// was built: a copy would share the controller, which would still point into the first rig.
	struct FRig
	{
		FTestOwner Owner;
		AEAIPawn* Pawn = nullptr;
		UETransitionController* C = nullptr;
		// A copy of the NPC table, so a test may rename or blank entries without changing what the
		// next rig starts from.
		FTransitionTable Table = appNpcTransitionTable();

		FRig()
		{
			gametest::GameScriptPackage();
			Pawn = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			// The vertical rule depends on this height: a height difference counts from 1.5 x 40 =
			// 60 units. The radius of 20 is the size a pawn must have again after a swap of
			// places.
			Pawn->CollisionHeight = 40.f;
			Pawn->CollisionRadius = 20.f;
			C = ::ConstructObject<UETransitionController>(UETransitionController::StaticClass(), GTransientPackage);
			Owner.Pawn = Pawn;
			C->Owner = &Owner;
			// The starts have a name, but the pawn has no mesh to play them on. A walking start is
			// therefore chosen and then found not to fit, which is what leads to the turn in
			// place.
			for (INT Side = 0; Side < 2; ++Side)
				for (INT i = 0; i < 4; ++i) Table.Anims.Starts[Side][i] = FName(TEXT("Start"));
			C->Table = &Table;
		}
	};

	// The class found by its name must be the very object StaticClass gives, which shows that it
	// is registered under that name.
	TEST(TransitionControllerTest, IsAnEngineObjectOfTheGamePackage)
	{
		gametest::GameScriptPackage();
		EXPECT_EQ(appGetStaticClass(TEXT("UETransitionController")), UETransitionController::StaticClass());
	}

	// Each builder's record: kind, end type, flags and the fields it fills.
	TEST(TransitionControllerTest, BuildersFillTheirRecords)
	{
		FRig R;
		// A serial other than zero, so the check below shows that it was stamped on the step and
		// not left at a default.
		R.C->TransitionSerial = 3;
		struct FCase
		{
			const char* Name;
			FTransitionStep* (*Build)(UETransitionController&);
			BYTE Kind, EndType;
			DWORD Flags, StepFlags;
		};
		// The order of the rows matters: they are all queued on one controller, and the checks
		// after the loop pick steps 3 and 10 by index. The two animation rows show how the end is
		// chosen: an end position of 1 waits for the animation's end, while 0.99 waits for that
		// position. A start phase of 0.5 sets TSF_SetStartPhase and 0 does not.
		const FCase Cases[] = {
			{"timer wait", [](UETransitionController& C) { return C.QueueStep(TSK_Wait, TET_Timer, 0.5f, 1); }, TSK_Wait, TET_Timer,
				TSF_Blocking, 0},
			{"non-blocking look", [](UETransitionController& C) { return C.QueueLook(1.f, 0); }, TSK_Look, TET_Timer, 0, 0},
			{"blocking look", [](UETransitionController& C) { return C.QueueLook(1.f, 1); }, TSK_Look, TET_Timer, TSF_Blocking, 0},
			{"end of animation", [](UETransitionController& C) { return C.QueueAnimTransition(FVector(0, 3, 0), 14, 1.f, 0.f, 0.15f, 1.f); },
				TSK_AnimTransition, TET_AnimEnd, TSF_Blocking, 0},
			{"animation position", [](UETransitionController& C) { return C.QueueAnimTransition(FVector(0, 3, 0), 10, 0.99f, 0.5f, 0.2f, 1.f); },
				TSK_AnimTransition, TET_AnimPosition, TSF_Blocking | TSF_SetStartPhase, 0},
			{"absolute move without checks", [](UETransitionController& C) { return C.QueueMove(FVector(1, 2, 3), FVector(), 1, 1); },
				TSK_Move, TET_AtOnce, TSF_Blocking, 0x6},
			{"relative move", [](UETransitionController& C) { return C.QueueMove(FVector(1, 2, 3), FVector(), 0, 0); }, TSK_Move,
				TET_AtOnce, TSF_Blocking, 0},
			{"partner point", [](UETransitionController& C) { return C.QueuePartnerPoint(nullptr, 1); }, TSK_PartnerPoint, TET_Partner,
				TSF_Blocking, 0},
			{"reserve", [](UETransitionController& C) { return C.QueueReservation(FVector(), 1); }, TSK_Reservation, TET_AtOnce,
				TSF_Blocking, 0x2},
			{"collision mode 0", [](UETransitionController& C) { return C.QueueCollisionSize(0, 5.f, 40.f); }, TSK_CollisionSize,
				TET_AtOnce, TSF_Blocking, 0},
			{"clear when faded", [](UETransitionController& C) { return C.QueueOverlayFade(2.f, 0.5f, FVector(), 1.f, 2.f, 1); },
				TSK_OverlayFade, TET_AtOnce, TSF_Blocking, 0x1},
		};
		for (const FCase& Case : Cases)
		{
			FTransitionStep* Step = Case.Build(*R.C);
			ASSERT_NE(Step, nullptr) << Case.Name;
			EXPECT_EQ(Step->Kind, Case.Kind) << Case.Name;
			EXPECT_EQ(Step->EndType, Case.EndType) << Case.Name;
			EXPECT_EQ(Step->Flags, Case.Flags) << Case.Name;
			EXPECT_EQ(Step->StepFlags, Case.StepFlags) << Case.Name;
			EXPECT_EQ(Step->Serial, 3) << Case.Name;
			EXPECT_EQ(Step->GoalId, 7) << Case.Name;
		}
		EXPECT_EQ(R.C->Steps.Num(), INT(std::size(Cases)));
		const FTransitionStep& Anim = R.C->Steps(3);
		EXPECT_TRUE(Anim.VectorA.Equals(FVector(0, 1, 0), 1e-6f)) << "the direction is made unit";
		// The start position is minus one frame, -0.1 at this owner's frame time, so the first
		// update brings the fade to 0.
		EXPECT_EQ(R.C->Steps(10).Position, -0.1f) << "an overlay fade starts a frame early";
	}

	// The builder answers null here, so a caller that writes to the returned step must be sure
	// that its sub-kind is not 0.
	TEST(TransitionControllerTest, AnAnimationTransitionOfSubKindZeroQueuesNothing)
	{
		FRig R;
		EXPECT_EQ(R.C->QueueAnimTransition(FVector(1, 0, 0), 0, 1.f, 0.f, 0.1f, 1.f), nullptr);
		EXPECT_EQ(R.C->Steps.Num(), 0);
	}

	// A blocking timer stops the walk: the step after it waits, and the owner must not move the pawn.
	TEST(TransitionControllerTest, AnUnfinishedBlockingStepStopsTheWalk)
	{
		FRig R;
		R.C->QueueStep(TSK_Wait, TET_Timer, 0.25f, 0);
		// This step ends at once when reached, so the moment the override changes shows exactly
		// when the walk got past the timer.
		R.C->QueueBlendTime(0.4f, TET_AtOnce);
		const FVector Dir(1, 0, 0);
		EXPECT_TRUE(R.C->Update(Dir, 1));
		EXPECT_TRUE(R.C->Update(Dir, 1));
		EXPECT_EQ(R.Pawn->BlendTimeOverride, 0.f) << "the blend step has not started behind the timer";
		// Moved on just before the last update, so that 120 in LastFinishedFrame can only come
		// from the frame the queue ended in, not from the one it was queued in, 100.
		R.Owner.Frame = 120;
		// The walk does not stop for the frame when a blocking step ends: the blend step starts
		// and ends in this same call, the queue is empty, and the answer turns false at once.
		EXPECT_FALSE(R.C->Update(Dir, 1)) << "0.25 s of timer ends on the third frame of 0.1 s";
		EXPECT_EQ(R.C->Steps.Num(), 0);
		EXPECT_EQ(R.Pawn->BlendTimeOverride, 0.4f);
		EXPECT_NE(R.Pawn->PawnFlagsB & PAFB_UseBlendOverride, 0u);
		EXPECT_EQ(R.C->LastFinishedFrame, 120);
		EXPECT_EQ(R.Owner.Cleared, 1);
	}

	// QueueStep's wait blocks by default, as the test before this one shows. Adding TSF_Parallel
	// to the returned step is what lets the walk go past it while it still runs.
	TEST(TransitionControllerTest, AParallelStepLetsTheNextOneRun)
	{
		FRig R;
		R.C->QueueStep(TSK_Wait, TET_Timer, 1.f, 0)->Flags |= TSF_Parallel;
		// The end type is a timer of 1 s here, so the blend step stays in the queue after taking
		// effect. After one update of 0.1 s neither step is over, hence the count of two.
		R.C->QueueBlendTime(0.3f, TET_Timer)->Time = 1.f;
		R.C->Update(FVector(1, 0, 0), 1);
		EXPECT_EQ(R.Pawn->BlendTimeOverride, 0.3f);
		EXPECT_EQ(R.C->Steps.Num(), 2);
	}

	// Here the look is queued as blocking, so Update answers true at 0.1 s and 0.2 s and false on
	// the third call, when 0.3 s has passed the 0.25 s asked for.
	TEST(TransitionControllerTest, ABlockingLookEndsOnItsTimer)
	{
		FRig R;
		R.C->QueueLook(0.25f, 1);
		EXPECT_TRUE(R.C->Update(FVector(1, 0, 0), 1));
		EXPECT_TRUE(R.C->Update(FVector(1, 0, 0), 1));
		EXPECT_FALSE(R.C->Update(FVector(1, 0, 0), 1));
		EXPECT_EQ(R.C->Steps.Num(), 0);
	}

	// With no steps, the answer to whether the pawn is held comes from TCF_HoldMovement alone. A
	// swap of places relies on this to keep its pawn held after the last step has gone.
	TEST(TransitionControllerTest, AnEmptyQueueAnswersTheHoldFlag)
	{
		FRig R;
		EXPECT_FALSE(R.C->Update(FVector(1, 0, 0), 1));
		R.C->ControlFlags |= TCF_HoldMovement;
		EXPECT_TRUE(R.C->Update(FVector(1, 0, 0), 1));
		// The updating mark must be gone when Update returns, on the path with an empty queue too.
		EXPECT_EQ(R.C->ControlFlags & TCF_Updating, 0u);
	}

	// The steps carry goal 7 and the owner now answers 8. The collision size waits behind a
	// blocking timer and has never started, yet the abort still applies it: a size step late in a
	// queue is what gives a pawn its full size back.
	TEST(TransitionControllerTest, ANewGoalAbortsTheTransition)
	{
		FRig R;
		R.C->QueueStep(TSK_Wait, TET_Timer, 1.f, 0);
		R.C->QueueCollisionSize(1, 33.f, 44.f);
		R.Owner.GoalId = 8;
		EXPECT_FALSE(R.C->Update(FVector(1, 0, 0), 1));
		EXPECT_EQ(R.C->Steps.Num(), 0);
		EXPECT_EQ(R.Pawn->CollisionRadius, 33.f) << "the abort applies a later collision size so the pawn is not left shrunk";
		EXPECT_EQ(R.Pawn->CollisionHeight, 44.f);
	}

	// A timed turn eases from the start direction to the final one and then lands on it.
	TEST(TransitionControllerTest, ATimedTurnInterpolatesThenLands)
	{
		FRig R;
		R.C->QueueTurn(FVector(0, 1, 0), FVector(1, 0, 0), 0.4f);
		// A quarter turn is 16384 yaw units, and 0.4 s is four frames, so each update adds 4096.
		// The first update shows 0 because the step sets the rotation from its time before that
		// time moves on; the fifth stands at 0.4 s and shows the full turn.
		const INT Expected[] = {0, 4096, 8192, 12288, 16384};
		for (INT i = 0; i < 5; ++i)
		{
			R.C->Update(FVector(0, 1, 0), 1);
			// The mask brings the yaw into one full turn, so a rotation stored with a different
			// number of whole turns still compares equal. The slack of 2 allows for rounding
			// between directions and rotation units.
			EXPECT_NEAR(R.Pawn->Rotation.Yaw & 0xFFFF, Expected[i], 2) << "update " << i;
		}
		EXPECT_EQ(R.C->Steps.Num(), 1) << "the step ends once its time has passed the turn length";
		R.C->Update(FVector(0, 1, 0), 1);
		EXPECT_EQ(R.C->Steps.Num(), 0);
		EXPECT_EQ(R.Pawn->Rotation, FVector(0, 1, 0).Rotation()) << "it lands on the final direction exactly";
	}

	// A relative move is an offset in the pawn's yaw frame from where the root ended.
	TEST(TransitionControllerTest, MovesRelativeToTheRootOrAbsolute)
	{
		struct FCase
		{
			UBOOL bAbsolute;
			FVector Offset, Expected;
		};
		// At yaw 16384 the pawn faces +Y. An offset of 10 ahead from the root at (100, 0, 0)
		// therefore lands on (100, 10, 0), and 10 to its positive side goes along -X, to (90, 0,
		// 5). The absolute row uses neither the root nor the yaw.
		const FCase Cases[] = {
			{0, FVector(10, 0, 0), FVector(100, 10, 0)},
			{0, FVector(0, 10, 5), FVector(90, 0, 5)},
			{1, FVector(7, 8, 9), FVector(7, 8, 9)},
		};
		for (const FCase& Case : Cases)
		{
			FRig R;
			R.Pawn->Rotation = FRotator(0, 16384, 0);
			R.C->RootOffset = FVector(100, 0, 0);
			R.C->QueueMove(Case.Offset, FVector(3, 0, 0), 1, Case.bAbsolute);
			R.C->Update(FVector(1, 0, 0), 1);
			EXPECT_TRUE(R.Pawn->Location.Equals(Case.Expected, 1e-3f)) << Case.Offset.X << " " << Case.Offset.Y;
			EXPECT_EQ(R.Pawn->Velocity, FVector(3, 0, 0));
			EXPECT_EQ(R.Pawn->Rotation, FRotator(0, 16384, 0)) << "the move keeps the rotation";
		}
	}

	// An abort while the animation carries the pawn leaves it at its root bone; a wall there
	// without a reserved place keeps it where it stands.
	TEST(TransitionControllerTest, AnAbortLeavesACarriedPawnAtItsRoot)
	{
		// Both runs have the same bones and the same queue; only the answer about room differs,
		// and nothing has been reserved in either.
		for (const UBOOL bFree : {1, 0})
		{
			pawntest::FPawnRig Rig;
			Rig.Build(AEAIPawn::StaticClass());
			FTestOwner Owner;
			Owner.Pawn = Rig.Pawn;
			Owner.bFree = bFree;
			UETransitionController* C = ::ConstructObject<UETransitionController>(UETransitionController::StaticClass(), GTransientPackage);
			C->Owner = &Owner;
			Rig.Pawn->Location = FVector(100, 0, 50);
			Rig.Owner.Location = Rig.Pawn->Location;
			Rig.PlaceBones({{TEXT("B Pelvis"), FVector(30, 0, -40)}});
			// Physics in root motion mode together with the queued animation step makes this a
			// pawn the animation is carrying when the abort comes.
			Rig.Pawn->Physics = TRANSITION_RootMotionPhysics;
			C->QueueAnimTransition(FVector(1, 0, 0), 11, 1.f, 0.f, 0.2f, 1.f);
			C->Abort(Rig.Pawn);
			EXPECT_EQ(C->Steps.Num(), 0);
			// The pelvis is 30 ahead and 40 below the pawn. The pawn takes the 30 and ends at X =
			// 130, but its height stays at 50 and does not follow the bone down.
			const FVector Expected = bFree ? FVector(130, 0, 50) : FVector(100, 0, 50);
			EXPECT_TRUE(Rig.Pawn->Location.Equals(Expected, 1e-3f)) << "free " << bFree << ": " << Rig.Pawn->Location.X << " "
				<< Rig.Pawn->Location.Y << " " << Rig.Pawn->Location.Z;
		}
	}

	TEST(TransitionControllerTest, FootWindows)
	{
		struct FCase
		{
			INT Row;
			UBOOL bSecond;
			// Q lies a little behind P in each row, as the phase a moment earlier. Across the
			// cycle's end it is left negative, -0.02 and not 0.98, so that P stays the greater of
			// the two. A window counts when the stretch from Q to P enters it: in row 0, 0.60 to
			// 0.68 is short of it, 0.68 to 0.70 enters it, and 0.80 to 0.90 is already past.
			FLOAT P, Q;
			UBOOL bCrossed;
		};
		const FCase Cases[] = {
			{0, 0, 0.70f, 0.68f, 1},  // entering the window
			{0, 0, 0.68f, 0.60f, 0},  // short of it
			{0, 0, 0.90f, 0.80f, 0},  // past it
			{1, 0, 0.97f, 0.93f, 1},  // the window across the cycle's end
			{1, 0, 0.02f, -0.02f, 1}, // wrapped
			{1, 0, 0.50f, 0.45f, 0},
			{2, 1, 0.50f, 0.47f, 1},
			{2, 1, 0.60f, 0.54f, 0},
		};
		for (const FCase& Case : Cases)
			EXPECT_EQ(appFootWindowCrossed(appFootWindow(Case.Row, Case.bSecond), Case.P, Case.Q), Case.bCrossed)
				<< "row " << Case.Row << " p " << Case.P << " q " << Case.Q;
	}

	// Two partners waiting on each other: the second to update releases both in the same frame.
	TEST(TransitionControllerTest, PartnersReleaseEachOther)
	{
		// Each rig's owner must know the other's controller, since the release works from either
		// side.
		FRig A, B;
		A.Owner.Partners[B.Pawn] = B.C;
		B.Owner.Partners[A.Pawn] = A.C;
		A.C->QueuePartnerPoint(B.Pawn, 1);
		A.C->QueueBlendTime(0.5f, TET_AtOnce);
		// B still turns toward A when A reaches the meeting point.
		B.C->QueueStep(TSK_Wait, TET_Timer, 0.05f, 0);
		// The same token as A's point, 1. Two points release each other only when their partners
		// and tokens match.
		B.C->QueuePartnerPoint(A.Pawn, 1);
		B.C->QueueBlendTime(0.6f, TET_AtOnce);
		EXPECT_TRUE(A.C->Update(FVector(1, 0, 0), 4)) << "the first waits for its partner";
		EXPECT_EQ(A.C->Steps.Num(), 2);
		// B's 0.05 s wait ends within this one frame of 0.1 s, so the same call reaches B's
		// meeting point, finds A already waiting there, and finishes both points. It then runs A's
		// queue on as well, so A does not lose a frame until its own next update.
		EXPECT_FALSE(B.C->Update(FVector(0, 1, 0), 2));
		EXPECT_EQ(B.C->Steps.Num(), 0);
		EXPECT_EQ(A.C->Steps.Num(), 0) << "the partner's queue ran on at once";
		EXPECT_EQ(A.Pawn->BlendTimeOverride, 0.5f);
	}

	// Both stand at a meeting point and name each other, but with tokens 0 and 1. Neither moves
	// on, so whoever queues a pair has to give the two sides the same tokens in the same order.
	TEST(TransitionControllerTest, APartnerWithADifferentTokenKeepsWaiting)
	{
		FRig A, B;
		A.Owner.Partners[B.Pawn] = B.C;
		B.Owner.Partners[A.Pawn] = A.C;
		A.C->QueuePartnerPoint(B.Pawn, 0);
		B.C->QueuePartnerPoint(A.Pawn, 1);
		A.C->Update(FVector(1, 0, 0), 1);
		EXPECT_TRUE(B.C->Update(FVector(1, 0, 0), 1));
		EXPECT_EQ(A.C->Steps.Num(), 1);
		EXPECT_EQ(B.C->Steps.Num(), 1);
	}

	// --- The checks ----------------------------------------------------------------------

	// The pawn faces +X at the origin; the destination lies along Direction.
	struct FCheckCase
	{
		const char* Name;
		INT Mode;
		FVector Destination;
		FVector Direction;
		INT MoveType;
		FVector Velocity;
		// Taken away from the owner's frame to give the frame the last transition ended in; 50 is
		// long enough ago not to matter.
		INT FramesSinceStop;
		INT Fired;
	};

	TEST(TransitionControllerTest, TheStartAndTurnChecks)
	{
		// The limits are strict: 20 units do not start a walk and 20.1 do, and a run needs more
		// than 125. Height is left out of the distance below 1.5 x 40 = 60: at 56 up only the 10
		// units along the ground remain, too near to start, while at 60 up the distance is about
		// 60.8 and the start fires.
		const FCheckCase Cases[] = {
			{"twenty units exactly", 0, FVector(20, 0, 0), FVector(1, 0, 0), 1, FVector(), 50, 0},
			{"just beyond twenty", 0, FVector(20.1f, 0, 0), FVector(1, 0, 0), 1, FVector(), 50, 1},
			{"a vertical 1.4 heights is ignored", 0, FVector(10, 0, 56), FVector(1, 0, 0), 1, FVector(), 50, 0},
			{"a vertical 1.5 heights counts", 0, FVector(10, 0, 60), FVector(1, 0, 0), 1, FVector(), 50, 1},
			{"a moving pawn does not start", 0, FVector(100, 0, 0), FVector(1, 0, 0), 1, FVector(4, 0, 0), 50, 0},
			{"a run is no walking start", 0, FVector(100, 0, 0), FVector(1, 0, 0), 7, FVector(), 50, 0},
			{"a running start beyond 125 units", 0, FVector(0, 126, 0), FVector(0, 1, 0), 7, FVector(), 50, 1},
			{"five frames after a stop", 0, FVector(100, 0, 0), FVector(1, 0, 0), 1, FVector(), 5, 0},
			{"six frames after a stop", 0, FVector(100, 0, 0), FVector(1, 0, 0), 1, FVector(), 6, 1},
			{"moving along, off the facing", 1, FVector(0, 100, 0), FVector(0, 1, 0), 1, FVector(), 50, 1},
			{"moving along, on the facing", 1, FVector(100, 1, 0), FVector(1, 0.01f, 0), 1, FVector(), 50, 0},
			{"a destination never turns in place", 0, FVector(10, 0, 0), FVector(0, 1, 0), 1, FVector(), 50, 0},
		};
		for (const FCheckCase& Case : Cases)
		{
			FRig R;
			R.C->LastFinishedKind = 1;
			// With the frame at 100, five frames ago gives 95 and holds the start back; six gives
			// 94 and lets it go.
			R.C->LastFinishedFrame = static_cast<INT>(R.Owner.Frame) - Case.FramesSinceStop;
			R.Pawn->Velocity = Case.Velocity;
			// Set beforehand, so that finding it clear afterwards shows that the check cleared it.
			R.Pawn->AIPawnFlags |= AIPF_NearTarget;
			const INT Got = R.C->CheckForTransition(Case.Mode, Case.Destination, Case.Direction, Case.MoveType, FVector(), 0, 0.f, 0);
			EXPECT_EQ(Got, Case.Fired) << Case.Name;
			EXPECT_EQ(R.C->Steps.Num() > 0, Case.Fired != 0) << Case.Name;
			// The destination is remembered whether or not a transition fires; the next check
			// compares against it to tell a new destination from the one it already knows.
			EXPECT_EQ(R.C->LastLocation, Case.Destination) << Case.Name;
			// (A run short of 125 units marks the target near instead; its own test shows that.)
			if (Case.Mode == 0 && Case.MoveType != 7) EXPECT_EQ(R.Pawn->AIPawnFlags & AIPF_NearTarget, 0u) << "a new destination clears the flag: " << Case.Name;
		}
	}

	// The distance must be greater than 125 to start a run. At 125 exactly nothing is queued and
	// the pawn is marked as near its target. Both distances are exact in floating point, so the
	// plain comparisons hold.
	TEST(TransitionControllerTest, ARunningStartOf125UnitsExactlyMarksTheTargetNear)
	{
		for (const FLOAT Distance : {125.f, 125.5f})
		{
			FRig R;
			const INT Fired = R.C->CheckForTransition(0, FVector(0, Distance, 0), FVector(0, 1, 0), 8, FVector(), 0, 0.f, 0);
			EXPECT_EQ(Fired, Distance > 125.f ? 1 : 0) << Distance;
			EXPECT_EQ((R.Pawn->AIPawnFlags & AIPF_NearTarget) != 0, Distance == 125.f) << Distance;
			if (!Fired) continue;
			// Without a body to play on, the running start comes down to one turn of 0.2 s. Unlike
			// the walking start it blocks movement while it lasts.
			ASSERT_EQ(R.C->Steps.Num(), 1) << "a turn toward the run";
			EXPECT_EQ(R.C->Steps(0).Kind, TSK_Turn);
			EXPECT_EQ(R.C->Steps(0).Amount, 0.2f);
			EXPECT_EQ(R.C->Steps(0).TransitionKind, 1);
			EXPECT_TRUE(R.C->IsBlockingTransition());
		}
	}

	// A start that cannot be placed on the mesh turns on the spot first; both steps run without a mesh.
	TEST(TransitionControllerTest, AStartThatDoesNotFitTurnsInPlace)
	{
		FRig R;
		const FVector Left(0, 1, 0);
		// The destination lies 200 units to the side of a pawn facing +X, well beyond the 20 a
		// walking start needs, so the start is refused for its animation and not for the distance.
		ASSERT_EQ(R.C->CheckForTransition(0, FVector(0, 200, 0), Left, 2, FVector(), 0, 0.f, 0), 1);
		ASSERT_EQ(R.C->Steps.Num(), 2);
		EXPECT_EQ(R.C->Steps(0).Kind, TSK_AnimTransition);
		EXPECT_EQ(R.C->Steps(0).SubKind, 15) << "the move lies on the pawn's positive side";
		EXPECT_TRUE(R.C->Steps(0).VectorB.Equals(Left, 1e-6f));
		EXPECT_EQ(R.C->Steps(1).Kind, TSK_Turn);
		for (INT i = 0; i < R.C->Steps.Num(); ++i) EXPECT_EQ(R.C->Steps(i).TransitionKind, 0);
		// The two steps belong to one transition, so the serial goes up by one and the owner is
		// told of one start.
		EXPECT_EQ(R.C->TransitionSerial, 1);
		EXPECT_FALSE(R.C->IsBlockingTransition()) << "the start lets movement go on";
		EXPECT_EQ(R.Owner.Started, 1);
		// One update is enough for both steps: with no mesh the animation step does not hold the
		// queue, and the turn has no length.
		R.C->Update(Left, 2);
		EXPECT_EQ(R.C->Steps.Num(), 0);
		EXPECT_TRUE(R.Pawn->Rotation.Vector().Equals(Left, 1e-3f)) << "the turn of time 0 applies the final rotation at once";
		EXPECT_EQ(R.C->LastFinishedKind, 0);
	}

	// The destination is one that would start a walk on an idle controller. A running queue is
	// left as it was, with its one step, and a disabled controller queues nothing. The second case
	// needs its own rig because the first one's queue is still busy.
	TEST(TransitionControllerTest, NothingStartsWhileAQueueRunsOrWhenDisabled)
	{
		FRig R;
		R.C->QueueStep(TSK_Wait, TET_Timer, 1.f, 0);
		EXPECT_EQ(R.C->CheckForTransition(0, FVector(200, 0, 0), FVector(1, 0, 0), 1, FVector(), 0, 0.f, 0), 0);
		EXPECT_EQ(R.C->Steps.Num(), 1);
		FRig D;
		D.C->Disabled = 1;
		EXPECT_EQ(D.C->CheckForTransition(0, FVector(200, 0, 0), FVector(1, 0, 0), 1, FVector(), 0, 0.f, 0), 0);
		EXPECT_EQ(D.C->Steps.Num(), 0);
	}

	// On frame 1 there is no earlier destination to compare with, so the check stores this one and
	// its mode, marks the result with 0x2 and fires nothing.
	TEST(TransitionControllerTest, TheFirstFrameOnlyRemembersTheLocation)
	{
		FRig R;
		R.Owner.Frame = 1;
		EXPECT_EQ(R.C->CheckForTransition(1, FVector(200, 0, 0), FVector(1, 0, 0), 1, FVector(), 0, 0.f, 0), 0);
		EXPECT_EQ(R.C->LastLocation, FVector(200, 0, 0));
		EXPECT_EQ(R.C->LastMoveMode, 1);
		EXPECT_NE(R.C->ResultFlags & 0x2, 0u);
	}

	// The stop 66 units ahead: with the walk cycle at its start the right foot fits (d' = 46.82,
	// its window widened by k = 0.375), so the stop fades its overlay in and glides onto the point.
	TEST(TransitionControllerTest, APreciseStopOnTheRightFoot)
	{
		struct FCase
		{
			const char* Name;
			INT Mode, MoveType, E;
			FVector Offset;
			UBOOL bFree;
			UBOOL bFires;
		};
		// The first row is the one that fires, and each of the others changes one thing about it.
		// The widening comes from the distance: k = 46.82 x 0.02 x 0.4 = 0.375. An offset of (66,
		// 10) is about 8.6 degrees off the facing, which is already too much for a stop.
		const FCase Cases[] = {
			{"straight ahead", 0, 1, 1, FVector(66, 0, 0), 1, 1},
			{"no stop asked", 0, 1, 0, FVector(66, 0, 0), 1, 0},
			{"moving along", 1, 1, 1, FVector(66, 0, 0), 1, 0},
			{"a move type without stops", 0, 3, 1, FVector(66, 0, 0), 1, 0},
			{"off the facing", 0, 1, 1, FVector(66, 10, 0), 1, 0},
			{"no room to stop", 0, 1, 1, FVector(66, 0, 0), 0, 0},
		};
		for (const FCase& Case : Cases)
		{
			FRig R;
			R.Owner.bFree = Case.bFree;
			R.Pawn->Velocity = FVector(150, 0, 0);
			// Makes this the destination the controller already knows. Together with the speed it
			// has the check look for a stop and not for a start.
			R.C->LastLocation = FVector(66, 0, 0);
			const INT Fired = R.C->CheckForTransition(Case.Mode, FVector(66, 0, 0), FVector(1, 0, 0), Case.MoveType, Case.Offset,
				Case.E, 0.f, 0);
			EXPECT_EQ(Fired != 0, Case.bFires) << Case.Name;
			if (!Case.bFires)
			{
				EXPECT_EQ(R.C->Steps.Num(), 0) << Case.Name;
				continue;
			}
			// The count is asserted, not just expected, because the lines below index the steps.
			ASSERT_EQ(R.C->Steps.Num(), 3);
			EXPECT_EQ(R.C->Steps(0).Kind, TSK_Overlay);
			EXPECT_EQ(R.C->Steps(1).Kind, TSK_OverlayFade);
			EXPECT_EQ(R.C->Steps(1).Flags & TSF_Blocking, 0u) << "the fade runs beside the glide";
			EXPECT_EQ(R.C->Steps(2).SubKind, 6) << "the short stop on the right foot";
			EXPECT_TRUE(R.C->Steps(2).VectorB.Equals(FVector(66, 0, 0), 1e-4f));
			EXPECT_EQ(R.C->Steps(2).TransitionKind, 4);
			EXPECT_FALSE(R.C->IsBlockingTransition());
		}
	}

	// The phase is moved on by 0.1 before it is compared, and wraps: 0.92 becomes 0.02. The answer
	// is 1 for the right foot, 2 for the left and 0 for no fit. A short distance widens the window
	// by k, while at 80 units k is 0, so 0.30 fits at 40 units and not at 80.
	TEST(TransitionControllerTest, StopFootWindows)
	{
		struct FCase
		{
			FLOAT Phase, DPrime;
			UBOOL bHolding, bRight;
			INT Fits;
		};
		const FCase Cases[] = {
			{0.40f, 80.f, 0, 1, 1},  // shifted 0.5: right foot
			{0.46f, 80.f, 0, 1, 0},  // shifted 0.56: beyond the walk's right window
			{0.46f, 80.f, 1, 1, 1},  // the holding window reaches 0.6
			{0.30f, 80.f, 0, 1, 0},  // shifted 0.4, k 0
			{0.30f, 40.f, 0, 1, 1},  // k = 40 x 0.02 x 0.4 = 0.32 widens it
			{0.92f, 80.f, 0, 0, 2},  // shifted 0.02: left foot
			{0.80f, 80.f, 0, 0, 0},
			{0.80f, 20.f, 0, 0, 2},  // k = 0.16
		};
		for (const FCase& Case : Cases)
			EXPECT_EQ(appStopFootFits(Case.Phase, Case.DPrime, Case.bHolding, Case.bRight), Case.Fits)
				<< "phase " << Case.Phase << " d' " << Case.DPrime;
		// Half a second at 100 frames per cycle-length 1 s: the phase moves half a cycle on.
		EXPECT_NEAR(appPredictStopPhase(50.f, 100.f, 100.f, 0.25f, 10.f, 10.f, 1.f), 0.75f, 1e-5f);
		// 50 units at 100 a second take half a second, half of the 1 s cycle, so 0.25 goes to
		// 0.75. Twice the distance takes a whole cycle: 1.25 is brought back to 0.25, so the
		// result can be compared with the foot windows.
		EXPECT_NEAR(appPredictStopPhase(100.f, 100.f, 100.f, 0.25f, 10.f, 10.f, 1.f), 0.25f, 1e-5f) << "wrapped";
	}

	// The limit is 1.5 x 40 = 60 and counts from 60 itself. At 59 the height is dropped and 9 + 16
	// = 25 remains; at 60 its square, 3600, is added. The result is a squared distance, so callers
	// have to square their limits too.
	TEST(TransitionControllerTest, VerticalRuleOfTheDestinationDistance)
	{
		EXPECT_EQ(appTransitionDistanceSquared(FVector(0, 0, 0), FVector(3, 4, 59), 40.f), 25.f);
		EXPECT_EQ(appTransitionDistanceSquared(FVector(0, 0, 0), FVector(3, 4, 60), 40.f), 25.f + 3600.f);
	}

	// --- Passing another NPC -------------------------------------------------------------

	// Pawn A at the origin walks +X toward B, which stands in its way; B's own controller is a rig too.
	struct FPassRigs
	{
		FRig A, B;
		AController* MindB = nullptr;
		FPassRigs()
		{
			A.Owner.Partners[B.Pawn] = B.C;
			B.Owner.Partners[A.Pawn] = A.C;
			A.Pawn->Velocity = FVector(150, 0, 0);
			// 60 units ahead, inside the 72 within which a pass is tried. The half turn below
			// makes B face A.
			B.Pawn->Location = FVector(60, 0, 0);
			B.Pawn->Rotation = FRotator(0, 32768, 0);
			MindB = ::ConstructObject<AController>(AController::StaticClass(), GTransientPackage);
			B.Pawn->SetAIController(MindB, nullptr);
			A.Owner.Blocking = B.Pawn;
			// The destination is known beforehand and A is already moving, so neither a start nor
			// a stop can fire in place of the pass.
			A.C->LastLocation = FVector(300, 0, 0);
			// Both tables need the pairing animation: the swap is refused when the other NPC has
			// none.
			for (FRig* Rig : {&A, &B}) Rig->Table.Anims.PairAnims[0] = FName(TEXT("Pass"));
		}
		INT Check() { return A.C->CheckForTransition(0, FVector(300, 0, 0), FVector(1, 0, 0), 1, FVector(300, 0, 0), 0, 0.f, 0); }
	};

	// When a pass round the NPC in the way is tried, refused for a while, or turned into a swap of places.
	TEST(TransitionControllerTest, PassingTheNpcInTheWay)
	{
		// NotTried leaves everything as it was. Refused sets the pass timer to 0.5 and sends an
		// event to the other NPC, RetryLater sets the timer but sends nothing, and Swapped fills
		// both queues.
		enum EOutcome { NotTried, Refused, RetryLater, Swapped };
		struct FCase
		{
			const char* Name;
			void (*Arrange)(FPassRigs&);
			EOutcome Outcome;
		};
		// The rows change one thing each about B standing still 60 units ahead. 73 units is just
		// beyond the reach of 72. A next path point at X = 50 comes before B, so the way already
		// bends round it and the pass is put off; at X = 90 it comes after B, so the two still
		// have to swap.
		const FCase Cases[] = {
			{"a still NPC just ahead", [](FPassRigs&) {}, Swapped},
			{"a moving NPC blocked by this one", [](FPassRigs& R) { R.B.Pawn->Velocity = FVector(-100, 0, 0); R.A.Owner.BlockingOfOther = R.A.Pawn; },
				Swapped},
			{"a moving NPC that is not", [](FPassRigs& R) { R.B.Pawn->Velocity = FVector(-100, 0, 0); }, NotTried},
			{"beyond 72 units", [](FPassRigs& R) { R.B.Pawn->Location = FVector(73, 0, 0); }, NotTried},
			{"behind this one's way", [](FPassRigs& R) { R.A.Pawn->Velocity = FVector(-150, 0, 0); }, NotTried},
			{"the pass timer still runs", [](FPassRigs& R) { R.A.Owner.PassTimer = 0.1f; }, NotTried},
			{"moving along", [](FPassRigs&) {}, NotTried},
			{"the way bends round it here", [](FPassRigs& R) { R.A.Owner.bHasNext = 1; R.A.Owner.Next = FVector(50, 10, 0); }, RetryLater},
			{"the way bends beyond it", [](FPassRigs& R) { R.A.Owner.bHasNext = 1; R.A.Owner.Next = FVector(90, 10, 0); }, Swapped},
			{"just swapped with it", [](FPassRigs& R) { R.A.Pawn->PairPartner = R.B.Pawn; R.A.Pawn->PairTimer = 1.f; }, Refused},
			{"either may not switch now", [](FPassRigs& R) { R.A.Owner.bCanSwitch = 0; }, Refused},
			{"the other has no pairing animation", [](FPassRigs& R) { R.B.Table.Anims.PairAnims[0] = FName(NAME_None); }, Refused},
		};
		for (const FCase& Case : Cases)
		{
			FPassRigs R;
			Case.Arrange(R);
			// This row is picked out by its name, because it needs a different call and not a
			// different arrangement. Renaming the row means changing this string too.
			const UBOOL bAlong = std::string(Case.Name) == "moving along";
			const INT Fired = bAlong ? R.A.C->CheckForTransition(1, R.A.Pawn->Location, FVector(1, 0, 0), 1, FVector(), 0, 0.f, 0) : R.Check();
			EXPECT_EQ(Fired != 0, Case.Outcome == Swapped) << Case.Name;
			EXPECT_EQ(R.A.Owner.PassTimer, Case.Outcome == Refused || Case.Outcome == RetryLater ? 0.5f : (bAlong || Case.Outcome != NotTried ? -1.f : R.A.Owner.PassTimer))
				<< Case.Name;
			EXPECT_EQ(R.A.Owner.Events.size(), Case.Outcome == Refused ? 1u : 0u) << Case.Name;
			if (Case.Outcome == Refused) EXPECT_EQ(R.A.Owner.Events[0], std::make_pair(static_cast<AEPawn*>(R.B.Pawn), BYTE(158))) << Case.Name;
			if (Case.Outcome != Swapped)
			{
				EXPECT_EQ(R.A.C->Steps.Num() + R.B.C->Steps.Num(), 0) << Case.Name;
				continue;
			}
			// The order both queues must have. The collision size and the reservation are set
			// before the pairing animation and put back after it, and a meeting point on each side
			// of the animation keeps the two in step. If one queue lacked a point, the other pawn
			// would wait at its own.
			const BYTE Kinds[] = {TSK_Turn, TSK_PartnerPoint, TSK_CollisionSize, TSK_Reservation, TSK_AnimTransition, TSK_PartnerPoint,
				TSK_Reservation, TSK_CollisionSize, TSK_Move};
			for (FRig* Rig : {&R.A, &R.B})
			{
				ASSERT_EQ(Rig->C->Steps.Num(), INT(std::size(Kinds))) << Case.Name;
				for (INT i = 0; i < Rig->C->Steps.Num(); ++i)
				{
					EXPECT_EQ(Rig->C->Steps(i).Kind, Kinds[i]) << Case.Name << " step " << i;
					EXPECT_EQ(Rig->C->Steps(i).TransitionKind, 6) << Case.Name << " step " << i;
				}
				EXPECT_NE(Rig->C->ControlFlags & TCF_HoldMovement, 0u) << "both are held through the swap";
				// Running on both pawns, this keeps them from swapping straight back: a partner
				// whose timer still runs is refused, as the "just swapped" row shows.
				EXPECT_EQ(Rig->Pawn->PairTimer, 5.f);
			}
			EXPECT_EQ(R.A.Pawn->PairPartner, R.B.Pawn);
			EXPECT_EQ(R.B.Pawn->PairPartner, R.A.Pawn);
			EXPECT_EQ(R.A.Owner.Blocking, nullptr) << "the NPC in the way is forgotten";
			// The last step takes each pawn to where the other stands now, one unit higher.
			// Nothing has been updated yet, so the pawns' locations are still the ones the swap
			// was built from.
			EXPECT_TRUE(R.A.C->Steps(8).VectorB.Equals(R.B.Pawn->Location + FVector(0, 0, 1), 1e-4f)) << Case.Name;
			EXPECT_TRUE(R.B.C->Steps(8).VectorB.Equals(R.A.Pawn->Location + FVector(0, 0, 1), 1e-4f)) << Case.Name;
		}
	}

	// Played out, the swap takes each to the other's place through the two meeting points,
	// and each is back at its own size after.
	// Which pairing a swap plays and how fast: a hurried walk or a pattern in a hurry takes the fast one
	// at 1.5, a pawn holding its weapon takes it at the normal pace only when its pattern agrees.
	TEST(TransitionControllerTest, TheSwapsPairingAnimationAndRate)
	{
		struct FCase
		{
			const char* Name;
			INT MoveType;
			UBOOL bHolding, bAgrees;
			const TCHAR* Anim;
			FLOAT Rate;
		};
		// The move type is looked at first: 7 and 8 take the fast pairing at 1.5 whatever is in
		// the hands. For a walk the fast one needs both a held weapon and the pattern's agreement,
		// and then plays at 1; with just one of the two the plain pairing is used.
		const FCase Cases[] = {
			{"a walk", 1, 0, 0, TEXT("Pass"), 1.f},
			{"a run", 7, 0, 0, TEXT("PassFast"), 1.5f},
			{"a hurried run while holding", 8, 1, 1, TEXT("PassFast"), 1.5f},
			{"holding, the pattern agrees", 1, 1, 1, TEXT("PassFast"), 1.f},
			{"holding, the pattern does not", 1, 1, 0, TEXT("Pass"), 1.f},
			{"not holding, the pattern agrees", 1, 0, 1, TEXT("Pass"), 1.f},
		};
		for (const FCase& Case : Cases)
		{
			FPassRigs R;
			for (FRig* Rig : {&R.A, &R.B}) Rig->Table.Anims.PairAnims[1] = FName(TEXT("PassFast"));
			AActor* Weapon = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			R.A.Pawn->PrimaryWeapon = Weapon;
			// Holding means that the thing in the hand is the primary weapon. With the hand empty
			// the pawn still owns the weapon but does not count as holding it.
			R.A.Pawn->HandItem = Case.bHolding ? Weapon : nullptr;
			R.A.Owner.bHeldPair = Case.bAgrees;
			UETransitionController& C = *R.A.C;
			appNpcQueueSwap(*R.A.Pawn, C, *R.B.Pawn, R.B.Pawn->Location, Case.MoveType);
			const FTransitionStep* Pairing = nullptr;
			for (const FTransitionStep& S : C.Steps)
				if (S.Kind == TSK_AnimTransition && S.SubKind == 20) Pairing = &S;
			ASSERT_TRUE(Pairing) << Case.Name;
			EXPECT_FLOAT_EQ(Pairing->Rate, Case.Rate) << Case.Name;
			FLOAT Rate = 0.f;
			// The name and rate are asked for again directly, so the queued step and the function
			// that chooses the animation are both held to the same table.
			EXPECT_EQ(appNpcPairingAnim(*R.A.Pawn, *R.B.Pawn, C, Case.MoveType, Rate), FName(Case.Anim)) << Case.Name;
			EXPECT_FLOAT_EQ(Rate, Case.Rate) << Case.Name;
		}
	}

	TEST(TransitionControllerTest, ASwapOfPlacesPlaysOutWithBothPartners)
	{
		FPassRigs R;
		ASSERT_NE(R.Check(), 0);
		// Kept before the first update, since both pawns have moved by the time the places are
		// compared.
		const FVector WhereA = R.A.Pawn->Location, WhereB = R.B.Pawn->Location;
		INT Frames = 0;
		// The limit of 20 frames turns two partners stuck waiting for each other into a failed
		// check and not an endless loop.
		for (; Frames < 20 && (R.A.C->IsTransitioning() || R.B.C->IsTransitioning()); ++Frames)
		{
			// A goes first each frame, so it is often the one waiting at a meeting point, and B's
			// update then releases them both.
			R.A.C->Update(FVector(1, 0, 0), 1);
			R.B.C->Update(FVector(-1, 0, 0), 1);
		}
		EXPECT_LT(Frames, 20);
		EXPECT_TRUE(R.A.Pawn->Location.Equals(WhereB + FVector(0, 0, 1), 1e-3f));
		EXPECT_TRUE(R.B.Pawn->Location.Equals(WhereA + FVector(0, 0, 1), 1e-3f));
		EXPECT_EQ(R.A.Pawn->CollisionRadius, 20.f);
		EXPECT_EQ(R.B.Pawn->CollisionRadius, 20.f);
		// The swap holds each through the frame it ends in; the next question clears it.
		EXPECT_TRUE(R.A.C->Update(FVector(1, 0, 0), 1));
		R.A.C->CheckForTransition(1, R.A.Pawn->Location, FVector(1, 0, 0), 1, FVector(), 0, 0.f, 0);
		EXPECT_FALSE(R.A.C->Update(FVector(1, 0, 0), 1));
	}

	// The walking stop's variants: the short stop asked for (F) keeps its foot and plays no glide of
	// its own; a start's overlay still fading keeps a walk from stopping over it; a sneak
	// while holding stops the long way.
	TEST(TransitionControllerTest, TheWalkingStopsVariants)
	{
		struct FCase
		{
			const char* Name;
			INT MoveType;
			FLOAT Distance;
			INT F;
			UBOOL bHolding;
			const TCHAR* FadingOverlay; // none: no overlay fading
			INT Steps;                  // 0: the check does not fire
			BYTE GlideSubKind;
		};
		// At 66 units a walk stops on the right foot with three steps. Asking for the short stop
		// drops the glide and leaves two. The overlay rows show that a walk is held back by the
		// start's own overlay and not by another one, and that a patrol is not held back at all.
		// At 80 units a sneak finds a foot only with the long stop, which needs a held weapon.
		const FCase Cases[] = {
			{"the short stop on the right foot", 1, 66.f, 0, 0, nullptr, 3, 6},
			{"asked for short: no glide", 1, 52.f, 0 + 1, 0, nullptr, 2, 0},
			{"while the start's overlay fades", 1, 66.f, 0, 0, TEXT("StartOverlay"), 0, 0},
			{"while another overlay fades", 1, 66.f, 0, 0, TEXT("OtherOverlay"), 3, 6},
			{"a patrol is not kept by the overlay", 2, 66.f, 0, 0, TEXT("StartOverlay"), 3, 6},
			{"a sneak while holding stops long", 5, 80.f, 0, 1, nullptr, 3, 19},
			{"a sneak not holding, short at 80 fits no foot", 5, 80.f, 0, 0, nullptr, 0, 0},
		};
		for (const FCase& Case : Cases)
		{
			FRig R;
			R.Table.Anims.StartOverlays[0] = FName(TEXT("StartOverlay"));
			R.Pawn->Velocity = FVector(150, 0, 0);
			if (Case.bHolding)
			{
				AActor* Gun = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
				R.Pawn->PrimaryWeapon = R.Pawn->HandItem = Gun;
			}
			if (Case.FadingOverlay)
			{
				// The flag says that an overlay is fading and the name says which one; the check
				// needs both, as the row with another overlay shows.
				R.Pawn->PawnFlagsB |= PAFB_OverlayFading;
				R.Pawn->OverlayAnim = FName(Case.FadingOverlay);
			}
			const FVector Stop(Case.Distance, 0, 0);
			R.C->LastLocation = Stop;
			const INT Fired = R.C->CheckForTransition(0, Stop, FVector(1, 0, 0), Case.MoveType, Stop, 1, 0.f, Case.F);
			EXPECT_EQ(Fired != 0, Case.Steps != 0) << Case.Name;
			ASSERT_EQ(R.C->Steps.Num(), Case.Steps) << Case.Name;
			// The foot is recorded just for a stop that was asked for short: 1 is the right foot,
			// and -1 shows that the owner was not told of one.
			EXPECT_EQ(R.Owner.StopFoot, Case.F ? 1 : -1) << Case.Name;
			if (!Case.Steps) continue;
			EXPECT_EQ(R.C->Steps(1).Kind, TSK_OverlayFade) << Case.Name;
			EXPECT_EQ((R.C->Steps(1).StepFlags & 0x1) != 0, Case.F == 0) << Case.Name << ": an asked-for stop keeps its overlay";
			if (Case.GlideSubKind) EXPECT_EQ(R.C->Steps(2).SubKind, Case.GlideSubKind) << Case.Name;
		}
	}

	// The stop while holding: its foot is found on a body walking its cycle, from 70 to 140
	// units; it fades the holding stop in at its own speed, glides and squares the pawn up.
	TEST(TransitionControllerTest, TheStopWhileHolding)
	{
		struct FCase
		{
			const char* Name;
			INT MoveType, Mode;
			UBOOL bHolding;
			UBOOL bFires;
		};
		const FCase Cases[] = {
			{"jogging, holding", 7, 0, 1, 1},
			{"running, holding", 8, 0, 1, 1},
			{"jogging, hands free", 7, 0, 0, 0},
			{"walking, holding", 3, 0, 1, 0},
			{"moving along", 7, 1, 1, 0},
		};
		for (const FCase& Case : Cases)
		{
			pawntest::FPawnRig Body;
			Body.Build(AEAIPawn::StaticClass());
			FRig R;
			AEAIPawn* P = static_cast<AEAIPawn*>(Body.Pawn);
			P->CollisionHeight = 40.f;
			P->CollisionRadius = 20.f;
			// The controller now works on the pawn with a body; the rig's own pawn, which has no
			// mesh, is left aside.
			R.Owner.Pawn = P;
			P->LocomotionParams[0].Speed = P->LocomotionParams[1].Speed = 300.f;
			P->Velocity = FVector(300, 0, 0);
			FPawnAnimChannels(Body.Inst).Play(0, FName(TEXT("Walk")), 1.f, 0.f, 1);
			if (Case.bHolding) P->PrimaryWeapon = P->HandItem = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			INT Fired = 0, Outside = 0;
			// Whether a foot fits depends on the distance as well as on the phase, and the phase
			// stands still here. The sweep in half units therefore asks for at least one fit and
			// for none outside the range, without fixing the exact distances.
			for (FLOAT D = 50.f; D <= 160.f; D += 0.5f)
			{
				const FVector Stop(D, 0, 0);
				// A queue that still has steps refuses any new transition, so the result of the
				// distance before must go first.
				R.C->Steps.Empty();
				R.C->LastLocation = Stop;
				if (!R.C->CheckForTransition(Case.Mode, Stop, FVector(1, 0, 0), Case.MoveType, Stop, 1, 0.f, 0)) continue;
				++Fired;
				Outside += !(D > 70.f && D < 140.f);
				ASSERT_EQ(R.C->Steps.Num(), 4) << Case.Name << " at " << D;
				const FTransitionStep& Fade = R.C->Steps(1);
				const FTransitionStep& Glide = R.C->Steps(2);
				EXPECT_EQ(R.C->Steps(0).Tween, 88.3f) << "the holding stop's speed";
				EXPECT_EQ(Fade.Flags & TSF_Blocking, 0u);
				EXPECT_EQ(Glide.SubKind, Fade.LastPosition == 35.85f ? 8 : 7) << "the right foot's glide goes with its fade distance";
				EXPECT_TRUE(Fade.LastPosition == 35.85f || Fade.LastPosition == 32.85f);
				EXPECT_TRUE(Glide.VectorB.Equals(Stop, 1e-4f));
				EXPECT_EQ(R.C->Steps(3).Kind, TSK_Turn);
				EXPECT_EQ(R.C->Steps(3).Amount, 0.f) << "squared up at once";
			}
			EXPECT_EQ(Fired > 0, Case.bFires) << Case.Name;
			EXPECT_EQ(Outside, 0) << Case.Name << ": only between 70 and 140 units";
		}
	}

	// A rig whose pawn has a body walking its cycle (the base set and the named extra sequences).
	struct FBodyRig
	{
		pawntest::FPawnRig Body;
		FRig R;
		AEAIPawn* Pawn = nullptr;
		// Extra sequences carry the root from the origin to RootTravel over their length.
		explicit FBodyRig(std::vector<pawntest::FSeqSpec> Extra = {}, const FVector& RootTravel = FVector(80, 0, 0))
		{
			std::vector<pawntest::FSeqSpec> Specs = pawntest::DefaultSpecs();
			Specs.insert(Specs.end(), Extra.begin(), Extra.end());
			Body.Build(AEAIPawn::StaticClass(), Specs);
			UMeshAnimation* Set = Body.Set;
			// Each sequence gets a motion of its own, in the same order. The test on the count
			// below leaves the base sequences' motions empty, so the root travels only in the
			// extra ones.
			while (Set->Motions.Num() < Set->Sequences.Num())
			{
				FMotionChunk& M = Set->Motions(Set->Motions.AddZeroed());
				// The array gives zeroed memory, so the constructor is run in place to give the
				// motion its proper starting values.
				new (&M) FMotionChunk();
				if (Set->Motions.Num() <= INT(pawntest::DefaultSpecs().size())) continue;
				const FQuaternion Still(0, 0, 0, 1);
				M.TrackTime = 10.f;
				M.Flags = TRACK_PosFloat;
				// One track with two keys: the root stands at the origin in frame 0 and at
				// RootTravel in frame 9, without turning. With the default travel a start
				// therefore ends 80 units ahead, the point TheDirectionalStart expects to be
				// reserved.
				M.AnimTracks.AddItem(animtest::MakeTrack({{0, Still, FVector(0, 0, 0)}, {9, Still, RootTravel}}, TRACK_PosFloat));
			}
			Body.Inst->MeshToWorld = FCoords(Body.Pawn->Location);
			Pawn = static_cast<AEAIPawn*>(Body.Pawn);
			Pawn->CollisionHeight = 40.f;
			Pawn->CollisionRadius = 20.f;
			R.Owner.Pawn = Pawn;
			FPawnAnimChannels(Body.Inst).Play(0, FName(TEXT("Walk")), 1.f, 0.f, 1);
			// Done last, because it works from the pawn, whose set must already have the extra
			// sequences and their motions.
			appBuildNpcTransitionTable(*Pawn, R.Table);
		}
		void At(FLOAT Phase) { FPawnAnimChannels(Body.Inst).SetFrame(0, Phase); }
	};

	// When the stance switch fits: asked for, at the cycle's change-over, with a straight way ahead
	// and room; and what it queues.
	TEST(TransitionControllerTest, TheStanceSwitch)
	{
		struct FCase
		{
			const char* Name;
			DWORD Stance;
			FLOAT Phase;
			INT MoveType, F;
			std::vector<FVector> Path;
			UBOOL bFree;
			BYTE SubKind; // 0: the check does not fire
			FLOAT StartPhase;
		};
		// Stance 0x1 asks for a switch and 0x4 says that the alternate stance is on, so 0x5 asks
		// to leave it. Going in fits near the cycle's start, going out at 0.6 but not at 0.7. The
		// path rows refuse a point 300 ahead, one at (500, 200), about 22 degrees off, and a bend
		// at 300, but accept a sideways drift of 10 units by 450.
		const FCase Cases[] = {
			{"asked, at the cycle's start", 0x1, 0.05f, 4, 0, {}, 1, 12, 0.52f},
			{"mid-cycle", 0x1, 0.5f, 4, 0, {}, 1, 0, 0.f},
			{"not asked", 0x0, 0.05f, 4, 0, {}, 1, 0, 0.f},
			{"walking", 0x1, 0.05f, 1, 0, {}, 1, 0, 0.f},
			{"a short stop asked", 0x1, 0.05f, 4, 1, {}, 1, 0, 0.f},
			{"sprinting", 0x1, 0.99f, 14, 0, {}, 1, 12, 0.5f},
			{"back out of the alternate stance", 0x5, 0.6f, 4, 0, {}, 1, 13, 0.f},
			{"out, sprinting", 0x5, 0.6f, 14, 0, {}, 1, 13, 0.1f},
			{"out, but past its window", 0x5, 0.7f, 4, 0, {}, 1, 0, 0.f},
			{"no room ahead", 0x1, 0.05f, 4, 0, {}, 0, 0, 0.f},
			{"the next point near", 0x1, 0.05f, 4, 0, {FVector(300, 0, 0)}, 1, 0, 0.f},
			{"the next point far", 0x1, 0.05f, 4, 0, {FVector(500, 0, 0)}, 1, 12, 0.52f},
			{"the next point off the facing", 0x1, 0.05f, 4, 0, {FVector(500, 200, 0)}, 1, 0, 0.f},
			{"a bend within the switch's length", 0x1, 0.05f, 4, 0, {FVector(200, 0, 0), FVector(300, 100, 0), FVector(600, 100, 0)}, 1, 0, 0.f},
			{"a straight way", 0x1, 0.05f, 4, 0, {FVector(200, 0, 0), FVector(450, 10, 0), FVector(600, 10, 0)}, 1, 12, 0.52f},
		};
		for (const FCase& Case : Cases)
		{
			FBodyRig B;
			B.At(Case.Phase);
			B.R.Owner.Stance = Case.Stance;
			B.R.Owner.bFree = Case.bFree;
			for (const FVector& P : Case.Path) B.R.Owner.Path.AddItem(P);
			B.Pawn->Velocity = FVector(300, 0, 0);
			B.R.C->LastLocation = FVector(600, 0, 0);
			const INT Fired = B.R.C->CheckForTransition(0, FVector(600, 0, 0), FVector(1, 0, 0), Case.MoveType, FVector(), 0, 0.f, Case.F);
			EXPECT_EQ(Fired != 0, Case.SubKind != 0) << Case.Name;
			if (!Case.SubKind)
			{
				EXPECT_EQ(B.R.C->Steps.Num(), 0) << Case.Name;
				continue;
			}
			ASSERT_EQ(B.R.C->Steps.Num(), 2) << Case.Name;
			const FTransitionStep& Switch = B.R.C->Steps(0);
			EXPECT_EQ(Switch.SubKind, Case.SubKind) << Case.Name;
			EXPECT_EQ(Switch.Amount, Case.StartPhase) << Case.Name;
			// QueueAnimTransition leaves this flag off for a start phase of 0, so the switch has
			// to set it itself. Without it the row that starts at 0 would not have its phase set.
			EXPECT_NE(Switch.Flags & TSF_SetStartPhase, 0u) << Case.Name << ": the start phase is set even when it is 0";
			EXPECT_EQ(Switch.TransitionKind, 2) << Case.Name;
			EXPECT_EQ(B.R.C->Steps(1).Kind, TSK_BlendTime) << Case.Name;
			EXPECT_TRUE(B.R.C->IsTransitioning());
			EXPECT_FALSE(B.R.C->IsBlockingTransition()) << Case.Name << ": the walk goes on beside the switch";
			// Played, the switch takes the pawn into (or out of) its alternate stance and the request is met.
			B.R.C->Update(FVector(1, 0, 0), Case.MoveType);
			// Going in turns 0x1 into 0x4 and going out turns 0x5 into 0: the request bit is
			// cleared either way, so the same request does not switch the pawn back again.
			EXPECT_EQ(B.R.Owner.Stance, Case.SubKind == 12 ? 0x4u : 0x0u) << Case.Name;
		}
	}

	// The running start: with its end on the mesh and room, the head and then the body lead the
	// turn, and only a holding pawn plays its start; without room it only turns.
	TEST(TransitionControllerTest, TheRunningStart)
	{
		struct FCase
		{
			const char* Name;
			FVector Direction;
			UBOOL bStraight, bHolding;
			INT MoveType;
			std::vector<BYTE> Kinds;
		};
		const FCase Cases[] = {
			{"straight on", FVector(1, 0, 0), 1, 0, 7, {TSK_AnimTransition, TSK_BlendTime}},
			{"a wide turn", FVector(0, 1, 0), 1, 0, 7, {TSK_AnimTransition, TSK_Turn, TSK_BlendTime}},
			{"holding, jogging", FVector(0, 1, 0), 1, 1, 7,
				{TSK_Reservation, TSK_AnimTransition, TSK_Turn, TSK_AnimTransition, TSK_BlendTime, TSK_Reservation, TSK_Overlay}},
			{"holding, running", FVector(0, 1, 0), 1, 1, 8,
				{TSK_Reservation, TSK_AnimTransition, TSK_Turn, TSK_AnimTransition, TSK_BlendTime, TSK_Reservation}},
			{"its end off the mesh", FVector(0, 1, 0), 0, 0, 7, {TSK_Turn}},
		};
		for (const FCase& Case : Cases)
		{
			FBodyRig B({{TEXT("RunStBgFd0"), 10, 10.f}});
			B.R.Owner.bStraight = Case.bStraight;
			if (Case.bHolding) B.Pawn->PrimaryWeapon = B.Pawn->HandItem = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			// 400 units is well past the 125 that a running start needs.
			const FVector To = Case.Direction * 400.f;
			ASSERT_EQ(B.R.C->CheckForTransition(0, To, Case.Direction, Case.MoveType, FVector(), 0, 0.f, 0), 1) << Case.Name;
			ASSERT_EQ(B.R.C->Steps.Num(), INT(Case.Kinds.size())) << Case.Name;
			for (INT i = 0; i < B.R.C->Steps.Num(); ++i) EXPECT_EQ(B.R.C->Steps(i).Kind, Case.Kinds[i]) << Case.Name << " step " << i;
			EXPECT_TRUE(B.R.C->IsBlockingTransition()) << Case.Name;
			if (!Case.bStraight) continue;
			// A holding pawn reserves its place first, which moves the head and body steps one
			// further down the queue.
			const FTransitionStep& Head = B.R.C->Steps(Case.bHolding ? 1 : 0);
			EXPECT_EQ(Head.SubKind, 9);
			EXPECT_EQ(Head.EndType, TET_Timer) << "the head turn is timed";
			EXPECT_EQ(Head.Time, 0.2f);
			// The pawn that runs straight on has two steps and no body turn to look at.
			if (Case.Kinds.size() < 3) continue;
			// A quarter turn: t = clamp((pi/2 - pi/4) x 0.127, 0.2, 0.3) = 0.2, the body halfway round in 0.17 s.
			const FTransitionStep& Body = B.R.C->Steps(Case.bHolding ? 2 : 1);
			EXPECT_NEAR(Body.Amount, 0.17f, 1e-5f);
			EXPECT_NE(Body.Flags & TSF_Parallel, 0u);
			// Halfway between the facing +X and the way +Y, so the body turns 45 degrees in this
			// step. It is parallel, so the steps after it run while the body still turns.
			EXPECT_TRUE(Body.VectorA.Equals(FVector(1, 1, 0).SafeNormal(), 1e-4f));
			if (Case.bHolding) EXPECT_EQ(B.R.C->Steps(3).EndType, TET_AnimPosition) << "the holding start ends as its tween-in does";
		}
	}

	// The directional start from standing, where its end lies short of the destination on the mesh:
	// it waits for a foot, plays with its end reserved, steps to its offset, and the walk's upper
	// body comes in from the start's pose for the walking kinds and the sprint.
	TEST(TransitionControllerTest, TheDirectionalStart)
	{
		struct FCase
		{
			const char* Name;
			INT MoveType;
			FLOAT OverlayPhase; // 0: no overlay
		};
		// A patrol queues the same start but brings in no overlay, so its list is one step
		// shorter. The sprint uses an upper body sequence and a phase of its own.
		const FCase Cases[] = {{"walking", 1, 0.474f}, {"patrolling", 2, 0.f}, {"sneaking", 5, 0.474f}, {"sprinting", 14, 0.469f}};
		for (const FCase& Case : Cases)
		{
			FBodyRig B({{TEXT("WalkStBgFd0"), 10, 10.f}, {TEXT("WalkStBgLt1"), 10, 10.f}, {TEXT("WalkStBgRt1"), 10, 10.f},
				{TEXT("WalkStNmUp0"), 10, 10.f}, {TEXT("SprintStNmUp0"), 10, 10.f}});
			appBuildNpcTransitionTable(*B.Pawn, B.R.Table);
			// The start's own travel of 80 units ends well short of this, so it fits before the
			// destination.
			const FVector To(400, 0, 0);
			ASSERT_EQ(B.R.C->CheckForTransition(0, To, FVector(1, 0, 0), Case.MoveType, FVector(), 0, 0.f, 0), 1) << Case.Name;
			std::vector<BYTE> Kinds = {TSK_Wait, TSK_Reservation, TSK_AnimTransition, TSK_Reservation, TSK_Move, TSK_BlendTime};
			if (Case.OverlayPhase > 0.f) Kinds.push_back(TSK_Overlay);
			ASSERT_EQ(B.R.C->Steps.Num(), INT(Kinds.size())) << Case.Name;
			for (INT i = 0; i < B.R.C->Steps.Num(); ++i) EXPECT_EQ(B.R.C->Steps(i).Kind, Kinds[i]) << Case.Name << " step " << i;
			EXPECT_EQ(B.R.C->Steps(0).EndType, TET_FirstFoot) << Case.Name;
			// The pawn stands at the origin facing +X, so the root's travel of (80, 0, 0) is also
			// the place in the world.
			EXPECT_TRUE(B.R.C->Steps(1).VectorA.Equals(FVector(80, 0, 0), 1e-2f)) << Case.Name << ": the start's end is reserved";
			if (Case.OverlayPhase == 0.f) continue;
			const FTransitionStep& Overlay = B.R.C->Steps(6);
			EXPECT_EQ(Overlay.AnimName, FName(Case.MoveType == 14 ? TEXT("SprintStNmUp0") : TEXT("WalkStNmUp0"))) << Case.Name;
			EXPECT_EQ(Overlay.LastPosition, Case.OverlayPhase) << Case.Name;
			EXPECT_EQ(Overlay.Time, 1.2f) << Case.Name;
			EXPECT_NE(Overlay.StepFlags & 0x2, 0u) << Case.Name << ": it ends on its target";
		}
	}

	// A look turns the head toward the way the pawn goes, by its angle from the facing (a quarter
	// turn at most) to that side, and looks far along it; a timed turn looks where it turns to, at once.
	TEST(TransitionControllerTest, ALookTurnsTheHeadTowardTheWay)
	{
		struct FCase
		{
			const char* Name;
			BYTE Kind;
			FVector Way;
			FLOAT Turn, Blend;
		};
		// The weight is the angle divided by a quarter turn, positive to the left: 45 degrees
		// gives 0.5, and anything beyond 90 stays at 1. The way straight behind has a trace of +Y,
		// 0.001, to settle which side the head turns to.
		const FCase Cases[] = {
			{"a look to the left", TSK_Look, FVector(0, 1, 0), 1.f, 0.3f},
			{"a look to the right", TSK_Look, FVector(0, -1, 0), -1.f, 0.3f},
			{"a look half left", TSK_Look, FVector(1, 1, 0), 0.5f, 0.3f},
			{"a look behind is a quarter turn", TSK_Look, FVector(-1, 0.001f, 0), 1.f, 0.3f},
			{"a timed turn looks where it turns", TSK_Turn, FVector(0, 1, 0), 1.f, 0.f},
		};
		for (const FCase& Case : Cases)
		{
			FRig R;
			R.Pawn->BaseEyeHeight = 30.f;
			if (Case.Kind == TSK_Look)
			{
				R.C->QueueLook(1.f, 1);
				// A look has no direction of its own and follows the one given to Update, while
				// the turn below is updated with +X and still looks toward its own target.
				R.C->Update(Case.Way, 1);
			}
			else
			{
				R.C->QueueTurn(Case.Way, FVector(1, 0, 0), 1.f);
				R.C->Update(FVector(1, 0, 0), 1);
			}
			EXPECT_NEAR(R.Owner.HeadTurn, Case.Turn, 1e-3f) << Case.Name;
			EXPECT_EQ(R.Owner.HeadBlend, Case.Blend) << Case.Name;
			// The target lies 2000 units along the way from the pawn's eyes, 30 above its
			// location. The way is made unit first, so the (1, 1, 0) row looks no farther than the
			// others.
			EXPECT_TRUE(R.Owner.LookAt.Equals(FVector(0, 0, 30) + Case.Way.SafeNormal() * 2000.f, 0.5f)) << Case.Name;
		}
	}
}
