// The mover: an actor carried between up to eight key positions and
// rotations by the keyframe physics (doors, lifts, platforms).
#pragma once

#include "engine/Level/Actor.h"

class AMover : public AActor
{
	DECLARE_CLASS(AMover, AActor, 0, Engine)
	void StaticConstructor();

	enum { NumKeys = 8 };
	// No alternative pose.
	enum { NoAltPose = 255 };
	// 1: ease in and out; otherwise linear.
	BYTE GlideType = 0;
	// The key pose the mover is at or moving to.
	BYTE KeyNum = 0;
	// 0: the mover always reports itself fully open.
	BYTE OpennessMode = 0;
	// Key poses taken by the two alternative-pose operations.
	BYTE AltPoseKey = NoAltPose;
	BYTE AltPoseKey2 = 0;
	// Key positions from BasePos, key rotations from BaseRot.
	FVector KeyPos[NumKeys] = {};
	FRotator KeyRot[NumKeys];
	FVector BasePos = FVector(0, 0, 0);
	// Where the current key move started (the key pose last applied).
	FVector OldPos = FVector(0, 0, 0);
	// The mover's offset from its base, copied whenever it is attached to one;
	// SavedPosUnset and SavedRotUnset mark it as never set.
	FVector SavedPos = FVector(0, 0, 0);
	FRotator BaseRot;
	FRotator OldRot;
	FRotator SavedRot;
	// Progress of the current key move (0 to 1) and its rate per second.
	FLOAT PhysAlpha = 0.f;
	FLOAT PhysRate = 0.f;
	// What the mover reports to the renderer, the AI and the game.
	INT StateIds[4] = {0, 0, 0, 0};
	DWORD MoverFlags = 0;
	UObject* LinkedObject = nullptr;
	BYTE ScaleByteA = 0;
	BYTE ScaleByteB = 0;
	// When set, the mover's target location is this actor's.
	AActor* TargetActor = nullptr;

	static const FVector SavedPosUnset;
	static const FRotator SavedRotUnset;

	// The pose of a key: straight there, with no collision test and no events.
	void TakePose(INT Key);
	virtual void MoveToAltPose();
	virtual void MoveToAltPose2();

	void PostLoad() override;
	void PerformPhysics(FLOAT DeltaSeconds) override;
	// The placed pose becomes the base of the key poses, at spawn and at map start.
	void BeginPlayHook() override;
	void BeginAltPose() override;
	void EndAltPose() override;
	const INT* GetStateIds(UBOOL bAlways) override;
	FLOAT GetScaleA() override { return ScaleByteA / 255.f; }
	FLOAT GetScaleB() override { return ScaleByteB / 64.f; }
	UBOOL IsMoverFlagged() override { return (MoverFlags & 1u) != 0; }
	UBOOL HasLinkedObject() override { return LinkedObject != nullptr; }
	UObject* GetLinkedObject() override { return LinkedObject; }
	FVector GetTargetLocation() override { return TargetActor ? TargetActor->Location : Location; }
	// How open a door is, 0 to 1, for the AI and the game.
	FLOAT GetOpenness() override;
	// Runs the key move (while AF2_NoPhysicsRotation marks one) for the frame.
	void PhysKeyframe(FLOAT DeltaTime);
	// Where the key positions are measured from: script's "GetBasePos" (zero when script gives none).
	FVector GetBasePos();
	void eventKeyFrameReached();
};
