// The view rotation: look input through the response curve and sensitivity,
// the mode's yaw and pitch windows around the followed pawn with their
// springs, then the roll offset and the two shakes.
#include "game/Camera/EPlayerCam.h"
#include "CameraFrame.h"
#include "CameraSteps.h"

#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/UnClass.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/Mesh.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"

#include <cmath>

namespace
{
	using namespace CameraSteps;

	// The product is truncated toward zero, so a slow rate can give no movement in a frame: 40
	// units per second over 0.02 s is 0.8, which becomes 0.
	INT StepBy(FLOAT Rate, FLOAT DeltaTime) { return appTruncToInt(static_cast<DOUBLE>(Rate) * DeltaTime); }
	// Toward Goal by at most Step (an int step: the spring and shake rates are whole units per frame).
	INT StepInt(INT Value, INT Goal, INT Step) { return appStepTowardInt(Value, Goal, static_cast<FLOAT>(Step < 0 ? 0 : Step), 1.f); }

	// One shake axis: the value before this frame's step is the one applied.
	INT StepShake(INT& Value, INT& Target, INT Speed, INT Decay, FLOAT DeltaTime)
	{
		const INT Applied = Value;
		// Reaching the target starts the next swing: the target shrinks toward 0 by the decay and
		// changes sign. With value and target 600, decay 1000, speed 6000 and a 0.1 s frame, the
		// target becomes -500, the value steps to 0, and 600 is returned for this frame.
		if (Value == Target) Target = appWrapNeg(StepInt(Target, 0, StepBy(static_cast<FLOAT>(Decay), DeltaTime)));
		Value = StepInt(Value, Target, StepBy(static_cast<FLOAT>(Speed), DeltaTime));
		return Applied;
	}
}

FLOAT appCameraBiasFactor(FLOAT V, FLOAT Cut, FLOAT Slope)
{
	// Callers multiply their input by this factor, so below the cut the response is input x slope.
	// With a cut of 0.5 and a slope of 0.4, an input of 0.25 yields 0.1.
	if (std::fabs(V) < Cut) return Slope;
	// Above the cut the response is a line from (cut, cut x slope) to (1, 1); a cut of 1 or more has no such line.
	if (!(Cut < 1.f) || V == 0.f) return 1.f;
	// Dividing by V turns the point on the line back into a factor. With the same cut and slope, V
	// = 0.75 gives 0.6 / 0.75 = 0.8; at the cut it gives the slope, so the two parts meet without
	// a jump.
	return ((V - Cut) * (1.f - Cut * Slope) / (1.f - Cut) + Cut * Slope) / V;
}

FLOAT appCameraSensitivityFactor(FLOAT S)
{
	// The pieces join at their ends: 5 gives 0.05, 100 gives 1 and 195 gives 20. Settings equally
	// far from 100 are reciprocal, so 50 halves the input and 150 doubles it.
	if (S < 5.f) return 0.05f;
	if (S <= 100.f) return S / 100.f;
	if (S < 195.f) return 100.f / (200.f - S);
	return 20.f;
}

void AEPlayerCam::UpdateViewRotation(AActor* ViewTarget)
{
	// A paused, free or frozen camera keeps its rotation, and CAMF_RotationDone stays as the last
	// update left it.
	if (IsGamePaused() || (CameraFlags & (CAMF_FreeCamera | CAMF_Frozen))) return;
	if (!OwnerController) return;
	APawn* Pawn = OwnerController->Pawn;
	if (Pawn && Pawn == ViewTarget && FollowsPawn(Pawn))
	{
		// RotateFollowView takes its pawn from ViewPawn, so this must be set before the call.
		ViewPawn = Pawn;
		RotateFollowView();
		CameraFlags |= CAMF_RotationDone;
		return;
	}
	RotateTargetView();
	CameraFlags &= ~CAMF_RotationDone;
}

