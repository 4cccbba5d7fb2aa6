// The actor operations that create, place and remove an actor's rigid body in
// its level's physics world, and the actor's physics object.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Vector.h"

class AActor;
class UEHkObject;

// The actor's physics object (none for most actors).
UEHkObject* appHkGetPhysicsObject(const AActor* Actor);
void appHkSetPhysicsObject(AActor* Actor, UEHkObject* Object);

// True when the actor now has its body, or has nothing to do; false when it cannot get one now.
UBOOL appHkInitBody(AActor* Actor, UBOOL bForce);
// Drives the body to the actor's placement over one step.
void appHkSetBodyTransform(AActor* Actor);
// Puts the body where the actor stands now, at once, and has the world find its contacts
// there again; nothing for an actor without a body or a level without a world.
void appHkRefreshBody(AActor* Actor);
void appHkTermBody(AActor* Actor);
// Wakes a simulated body and pushes it at a world point (engine units), or through
// its centre of mass for a zero point; false when the actor has no such body.
UBOOL appHkApplyImpulse(AActor* Actor, const FVector& Impulse, const FVector& Point);
// Moves the body to collision layer 11 (no system group).
void appHkSetBodyLayer11(AActor* Actor);
// Whether the body of an actor was made fixed (its mass is 0 or less).
UBOOL appHkIsFixedBody(const AActor* Actor);
