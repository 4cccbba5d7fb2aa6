// The player character's head gestures: toward a remembered actor in front,
// along the view after a still spell, and the short scripted glances (look
// around, a pause, one way, a left-right sweep), each ending by handing the
// head back to the follow mode.
#include "game/Pawns/EPlayerController.h"

#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EPawn.h"

namespace
{
	// Runs one head gesture per update, steered by two values: RequestedLookMode is what is
	// wanted, LookMode what is running. UpdateViewSequence adopts a new request first and then
	// runs that mode's handler, so a gesture that ends by requesting LOOK_Follow hands over on the
	// next update. The handlers share LookStage, LookTimer and LookDirection, and entering a mode
	// decides whether the stage starts again from 0. The result reaches the pawn as a
	// RequestLimbIK call with a direction and angle limits.
	enum ELookMode : BYTE
	{
		LOOK_Follow = 0,
		LOOK_Around = 1,
		LOOK_Pause = 2,
		LOOK_Hold = 3,
		LOOK_OneWay = 4,
		LOOK_Sweep = 5,
	};
	// The channel whose animation keeps the head to itself.
	constexpr INT HeadOwnChannel = 18;
	// A countdown of 255 that restarts the wait before the head follows the view.
	constexpr BYTE LookDelayRestart = 255;

	struct FLookLimits
	{
		FLOAT YawMin, YawMax, PitchMin, PitchMax;
	};
	constexpr FLookLimits GestureLimits{-45.f, 45.f, -45.f, 45.f};

	// Angles are in Unreal units, 65536 to a full turn, so 25000 is about 137 degrees, and a yaw
	// of 40000 (about 220) points the same way as -25536 (about -140).
	FRotator Turned(const FRotator& R, INT Pitch, INT Yaw)
	{
		return FRotator(appWrapAdd(R.Pitch, Pitch), appWrapAdd(R.Yaw, Yaw), R.Roll);
	}
}

void AEPlayerController::UpdateViewSequence(INT Profile)
{
	if (!PlayerPawn) return;
	USkeletalMeshInstance* Instance = PlayerPawn->GetSkelInstance();
	// While this channel animates, even a new request waits, because the return comes before
	// UpdateLookMode.
	if (Instance && Instance->IsAnimating(HeadOwnChannel)) return;
	UpdateLookMode();
	if (LookMode != RequestedLookMode) return;
	switch (LookMode)
	{
	case LOOK_Around: LookAround(); break;
	case LOOK_Pause: UpdateLookPause(); break;
	case LOOK_Hold: break;
	case LOOK_OneWay: UpdateLookDirection(); break;
	case LOOK_Sweep: UpdateLookSweep(); break;
	default: UpdateLookFollow(Profile); break;
	}
}

// LOOK_OneWay is left out of the stage reset because its stage is an input: 7 to 10 pick the
// direction. Carried into a pause, such a stage passes the pause's last test at once, without the
// half second.
void AEPlayerController::UpdateLookMode()
{
	if (LookMode == RequestedLookMode) return;
	const BYTE To = RequestedLookMode;
	if (To == LOOK_Follow && LookMode >= LOOK_Around && LookMode <= LOOK_Sweep) LookDelay = LookDelayRestart;
	// A pause straight after a one-way look keeps the way's stage.
	if ((To == LOOK_Around || To == LOOK_Pause || To == LOOK_Sweep) && LookMode <= LOOK_Sweep && !(LookMode == LOOK_OneWay && To == LOOK_Pause))
		LookStage = 0;
	LookMode = To;
}

void AEPlayerController::UpdateLookPause()
{
	if (LookStage == 0)
	{
		LookTimer = 0.f;
		LookStage = 1;
	}
	if (LookStage == 1)
	{
		LookTimer += FrameTime();
		if (LookTimer >= 0.5f) LookStage = 2;
	}
	if (LookStage == 2) LookTimer = 0.f;
	if (LookStage >= 2) RequestedLookMode = LOOK_Follow;
}

