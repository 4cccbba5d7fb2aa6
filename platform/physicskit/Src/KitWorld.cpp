/*
 * Runs a Bullet world for the kit's bodies, constraints and actions, and tells their listeners
 * what happened in it. Step moves the keyframed bodies, applies the actions and prepares the
 * joints, then has Bullet take one tick. A callback at the start of the tick keeps the velocities;
 * one at its end compares contacts and activity with the step before and calls the listeners. The
 * world holds a reference on what is added to it and gives it back on removal, after the Bullet
 * side has been taken out.
 */
#include "KitSimulation.h"

#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitDiagnostics.h"
#include "platform/physicskit/KitFilter.h"
#include "platform/physicskit/KitListener.h"
#include "platform/physicskit/KitShape.h"

#include <LinearMath/btTransformUtil.h>

#include <algorithm>

namespace
{
	KitRigidBody* KitBodyOf(const btCollisionObject* Object)
	{
		return Object ? static_cast<KitRigidBody*>(Object->getUserPointer()) : nullptr;
	}

	// Orders the step's touching manifolds by their pairs of serials, those of one pair kept in the
	// dispatcher's order: a stable sort, byte by byte from the low bytes of the higher serial to the high
	// bytes of the lower, that passes over a byte all entries share and stops at the highest byte any uses.
	void SortByPair(std::vector<KitWorld::Simulation::ManifoldEntry>& Entries, std::vector<KitWorld::Simulation::ManifoldEntry>& Scratch)
	{
		// Holds each bit that is set in some serial, which bounds the passes: if the highest
		// serial is 300, Any >> 16 is 0 and only the bytes at shifts 0 and 8 are looked at. With
		// no entries it is 0 and no pass runs.
		uint64_t Any = 0;
		for (const auto& E : Entries) Any |= E.Key.first | E.Key.second;
		Scratch.resize(Entries.size());
		// The higher serial is sorted first because the last key of a stable sort dominates. The
		// result is ordered by the lower serial and then the higher, as std::pair's < orders keys,
		// and the merge in ReportContacts depends on that.
		for (const bool bHigher : {true, false})
			for (int Shift = 0; Shift < 64 && (Any >> Shift) != 0; Shift += 8)
			{
				auto Digit = [&](const KitWorld::Simulation::ManifoldEntry& E) {
					return static_cast<size_t>(((bHigher ? E.Key.second : E.Key.first) >> Shift) & 0xFF);
				};
				// Counts are stored one place up, so that after the running sum Count[d] is the
				// first slot for digit d. Digits 5, 2, 5 give Count[2] = 0 and Count[5] = 1: the 2
				// goes to slot 0 and the two 5s to slots 1 and 2, in the order they came.
				size_t Count[257] = {};
				for (const auto& E : Entries) ++Count[Digit(E) + 1];
				if (!Entries.empty() && Count[Digit(Entries[0]) + 1] == Entries.size()) continue;
				for (size_t d = 1; d < 257; ++d) Count[d] += Count[d - 1];
				for (const auto& E : Entries) Scratch[Count[Digit(E)]++] = E;
				// After the swap the result is in Entries again, whether the number of passes is
				// odd or even.
				Entries.swap(Scratch);
			}
	}

	// Bullet's own group test first (it keeps fixed bodies apart), then the kit's filter.
	struct KitOverlapFilter : btOverlapFilterCallback
	{
		const KitWorld* World;
		explicit KitOverlapFilter(const KitWorld* W) : World(W) {}
		bool needBroadphaseCollision(btBroadphaseProxy* P0, btBroadphaseProxy* P1) const override
		{
			// A filter callback set on the pair cache replaces Bullet's group and mask test, so
			// the test has to be repeated here.
			if (!(P0->m_collisionFilterGroup & P1->m_collisionFilterMask) || !(P1->m_collisionFilterGroup & P0->m_collisionFilterMask)) return false;
			const KitRigidBody* A = KitBodyOf(static_cast<const btCollisionObject*>(P0->m_clientObject));
			const KitRigidBody* B = KitBodyOf(static_cast<const btCollisionObject*>(P1->m_clientObject));
			// Asked of the world at each call, so that SetCollisionFilter need not install a new
			// callback.
			const KitCollisionFilter* Filter = World->GetCollisionFilter();
			return !A || !B || !Filter || Filter->IsBodyPairEnabled(*A, *B);
		}
	};
}

