/*
 * Wraps a Bullet rigid body behind an interface that speaks of the body's own origin, while Bullet
 * simulates about the centre of mass along the principal axes. Principal is the transform between
 * the two frames: poses are multiplied by it on the way in and by its inverse on the way out, and
 * linear velocities are corrected for the lever arm between the two points. Creation checks the
 * record, takes a reference on the shape and builds the Bullet objects; destruction undoes this in
 * reverse. Fixed bodies ignore velocities, impulses and activation.
 */
#include "KitSimulation.h"

#include "platform/physicskit/KitDiagnostics.h"
#include "platform/physicskit/KitListener.h"
#include "platform/physicskit/KitShape.h"

#include <BulletDynamics/ConstraintSolver/btContactSolverInfo.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>

namespace
{
	bool Finite(const KitVector& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z); }

	// SweptRadius is not covered here; creation tests it separately and merely goes without
	// continuous collision when it is unusable.
	bool FiniteRecord(const KitBodyRecord& R)
	{
		bool bOk = Finite(R.Position) && Finite(R.LinearVelocity) && Finite(R.AngularVelocity) && Finite(R.CenterOfMass) &&
			std::isfinite(R.Rotation.X) && std::isfinite(R.Rotation.Y) && std::isfinite(R.Rotation.Z) && std::isfinite(R.Rotation.W) &&
			std::isfinite(R.Mass) && std::isfinite(R.LinearDamping) && std::isfinite(R.AngularDamping) && std::isfinite(R.Friction) &&
			std::isfinite(R.Restitution);
		for (const KitVector& C : R.Inertia.Col) bOk = bOk && Finite(C);
		return bOk;
	}

	btTransform BodyTransform(const KitVector& P, const KitQuaternion& Q)
	{
		btQuaternion R = KitToBullet(Q);
		// A near-zero quaternion cannot be normalised, so it counts as no rotation.
		if (R.length2() < 1e-12f) R = btQuaternion::getIdentity();
		return btTransform(R.normalized(), KitToBullet(P));
	}
}