void AEPlayerController::UpdateLookDirection()
{
	AEPawn* P = PlayerPawn;
	if (!P) return;
	// Built anew from the pawn's rotation on each update, so the glance turns with the pawn; the
	// stage does not advance here.
	FRotator Goal = P->Rotation;
	switch (LookStage)
	{
	case 7: Goal = Turned(Goal, 25000, 0); break;
	case 8: Goal = Turned(Goal, -25000, 0); break;
	case 9: Goal = Turned(Goal, 0, -25000); break;
	case 10: Goal = Turned(Goal, 0, 25000); break;
	default: RequestedLookMode = LOOK_Follow; return;
	}
	LookDirection = Goal.Vector();
	LookAlongDirection();
}

void AEPlayerController::UpdateLookSweep()
{
	AEPawn* P = PlayerPawn;
	if (!P || !GlanceTwoWays(Turned(P->Rotation, 0, 40000), 0.25f, Turned(P->Rotation, 0, -40000), 0.3f)) return;
	LookDirection = P->Rotation.Vector();
	LookAlongDirection();
	LookTimer += FrameTime();
	if (LookTimer >= 0.2f)
	{
		LookTimer = 0.f;
		RequestedLookMode = LOOK_Follow;
	}
}

void AEPlayerController::UpdateLookFollow(INT Profile)
{
	AEPawn* P = PlayerPawn;
	if (!P) return;
	const FRotator Facing(0, P->Rotation.Yaw, P->Rotation.Roll);
	const FVector Ahead = Facing.Vector();
	FLookLimits L = P->IsCrouched() ? FLookLimits{-45.f, 45.f, -45.f, 45.f} : FLookLimits{-60.f, 60.f, -60.f, 60.f};
	BYTE Mode = 0;
	switch (Profile)
	{
	case 1: L = {-45.f, 45.f, -45.f, 45.f}; break;
	case 3: L = {-50.f, 50.f, -50.f, 50.f}; break;
	case 4: L = {-40.f, 40.f, -40.f, 40.f}; Mode = 1; break;
	case 5: L = {-40.f, 40.f, -40.f, 40.f}; Mode = 3; break;
	case 6: L = {-50.f, 50.f, -40.f, 50.f}; break;
	case 11: L = {-10.f, 10.f, -45.f, 45.f}; break;
	default: break;
	}
	// An actor on its way out is forgotten rather than looked at.
	if (LookTarget && LookTarget->IsPendingDestroy()) LookTarget = nullptr;
	if (AActor* Target = LookTarget)
	{
		const FVector Head = P->GetBoneLocation(P->HeadBone);
		FVector D = Target->Location - Head;
		if (AEPawn* Other = Cast<AEPawn>(Target); Other && !Head.IsZero()) D = Other->GetBoneLocation(Other->HeadBone) - Head;
		// A nonzero Mode, from profiles 4 and 5, accepts a target behind the pawn; otherwise such
		// a target falls through to the view handling below.
		if (Mode != 0 || (D | Ahead) >= 0.f)
		{
			LookDelay = LookDelayRestart;
			P->SetLookRates(2.f, 2.f);
			P->RequestLimbIK(Mode, D.Rotation().Vector(), P->Rotation.Vector(), L.YawMin, L.YawMax, L.PitchMin, L.PitchMax);
			return;
		}
	}
	if (P->Velocity.Size() >= 10.f)
	{
		LookDelay = LookDelayRestart;
		return;
	}
	// The wait counts calls, not seconds: 255 falls by 2 at a time to 1 in 127 calls, and the next
	// call lets the head follow. Moving at speed 10 or more, or looking at a target, starts it
	// over.
	if (LookDelay > 2)
	{
		LookDelay = static_cast<BYTE>(LookDelay - 2);
		return;
	}
	LookDelay = 0;
	P->SetLookRates(4.f, 4.f);
	// Both vectors are level, so the limit of -0.4 below is an angle of about 114 degrees: a view
	// 110 degrees off the facing is followed, one 120 degrees off makes no request.
	const FVector View = FRotator(0, Rotation.Yaw, Rotation.Roll).Vector();
	// The head follows the view unless it points almost straight behind.
	if ((View | Ahead) > -0.4f) P->RequestLimbIK(Mode, View, P->Rotation.Vector(), L.YawMin, L.YawMax, L.PitchMin, L.PitchMax);
}