KitWorld::KitWorld(const KitWorldSettings& InSettings) : Settings(InSettings), Sim(std::make_unique<Simulation>())
{
	KitInstallAllocator();
	Simulation& S = *Sim;
	S.Configuration = std::make_unique<btDefaultCollisionConfiguration>();
	S.Dispatcher = std::make_unique<btCollisionDispatcher>(S.Configuration.get());
	S.Broadphase = std::make_unique<btDbvtBroadphase>();
	S.Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
	S.World = std::make_unique<btDiscreteDynamicsWorld>(S.Dispatcher.get(), S.Broadphase.get(), S.Solver.get(), S.Configuration.get());
	S.World->setGravity(KitToBullet(Settings.Gravity));
	btContactSolverInfo& Info = S.World->getSolverInfo();
	// A setting of zero or less still gives the solver one iteration.
	Info.m_numIterations = std::max(Settings.SolverIterations, 1);
	Info.m_tau = Settings.SolverTau;
	Info.m_damping = Settings.SolverDamping;
	// A fixed solver order: no shuffling between runs.
	Info.m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
	// Shapes that carry their faces (the small bodies' boxes) touch by whole faces; the others as before.
	S.World->getDispatchInfo().m_enableSatConvex = true;
	S.FilterCallback = std::make_unique<KitOverlapFilter>(this);
	S.World->getPairCache()->setOverlapFilterCallback(S.FilterCallback.get());
	// Events are delivered from inside the step, after Bullet's own step is done.
	S.World->setInternalTickCallback(
		[](btDynamicsWorld* World, btScalar) {
			KitWorld* Self = static_cast<KitWorld*>(World->getWorldUserInfo());
			Self->ReportContacts();
			Self->ReportActivation();
		},
		this, false);
	// The last argument, true, registers this one for the start of the tick, before the solver has
	// changed the velocities.
	S.World->setInternalTickCallback(
		[](btDynamicsWorld* World, btScalar) { static_cast<KitWorld*>(World->getWorldUserInfo())->KeepMotionBefore(); }, this, true);

	// The anchor for constraints that hang a body from the world. Its World is set by hand below,
	// which lets it through InWorldOrFixed, but it enters neither Bodies nor the Bullet world, so
	// nothing collides with it and AddBody refuses it.
	KitBodyRecord Anchor;
	KitShape* Point = KitShape::CreateSphere(0.f);
	Anchor.Shape = Point;
	Anchor.Motion = EKitMotion::Fixed;
	FixedBody = KitRigidBody::Create(Anchor);
	Point->RemoveReference();
	FixedBody->World = this;
}

// Constraints and actions go before the bodies they act on, and the fixed body only after the
// constraints that may be tied to it.
KitWorld::~KitWorld()
{
	while (!Actions.empty()) RemoveAction(Actions.back());
	while (!Constraints.empty()) RemoveConstraint(Constraints.back());
	while (!Bodies.empty()) RemoveBody(Bodies.back());
	FixedBody->World = nullptr;
	FixedBody->RemoveReference();
	if (Filter) Filter->RemoveReference();
	// Simulation's members are destroyed in reverse order of declaration, so the Bullet world goes
	// before the solver, broad phase, dispatcher and configuration it points to.
	Sim.reset();
}

void KitWorld::SetGravity(const KitVector& Gravity)
{
	Settings.Gravity = Gravity;
	Sim->World->setGravity(KitToBullet(Gravity));
}

void KitWorld::SetCollisionFilter(KitCollisionFilter* NewFilter)
{
	// The new filter is referenced before the old one is released, so that setting the current
	// filter again cannot destroy it in between.
	if (NewFilter) NewFilter->AddReference();
	if (Filter) Filter->RemoveReference();
	Filter = NewFilter;
	for (KitRigidBody* Body : Bodies) UpdateFilterOnBody(Body);
}

