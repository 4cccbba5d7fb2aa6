// The small answers and adjustments the player's move states ask for: room to
// jump off backward, a deep drop, stopping the pawn, a wide spot after a
// narrow passage, passing to a point, the pawn's place on a pipe or a ladder,
// how long a move has left and where a crouched move can go.
#include "TraversalSupport.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/TraversalFlags.h"

#include "core/Math/MathFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/LevelInfo.h"

#include <cmath>

using namespace traversal;

// Answers questions about room and prepares traversal moves for the script; the natives at the end
// cast the calling object to the player controller and pass the work to a method here, doing
// nothing or giving 0 when the cast fails. PointFree tests a box at one spot, TraceFree a box
// swept between two, with the end given before the start. Several methods write the pawn's move
// record, and GetMoveTimeLeft reads it back.
void AEPlayerController::JumpOffBackward()
{
	AEPawn* P = PawnOf(this);
	if (!P) return;
	if (!PointFree(P->Location - FVector(0.f, 0.f, 10.f), FVector(P->CollisionRadius, P->CollisionRadius, P->CollisionHeight)))
	{
		// No room behind and below: the pawn lets go at the bottom instead.
		GotoLabel(FName(TEXT("OutBottom")));
		return;
	}
	// The state comes first because a label is looked up in the current state's code.
	GotoState(FName(TEXT("s_PlayerJumping")));
	GotoLabel(FName(TEXT("begin")));
	const UEGameSettings* S = Settings();
	const FLOAT Speed = S ? S->JumpOffSpeed : 0.f;
	// The backward part is fixed and the strafe input bends it: no strafe gives (-1, 0), a strafe
	// of 0.5 gives about (-0.71, 0.71). Normalizing keeps the speed the same for both.
	const FVector Local = FVector(-0.5f, InputStrafe, 0.f).SafeNormal();
	P->Velocity = (YawForward(P) * Local.X + YawRight(P) * Local.Y) * Speed;
	P->PawnFlagsA &= ~(PAFA_HangingA | PAFA_HangingB);
}

UBOOL AEPlayerController::IsDeepDrop()
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	// One box at one spot, 150 units down; the space between is not tested. The narrower radius
	// keeps walls close beside the pawn from counting as ground.
	const FLOAT R = 0.8f * P->CollisionRadius;
	return PointFree(P->Location - FVector(0.f, 0.f, 150.f), FVector(R, R, P->CollisionHeight));
}

void AEPlayerController::StopAndStand()
{
	AEPawn* P = PawnOf(this);
	if (!P) return;
	P->Velocity = FVector(0.f, 0.f, 0.f);
	P->Acceleration = FVector(0.f, 0.f, 0.f);
	P->PawnFlags &= ~PF_WantsToCrouch;
	P->UnCrouch(0);
	LastStopTime = LevelInfo ? LevelInfo->LevelTime : 0.f;
}

// Unlike StopAndStand this also zeroes GroundSpeed, which has to be set again before the pawn can
// walk, and it leaves crouching and LastStopTime alone.
void AEPlayerController::HaltPawn()
{
	AEPawn* P = PawnOf(this);
	if (!P) return;
	P->GroundSpeed = 0.f;
	P->Velocity = FVector(0.f, 0.f, 0.f);
	P->Acceleration = FVector(0.f, 0.f, 0.f);
	P->PawnSpeedFraction = 0.f;
}

UBOOL AEPlayerController::FindWideSpotAhead()
{
	AEPawn* P = PawnOf(this);
	// Moving backward counts too; the search then follows the velocity, not the facing.
	if (!P || !(std::fabs(P->Velocity | YawForward(P)) > 1.f)) return 0;
	const FLOAT R = P->CollisionRadius, R0 = P->StandRadius, H = P->CollisionHeight;
	const FVector Ahead = P->Location + P->Velocity.SafeNormal() * (R0 + 1.f);
	// The shift is the difference in radius: with 18 now and 30 standing, the wide box moves 12
	// sideways, which lines up one flank with the narrow box when the pawn faces along a world
	// axis.
	const FVector Side = YawRight(P) * (R0 - R);
	const FVector Tries[3] = {Ahead, Ahead - Side, Ahead + Side};
	// The wide box has to fit at the spot, but only the present narrow one has to be able to get
	// there. The first spot that passes wins, so straight ahead is preferred.
	for (const FVector& Spot : Tries)
		if (PointFree(Spot, FVector(R0, R0, H)) && TraceFree(Spot, P->Location, FVector(R, R, H), 1))
		{
			FillMoveRecord(Spot, P->Rotation);
			return 1;
		}
	return 0;
}

