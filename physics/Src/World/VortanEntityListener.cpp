/*
 * Forwards kit contact and activation events from one or more rigid bodies to the actor that owns
 * them. A listener registers itself with its bodies and in a process-wide list when it is made,
 * and undoes both when it is deleted. The free functions search that list by body or by world.
 */
#include "physics/World/VortanEntityListener.h"

#include "engine/Level/Actor.h"
#include "platform/physicskit/KitRigidBody.h"

#include <algorithm>

namespace
{
	// The list is a function static, so it is built on first use, whatever order other statics are
	// initialised in.
	std::vector<VortanEntityListener*>& Listeners()
	{
		static std::vector<VortanEntityListener*> List;
		return List;
	}
}

VortanEntityListener::VortanEntityListener(KitRigidBody* Body, AActor* InOwner) : Owner(InOwner)
{
	Attach(Body);
	Listeners().push_back(this);
}

VortanEntityListener::VortanEntityListener(const std::vector<KitRigidBody*>& InBodies, AActor* InOwner) : Owner(InOwner)
{
	for (KitRigidBody* Body : InBodies) Attach(Body);
	Listeners().push_back(this);
}

void VortanEntityListener::Attach(KitRigidBody* Body)
{
	if (!Body) return;
	Body->AddEntityListener(this);
	Body->AddCollisionListener(this);
	Body->AddActivationListener(this);
	Bodies.push_back(Body);
}

VortanEntityListener::~VortanEntityListener()
{
	// Detached, so a body that outlives the listener never calls it.
	for (KitRigidBody* Body : Bodies)
	{
		Body->RemoveEntityListener(this);
		Body->RemoveCollisionListener(this);
		Body->RemoveActivationListener(this);
	}
	std::erase(Listeners(), this);
}

void VortanEntityListener::EntityDeleted(KitRigidBody* Body)
{
	// The body is going away, so it is dropped here; otherwise the destructor would call into it.
	std::erase(Bodies, Body);
}

void VortanEntityListener::ContactPointAdded(const KitContactEvent& E) { Owner->HkContactPointAdded(E); }
void VortanEntityListener::ContactPointConfirmed(const KitContactEvent& E) { Owner->HkContactPointConfirmed(E); }
void VortanEntityListener::ContactPointRemoved(const KitContactEvent& E) { Owner->HkContactPointRemoved(E); }
void VortanEntityListener::EntityDeactivated(KitRigidBody*) { Owner->HkBodyDeactivated(); }
void VortanEntityListener::EntityActivated(KitRigidBody*) { Owner->HkBodyActivated(); }

void DeleteEventListeners(const std::vector<VortanEntityListener*>& Of)
{
	for (VortanEntityListener* L : Of) delete L;
}

void DeleteEventListenersOf(KitRigidBody* Body)
{
	std::vector<VortanEntityListener*> Of;
	// Matches are collected first because each delete erases from Listeners(), which would
	// invalidate this loop.
	for (VortanEntityListener* L : Listeners())
		if (std::find(L->GetEventBodies().begin(), L->GetEventBodies().end(), Body) != L->GetEventBodies().end()) Of.push_back(L);
	DeleteEventListeners(Of);
}

// A body in no world counts as a match, and so does a listener with no bodies.
std::vector<VortanEntityListener*> GetWorldEventListeners(const KitWorld* World)
{
	std::vector<VortanEntityListener*> Of;
	for (VortanEntityListener* L : Listeners())
		if (std::all_of(L->GetEventBodies().begin(), L->GetEventBodies().end(),
				[&](const KitRigidBody* Body) { return !Body->GetWorld() || Body->GetWorld() == World; }))
			Of.push_back(L);
	return Of;
}

const std::vector<VortanEntityListener*>& GetEventListeners()
{
	return Listeners();
}
