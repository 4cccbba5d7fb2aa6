// The view rotation: the response curve and sensitivity, the yaw and pitch
// windows around the pawn with their springs, the reversed and mirrored
// windows, the forced rotation, and the shakes on a manual frame clock.
#include "CameraTestSupport.h"

#include <cmath>

using namespace cameratest;

// Checks the view rotation one frame at a time, with a fixed time step so that the expected angles
// can be worked out by hand. The two curve functions are tested alone; the other tests share a
// fixture with round speeds and a straight response. A test sets input, flags or shake fields on
// the rig, runs Frame or ApplyViewRotation, then reads the controller's rotation back. State
// carries over between the frames of a test, so the order of calls matters.
TEST(CameraResponse, BiasAndSensitivityFollowTheirCurves)
{
	const struct { FLOAT V, Cut, Slope, Factor; } Bias[] = {
		{0.2f, 0.5f, 0.4f, 0.4f},
		{1.0f, 0.5f, 0.4f, 1.0f},
		// On the line from (0.5, 0.2) to (1, 1): at 0.75 the response is 0.6.
		{0.75f, 0.5f, 0.4f, 0.6f / 0.75f},
		{0.5f, 0.5f, 0.4f, 0.4f},
	};
	for (const auto& B : Bias) EXPECT_NEAR(appCameraBiasFactor(B.V, B.Cut, B.Slope), B.Factor, 1e-5f) << B.V;
	// Up to 100 the factor is S / 100 with a floor of 0.05, so 2 gives 0.05 and not 0.02. Above
	// 100 it is 100 / (200 - S): 150 gives 2, 190 gives 10. The cap of 20 is met at 195 and covers
	// 200, where the divisor would be zero.
	const struct { FLOAT S, Factor; } Sens[] = {{100, 1}, {150, 2}, {2, 0.05f}, {5, 0.05f}, {50, 0.5f}, {195, 20}, {200, 20}, {190, 10}};
	for (const auto& S : Sens) EXPECT_NEAR(appCameraSensitivityFactor(S.S), S.Factor, 1e-5f) << S.S;
}

class CameraRotationTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FCameraModeParams& R = Rig.Cam->CamParams[CAM_Walking];
		R = FCameraModeParams();
		// A cut at 0 and a slope of 1 make the response the line from (0, 0) to (1, 1), so half
		// input turns at half speed.
		R.BiasCut = 0.f;
		R.BiasSlope = 1.f;
		R.Damping = 1000.f;
		Rig.Cam->YawSpeed = 16000.f;
		Rig.Cam->PitchSpeed = 8000.f;
		Rig.Cam->MinViewPitch = -10000;
		Rig.Cam->MaxViewPitch = 10000;
		Rig.Cam->LimitSpringRate = 8000.f;
		// At 0.1 s a frame, full input turns 1600 in yaw and 800 in pitch, and the limit spring
		// moves 800.
		Rig.SetDelta(0.1f);
	}
	void Frame() { Rig.Cam->UpdateViewRotation(Rig.Pawn); }
	// Folds the angle into -32768..32767, so that 60536 reads as -5000 and expectations can be
	// written as signed values.
	INT Yaw() const { return static_cast<SWORD>(Rig.Controller->Rotation.Yaw & 0xFFFF); }
	INT Pitch() const { return static_cast<SWORD>(Rig.Controller->Rotation.Pitch & 0xFFFF); }

	FCameraRig Rig;
};

TEST_F(CameraRotationTest, StickInputTurnsTheViewAtItsSpeedsUntilTheAbsolutePitchLimit)
{
	Rig.Controller->InputTurn = 1.f;
	Rig.Controller->InputLookUp = -1.f;
	for (INT i = 0; i < 3; ++i) Frame();
	EXPECT_EQ(Yaw(), 3 * 1600);
	EXPECT_EQ(Pitch(), 3 * 800);
	EXPECT_TRUE(Rig.Cam->CameraFlags & CAMF_RotationDone);
	// 23 frames of 800 would make 18400; MaxViewPitch stops the pitch at 10000.
	for (INT i = 0; i < 20; ++i) Frame();
	EXPECT_EQ(Pitch(), 10000);
}

TEST_F(CameraRotationTest, TheYawWindowHoldsAroundThePawnAndSpringsBack)
{
	FCameraModeParams& R = Rig.Cam->CamParams[CAM_Walking];
	R.Flags = CMF_UseAngles;
	R.MinYaw = -2000;
	R.MaxYaw = 4000;
	R.MinPitch = -30000;
	R.MaxPitch = 30000;
	Rig.Controller->InputTurn = 1.f;
	for (INT i = 0; i < 10; ++i) Frame();
	// Input that would cross the limit is discarded: the view stops at the limit.
	EXPECT_EQ(Yaw(), 4000);
	// The pawn turns away: the view, now 9000 outside the window, comes back at 800 per frame.
	Rig.Controller->InputTurn = 0.f;
	Rig.Pawn->Rotation.Yaw = -9000;
	Frame();
	EXPECT_EQ(Yaw(), 4000 - 800);
	Frame();
	EXPECT_EQ(Yaw(), 4000 - 1600);
	// The whole 9000 takes 12 frames, the last one shorter, so 20 more also show that the view
	// rests at the edge without overshooting.
	for (INT i = 0; i < 20; ++i) Frame();
	EXPECT_EQ(Yaw(), -9000 + 4000);
}