UBOOL AEPlayerController::CanPassTo(UBOOL bCrouched, const FVector& Point, const FRotator& Facing)
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	const FLOAT R0 = P->StandRadius;
	const FVector X = bCrouched ? FVector(0.65f * R0, 0.65f * R0, P->CrouchHeight) : FVector(0.5f * R0, 0.5f * R0, P->StandHeight);
	// Keeps the feet level while the tested height differs from the present one: collision heights
	// are half heights, so going from 50 to 80 lifts the centre by 30.
	const FVector Up(0.f, 0.f, X.Z - P->CollisionHeight);
	if (!TraceFree(Point + Up, P->Location + Up, X, 1)) return 0;
	return TraceFree(Point + Facing.Vector() * (0.5f * X.X) + Up, Point + Up, X, 1);
}

UBOOL AEPlayerController::PlaceOnClimbable(UBOOL bLadder)
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	const FLOAT Hang = bLadder ? P->LadderHangDistance : P->PipeHangDistance;
	const FLOAT Hand = bLadder ? P->LadderHandHeight : P->PipeHandHeight;
	const FVector A = P->GEPointB;
	const FVector D = P->GEDirection;
	const FLOAT Top = P->GEPointA.Z;
	FVector Target(A.X + Hang * D.X, A.Y + Hang * D.Y, P->Location.Z);
	const UEGameSettings* S = Settings();
	// On a ladder the height of the hands is what gets snapped, on a grid counted from GEPointB's
	// height; Hand is then taken off again to get back to the pawn's own position.
	const FLOAT Spacing = S ? S->RungSpacing : 0.f;
	// Without a rung spacing there is no grid to settle on: the pawn stays at its height.
	if (bLadder) Target.Z = SnapToRungPair(P->Location.Z + Hand, A.Z, Spacing) - Hand;
	FillMoveRecord(Target, P->Rotation);
	// True when the hands end less than 1 unit below the top, or above it: with Top 300 and Hand
	// 60, a target height of 239.5 counts and 238 does not. The record is filled either way.
	return Target.Z + Hand > Top - 1.f;
}

FLOAT AEPlayerController::GetMoveTimeLeft(FLOAT SpeedScale)
{
	AEPawn* P = PawnOf(this);
	const UEGameSettings* S = Settings();
	if (!P || !S) return 0.f;
	// Measured from start to target of the record, not from where the pawn is now. Over 120 units,
	// a pawn at rest with SpeedScale 0.5 and MinMoveSpeed 200 gets 1.2 seconds; at speed 240 it
	// gets 0.5.
	const FLOAT Distance = (P->MoveStartLocation - P->MoveTargetLocation).Size();
	const FLOAT Speed = Max(P->Velocity.Size(), SpeedScale * S->MinMoveSpeed);
	// A pawn standing still with no least speed to assume has nothing left to time.
	return Speed > 0.f ? Distance / Speed : 0.f;
}

// Nothing is written until room is found, so a result of 0 leaves the pawn's move record and
// crouch wish as they were. Offset is relative to Facing.
UBOOL AEPlayerController::PrepareCrouchedMove(const FVector& Origin, const FRotator& Facing, const FVector& Offset, INT Value)
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	const FVector X(P->CrouchRadius, P->CrouchRadius, P->CrouchHeight);
	const FVector Target = Origin + Offset.RotateBy(Facing);
	if (!PointFree(Origin + FVector(0.f, 0.f, 50.f), X)) return 0;
	if (PointFree(Target, X))
		P->MoveTargetLocation = Target;
	else
	{
		// A step up: look from above the target, as high as a 40 degree slope rises over the offset.
		const FVector Raised = Target + FVector(0.f, 0.f, std::tan(40.f * 3.14159265f / 180.f) * Offset.X);
		// An Offset.X of 50 lifts the probe by about 42 units.
		if (!PointFree(Raised, X)) return 0;
		FCheckResult Hit;
		// Sweeping down from the raised spot finds the top of the step; the extra unit keeps the
		// box off the surface it struck.
		P->MoveTargetLocation = TraceFree(Target, Raised, X, 1, &Hit) ? Target : Hit.Location + FVector(0.f, 0.f, 1.f);
	}
	P->MoveStartRotation = P->Rotation;
	P->MoveTargetRotation = P->Rotation;
	P->PawnFlags |= PF_WantsToCrouch;
	CrouchMoveOffset = Offset;
	CrouchMoveValue = Value;
	return 1;
}

namespace
{
	// Something to stand on within 37 units below Spot, struck below it.
	UBOOL GroundBelow(AEPlayerController* C, const FVector& Spot, const FVector& Extent)
	{
		// A blocked sweep means ground, so the result is negated. The height check turns down a
		// box that is already blocked at Spot's own height.
		FCheckResult Hit;
		return !C->TraceFree(Spot - FVector(0.f, 0.f, 37.f), Spot, Extent, 1, &Hit) && Hit.Location.Z < Spot.Z;
	}
}