KitRigidBody* KitRigidBody::Create(const KitBodyRecord& Record)
{
	// Returns null for a missing shape, a NaN or infinite value or an unknown motion, before
	// anything is allocated or referenced.
	if (!Record.Shape || !FiniteRecord(Record)) return nullptr;
	// Relies on BoxInertia being the first enumerator and Fixed the last.
	if (Record.Motion < EKitMotion::BoxInertia || Record.Motion > EKitMotion::Fixed) return nullptr;
	KitInstallAllocator();

	KitRigidBody* B = new KitRigidBody();
	B->Shape = Record.Shape;
	B->Shape->AddReference();
	B->Kept = Record;
	B->Kept.Shape = nullptr; // the body's own reference is Shape
	B->FilterWord = Record.FilterWord;
	B->Motion = Record.Motion;
	B->Sim = std::make_unique<Simulation>();
	Simulation& S = *B->Sim;

	const bool bDynamic = Record.Motion == EKitMotion::BoxInertia || Record.Motion == EKitMotion::StabilizedBoxInertia;
	btCollisionShape* Compiled = KitCompileShape(Record.Shape, bDynamic);
	// Mass 0 is how Bullet marks a body that forces do not move; motions other than the two
	// dynamic ones keep it.
	btScalar Mass = 0.f;
	btVector3 Inertia(0.f, 0.f, 0.f);
	if (bDynamic && Record.Mass > 0.f)
	{
		Mass = Record.Mass;
		// Bullet simulates about the centre of mass along the principal axes.
		const KitMatrix3& I = Record.Inertia;
		btMatrix3x3 Tensor(I(0, 0), I(0, 1), I(0, 2), I(1, 0), I(1, 1), I(1, 2), I(2, 0), I(2, 1), I(2, 2));
		btMatrix3x3 Axes;
		// Must start as identity: an already diagonal tensor skips the diagonalisation, but
		// Principal is still built from Axes.
		Axes.setIdentity();
		const bool bDiagonal = I(0, 1) == 0.f && I(0, 2) == 0.f && I(1, 2) == 0.f && I(1, 0) == 0.f && I(2, 0) == 0.f && I(2, 1) == 0.f;
		if (!bDiagonal) Tensor.diagonalize(Axes, btScalar(1e-9), 32);
		Inertia = btVector3(Tensor[0][0], Tensor[1][1], Tensor[2][2]);
		if (Record.Motion == EKitMotion::StabilizedBoxInertia)
		{
			// Small moments are raised towards the largest, which keeps thin bodies from spinning up.
			const btScalar Floor = Inertia.maxAxis() >= 0 ? Inertia[Inertia.maxAxis()] * btScalar(0.1) : 0;
			// Moments (10, 5, 0.2) have a floor of 1 and become (10, 5, 1).
			for (int i = 0; i < 3; ++i) Inertia[i] = std::max(Inertia[i], Floor);
		}
		S.Principal = btTransform(Axes, KitToBullet(Record.CenterOfMass));
		// Moving the Bullet body to the centre of mass would drag the geometry along; wrapping the
		// shape with the inverse offset keeps it in place. When Principal is identity no wrapper
		// is needed.
		if (!bDiagonal || !(Record.CenterOfMass == KitVector()))
		{
			S.OffsetShape = std::make_unique<btCompoundShape>(false);
			S.OffsetShape->addChildShape(S.Principal.inverse(), Compiled);
			Compiled = S.OffsetShape.get();
		}
	}

	// No motion state is passed, so the pose is read directly from the Bullet body's world
	// transform.
	btRigidBody::btRigidBodyConstructionInfo Info(Mass, nullptr, Compiled, Inertia);
	Info.m_startWorldTransform = BodyTransform(Record.Position, Record.Rotation) * S.Principal;
	Info.m_linearDamping = std::clamp(Record.LinearDamping, 0.f, 1.f);
	Info.m_angularDamping = std::clamp(Record.AngularDamping, 0.f, 1.f);
	Info.m_friction = Record.Friction;
	Info.m_restitution = Record.Restitution;
	S.Body = std::make_unique<btRigidBody>(Info);
	S.Body->setUserPointer(B);
	KitStoreSerial(*S.Body, B->GetSerial());
	// Starts at zero and is refreshed whenever a collision listener is added or removed.
	KitStoreListenerCount(*S.Body, 0);
	if (Record.Motion == EKitMotion::Keyframed)
		S.Body->setCollisionFlags(S.Body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
	// Only dynamic bodies with a positive, finite radius get continuous collision; the radius is
	// also the movement per step above which it sets in.
	if (bDynamic && Record.SweptRadius > 0.f && std::isfinite(Record.SweptRadius))
	{
		S.Body->setCcdMotionThreshold(Record.SweptRadius);
		S.Body->setCcdSweptSphereRadius(Record.SweptRadius);
		// A light, thin body that meets a triangle at one point a step spins off it and through
		// the floor: its box touches by whole faces instead.
		if (Record.Shape->GetKind() == EKitShapeKind::Box)
			if (auto* Box = static_cast<btPolyhedralConvexShape*>(KitCompileShape(Record.Shape, true)); !Box->getConvexPolyhedron())
				Box->initializePolyhedralFeatures();
	}
	// Setting the spin afterwards does not disturb this value, because SetAngularVelocity restores
	// the origin's velocity.
	B->SetLinearVelocity(Record.LinearVelocity);
	B->SetAngularVelocity(Record.AngularVelocity);
	return B;
}

KitRigidBody::~KitRigidBody()
{
	// Iterates over a copy, so a listener may unregister itself in the callback. The callbacks
	// come first, while the simulation state still exists.
	for (KitEntityListener* L : std::vector<KitEntityListener*>(EntityListeners)) L->EntityDeleted(this);
	// The Bullet body points at the collision shape compiled from Shape, so it has to go before
	// the reference is released.
	Sim.reset();
	if (Shape) Shape->RemoveReference();
}

KitBodyRecord KitRigidBody::GetRecord() const
{
	// Kept supplies what has no live counterpart here, such as mass and damping; pose, velocities
	// and filter word are current. The record's Shape carries no reference of its own.
	KitBodyRecord R = Kept;
	R.Shape = Shape;
	R.FilterWord = FilterWord;
	R.Position = GetPosition();
	R.Rotation = GetRotation();
	R.LinearVelocity = GetLinearVelocity();
	R.AngularVelocity = GetAngularVelocity();
	return R;
}

bool KitRigidBody::IsActive() const
{
	return !IsFixed() && Sim->Body->isActive();
}

void KitRigidBody::Activate()
{
	// The forced form is needed for keyframed bodies, since Bullet otherwise ignores the request
	// for kinematic objects.
	if (!IsFixed()) Sim->Body->activate(true);
}

void KitRigidBody::Deactivate()
{
	// The forced form applies even where Bullet's ordinary setter would refuse to change the
	// state.
	if (!IsFixed()) Sim->Body->forceActivationState(ISLAND_SLEEPING);
}

void KitRigidBody::SetLinearVelocity(const KitVector& V)
{
	if (IsFixed()) return;
	Activate();
	// The kit's velocity is that of the body's origin; Bullet's that of the centre of mass.
	btRigidBody& Body = *Sim->Body;
	// Lever arm from the body's origin to its centre of mass, in world axes. With an arm of
	// (1,0,0), spin (0,0,2) and V zero, Bullet receives (0,2,0).
	const btVector3 Offset = Body.getWorldTransform().getOrigin() - (Body.getWorldTransform() * Sim->Principal.inverse()).getOrigin();
	Body.setLinearVelocity(KitToBullet(V) + Body.getAngularVelocity().cross(Offset));
}

void KitRigidBody::SetAngularVelocity(const KitVector& W)
{
	if (IsFixed()) return;
	Activate();
	// Has to be read before the spin changes: the origin's velocity depends on both, and the old
	// value is written back afterwards.
	const KitVector Linear = GetLinearVelocity();
	Sim->Body->setAngularVelocity(KitToBullet(W));
	SetLinearVelocity(Linear);
}

void KitRigidBody::ApplyPointImpulse(const KitVector& Impulse, const KitVector& Point)
{
	if (IsFixed()) return;
	Activate();
	btRigidBody& Body = *Sim->Body;
	// Bullet's bodies sit at their centre of mass, so the point is taken relative to it.
	Body.applyImpulse(KitToBullet(Impulse), KitToBullet(Point) - Body.getCenterOfMassPosition());
}

void KitRigidBody::ApplyLinearImpulse(const KitVector& Impulse)
{
	if (IsFixed()) return;
	Activate();
	// Acts through the centre of mass and so adds no spin.
	Sim->Body->applyCentralImpulse(KitToBullet(Impulse));
}

KitVector KitRigidBody::GetLinearVelocity() const
{
	const btRigidBody& Body = *Sim->Body;
	const btVector3 Origin = (Body.getWorldTransform() * Sim->Principal.inverse()).getOrigin();
	// The reverse of the correction in SetLinearVelocity, with the arm pointing from the centre of
	// mass to the origin.
	return KitFromBullet(Body.getLinearVelocity() + Body.getAngularVelocity().cross(Origin - Body.getWorldTransform().getOrigin()));
}

KitVector KitRigidBody::GetAngularVelocity() const
{
	return KitFromBullet(Sim->Body->getAngularVelocity());
}

KitTransform KitRigidBody::GetTransform() const
{
	const btTransform T = Sim->Body->getWorldTransform() * Sim->Principal.inverse();
	const btMatrix3x3& B = T.getBasis();
	KitTransform Out;
	for (int i = 0; i < 3; ++i)
		for (int j = 0; j < 3; ++j) Out.Rotation(i, j) = B[i][j];
	Out.Translation = KitFromBullet(T.getOrigin());
	return Out;
}

KitVector KitRigidBody::GetPosition() const
{
	return KitFromBullet((Sim->Body->getWorldTransform() * Sim->Principal.inverse()).getOrigin());
}

KitQuaternion KitRigidBody::GetRotation() const
{
	return KitFromBullet((Sim->Body->getWorldTransform() * Sim->Principal.inverse()).getRotation());
}

void KitRigidBody::SetTransform(const KitVector& Position, const KitQuaternion& Rotation)
{
	const btTransform T = BodyTransform(Position, Rotation) * Sim->Principal;
	Sim->Body->setWorldTransform(T);
	// Bullet keeps a second pose for interpolation; left alone, it would still describe the place
	// before the jump.
	Sim->Body->setInterpolationWorldTransform(T);
	// Velocities are kept. A body outside a world is not woken.
	if (World && !IsFixed()) Activate();
}

void KitRigidBody::SetHardKeyframe(const KitVector& Position, const KitQuaternion& Rotation, float InverseStepTime)
{
	// The negated comparison also rejects NaN.
	if (IsFixed() || !(InverseStepTime > 0.f)) return;
	const btTransform Target = BodyTransform(Position, Rotation) * Sim->Principal;
	btVector3 Linear, Angular;
	// Finds the velocities that reach the target in one step: at 60 steps per second, a distance
	// of 0.5 needs a speed of 30.
	btTransformUtil::calculateVelocity(Sim->Body->getWorldTransform(), Target, 1.f / InverseStepTime, Linear, Angular);
	Activate();
	// Written straight to Bullet because both poses are already those of the centre of mass;
	// SetLinearVelocity would add the lever arm a second time.
	Sim->Body->setLinearVelocity(Linear);
	Sim->Body->setAngularVelocity(Angular);
}

namespace
{
	template <class T> void AddOnce(std::vector<T*>& List, T* Item)
	{
		// Null and repeated listeners are ignored, so a single removal is enough.
		if (Item && std::find(List.begin(), List.end(), Item) == List.end()) List.push_back(Item);
	}
	template <class T> void RemoveFrom(std::vector<T*>& List, T* Item) { std::erase(List, Item); }
}

void KitRigidBody::AddEntityListener(KitEntityListener* L) { AddOnce(EntityListeners, L); }
void KitRigidBody::AddCollisionListener(KitCollisionListener* L)
{
	AddOnce(CollisionListeners, L);
	// Follows the list change so that the number stored on the Bullet body matches the list.
	KitStoreListenerCount(*Sim->Body, CollisionListeners.size());
}
void KitRigidBody::AddActivationListener(KitActivationListener* L) { AddOnce(ActivationListeners, L); }
void KitRigidBody::RemoveEntityListener(KitEntityListener* L) { RemoveFrom(EntityListeners, L); }
void KitRigidBody::RemoveCollisionListener(KitCollisionListener* L)
{
	RemoveFrom(CollisionListeners, L);
	KitStoreListenerCount(*Sim->Body, CollisionListeners.size());
}
void KitRigidBody::RemoveActivationListener(KitActivationListener* L) { RemoveFrom(ActivationListeners, L); }