bool KitWorld::AddBody(KitRigidBody* Body)
{
	if (!Body || Body->World) return false;
	Body->AddReference();
	Body->World = this;
	Bodies.push_back(Body);
	Sim->World->addRigidBody(Body->Sim->Body.get());
	// Starts from the present state, so that merely being added is not reported as a change of
	// activity after the next step.
	Body->Sim->bWasActive = Body->IsActive();
	if (Body->IsKeyframed()) ++Sim->Keyframed;
	// Walks a copy, since a listener may take itself off the body's list while it is called.
	for (KitEntityListener* L : std::vector<KitEntityListener*>(Body->EntityListeners)) L->EntityAddedToWorld(Body);
	return true;
}

bool KitWorld::RemoveBody(KitRigidBody* Body)
{
	auto It = std::find(Bodies.begin(), Bodies.end(), Body);
	if (!Body || It == Bodies.end()) return false;
	// Constraints must go while the body is still in the Bullet world, because their joints refer
	// to its rigid body. The copy is needed because RemoveConstraint erases from the list being
	// walked.
	for (KitConstraint* C : std::vector<KitConstraint*>(Constraints))
		if (C->GetBodyA() == Body || C->GetBodyB() == Body) RemoveConstraint(C);
	for (KitAction* A : std::vector<KitAction*>(Actions))
		if (A->ActsOn(Body)) RemoveAction(A);
	Sim->World->removeRigidBody(Body->Sim->Body.get());
	Bodies.erase(It);
	if (Body->IsKeyframed()) --Sim->Keyframed;
	// Its contacts end with it, without reports to a body that has left.
	std::erase_if(Sim->Pairs, [&](const auto& P) { return P.first.first == Body->GetSerial() || P.first.second == Body->GetSerial(); });
	if (Filter) Filter->BodyRemoved(Body);
	Body->World = nullptr;
	for (KitEntityListener* L : std::vector<KitEntityListener*>(Body->EntityListeners)) L->EntityRemovedFromWorld(Body);
	// The world's reference goes last: it may be the only one left, and the lines above still use
	// the body.
	Body->RemoveReference();
	return true;
}

void KitWorld::UpdateFilterOnBody(KitRigidBody* Body)
{
	// The fixed body names this world as its own but was not added to the Bullet world; going on
	// would put it there.
	if (!Body || Body->World != this || Body == FixedBody) return;
	// Bullet re-evaluates a body's pairs when it enters the broad phase again.
	btRigidBody* B = Body->Sim->Body.get();
	Sim->World->removeRigidBody(B);
	Sim->World->addRigidBody(B);
}

void KitWorld::Step(float Seconds)
{
	// Written as a negation so that a NaN is turned away along with zero and negative lengths.
	if (!(Seconds > 0.f)) return;
	// Keyframed bodies move by their velocities; Bullet then derives the same velocities back.
	for (size_t i = 0; Sim->Keyframed > 0 && i < Bodies.size(); ++i)
	{
		KitRigidBody* Body = Bodies[i];
		if (!Body->IsKeyframed() || !Body->IsActive()) continue;
		btRigidBody& B = *Body->Sim->Body;
		btTransform Next;
		btTransformUtil::integrateTransform(B.getWorldTransform(), B.getLinearVelocity(), B.getAngularVelocity(), Seconds, Next);
		// setWorldTransform leaves the body's interpolation transform where it was. Bullet works
		// out a kinematic body's velocity from the difference between the two, so setting both
		// here would make the body seem to stand still.
		B.setWorldTransform(Next);
	}
	for (KitAction* Action : Actions) Action->Apply(Seconds);
	for (KitConstraint* Constraint : Constraints) KitPrepareConstraint(*Constraint, Seconds, Settings.SolverDamping);
	// With no substeps allowed Bullet takes a single tick of the full length and carries no
	// remainder over, so the tick callbacks, and with them the reports, run once per step.
	Sim->World->stepSimulation(Seconds, 0, Seconds);
}

namespace
{
	bool InWorldOrFixed(const KitRigidBody* Body, const KitWorld* World)
	{
		return Body && Body->GetWorld() == World;
	}

	// Joined bodies collide unless the filter says otherwise; the limbs of a ragdoll, which
	// overlap at their joints, never do through their own joint.
	bool JoinedBodiesApart(const KitConstraint& C)
	{
		const EKitConstraintKind Kind = C.GetInfo().Kind;
		return Kind == EKitConstraintKind::Ragdoll || Kind == EKitConstraintKind::PoweredRagdoll;
	}
}

