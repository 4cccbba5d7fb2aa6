// Pawn reach tests, steering helpers, postures and the trace cache on the fake level.
#include "ActorTestFixtures.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Brush.h"
#include "core/Base/OutputDevice.h"

#include <gtest/gtest.h>

namespace
{
	// A pawn standing on the floor at Z 0 with a plain controller attached. The tests read their
	// expected numbers off the sizes set here, so changing one shifts results in many of them.
	struct FPawnWorld : FActorWorld
	{
		APawn* Pawn;
		AController* Controller;
		FPawnWorld()
		{
			Pawn = Spawn<APawn>();
			Controller = Spawn<AController>();
			Pawn->Controller = Controller;
			// Collision size and standing size start equal, which makes standing the initial
			// posture; UnCrouch is later expected to bring back exactly these values.
			Pawn->CollisionRadius = Pawn->StandRadius = 34.f;
			Pawn->CollisionHeight = Pawn->StandHeight = 78.f;
			Pawn->CrouchRadius = 34.f;
			Pawn->CrouchHeight = 50.f;
			Pawn->LowRadius = 34.f;
			Pawn->LowHeight = 30.f;
			Pawn->BaseEyeHeight = 60.f;
			Pawn->GroundSpeed = 400.f;
			Pawn->PawnFlags |= PF_CanWalk;
			Pawn->Physics = 1;
			// The centre sits one CollisionHeight (78) above the floor, because the height is
			// measured from the centre: the cylinder runs from Z 0 to Z 156.
			Pawn->Location = FVector(0, 0, 78.f);
		}
		// Puts a path node on the line Y = 0 with its base on FloorZ. With FloorZ 60 the centre
		// lies at 100, since the node's own height is 40.
		AActor* Node(FLOAT X, FLOAT FloorZ = 0.f)
		{
			APathNode* N = Spawn<APathNode>();
			N->ActorFlags2 |= AF2_IsNavigationPoint;
			N->CollisionRadius = 40.f;
			N->CollisionHeight = 40.f;
			N->Location = FVector(X, 0, FloorZ + 40.f);
			return N;
		}
	};

	TEST(PawnReach, AGoalAcrossFlatFloorIsReachedAndThePawnStaysPut)
	{
		FPawnWorld W;
		AActor* Goal = W.Node(600.f);
		const INT Flags = W.Pawn->ActorReachable(Goal);
		EXPECT_NE(Flags & R_WALK, 0);
		// The reach test may try the walk with the pawn itself, so its place is compared exactly
		// afterwards.
		EXPECT_EQ(W.Pawn->Location, FVector(0, 0, 78.f));
	}

	TEST(PawnReach, TheDistanceLimitComesBeforeAnyLineCheck)
	{
		// The goals at 1601 and 1599 bracket a limit of 1600. Pawn and goal share one Z in both
		// halves, so the distance is the X difference alone. A line check count still at 0 shows
		// that the far goal was turned down by distance and not by a trace.
		FPawnWorld W;
		W.Pawn->Location = FVector(0, 0, 40.f);
		AActor* Far = W.Node(1601.f);
		Far->Location.Z = 40.f;
		EXPECT_EQ(W.Pawn->ActorReachable(Far), 0);
		EXPECT_EQ(W.Level->LineChecks, 0);
		AActor* Near = W.Node(1599.f);
		Near->Location.Z = 40.f;
		W.Pawn->Location.Z = 78.f;
		Near->Location.Z = 78.f;
		W.Pawn->ActorReachable(Near);
		EXPECT_GT(W.Level->LineChecks, 0) << "within the limit the tests run";
	}

	TEST(PawnReach, WithoutWalkingNothingIsReachable)
	{
		FPawnWorld W;
		W.Pawn->PawnFlags &= ~PF_CanWalk;
		EXPECT_EQ(W.Pawn->ActorReachable(W.Node(300.f)), 0);
	}

	TEST(PawnReach, AnAnchorCloseByIsReachedAtOnceOnlyByANarrowPawn)
	{
		FPawnWorld W;
		// At 47 units the shortcut takes a radius of 36 and refuses 37. An unchanged line check
		// count tells the shortcut apart from a full test that happens to succeed.
		AActor* Goal = W.Node(47.f);
		W.Pawn->Anchor = static_cast<ANavigationPoint*>(Goal);
		W.Pawn->CollisionRadius = 36.f;
		EXPECT_EQ(W.Pawn->ActorReachable(Goal), 1);
		EXPECT_EQ(W.Level->LineChecks, 0);
		W.Pawn->CollisionRadius = 37.f;
		W.Pawn->ActorReachable(Goal);
		EXPECT_GT(W.Level->LineChecks, 0) << "a wider pawn runs the tests";
	}

