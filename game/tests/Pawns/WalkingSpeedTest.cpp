// The walking speed from the stick: the dead zone, the cap by the pawn's
// actual speed, the standing and crouched curves, the decay without input,
// the idle time, the walking camera and the locomotion it plays, the input
// that deep water leaves; and the stick's direction questions.
#include "GameTestSupport.h"
#include "PawnAnimFixture.h"

#include "engine/Level/Brush.h"
#include "engine/Level/LevelInfo.h"
#include "engine/World/Model.h"
#include "game/Camera/EPlayerCam.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/PawnAnimChannels.h"

#include <limits>

// Controller, pawn, settings and level info are constructed and linked by hand, without a level,
// so each test calls UpdateWalkSpeed itself and decides what a frame sees.
class WalkingSpeedTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		gametest::GameScriptPackage();
		Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
		// With 0.1 seconds a frame, a rise of 2 a second is 0.2 and a decay of 4 a second is 0.4.
		Info->FrameDeltaTime = 0.1f;
		Info->LevelTime = 12.f;
		C = ::ConstructObject<AEPlayerController>(AEPlayerController::StaticClass(), GTransientPackage);
		P = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
		C->LevelInfo = Info;
		C->Pawn = C->PlayerPawn = P;
		C->GameSettings = ::ConstructObject<UEGameSettings>(UEGameSettings::StaticClass(), GTransientPackage);
		// The standing curve has two segments: 60 at fraction 0, 220 at the break of 0.5 and 440
		// at 1. Crouched it is one line from 50 to 200.
		C->WalkSpeedMin = 60.f;
		C->WalkSpeedBreak = 0.5f;
		C->WalkSpeedMid = 220.f;
		C->WalkSpeedMax = 440.f;
		C->CrouchSpeedMin = 50.f;
		C->CrouchSpeedMax = 200.f;
	}
	ALevelInfo* Info = nullptr;
	AEPlayerController* C = nullptr;
	AEPawn* P = nullptr;
};

TEST_F(WalkingSpeedTest, TheStickSetsTheGroundSpeedThroughTheCurves)
{
	// The speeds follow from the fraction after the step. 0.2 is two fifths of the way to the
	// break: 60 + 0.4 * 160 = 124. 0.8 is three fifths past it: 220 + 0.6 * 220 = 352. Without a
	// break 0.7 gives 220 + 0.7 * 220 = 374, and crouched 50 + 0.7 * 150 = 155.
	const struct
	{
		const char* What;
		FLOAT Input, Speed, Fraction, Break;
		UBOOL bCrouched;
		FLOAT FractionAfter, GroundSpeedAfter, MovingAfter;
	} Cases[] = {
		{"at the dead zone exactly the pawn does not walk: the fraction decays at 4", 0.2f, 0.f, 0.5f, 0.5f, 0, 0.1f, 440.f, 0.f},
		{"from rest the fraction is held by the pawn's own speed", 1.f, 0.f, 0.f, 0.5f, 0, 0.f, 60.f, 0.f},
		{"at speed it rises at 2 a second, below the break", 1.f, 440.f, 0.f, 0.5f, 0, 0.2f, 124.f, 0.2f},
		{"above the break it runs from the middle to the top", 1.f, 440.f, 0.6f, 0.5f, 0, 0.8f, 352.f, 0.8f},
		{"without a break one segment from the middle to the top", 1.f, 440.f, 0.5f, 0.f, 0, 0.7f, 374.f, 0.7f},
		{"crouched the two-point curve", 1.f, 440.f, 0.5f, 0.5f, 1, 0.7f, 155.f, 0.7f},
		{"half the stick past the dead zone: a fraction of 3/7", 0.5f, 440.f, 0.f, 0.5f, 0, 0.2f, 124.f, 0.2f},
	};
	for (const auto& K : Cases)
	{
		C->InputForward = K.Input;
		C->InputStrafe = 0.f;
		// The pawn's own speed limits the fraction, so a row that should rise needs a moving pawn;
		// the row at rest stays at 0 in spite of a full stick.
		P->Velocity = FVector(K.Speed, 0.f, 0.f);
		// Put back for each row, so the dead-zone row can show that ground speed and moving
		// fraction are left as they were.
		P->GroundSpeed = 440.f;
		P->PawnMovingFraction = 0.f;
		C->SpeedFraction = K.Fraction;
		C->WalkSpeedBreak = K.Break;
		P->PawnFlags = K.bCrouched ? static_cast<DWORD>(PF_IsCrouched) : 0u;
		C->UpdateWalkSpeed();
		EXPECT_NEAR(C->SpeedFraction, K.FractionAfter, 1e-5f) << K.What;
		EXPECT_NEAR(P->PawnSpeedFraction, K.FractionAfter, 1e-5f) << K.What;
		EXPECT_NEAR(P->PawnMovingFraction, K.MovingAfter, 1e-5f) << K.What;
		EXPECT_NEAR(P->GroundSpeed, K.GroundSpeedAfter, 1e-3f) << K.What;
	}
}

