// The Bullet side of the kit's objects: what a body and a world compile into.
// Private to the kit; nothing outside platform/physicskit sees Bullet.
#pragma once

#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitListener.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitWorld.h"

#include <btBulletDynamicsCommon.h>

#include <vector>
#include <memory>
#include <utility>

class KitShape;

// The compiled collision shape of a kit shape; built once and kept on the shape.
// A mesh in a moving body is compiled as the hull of its vertices instead.
btCollisionShape* KitCompileShape(KitShape* Shape, bool bMoving);

btVector3 KitToBullet(const KitVector& V);
KitVector KitFromBullet(const btVector3& V);
btQuaternion KitToBullet(const KitQuaternion& Q);
KitQuaternion KitFromBullet(const btQuaternion& Q);

// The body's serial kept on its Bullet object as well, beside the pointer to it, so that a walk
// over the step's contacts orders them without reaching each kit body.
inline void KitStoreSerial(btCollisionObject& Object, uint64_t Serial)
{
	Object.setUserIndex2(static_cast<int>(static_cast<uint32_t>(Serial)));
	Object.setUserIndex3(static_cast<int>(static_cast<uint32_t>(Serial >> 32)));
}
inline uint64_t KitStoredSerial(const btCollisionObject& Object)
{
	return uint64_t(static_cast<uint32_t>(Object.getUserIndex2())) | uint64_t(static_cast<uint32_t>(Object.getUserIndex3())) << 32;
}
// Whether the body has collision listeners, kept there too: the contact report skips the bodies nobody listens to.
inline void KitStoreListenerCount(btCollisionObject& Object, size_t Count) { Object.setUserIndex(Count > 0 ? 1 : 0); }
inline bool KitHasListeners(const btCollisionObject& Object) { return Object.getUserIndex() > 0; }

struct KitRigidBody::Simulation
{
	std::unique_ptr<btRigidBody> Body;
	// The principal frame (centre of mass, axes that diagonalise the inertia) in the body's frame.
	btTransform Principal = btTransform::getIdentity();
	std::unique_ptr<btCompoundShape> OffsetShape;
	bool bWasActive = false;
};

struct KitWorld::Simulation
{
	struct PairState
	{
		int Points = 0;
		KitContactEvent Last;
		// The Bullet objects of the event's bodies A and B.
		const btCollisionObject* Objects[2] = {};
	};

	std::unique_ptr<btDefaultCollisionConfiguration> Configuration;
	std::unique_ptr<btCollisionDispatcher> Dispatcher;
	std::unique_ptr<btDbvtBroadphase> Broadphase;
	std::unique_ptr<btSequentialImpulseConstraintSolver> Solver;
	std::unique_ptr<btDiscreteDynamicsWorld> World;
	std::unique_ptr<btOverlapFilterCallback> FilterCallback;
	typedef std::pair<std::pair<uint64_t, uint64_t>, PairState> PairEntry;
	// Contacts of the last step by body serials (lower first), sorted; and the
	// step's own list, kept so that its storage is reused from step to step.
	std::vector<PairEntry> Pairs;
	std::vector<PairEntry> NowPairs;
	// A touching manifold of this step: its pair, its points and where its event is, in the dispatcher's order.
	struct ManifoldEntry
	{
		std::pair<uint64_t, uint64_t> Key;
		int Points = 0;
		uint32_t Order = 0;
	};
	// The step's scratch, reused likewise: the touching manifolds and their events, and the bodies as the
	// activation report found them (a listener may add or remove bodies while it is told).
	std::vector<ManifoldEntry> Manifolds;
	std::vector<ManifoldEntry> ManifoldsSorted;
	std::vector<KitContactEvent> Events;
	std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> EventObjects;
	std::vector<KitRigidBody*> BodiesSeen;
	// Each Bullet object's motion as the step found it, by its place in the world's list: a contact's speed
	// is the speed the bodies met at, not what is left of it once the solver has stopped them.
	struct MotionBefore
	{
		btVector3 Linear{0.f, 0.f, 0.f};
		btVector3 Angular{0.f, 0.f, 0.f};
	};
	std::vector<MotionBefore> Before;
	// The world's keyframed bodies, which the step moves before Bullet's own.
	int Keyframed = 0;
};

// The joint a constraint compiles into, with its wrappers' values applied; kept on the
// outermost constraint while it is in a world. The typed views are those of the joint's kind.
struct KitConstraint::Simulation
{
	std::unique_ptr<btTypedConstraint> Joint;
	btPoint2PointConstraint* Point = nullptr;
	btHingeConstraint* Hinge = nullptr;
	btConeTwistConstraint* Cone = nullptr;
	float BreakThreshold = 0.f;
};
// Null when the joint's kind has no compiled form.
std::unique_ptr<KitConstraint::Simulation> KitCompileConstraint(const KitConstraint& Outer);
// Before each step: the break threshold for the step's length and the motors' values.
void KitPrepareConstraint(KitConstraint& Outer, float Seconds, float SolverDamping);