TEST_F(CameraRotationTest, WindowsOfDoorPeeksSpringFourTimesFasterAndMirroredPawnsMirrorThem)
{
	AEPlayerCam* Cam = Rig.Cam;
	for (INT Mode : {CAM_Walking, CAM_DoorPeekRight})
	{
		FCameraModeParams& R = Cam->CamParams[Mode];
		R = Cam->CamParams[CAM_Walking];
		R.Flags = CMF_UseAngles;
		R.MinYaw = -2000;
		R.MaxYaw = 8000;
		R.MinPitch = -30000;
		R.MaxPitch = 30000;
	}
	// 12000 lies 4000 outside the window, more than the fast spring's 3200, so neither spring step
	// is cut short at the edge.
	const struct { const char* What; INT Mode; UBOOL bMirror; INT StartYaw; INT After; } Cases[] = {
		{"walking springs at the rate", CAM_Walking, 0, 12000, 12000 - 800},
		{"door peek springs four times as fast", CAM_DoorPeekRight, 0, 12000, 12000 - 3200},
		{"inside the window nothing moves", CAM_Walking, 0, 7000, 7000},
		{"mirrored: -8000..2000", CAM_Walking, 1, 7000, 7000 - 800},
		{"mirrored: the low side is now -8000", CAM_Walking, 1, -7000, -7000},
	};
	for (const auto& C : Cases)
	{
		Cam->CameraMode = static_cast<BYTE>(C.Mode);
		// The mirrored cases set this flag and a mirrored skeletal mesh together. It is assigned
		// anew for each case because the controller is shared by all of them.
		Rig.Controller->MoveFlags = C.bMirror ? static_cast<DWORD>(PMF_MirrorCameraYaw) : 0u;
		Rig.Pawn->MeshInstance = nullptr;
		Rig.Pawn->MeshInstance = ::ConstructObject<UMeshInstance>(UMeshInstance::StaticClass(), GTransientPackage);
		if (C.bMirror)
		{
			USkeletalMeshInstance* Mirrored = ::ConstructObject<USkeletalMeshInstance>(USkeletalMeshInstance::StaticClass(), GTransientPackage);
			Mirrored->bMirrored = 1;
			Rig.Pawn->MeshInstance = Mirrored;
		}
		Rig.Controller->Rotation = FRotator(0, C.StartYaw, 0);
		Frame();
		EXPECT_EQ(Yaw(), C.After) << C.What;
	}
}

TEST_F(CameraRotationTest, ReversedModesCentreTheWindowOnThePawnsFront)
{
	for (INT Mode : {CAM_HOHFUFP, CAM_HangOver, CAM_TomoeNage})
	{
		FCameraModeParams& R = Rig.Cam->CamParams[Mode];
		R = Rig.Cam->CamParams[CAM_Walking];
		R.Flags = CMF_UseAngles;
		R.MinYaw = -1000;
		// The window is centred on the pawn's yaw plus half a turn, 36768 here, so it spans
		// 35768..37768.
		R.MaxYaw = 1000;
		R.MinPitch = -30000;
		R.MaxPitch = 30000;
		Rig.Cam->CameraMode = static_cast<BYTE>(Mode);
		Rig.Pawn->Rotation = FRotator(0, 4000, 0);
		// Facing the pawn's front, within the window: nothing moves.
		Rig.Controller->Rotation = FRotator(0, 4000 + 32768 + 500, 0);
		Frame();
		EXPECT_EQ(static_cast<_WORD>(Rig.Controller->Rotation.Yaw), static_cast<_WORD>(4000 + 32768 + 500)) << Mode;
		// Looking along the pawn's back is outside it: the spring pulls toward the front.
		Rig.Controller->Rotation = FRotator(0, 4000 + 32768 + 3000, 0);
		Frame();
		EXPECT_EQ(static_cast<_WORD>(Rig.Controller->Rotation.Yaw), static_cast<_WORD>(4000 + 32768 + 3000 - 800)) << Mode;
	}
}

TEST_F(CameraRotationTest, NothingTurnsWhilePausedOrFrozen)
{
	Rig.Controller->InputTurn = 1.f;
	Rig.Info->Pauser = 1;
	Frame();
	EXPECT_EQ(Yaw(), 0);
	// The one-frame step of a paused level turns it.
	Rig.Info->MapFlags |= LIMAP_StepPausedFrame;
	Frame();
	EXPECT_EQ(Yaw(), 1600);
	Rig.Info->Pauser = 0;
	Rig.Cam->CameraFlags |= CAMF_Frozen;
	Frame();
	EXPECT_EQ(Yaw(), 1600);
}

