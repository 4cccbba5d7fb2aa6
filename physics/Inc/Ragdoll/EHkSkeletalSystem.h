// The ragdoll system: the physics object of an actor that can fall as a
// ragdoll, one kit body per physical bone registered under the bone names in
// a scene record of the level's physics data, the skeleton posed from the
// bodies after every physics step, and the actor stood up again afterwards.
#pragma once

#include "physics/Bodies/EHkRigidBody.h"

#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

class AActor;
class UHkLevelData;
class ULevel;
class USkeletalMeshInstance;

class UEHkSkeletalSystem : public UEHkObject
{
	DECLARE_CLASS(UEHkSkeletalSystem, UEHkObject, 0, Engine)
	void StaticConstructor();

	AActor* OwnerActor = nullptr;
	// Whether the ragdoll's root body was awake at the last step (pawns have no field of their own
	// for it: it is the system's "bHkRagdollAwake").
	UBOOL bRootAwake = 0;
	// 1-based index of the ragdoll's scene record; 0 while no ragdoll exists.
	INT SceneIndex = 0;
	INT FirstBone = 0;
	INT LastBone = 0;
	INT EndedFirstBone = 0;
	INT UnusedB = 0;

	// After every live step: the bones follow the bodies, the root body moves the actor
	// (its velocity is the move over the frame's time).
	void SyncPhysToBones(AActor* Actor, FLOAT FrameDelta);
	// The bodies back onto the bones' current pose.
	void SyncBonesToPhys(AActor* Actor);
	// After a saved game came back: the bodies know their actor again and get a listener.
	virtual void RestoreBodyOwners();
};

// The actor operations of a ragdoll, called by the physics hooks.
// The body hook's part for a skeletal system: only in ragdoll physics; true when the ragdoll
// exists already; else one ragdoll of three is ended and this one built.
UBOOL appHkInitRagdollBody(AActor* Actor, UEHkSkeletalSystem* System, UHkLevelData* Data);
// Builds the ragdoll of an actor whose physics object is a skeletal system.
UBOOL appHkInitRagdoll(AActor* Actor);
// Tears the bodies down; the bones are animated again and the actor collides with the world.
void appHkTermRagdoll(AActor* Actor);
// After each step of the level's world: every ragdoll steps and poses its skeleton.
void appHkStepRagdollActors(UHkLevelData* Data, FLOAT FrameDelta);
// Ends the ragdoll and puts the actor back on its feet, its final pose kept as the bones' local
// pose: with bTeleport at Location turned to Rotation; else a pawn stands at the first spot by
// Location with room for it, standing or crouched, facing from its pelvis toward Location.
void appHkEndRagdoll(AActor* Actor, UBOOL bTeleport, const FVector& Location, const FRotator& Rotation);
// Puts every body of the ragdoll to sleep.
void appHkDeactivateRagdoll(AActor* Actor);
// After a saved game came back: a ragdoll's instance, which keeps no pointers in its
// snapshot, takes its bodies again from the ragdoll's scene record and its joints from the
// world, and the bodies know their actor again.
void appHkRestoreRagdoll(AActor* Actor);
// After a saved game came back: every ragdoll restored, and those whose root body slept put to sleep.
void appHkGameRestored(ULevel* Level);
// The skeletal instance of an actor's skeletal mesh, or none.
USkeletalMeshInstance* appHkSkeletalInstanceOf(AActor* Actor);
