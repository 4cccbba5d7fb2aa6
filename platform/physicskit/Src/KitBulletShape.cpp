/*
 * Turns kit shapes into Bullet collision shapes, building a form the first time it is asked for
 * and caching it on the kit shape. KitCompileShape picks the cache slot and Build fills it; for
 * lists and transforms Build calls back into KitCompileShape, so a child keeps its own form.
 * Meshes have two forms: a triangle tree when fixed and a convex hull when moving. The returned
 * pointer stays owned by the kit shape, which must therefore outlive whatever uses it.
 */
#include "KitSimulation.h"

#include "platform/physicskit/KitDiagnostics.h"
#include "platform/physicskit/KitShape.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <vector>

btVector3 KitToBullet(const KitVector& V) { return btVector3(V.X, V.Y, V.Z); }
KitVector KitFromBullet(const btVector3& V) { return KitVector(V.x(), V.y(), V.z()); }
btQuaternion KitToBullet(const KitQuaternion& Q) { return btQuaternion(Q.X, Q.Y, Q.Z, Q.W); }
KitQuaternion KitFromBullet(const btQuaternion& Q) { return {Q.x(), Q.y(), Q.z(), Q.w()}; }

namespace
{
	// Everything one kit shape compiles into, freed with the shape.
	struct CompiledShape
	{
		std::unique_ptr<btCollisionShape> Static;
		std::unique_ptr<btCollisionShape> Moving; // only where it differs (meshes)
		// MeshArray keeps raw pointers into these two vectors, so they must not change once it is
		// built.
		std::vector<btScalar> Vertices;
		std::vector<int> Indices;
		std::unique_ptr<btTriangleIndexVertexArray> MeshArray;
	};

	void ReleaseCompiled(void* Form) { delete static_cast<CompiledShape*>(Form); }

	btTransform ToBullet(const KitTransform& T)
	{
		btMatrix3x3 R(T.Rotation(0, 0), T.Rotation(0, 1), T.Rotation(0, 2), T.Rotation(1, 0), T.Rotation(1, 1), T.Rotation(1, 2),
			T.Rotation(2, 0), T.Rotation(2, 1), T.Rotation(2, 2));
		return btTransform(R, KitToBullet(T.Translation));
	}

	btCollisionShape* HullOf(const std::vector<KitVector>& Points, float Radius)
	{
		// No points means no hull, so a small sphere is used, never under 0.001 in radius.
		if (Points.empty()) return new btSphereShape(std::max(Radius, 0.001f));
		auto* Hull = new btConvexHullShape();
		// Passing false skips the bounds update for each point; recalcLocalAabb then does it once
		// for the whole set.
		for (const KitVector& P : Points) Hull->addPoint(KitToBullet(P), false);
		Hull->recalcLocalAabb();
		Hull->setMargin(Radius);
		return Hull;
	}

	// The mesh under a tree shape or the mesh itself.
	const KitShape* MeshOf(const KitShape* Shape)
	{
		if (Shape->GetKind() == EKitShapeKind::BvTree && !Shape->GetChildren().empty()) return Shape->GetChildren()[0];
		return Shape;
	}

