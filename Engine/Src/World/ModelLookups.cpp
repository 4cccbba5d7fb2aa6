// Look-ups over a model's nodes: the polygon under a point, the nearest
// vertex, sphere marking, the polygons facing a direction inside a box, and
// the line where two planes meet.
#include "engine/World/Model.h"

#include <cmath>

namespace
{
	// Compared with the squared length of the cross product; for unit normals that is an angle of
	// about 0.06 degrees.
	const FLOAT PARALLEL_PLANES = 1.0000001e-6f;
	const FLOAT FACING_AGAINST = -0.0001f;
	const FLOAT BOX_GROWTH = 1.1f;

	struct FNearestVertex
	{
		const UModel& Model;
		const FVector& Point;
		FLOAT Radius;
		FVector* Out;
		INT* OutIndex;
		bool Found = false;

		void Consider(const FVector& Candidate, INT Index)
		{
			const FLOAT Dist = FDist(Point, Candidate);
			// The strict test keeps the first of equally near vertices and rejects one exactly at
			// the limit. Each find shrinks Radius, so the rest of the walk skips more of the tree.
			if (Dist < Radius)
			{
				Radius = Dist;
				*Out = Candidate;
				*OutIndex = Index;
				Found = true;
			}
		}

		void Walk(INT NodeIndex)
		{
			while (NodeIndex != INDEX_NONE)
			{
				const FBspNode& Node = Model.Nodes(NodeIndex);
				const FLOAT D = Node.Plane.PlaneDot(Point);
				// The front side goes first by recursion and may shrink Radius; the tests below
				// then use the smaller value with the same D.
				if (D >= -Radius && Node.Front != INDEX_NONE) Walk(Node.Front);
				if (-Radius < D && D <= Radius)
				{
					for (INT c = NodeIndex; c != INDEX_NONE; c = Model.Nodes(c).Coplanar)
					{
						const FBspNode& Chained = Model.Nodes(c);
						// The surface's base point competes too, even when it is not a vertex of
						// the node.
						const INT Base = Model.Surfaces(Chained.Surface).Base;
						Consider(Model.Points(Base), Base);
						for (INT k = 0; k < Chained.VertexCount; ++k)
						{
							const INT PointIndex = Model.Vertices(Chained.FirstVertex + k).Point;
							Consider(Model.Points(PointIndex), PointIndex);
						}
					}
				}
				// The point is farther than Radius in front of the plane, so nothing behind it can
				// be nearer.
				if (D > Radius) return;
				NodeIndex = Node.Back;
			}
		}
	};

	// Flags each visited node whose plane misses the sphere and clears both flags where the plane
	// cuts it. Subtrees skipped on the far side, and coplanar nodes, keep the flags they had.
	void MarkSphere(UModel& Model, INT NodeIndex, const FVector& Center, FLOAT Radius)
	{
		while (NodeIndex != INDEX_NONE)
		{
			FBspNode& Node = Model.Nodes(NodeIndex);
			Node.NodeFlags &= static_cast<BYTE>(~(NF_SphereBehind | NF_SphereInFront));
			const FLOAT D = Node.Plane.PlaneDot(Center);
			if (D < -Radius)
			{
				Node.NodeFlags |= NF_SphereBehind;
				NodeIndex = Node.Back;
			}
			else if (D > Radius)
			{
				Node.NodeFlags |= NF_SphereInFront;
				NodeIndex = Node.Front;
			}
			else
			{
				if (Node.Back != INDEX_NONE) MarkSphere(Model, Node.Back, Center, Radius);
				NodeIndex = Node.Front;
			}
		}
	}

	void CollectFacing(const UModel& Model, INT NodeIndex, const FVector& Center, const FVector& Half, const FVector& Direction, TArray<INT>& Out)
	{
		while (NodeIndex != INDEX_NONE)
		{
			const FBspNode& Node = Model.Nodes(NodeIndex);
			const FLOAT D = Node.Plane.PlaneDot(Center);
			// The half width of the box along the normal. The plane cuts the box when D lies
			// within -R and R; otherwise only one child can hold anything inside.
			const FLOAT R = std::fabs(Node.Plane.X) * Half.X + std::fabs(Node.Plane.Y) * Half.Y + std::fabs(Node.Plane.Z) * Half.Z;
			if (R < D)
			{
				NodeIndex = Node.Front;
				continue;
			}
			if (D < -R)
			{
				NodeIndex = Node.Back;
				continue;
			}
			// Coplanar nodes share the plane's position but may face the other way, so each one is
			// tested against Direction.
			for (INT c = NodeIndex; c != INDEX_NONE; c = Model.Nodes(c).Coplanar)
				if ((Model.Nodes(c).Plane | Direction) < FACING_AGAINST) Out.AddItem(c);
			if (Node.Back != INDEX_NONE) CollectFacing(Model, Node.Back, Center, Half, Direction, Out);
			NodeIndex = Node.Front;
		}
	}
}

