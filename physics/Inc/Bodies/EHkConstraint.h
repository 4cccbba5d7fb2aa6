// The actors that join physics bodies, placed by level designers: the
// constraint family (ball and socket, hinge with limits and a motor,
// prismatic, stiff spring) between the bodies of two actors or one actor's
// body and the fixed world, the motor that spins one actor's body, and the
// system that groups actors.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"
#include "engine/Level/Actor.h"

class KitConstraint;
class KitMotor;
class KitMotorAction;
class KitRigidBody;
struct KitConstraintInfo;

enum EHkConstraintFlags : DWORD
{
	HKCF_BodiesBound = 0x1,
};

enum EHkConstraintOptions : DWORD
{
	HKCO_NoCollisionBetweenBodies = 0x1,
};

enum EHkPivotMode : BYTE
{
	HKPM_Stored = 0,
	HKPM_BothFromActor = 1,
	HKPM_AFromActor = 2,
	HKPM_BFromActor = 3,
	HKPM_AFromB = 4,
	HKPM_BFromA = 5,
};

// Rotation units (65536 a turn) and degrees as the kit's radians.
constexpr FLOAT HK_RADIANS_PER_ROTATION_UNIT = 0.000095875264f;
constexpr FLOAT HK_RADIANS_PER_DEGREE = 0.017453f;

class AEHkConstraint : public AActor
{
	DECLARE_CLASS(AEHkConstraint, AActor, 0, Engine)
	void StaticConstructor();

	// The joint in the world, possibly wrapped (outermost held); one counted reference while set.
	KitConstraint* KitJoint = nullptr;
	DWORD ConstraintFlags = 0;
	AActor* BodyActorA = nullptr;
	FName BoneA;
	AActor* BodyActorB = nullptr;
	FName BoneB;
	DWORD ConstraintOptions = 0;
	FLOAT BreakStrength = 0.f;
	FLOAT MalleableTau = 0.f;
	FLOAT MalleableDamping = 0.f;
	BYTE PivotMode = HKPM_Stored;
	FVector PivotA, AxisA{1.f, 0.f, 0.f}, PerpAxisA{0.f, 1.f, 0.f};
	FVector PivotB, AxisB{1.f, 0.f, 0.f}, PerpAxisB{0.f, 1.f, 0.f};

	// Binds the two bodies and their filtering; the kinds that make a joint then make it.
	virtual UBOOL InitConstraint(UBOOL bForce);
	void HkInitBody() override { InitConstraint(0); }
	void HkTermBody() override;
	void PostBeginPlay() override { HkInitBody(); }

	virtual void Reinitialise();
	virtual void UpdateConstraint();
	virtual void ActivateBodies();
	virtual void ComputeFramesFromBodies();
	virtual void AddToWorld();
	virtual void UpdateWrappers();
	virtual KitRigidBody* GetKitBodyA();
	virtual KitRigidBody* GetKitBodyB();
	KitConstraint* GetBaseConstraint() const;

	// The joint goes by name; the world's block of a map or save carries it.
	void Serialize(FArchive& Ar) override;
	void OnPropertiesChanged() override;
	void PostEditMove() override;
	// The constraint ticks after its owner and both body actors.
	AActor* TickAwaited() override;
	void Destroy() override;

protected:
	// The joint of a kind: bound bodies, frames, the kind's own part of the record, then the world.
	UBOOL CreateJoint(UBOOL bForce);
	// The kind's part of the record; false for the kinds that make no joint.
	virtual UBOOL FillKindInfo(KitConstraintInfo& Info, KitRigidBody* A, KitRigidBody* B) { (void)Info; (void)A; (void)B; return 0; }
	// Pivots (x 0.01) and axes into the record.
	void FillFrames(KitConstraintInfo& Info) const;
	// The update in place that ball-and-socket, hinge and prismatic do.
	void UpdateInPlace();
};

// Keeps the base behaviour: it binds its bodies and makes no joint of its own.
class AEHkLimitedHingeConstraint : public AEHkConstraint
{
	DECLARE_CLASS(AEHkLimitedHingeConstraint, AEHkConstraint, 0, Engine)
};

