// Walking speed from the stick: a dead zone, a bias curve and the speed
// curves (two-point when crouched), smoothed, capped by the pawn's actual
// speed, slowed when wading; the input questions the script asks; idle time.
#include "game/Pawns/EPlayerController.h"

#include "core/Math/MathFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Brush.h"
#include "engine/Level/LevelInfo.h"
#include "engine/World/Primitive.h"
#include "game/Camera/EPlayerCam.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/EPawn.h"
#include "../Rules/GameNativeMembers.h"

#include <cmath>

namespace
{
	// Word B of an actor that may be waded in.
	constexpr DWORD WadeableBit = 0x400;
	// The depth in units, from the feet up to the surface, at which wading reaches its full effect
	// of halving the usable input.
	constexpr FLOAT FullWadeDepth = 60.f;
	// The controller's ignore-input bit.
	constexpr DWORD IgnoreInputBit = 0x40;
}

const UEGameSettings* AEPlayerController::Settings() const
{
	// The cast gives null when no settings object of this class is set, so callers test the result
	// before using it.
	return Cast<UEGameSettings>(GameSettings);
}

FLOAT AEPlayerController::GetInputMagnitude() const
{
	// The length is not limited to 1: both axes at 1 give about 1.41. Code that needs a bound
	// applies its own, as UpdateWalkSpeed does.
	return std::sqrt(InputForward * InputForward + InputStrafe * InputStrafe);
}

UBOOL AEPlayerController::IsInputAbove(FLOAT Threshold) const
{
	return GetInputMagnitude() > Threshold;
}

FVector AEPlayerController::GetInputDirection() const
{
	// The result is in the stick's own frame, X forward and Y strafe, with no yaw applied.
	// IsInputAlong does its own turn into the world.
	return FVector(InputForward, InputStrafe, 0.f).SafeNormal();
}

UBOOL AEPlayerController::IsInputAlong(const FVector& Direction, FLOAT Threshold) const
{
	const UEGameSettings* S = Settings();
	if (!S || !IsInputAbove(S->InputDeadZone)) return 0;
	FRotator R = FVector(InputForward, InputStrafe, 0.f).Rotation();
	// Turns the stick's direction by the controller's yaw, not the pawn's: with the stick pushed
	// right and the controller facing yaw 16384, the result points at yaw 32768.
	R.Yaw = appWrapAdd(R.Yaw, Rotation.Yaw);
	// For a unit Direction the product is the cosine of the angle between them, so a Threshold of
	// 0.7 accepts pushes within about 45 degrees.
	return (R.Vector() | Direction) > Threshold;
}

void AEPlayerController::UpdateWalkSpeed()
{
	const UEGameSettings* S = Settings();
	AEPawn* P = PlayerPawn;
	if (!S || !P) return;
	const FLOAT Dt = LevelInfo ? LevelInfo->FrameDeltaTime : 0.f;
	// 1, 2: the usable input, less in deep water.
	FLOAT D = Min(Max(GetInputMagnitude(), 0.f), S->InputFullThreshold);
	for (INT i = 0; i < P->Touching.Num(); ++i)
	{
		APhysicsVolume* Water = Cast<APhysicsVolume>(P->Touching(i));
		if (!Water || !Water->HasFlag2(WadeableBit) || !Water->Brush || !(Water->VolumeFlags & APhysicsVolume::VF_WaterVolume)) continue;
		UPrimitive* Shape = Water->GetPrimitive(0);
		// The surface is the top of the brush's bounding box. Without a shape, the volume's own
		// height stands for it.
		const FLOAT Top = Shape ? Shape->GetCollisionBoundingBox(Water).Max.Z : Water->Location.Z;
		const FLOAT Depth = appClamp(Top - (P->Location.Z - P->CollisionHeight), 0.f, FullWadeDepth);
		// The cap falls in proportion to depth. With a full threshold of 1, water 30 units deep
		// limits the input to 0.75 and 60 or more to 0.5; a push already below the cap is not
		// slowed.
		D = Min(D, S->InputFullThreshold - Depth / FullWadeDepth * S->InputFullThreshold * 0.5f);
		// Only the first wadeable water volume in the touch list counts, so overlapping volumes do
		// not add up.
		break;
	}
	// 3.
	if (D > S->InputDeadZone)
	{
		// Equal thresholds leave no range to scale into: any input past the dead zone is full.
		const FLOAT Range = S->InputFullThreshold - S->InputDeadZone;
		// Rescales the input so that speed starts from zero at the edge of the dead zone instead
		// of jumping: with a dead zone of 0.2 and a full threshold of 1, an input of 0.6 gives
		// 0.5.
		const FLOAT F = Range > 0.f ? appClamp((D - S->InputDeadZone) / Range, 0.f, 1.f) : 1.f;
		// A bias of 0 or below, or a huge one, bends the curve out of 0..1 (or
		// to no number, which the step then ignores): the fraction never leaves 0..1.
		FLOAT G = appBias(S->SpeedBias, F);
		if (G == G) G = appClamp(G, 0.f, 1.f);
		const FLOAT Speed = P->Velocity.Size();
		// GroundSpeed still holds the value from before this update. A pawn moving at 150 with a
		// GroundSpeed of 300 is held to 0.5, so a blocked pawn does not build up speed from the
		// stick alone.
		if (Speed < P->GroundSpeed && P->GroundSpeed > 0.f) G = Min(G, Speed / P->GroundSpeed);
		SpeedFraction = appStepToward(SpeedFraction, G, 2.f, Dt);
		P->PawnSpeedFraction = P->PawnMovingFraction = SpeedFraction;
		const FLOAT W = appClamp(P->PawnSpeedFraction, 0.f, 1.f);
		if (P->IsCrouched())
			P->GroundSpeed = W * CrouchSpeedMax + (1.f - W) * CrouchSpeedMin;
		else if (W <= WalkSpeedBreak && WalkSpeedBreak > 0.f)
		{
			// Two straight lines that meet at WalkSpeedMid. With a break of 0.5, W of 0.25 lands
			// halfway between Min and Mid, and 0.75 halfway between Mid and Max. Both must keep
			// Mid at the break, or speed would jump there.
			const FLOAT E = (WalkSpeedBreak - W) / WalkSpeedBreak;
			P->GroundSpeed = E * WalkSpeedMin + (1.f - E) * WalkSpeedMid;
		}
		else
		{
			const FLOAT Wp = WalkSpeedBreak < 1.f ? (W - WalkSpeedBreak) / (1.f - WalkSpeedBreak) : 1.f;
			P->GroundSpeed = Wp * WalkSpeedMax + (1.f - Wp) * WalkSpeedMid;
		}
	}
	else
	{
		// Inside the dead zone the fraction eases to zero rather than dropping. This branch leaves
		// GroundSpeed and PawnMovingFraction at their last values.
		SpeedFraction = appStepToward(SpeedFraction, 0.f, 4.f, Dt);
		P->PawnSpeedFraction = SpeedFraction;
	}
	// 5.
	if (P->Velocity.Size() > 0.f || InputTurn != 0.f || (ControllerFlags & IgnoreInputBit))
		P->IdleSince = 0.f;
	else if (P->IdleSince == 0.f)
		P->IdleSince = LevelInfo ? LevelInfo->LevelTime : 0.f;
	// 6.
	P->UpdateLocomotion(0);
	if (PlayerCam) PlayerCam->SetCameraMode(CAM_Walking);
}