	btCollisionShape* Build(KitShape* Shape, CompiledShape& Out, bool bMoving)
	{
		const float R = Shape->GetRadius();
		switch (Shape->GetKind())
		{
		case EKitShapeKind::Sphere: return new btSphereShape(R);
		case EKitShapeKind::Box:
		{
			// The core plus the radius is the outer box; Bullet keeps the radius as its margin.
			auto* Box = new btBoxShape(KitToBullet(Shape->GetHalfExtents()) + btVector3(R, R, R));
			// setMargin keeps the outer size and shrinks the core: a half extent of 0.95 with a
			// radius of 0.05 goes in as 1.0, and the core is 0.95 again after this call.
			Box->setMargin(R);
			return Box;
		}
		case EKitShapeKind::Capsule:
		{
			// Two spheres' hull is the capsule between any two end points.
			const btVector3 Centres[2] = {KitToBullet(Shape->GetPoints()[0]), KitToBullet(Shape->GetPoints()[1])};
			const btScalar Radii[2] = {R, R};
			return new btMultiSphereShape(Centres, Radii, 2);
		}
		case EKitShapeKind::Triangle:
		{
			const auto& P = Shape->GetPoints();
			auto* T = new btTriangleShape(KitToBullet(P[0]), KitToBullet(P[1]), KitToBullet(P[2]));
			T->setMargin(R);
			return T;
		}
		case EKitShapeKind::ConvexVertices: return HullOf(Shape->GetPoints(), R);
		case EKitShapeKind::MultiSphere:
		{
			// A union of spheres, not their hull.
			auto* Union = new btCompoundShape(false);
			// A compound does not own its children, and no kit shape holds these spheres, so
			// KitCompileShape registers a special release for them.
			for (size_t i = 0; i < Shape->GetPoints().size(); ++i)
			{
				auto* Sphere = new btSphereShape(Shape->GetSphereRadii()[i]);
				Union->addChildShape(btTransform(btQuaternion::getIdentity(), KitToBullet(Shape->GetPoints()[i])), Sphere);
			}
			return Union;
		}
		case EKitShapeKind::List:
		case EKitShapeKind::Transform:
		{
			auto* List = new btCompoundShape(false);
			const btTransform T = Shape->GetKind() == EKitShapeKind::Transform ? ToBullet(Shape->GetChildTransform()) : btTransform::getIdentity();
			// The compound only points at a child's form, which the child still owns. Planes are
			// left out. bMoving is handed down so that a mesh inside a moving list becomes a hull.
			for (KitShape* Child : Shape->GetChildren())
				if (Child->GetKind() != EKitShapeKind::Plane) List->addChildShape(T, KitCompileShape(Child, bMoving));
			return List;
		}
		case EKitShapeKind::TriangleMesh:
		case EKitShapeKind::BvTree:
		{
			const KitShape* Mesh = MeshOf(Shape);
			// The hull spans all the mesh's vertices, so hollows in a moving mesh are filled in.
			if (bMoving) return HullOf(Mesh->GetPoints(), Mesh->GetRadius());
			if (Mesh->GetTriangles().empty()) return new btCompoundShape(false);
			for (const KitVector& P : Mesh->GetPoints())
			{
				Out.Vertices.push_back(P.X);
				Out.Vertices.push_back(P.Y);
				Out.Vertices.push_back(P.Z);
			}
			for (const KitTriangleIndices& T : Mesh->GetTriangles())
			{
				Out.Indices.push_back(T.A);
				Out.Indices.push_back(T.B);
				Out.Indices.push_back(T.C);
			}
			// Strides are in bytes, and three indices make a triangle, so 36 indices give 12.
			Out.MeshArray = std::make_unique<btTriangleIndexVertexArray>(int(Out.Indices.size() / 3), Out.Indices.data(),
				int(3 * sizeof(int)), int(Mesh->GetPoints().size()), Out.Vertices.data(), int(3 * sizeof(btScalar)));
			auto* Tree = new btBvhTriangleMeshShape(Out.MeshArray.get(), true, true);
			Tree->setMargin(Mesh->GetRadius());
			return Tree;
		}
		case EKitShapeKind::Plane:
			return new btStaticPlaneShape(KitToBullet(Shape->GetPlaneNormal()), Shape->GetPlaneDistance());
		}
		// A kind without a case gets an empty shape rather than null, so the cache slot is always
		// filled.
		return new btEmptyShape();
	}

}

btCollisionShape* KitCompileShape(KitShape* Shape, bool bMoving)
{
	KitInstallAllocator();
	const bool bMeshKind = Shape->GetKind() == EKitShapeKind::TriangleMesh || Shape->GetKind() == EKitShapeKind::BvTree;
	// Lists hold meshes too, so a moving list is compiled apart from a fixed one.
	const bool bDiffers = bMeshKind || Shape->GetKind() == EKitShapeKind::List || Shape->GetKind() == EKitShapeKind::Transform;
	// Kinds that do not differ share the Static slot: a sphere asked for as moving is the same
	// object as the fixed one.
	const bool bUseMoving = bMoving && bDiffers;
	auto* C = static_cast<CompiledShape*>(Shape->GetCompiled());
	if (!C)
	{
		C = new CompiledShape();
		// The shape's release frees its compiled forms; the multi-sphere's own spheres go with it.
		Shape->SetCompiled(C, Shape->GetKind() == EKitShapeKind::MultiSphere
			? +[](void* Form) {
				  auto* F = static_cast<CompiledShape*>(Form);
				  for (auto* Part : {F->Static.get(), F->Moving.get()})
					  if (Part)
					  {
						  // The spheres are reached through the union, so they are deleted before
						  // it.
						  auto* Union = static_cast<btCompoundShape*>(Part);
						  for (int i = 0; i < Union->getNumChildShapes(); ++i) delete Union->getChildShape(i);
					  }
				  delete F;
			  }
			: &ReleaseCompiled);
	}
	std::unique_ptr<btCollisionShape>& Slot = bUseMoving ? C->Moving : C->Static;
	if (!Slot) Slot.reset(Build(Shape, *C, bUseMoving));
	return Slot.get();
}
