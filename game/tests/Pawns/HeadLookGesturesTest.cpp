// The player's head gestures frame by frame on a small skeleton: the mode
// changes and what they reset, the follow mode's wait and its view and target
// rules by profile, the timed glances and when each ends, and a pawn whose
// channel 18 plays keeping its head to itself.
#include "PawnAnimFixture.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EPlayerController.h"

#include <cmath>

namespace
{
	// Degrees of a head turn in rotation units, as the head's turn stores them.
	INT Units(FLOAT Degrees) { return static_cast<INT>(Degrees * 65536.0 / 360.0); }

	class HeadLookGesturesTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Rig.Build(AEPawn::StaticClass());
			Rig.PlaceBones({{TEXT("B Head"), FVector(0, 0, 60)}});
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			Info->FrameDeltaTime = Dt;
			C = ::ConstructObject<AEPlayerController>(AEPlayerController::StaticClass(), GTransientPackage);
			C->LevelInfo = Info;
			C->Pawn = C->PlayerPawn = Rig.Pawn;
		}
		// Frames of the view sequence until the gesture hands the head back (at most Limit).
		INT FramesUntilItEnds(INT Limit)
		{
			INT Frames = 0;
			while (Frames < Limit)
			{
				C->UpdateViewSequence(0);
				++Frames;
				if (C->RequestedLookMode == 0) break;
			}
			return Frames;
		}
		// The head's turn as the last request left it, with nothing asked since.
		FRotator FreshTurn(INT Profile)
		{
			Rig.Pawn->HeadLookTurn = FRotator(1, 1, 1);
			C->UpdateViewSequence(Profile);
			return Rig.Pawn->HeadLookTurn;
		}

		static constexpr FLOAT Dt = 0.05f;
		pawntest::FPawnRig Rig;
		ALevelInfo* Info = nullptr;
		AEPlayerController* C = nullptr;
	};
}

TEST_F(HeadLookGesturesTest, AModeChangeRestartsTheWaitOrTheStageAsItsPairSays)
{
	const struct
	{
		BYTE From, To, StageBefore;
		BYTE DelayAfter, StageAfter;
	} Cases[] = {
		{5, 0, 3, 255, 3}, // back to following: the wait starts over
		{3, 1, 3, 0, 0},   // into looking around: from the start
		{0, 5, 2, 0, 0},   // into the sweep
		{1, 2, 4, 0, 0},   // into the pause
		{4, 2, 9, 0, 9},   // a pause straight after a one-way look keeps the way
		{2, 4, 1, 0, 1},   // a one-way look keeps the stage script gave it
		{6, 1, 2, 0, 2},   // from a mode outside the machine nothing resets
	};
	// No animation plays on channel 18 and the gestures only run their steps
	// after the change, so the change alone is what is seen here.
	for (const auto& K : Cases)
	{
		C->LookMode = K.From;
		C->RequestedLookMode = K.To;
		C->LookStage = K.StageBefore;
		C->LookDelay = 0;
		C->UpdateLookMode();
		EXPECT_EQ(C->LookMode, K.To) << INT(K.From) << " -> " << INT(K.To);
		EXPECT_EQ(C->LookDelay, K.DelayAfter) << INT(K.From) << " -> " << INT(K.To);
		EXPECT_EQ(C->LookStage, K.StageAfter) << INT(K.From) << " -> " << INT(K.To);
	}
}