	struct FStepCase
	{
		// Top of the box that begins at X 200; the goal stands on it, so the pawn has to climb
		// this much.
		FLOAT StepHeight;
		bool Reachable;
	};

	TEST(PawnReach, StepsUpToTheStepHeightAreClimbed)
	{
		const FStepCase Cases[] = {{20.f, true}, {34.f, true}, {60.f, false}};
		for (const FStepCase& C : Cases)
		{
			// A fresh world per case, because added boxes stay in the level and a higher step
			// would cover the next one.
			FPawnWorld W;
			W.Level->AddBox(FVector(200, -500, 0), FVector(2000, 500, C.StepHeight));
			AActor* Goal = W.Node(500.f, C.StepHeight);
			EXPECT_EQ(W.Pawn->ActorReachable(Goal, 1) != 0, C.Reachable) << "step " << C.StepHeight;
		}
	}

	TEST(PawnReach, APitOnTheWayStopsTheWalk)
	{
		FPawnWorld W;
		// The fixture's own floor has to go first or it would fill the pit. The two new floors
		// leave a gap from X 200 to 400, wider than the pawn's 68 units across.
		W.Level->Boxes.clear();
		W.Level->AddFloor(0.f, -1000.f, 200.f);
		W.Level->AddFloor(0.f, 400.f, 2000.f);
		EXPECT_EQ(W.Pawn->ActorReachable(W.Node(700.f), 1), 0);
		EXPECT_EQ(W.Pawn->Location, FVector(0, 0, 78.f));
	}

	TEST(PawnReach, AWallInTheSightLineHidesTheGoal)
	{
		FPawnWorld W;
		// The wall's top at 500 is far above the pawn's eyes at 78 + 60 = 138, so no line to the
		// goal passes over it.
		W.Level->AddBox(FVector(200, -500, 0), FVector(220, 500, 500));
		EXPECT_EQ(W.Pawn->ActorReachable(W.Node(500.f)), 0);
	}

	TEST(PawnArrival, TheUpwardAllowanceIsInclusive)
	{
		FPawnWorld W;
		// No goal: up allowance 2 x 78 - 78 = 78.
		EXPECT_TRUE(W.Pawn->ReachedDestination(FVector(10, 0, 78.f), nullptr, 0));
		// The vector is an offset from the pawn. Half a unit above the allowance fails where
		// exactly 78 passed, which pins the comparison as inclusive.
		EXPECT_FALSE(W.Pawn->ReachedDestination(FVector(10, 0, 78.5f), nullptr, 0)) << "a flat floor refuses the slope test";
		EXPECT_FALSE(W.Pawn->ReachedDestination(FVector(50, 0, 0), nullptr, 0)) << "outside the radius";
		EXPECT_TRUE(W.Pawn->ReachedDestination(FVector(10, 0, 500.f), nullptr, 1)) << "any height";
	}

	TEST(PawnMoveTimer, TimerFollowsSpeedAndSize)
	{
		FPawnWorld W;
		W.Pawn->DesiredSpeed = 0.5f;
		W.Pawn->SetMoveTimer(300.f);
		// At half of GroundSpeed 400 the 300 units take 1.5 seconds; the timer is longer than the
		// bare travel time.
		EXPECT_FLOAT_EQ(W.Controller->MoveTimer, 3.25f);
		W.Pawn->DesiredSpeed = 0.f;
		W.Pawn->SetMoveTimer(300.f);
		// A desired speed of zero yields a fixed short timer, so no division by zero reaches
		// MoveTimer.
		EXPECT_FLOAT_EQ(W.Controller->MoveTimer, 0.5f);
	}