// A speed bias the curve cannot use (none above 0, no number, or huge) never
// takes the fraction out of 0..1, however long the stick is held.
TEST_F(WalkingSpeedTest, ABadSpeedBiasKeepsTheFractionWithinItsRange)
{
	UEGameSettings* S = Cast<UEGameSettings>(C->GameSettings);
	ASSERT_NE(S, nullptr);
	// The range checks below catch a NaN fraction too, because a comparison with NaN is false.
	const FLOAT Biases[] = {-1.f, std::numeric_limits<FLOAT>::quiet_NaN(), 1e30f, 0.f};
	for (const FLOAT Bias : Biases)
	{
		for (const FLOAT Input : {0.5f, 1.f})
		{
			SCOPED_TRACE(testing::Message() << "bias " << Bias << ", stick " << Input);
			S->SpeedBias = Bias;
			C->InputForward = Input;
			C->InputStrafe = 0.f;
			C->SpeedFraction = 0.5f;
			P->PawnFlags = 0;
			// 40 frames are 4 seconds, while a rise of 2 a second crosses the whole range in half
			// a second, so a fraction that drifts has time to leave it.
			for (INT Frame = 0; Frame < 40; ++Frame)
			{
				// Well above the top walking speed of 440, so a slow pawn is not what holds the
				// fraction down.
				P->Velocity = FVector(1000.f, 0.f, 0.f);
				C->UpdateWalkSpeed();
				ASSERT_GE(C->SpeedFraction, 0.f) << Frame;
				ASSERT_LE(C->SpeedFraction, 1.f) << Frame;
				EXPECT_EQ(P->PawnSpeedFraction, C->SpeedFraction);
			}
		}
	}
}

TEST_F(WalkingSpeedTest, DeepWaterLeavesHalfTheInputAndOnlyTheFirstWaterCounts)
{
	// A whole second a step: the fraction reaches its goal at once, and the goal is (d - 0.2) / 0.7.
	Info->FrameDeltaTime = 1.f;
	auto Water = [](FLOAT Top, DWORD Flags2, DWORD VolumeFlags)
	{
		APhysicsVolume* V = ::ConstructObject<APhysicsVolume>(APhysicsVolume::StaticClass(), GTransientPackage);
		V->Brush = ::ConstructObject<UModel>(UModel::StaticClass(), GTransientPackage);
		// The pawn below stands with its centre at 40 and a half-height of 40, so its feet are at
		// z = 0 and Top is the depth of the water around it. A Top of -10 lies under the feet.
		V->Brush->BoundingBox = FBox(FVector(-500, -500, Top - 200.f), FVector(500, 500, Top));
		V->ActorFlags2 |= Flags2;
		V->VolumeFlags = VolumeFlags;
		return V;
	};
	// A full stick counts as 0.9 before the water takes its share. 30 deep leaves three quarters,
	// 0.675, and a goal of about 0.679; 60 deep leaves half, 0.45, and about 0.357, which 200 deep
	// does not lower further.
	const struct
	{
		const char* What;
		FLOAT Depth;
		// Both have to be set for the water to count; the last two rows each drop one of them and
		// keep the full input.
		DWORD Flags2, VolumeFlags;
		FLOAT Goal;
	} Cases[] = {
		{"dry: the full input", -10.f, 0x400, APhysicsVolume::VF_WaterVolume, 1.f},
		{"30 deep: three quarters of the full input", 30.f, 0x400, APhysicsVolume::VF_WaterVolume, (0.675f - 0.2f) / 0.7f},
		{"60 deep: half of it", 60.f, 0x400, APhysicsVolume::VF_WaterVolume, (0.45f - 0.2f) / 0.7f},
		{"deeper still: no less than half", 200.f, 0x400, APhysicsVolume::VF_WaterVolume, (0.45f - 0.2f) / 0.7f},
		{"a volume that cannot be waded in", 60.f, 0, APhysicsVolume::VF_WaterVolume, 1.f},
		{"a volume without water", 60.f, 0x400, 0, 1.f},
	};
	for (const auto& K : Cases)
	{
		SCOPED_TRACE(K.What);
		C->InputForward = 1.f;
		C->SpeedFraction = 0.f;
		P->GroundSpeed = 440.f;
		P->Velocity = FVector(440.f, 0.f, 0.f);
		P->PawnFlags = 0;
		P->CollisionHeight = 40.f;
		P->Location = FVector(0.f, 0.f, 40.f);
		P->Touching.Empty();
		// The second volume is 60 deep, so counting it would pull the dry and the 30-deep row down
		// to 0.357. It is left out where the first is not wadable water, since it would then be
		// the first that counts.
		P->Touching.AddItem(Water(K.Depth, K.Flags2, K.VolumeFlags));
		// Only the first water the pawn touches counts, however deep the next one is.
		if (K.Flags2 && K.VolumeFlags) P->Touching.AddItem(Water(60.f, 0x400, APhysicsVolume::VF_WaterVolume));
		C->UpdateWalkSpeed();
		EXPECT_NEAR(C->SpeedFraction, K.Goal, 1e-5f);
	}
	P->Touching.Empty();
}