// --- Script natives -----------------------------------------------------------------

namespace
{
	AEPlayerController* PlayerSelf(UObject* Self) { return Cast<AEPlayerController>(Self); }
	const UEGameSettings* SettingsOf(UObject* Self)
	{
		AEPlayerController* C = PlayerSelf(Self);
		return C ? C->Settings() : nullptr;
	}
}

static void intAEPlayerControllerexecIsInputAboveDeadZone(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const UEGameSettings* S = SettingsOf(Self);
	// Settings are found only through a valid controller, so a non-null S also proves that
	// PlayerSelf is non-null here and in the two natives below.
	P_RESULT(UBOOL, S && PlayerSelf(Self)->IsInputAbove(S->InputDeadZone))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecIsInputAboveDeadZone, 1151)

static void intAEPlayerControllerexecIsInputAboveWalk(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const UEGameSettings* S = SettingsOf(Self);
	P_RESULT(UBOOL, S && PlayerSelf(Self)->IsInputAbove(S->InputWalkThreshold))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecIsInputAboveWalk, 1152)

static void intAEPlayerControllerexecIsInputFull(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const UEGameSettings* S = SettingsOf(Self);
	// The comparison is strict: an input exactly equal to the full threshold answers false.
	P_RESULT(UBOOL, S && PlayerSelf(Self)->IsInputAbove(S->InputFullThreshold))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecIsInputFull, 1153)

static void intAEPlayerControllerexecIsInputAlong(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Parameters are read off the script stack in the order the script declares them, and the
	// reads cannot be swapped.
	P_GET(FVector, Direction)
	P_GET(FLOAT, Threshold)
	P_FINISH
	AEPlayerController* C = PlayerSelf(Self);
	P_RESULT(UBOOL, C && C->IsInputAlong(Direction, Threshold))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecIsInputAlong, 1154)

static void intAEPlayerControllerexecIsInputForward(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FLOAT, Threshold)
	P_FINISH
	AEPlayerController* C = PlayerSelf(Self);
	// The stick is turned by the controller's yaw but compared with the pawn's facing, so forward
	// means the way the pawn looks even when the view points elsewhere.
	P_RESULT(UBOOL, C && C->Pawn && C->IsInputAlong(C->Pawn->Rotation.Vector(), Threshold))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecIsInputForward, 1155)

static void intAEPlayerControllerexecIsInputBackward(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FLOAT, Threshold)
	P_FINISH
	AEPlayerController* C = PlayerSelf(Self);
	// The negated facing makes this the mirror of the forward test. With a positive threshold, a
	// push straight to the side satisfies neither.
	P_RESULT(UBOOL, C && C->Pawn && C->IsInputAlong(-C->Pawn->Rotation.Vector(), Threshold))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecIsInputBackward, 1156)

static void intAEPlayerControllerexecGetInputMagnitude(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPlayerController* C = PlayerSelf(Self);
	P_RESULT(FLOAT, C ? C->GetInputMagnitude() : 0.f)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecGetInputMagnitude, 1157)

static void intAEPlayerControllerexecGetInputDirection(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Refers to the caller's own variable, which keeps its value when Self is not a player
	// controller.
	P_GET_REF(FVector, Direction)
	P_FINISH
	if (AEPlayerController* C = PlayerSelf(Self)) Direction = C->GetInputDirection();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecGetInputDirection, 1158)

static void intAEPlayerControllerexecUpdateWalkSpeed(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The optional argument has to be read even though its value is ignored, because P_FINISH
	// expects the parameters to have been consumed.
	P_GET_OPT(INT, Unused, 0)
	P_FINISH
	(void)Unused;
	if (AEPlayerController* C = PlayerSelf(Self)) C->UpdateWalkSpeed();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecUpdateWalkSpeed, 1161)