bool KitWorld::AddConstraint(KitConstraint* Constraint)
{
	if (!Constraint || Constraint->World || !InWorldOrFixed(Constraint->GetBodyA(), this) || !InWorldOrFixed(Constraint->GetBodyB(), this))
		return false;
	// Compiled before anything is changed, so that a constraint whose kind has no compiled form is
	// refused without a reference taken or a list touched.
	std::unique_ptr<KitConstraint::Simulation> Compiled = KitCompileConstraint(*Constraint);
	if (!Compiled) return false;
	Constraint->AddReference();
	Constraint->World = this;
	Constraint->Sim = std::move(Compiled);
	Constraints.push_back(Constraint);
	// The second argument tells Bullet to leave out collisions between the two linked bodies.
	Sim->World->addConstraint(Constraint->Sim->Joint.get(), JoinedBodiesApart(*Constraint));
	return true;
}

bool KitWorld::RemoveConstraint(KitConstraint* Constraint)
{
	auto It = std::find(Constraints.begin(), Constraints.end(), Constraint);
	if (!Constraint || It == Constraints.end()) return false;
	// Bullet keeps a bare pointer to the joint, so it has to let go of it before Sim.reset()
	// destroys it.
	Sim->World->removeConstraint(Constraint->Sim->Joint.get());
	Constraints.erase(It);
	Constraint->Sim.reset();
	Constraint->World = nullptr;
	Constraint->RemoveReference();
	return true;
}

// Replaces the joint of a constraint that is already in this world; its Sim must be set. The
// constraint keeps its place in Constraints and its reference, and if the new values do not
// compile the old joint stays in use.
void KitWorld::RecompileConstraint(KitConstraint* Constraint)
{
	std::unique_ptr<KitConstraint::Simulation> Compiled = KitCompileConstraint(*Constraint);
	if (!Compiled) return;
	Sim->World->removeConstraint(Constraint->Sim->Joint.get());
	Constraint->Sim = std::move(Compiled);
	Sim->World->addConstraint(Constraint->Sim->Joint.get(), JoinedBodiesApart(*Constraint));
}

bool KitWorld::AddAction(KitAction* Action)
{
	if (!Action || Action->World || !Action->BodiesIn(this)) return false;
	Action->AddReference();
	Action->World = this;
	Actions.push_back(Action);
	return true;
}

bool KitWorld::RemoveAction(KitAction* Action)
{
	auto It = std::find(Actions.begin(), Actions.end(), Action);
	if (!Action || It == Actions.end()) return false;
	Actions.erase(It);
	Action->World = nullptr;
	Action->RemoveReference();
	return true;
}

// Slot i belongs to the object at place i of Bullet's list, the index VelocityBeforeAt later looks
// up. Bullet fills the gap of a removed object with its last one, so the slots match only until an
// object is removed.
void KitWorld::KeepMotionBefore()
{
	const btCollisionObjectArray& Objects = Sim->World->getCollisionObjectArray();
	Sim->Before.resize(static_cast<size_t>(Objects.size()));
	for (int i = 0; i < Objects.size(); ++i)
	{
		const btRigidBody* Body = btRigidBody::upcast(Objects[i]);
		Sim->Before[static_cast<size_t>(i)] = Body ? Simulation::MotionBefore{Body->getLinearVelocity(), Body->getAngularVelocity()} : Simulation::MotionBefore{};
	}
}

namespace
{
btVector3 VelocityBeforeAt(const KitWorld::Simulation& Sim, const btRigidBody& Body, const btVector3& At)
{
	const int Index = Body.getWorldArrayIndex();
	const btVector3 Arm = At - Body.getCenterOfMassPosition();
	// A body added while the step ran has no motion kept: its own is all there is.
	if (Index < 0 || static_cast<size_t>(Index) >= Sim.Before.size()) return Body.getVelocityInLocalPoint(Arm);
	const KitWorld::Simulation::MotionBefore& M = Sim.Before[static_cast<size_t>(Index)];
	// The velocity of a point on a turning body: spinning at 2 about Z, a point 1 along X from the
	// centre adds 2 along Y.
	return M.Linear + M.Angular.cross(Arm);
}
} // namespace