TEST_F(WalkingSpeedTest, IdleTimeStartsWhenThePawnStandsWithoutInputAndTheCameraWalks)
{
	AEPlayerCam* Cam = ::ConstructObject<AEPlayerCam>(AEPlayerCam::StaticClass(), GTransientPackage);
	C->PlayerCam = Cam;
	Cam->OwnerController = C;
	// Starts in another mode, so the check at the end shows that the walking frames switched it.
	Cam->CameraMode = CAM_Grab;
	// The steps build on each other and must keep their order: the idle time set at 13 has to
	// survive the step at 14, and the turn at 15 has to clear it. An IdleSince of 0 means not
	// idle.
	const struct { const char* What; FLOAT Speed, Turn; DWORD Flags; FLOAT Now, IdleAfter; } Steps[] = {
		{"moving", 100.f, 0.f, 0, 12.f, 0.f},
		{"standing still", 0.f, 0.f, 0, 13.f, 13.f},
		{"still standing keeps the first time", 0.f, 0.f, 0, 14.f, 13.f},
		{"turning the view alone is not idle", 0.f, 0.5f, 0, 15.f, 0.f},
		{"ignoring input is not idle", 0.f, 0.f, 0x40, 16.f, 0.f},
		{"idle again", 0.f, 0.f, 0, 17.f, 17.f},
	};
	for (const auto& S : Steps)
	{
		Info->LevelTime = S.Now;
		P->Velocity = FVector(S.Speed, 0.f, 0.f);
		C->InputTurn = S.Turn;
		C->ControllerFlags = S.Flags;
		C->UpdateWalkSpeed();
		EXPECT_EQ(P->IdleSince, S.IdleAfter) << S.What;
	}
	EXPECT_EQ(Cam->CameraMode, CAM_Walking);
}

TEST_F(WalkingSpeedTest, TheStickPointsAlongTheViewsYaw)
{
	// 16384 is a quarter of the 65536 units in a turn, so a forward stick points along +Y and a
	// strafe along -X.
	C->Rotation = FRotator(0, 16384, 0);
	// The threshold is compared with how far stick and direction agree: 1 when parallel, 0 when
	// square, so the second row fails even at 0.1. The last stick is only about 0.14 long; a
	// threshold of -1 would accept every direction, so the dead zone alone refuses it.
	const struct { FLOAT Forward, Strafe; FVector Direction; FLOAT Threshold; UBOOL bAlong; } Cases[] = {
		{1.f, 0.f, FVector(0, 1, 0), 0.9f, 1},
		{1.f, 0.f, FVector(1, 0, 0), 0.1f, 0},
		{0.f, 1.f, FVector(-1, 0, 0), 0.9f, 1},
		{-1.f, 0.f, FVector(0, -1, 0), 0.9f, 1},
		{0.1f, 0.1f, FVector(0, 1, 0), -1.f, 0}, // inside the dead zone
	};
	for (const auto& K : Cases)
	{
		C->InputForward = K.Forward;
		C->InputStrafe = K.Strafe;
		EXPECT_EQ(C->IsInputAlong(K.Direction, K.Threshold), K.bAlong) << K.Forward << "," << K.Strafe;
	}
	// The magnitude is not capped at 1. The direction's X is 3/5, the forward share, although the
	// view is turned by a quarter: GetInputDirection stays in the stick's own axes, unlike
	// IsInputAlong.
	C->InputForward = 3.f;
	C->InputStrafe = 4.f;
	EXPECT_NEAR(C->GetInputMagnitude(), 5.f, 1e-5f);
	EXPECT_NEAR(C->GetInputDirection().X, 0.6f, 1e-5f);
	// Without the settings object nothing counts as along.
	C->GameSettings = nullptr;
	EXPECT_FALSE(C->IsInputAlong(FVector(0.6f, 0.8f, 0), 0.f));
}

