/*
 * Holds the kit's joints and per-step actions and drives them through Bullet. Breakable and
 * malleable constraints wrap another constraint through Inner, and the innermost one carries the
 * bodies, frames and motor. KitCompileConstraint builds the Bullet joint from that base and
 * gathers settings from the wrappers around it; KitPrepareConstraint then sets what depends on the
 * step length, so it has to run again when the step or the motor changes. The motor and spring
 * actions use no joint: Apply pushes the bodies with impulses. Constraints and actions hold
 * references on their bodies from creation to destruction.
 */
#include "KitSimulation.h"

#include "platform/physicskit/KitConstraint.h"

#include <algorithm>
#include <cmath>

namespace
{
	bool Finite(const KitVector& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z); }

	// Create and SetInfo both refuse a description that fails here, which keeps NaN and infinity
	// in these fields out of the frames and limits given to Bullet. A new float field needs adding
	// to the list.
	bool FiniteInfo(const KitConstraintInfo& I)
	{
		const float Values[] = {I.MinAngle, I.MaxAngle, I.LimitFriction, I.ConeAngle, I.TwistMin, I.TwistMax, I.PlaneMin, I.PlaneMax,
			I.SpringLength, I.TargetFrame.X, I.TargetFrame.Y, I.TargetFrame.Z, I.TargetFrame.W};
		for (float V : Values)
			if (!std::isfinite(V)) return false;
		return Finite(I.PivotA) && Finite(I.PivotB) && Finite(I.AxisA) && Finite(I.AxisB) && Finite(I.PerpAxisA) && Finite(I.PerpAxisB);
	}

	void Hold(KitRigidBody* Body)
	{
		if (Body) Body->AddReference();
	}
	void Release(KitRigidBody* Body)
	{
		if (Body) Body->RemoveReference();
	}

	// A basis from a main axis and a perpendicular one, each normalised (a perpendicular
	// axis along the main one is replaced by any axis across it).
	void AxisBasis(const KitVector& Main, const KitVector& Perp, btVector3& A, btVector3& P, btVector3& C)
	{
		A = KitToBullet(Main);
		A = A.length2() > 1e-12f ? A.normalized() : btVector3(1.f, 0.f, 0.f);
		P = KitToBullet(Perp);
		// Takes out the part of P that lies along A. For a main axis (0,0,2) and a perpendicular
		// (1,0,3), A is (0,0,1), P becomes (1,0,0) and C is (0,1,0), a right-handed set.
		P -= A * A.dot(P);
		if (P.length2() > 1e-12f) P.normalize();
		else btPlaneSpace1(A, P, C);
		C = A.cross(P);
	}

	// btMatrix3x3 takes its values row by row, so the three axes are interleaved to end up as
	// columns.
	btMatrix3x3 FromColumns(const btVector3& X, const btVector3& Y, const btVector3& Z)
	{
		return btMatrix3x3(X.x(), Y.x(), Z.x(), X.y(), Y.y(), Z.y(), X.z(), Y.z(), Z.z());
	}

	// A frame given in the kit body's frame, in the frame of its Bullet body (which sits at the centre of mass).
	btTransform InBulletBody(const KitRigidBody& Body, const btMatrix3x3& Basis, const KitVector& Pivot)
	{
		// Principal places the Bullet body within the kit body, so its inverse goes the other way.
		// If it is a plain shift of (0,1,0), a pivot at (0,3,0) becomes (0,2,0).
		return Body.GetSimulation().Principal.inverse() * btTransform(Basis, KitToBullet(Pivot));
	}

	// Keeps the distance between two pivots at a fixed length; one row, no limits.
	class KitStiffSpringJoint : public btTypedConstraint
	{
	public:
		KitStiffSpringJoint(btRigidBody& A, btRigidBody& B, const btVector3& InPivotA, const btVector3& InPivotB, btScalar InLength)
			: btTypedConstraint(D6_CONSTRAINT_TYPE, A, B), PivotA(InPivotA), PivotB(InPivotB), Length(InLength) {}

		void getInfo1(btConstraintInfo1* Info) override
		{
			Info->m_numConstraintRows = 1;
			Info->nub = 5;
		}
		void getInfo2(btConstraintInfo2* Info) override
		{
			// The lever arms RA and RB are turned into world axes but measured from each centre of
			// mass, as the angular parts of the row need.
			const btTransform& TA = m_rbA.getCenterOfMassTransform();
			const btTransform& TB = m_rbB.getCenterOfMassTransform();
			const btVector3 RA = TA.getBasis() * PivotA, RB = TB.getBasis() * PivotB;
			const btVector3 D = (TB.getOrigin() + RB) - (TA.getOrigin() + RA);
			const btScalar Distance = D.length();
			// Pivots that coincide have no direction between them, so the X axis is used and
			// nothing is divided by zero.
			const btVector3 N = Distance > btScalar(1e-6) ? D / Distance : btVector3(1.f, 0.f, 0.f);
			for (int k = 0; k < 3; ++k)
			{
				Info->m_J1linearAxis[k] = N[k];
				Info->m_J1angularAxis[k] = RA.cross(N)[k];
				if (Info->m_J2linearAxis) Info->m_J2linearAxis[k] = -N[k];
				Info->m_J2angularAxis[k] = -RB.cross(N)[k];
			}
			// The error is the closing speed asked of the solver. At 60 steps a second, an erp of
			// 0.2 and a distance of 1.2 for a length of 1.0, it is 60 * 0.2 * 0.2 = 2.4. It turns
			// negative when the pivots are too close, which pushes them apart.
			Info->m_constraintError[0] = Info->fps * Info->erp * (Distance - Length);
		}
		// Both are pure virtual in btTypedConstraint, so the class needs them to be created at
		// all; setting does nothing and reading gives 0.
		void setParam(int, btScalar, int) override {}
		btScalar getParam(int, int) const override { return 0.f; }

	private:
		btVector3 PivotA, PivotB;
		btScalar Length;
	};

	// Both bodies must already have their Bullet bodies, since the joint keeps references to them.
	// S.Point, S.Hinge and S.Cone are unowned views of the returned joint, set so that later steps
	// can reach its own type; they are valid only while that joint lives. Kinds without a case
	// give null.
	std::unique_ptr<btTypedConstraint> CompileJoint(const KitConstraintInfo& I, KitConstraint::Simulation& S)
	{
		btRigidBody& A = *I.BodyA->GetSimulation().Body;
		btRigidBody& B = *I.BodyB->GetSimulation().Body;
		btVector3 Ax, Px, Cx, Bx, Qx, Dx;
		AxisBasis(I.AxisA, I.PerpAxisA, Ax, Px, Cx);
		AxisBasis(I.AxisB, I.PerpAxisB, Bx, Qx, Dx);
		switch (I.Kind)
		{
		case EKitConstraintKind::BallAndSocket:
		{
			const btVector3 PA = InBulletBody(*I.BodyA, btMatrix3x3::getIdentity(), I.PivotA).getOrigin();
			const btVector3 PB = InBulletBody(*I.BodyB, btMatrix3x3::getIdentity(), I.PivotB).getOrigin();
			auto J = std::make_unique<btPoint2PointConstraint>(A, B, PA, PB);
			S.Point = J.get();
			return J;
		}
		case EKitConstraintKind::LimitedHinge:
		{
			// Bullet's hinge turns about the frames' Z axes and measures from their X axes.
			const btTransform FA = InBulletBody(*I.BodyA, FromColumns(Px, Ax.cross(Px), Ax), I.PivotA);
			const btTransform FB = InBulletBody(*I.BodyB, FromColumns(Qx, Bx.cross(Qx), Bx), I.PivotB);
			auto J = std::make_unique<btHingeConstraint>(A, B, FA, FB);
			// Without this call Bullet's hinge turns freely, so free limits need no setting of
			// their own.
			if (!I.bLimitsFree) J->setLimit(I.MinAngle, I.MaxAngle, 1.f, 0.3f, 1.f);
			S.Hinge = J.get();
			return J;
		}
		case EKitConstraintKind::Prismatic:
		{
			// Bullet's slider runs along the frames' X axes; the turns are locked.
			const btTransform FA = InBulletBody(*I.BodyA, FromColumns(Ax, Px, Cx), I.PivotA);
			const btTransform FB = InBulletBody(*I.BodyB, FromColumns(Bx, Qx, Dx), I.PivotB);
			auto J = std::make_unique<btSliderConstraint>(A, B, FA, FB, true);
			// Equal lower and upper angles lock the turn; travel along the axis is given no limit
			// here.
			J->setLowerAngLimit(0.f);
			J->setUpperAngLimit(0.f);
			return J;
		}
		case EKitConstraintKind::StiffSpring:
		{
			const btVector3 PA = InBulletBody(*I.BodyA, btMatrix3x3::getIdentity(), I.PivotA).getOrigin();
			const btVector3 PB = InBulletBody(*I.BodyB, btMatrix3x3::getIdentity(), I.PivotB).getOrigin();
			return std::make_unique<KitStiffSpringJoint>(A, B, PA, PB, I.SpringLength);
		}
		case EKitConstraintKind::Ragdoll:
		case EKitConstraintKind::PoweredRagdoll:
		{
			// The twist axis is the frames' X axis; the plane range narrows the cone across the perpendicular axis.
			const btTransform FA = InBulletBody(*I.BodyA, FromColumns(Ax, Px, Cx), I.PivotA);
			const btTransform FB = InBulletBody(*I.BodyB, FromColumns(Bx, Qx, Dx), I.PivotB);
			auto J = std::make_unique<btConeTwistConstraint>(A, B, FA, FB);
			// The sign of the angle is dropped and the result kept between 0.05 and 3.1. The lower
			// bound also matters below, where Cone is the upper end of a clamp that starts at
			// 0.05.
			const float Cone = std::clamp(std::fabs(I.ConeAngle), 0.05f, 3.1f);
			// Bullet takes one span for each direction, so an uneven range is widened to its
			// larger side: a plane range of -0.3 to 0.5 gives 0.5, and a twist range of -0.2 to
			// 0.6 gives 0.6.
			const float Plane = std::max(std::fabs(I.PlaneMin), std::fabs(I.PlaneMax));
			const float Twist = std::clamp(std::max(std::fabs(I.TwistMin), std::fabs(I.TwistMax)), 0.05f, 3.1f);
			// A plane range of zero falls back to the full cone. Otherwise it can only narrow it:
			// with a cone of 0.8, a plane of 0.5 stays and one of 1.2 becomes 0.8.
			J->setLimit(Cone, Plane > 0.f ? std::clamp(Plane, 0.05f, Cone) : Cone, Twist);
			S.Cone = J.get();
			return J;
		}
		default: return nullptr;
		}
	}
}

