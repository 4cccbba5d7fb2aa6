#include "physics/Bodies/HkActorBody.h"

#include "physics/Bodies/EHkRigidBody.h"
#include "physics/Ragdoll/EHkSkeletalSystem.h"
#include "physics/World/HkLevelData.h"
#include "physics/World/HkMassProperties.h"
#include "physics/World/HkMeshShape.h"
#include "physics/World/HkTransforms.h"
#include "physics/World/VortanEntityListener.h"

#include "core/Base/CoreGlobals.h"
#include "core/Math/GlobalMath.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Mesh/StaticMesh.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
	constexpr uint32_t KeyframedWord = 5, DynamicWord = 2, FixedWord = 1;
	constexpr float TwoPi = 6.283185307179586f;
	// The cylinder's segment count is clamped before it is converted: a huge or NaN extent is no count.
	constexpr int MinCylinderSegments = 3, MaxCylinderSegments = 64;

	UHkLevelData* LevelDataOf(const AActor* Actor)
	{
		return Actor->Level ? Cast<UHkLevelData>(Actor->Level->PhysicsData) : nullptr;
	}

	UStaticMesh* SimpleMeshOf(const AActor* Actor) { return Cast<UStaticMesh>(Actor->SecondaryPrimitive); }

	// The mesh a hull or a mesh body is made of: the simple collision mesh when
	// the physics channel asks for it and the actor has one, else its own.
	UStaticMesh* BodyMeshOf(const AActor* Actor)
	{
		UStaticMesh* Simple = SimpleMeshOf(Actor);
		return Actor->ChannelResponse[HK_PHYSICS_CHANNEL] == HK_RESPONSE_SimpleMesh && Simple ? Simple : Actor->StaticMesh;
	}

	KitShape* BuildHull(const UStaticMesh* Mesh, float Radius)
	{
		const TArray<FStaticMeshVertex>& Vertices = Mesh->VertexStream.Vertices;
		// A mesh without vertices gives no hull at all rather than a degenerate one.
		if (Vertices.Num() == 0) return nullptr;
		std::vector<KitVector> Points;
		Points.reserve(Vertices.Num());
		for (INT i = 0; i < Vertices.Num(); ++i) Points.push_back(HkToKit(Vertices(i).Position));
		return KitShape::CreateConvexVertices(Points, Radius);
	}

	KitShape* BuildMeshTree(UStaticMesh* Mesh, float Radius)
	{
		TArray<FVector> Vertices, Normals;
		TArray<INT> Indices, NormalIndices;
		Mesh->ExportCollisionTriangles(Vertices, Normals, Indices, NormalIndices);
		if (Vertices.Num() == 0 || Indices.Num() < 3) return nullptr;
		return appHkBuildMeshTree(Vertices, Indices, nullptr, Radius);
	}

	// Lengths in metres; axis 0 X, 1 Y, 2 Z.
	KitShape* BuildShape(const UEHkRigidBody& B, const AActor* Actor)
	{
		const float Radius = B.ShapeRadius * HK_METRES_PER_UNIT;
		const KitVector E = HkToKit(B.ShapeExtent);
		switch (B.ShapeType)
		{
		case HKST_Box:
		{
			const KitVector H = B.ShapeAxis == 1 ? KitVector(E.Y, E.X, E.Z) : B.ShapeAxis == 2 ? KitVector(E.Z, E.Y, E.X) : E;
			return KitShape::CreateBox(H, Radius);
		}
		case HKST_Sphere: return KitShape::CreateSphere(E.X + Radius);
		case HKST_Capsule:
		{
			KitVector A, Bv;
			const int Axis = std::min<int>(B.ShapeAxis, 2);
			A[Axis] = -E.Z;
			Bv[Axis] = E.Z;
			return KitShape::CreateCapsule(A, Bv, E.Y + Radius);
		}
		case HKST_Cylinder:
		{
			const float Count = std::isfinite(B.ShapeExtent.X) ? std::clamp(B.ShapeExtent.X, float(MinCylinderSegments), float(MaxCylinderSegments)) : float(MinCylinderSegments);
			const int N = int(Count);
			const float R = E.Y, H = E.Z;
			const int Axis = std::min<int>(B.ShapeAxis, 2);
			// The two axes across the main one: cosine first, then sine.
			const int CosAxis = Axis == 0 ? 1 : Axis == 1 ? 0 : 1;
			const int SinAxis = Axis == 2 ? 0 : 2;
			std::vector<KitVector> Points;
			for (int k = 0; k < 2 * N; ++k)
			{
				const float Angle = float(k + 1) * TwoPi / float(N);
				KitVector P;
				P[CosAxis] = std::cos(Angle) * R;
				P[SinAxis] = std::sin(Angle) * R;
				P[Axis] = k < N ? H : -H;
				Points.push_back(P);
			}
			return KitShape::CreateConvexVertices(Points, Radius);
		}
		case HKST_ConvexHull:
		{
			const UStaticMesh* Mesh = BodyMeshOf(Actor);
			return Mesh ? BuildHull(Mesh, Radius) : nullptr;
		}
		case HKST_TriangleMesh:
		{
			UStaticMesh* Mesh = BodyMeshOf(Actor);
			return Mesh ? BuildMeshTree(Mesh, Radius) : nullptr;
		}
		default: return nullptr;
		}
	}

	// The keyframed body an automatic actor gets from its mesh; none when it has no mesh.
	UEHkRigidBody* MakeAutoBody(AActor* Actor)
	{
		UStaticMesh* Simple = SimpleMeshOf(Actor);
		if (!Actor->StaticMesh && !Simple) return nullptr;
		UEHkRigidBody* Body = ConstructObject<UEHkRigidBody>(UEHkRigidBody::StaticClass(), Actor->GetOuter());
		if (!Body) return nullptr;
		Body->BodyFlags |= HKBF_Keyframed;
		const BYTE Response = Actor->ChannelResponse[HK_PHYSICS_CHANNEL];
		if ((Response == HK_RESPONSE_OwnMesh && Actor->StaticMesh) || (Response == HK_RESPONSE_SimpleMesh && Simple)) Body->ShapeType = HKST_ConvexHull;
		appHkSetPhysicsObject(Actor, Body);
		Body->HkObjectFlags |= HKOF_Bound;
		return Body;
	}
}

