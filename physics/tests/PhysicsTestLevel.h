// A fake level with a physics data object whose world has the level build's
// settings and filter, a floor mesh at Z 0, and crates whose contacts are counted.
#pragma once

#include "ActorTestFixtures.h"

#include "physics/Bodies/EHkRigidBody.h"
#include "physics/Bodies/HkActorBody.h"
#include "physics/World/HkLevelData.h"

#include <utility>
#include <vector>

struct KitContactEvent;
class KitRigidBody;

class AHkTestCrate : public AActor
{
	DECLARE_CLASS(AHkTestCrate, AActor, 0, PhysicsTest)
	INT ContactsAdded = 0, Activations = 0, Deactivations = 0;
	// The two bodies of every contact added, as the event gave them.
	std::vector<std::pair<const KitRigidBody*, const KitRigidBody*>> Touches;
	void HkContactPointAdded(const KitContactEvent& Event) override;
	void HkBodyActivated() override { ++Activations; }
	void HkBodyDeactivated() override { ++Deactivations; }
};

// A pawn whose ragdoll-hold query answers as it is told.
class AHkHoldingPawn : public ATestEventPawn
{
	DECLARE_CLASS(AHkHoldingPawn, ATestEventPawn, 0, PhysicsTest)
	UBOOL bHolds = 0;
	UBOOL IsRagdollHeld() override { return bHolds; }
};

struct FPhysicsLevel : FActorWorld
{
	UHkLevelData* Data;
	FPhysicsLevel();
	~FPhysicsLevel();
	// A 20 m square floor of two triangles at Z 0, in engine units.
	void AddFloor() { AddFloorTo(Data); }
	static void AddFloorTo(UHkLevelData* Data);
	// Makes the actor a 50-unit crate of 10 kg in rigid-body physics (its body not made yet).
	static UEHkRigidBody* GiveCrateBody(AActor* Actor, UObject* Outer);
	// A 50-unit crate of 10 kg at the location, in rigid-body physics, its body made.
	AHkTestCrate* SpawnCrate(const FVector& At, UBOOL bInit = 1);
	UEHkRigidBody* BodyOf(AActor* Actor);
};
