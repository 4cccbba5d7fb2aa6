/*
 * Builds reference-counted collision shapes of several kinds that share one set of fields, and
 * computes their axis-aligned bounds. The factories allocate through a helper class, which fills
 * the fields, takes references on children and reports memory use. Which fields mean something
 * depends on the kind, so bounds are chosen by a switch and recurse through shapes that hold
 * others. A shape also owns an opaque compiled form with its release function; destruction frees
 * that form, drops the children and takes back the reported bytes.
 */
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitDiagnostics.h"

#include <algorithm>
#include <cmath>

// The factories change shapes through these helpers, so vector storage and the reported byte count
// move together.
class KitShapeAccess
{
public:
	static void Recount(KitShape& S)
	{
		// Counts capacity, the memory really held, and reports just the change: going from 48 to
		// 72 bytes reports 24, and a repeated call reports 0.
		const int64_t Now = int64_t(S.Points.capacity() * sizeof(KitVector) + S.Triangles.capacity() * sizeof(KitTriangleIndices) +
			S.SphereRadii.capacity() * sizeof(float) + S.Children.capacity() * sizeof(KitShape*));
		KitCountModelBytes(Now - S.CountedBytes);
		S.CountedBytes = Now;
	}
	static KitShape* Make(EKitShapeKind Kind, float Radius)
	{
		KitShape* S = new KitShape(Kind);
		S->Radius = Radius;
		return S;
	}
	static KitShape& Fill(KitShape* S, std::vector<KitVector> Points)
	{
		S->Points = std::move(Points);
		Recount(*S);
		return *S;
	}
	static void SetBox(KitShape* S, const KitVector& H) { S->HalfExtents = H; }
	static void SetPlane(KitShape* S, const KitVector& N, float D)
	{
		// A plane has no extents, so the field holds its normal instead.
		S->HalfExtents = N;
		S->PlaneDistance = D;
	}
	static void SetRadii(KitShape* S, const std::vector<float>& R)
	{
		S->SphereRadii = R;
		Recount(*S);
	}
	static void SetChildren(KitShape* S, const std::vector<KitShape*>& C, const KitTransform& T)
	{
		S->Children = C;
		// Each entry gets its own reference, even when a child appears twice; the destructor
		// releases one per entry. Children must not be null.
		for (KitShape* Child : C) Child->AddReference();
		S->ChildTransform = T;
		Recount(*S);
	}
	static void Reserve(KitShape* S, int Vertices, int Triangles)
	{
		// Negative capacities count as zero, as the cast to size_t would turn them into huge
		// requests.
		S->Points.reserve(size_t(std::max(Vertices, 0)));
		S->Triangles.reserve(size_t(std::max(Triangles, 0)));
		Recount(*S);
	}
};

KitShape* KitShape::CreateSphere(float Radius)
{
	return KitShapeAccess::Make(EKitShapeKind::Sphere, Radius);
}

KitShape* KitShape::CreateBox(const KitVector& HalfExtents, float Radius)
{
	KitShape* S = KitShapeAccess::Make(EKitShapeKind::Box, Radius);
	KitShapeAccess::SetBox(S, HalfExtents);
	return S;
}

KitShape* KitShape::CreateCapsule(const KitVector& A, const KitVector& B, float Radius)
{
	KitShape* S = KitShapeAccess::Make(EKitShapeKind::Capsule, Radius);
	KitShapeAccess::Fill(S, {A, B});
	return S;
}

KitShape* KitShape::CreateTriangle(const KitVector& A, const KitVector& B, const KitVector& C, float Radius)
{
	KitShape* S = KitShapeAccess::Make(EKitShapeKind::Triangle, Radius);
	KitShapeAccess::Fill(S, {A, B, C});
	return S;
}

KitShape* KitShape::CreateConvexVertices(const std::vector<KitVector>& Points, float Radius)
{
	KitShape* S = KitShapeAccess::Make(EKitShapeKind::ConvexVertices, Radius);
	KitShapeAccess::Fill(S, Points);
	return S;
}

KitShape* KitShape::CreateMultiSphere(const std::vector<KitVector>& Centres, const std::vector<float>& Radii)
{
	KitShape* S = KitShapeAccess::Make(EKitShapeKind::MultiSphere, 0.f);
	std::vector<float> R = Radii;
	// Bounds index the radii by centre, so both lists need equal length: three centres with two
	// radii give the third radius 0, and surplus radii are dropped.
	R.resize(Centres.size(), 0.f);
	KitShapeAccess::Fill(S, Centres);
	KitShapeAccess::SetRadii(S, R);
	return S;
}

KitShape* KitShape::CreateList(const std::vector<KitShape*>& Children)
{
	KitShape* S = KitShapeAccess::Make(EKitShapeKind::List, 0.f);
	KitShapeAccess::SetChildren(S, Children, KitTransform());
	return S;
}

KitShape* KitShape::CreateTransform(KitShape* Child, const KitTransform& Transform)
{
	KitShape* S = KitShapeAccess::Make(EKitShapeKind::Transform, 0.f);
	// Exactly one child is stored, which GetBounds relies on when it reads Children[0].
	KitShapeAccess::SetChildren(S, {Child}, Transform);
	return S;
}

