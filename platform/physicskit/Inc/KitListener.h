// Listener interfaces through which the world reports what happens to a body
// during a step: entity life, contacts and activation.
#pragma once

#include "platform/physicskit/KitMath.h"

class KitRigidBody;

struct KitContactEvent
{
	KitRigidBody* BodyA = nullptr;
	KitRigidBody* BodyB = nullptr;
	KitVector Position; // metres
	KitVector Normal;   // from B towards A
	float RelativeSpeed = 0.f; // along the normal, metres per second
};

class KitEntityListener
{
public:
	virtual ~KitEntityListener() = default;
	virtual void EntityAddedToWorld(KitRigidBody*) {}
	virtual void EntityRemovedFromWorld(KitRigidBody*) {}
	virtual void EntityDeleted(KitRigidBody*) {}
};

class KitCollisionListener
{
public:
	virtual ~KitCollisionListener() = default;
	virtual void ContactPointAdded(const KitContactEvent&) {}
	virtual void ContactPointConfirmed(const KitContactEvent&) {}
	virtual void ContactPointRemoved(const KitContactEvent&) {}
};

class KitActivationListener
{
public:
	virtual ~KitActivationListener() = default;
	virtual void EntityDeactivated(KitRigidBody*) {}
	virtual void EntityActivated(KitRigidBody*) {}
};