	TEST(PawnJump, StraightUpUsesTheLargerOfJumpAndBase)
	{
		FPawnWorld W;
		W.Pawn->JumpZ = 420.f;
		// The target has no sideways offset, so X and Y stay zero and Z is the larger of JumpZ and
		// the last argument: 500 against 420 here, 420 against 100 below.
		EXPECT_EQ(W.Pawn->SuggestJumpVelocity(W.Pawn->Location + FVector(0, 0, 100), 300.f, 500.f), FVector(0, 0, 500.f));
		EXPECT_EQ(W.Pawn->SuggestJumpVelocity(W.Pawn->Location, 300.f, 100.f), FVector(0, 0, 420.f));
	}

	TEST(PawnJump, ALongerJumpLandsFurtherOut)
	{
		FPawnWorld W;
		W.Pawn->MaxFallSpeed = 2000.f;
		W.Pawn->JumpZ = 420.f;
		APhysicsVolume* Volume = W.Spawn<APhysicsVolume>();
		Volume->Gravity = FVector(0, 0, -950.f);
		W.Pawn->PhysicsVolume = Volume;
		const FVector Start = W.Pawn->Location;
		// Rising at 400 against gravity 950, the pawn is back at its start height after about 2 x
		// 400 / 950 = 0.84 seconds. At 300 forward that is some 250 units, well past the 100 asked
		// for below.
		EXPECT_TRUE(W.Pawn->JumpLanding(FVector(300, 0, 400), 1));
		EXPECT_GT(W.Pawn->Location.X, Start.X + 100.f);
		EXPECT_NEAR(W.Pawn->Location.Z, Start.Z, 1.f) << "landed on the floor";
		// The first call left the pawn at its landing place, so it is put back before the second.
		W.Pawn->Location = Start;
		EXPECT_TRUE(W.Pawn->JumpLanding(FVector(300, 0, 400), 0));
		EXPECT_EQ(W.Pawn->Location, Start) << "without KeepPosition the pawn returns";
	}

	TEST(PawnReachFlags, FlagsComeFromAbilitiesAndController)
	{
		FPawnWorld W;
		EXPECT_EQ(W.Pawn->GetReachFlags(), 0x101);
		W.Pawn->MovementAbilities = 0xF;
		W.Controller->ControllerFlags = CF_ReachBit0 | CF_ReachBit3;
		// The four ability bits and two controller bits add six flags to the base 0x101, giving
		// 0xF71.
		EXPECT_EQ(W.Pawn->GetReachFlags(), 0x101 | 0x10 | 0x20 | 0x40 | 0x200 | 0x400 | 0x800);
	}

	TEST(PawnPosture, CrouchingTwiceChangesNothingMore)
	{
		FPawnWorld W;
		W.Pawn->Crouch(0);
		EXPECT_TRUE(W.Pawn->IsCrouched());
		EXPECT_EQ(W.Pawn->CollisionHeight, 50.f);
		// The centre drops by 78 - 50 = 28 to keep the feet on the floor, and PrePivot rises by
		// the same 28, so their sum stays at 78. A second crouch that was not ignored would shift
		// both again.
		EXPECT_EQ(W.Pawn->PrePivot, FVector(0, 0, 28.f));
		EXPECT_EQ(W.Pawn->Location, FVector(0, 0, 50.f));
		W.Pawn->Crouch(0);
		EXPECT_EQ(W.Pawn->Location, FVector(0, 0, 50.f));
		EXPECT_EQ(W.Pawn->PrePivot, FVector(0, 0, 28.f));
	}

	TEST(PawnPosture, StandingUpUnderALowCeilingIsRefusedUntilThereIsRoom)
	{
		FPawnWorld W;
		W.Pawn->Crouch(0);
		// The ceiling at 120 clears the crouched pawn, whose top is at 100, but not the standing
		// one, which needs 156.
		W.Level->AddBox(FVector(-200, -200, 120), FVector(200, 200, 300));
		W.Pawn->UnCrouch(0);
		EXPECT_TRUE(W.Pawn->IsCrouched());
		// A refused attempt leaves this flag set, and the successful one below clears it.
		EXPECT_TRUE(W.Pawn->HasPawnFlag(PF_TryToUncrouch));
		EXPECT_EQ(W.Pawn->CollisionHeight, 50.f);
		// The ceiling was the last box added, so this removes it and leaves the floor.
		W.Level->Boxes.pop_back();
		W.Pawn->UnCrouch(0);
		EXPECT_FALSE(W.Pawn->IsCrouched());
		EXPECT_FALSE(W.Pawn->HasPawnFlag(PF_TryToUncrouch));
		EXPECT_EQ(W.Pawn->CollisionHeight, 78.f);
		EXPECT_EQ(W.Pawn->Location, FVector(0, 0, 78.f));
		EXPECT_EQ(W.Pawn->PrePivot, FVector(0, 0, 0));
	}