void AEPlayerCam::RotateFollowView()
{
	AEPlayerController* P = OwnerController;
	APawn* W = ViewPawn;
	if (!P || !W) return;
	AEPawn* EW = Cast<AEPawn>(W);
	const FCameraModeParams& R = Params();
	const FLOAT Dt = FrameDelta();
	const INT Mode = CameraMode;
	const UBOOL bReversed = appIsReversedCameraMode(Mode);

	// 1. Angles as signed 16-bit values; the reversed modes hold their window around the pawn's front.
	FRotator ControllerRot = P->Rotation;
	// The half turn lets the same window code serve reversed modes; step 8 takes it out again
	// before the forced goal is compared with the real yaw.
	if (bReversed) ControllerRot.Yaw = appWrapSub(ControllerRot.Yaw, 32768);
	ControllerRot = ControllerRot.Normalized();
	const FRotator PawnRot = W->Rotation.Normalized();
	FRotator Rot(ControllerRot.Pitch, ControllerRot.Yaw, 0);

	// 2. Input.
	FLOAT Turn, Look;
	const UBOOL bMouse = P->InputMouseX != 0.f || P->InputMouseY != 0.f;
	if (bMouse)
	{
		Turn = P->InputTurn;
		Look = P->InputLookUp;
		// The unfiltered values are stored so that the other branch continues from the latest
		// input once the mouse stops.
		FilteredTurn = Turn;
		FilteredLookUp = Look;
		FLOAT M = std::sqrt(Turn * Turn + Look * Look);
		// Only the magnitude given to the curve is limited; Turn and Look themselves may exceed 1,
		// so fast mouse movement is not cut off.
		M = appClamp(M, 0.f, 1.f);
		const FLOAT K = appCameraBiasFactor(M, R.BiasCut, R.BiasSlope) * appCameraSensitivityFactor(P->LookSensitivity);
		Turn *= K;
		Look *= K;
	}
	else
	{
		// The stored value is clamped too, because the mouse branch can leave it outside the
		// range: 3.5 resumes from 1.
		FilteredTurn = appStepToward(appClamp(FilteredTurn, -1.f, 1.f), appClamp(P->InputTurn, -1.f, 1.f), R.Damping, Dt);
		FilteredLookUp = appStepToward(appClamp(FilteredLookUp, -1.f, 1.f), appClamp(P->InputLookUp, -1.f, 1.f), R.Damping, Dt);
		Turn = FilteredTurn;
		Look = FilteredLookUp;
		// One factor from the combined length scales both axes, which keeps the direction of a
		// diagonal push. Full input on both axes has length 1.41 and counts as 1.
		FLOAT M = std::sqrt(Turn * Turn + Look * Look);
		if (M > 1.f) M = 1.f;
		FLOAT K = appCameraBiasFactor(M, R.BiasCut, R.BiasSlope);
		if (R.Has(CMF_AlignPawn) || appIsFirstPersonCameraMode(Mode)) K *= appCameraSensitivityFactor(P->LookSensitivity);
		Turn *= K;
		Look *= K;
	}

	// 3. Script may slow the view down; a forced rotation ignores the input.
	FLOAT Speed = P->eventReduceCameraSpeed(1.f);
	// Zero speed makes both deltas 0, but the windows and their springs below still run.
	if (CameraFlags & CAMF_ForcedRotation) Speed = 0.f;

	// 4.
	const INT YawDelta = appTruncToInt(static_cast<DOUBLE>(Turn) * Speed * YawSpeed * Dt);
	const INT PitchDelta = appWrapNeg(appTruncToInt(static_cast<DOUBLE>(Look) * Speed * PitchSpeed * Dt));
	Rot.Yaw = appWrapAdd(Rot.Yaw, YawDelta);
	Rot.Pitch = appWrapAdd(Rot.Pitch, PitchDelta);

	// 5. The windows.
	INT MinPitch = R.MinPitch, MaxPitch = R.MaxPitch, MinYaw = R.MinYaw, MaxYaw = R.MaxYaw;
	INT Spring = appTruncToInt(LimitSpringRate);
	if (Mode == CAM_DoorPeekRight || Mode == CAM_DoorPeekLeft || Mode == CAM_SplitJumpRVD) Spring = appWrapMul(Spring, 4);
	// Mirroring swaps and negates the limits, so a window of -2000 to 9000 becomes -9000 to 2000.
	if ((P->MoveFlags & PMF_MirrorCameraYaw) && EW && EW->IsMeshMirrored())
	{
		const INT OldMin = MinYaw;
		MinYaw = appWrapNeg(MaxYaw);
		MaxYaw = appWrapNeg(OldMin);
	}
	// Zero means no override. The walking postures below are tested later and therefore replace an
	// override as well.
	if (MaxPitchOverride != 0) MaxPitch = MaxPitchOverride;
	if (Mode == CAM_Walking)
	{
		const UBOOL bCrouched = W->IsCrouched();
		if ((EW && EW->bNoIdleFidget) || (bCrouched && P->IsInState(FName(TEXT("s_SideToWall"))))) MaxPitch = 7000;
		if (bCrouched && P->IsInState(FName(TEXT("s_NarrowGap")))) MaxPitch = 1000;
	}

	// 6.
	if (R.Has(CMF_UseAngles))
	{
		const INT SpringStep = StepBy(static_cast<FLOAT>(Spring), Dt);
		// The difference is cut to 16 bits before it meets the limits. For yaw, a view at -30000
		// and a pawn at 30000 differ by -60000, which is really 5536.
		INT RelPitch = Short(appWrapSub(Rot.Pitch, PawnRot.Pitch));
		// Outside the window this frame's input is taken back and the spring moves the angle
		// toward the limit instead. With a maximum of 4000, an angle of 3900 and input of 300,
		// 4200 returns to 3900 and then steps to at most 4000. An angle left far outside by a
		// turning pawn glides back rather than jumping.
		if (RelPitch < MinPitch) RelPitch = StepInt(Short(appWrapSub(RelPitch, PitchDelta)), MinPitch, SpringStep);
		if (RelPitch > MaxPitch) RelPitch = StepInt(Short(appWrapSub(RelPitch, PitchDelta)), MaxPitch, SpringStep);
		INT RelYaw = Short(appWrapSub(Rot.Yaw, PawnRot.Yaw));
		if (RelYaw < MinYaw) RelYaw = StepInt(Short(appWrapSub(RelYaw, YawDelta)), MinYaw, SpringStep);
		if (RelYaw > MaxYaw) RelYaw = StepInt(Short(appWrapSub(RelYaw, YawDelta)), MaxYaw, SpringStep);
		Rot = FRotator(appWrapAdd(PawnRot.Pitch, RelPitch), appWrapAdd(PawnRot.Yaw, RelYaw), 0);
	}
	else
	{
		// Without a window, pitch is clamped at once in world terms and yaw is free.
		INT Pitch = Short(Rot.Pitch);
		if (Pitch < MinViewPitch) Pitch = MinViewPitch;
		if (Pitch > MaxViewPitch) Pitch = MaxViewPitch;
		Rot.Pitch = Pitch;
	}

	// 7. The pawn turns with the view.
	if (R.Has(CMF_AlignPawn) && EW)
	{
		FLOAT Rate = static_cast<FLOAT>(EW->TurnRate);
		// Mouse turning picks the rate that closes the whole gap in this frame: 600 units over
		// 0.05 s is 12000 per second. A zero frame time would divide by zero.
		if (bMouse) Rate = Dt > 0.f ? static_cast<FLOAT>(std::abs(static_cast<DOUBLE>(Rot.Yaw) - PawnRot.Yaw)) / Dt : 0.f;
		EW->TurnToward(Rot.Yaw, Rate, Dt);
	}

	// 8.
	if (bReversed) Rot.Yaw = appWrapAdd(Rot.Yaw, 32768);

	// 9. Turns toward the forced goal the shorter way.
	if (CameraFlags & CAMF_ForcedRotation)
	{
		const INT MaxStep = StepBy(40000.f, Dt);
		// A goal of 30000 seen from -30000 is 60000 away, which wraps to -5536, so the view turns
		// backward across the seam.
		const INT DYaw = Short(appWrapSub(ForcedYaw, Rot.Yaw));
		const INT DPitch = Short(appWrapSub(ForcedPitch, Rot.Pitch));
		Rot.Yaw = appWrapAdd(Rot.Yaw, StepInt(0, DYaw, MaxStep));
		Rot.Pitch = appWrapAdd(Rot.Pitch, StepInt(0, DPitch, MaxStep));
	}

	ApplyViewRotation(Rot, 0);
}