class AEHkBallAndSocketConstraint : public AEHkConstraint
{
	DECLARE_CLASS(AEHkBallAndSocketConstraint, AEHkConstraint, 0, Engine)
	UBOOL InitConstraint(UBOOL bForce) override { return CreateJoint(bForce); }
	void UpdateConstraint() override { UpdateInPlace(); }

protected:
	UBOOL FillKindInfo(KitConstraintInfo& Info, KitRigidBody* A, KitRigidBody* B) override;
};

enum EHkMotorType : BYTE
{
	HKMT_None = 0,
	HKMT_Speed = 1,
	HKMT_Position = 2,
};

class AEHkHingeConstraint : public AEHkConstraint
{
	DECLARE_CLASS(AEHkHingeConstraint, AEHkConstraint, 0, Engine)
	void StaticConstructor();

	BYTE MotorType = HKMT_None;
	BYTE bPositionMotorSimple = 0;
	FLOAT MotorSpeed = 0.f;    // rotation units a second
	FLOAT MotorStrength = 0.f;
	FLOAT MotorDamping = 0.f;
	FLOAT MinAngle = 0.f;      // degrees
	FLOAT MaxAngle = 0.f;
	FLOAT LimitFriction = 0.f;
	FLOAT TargetAngleA = 0.f;  // rotation units
	FLOAT TargetAngleB = 0.f;
	DWORD MotorTargetFlags = 0; // bit 0: TargetAngleB is the target

	UBOOL InitConstraint(UBOOL bForce) override { return CreateJoint(bForce); }
	void UpdateConstraint() override { UpdateInPlace(); }
	// The motor of the record: the one it has when its kind still matches, else a new one (or none);
	// the motor put into the record carries a reference for the caller.
	void ApplyMotor(KitConstraintInfo& Info) const;

protected:
	UBOOL FillKindInfo(KitConstraintInfo& Info, KitRigidBody* A, KitRigidBody* B) override;
};

class AEHkPrismaticConstraint : public AEHkConstraint
{
	DECLARE_CLASS(AEHkPrismaticConstraint, AEHkConstraint, 0, Engine)
	UBOOL InitConstraint(UBOOL bForce) override { return CreateJoint(bForce); }
	void UpdateConstraint() override { UpdateInPlace(); }

protected:
	UBOOL FillKindInfo(KitConstraintInfo& Info, KitRigidBody* A, KitRigidBody* B) override;
};

class AEHkStiffSpringConstraint : public AEHkConstraint
{
	DECLARE_CLASS(AEHkStiffSpringConstraint, AEHkConstraint, 0, Engine)
	void StaticConstructor();
	// Engine units, kept by the editor's move; the joint measures its length when it is made.
	FLOAT RestLength = 0.f;
	UBOOL InitConstraint(UBOOL bForce) override { return CreateJoint(bForce); }
	void PostEditMove() override;

protected:
	UBOOL FillKindInfo(KitConstraintInfo& Info, KitRigidBody* A, KitRigidBody* B) override;
};

enum EHkMotorFlags : DWORD
{
	HKMF_MotorActive = 0x1,
};

class AEHkMotor : public AActor
{
	DECLARE_CLASS(AEHkMotor, AActor, 0, Engine)
	void StaticConstructor();

	KitMotorAction* KitAction = nullptr; // one counted reference while set
	AActor* MotorBodyActor = nullptr;
	BYTE MotorAxis = 0; // 0 X, 1 Y, 2 Z of the body actor's rotation
	FLOAT SpinRate = 0.f;
	FLOAT Gain = 0.f;
	DWORD MotorFlags = 0;

	virtual UBOOL InitMotor(UBOOL bForce);
	// The action goes by name; the world's block of a map or save carries it.
	void Serialize(FArchive& Ar) override;
	void HkInitBody() override { InitMotor(0); }
	void HkTermBody() override;
	void PostBeginPlay() override { HkInitBody(); }
	AActor* TickAwaited() override;
	void Destroy() override;
};

class AEHkSystem : public AActor
{
	DECLARE_CLASS(AEHkSystem, AActor, 0, Engine)
	// The scene file its members were imported from, when they were.
	FString SceneFile;
	TArray<AActor*> Members;

	// Its members go with it.
	void OnDestroyActor() override;
	void CollectRelatedActors(TArray<AActor*>& OutList, INT Flag) override;
};

// The system group the level's physics data hands out next: its current value, then it counts
// up; -1 above 32766. Constraints never take group 0, which means no group.
INT appHkNextSystemGroup(class UHkLevelData* Data);