	TEST(PawnPosture, LeavingTheLowPostureCrouchesWhenStandingHasNoRoom)
	{
		FPawnWorld W;
		W.Pawn->EnterLowPosture();
		EXPECT_TRUE(W.Pawn->IsLowPosture());
		EXPECT_EQ(W.Pawn->Location, FVector(0, 0, 30.f));
		// A ceiling at 110 leaves room for the crouched height (100) but not the standing one
		// (156), so crouching is the fallback.
		W.Level->AddBox(FVector(-200, -200, 110), FVector(200, 200, 300));
		W.Pawn->LeaveLowPosture(0, 0);
		EXPECT_FALSE(W.Pawn->IsLowPosture());
		EXPECT_TRUE(W.Pawn->IsCrouched());
		EXPECT_EQ(W.Pawn->CollisionHeight, 50.f);
		// The offset is counted from the standing height, 78 - 50, and nothing remains of the
		// larger one for the low posture.
		EXPECT_EQ(W.Pawn->PrePivot, FVector(0, 0, 28.f));
	}

	TEST(PawnPosture, NoRoomAtAllKeepsTheLowPosture)
	{
		FPawnWorld W;
		W.Pawn->EnterLowPosture();
		// At 70 even the crouched pawn, 100 tall, does not fit, while the low one with its 60
		// does.
		W.Level->AddBox(FVector(-200, -200, 70), FVector(200, 200, 300));
		W.Pawn->LeaveLowPosture(0, 0);
		EXPECT_TRUE(W.Pawn->IsLowPosture());
		EXPECT_EQ(W.Pawn->CollisionHeight, 30.f);
	}

	TEST(PawnTraceCache, OnlySlotsOneAndTwoCacheAndOnlyWithinAFrame)
	{
		FPawnWorld W;
		FVector L, N;
		// CachedTrace takes End before Start. The trace runs from Z 78 down to -422 and so crosses
		// the floor.
		const FVector Start = W.Pawn->Location, End = Start + FVector(0, 0, -500);
		for (INT Slot : {0, 3})
			EXPECT_EQ(W.Pawn->CachedTrace(Slot, L, N, End, Start, FVector(0, 0, 0), nullptr, 0, 0, nullptr), nullptr);
		EXPECT_EQ(W.Level->LineChecks, 0);
		AActor* First = W.Pawn->CachedTrace(1, L, N, End, Start, FVector(0, 0, 0), nullptr, 0, 0, nullptr);
		W.Pawn->CachedTrace(1, L, N, End, Start, FVector(0, 0, 0), nullptr, 0, 0, nullptr);
		EXPECT_EQ(W.Level->LineChecks, 1);
		// A hit on the level's geometry is reported as the level info actor, not as null.
		EXPECT_EQ(First, W.Info);
		EXPECT_EQ(N, FVector(0, 0, 1));
		// Far past the float's exact range, the next frame still misses the cache.
		W.Level->FakeServices.Frame = (static_cast<QWORD>(1) << 30) + 1;
		W.Pawn->CachedTrace(1, L, N, End, Start, FVector(0, 0, 0), nullptr, 0, 0, nullptr);
		// As floats, 2^30 + 1 and 2^30 + 2 both round to 2^30. A cache that kept the frame as a
		// float would answer from the old entry here, and the count below would stay at 2.
		W.Level->FakeServices.Frame += 1;
		W.Pawn->CachedTrace(1, L, N, End, Start, FVector(0, 0, 0), nullptr, 0, 0, nullptr);
		EXPECT_EQ(W.Level->LineChecks, 3);
	}