void AEPlayerCam::RotateTargetView()
{
	AEPlayerController* P = OwnerController;
	if (!P) return;
	const FLOAT Dt = FrameDelta();
	const INT Yaw = appTruncToInt(static_cast<DOUBLE>(P->InputTurn) * YawSpeed * Dt + P->Rotation.Yaw);
	// Wrapping has to precede the clamp: a stored pitch of 65000 means -536 and would otherwise be
	// forced to the upper limit.
	INT Pitch = Short(appTruncToInt(static_cast<DOUBLE>(P->Rotation.Pitch) - static_cast<DOUBLE>(P->InputLookUp) * PitchSpeed * Dt));
	if (Pitch < MinViewPitch) Pitch = MinViewPitch;
	if (Pitch > MaxViewPitch) Pitch = MaxViewPitch;
	const FRotator Rot(Pitch, Yaw, 0);
	if (P->Level)
	{
		FCheckResult Hit(1.0f);
		P->Level->MoveActor(P, FVector(0, 0, 0), Rot, Hit);
	}
	else
		P->Rotation = Rot;
}

// Final stage for the follow, orbit and script-set views. Each call advances the roll offset and
// shakes by one frame, so a second call in the same frame makes them run faster.
void AEPlayerCam::ApplyViewRotation(FRotator Rot, UBOOL bAdditive)
{
	AEPlayerController* P = OwnerController;
	if (!P) return;
	const FLOAT Dt = FrameDelta();
	if (RollOffset != 0)
	{
		Rot.Roll = bAdditive ? appWrapAdd(Rot.Roll, RollOffset) : RollOffset;
		RollOffset = StepInt(RollOffset, 0, StepBy(static_cast<FLOAT>(RollOffsetSpeed), Dt));
	}
	// Both are tested because a swing can pass through 0 while its target is still nonzero; the
	// shake ends when both are 0.
	if (RollShake != 0 || RollShakeTarget != 0)
	{
		const INT Applied = StepShake(RollShake, RollShakeTarget, RollShakeSpeed, RollShakeDecay, Dt);
		Rot.Roll = bAdditive ? appWrapAdd(Rot.Roll, Applied) : Applied;
	}
	if (PitchShake != 0 || PitchShakeTarget != 0)
	{
		const INT Applied = StepShake(PitchShake, PitchShakeTarget, PitchShakeSpeed, PitchShakeDecay, Dt);
		Rot.Pitch = bAdditive ? appWrapAdd(Rot.Pitch, Applied) : Applied;
	}
	if (P->Base && bAdditive)
	{
		// The relative rotation is stored before the base is added: a relative yaw of 1000 on a
		// base at 8000 gives a world yaw of 9000.
		P->RelativeRotation = Rot;
		const FRotator BaseRot = P->Base->Rotation;
		Rot = FRotator(appWrapAdd(Rot.Pitch, BaseRot.Pitch), appWrapAdd(Rot.Yaw, BaseRot.Yaw), appWrapAdd(Rot.Roll, BaseRot.Roll));
	}
	if (P->Level)
	{
		FCheckResult Hit(1.0f);
		P->Level->MoveActor(P, FVector(0, 0, 0), Rot, Hit);
	}
	else
		P->Rotation = Rot;
}

