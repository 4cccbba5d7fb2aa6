// The Bullet side of the kit's objects: what a body and a world compile into.
// Private to the kit; nothing outside platform/physicskit sees Bullet.
#pragma once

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
};