// A velocity target is scaled by StepValue, so a target of 2 with 0.5 gives 1; the other kinds
// return the target as it stands.
KitMotor::SolveValues KitMotor::Solve(float StepValue) const
{
	SolveValues V;
	if (Kind == EKitMotorKind::Velocity)
	{
		V.Target = StepValue * Target;
		V.MinForce = V.MaxForce = MaxForce;
	}
	else
	{
		V.Target = Target;
		V.MinForce = -Strength;
		V.MaxForce = Strength;
	}
	return V;
}

KitConstraint* KitConstraint::Create(const KitConstraintInfo& Info)
{
	if (!Info.BodyA || !Info.BodyB || Info.BodyA == Info.BodyB || !FiniteInfo(Info)) return nullptr;
	// These two kinds need an inner constraint, which only their own create functions take.
	if (Info.Kind == EKitConstraintKind::Breakable || Info.Kind == EKitConstraintKind::Malleable) return nullptr;
	KitConstraint* C = new KitConstraint();
	C->Kind = Info.Kind;
	C->Info = Info;
	Hold(Info.BodyA);
	Hold(Info.BodyB);
	if (Info.Motor) Info.Motor->AddReference();
	return C;
}

KitConstraint* KitConstraint::CreateBreakable(KitConstraint* InInner, float InThreshold)
{
	if (!InInner || !std::isfinite(InThreshold)) return nullptr;
	KitConstraint* C = new KitConstraint();
	C->Kind = EKitConstraintKind::Breakable;
	C->Inner = InInner;
	// The wrapper shares ownership of the inner constraint, so the caller may drop its own
	// reference afterwards.
	InInner->AddReference();
	C->Threshold = InThreshold;
	return C;
}