UEHkObject* appHkGetPhysicsObject(const AActor* Actor)
{
	return Cast<UEHkObject>(Actor->PhysicsObject);
}

void appHkSetPhysicsObject(AActor* Actor, UEHkObject* Object)
{
	Actor->PhysicsObject = Object;
}

UBOOL appHkIsFixedBody(const AActor* Actor)
{
	return Actor->HasFlag4(AF4_HkFixedBody);
}

UBOOL appHkInitBody(AActor* Actor, UBOOL bForce)
{
	if (GIsEditor && !bForce) return 1;
	if (Actor->IsPendingDestroy()) return 0;
	UEHkObject* Object = appHkGetPhysicsObject(Actor);
	if (!Object && !Actor->HasFlag4(AF4_HkAutoBody)) return 0;
	UHkLevelData* Data = LevelDataOf(Actor);
	if (!Data) return 0;
	if (Object)
	{
		Object->HkObjectFlags |= HKOF_Bound;
		if (UEHkSkeletalSystem* System = Cast<UEHkSkeletalSystem>(Object)) return appHkInitRagdollBody(Actor, System, Data);
	}
	else
	{
		if (Actor->HasFlag4(AF4_HkFixedBody)) return 1;
		Object = MakeAutoBody(Actor);
		if (!Object) return 0;
	}
	UEHkRigidBody* Body = Cast<UEHkRigidBody>(Object);
	if (!Body) return 0;
	if (Body->Mass <= 0.f) Actor->ActorFlags4 |= AF4_HkFixedBody;
	else Actor->ActorFlags4 &= ~AF4_HkFixedBody;
	if (Body->KitBody) return 1;
	const bool bKeyframed = (Body->BodyFlags & HKBF_Keyframed) != 0;
	if (!bKeyframed && Actor->Physics != PM_RigidBody) return 0;
	Body->OwnerActor = Actor;
	if (Body->ShapeType < HKST_ConvexHull && Body->ShapeExtent.X == 0.f && Body->ShapeExtent.Y == 0.f && Body->ShapeExtent.Z == 0.f)
	{
		// The next call builds the hull of the actor's mesh.
		Body->ShapeType = HKST_ConvexHull;
		return 0;
	}
	KitShape* Shape = BuildShape(*Body, Actor);
	if (!Shape) return 0;

	KitBodyRecord Record;
	Record.Shape = Shape;
	Record.Position = HkToKit(Actor->Location);
	Record.Rotation = HkRotatorToKit(Actor->Rotation);
	Record.LinearVelocity = HkToKit(Actor->Velocity);
	Record.Friction = Body->Friction;
	Record.Restitution = Body->Restitution;
	Record.LinearDamping = Body->LinearDamping;
	Record.AngularDamping = Body->AngularDamping;
	if (Body->Mass > 0.f && bKeyframed)
	{
		Record.Mass = Body->Mass;
		Record.Motion = EKitMotion::Keyframed;
		Record.FilterWord = KeyframedWord;
	}
	else if (Body->Mass > 0.f)
	{
		Record.Mass = Body->Mass;
		Record.Motion = (Body->BodyFlags & HKBF_StabilizedInertia) ? EKitMotion::StabilizedBoxInertia : EKitMotion::BoxInertia;
		ComputeBodyMassProperties(Shape, Body->Mass, Record);
		Record.FilterWord = DynamicWord;
	}
	else
	{
		Record.Motion = EKitMotion::Fixed;
		Record.FilterWord = FixedWord;
	}
	KitRigidBody* Kit = KitRigidBody::Create(Record);
	if (!Kit)
	{
		Shape->RemoveReference();
		return 0;
	}
	Shape->SetUserData(Actor);
	Shape->RemoveReference();
	new VortanEntityListener(Kit, Actor);
	Body->KitBody = Kit;
	if (Data->World) Data->World->AddBody(Kit);
	if (Body->CollisionLayer == 10)
	{
		Kit->SetFilterWord(10);
		if (Data->World) Data->World->UpdateFilterOnBody(Kit);
	}
	if (!bKeyframed) Data->AddRigidBodyActor(Actor);
	return 1;
}