KitShape* KitShape::CreateTriangleMesh(float Radius, int VertexCapacity, int TriangleCapacity)
{
	KitShape* S = KitShapeAccess::Make(EKitShapeKind::TriangleMesh, Radius);
	KitShapeAccess::Reserve(S, VertexCapacity, TriangleCapacity);
	return S;
}

// The tolerance goes into the Radius field, and the bounds of this kind do not use it as a radius.
KitShape* KitShape::CreateBvTree(KitShape* Mesh, float FitTolerance)
{
	// The tree is Bullet's own, rebuilt from the mesh; the tolerance is kept for the archive.
	KitShape* S = KitShapeAccess::Make(EKitShapeKind::BvTree, FitTolerance);
	KitShapeAccess::SetChildren(S, {Mesh}, KitTransform());
	return S;
}

KitShape* KitShape::CreatePlane(const KitVector& Normal, float Distance)
{
	KitShape* S = KitShapeAccess::Make(EKitShapeKind::Plane, 0.f);
	KitShapeAccess::SetPlane(S, Normal, Distance);
	return S;
}

bool KitShape::AddTriangle(int32_t A, int32_t B, int32_t C)
{
	const int32_t N = int32_t(Points.size());
	// Indices must refer to points already present, so vertices have to be added before the
	// triangles that use them. A rejected triangle leaves the mesh unchanged.
	if (A < 0 || B < 0 || C < 0 || A >= N || B >= N || C >= N) return false;
	Triangles.push_back({A, B, C});
	return true;
}

void KitShape::SetCompiled(void* Form, void (*Release)(void*))
{
	// The previous form is released before it is replaced. A form stored without a release
	// function is not freed by the shape.
	if (Compiled && ReleaseCompiled) ReleaseCompiled(Compiled);
	Compiled = Form;
	ReleaseCompiled = Release;
}

KitShape::~KitShape()
{
	// The compiled form goes while the children are still held.
	if (Compiled && ReleaseCompiled) ReleaseCompiled(Compiled);
	for (KitShape* Child : Children) Child->RemoveReference();
	// Returns exactly what was last reported, so this shape's share of the total ends at zero.
	KitCountModelBytes(-CountedBytes);
}

namespace
{
	void Grow(KitBox& B, bool& bAny, const KitVector& P, float R)
	{
		const KitVector Lo = P - KitVector(R, R, R), Hi = P + KitVector(R, R, R);
		// The first point replaces the box instead of extending it, which keeps the starting value
		// out: a point at x = 5 with radius 1 gives 4..6, not 0..6.
		if (!bAny)
		{
			B = {Lo, Hi};
			bAny = true;
			return;
		}
		for (int i = 0; i < 3; ++i)
		{
			B.Min[i] = std::min(B.Min[i], Lo[i]);
			B.Max[i] = std::max(B.Max[i], Hi[i]);
		}
	}

	void GrowBox(KitBox& B, bool& bAny, const KitBox& O)
	{
		// Two opposite corners are enough, as both boxes are axis-aligned.
		Grow(B, bAny, O.Min, 0.f);
		Grow(B, bAny, O.Max, 0.f);
	}
}

KitBox KitShape::GetBounds(const KitTransform& T) const
{
	// A shape without points or children keeps this zero-size box at the transform's position.
	KitBox B{T.Translation, T.Translation};
	bool bAny = false;
	switch (Kind)
	{
	case EKitShapeKind::Sphere: Grow(B, bAny, T.Translation, Radius); break;
	case EKitShapeKind::Box:
	{
		// The radius is a margin around the box, so it is added before rotating.
		const KitVector E = HalfExtents + KitVector(Radius, Radius, Radius);
		KitVector Reach;
		// Absolute values give the furthest reach along each world axis: E = (2,1,1) turned a
		// quarter about z reaches (1,2,1).
		for (int i = 0; i < 3; ++i)
			Reach[i] = std::fabs(T.Rotation(i, 0)) * E.X + std::fabs(T.Rotation(i, 1)) * E.Y + std::fabs(T.Rotation(i, 2)) * E.Z;
		B = {T.Translation - Reach, T.Translation + Reach};
		bAny = true;
		break;
	}
	case EKitShapeKind::Capsule:
	case EKitShapeKind::Triangle:
	case EKitShapeKind::ConvexVertices:
	case EKitShapeKind::TriangleMesh:
		// Growing the corner points by the radius also covers everything between them, because the
		// segments, faces and hull lie within the corners' box.
		for (const KitVector& P : Points) Grow(B, bAny, T.Apply(P), Radius);
		break;
	case EKitShapeKind::MultiSphere:
		for (size_t i = 0; i < Points.size(); ++i) Grow(B, bAny, T.Apply(Points[i]), SphereRadii[i]);
		break;
	case EKitShapeKind::List:
	case EKitShapeKind::BvTree:
		for (const KitShape* Child : Children) GrowBox(B, bAny, Child->GetBounds(T));
		break;
	// The child's own transform is applied first, then T.
	case EKitShapeKind::Transform: GrowBox(B, bAny, Children[0]->GetBounds(T * ChildTransform)); break;
	case EKitShapeKind::Plane:
	{
		// A plane has no finite box, so a fixed large one stands in, whatever the normal, distance
		// or T.
		const float Far = 1.0e6f;
		B = {KitVector(-Far, -Far, -Far), KitVector(Far, Far, Far)};
		break;
	}
	}
	return B;
}