KitConstraint* KitConstraint::CreateMalleable(KitConstraint* InInner, float InTau, float InDamping)
{
	if (!InInner || !std::isfinite(InTau) || !std::isfinite(InDamping)) return nullptr;
	KitConstraint* C = new KitConstraint();
	C->Kind = EKitConstraintKind::Malleable;
	C->Inner = InInner;
	InInner->AddReference();
	C->Tau = InTau;
	C->Damping = InDamping;
	return C;
}

KitConstraint::~KitConstraint()
{
	// The Bullet joint refers to both rigid bodies, so it goes before the references that keep
	// them alive are given up.
	Sim.reset();
	if (Inner) Inner->RemoveReference();
	Release(Info.BodyA);
	Release(Info.BodyB);
	if (Info.Motor) Info.Motor->RemoveReference();
}

KitConstraint* KitConstraint::GetBase()
{
	KitConstraint* C = this;
	while (C->Inner) C = C->Inner;
	return C;
}

const KitConstraint* KitConstraint::GetBase() const
{
	const KitConstraint* C = this;
	while (C->Inner) C = C->Inner;
	return C;
}

// Writes to the base, so it works through wrappers too. Kind and bodies are kept from the old
// description, because the body references were taken for those bodies. Non-finite input returns
// false and changes nothing.
bool KitConstraint::SetInfo(const KitConstraintInfo& NewInfo)
{
	if (!FiniteInfo(NewInfo)) return false;
	KitConstraint* Base = GetBase();
	KitConstraintInfo Kept = NewInfo;
	Kept.Kind = Base->Info.Kind;
	Kept.BodyA = Base->Info.BodyA;
	Kept.BodyB = Base->Info.BodyB;
	// The new motor is held before the old one is let go: if they are the same object with a
	// single reference left, the other order would destroy it.
	if (Kept.Motor) Kept.Motor->AddReference();
	if (Base->Info.Motor) Base->Info.Motor->RemoveReference();
	Base->Info = Kept;
	if (World) World->RecompileConstraint(this);
	return true;
}