	TEST(PawnAnimEnd, TheControllerHearsItWhenItProbesIt)
	{
		FActorWorld World;
		ATestEventPawn* Pawn = World.Spawn<ATestEventPawn>();
		ATestEventController* Controller = World.Spawn<ATestEventController>();
		Pawn->NotifyAnimEnd(0);
		// The list grows across the three calls; sizes 1, 2 and 3 show that one receiver hears
		// each call, never both.
		ASSERT_EQ(RecordedEvents().size(), 1u);
		EXPECT_EQ(RecordedEvents()[0].Receiver, Pawn);
		Pawn->Controller = Controller;
		Pawn->NotifyAnimEnd(0);
		ASSERT_EQ(RecordedEvents().size(), 2u);
		EXPECT_EQ(RecordedEvents()[1].Receiver, Controller);
		// The probe mask lives in the state frame, so the frame must be made first. Without one
		// the controller was told; with an empty mask the event goes back to the pawn.
		Controller->CreateStateFrame();
		Controller->GetStateFrame()->ProbeMask = 0;
		Pawn->NotifyAnimEnd(0);
		ASSERT_EQ(RecordedEvents().size(), 3u);
		EXPECT_EQ(RecordedEvents()[2].Receiver, Pawn);
		EXPECT_TRUE(Pawn->HasFlag1(AF1_AnimEndReceived));
	}
}

namespace
{
	TEST(PawnWallAdjust, AWallInFrontIsPassedOnTheFreeSide)
	{
		FPawnWorld W;
		AAIController* AI = W.Spawn<AAIController>();
		// The adjustment is written to the AI controller, which therefore replaces the fixture's
		// plain one.
		W.Pawn->Controller = AI;
		AI->Destination = FVector(600, 0, 78);
		// A wall ahead that reaches far to the right (negative Y) but ends close on the left.
		W.Level->AddBox(FVector(100, -2000, 0), FVector(120, 20, 500));
		EXPECT_EQ(W.Pawn->PickWallAdjust(), 1);
		EXPECT_NE(AI->ControllerFlags & CF_Adjusting, 0u);
		EXPECT_GT(AI->AdjustLoc.Y, 0.f) << "the adjustment goes round the near end";
		// Moves the wall's near end from Y 20 to 2000, closing the side the first call chose.
		W.Level->Boxes.back().Max.Y = 2000.f;
		AI->ControllerFlags = 0;
		EXPECT_EQ(W.Pawn->PickWallAdjust(), 0) << "a wall without an end leaves no way round";
	}
}

namespace
{
	// A controller whose script takes every bump it is offered.
	class ATestBumpTaker : public ATestEventController
	{
		DECLARE_CLASS(ATestBumpTaker, ATestEventController, 0, EngineTest)
		void DeliverEvent(FName Event, void* Parms) override
		{
			// The base class records the event, so it still has to run when the bump is taken.
			ATestEventController::DeliverEvent(Event, Parms);
			// NotifyBump's parameters are the other actor's pointer followed by the UBOOL result,
			// hence the offset of one pointer. Writing after the base call keeps the 1 in place,
			// and the name test keeps the write away from other events' parameters.
			if (Event == FName(TEXT("NotifyBump"))) reinterpret_cast<UBOOL*>(static_cast<BYTE*>(Parms) + sizeof(AActor*))[0] = 1;
		}
	};
	IMPLEMENT_CLASS(ATestBumpTaker)

	std::vector<std::string> EventNames()
	{
		std::vector<std::string> Names;
		for (const FRecordedEvent& E : RecordedEvents()) Names.push_back(E.Name);
		return Names;
	}

	TEST(PawnBump, TheControllerIsOfferedTheBumpFirst)
	{
		FActorWorld World;
		ATestEventActor* Other = World.Spawn<ATestEventActor>();
		ATestEventPawn* Pawn = World.Spawn<ATestEventPawn>();
		Pawn->ProcessBump(Other);
		EXPECT_EQ(EventNames(), std::vector<std::string>{"Bump"}) << "without a controller the pawn hears it";

		RecordedEvents().clear();
		Pawn->Controller = World.Spawn<ATestEventController>();
		Pawn->ProcessBump(Other);
		EXPECT_EQ(EventNames(), (std::vector<std::string>{"NotifyBump", "Bump"})) << "a controller that leaves it passes it on";
		EXPECT_EQ(RecordedEvents()[1].Receiver, Pawn);

		RecordedEvents().clear();
		Pawn->Controller = World.Spawn<ATestBumpTaker>();
		Pawn->ProcessBump(Other);
		EXPECT_EQ(EventNames(), std::vector<std::string>{"NotifyBump"});

		RecordedEvents().clear();
		// The other way round, the bumped pawn's controller has no say: the actor that processes
		// the bump hears it itself.
		Other->ProcessBump(Pawn);
		ASSERT_EQ(EventNames(), std::vector<std::string>{"Bump"});
		EXPECT_EQ(RecordedEvents()[0].Receiver, Other);
	}

