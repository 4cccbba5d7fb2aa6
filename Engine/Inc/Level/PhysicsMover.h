// The mover: an actor carried between up to eight key positions and
// rotations by the keyframe physics (doors, lifts, platforms).
#pragma once

#include "engine/Level/Actor.h"

class AMover : public AActor
{
	DECLARE_CLASS(AMover, AActor, 0, Engine)

	enum { NumKeys = 8 };
	// 1: ease in and out; otherwise linear.
	BYTE MoveGlideType = 0;
	// The key being moved to.
	BYTE KeyIndex = 0;
	// Key positions from the base position, key rotations from BaseRotation.
	FVector KeyPositions[NumKeys] = {};
	FRotator KeyRotations[NumKeys];
	FVector MoveStartPosition = FVector(0, 0, 0);
	FRotator BaseRotation;
	FRotator MoveStartRotation;
	// Progress of the current key move (0 to 1) and its rate per second.
	FLOAT MoveAlpha = 0.f;
	FLOAT MoveRate = 0.f;

	void PerformPhysics(FLOAT DeltaSeconds) override;
	// Runs the key move (while AF2_NoPhysicsRotation marks one) for the frame.
	void PhysKeyframe(FLOAT DeltaTime);
	// Where the key positions are measured from: script's "GetBasePos" (zero when script gives none).
	FVector GetBasePos();
	void eventKeyFrameReached();
};