// Works in three stages: gather an event from each touching manifold, merge those of one pair,
// then compare with the last step's pairs and deliver. Listeners are called only in the last
// stage, so the kept velocities are read before a listener can change the world.
void KitWorld::ReportContacts()
{
	std::vector<Simulation::ManifoldEntry>& Touching = Sim->Manifolds;
	std::vector<KitContactEvent>& Events = Sim->Events;
	auto& EventObjects = Sim->EventObjects;
	Touching.clear();
	Events.clear();
	EventObjects.clear();
	btDispatcher* Dispatcher = Sim->World->getDispatcher();
	for (int m = 0; m < Dispatcher->getNumManifolds(); ++m)
	{
		btPersistentManifold* Manifold = Dispatcher->getManifoldByIndexInternal(m);
		const btCollisionObject* Object0 = Manifold->getBody0();
		const btCollisionObject* Object1 = Manifold->getBody1();
		KitRigidBody* Body0 = KitBodyOf(Object0);
		KitRigidBody* Body1 = KitBodyOf(Object1);
		if (!Body0 || !Body1) continue;
		int Points = 0;
		const btManifoldPoint* First = nullptr;
		for (int p = 0; p < Manifold->getNumContacts(); ++p)
		{
			const btManifoldPoint& Point = Manifold->getContactPoint(p);
			// Bullet also keeps points whose surfaces are near but still apart; a positive
			// distance marks those.
			if (Point.getDistance() > 0.f) continue;
			if (Points++ == 0) First = &Point;
		}
		if (Points == 0) continue;
		// The event of a manifold is its first touching point's. The lower serial is body A;
		// Bullet's normal points from its body 1 to its body 0.
		const uint64_t Serial0 = KitStoredSerial(*Object0), Serial1 = KitStoredSerial(*Object1);
		const bool bSwap = Serial0 > Serial1;
		KitContactEvent& Event = Events.emplace_back();
		Event.BodyA = bSwap ? Body1 : Body0;
		Event.BodyB = bSwap ? Body0 : Body1;
		Event.Normal = KitFromBullet(bSwap ? -First->m_normalWorldOnB : First->m_normalWorldOnB);
		// Either way the position lies on the surface of the event's body B, and the normal points
		// from B to A.
		Event.Position = KitFromBullet(bSwap ? First->getPositionWorldOnA() : First->getPositionWorldOnB());
		// Every object a kit body points from is that body's rigid body.
		const btRigidBody& A = *static_cast<const btRigidBody*>(bSwap ? Object1 : Object0);
		const btRigidBody& B = *static_cast<const btRigidBody*>(bSwap ? Object0 : Object1);
		const btVector3 At = KitToBullet(Event.Position);
		const btVector3 Relative = VelocityBeforeAt(*Sim, A, At) - VelocityBeforeAt(*Sim, B, At);
		// Negative when the bodies approach. A box falling at 3 onto a resting floor gives -3
		// whichever of them is A, since the normal turns round with the order.
		Event.RelativeSpeed = Relative.dot(KitToBullet(Event.Normal));
		EventObjects.emplace_back(&A, &B);
		Simulation::ManifoldEntry& Entry = Touching.emplace_back();
		Entry.Key = bSwap ? std::make_pair(Serial1, Serial0) : std::make_pair(Serial0, Serial1);
		Entry.Points = Points;
		Entry.Order = static_cast<uint32_t>(Events.size() - 1);
	}
	// One entry per pair: the points of all its manifolds, the event of the last in the dispatcher's order.
	SortByPair(Touching, Sim->ManifoldsSorted);
	std::vector<Simulation::PairEntry>& Now = Sim->NowPairs;
	Now.clear();
	for (const Simulation::ManifoldEntry& Entry : Touching)
	{
		// Sorting has put the manifolds of a pair side by side, so comparing with the last entry
		// is enough: two manifolds with 3 points and 1 become one entry with 4.
		if (Now.empty() || Now.back().first != Entry.Key) Now.emplace_back(Entry.Key, Simulation::PairState());
		Simulation::PairState& State = Now.back().second;
		State.Points += Entry.Points;
		State.Last = Events[Entry.Order];
		State.Objects[0] = EventObjects[Entry.Order].first;
		State.Objects[1] = EventObjects[Entry.Order].second;
	}

	auto Deliver = [](const Simulation::PairState& State, void (KitCollisionListener::*Fn)(const KitContactEvent&)) {
		const KitContactEvent& E = State.Last;
		for (int k = 0; k < 2; ++k)
			if (KitHasListeners(*State.Objects[k]))
				for (KitCollisionListener* L : std::vector<KitCollisionListener*>((k ? E.BodyB : E.BodyA)->GetCollisionListeners())) (L->*Fn)(E);
	};
	// Both lists are ordered by the bodies' serials, so the reports come in one fixed order.
	auto Old = Sim->Pairs.begin();
	for (const auto& [Key, State] : Now)
	{
		while (Old != Sim->Pairs.end() && Old->first < Key)
		{
			for (int i = 0; i < Old->second.Points; ++i) Deliver(Old->second, &KitCollisionListener::ContactPointRemoved);
			++Old;
		}
		// Only the numbers of points are compared, not which points they are. From 2 to 4 gives
		// two rounds of added and confirmed, from 4 to 1 gives three of removed, and an equal
		// count gives no report.
		int Before = 0;
		if (Old != Sim->Pairs.end() && Old->first == Key) Before = (Old++)->second.Points;
		for (int i = Before; i < State.Points; ++i)
		{
			Deliver(State, &KitCollisionListener::ContactPointAdded);
			Deliver(State, &KitCollisionListener::ContactPointConfirmed);
		}
		for (int i = State.Points; i < Before; ++i) Deliver(State, &KitCollisionListener::ContactPointRemoved);
	}
	for (; Old != Sim->Pairs.end(); ++Old)
		for (int i = 0; i < Old->second.Points; ++i) Deliver(Old->second, &KitCollisionListener::ContactPointRemoved);
	// This step's list becomes the one to compare with next time, and the old one's storage is
	// cleared and refilled then.
	Sim->Pairs.swap(Now);
}

