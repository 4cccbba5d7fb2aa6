// Constraints of the kit: a joint between two bodies (or one body and the
// world's fixed body) kept as a construction record that can be read back,
// changed and written again, optionally wrapped in a breakable and a malleable
// constraint; the motors that drive a hinge; and the motor action that spins
// one body about an axis. The world compiles them into the simulation when
// they are added.
#pragma once

#include "platform/physicskit/KitMath.h"
#include "platform/physicskit/KitReferenced.h"

#include <cstdint>
#include <memory>

class KitRigidBody;
class KitWorld;

enum class EKitConstraintKind : uint8_t
{
	BallAndSocket,
	LimitedHinge,
	Prismatic,
	StiffSpring,
	// A cone with a twist range about the twist axis and a plane range across it.
	Ragdoll,
	// The ragdoll joint whose motor drives body B's frame toward a target frame.
	PoweredRagdoll,
	Breakable,
	Malleable,
};

enum class EKitMotorKind : uint8_t
{
	// Drives the joint's speed: Target is a velocity in radians a second.
	Velocity,
	// Drives the joint's angle to Target (radians) with Strength and Damping.
	Position,
	// The position motor without damping or tolerance.
	SimplePosition,
};

// Shared by the constraints it is attached to; the values are read at every step.
class KitMotor : public KitReferenced
{
public:
	EKitMotorKind Kind = EKitMotorKind::Position;
	float Target = 0.f;
	float MaxForce = 0.f;
	float Strength = 0.f;
	float Damping = 0.f;
	float Tolerance = 0.f;
	// How long the motor takes to reach its target (the powered ragdoll's eased period).
	float Period = 0.f;

	// The values the solver asks for at one solve: the target and two force bounds.
	// The velocity motor answers the step value times its target and its force twice.
	struct SolveValues
	{
		float Target = 0.f;
		float MinForce = 0.f;
		float MaxForce = 0.f;
	};
	SolveValues Solve(float StepValue) const;
};

// The record a joint is built from, in the bodies' own frames, in metres.
struct KitConstraintInfo
{
	EKitConstraintKind Kind = EKitConstraintKind::BallAndSocket;
	KitRigidBody* BodyA = nullptr; // the constraint takes its own references
	KitRigidBody* BodyB = nullptr;
	KitVector PivotA, PivotB;
	// The main and perpendicular axes; the kit normalises them.
	KitVector AxisA{1.f, 0.f, 0.f}, AxisB{1.f, 0.f, 0.f};
	KitVector PerpAxisA{0.f, 1.f, 0.f}, PerpAxisB{0.f, 1.f, 0.f};
	// Hinge limits in radians and their friction; free limits let the hinge turn round.
	float MinAngle = 0.f, MaxAngle = 0.f, LimitFriction = 0.f;
	bool bLimitsFree = true;
	// Ragdoll limits in radians: the cone, the twist range and the plane range.
	float ConeAngle = 0.f, TwistMin = 0.f, TwistMax = 0.f, PlaneMin = 0.f, PlaneMax = 0.f;
	// The stiff spring's length in metres.
	float SpringLength = 0.f;
	// A hinge's motor, or the shared motor of a powered ragdoll; the constraint takes a reference.
	KitMotor* Motor = nullptr;
	bool bMotorEnabled = false;
	// The powered ragdoll's target: body B's frame relative to body A's.
	KitQuaternion TargetFrame;
};

class KitConstraint : public KitReferenced
{
public:
	// Null when a body is missing, both are one body, or a value is not finite.
	static KitConstraint* Create(const KitConstraintInfo& Info);
	// Wrappers over Inner, which they keep a reference to (the caller keeps its own).
	static KitConstraint* CreateBreakable(KitConstraint* Inner, float Threshold);
	static KitConstraint* CreateMalleable(KitConstraint* Inner, float Tau, float Damping);

	EKitConstraintKind GetKind() const { return Kind; }
	bool IsWrapper() const { return Inner != nullptr; }
	KitConstraint* GetInner() const { return Inner; }
	// The joint under every wrapper.
	KitConstraint* GetBase();
	const KitConstraint* GetBase() const;
	KitRigidBody* GetBodyA() const { return GetBase()->Info.BodyA; }
	KitRigidBody* GetBodyB() const { return GetBase()->Info.BodyB; }
	KitWorld* GetWorld() const { return World; }

