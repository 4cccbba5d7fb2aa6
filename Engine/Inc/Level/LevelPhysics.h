// What the level and its actors ask of the physics world. The physics library
// installs the one implementation at start-up, so the engine never depends on it;
// without one, levels simulate no physics and actors get no bodies.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

class ULevel;
class AActor;
class FOutputDevice;

class FLevelPhysics
{
public:
	virtual ~FLevelPhysics() = default;
	// Once a frame while the level ticks its actors, before any of them.
	virtual void StepLevel(ULevel* Level, FLOAT DeltaSeconds) = 0;
	virtual void InitBody(AActor* Actor) = 0;
	virtual void SetBodyTransform(AActor* Actor) = 0;
	virtual void TermBody(AActor* Actor) = 0;
	// The actor's body where the actor stands now, registered again with the world.
	virtual void RefreshBody(AActor* Actor) { (void)Actor; }
	// Wakes the actor's simulated body and pushes it at a world point, or through
	// its centre of mass for a zero point; false when it has no simulated body.
	virtual UBOOL ApplyImpulse(AActor* Actor, const FVector& Impulse, const FVector& Point)
	{
		(void)Actor; (void)Impulse; (void)Point;
		return 0;
	}
	// Ends the actor's ragdoll and stands it up (see AActor::HkStartRagdoll).
	virtual void EndRagdoll(AActor* Actor, UBOOL bTeleport, const FVector& Location, const FRotator& Rotation)
	{
		(void)Actor; (void)bTeleport; (void)Location; (void)Rotation;
	}
	// The actor's mesh instance took over its saved animation state (a ragdoll's
	// bones among it): a body that follows the pose takes it from there.
	virtual void AnimationTakenOver(AActor* Actor) { (void)Actor; }

	// A map or a save carries its physics world at the end of its file. Before
	// the package is read, the world is read and waits for the level's physics
	// data, which loads with the package and takes it; false when a world is
	// there but refused (the package still loads, with no world).
	virtual UBOOL ReadWorldFile(const TCHAR* FileName) = 0;
	virtual UBOOL ReadWorldArchive(const BYTE* Data, INT Size) = 0;
	// What a read left waiting, after a load that failed.
	virtual void ReleasePendingWorld() = 0;
	// The level's world as the archive a save carries; written after the save's
	// package, whose references into the world name its objects. False when there is none.
	virtual UBOOL WriteWorldArchive(ULevel* Level, TArray<BYTE>& Out) = 0;
	// Before a saved game replaces the level: every actor's body goes, and the world with them.
	virtual void ReleaseLevelWorld(ULevel* Level) = 0;
	// A saved game came back into Level: what the save could not carry (the ragdolls'
	// hold on their bodies) is found again, and the ragdolls that slept sleep again.
	virtual void GameRestored(ULevel* Level) { (void)Level; }
	// A console command the level's physics takes; false when it is not one.
	virtual UBOOL Exec(ULevel* Level, const TCHAR* Cmd, FOutputDevice& Ar)
	{
		(void)Level; (void)Cmd; (void)Ar;
		return 0;
	}
};

extern FLevelPhysics* GLevelPhysics;