	// The same pawn in the air at Z 300, its cylinder spanning 222 to 378. Use AI in these tests:
	// the inherited Controller member still points at the plain controller, which is no longer
	// attached.
	struct FFlyingWorld : FPawnWorld
	{
		AAIController* AI;
		FFlyingWorld()
		{
			AI = Spawn<AAIController>();
			Pawn->Controller = AI;
			Pawn->Physics = 3;
			Pawn->Location = FVector(0, 0, 300);
		}
	};

	TEST(PawnWallAdjust, AFlyingPawnRisesOverAWallThatHidesAHigherDestination)
	{
		FFlyingWorld W;
		W.AI->Destination = FVector(600, 0, 400);
		// A wall ahead, wide to both sides, whose top hides the destination from the eyes.
		W.Level->AddBox(FVector(100, -5000, 0), FVector(120, 5000, 380));
		// The eyes are at 360, and the line from there to the destination is at about 367 where it
		// meets the wall, below its top at 380.
		ASSERT_EQ(W.Pawn->PickWallAdjust(), 1);
		EXPECT_EQ(W.AI->AdjustLoc, FVector(0, 0, 300 + 78)) << "one collision height up";
		// Raised by 78 the pawn's top would be at 456, above this ceiling at 420. Going down, its
		// bottom would be at 144, clear of the floor.
		W.Level->AddBox(FVector(-5000, -5000, 420), FVector(5000, 5000, 1000));
		W.AI->ControllerFlags = 0;
		ASSERT_EQ(W.Pawn->PickWallAdjust(), 1);
		EXPECT_FLOAT_EQ(W.AI->AdjustLoc.Z, 300.f - 78.f) << "a ceiling too low to rise twice the height leaves the way down";
	}

	TEST(PawnWallAdjust, AFlyingPawnStepsUpOrDownWhenBothSidesAreClosed)
	{
		struct FCase { FLOAT CeilingZ; FLOAT FloorZ; UBOOL Found; FLOAT AdjustZ; const char* What; };
		// After a step of 78 the pawn's top would be at 456 or its bottom at 144. A ceiling at 400
		// rules out the first, a floor at 200 the second.
		const FCase Cases[] = {
			{5000.f, 0.f, 1, 378.f, "room above: up first"},
			{400.f, 0.f, 1, 222.f, "a low ceiling: down"},
			{400.f, 200.f, 0, 0.f, "no room above or below"},
		};
		for (const FCase& Case : Cases)
		{
			FFlyingWorld W;
			// Drops the fixture's floor so that the case's own FloorZ decides how much room there
			// is below.
			W.Level->Boxes.clear();
			W.AI->Destination = FVector(600, 0, 300);
			// A wall from floor to ceiling, wide to both sides: no side way, no sight line.
			W.Level->AddBox(FVector(100, -5000, -5000), FVector(120, 5000, 10000));
			W.Level->AddBox(FVector(-5000, -5000, Case.CeilingZ), FVector(5000, 5000, Case.CeilingZ + 1000.f));
			W.Level->AddBox(FVector(-5000, -5000, Case.FloorZ - 1000.f), FVector(5000, 5000, Case.FloorZ));
			EXPECT_EQ(W.Pawn->PickWallAdjust(), Case.Found) << Case.What;
			if (Case.Found) { EXPECT_FLOAT_EQ(W.AI->AdjustLoc.Z, Case.AdjustZ) << Case.What; }
			EXPECT_EQ((W.AI->ControllerFlags & CF_Adjusting) != 0, Case.Found != 0) << Case.What;
		}
	}

	TEST(PawnWallAdjust, AFlyingPawnRefusesADestinationRightBelowOrAbove)
	{
		FFlyingWorld W;
		// The goal is 10 units to the side, inside the pawn's own radius of 34, and 20 below.
		W.AI->Destination = FVector(10, 0, 280);
		EXPECT_EQ(W.Pawn->PickWallAdjust(), 0);
		W.AI->Destination = W.Pawn->Location;
		EXPECT_EQ(W.Pawn->PickWallAdjust(), 0) << "no direction at all";
		EXPECT_EQ(W.AI->ControllerFlags & CF_Adjusting, 0u);
	}
}