void KitConstraint::SetThreshold(float Value)
{
	if (std::isfinite(Value)) Threshold = Value;
}

void KitConstraint::SetTauAndDamping(float InTau, float InDamping)
{
	if (!std::isfinite(InTau) || !std::isfinite(InDamping)) return;
	Tau = InTau;
	Damping = InDamping;
	// Tau and damping are copied into the joint when it is compiled, so a constraint in a world
	// has to be compiled again.
	if (World) World->RecompileConstraint(this);
}

bool KitConstraint::IsBroken() const
{
	// Bullet disables a joint whose impulse passes its breaking threshold, and that flag is what
	// is read here. A constraint that is not compiled counts as unbroken.
	return Sim && Sim->Joint && !Sim->Joint->isEnabled();
}

float KitConstraint::GetHingeAngle() const
{
	if (Sim && Sim->Hinge) return Sim->Hinge->getHingeAngle();
	return 0.f;
}

std::unique_ptr<KitConstraint::Simulation> KitCompileConstraint(const KitConstraint& Outer)
{
	auto S = std::make_unique<KitConstraint::Simulation>();
	const KitConstraint* Base = Outer.GetBase();
	S->Joint = CompileJoint(Base->GetInfo(), *S);
	if (!S->Joint) return nullptr;
	// Walks from the outermost wrapper inwards, so with several wrappers of one kind the innermost
	// sets the value. Tau and damping reach only ball and socket joints, the one kind that sets
	// Point.
	for (const KitConstraint* C = &Outer; C; C = C->GetInner())
	{
		if (C->GetKind() == EKitConstraintKind::Breakable) S->BreakThreshold = C->GetThreshold();
		if (C->GetKind() == EKitConstraintKind::Malleable && S->Point)
		{
			S->Point->m_setting.m_tau = C->GetTau();
			S->Point->m_setting.m_damping = C->GetDamping();
		}
	}
	return S;
}

