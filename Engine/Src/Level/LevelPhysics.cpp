/*
 * Passes the actors' physics calls on to the one global physics object; while GLevelPhysics is
 * null they do nothing, so actors can call them without checking first.
 */
#include "engine/Level/LevelPhysics.h"

#include "engine/Level/Actor.h"

FLevelPhysics* GLevelPhysics = nullptr;

void AActor::HkInitBody()
{
	if (GLevelPhysics) GLevelPhysics->InitBody(this);
}

void AActor::HkSetBodyTransform()
{
	if (GLevelPhysics) GLevelPhysics->SetBodyTransform(this);
}

void AActor::HkRefreshBody()
{
	if (GLevelPhysics) GLevelPhysics->RefreshBody(this);
}

void AActor::HkAnimationTakenOver()
{
	// This call alone also needs the actor to have a physics object already.
	if (GLevelPhysics && PhysicsObject) GLevelPhysics->AnimationTakenOver(this);
}

void AActor::HkStartRagdoll(UBOOL bTeleport, const FVector& Location, const FRotator& Rotation)
{
	if (GLevelPhysics) GLevelPhysics->EndRagdoll(this, bTeleport, Location, Rotation);
}

void AActor::HkTermBody()
{
	if (GLevelPhysics) GLevelPhysics->TermBody(this);
}