	// The joint's record (a wrapper answers its joint's).
	const KitConstraintInfo& GetInfo() const { return GetBase()->Info; }
	// Puts a changed record into the joint (the bodies and the kind stay); called on the
	// constraint that was added to a world, the joint is rebuilt there. False when a value is not finite.
	bool SetInfo(const KitConstraintInfo& Info);

	// Wrapper values: the breakable's threshold, the malleable's tau and damping.
	float GetThreshold() const { return Threshold; }
	void SetThreshold(float Value);
	float GetTau() const { return Tau; }
	float GetDamping() const { return Damping; }
	void SetTauAndDamping(float InTau, float InDamping);
	// Whether a breakable wrapper broke the joint.
	bool IsBroken() const;

	// The hinge's angle of body B about the axis, relative to where it was built; 0 for other kinds.
	float GetHingeAngle() const;

	struct Simulation;
	Simulation* GetSimulation() const { return Sim.get(); }

protected:
	~KitConstraint() override;

private:
	KitConstraint() = default;
	EKitConstraintKind Kind = EKitConstraintKind::BallAndSocket;
	KitConstraintInfo Info; // the joint's own record; empty in wrappers
	KitConstraint* Inner = nullptr;
	float Threshold = 0.f, Tau = 0.f, Damping = 0.f;
	KitWorld* World = nullptr;
	std::unique_ptr<Simulation> Sim; // on the outermost constraint while in a world
	friend class KitWorld;
};

// Something the world does to its bodies before each step; the world drops an
// action together with a body it acts on.
class KitAction : public KitReferenced
{
public:
	KitWorld* GetWorld() const { return World; }
	virtual bool ActsOn(const KitRigidBody* Body) const = 0;
	virtual void Apply(float Seconds) const = 0;

protected:
	~KitAction() override = default;
	// Every body the action acts on is in World.
	virtual bool BodiesIn(const KitWorld* World) const = 0;

private:
	KitWorld* World = nullptr;
	friend class KitWorld;
};

// Spins one body about a world axis: a torque of Gain times the spin rate's
// shortfall, applied before each step while the action is active.
class KitMotorAction : public KitAction
{
public:
	// Null without a body or with an axis of no length; the action keeps a reference to the body.
	static KitMotorAction* Create(KitRigidBody* Body, const KitVector& Axis, float SpinRate, float Gain, bool bActive);

	KitRigidBody* GetBody() const { return Body; }
	const KitVector& GetAxis() const { return Axis; }
	float SpinRate = 0.f;
	float Gain = 0.f;
	bool bActive = false;

	bool ActsOn(const KitRigidBody* Other) const override { return Other == Body; }
	void Apply(float Seconds) const override;

protected:
	~KitMotorAction() override;
	bool BodiesIn(const KitWorld* InWorld) const override;

private:
	KitMotorAction() = default;
	KitRigidBody* Body = nullptr;
	KitVector Axis;
};

// Holds a point of one body at a rest length from a point of another: along
// the line between them, a pull of Strength per unit of stretch plus Damping
// per unit of the points' parting speed (a push when compressed). A spring
// that acts only on extension (or compression) goes slack the other way.
class KitSpringAction : public KitAction
{
public:
	// The points are in their bodies' frames; the world's fixed body takes world points. Null
	// without two distinct bodies or with a value that is not finite or a negative rest length.
	static KitSpringAction* Create(KitRigidBody* BodyA, const KitVector& PointA, KitRigidBody* BodyB, const KitVector& PointB,
		float Strength, float RestLength, float Damping, bool bOnCompression, bool bOnExtension);

	KitRigidBody* GetBodyA() const { return BodyA; }
	KitRigidBody* GetBodyB() const { return BodyB; }
	float Strength = 0.f;
	float RestLength = 0.f;
	float Damping = 0.f;
	bool bOnCompression = true;
	bool bOnExtension = true;

	bool ActsOn(const KitRigidBody* Body) const override { return Body == BodyA || Body == BodyB; }
	void Apply(float Seconds) const override;

protected:
	~KitSpringAction() override;
	bool BodiesIn(const KitWorld* InWorld) const override;

private:
	KitSpringAction() = default;
	KitRigidBody* BodyA = nullptr;
	KitRigidBody* BodyB = nullptr;
	KitVector PointA, PointB;
};
