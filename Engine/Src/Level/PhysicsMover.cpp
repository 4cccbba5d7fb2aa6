// The keyframe physics of movers: a key move eased or linear from where it
// started to the key, a reached key reported to script, and the rest of the
// frame handed to the next key when script starts one at once.
#include "engine/Level/PhysicsMover.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"

#include "core/Base/OutputDevice.h"
#include "core/Base/SafeArith.h"

using namespace Physics;

IMPLEMENT_CLASS(AMover)

FVector AMover::GetBasePos()
{
	struct FParms { FVector ReturnValue; } Parms{FVector(0.f, 0.f, 0.f)};
	RaiseEvent(FName(TEXT("GetBasePos")), &Parms);
	return Parms.ReturnValue;
}

void AMover::eventKeyFrameReached() { RaiseEvent(FName(TEXT("KeyFrameReached"))); }

void AMover::PhysKeyframe(FLOAT DeltaTime)
{
	if (!Level) return;
	const FVector OldLocation = Location;
	FLOAT Delta = DeltaTime;
	while (HasFlag2(AF2_NoPhysicsRotation) && Delta > 0.f)
	{
		// Read each round: a script that starts the next key moves on to it.
		const INT K = KeyIndex < NumKeys ? KeyIndex : NumKeys - 1;
		FLOAT A = Delta * MoveRate + MoveAlpha;
		FLOAT Rest = 0.f;
		if (A > 1.f)
		{
			Rest = Delta * (A - 1.f) / (A - MoveAlpha);
			A = 1.f;
		}
		const FLOAT W = MoveGlideType == 1 ? 3.f * A * A - 2.f * A * A * A : A;
		const FRotator& KeyRot = KeyRotations[K];
		const FRotator Target(
			appWrapAdd(MoveStartRotation.Pitch, appTruncToInt(W * static_cast<DOUBLE>(appWrapSub(appWrapAdd(KeyRot.Pitch, BaseRotation.Pitch), MoveStartRotation.Pitch)))),
			appWrapAdd(MoveStartRotation.Yaw, appTruncToInt(W * static_cast<DOUBLE>(appWrapSub(appWrapAdd(KeyRot.Yaw, BaseRotation.Yaw), MoveStartRotation.Yaw)))),
			appWrapAdd(MoveStartRotation.Roll, appTruncToInt(W * static_cast<DOUBLE>(appWrapSub(appWrapAdd(KeyRot.Roll, BaseRotation.Roll), MoveStartRotation.Roll)))));
		const FVector TargetPosition = MoveStartPosition + (KeyPositions[K] + GetBasePos() - MoveStartPosition) * W;
		FCheckResult Hit = NewHit();
		// A refused move leaves the key move where it was until the next frame.
		if (!Level->MoveActor(this, TargetPosition - Location, Target, Hit, 0, 0, 0, 0)) break;
		MoveAlpha = A;
		if (A == 1.f)
		{
			ActorFlags2 &= ~AF2_NoPhysicsRotation;
			eventKeyFrameReached();
		}
		Delta = Rest;
	}
	if (DeltaTime > 0.f) Velocity = (Location - OldLocation) / DeltaTime;
}