void AEPlayerCam::StartRollShake(INT Amplitude, INT Speed, INT Decay, UBOOL bNoRumble)
{
	if (!Level) return;
	if (!bNoRumble && Owner)
	{
		struct { FLOAT A; FLOAT B; FLOAT C; } Parms{0.3f, 0.75f, 0.f};
		Owner->RaiseEvent(FName(TEXT("RumbleShake")), &Parms);
	}
	// Starting with value equal to target applies the full amplitude on the first frame and sends
	// the next swing the other way. A shake already running is overwritten.
	RollShake = RollShakeTarget = Amplitude;
	RollShakeSpeed = Speed;
	RollShakeDecay = Decay;
}

void AEPlayerCam::UpdateOrbitView()
{
	AEPlayerController* P = OwnerController;
	APawn* W = P ? P->Pawn : nullptr;
	if (!W) return;
	const FLOAT Dt = FrameDelta();
	OrbitOffset.Y = appClamp(OrbitOffset.Y + P->InputStrafe * Dt * OrbitSpeed, -OrbitSideLimit, OrbitSideLimit);
	// Crouching raises the floor, so an offset below it is lifted on the next update.
	const FLOAT MinHeight = W->IsCrouched() ? OrbitMinHeightCrouched : OrbitMinHeight;
	OrbitOffset.Z = appClamp(OrbitOffset.Z + P->InputForward * Dt * OrbitSpeed, MinHeight, OrbitMaxHeight);
	FVector Point = W->Location + FCameraFrame(W->Rotation).ToWorld(OrbitOffset);
	if (W->Level)
	{
		FCheckResult Hit(1.0f);
		// A zero result means the swept box hit something between pawn and camera point, and the
		// camera stops at the hit.
		if (!W->Level->SingleLineCheck(Hit, W, Point, W->Location, 0x100208, FVector(5, 5, 5))) Point = Hit.Location;
		W->Level->FarMoveActor(P, Point, 0, 1, 1);
	}
	OrbitYaw = appWrapAdd(OrbitYaw, StepBy(P->InputTurn * 10000.f, Dt));
	if (OrbitYaw > OrbitYawLimit) OrbitYaw = OrbitYawLimit;
	if (OrbitYaw < -OrbitYawLimit) OrbitYaw = -OrbitYawLimit;
	OrbitPitch = appWrapSub(OrbitPitch, StepBy(P->InputLookUp * 10000.f, Dt));
	if (OrbitPitch > OrbitPitchLimit) OrbitPitch = OrbitPitchLimit;
	if (OrbitPitch < -OrbitPitchLimit) OrbitPitch = -OrbitPitchLimit;
	// Orbit angles are offsets from the pawn's rotation, so the view turns along with the pawn.
	const FRotator View(appWrapAdd(W->Rotation.Pitch, OrbitPitch), appWrapAdd(W->Rotation.Yaw, OrbitYaw), W->Rotation.Roll);
	ApplyViewRotation(View, 0);
}