// Walks the coplanar chain from Node and returns the first node whose polygon holds the point, or
// -1. Distance from the plane is not tested, so the point should already lie on it.
INT UModel::FindNodeAtPoint(INT Node, const FVector& Point) const
{
	for (INT n = Node; n >= 0 && n < Nodes.Num(); n = Nodes(n).Coplanar)
	{
		const FBspNode& N = Nodes(n);
		if (N.VertexCount == 0) continue;
		const FVector Normal = Vectors(Surfaces(N.Surface).Normal);
		// Every non-zero side value must agree in sign; zeros (on an edge line) agree with both.
		INT Sign = 0;
		bool Inside = true;
		for (INT i = 0; i < N.VertexCount && Inside; ++i)
		{
			const FVector& V = NodePoint(N, i);
			const FVector& Prev = NodePoint(N, i ? i - 1 : N.VertexCount - 1);
			// Normal ^ edge points sideways within the plane, so the sign tells the side of the
			// edge. With normal (0,0,1) and edge (1,0,0), it is (0,1,0), and a point at larger Y
			// gives a positive value.
			const FLOAT Value = (Normal ^ (V - Prev)) | (Point - V);
			const INT ThisSign = Value > 0.f ? 1 : (Value < 0.f ? -1 : 0);
			if (ThisSign && Sign && ThisSign != Sign) Inside = false;
			if (ThisSign) Sign = ThisSign;
		}
		if (Inside) return n;
	}
	return INDEX_NONE;
}

// Returns the distance, or -1 when no vertex is nearer than MaxDistance; then Out and OutIndex are
// left as they were.
FLOAT UModel::FindNearestVertex(const FVector& Point, FVector& Out, FLOAT MaxDistance, INT& OutIndex) const
{
	if (Nodes.Num() == 0) return -1.f;
	FNearestVertex Search{*this, Point, MaxDistance, &Out, &OutIndex};
	Search.Walk(0);
	return Search.Found ? Search.Radius : -1.f;
}

void UModel::MarkNodesForSphere(const FVector& Center, FLOAT Radius)
{
	if (Nodes.Num()) MarkSphere(*this, 0, Center, Radius);
}

INT UModel::CollectBoxElements(const FBox& Box, const FPlane* Planes, INT PlaneCount, const FVector& Direction, TArray<INT>& OutNodes) const
{
	OutNodes.Empty();
	if (Nodes.Num() == 0) return 0;
	const FVector Center = (Box.Min + Box.Max) * 0.5f;
	const FVector Half = (Box.Max - Box.Min) * (0.5f * BOX_GROWTH);
	CollectFacing(*this, 0, Center, Half, Direction, OutNodes);
	// Backwards, because rejected nodes are removed while the list is walked.
	for (INT i = OutNodes.Num() - 1; i >= 0; --i)
	{
		const FBspNode& Node = Nodes(OutNodes(i));
		bool Keep;
		if (PlaneCount > 0 && Node.VertexCount == 0) Keep = false;
		else if (Surfaces(Node.Surface).PolyFlags & 0x1) Keep = true;
		else
		{
			Keep = true;
			for (INT p = 0; p < PlaneCount && Keep; ++p)
			{
				bool AnyInFront = false;
				for (INT k = 0; k < Node.VertexCount && !AnyInFront; ++k)
					AnyInFront = Planes[p].PlaneDot(NodePoint(Node, k)) > 0.f;
				// The node goes once its vertices all lie on or behind a single plane. One outside
				// the volume but not wholly behind any one plane stays in.
				Keep = AnyInFront;
			}
		}
		if (!Keep) OutNodes.Remove(i);
	}
	return OutNodes.Num();
}

UBOOL UModel::IntersectPlanes(FVector& OutPoint, FVector& OutDirection, const FPlane& A, const FPlane& B)
{
	const FVector NA(A.X, A.Y, A.Z), NB(B.X, B.Y, B.Z);
	const FVector D = NA ^ NB;
	const FLOAT Length2 = D.SizeSquared();
	if (Length2 < PARALLEL_PLANES)
	{
		OutPoint = FVector(0.f, 0.f, 0.f);
		OutDirection = FVector(0.f, 0.f, 0.f);
		return 0;
	}
	// The point of the line nearest the origin. For X = 2 and Y = 3, D is (0,0,1) and the sum is
	// (1,0,0) * 2 + (0,1,0) * 3 = (2,3,0).
	OutPoint = ((NB ^ D) * A.W + (D ^ NA) * B.W) * (1.f / Length2);
	OutDirection = D.SafeNormal();
	return 1;
}
