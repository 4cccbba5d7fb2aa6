// The listener that forwards what the kit reports about an actor's bodies to
// the actor's five physics callbacks. Every listener is in one process-wide
// list, so the ones of a world can be deleted together when it goes away.
#pragma once

#include "platform/physicskit/KitListener.h"

#include <vector>

class AActor;

class VortanEntityListener : public KitEntityListener, public KitCollisionListener, public KitActivationListener
{
public:
	// Attaches to the body (or to every body of the list) and joins the process-wide list.
	VortanEntityListener(KitRigidBody* Body, AActor* InOwner);
	VortanEntityListener(const std::vector<KitRigidBody*>& Bodies, AActor* InOwner);
	~VortanEntityListener() override;

	AActor* GetOwner() const { return Owner; }
	const std::vector<KitRigidBody*>& GetEventBodies() const { return Bodies; }

	void ContactPointAdded(const KitContactEvent& Event) override;
	void ContactPointConfirmed(const KitContactEvent& Event) override;
	void ContactPointRemoved(const KitContactEvent& Event) override;
	void EntityDeactivated(KitRigidBody* Body) override;
	void EntityActivated(KitRigidBody* Body) override;
	void EntityDeleted(KitRigidBody* Body) override;

private:
	void Attach(KitRigidBody* Body);
	AActor* Owner;
	std::vector<KitRigidBody*> Bodies; // not counted: a body's deletion detaches it
};

class KitWorld;

// The listeners that go with World: those whose bodies are all in it or in no
// world. A body restored into the world that replaces it keeps its listener,
// and so do the bodies of other levels.
std::vector<VortanEntityListener*> GetWorldEventListeners(const KitWorld* World);
void DeleteEventListeners(const std::vector<VortanEntityListener*>& Listeners);
// Deletes the listeners of one body that leaves its world, so none outlives the actor.
void DeleteEventListenersOf(KitRigidBody* Body);
const std::vector<VortanEntityListener*>& GetEventListeners();
