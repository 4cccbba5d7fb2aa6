// The kit's world: bodies in a fixed order, a collision filter, and a fixed
// step that runs on the caller's thread with no solver threads, so the same
// inputs give the same results bit for bit on one build.
#pragma once

#include "platform/physicskit/KitMath.h"
#include "platform/physicskit/KitReferenced.h"

#include <cstdint>
#include <memory>
#include <vector>

class KitRigidBody;
class KitCollisionFilter;
class KitConstraint;
class KitAction;

struct KitWorldSettings
{
	KitVector Gravity{0.f, 0.f, -9.8f};
	KitVector BroadPhaseMin{-1000.f, -1000.f, -1000.f};
	KitVector BroadPhaseMax{1000.f, 1000.f, 1000.f};
	int SolverIterations = 4;
	float SolverTau = 0.6f;
	float SolverDamping = 1.f;
};

struct KitRayHit
{
	KitRigidBody* Body = nullptr;
	float Fraction = 1.f;
	KitVector Position;
	KitVector Normal;
};

class KitWorld : public KitReferenced
{
public:
	explicit KitWorld(const KitWorldSettings& Settings);

	const KitWorldSettings& GetSettings() const { return Settings; }
	// A scene file's subspace sets it after the world exists.
	void SetGravity(const KitVector& Gravity);
	// The world takes one reference; null removes it (every pair then collides).
	void SetCollisionFilter(KitCollisionFilter* Filter);
	KitCollisionFilter* GetCollisionFilter() const { return Filter; }

	// The world takes a reference; false when the body is in a world already.
	bool AddBody(KitRigidBody* Body);
	// Releases the world's reference; false when the body is not in this world.
	bool RemoveBody(KitRigidBody* Body);
	// Bodies in the order they were added.
	const std::vector<KitRigidBody*>& GetBodies() const { return Bodies; }
	// Re-evaluates the pairs of a body whose filter word changed.
	void UpdateFilterOnBody(KitRigidBody* Body);
	// Constraints: the world takes a reference to the outermost one; false when it is in a world
	// already, or a body of its joint is not in this one (the fixed body is). A body that leaves takes its constraints with it.
	bool AddConstraint(KitConstraint* Constraint);
	bool RemoveConstraint(KitConstraint* Constraint);
	const std::vector<KitConstraint*>& GetConstraints() const { return Constraints; }
	// Actions run before each step, in the order they were added; the world takes a reference.
	bool AddAction(KitAction* Action);
	bool RemoveAction(KitAction* Action);
	const std::vector<KitAction*>& GetActions() const { return Actions; }
	// The fixed body that anchors constraints to the world; never in the broad phase.
	KitRigidBody* GetFixedBody() const { return FixedBody; }

	// Advances by one step of Seconds; listeners are called during the step.
	void Step(float Seconds);
	// The first hit along the segment that the filter lets the ray word see.
	bool CastRay(const KitVector& From, const KitVector& To, uint32_t RayWord, KitRayHit& Hit) const;

	struct Simulation;
	Simulation& GetSimulation() const { return *Sim; }

protected:
	~KitWorld() override;

private:
	void RecompileConstraint(KitConstraint* Constraint);
	void KeepMotionBefore();
	void ReportContacts();
	void ReportActivation();

	KitWorldSettings Settings;
	KitCollisionFilter* Filter = nullptr;
	KitRigidBody* FixedBody = nullptr;
	std::vector<KitRigidBody*> Bodies;
	std::vector<KitConstraint*> Constraints;
	std::vector<KitAction*> Actions;
	std::unique_ptr<Simulation> Sim;
	friend class KitConstraint;
};
