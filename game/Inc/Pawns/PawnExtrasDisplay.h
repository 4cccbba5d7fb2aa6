// The predicted arc of an aimed throw, as a row of small markers the scene
// draws after the controlled pawn.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Matrix.h"
#include "core/Math/Vector.h"
#include "engine/Scene/PawnExtras.h"

class AActor;
class AEPlayerController;
class UObject;

// Bits of AEPlayerController::ActionFlags the display reads.
enum EPawnExtrasActionFlags : DWORD
{
	PEAF_AimingThrow = 0x800,
	PEAF_NoThrowArc = 0x400000,
};

inline constexpr INT ThrowArcSteps = 10;
inline constexpr FLOAT ThrowArcMarkerSize = 3.5f;

// The marker material, made on first use and kept for the run.
UObject* appThrowArcMaterial();
// One marker at the segment's midpoint, turned by View, at the head of Out.
void appAddArcSegment(const FVector& A, const FVector& B, const FMatrix& View, UObject* Material, TArray<FPawnMarker>& Out);
// Where the aimed throw leaves the hand and its velocity in the world; false when nothing is aimed.
UBOOL appThrowArcLaunch(AEPlayerController* Controller, FVector& Start, FVector& Velocity);
// Aims the throw so that it leaves with WorldVelocity (the inverse of the launch's turn).
void appAimThrowArc(AEPlayerController* Controller, const FVector& WorldVelocity);
inline constexpr FLOAT ThrowArcTimeStep = 0.1f;
// One step of the arc, ThrowArcTimeStep long, from S with V: V takes the step's pull and
// HitLocation is where the step ends; true when it ended on something in the way.
UBOOL appStepThrowArc(AActor* Held, FVector& S, FVector& V, FVector& HitLocation);
// The arc of the throw being aimed, when there is one to show; the number of markers added.
INT appQueueThrowArc(AEPlayerController* Controller, UBOOL bFlag, const FMatrix& View, TArray<FPawnMarker>& Out);