TEST_F(HeadLookGesturesTest, StandingStillTheHeadFollowsTheViewAfterTheWaitWithinTheLimits)
{
	AEPawn* P = Rig.Pawn;
	P->Rotation = FRotator(0, 0, 0);
	// Back from a gesture: the wait starts at 255 and counts down by 2 a frame.
	C->LookMode = 5;
	C->RequestedLookMode = 0;
	C->Rotation = FRotator(0, 16384, 0);
	INT Waited = 0;
	while (FreshTurn(0) == FRotator(1, 1, 1) && Waited < 400) ++Waited;
	EXPECT_EQ(Waited, 127) << "frames of stillness before the head follows";
	EXPECT_EQ(P->HeadLookTurn, FRotator(0, Units(60.f), 0)) << "a quarter turn of view, held at 60 degrees standing";
	EXPECT_EQ(P->LookRateIn, 4.f);
	EXPECT_EQ(P->LastLimbRequest, 1u);

	const struct
	{
		const char* What;
		INT ViewYaw;
		UBOOL bCrouched;
		UBOOL bFollows;
		INT Yaw;
	} Cases[] = {
		{"crouched the limit is 45", 16384, 1, 1, Units(45.f)},
		{"30 degrees to the other side", -Units(30.f), 0, 1, -Units(30.f)},
		{"110 degrees away, still followed", Units(110.f), 0, 1, Units(60.f)},
		{"120 degrees away, almost behind: let be", Units(120.f), 0, 0, 0},
	};
	for (const auto& K : Cases)
	{
		C->Rotation = FRotator(0, K.ViewYaw, 0);
		P->PawnFlags = K.bCrouched ? static_cast<DWORD>(PF_IsCrouched) : 0u;
		const FRotator Turn = FreshTurn(0);
		if (K.bFollows)
		{
			EXPECT_NEAR(Turn.Yaw, K.Yaw, 3) << K.What;
		}
		else
		{
			EXPECT_EQ(Turn, FRotator(1, 1, 1)) << K.What;
		}
	}

	// On the move the wait is held at its start.
	P->PawnFlags = 0;
	P->Velocity = FVector(10.f, 0.f, 0.f);
	C->Rotation = FRotator(0, 8192, 0);
	EXPECT_EQ(FreshTurn(0), FRotator(1, 1, 1));
	EXPECT_EQ(C->LookDelay, 255);
}

TEST_F(HeadLookGesturesTest, ARememberedActorBehindCountsOnlyInTheProfilesThatLookAnyway)
{
	AEPawn* P = Rig.Pawn;
	P->Rotation = FRotator(0, 0, 0);
	AActor* Target = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
	C->LookTarget = Target;
	C->LookDelay = 255;
	const struct
	{
		const char* What;
		FVector At;
		INT Profile;
		UBOOL bTracked;
		DWORD Limb;
		INT Yaw;
	} Cases[] = {
		{"in front, 30 degrees aside", FVector(173.2051f, 100.f, 60.f), 0, 1, 1, Units(30.f)},
		{"behind, profile 0", FVector(-100.f, 100.f, 60.f), 0, 0, 0, 0},
		{"behind, profile 6", FVector(-100.f, 100.f, 60.f), 6, 0, 0, 0},
		{"behind, profile 4 turns the head to its limit", FVector(-100.f, 100.f, 60.f), 4, 1, 4, Units(40.f)},
		{"behind, profile 5 too, on its own limb", FVector(-100.f, -100.f, 60.f), 5, 1, 512, -Units(40.f)},
		{"in front, profile 11 keeps the turn small", FVector(100.f, 100.f, 60.f), 11, 1, 1, Units(10.f)},
	};
	for (const auto& K : Cases)
	{
		SCOPED_TRACE(K.What);
		Target->Location = K.At;
		P->LastLimbRequest = 0;
		P->LookRateIn = 0.f;
		const FRotator Turn = FreshTurn(K.Profile);
		if (K.bTracked)
		{
			EXPECT_NEAR(Turn.Yaw, K.Yaw, 2);
			EXPECT_EQ(P->LastLimbRequest, K.Limb);
			EXPECT_EQ(P->LookRateIn, 2.f) << "a target is looked at at the slower rate";
			EXPECT_EQ(C->LookDelay, 255);
		}
		else
		{
			// Ignored, the target leaves the head to the wait of the follow mode.
			EXPECT_EQ(P->LastLimbRequest, 0u);
			EXPECT_EQ(C->LookDelay, 253);
			C->LookDelay = 255;
		}
	}
	// A target on its way out is forgotten, even in a profile that looks anyway.
	Target->ActorFlags1 |= AF1_PendingDestroy;
	P->LastLimbRequest = 0;
	C->UpdateViewSequence(4);
	EXPECT_EQ(C->LookTarget, nullptr);
	EXPECT_EQ(P->LastLimbRequest, 0u);
}