namespace
{
	// Where the actor's body belongs: an actor on a base goes where its relative placement puts it.
	void BodyPlacement(const AActor* Actor, FVector& Location, FRotator& Rotation)
	{
		Location = Actor->Location;
		Rotation = Actor->Rotation;
		if (Actor->Base)
		{
			const FCoords Placed = (GMath.IdentityCoords / Actor->RelativeRotation + Actor->RelativeLocation) * Actor->Base->GetWorldToLocalCoords();
			Location = Placed.Origin;
			Rotation = Placed.ToRotator();
		}
	}
}

void appHkSetBodyTransform(AActor* Actor)
{
	if (GIsEditor) return;
	UEHkRigidBody* Body = Cast<UEHkRigidBody>(appHkGetPhysicsObject(Actor));
	if (!Body || !Body->KitBody || Body->KitBody->IsFixed()) return;
	FVector Location;
	FRotator Rotation;
	BodyPlacement(Actor, Location, Rotation);
	Body->KitBody->SetHardKeyframe(HkToKit(Location), HkRotatorToKit(Rotation), 60.f);
	if (UHkLevelData* Data = LevelDataOf(Actor)) Data->AddKeyframedActor(Actor);
}

void appHkRefreshBody(AActor* Actor)
{
	UEHkRigidBody* Body = Cast<UEHkRigidBody>(appHkGetPhysicsObject(Actor));
	UHkLevelData* Data = LevelDataOf(Actor);
	if (!Body || !Body->KitBody || !Data || !Data->World || Body->KitBody->GetWorld() != Data->World) return;
	FVector Location;
	FRotator Rotation;
	BodyPlacement(Actor, Location, Rotation);
	// Moved at once, even a fixed body: what was moved by hand while the
	// world did not look (a door swung by its own motion) is where the world
	// finds it, and its contacts are made anew there.
	Body->KitBody->SetTransform(HkToKit(Location), HkRotatorToKit(Rotation));
	Data->World->UpdateFilterOnBody(Body->KitBody);
}

UBOOL appHkApplyImpulse(AActor* Actor, const FVector& Impulse, const FVector& Point)
{
	UEHkRigidBody* Body = Cast<UEHkRigidBody>(appHkGetPhysicsObject(Actor));
	// A keyframed body follows its actor, so a push would be undone at the next step.
	if (!Body || !Body->KitBody || Body->KitBody->IsFixed() || Body->KitBody->IsKeyframed()) return 0;
	const KitVector Push(Impulse.X, Impulse.Y, Impulse.Z);
	if (Point.IsZero()) Body->KitBody->ApplyLinearImpulse(Push);
	else Body->KitBody->ApplyPointImpulse(Push, HkToKit(Point));
	return 1;
}

void appHkTermBody(AActor* Actor)
{
	if (GIsEditor) return;
	UEHkObject* Object = appHkGetPhysicsObject(Actor);
	if (!Object) return;
	if (UEHkRigidBody* Body = Cast<UEHkRigidBody>(Object); Body && Body->KitBody)
	{
		// Waking it first wakes the bodies resting on it.
		if (!Body->KitBody->IsActive()) Body->KitBody->Activate();
		if (UHkLevelData* Data = LevelDataOf(Actor))
		{
			if (Data->World) Data->World->RemoveBody(Body->KitBody);
			Data->RemoveRigidBodyActor(Actor);
		}
		// Its listener goes with it, so none is left for a body that is gone.
		DeleteEventListenersOf(Body->KitBody);
		Body->KitBody->RemoveReference();
		Body->KitBody = nullptr;
	}
	else if (UEHkSkeletalSystem* System = Cast<UEHkSkeletalSystem>(Object); System && System->SceneIndex > 0) appHkTermRagdoll(Actor);
	Object->HkObjectFlags &= ~HKOF_Bound;
}

void appHkSetBodyLayer11(AActor* Actor)
{
	UEHkRigidBody* Body = Cast<UEHkRigidBody>(appHkGetPhysicsObject(Actor));
	UHkLevelData* Data = LevelDataOf(Actor);
	if (!Body || !Body->KitBody || !Data || !Data->World) return;
	Body->KitBody->SetFilterWord(11);
	Data->World->UpdateFilterOnBody(Body->KitBody);
}
