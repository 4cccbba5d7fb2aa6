// An actor's physics objects: the common base UEHkObject and the rigid body
// UEHkRigidBody, which gives its actor one body in the level's physics world.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"
#include "core/Math/Vector.h"

class AActor;
class KitRigidBody;

enum EHkObjectFlags : DWORD
{
	HKOF_Bound = 0x1, // an actor uses the object
};

enum EHkBodyFlags : DWORD
{
	HKBF_Imported = 0x1,
	HKBF_Keyframed = 0x2,         // follows its actor instead of being simulated
	HKBF_StabilizedInertia = 0x4,
};

enum EHkShapeType : BYTE
{
	HKST_Box = 0,
	HKST_Sphere = 1,
	HKST_Capsule = 2,
	HKST_Cylinder = 3,
	HKST_ConvexHull = 4,
	HKST_TriangleMesh = 5,
};

class UEHkObject : public UObject
{
	DECLARE_CLASS(UEHkObject, UObject, 0, Engine)
	// Its fields are stored with it in maps and saves.
	void StaticConstructor();

	DWORD HkObjectFlags = 0;
};

class UEHkRigidBody : public UEHkObject
{
	DECLARE_CLASS(UEHkRigidBody, UEHkObject, 0, Engine)
	void StaticConstructor();

	AActor* OwnerActor = nullptr;
	KitRigidBody* KitBody = nullptr; // one counted reference while set
	FLOAT Mass = 1.f;
	FLOAT Friction = 0.5f;
	FLOAT Restitution = 0.4f;
	FLOAT LinearDamping = 0.f;
	FLOAT AngularDamping = 0.05f;
	FLOAT ShapeRadius = 0.f;    // engine units
	FVector CenterOfMass{0.f, 0.f, 0.f};
	DWORD BodyFlags = 0;
	BYTE ShapeType = HKST_Box;
	BYTE ShapeAxis = 0;
	FVector ShapeExtent{0.f, 0.f, 0.f}; // engine units
	INT CollisionLayer = 0;
	INT CollisionGroup = 0;

	// The kit body goes by name; its world travels in the file's physics block.
	void Serialize(FArchive& Ar) override;
	// A body restored from a save gets its actor and listener back.
	void PostLoad() override;
	// Changing its properties does not mark the object modified.
	void OnPropertiesChanged() override {}
	// An object that goes while it still holds its body lets go of it, and its
	// listener goes too, so no event reaches an actor that is gone.
	void Destroy() override;
};