void KitWorld::ReportActivation()
{
	std::vector<KitRigidBody*>& Seen = Sim->BodiesSeen;
	Seen.assign(Bodies.begin(), Bodies.end());
	for (KitRigidBody* Body : Seen)
	{
		const bool bActive = Body->IsActive();
		if (bActive == Body->Sim->bWasActive) continue;
		// Recorded before the listeners run, so that if one of them wakes the body or puts it to
		// sleep, the next step finds that as a new change.
		Body->Sim->bWasActive = bActive;
		for (KitActivationListener* L : std::vector<KitActivationListener*>(Body->GetActivationListeners()))
			bActive ? L->EntityActivated(Body) : L->EntityDeactivated(Body);
	}
}

namespace
{
	struct KitRayCallback : btCollisionWorld::ClosestRayResultCallback
	{
		const KitCollisionFilter* Filter;
		uint32_t RayWord;
		KitRayCallback(const btVector3& From, const btVector3& To, const KitCollisionFilter* F, uint32_t Word)
			: ClosestRayResultCallback(From, To), Filter(F), RayWord(Word) {}
		// Tested per broad phase proxy, before the ray is tried against the shape, so a body the
		// filter rules out does not hide what lies behind it.
		bool needsCollision(btBroadphaseProxy* Proxy) const override
		{
			if (!ClosestRayResultCallback::needsCollision(Proxy)) return false;
			const KitRigidBody* Body = KitBodyOf(static_cast<const btCollisionObject*>(Proxy->m_clientObject));
			return !Body || !Filter || Filter->IsWorldRayEnabled(RayWord, Body->GetFilterWord());
		}
	};
}

// Hit is written only when true is returned; on a miss it keeps what the caller had in it.
bool KitWorld::CastRay(const KitVector& From, const KitVector& To, uint32_t RayWord, KitRayHit& Hit) const
{
	KitRayCallback Callback(KitToBullet(From), KitToBullet(To), Filter, RayWord);
	Sim->World->rayTest(Callback.m_rayFromWorld, Callback.m_rayToWorld, Callback);
	if (!Callback.hasHit()) return false;
	Hit.Body = KitBodyOf(Callback.m_collisionObject);
	// The share of the way from From to To: a ray from height 10 to 0 that hits at height 4 gives
	// 0.6.
	Hit.Fraction = Callback.m_closestHitFraction;
	Hit.Position = KitFromBullet(Callback.m_hitPointWorld);
	Hit.Normal = KitFromBullet(Callback.m_hitNormalWorld);
	return true;
}
