/*
 * Works out the mass, centre of mass and inertia of a body from its shape tree. The tree is walked
 * down to its primitives, each weighed at density 1 and merged into one running total. That total
 * is scaled to the wanted mass only at the end, so every part gets its share by volume.
 */
#include "physics/World/HkMassProperties.h"

#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"

namespace
{
	void AddPrimitive(KitMassProperties Unit, const KitTransform& Transform, KitMassProperties& Accumulated)
	{
		// Density 1: the primitive weighs its volume.
		if (!(Unit.Volume > 0.f)) return;
		// The primitive was made with mass 1, so a volume of 8 scales it by 8 and its mass becomes
		// 8.
		Unit.Scale(Unit.Volume / Unit.Mass);
		KitMassElement Elements[2];
		Elements[0].Properties = Accumulated;
		Elements[1].Properties = Unit;
		Elements[1].Transform = Transform;
		Accumulated = KitMass::Combine(Elements, 2);
	}
}

void ComputeShapeMassProperties(const KitShape* Shape, const KitTransform& Transform, KitMassProperties& Accumulated)
{
	if (!Shape) return;
	const float R = Shape->GetRadius();
	const auto& P = Shape->GetPoints();
	switch (Shape->GetKind())
	{
	case EKitShapeKind::List:
	case EKitShapeKind::BvTree:
		for (const KitShape* Child : Shape->GetChildren()) ComputeShapeMassProperties(Child, Transform, Accumulated);
		break;
	// The child's placement is applied inside the parent's, so nested transforms build up on the
	// way down.
	case EKitShapeKind::Transform: ComputeShapeMassProperties(Shape->GetChildren()[0], Transform * Shape->GetChildTransform(), Accumulated); break;
	case EKitShapeKind::MultiSphere:
		for (size_t i = 0; i < P.size(); ++i)
		{
			// Each sphere keeps the rotation and only moves to its own centre.
			KitTransform At = Transform;
			At.Translation = Transform.Apply(P[i]);
			AddPrimitive(KitMass::Sphere(Shape->GetSphereRadii()[i], 1.f), At, Accumulated);
		}
		break;
	case EKitShapeKind::Sphere: AddPrimitive(KitMass::Sphere(R, 1.f), Transform, Accumulated); break;
	case EKitShapeKind::Box: AddPrimitive(KitMass::Box(Shape->GetHalfExtents(), 1.f), Transform, Accumulated); break;
	case EKitShapeKind::Capsule: AddPrimitive(KitMass::Capsule(P[0], P[1], R, 1.f), Transform, Accumulated); break;
	case EKitShapeKind::ConvexVertices: AddPrimitive(KitMass::ConvexHull(P, 1.f), Transform, Accumulated); break;
	case EKitShapeKind::Triangle: AddPrimitive(KitMass::Triangle(P[0], P[1], P[2], R, 1.f), Transform, Accumulated); break;
	case EKitShapeKind::TriangleMesh:
		// A mesh weighs as its triangles' surface times its radius.
		for (const KitTriangleIndices& T : Shape->GetTriangles()) AddPrimitive(KitMass::Triangle(P[T.A], P[T.B], P[T.C], R, 1.f), Transform, Accumulated);
		break;
	// A plane adds no mass.
	case EKitShapeKind::Plane: break;
	}
}

void ComputeBodyMassProperties(const KitShape* Shape, float Mass, KitBodyRecord& Record)
{
	KitMassProperties Accumulated;
	ComputeShapeMassProperties(Shape, KitTransform(), Accumulated);
	// Without volume there is nothing to share the mass over, so the record keeps its earlier
	// values. The negated test also catches a volume that is not a number.
	if (!(Accumulated.Volume > 0.f)) return;
	// At density 1 the total's mass equals its volume. Parts of volume 2 and 6 in a body of mass 4
	// give a factor of 0.5, so they weigh 1 and 3.
	Accumulated.Scale(Mass / Accumulated.Volume);
	Record.Mass = Accumulated.Mass;
	Record.CenterOfMass = Accumulated.CenterOfMass;
	Record.Inertia = Accumulated.Inertia;
}
