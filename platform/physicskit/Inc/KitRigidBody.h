// A rigid body of the kit: built from a construction record that the kit
// keeps, so the record can be read back, copied and archived; the simulation
// holds its own object compiled from it.
#pragma once

#include "platform/physicskit/KitMath.h"
#include "platform/physicskit/KitReferenced.h"

#include <cstdint>
#include <memory>
#include <vector>

class KitShape;
class KitWorld;
class KitEntityListener;
class KitCollisionListener;
class KitActivationListener;

enum class EKitMotion : uint8_t
{
	BoxInertia = 4,
	StabilizedBoxInertia = 5,
	Keyframed = 6,
	Fixed = 7,
};

struct KitBodyRecord
{
	KitShape* Shape = nullptr; // the body takes its own reference
	uint32_t FilterWord = 0;
	KitVector Position;
	KitQuaternion Rotation;
	KitVector LinearVelocity;
	KitVector AngularVelocity;
	float Mass = 1.f;
	KitVector CenterOfMass;
	KitMatrix3 Inertia; // about the centre of mass, in the body's frame
	float LinearDamping = 0.f;
	float AngularDamping = 0.05f;
	float Friction = 0.5f;
	float Restitution = 0.4f;
	EKitMotion Motion = EKitMotion::BoxInertia;
	// Above 0: a body that moves further than this in a step is swept as a sphere of this
	// radius, so a small fast body does not pass through thin geometry, and a box body
	// touches by whole faces. Not archived.
	float SweptRadius = 0.f;
};

class KitRigidBody : public KitReferenced
{
public:
	// Null when the record has no shape or values that are not finite.
	static KitRigidBody* Create(const KitBodyRecord& Record);

	// The record with the current transform, velocities and filter word.
	KitBodyRecord GetRecord() const;
	KitShape* GetShape() const { return Shape; }
	bool IsFixed() const { return Motion == EKitMotion::Fixed; }
	bool IsKeyframed() const { return Motion == EKitMotion::Keyframed; }
	EKitMotion GetMotion() const { return Motion; }
	uint32_t GetFilterWord() const { return FilterWord; }
	// The world re-evaluates the body's pairs only when asked (KitWorld::UpdateFilterOnBody).
	void SetFilterWord(uint32_t Word) { FilterWord = Word; }
	KitWorld* GetWorld() const { return World; }

	bool IsActive() const;
	void Activate();
	void Deactivate();
	// Setting a velocity wakes the body first.
	void SetLinearVelocity(const KitVector& V);
	void SetAngularVelocity(const KitVector& W);
	KitVector GetLinearVelocity() const;
	KitVector GetAngularVelocity() const;
	KitVector GetPosition() const;
	KitQuaternion GetRotation() const;
	KitTransform GetTransform() const;
	void SetTransform(const KitVector& Position, const KitQuaternion& Rotation);
	// The velocities that bring the body to the target in 1 / InverseStepTime seconds.
	void SetHardKeyframe(const KitVector& Position, const KitQuaternion& Rotation, float InverseStepTime);
	// Impulses wake the body; a fixed body takes none. The point is in world space.
	void ApplyPointImpulse(const KitVector& Impulse, const KitVector& Point);
	void ApplyLinearImpulse(const KitVector& Impulse);

	void AddEntityListener(KitEntityListener* Listener);
	void AddCollisionListener(KitCollisionListener* Listener);
	void AddActivationListener(KitActivationListener* Listener);
	void RemoveEntityListener(KitEntityListener* Listener);
	void RemoveCollisionListener(KitCollisionListener* Listener);
	void RemoveActivationListener(KitActivationListener* Listener);
	const std::vector<KitEntityListener*>& GetEntityListeners() const { return EntityListeners; }
	const std::vector<KitCollisionListener*>& GetCollisionListeners() const { return CollisionListeners; }
	const std::vector<KitActivationListener*>& GetActivationListeners() const { return ActivationListeners; }

	struct Simulation;
	Simulation& GetSimulation() const { return *Sim; }

protected:
	~KitRigidBody() override;

private:
	KitRigidBody() = default;
	KitShape* Shape = nullptr;
	uint32_t FilterWord = 0;
	EKitMotion Motion = EKitMotion::BoxInertia;
	KitBodyRecord Kept; // the construction record as given
	KitWorld* World = nullptr;
	std::unique_ptr<Simulation> Sim;
	std::vector<KitEntityListener*> EntityListeners;
	std::vector<KitCollisionListener*> CollisionListeners;
	std::vector<KitActivationListener*> ActivationListeners;
	friend class KitWorld;
};