// Each walking frame ends with the pawn's locomotion: the stick's walk shows on the base channel.

TEST_F(WalkingSpeedTest, TheWalkingFramePlaysTheLocomotion)
{
	pawntest::FPawnRig R;
	R.Build(AEPawn::StaticClass());
	R.Pawn->LevelInfo = Info;
	// The rig's pawn, which has animation channels to look at, takes the place of the fixture's.
	// It shares the fixture's level info and so its frame time.
	C->Pawn = C->PlayerPawn = R.Pawn;
	C->InputForward = 1.f;
	R.Walk(300.f, 0.f);
	R.Pawn->GroundSpeed = 440.f;
	// Nothing here calls the locomotion directly; the sequences checked next must come from the
	// walk update itself.
	C->UpdateWalkSpeed();
	EXPECT_EQ(R.Inst->GetChannelSequence(PAC_Base), FName(TEXT("Walk")));
	EXPECT_EQ(R.Inst->GetChannelSequence(PAC_RunLayer), FName(TEXT("Run")));
	C->InputForward = 0.f;
	R.Walk(0.f, 0.f);
	C->UpdateWalkSpeed();
	EXPECT_EQ(R.Inst->GetChannelSequence(PAC_IdleLayer), FName(TEXT("Idle")));
	// Reads the tween's target, not the current alpha, because the fade need not be finished after
	// a single frame.
	EXPECT_EQ(R.Inst->GetAlphaTweenTarget(PAC_RunLayer), 0.f) << "standing still, the run layer fades out";
}

// Settings that leave no walking range (full at or below the dead zone) never walk the pawn and
// never divide by the empty range; without settings or a pawn the frame changes nothing.
TEST_F(WalkingSpeedTest, SettingsWithoutAWalkingRangeOrNoSettingsLeaveThePawnAlone)
{
	UEGameSettings* S = Cast<UEGameSettings>(C->GameSettings);
	ASSERT_NE(S, nullptr);
	// The range from dead zone to full is zero, negative and zero again, the last with both limits
	// at 0. The stick is fully forward each time, so only the settings keep the pawn from walking.
	const struct { FLOAT Dead, Full; } Cases[] = {{0.5f, 0.5f}, {0.6f, 0.4f}, {0.f, 0.f}};
	for (const auto& K : Cases)
	{
		S->InputDeadZone = K.Dead;
		S->InputFullThreshold = K.Full;
		C->InputForward = 1.f;
		C->SpeedFraction = 0.5f;
		P->Velocity = FVector(440.f, 0.f, 0.f);
		P->GroundSpeed = 300.f;
		C->UpdateWalkSpeed();
		// One frame of decay: 0.5 - 4 * 0.1 = 0.1.
		EXPECT_FLOAT_EQ(C->SpeedFraction, 0.1f) << K.Dead << " " << K.Full << ": it decays at 4 a second";
		EXPECT_EQ(P->GroundSpeed, 300.f) << K.Dead << " " << K.Full;
	}
	C->GameSettings = nullptr;
	// Set again because the loop left it at 0.1. Without settings even the decay stops, so it must
	// still be 0.5 after the frame.
	C->SpeedFraction = 0.5f;
	C->UpdateWalkSpeed();
	EXPECT_EQ(C->SpeedFraction, 0.5f);
	EXPECT_EQ(P->GroundSpeed, 300.f);
	// The settings stay null from the step above, so this frame has neither settings nor pawn.
	// UpdateLocomotion reports 0 when there is no pawn to animate.
	C->Pawn = C->PlayerPawn = nullptr;
	C->UpdateWalkSpeed();
	EXPECT_EQ(C->UpdateLocomotion(0.1f), 0);
}