// The constraint must already be compiled, since the simulation is used without a check.
void KitPrepareConstraint(KitConstraint& Outer, float Seconds, float SolverDamping)
{
	// The root of BreakThreshold is taken before it is scaled: 10000 over a step of 0.02 gives 100
	// * 0.02, an impulse limit of 2. At zero or below, no limit is set.
	KitConstraint::Simulation& S = *Outer.GetSimulation();
	// A force threshold is an impulse threshold over one step.
	if (S.BreakThreshold > 0.f) S.Joint->setBreakingImpulseThreshold(std::sqrt(S.BreakThreshold) * Seconds);
	const KitConstraintInfo& I = Outer.GetInfo();
	const KitMotor* M = I.Motor;
	if (S.Hinge)
	{
		if (!M || !I.bMotorEnabled)
		{
			// An earlier step may have switched the motor on, so it is switched off explicitly.
			S.Hinge->enableMotor(false);
			return;
		}
		if (M->Kind == EKitMotorKind::Velocity)
		{
			// The solver damps the speed it is asked for: the target is raised so that the joint reaches it.
			const KitMotor::SolveValues V = M->Solve(1.f);
			// Bullet limits a motor by impulse, so the force is multiplied by the step: 30 over
			// 1/60 of a second is 0.5. A SolverDamping of zero or less leaves the target as it is.
			S.Hinge->enableAngularMotor(true, V.Target * (SolverDamping > 0.f ? SolverDamping : 1.f), V.MaxForce * Seconds);
		}
		else
		{
			S.Hinge->enableMotor(true);
			S.Hinge->setMaxMotorImpulse(std::fabs(M->Strength) * Seconds);
			// Bullet turns the remaining angle into a speed: from 0.1 to 0.4 in a step of 0.02 it
			// asks for 15 radians a second. The angle moves on with each step, so this has to be
			// repeated, and Seconds must not be zero.
			S.Hinge->setMotorTarget(M->Target, Seconds);
		}
	}
	else if (S.Cone)
	{
		const bool bDriven = I.Kind == EKitConstraintKind::PoweredRagdoll && M && I.bMotorEnabled && M->Strength > 0.f;
		S.Cone->enableMotor(bDriven);
		if (!bDriven) return;
		S.Cone->setMaxMotorImpulse(M->Strength * Seconds);
		btQuaternion Q = KitToBullet(I.TargetFrame);
		// A quaternion of almost no length cannot be normalised, so the target becomes no
		// rotation.
		if (Q.length2() < 1e-12f) Q = btQuaternion::getIdentity();
		S.Cone->setMotorTarget(Q.normalized());
	}
}

KitMotorAction* KitMotorAction::Create(KitRigidBody* InBody, const KitVector& InAxis, float InSpinRate, float InGain, bool bInActive)
{
	const float Length = std::sqrt(InAxis.Dot(InAxis));
	// Written as a negated comparison so that a NaN length is refused along with one that is too
	// short.
	if (!InBody || !(Length > 1e-6f) || !std::isfinite(Length) || !std::isfinite(InSpinRate) || !std::isfinite(InGain)) return nullptr;
	KitMotorAction* A = new KitMotorAction();
	A->Body = InBody;
	InBody->AddReference();
	// Stored at unit length, so that SpinRate is a true angular speed about it: (0,0,2) becomes
	// (0,0,1).
	A->Axis = InAxis * (1.f / Length);
	A->SpinRate = InSpinRate;
	A->Gain = InGain;
	A->bActive = bInActive;
	return A;
}

KitMotorAction::~KitMotorAction()
{
	if (Body) Body->RemoveReference();
}

bool KitMotorAction::BodiesIn(const KitWorld* InWorld) const
{
	return Body->GetWorld() == InWorld;
}

void KitMotorAction::Apply(float Seconds) const
{
	if (!bActive || Body->IsFixed() || Body->IsKeyframed() || !(Seconds > 0.f)) return;
	btRigidBody& B = *Body->GetSimulation().Body;
	const btVector3 A = KitToBullet(Axis);
	// Only the spin about the axis counts; turning about other axes is left alone.
	const btScalar Shortfall = SpinRate - B.getAngularVelocity().dot(A);
	if (Shortfall == 0.f) return;
	// Bullet does not move a sleeping body, so it is woken. This comes after the zero test, so a
	// body already at its rate is not kept awake.
	B.activate(true);
	btScalar Impulse = Gain * Shortfall * Seconds;
	// A high gain would overshoot the rate within one step and swing about it from step to
	// step: the push is held to what brings the spin to the rate.
	const btScalar Reach = A.dot(B.getInvInertiaTensorWorld() * A) * Impulse;
	// With a gain of 100, a shortfall of 2 and a step of 0.02 the impulse is 4. At an inverse
	// inertia of 1 that would add 4, so it is halved and adds exactly 2. A Reach of zero never
	// gets to the division.
	if (std::fabs(Reach) > std::fabs(Shortfall)) Impulse *= std::fabs(Shortfall / Reach);
	B.applyTorqueImpulse(A * Impulse);
}