TEST_F(CameraRotationTest, AForcedRotationIgnoresInputAndTurnsTheShorterWay)
{
	Rig.Cam->CameraFlags |= CAMF_ForcedRotation;
	Rig.Cam->ForcedYaw = -30000;
	Rig.Cam->ForcedPitch = 1000;
	Rig.Controller->Rotation = FRotator(0, 30000, 0);
	Rig.Controller->InputTurn = -1.f;
	Rig.SetDelta(0.0125f);
	Frame();
	// 5536 the short way round, 500 per frame.
	EXPECT_EQ(Yaw(), 30500);
	EXPECT_EQ(Pitch(), 500);
	// The yaw needs 12 frames in all and wraps past 32767 on its way; the pitch needs two and then
	// holds.
	for (INT i = 0; i < 20; ++i) Frame();
	EXPECT_EQ(Yaw(), -30000);
	EXPECT_EQ(Pitch(), 1000);
}

TEST_F(CameraRotationTest, ARollShakeSwingsBetweenShrinkingExtremesAndEnds)
{
	// 80 frames a second: decay 50 and speed 250 per frame.
	Rig.SetDelta(0.0125f);
	// The fields are set directly because StartRollShake starts nothing without a level. Shake and
	// target begin equal, so the first frame already shows the full 1000.
	Rig.Cam->RollShake = Rig.Cam->RollShakeTarget = 1000;
	Rig.Cam->RollShakeSpeed = 20000;
	Rig.Cam->RollShakeDecay = 4000;
	std::vector<INT> Extremes;
	INT Last = 0, Direction = 0;
	std::vector<INT> Rolls;
	for (INT i = 0; i < 2000; ++i)
	{
		Rig.Cam->ApplyViewRotation(FRotator(0, 0, 0), 0);
		Rolls.push_back(static_cast<SWORD>(Rig.Controller->Rotation.Roll & 0xFFFF));
	}
	for (size_t i = 0; i < Rolls.size(); ++i)
	{
		const INT R = Rolls[i];
		if (i == 0) { Extremes.push_back(R); Last = R; continue; }
		const INT D = R > Last ? 1 : (R < Last ? -1 : 0);
		// A turn shows one frame late, so the extreme is the roll before it: -950 followed by -700
		// records -950. Frames with an unchanged roll leave Direction alone.
		if (D != 0 && Direction != 0 && D != Direction) Extremes.push_back(Last);
		if (D != 0) Direction = D;
		Last = R;
	}
	ASSERT_GE(Extremes.size(), 4u);
	EXPECT_EQ(Extremes[0], 1000);
	EXPECT_EQ(Extremes[1], -950);
	EXPECT_EQ(Extremes[2], 900);
	EXPECT_EQ(Extremes[3], -850);
	EXPECT_EQ(Rolls.back(), 0);
	EXPECT_EQ(Rig.Cam->RollShake, 0);
	EXPECT_EQ(Rig.Cam->RollShakeTarget, 0);
}

TEST_F(CameraRotationTest, TheRollOffsetReturnsAtItsSpeedAndAddsWhenAdditive)
{
	Rig.Cam->RollOffset = 1000;
	Rig.Cam->RollOffsetSpeed = 2000;
	// The offset is applied first and then shrinks by 2000 * 0.1 = 200: this call shows 1000 in
	// place of the 300 and leaves 800 for the next.
	Rig.Cam->ApplyViewRotation(FRotator(100, 200, 300), 0);
	EXPECT_EQ(Rig.Controller->Rotation, FRotator(100, 200, 1000));
	Rig.Cam->ApplyViewRotation(FRotator(100, 200, 300), 1);
	EXPECT_EQ(Rig.Controller->Rotation, FRotator(100, 200, 300 + 800));
	EXPECT_EQ(Rig.Cam->RollOffset, 600);
}

TEST_F(CameraRotationTest, ARollShakeNeedsALevel)
{
	Rig.Cam->StartRollShake(1000, 20000, 4000, 1);
	EXPECT_EQ(Rig.Cam->RollShake, 0);
}

TEST_F(CameraRotationTest, AnotherViewTargetTurnsWithoutWindows)
{
	AActor* Other = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
	Rig.Controller->InputTurn = 0.5f;
	Rig.Controller->InputLookUp = 1.f;
	// With an actor other than the pawn as the target, input still turns the view, by half of 1600
	// in yaw, but the rotation-done flag stays clear.
	Rig.Cam->UpdateViewRotation(Other);
	EXPECT_EQ(Yaw(), 800);
	EXPECT_EQ(Pitch(), -800);
	EXPECT_FALSE(Rig.Cam->CameraFlags & CAMF_RotationDone);
}