void AEPlayerController::LookAround()
{
	AEPawn* P = PlayerPawn;
	if (!P || !GlanceTwoWays(Turned(P->Rotation, 25000, -46000), 0.5f, Turned(P->Rotation, 25000, 46000), 0.5f)) return;
	// Back toward the facing, as fast as the upper body's layer allows.
	USkeletalMeshInstance* Instance = P->GetSkelInstance();
	const FLOAT Layer = Instance ? Instance->GetBlendAlpha(4) : 0.f;
	// Step is per axis and per update. The floor of 0.1 keeps the head moving when the layer is
	// faded out or there is no instance. With an alpha of 0.5, an axis going from 0.2 to 1 moves
	// 0.15 a call and arrives on the sixth.
	const FLOAT Step = 0.3f * (Layer > 0.1f ? Layer : 0.1f);
	const FVector Face = P->Rotation.Vector();
	const auto Toward = [Step](FLOAT From, FLOAT To) { return From + appClamp(To - From, -Step, Step); };
	LookDirection = FVector(Toward(LookDirection.X, Face.X), Toward(LookDirection.Y, Face.Y), Toward(LookDirection.Z, Face.Z));
	LookAlongDirection();
	LookTimer += FrameTime();
	if (LookTimer >= 1.f)
	{
		LookTimer = 0.f;
		RequestedLookMode = LOOK_Follow;
	}
}

// Returns 1 only at stage 4, with both glances done and LookTimer back at 0 for the caller's own
// ending. One long frame can run through it all: with holds of 0.5 and a frame of 0.6 seconds,
// stages 0 to 4 pass in a single call.
UBOOL AEPlayerController::GlanceTwoWays(const FRotator& First, FLOAT FirstHold, const FRotator& Second, FLOAT SecondHold)
{
	if (LookStage > 4)
	{
		RequestedLookMode = LOOK_Follow;
		return 0;
	}
	// Each step falls through to the next in the frame in which it ends.
	if (LookStage == 0)
	{
		LookDirection = First.Vector();
		LookAlongDirection();
		LookTimer = 0.f;
		LookStage = 1;
	}
	if (LookStage == 1)
	{
		LookAlongDirection();
		LookTimer += FrameTime();
		if (LookTimer < FirstHold) return 0;
		LookStage = 2;
	}
	if (LookStage == 2)
	{
		LookDirection = Second.Vector();
		LookAlongDirection();
		LookTimer = 0.f;
		LookStage = 3;
	}
	if (LookStage == 3)
	{
		LookAlongDirection();
		LookTimer += FrameTime();
		if (LookTimer < SecondHold) return 0;
		LookTimer = 0.f;
		LookStage = 4;
	}
	return 1;
}

void AEPlayerController::LookAlongDirection()
{
	if (AEPawn* P = PlayerPawn)
		P->RequestLimbIK(0, LookDirection, P->Rotation.Vector(), GestureLimits.YawMin, GestureLimits.YawMax, GestureLimits.PitchMin, GestureLimits.PitchMax);
}

// With no level info the time step is 0, so timed stages stand still rather than end.
FLOAT AEPlayerController::FrameTime() const
{
	return LevelInfo ? LevelInfo->FrameDeltaTime : 0.f;
}

static void intAEPlayerControllerexecUpdateViewSequence(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Profile)
	P_FINISH
	if (AEPlayerController* C = Cast<AEPlayerController>(Self)) C->UpdateViewSequence(Profile);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecUpdateViewSequence, 2522)