TEST_F(HeadLookGesturesTest, TheGlancesTakeTheirTimeAndHandTheHeadBack)
{
	AEPawn* P = Rig.Pawn;
	P->Rotation = FRotator(0, 0, 0);
	const struct
	{
		const char* What;
		BYTE Mode, Stage;
		FLOAT Seconds; // until the gesture ends
	} Cases[] = {
		// Each timed step after the first starts in the frame in which the one before it ends.
		{"the sweep: 0.25, 0.3 and 0.2 seconds", 5, 0, 0.25f + 0.3f + 0.2f - 2 * Dt},
		{"the pause", 2, 0, 0.5f},
		{"looking around: left, right, then back over a second", 1, 0, 0.5f + 0.5f + 1.f - 2 * Dt},
		{"a pause after a one-way look ends at once", 2, 9, Dt},
		{"a one-way look without a way ends at once", 4, 3, Dt},
	};
	for (const auto& K : Cases)
	{
		SCOPED_TRACE(K.What);
		C->LookMode = K.Mode == 2 && K.Stage == 9 ? 4 : 0;
		C->LookStage = K.Stage;
		C->RequestedLookMode = K.Mode;
		C->LookTimer = 0.f;
		const INT Frames = FramesUntilItEnds(200);
		// The frame in which the time is reached ends it (sums of 0.05 may fall a hair short).
		EXPECT_GE(Frames * Dt, K.Seconds - 1e-4f);
		EXPECT_LE(Frames * Dt, K.Seconds + Dt + 1e-4f);
		EXPECT_EQ(C->RequestedLookMode, 0);
		C->UpdateViewSequence(0);
		EXPECT_EQ(C->LookMode, 0) << "the next frame follows again";
		EXPECT_EQ(C->LookDelay, 253) << "after the wait, started over in that frame";
	}
}

TEST_F(HeadLookGesturesTest, EachGlanceTurnsTheHeadItsWay)
{
	AEPawn* P = Rig.Pawn;
	P->Rotation = FRotator(0, 0, 0);
	// One way: yaw 25000 units either side, held at 45 degrees.
	for (const auto& K : {std::pair<BYTE, INT>{9, -Units(45.f)}, std::pair<BYTE, INT>{10, Units(45.f)}})
	{
		C->LookMode = C->RequestedLookMode = 4;
		C->LookStage = K.first;
		C->UpdateViewSequence(0);
		EXPECT_EQ(P->HeadLookTurn.Yaw, K.second) << INT(K.first);
		EXPECT_EQ(C->RequestedLookMode, 4) << "a way holds until script ends it";
	}
	// The sweep's first look is 40000 units round (the far side, held at -45), its second the other way.
	C->LookMode = 0;
	C->RequestedLookMode = 5;
	C->UpdateViewSequence(0);
	EXPECT_EQ(P->HeadLookTurn.Yaw, -Units(45.f));
	for (int i = 0; i < 5; ++i) C->UpdateViewSequence(0);
	EXPECT_EQ(C->LookStage, 3);
	EXPECT_EQ(P->HeadLookTurn.Yaw, Units(45.f));

	// Looking around comes back toward the facing by 0.3 x 0.1 a frame without an upper-body layer.
	C->LookMode = C->RequestedLookMode = 1;
	C->LookStage = 4;
	C->LookTimer = 0.f;
	C->LookDirection = FVector(0.f, 1.f, 0.f);
	C->UpdateViewSequence(0);
	EXPECT_NEAR(C->LookDirection.X, 0.03f, 1e-6f);
	EXPECT_NEAR(C->LookDirection.Y, 0.97f, 1e-6f);
	Rig.Inst->SetBlendAlpha(4, 0.5f);
	C->UpdateViewSequence(0);
	EXPECT_NEAR(C->LookDirection.X, 0.18f, 1e-6f) << "with the layer at 0.5, 0.15 a frame";
}

TEST_F(HeadLookGesturesTest, APawnPlayingOnChannel18KeepsItsHeadAndItsGestureWaits)
{
	ASSERT_TRUE(Rig.Inst->PlayAnim(18, FName(TEXT("Idle")), 1.f, 0.f, 1, 0, 0, 0, 0));
	ASSERT_TRUE(Rig.Inst->IsAnimating(18));
	C->LookMode = 0;
	C->RequestedLookMode = 5;
	EXPECT_EQ(FreshTurn(0), FRotator(1, 1, 1));
	EXPECT_EQ(C->LookMode, 0) << "the sweep has not started";

	// Without a pawn nothing happens either.
	C->Pawn = C->PlayerPawn = nullptr;
	C->UpdateViewSequence(0);
	EXPECT_EQ(C->LookMode, 0);
}