KitSpringAction* KitSpringAction::Create(KitRigidBody* InBodyA, const KitVector& InPointA, KitRigidBody* InBodyB, const KitVector& InPointB,
	float InStrength, float InRestLength, float InDamping, bool bInOnCompression, bool bInOnExtension)
{
	const auto Finite = [](const KitVector& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z); };
	if (!InBodyA || !InBodyB || InBodyA == InBodyB || !Finite(InPointA) || !Finite(InPointB) || !std::isfinite(InStrength) ||
		!std::isfinite(InDamping) || !std::isfinite(InRestLength) || InRestLength < 0.f)
		return nullptr;
	KitSpringAction* S = new KitSpringAction();
	S->BodyA = InBodyA;
	S->BodyB = InBodyB;
	InBodyA->AddReference();
	InBodyB->AddReference();
	S->PointA = InPointA;
	S->PointB = InPointB;
	S->Strength = InStrength;
	S->RestLength = InRestLength;
	S->Damping = InDamping;
	S->bOnCompression = bInOnCompression;
	S->bOnExtension = bInOnExtension;
	return S;
}

KitSpringAction::~KitSpringAction()
{
	BodyA->RemoveReference();
	BodyB->RemoveReference();
}

bool KitSpringAction::BodiesIn(const KitWorld* InWorld) const
{
	return BodyA->GetWorld() == InWorld && BodyB->GetWorld() == InWorld;
}

void KitSpringAction::Apply(float Seconds) const
{
	if (!(Seconds > 0.f)) return;
	// A fixed or keyframed body still anchors its end of the spring but is not pushed.
	const bool bMovesA = !BodyA->IsFixed() && !BodyA->IsKeyframed(), bMovesB = !BodyB->IsFixed() && !BodyB->IsKeyframed();
	if (!bMovesA && !bMovesB) return;
	const btRigidBody& A = *BodyA->GetSimulation().Body;
	const btRigidBody& B = *BodyB->GetSimulation().Body;
	const KitVector WorldA = BodyA->GetTransform().Apply(PointA), WorldB = BodyB->GetTransform().Apply(PointB);
	const btVector3 At = KitToBullet(WorldA), Bt = KitToBullet(WorldB);
	const btVector3 Line = Bt - At;
	const btScalar Length = Line.length();
	// Two points on one another give the pull no direction.
	if (!(Length > 1e-6f)) return;
	const btScalar Stretch = Length - RestLength;
	// The spring can work one way only, like a rope or a buffer. At exactly the rest length
	// neither test stops it, so damping still acts.
	if ((Stretch > 0.f && !bOnExtension) || (Stretch < 0.f && !bOnCompression)) return;
	const btVector3 Along = Line / Length;
	// getVelocityInLocalPoint wants an offset from the centre of mass in world axes, hence the
	// subtractions. The result is positive while the points move apart.
	const btScalar Parting = (B.getVelocityInLocalPoint(Bt - B.getCenterOfMassPosition()) - A.getVelocityInLocalPoint(At - A.getCenterOfMassPosition())).dot(Along);
	// A strength of 50 stretched by 0.2 gives 10, and a damping of 2 at a parting speed of 0.5
	// adds 1; over 0.02 seconds the impulse is 0.22. A positive pull draws the points together.
	const btScalar Pull = Strength * Stretch + Damping * Parting;
	if (Pull == 0.f || !std::isfinite(Pull)) return;
	const KitVector Impulse = KitFromBullet(Along * (Pull * Seconds));
	if (bMovesA) BodyA->ApplyPointImpulse(Impulse, WorldA);
	if (bMovesB) BodyB->ApplyPointImpulse(KitVector() - Impulse, WorldB);
}