UBOOL AEPlayerController::CanClimbToTarget()
{
	AEPawn* P = PawnOf(this);
	if (!P || !(MoveFlags & TMF_ElementFlag8Clear)) return 0;
	const FVector Crouched(P->CrouchRadius, P->CrouchRadius, P->CrouchHeight);
	return PointFree(P->Location + FVector(0.f, 0.f, 40.f), FVector(P->CollisionRadius, P->CollisionRadius, P->CollisionHeight))
		&& PointFree(P->MoveTargetLocation, Crouched) && GroundBelow(this, P->MoveTargetLocation, Crouched);
}

// Returns 1 for First, 2 for Second and 0 for neither; when both would do, First wins. The box
// tested has the pawn's present size.
INT AEPlayerController::PickStandingSpot(const FVector& First, const FVector& Second)
{
	AEPawn* P = PawnOf(this);
	if (!P || !(MoveFlags & TMF_ElementFlag8Clear)) return 0;
	const FVector Extent(P->CollisionRadius, P->CollisionRadius, P->CollisionHeight);
	auto Standable = [&](const FVector& Spot) { return PointFree(Spot, Extent) && GroundBelow(this, Spot, Extent); };
	if (Standable(First)) return 1;
	if (Standable(Second)) return 2;
	return 0;
}

// --- Script natives -----------------------------------------------------------------

namespace
{
	AEPlayerController* MoverOf(UObject* Self) { return Cast<AEPlayerController>(Self); }
}

static void intAEPlayerControllerexecJumpOffBackward(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPlayerController* C = MoverOf(Self)) C->JumpOffBackward();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecJumpOffBackward, 1297)

static void intAEPlayerControllerexecIsDeepDrop(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPlayerController* C = MoverOf(Self);
	P_RESULT(UBOOL, C && C->IsDeepDrop())
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecIsDeepDrop, 1178)

static void intAEPlayerControllerexecStopAndStand(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPlayerController* C = MoverOf(Self)) C->StopAndStand();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecStopAndStand, 1078)

static void intAEPlayerControllerexecHaltPawn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPlayerController* C = MoverOf(Self)) C->HaltPawn();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecHaltPawn, 1149)

static void intAEPlayerControllerexecFindWideSpotAhead(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPlayerController* C = MoverOf(Self);
	P_RESULT(UBOOL, C && C->FindWideSpotAhead())
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecFindWideSpotAhead, 1182)

static void intAEPlayerControllerexecCanPassTo(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Arguments come off the script stack in the order the script passes them, so these reads must
	// keep their order.
	P_GET(UBOOL, bCrouched)
	P_GET(FVector, Point)
	P_GET(FRotator, Facing)
	P_FINISH
	AEPlayerController* C = MoverOf(Self);
	P_RESULT(UBOOL, C && C->CanPassTo(bCrouched, Point, Facing))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecCanPassTo, 1079)

static void intAEPlayerControllerexecPlaceOnPipe(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPlayerController* C = MoverOf(Self);
	P_RESULT(UBOOL, C && C->PlaceOnClimbable(0))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecPlaceOnPipe, 1146)

static void intAEPlayerControllerexecPlaceOnNarrowLadder(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPlayerController* C = MoverOf(Self);
	P_RESULT(UBOOL, C && C->PlaceOnClimbable(1))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecPlaceOnNarrowLadder, 1147)

static void intAEPlayerControllerexecGetMoveTimeLeft(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FLOAT, SpeedScale)
	P_FINISH
	AEPlayerController* C = MoverOf(Self);
	P_RESULT(FLOAT, C ? C->GetMoveTimeLeft(SpeedScale) : 0.f)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecGetMoveTimeLeft, 1150)

static void intAEPlayerControllerexecPrepareCrouchedMove(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Origin)
	P_GET(FRotator, Facing)
	P_GET(FVector, Offset)
	P_GET(INT, Value)
	P_FINISH
	AEPlayerController* C = MoverOf(Self);
	P_RESULT(UBOOL, C && C->PrepareCrouchedMove(Origin, Facing, Offset, Value))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecPrepareCrouchedMove, 1163)

static void intAEPlayerControllerexecCanClimbToTarget(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPlayerController* C = MoverOf(Self);
	P_RESULT(UBOOL, C && C->CanClimbToTarget())
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecCanClimbToTarget, 1171)

static void intAEPlayerControllerexecPickStandingSpot(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, First)
	P_GET(FVector, Second)
	P_FINISH
	AEPlayerController* C = MoverOf(Self);
	P_RESULT(INT, C ? C->PickStandingSpot(First, Second) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecPickStandingSpot, 1172)
