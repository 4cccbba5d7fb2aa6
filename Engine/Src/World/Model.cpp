/*
 * Keeps a BSP model's records and the work done on them outside the collision queries: rebuilding
 * links after load, releasing references, and turning node polygons into other geometry. Nodes are
 * the hub: they index surfaces, vertices and each other, and hold the projections attached to
 * them. Each attached projection costs one reference, taken in AttachProjection and given back by
 * the detach and release methods, so the nodes must outlive that release. Box queries treat a box
 * as a centre and half size, and test it against a plane through BoxPushOut.
 */
#include "engine/World/Model.h"

#include "engine/World/Polys.h"
#include "engine/World/WorldHooks.h"

#include "core/Base/OutputDevice.h"
#include "core/Math/Coords.h"
#include "core/Package/StaticClassRegistry.h"

#include <cmath>

IMPLEMENT_CLASS(UModel)

namespace
{
	const UBOOL InstalledModel = appInstallStaticClassAccessor(TEXT("UModel"), &UModel::StaticClass);

	const FLOAT COLLINEAR_MIN_EDGE = 0.1f;
	// The cosine of about 8 degrees: edges that bend less than this count as one line.
	const FLOAT COLLINEAR_DOT = 0.99f;
	const FLOAT PROJECTION_LIFT = 0.5f;

	// Returns the index of an equal vector already in the array, or of the newly added one. The
	// search is linear, so its cost grows with the array.
	INT AddUniqueVector(TArray<FVector>& Array, const FVector& V)
	{
		for (INT i = 0; i < Array.Num(); ++i)
			if (Array(i) == V) return i;
		return Array.AddItem(V);
	}

	FBox TransformBoxBy(const FBox& Box, const FCoords& Frame)
	{
		// An invalid box has no corners worth moving and goes back unchanged.
		if (!Box.IsValid) return Box;
		FBox Out;
		for (INT Corner = 0; Corner < 8; ++Corner)
		{
			// The three bits of Corner pick maximum or minimum per axis: corner 5 (binary 101) is
			// maximum X, minimum Y, maximum Z.
			const FVector P((Corner & 1) ? Box.Max.X : Box.Min.X, (Corner & 2) ? Box.Max.Y : Box.Min.Y, (Corner & 4) ? Box.Max.Z : Box.Min.Z);
			Out += P.TransformPointBy(Frame);
		}
		return Out;
	}
}

// Expresses a plane in the frame's axes and origin. The result is exact for perpendicular unit
// axes. With unrotated axes and origin (0,0,4), the plane Z = 10 becomes Z = 6: W is 10 - 4.
FPlane appTransformPlaneBy(const FPlane& Plane, const FCoords& Frame)
{
	const FVector Normal(Plane.X, Plane.Y, Plane.Z);
	const FVector N(Normal | Frame.XAxis, Normal | Frame.YAxis, Normal | Frame.ZAxis);
	const FVector O(Frame.Origin | Frame.XAxis, Frame.Origin | Frame.YAxis, Frame.Origin | Frame.ZAxis);
	return FPlane(N, Plane.W - (N | O));
}

UModel::UModel(EInternal X)
	: UPrimitive(X), Polygons(nullptr), RootIsOutside(1), IsLinked(0), SharedSideCount(0), ZoneCount(0)
{
}

UModel::~UModel()
{
	DestroyOnce();
	// The records go last because ReleaseProjections, called from Destroy, finds its references
	// through Nodes.
	EmptyRecords();
}

void UModel::EmptyRecords()
{
	IndexBuffers.Empty();
	VertexStreams.Empty();
	Lights.Empty();
	Leaves.Empty();
	HullIndices.Empty();
	Bounds.Empty();
	LightBitmaps.Empty();
	LightMaps.Empty();
	Surfaces.Empty();
	Points.Empty();
	Vectors.Empty();
	Vertices.Empty();
	Nodes.Empty();
}

void UModel::InitForBrush(AActor* Brush, UBOOL InRootIsOutside)
{
	RootIsOutside = InRootIsOutside;
	SetFlags(OF_Transactional);
	// Both the brush and the world hooks are optional; without either the model is set up but not
	// attached.
	if (Brush && appGetWorldHooks()) appGetWorldHooks()->AttachBrushModel(Brush, this);
}

// Rebuilds the surfaces' node lists from the nodes' own Surface index. The lists are emptied first
// so that a repeated call does not add nodes twice, and nodes with a surface out of range are left
// out.
void UModel::PostLoad()
{
	for (INT i = 0; i < Surfaces.Num(); ++i) Surfaces(i).NodeList.Empty();
	for (INT i = 0; i < Nodes.Num(); ++i)
	{
		const INT Surface = Nodes(i).Surface;
		if (Surface >= 0 && Surface < Surfaces.Num()) Surfaces(Surface).NodeList.AddItem(i);
	}
	UPrimitive::PostLoad();
}

void UModel::ReleaseProjections()
{
	for (INT i = 0; i < Nodes.Num(); ++i)
	{
		TArray<FNodeProjectionEntry>& Entries = Nodes(i).Projections;
		// Going from the last entry down keeps the indices still to be visited valid while entries
		// are removed.
		for (INT j = Entries.Num() - 1; j >= 0; --j)
		{
			if (Entries(j).Projection) Entries(j).Projection->RemoveReference();
			Entries.Remove(j);
		}
	}
}

// Removes the entries for which Drop answers true and returns how many went. Entries without a
// projection are removed and counted without asking Drop.
INT UModel::DetachProjections(const std::function<UBOOL(const FNodeProjection&)>& Drop)
{
	INT Dropped = 0;
	for (INT i = 0; i < Nodes.Num(); ++i)
	{
		TArray<FNodeProjectionEntry>& Entries = Nodes(i).Projections;
		for (INT j = Entries.Num() - 1; j >= 0; --j)
		{
			FNodeProjection* Projection = Entries(j).Projection;
			if (Projection && !Drop(*Projection)) continue;
			// The reference is given up after Drop has looked at the projection, since this may be
			// the last one.
			if (Projection) Projection->RemoveReference();
			Entries.Remove(j);
			++Dropped;
		}
	}
	return Dropped;
}

void UModel::Destroy()
{
	ReleaseProjections();
	Zones.Empty();
	ZoneCount = 0;
	UPrimitive::Destroy();
}

// Takes only the pivot and location from the owner, not its LocalToWorld frame. Nothing happens
// without polygons or an owner that can be described.
void UModel::TransformPolygons(AActor* Brush)
{
	FPrimitiveOwner O;
	if (!Polygons || !appDescribePrimitiveOwner(Brush, O)) return;
	FModelCoords Unrotated;
	Unrotated.PointXform = FCoords(FVector(0.f, 0.f, 0.f));
	Unrotated.VectorXform = FCoords(FVector(0.f, 0.f, 0.f));
	for (INT i = 0; i < Polygons->List.Num(); ++i)
		Polygons->List(i).Transform(Unrotated, O.PrePivot, O.Location, 0.f);
}

void UModel::ShrinkModel()
{
	Vectors.Shrink();
	Points.Shrink();
	Vertices.Shrink();
	Nodes.Shrink();
	Surfaces.Shrink();
	if (Polygons) Polygons->List.Shrink();
	Bounds.Shrink();
	HullIndices.Shrink();
}

// Appends triangles for the subtree at StartNode. The loop follows front children while coplanar
// and back children recurse, so all share the output arrays and points are merged across nodes.
// OutIndices and OutNormalIndices run in parallel, three entries per triangle. Each visited node
// needs a valid Surface.
void UModel::GatherPhysicsGeometry(INT StartNode, TArray<FVector>& OutNormals, TArray<FVector>& OutPoints,
	TArray<INT>& OutIndices, TArray<INT>& OutNormalIndices, UBOOL FlaggedOnly, UBOOL RemoveCollinear) const
{
	for (INT NodeIndex = StartNode; NodeIndex >= 0 && NodeIndex < Nodes.Num();)
	{
		const FBspNode& Node = Nodes(NodeIndex);
		const DWORD Flags = Surfaces(Node.Surface).PolyFlags;
		// A node that fails this test adds no triangles, but its children and coplanar nodes are
		// still walked.
		if (Node.VertexCount > 2 && !(Flags & PF_Invisible) && (!FlaggedOnly || (Flags & PF_PhysicsFlagged)))
		{
			const INT NormalIndex = AddUniqueVector(OutNormals, FVector(Node.Plane.X, Node.Plane.Y, Node.Plane.Z));
			TArray<FVector> Polygon;
			for (INT k = 0; k < Node.VertexCount; ++k)
				if (!Polygon.ContainsItem(NodePoint(Node, k))) Polygon.AddItem(NodePoint(Node, k));
			if (RemoveCollinear)
			{
				// After a removal i stays put, because the next point has moved into its place and
				// has a new predecessor. The polygon can shrink to two points, which then yield no
				// triangle.
				for (INT i = 0; i < Polygon.Num() && Polygon.Num() >= 3;)
				{
					const INT N = Polygon.Num();
					const FVector In = Polygon(i) - Polygon((i + N - 1) % N);
					const FVector Out = Polygon((i + 1) % N) - Polygon(i);
					// Both edges must be long enough for their directions to mean something. The
					// absolute value also catches an edge that doubles back on itself.
					if (In.Size() > COLLINEAR_MIN_EDGE && Out.Size() > COLLINEAR_MIN_EDGE
						&& std::fabs(In.SafeNormal() | Out.SafeNormal()) > COLLINEAR_DOT)
						Polygon.Remove(i);
					else
						++i;
				}
			}
			TArray<INT> PointIndices;
			for (INT i = 0; i < Polygon.Num(); ++i) PointIndices.AddItem(AddUniqueVector(OutPoints, Polygon(i)));
			// A fan around the first point, in reversed winding: four points give (0,2,1) and
			// (0,3,2).
			for (INT i = 2; i < PointIndices.Num(); ++i)
			{
				OutIndices.AddItem(PointIndices(0));
				OutIndices.AddItem(PointIndices(i));
				OutIndices.AddItem(PointIndices(i - 1));
				for (INT k = 0; k < 3; ++k) OutNormalIndices.AddItem(NormalIndex);
			}
		}
		if (Node.Coplanar != INDEX_NONE)
			GatherPhysicsGeometry(Node.Coplanar, OutNormals, OutPoints, OutIndices, OutNormalIndices, FlaggedOnly, RemoveCollinear);
		if (Node.Back != INDEX_NONE)
			GatherPhysicsGeometry(Node.Back, OutNormals, OutPoints, OutIndices, OutNormalIndices, FlaggedOnly, RemoveCollinear);
		NodeIndex = Node.Front;
	}
}

// Records the projection on a node, clipped to six frustum planes when they are given; the side
// with non-negative distance is kept. An empty stored polygon after clipping means that no plane
// cut the node's polygon.
void UModel::AttachProjection(INT NodeIndex, FNodeProjection* Projection, const FPlane* Frustum)
{
	if (!Projection || NodeIndex < 0 || NodeIndex >= Nodes.Num()) return;
	FBspNode& Node = Nodes(NodeIndex);
	Projection->AddReference();
	FNodeProjectionEntry& Entry = Node.Projections(Node.Projections.Add(1));
	Entry.Projection = Projection;
	if (!Frustum) return;

	TArray<FVector> Polygon;
	// The points are taken in reverse order, so the stored polygon winds opposite to the node's.
	for (INT k = Node.VertexCount - 1; k >= 0; --k) Polygon.AddItem(NodePoint(Node, k));
	UBOOL Clipped = 0;
	for (INT PlaneIndex = 0; PlaneIndex < 6 && Polygon.Num(); ++PlaneIndex)
	{
		const FPlane& Plane = Frustum[PlaneIndex];
		TArray<FVector> Points2;
		TArray<FLOAT> Dists;
		for (INT i = 0; i < Polygon.Num(); ++i)
		{
			const INT Prev = i ? i - 1 : Polygon.Num() - 1;
			const FLOAT DPrev = Plane.PlaneDot(Polygon(Prev));
			const FLOAT DCur = Plane.PlaneDot(Polygon(i));
			// Strict signs on both ends mean a point lying exactly on the plane is kept once and
			// adds no crossing point. Distances 2 and -3 do add one.
			if ((DPrev < 0.f && DCur > 0.f) || (DPrev > 0.f && DCur < 0.f))
			{
				Points2.AddItem(FLinePlaneIntersection(Polygon(Prev), Polygon(i), Plane));
				Dists.AddItem(0.f);
				Clipped = 1;
			}
			Points2.AddItem(Polygon(i));
			Dists.AddItem(DCur);
		}
		Polygon.Empty();
		for (INT i = 0; i < Points2.Num(); ++i)
		{
			// Crossing points carry distance 0 and so survive this test.
			if (Dists(i) < 0.f) Clipped = 1;
			else Polygon.AddItem(Points2(i));
		}
	}
	if (Polygon.Num() == 0)
	{
		// Nothing was left inside the frustum, so the reference and the entry made above are both
		// undone; the entry is still the last one.
		Projection->RemoveReference();
		Node.Projections.Remove(Node.Projections.Num() - 1);
		return;
	}
	FNodeProjectionEntry& Kept = Node.Projections.Last();
	if (Clipped)
	{
		// Lifts the clipped polygon half a unit off the node's plane along its normal.
		const FVector Lift = FVector(Node.Plane.X, Node.Plane.Y, Node.Plane.Z) * PROJECTION_LIFT;
		for (INT i = 0; i < Polygon.Num(); ++i) Polygon(i) += Lift;
		Kept.Polygon = Polygon;
	}
	else
	{
		Kept.Polygon.Empty();
	}
}

// Half the width of the box along the plane's normal. For normal (0.6, 0, 0.8) and extent (10, 10,
// 5) it is 6 + 0 + 4 = 10.
FLOAT UModel::BoxPushOut(const FPlane& Plane, const FVector& Extent)
{
	return std::fabs(Plane.X * Extent.X) + std::fabs(Plane.Y * Extent.Y) + std::fabs(Plane.Z * Extent.Z);
}

namespace
{
	void CollectLeavesFrom(const UModel& Model, INT NodeIndex, const FVector& Center, const FVector& Extent, TArray<INT>& Out)
	{
		while (NodeIndex != INDEX_NONE)
		{
			const FBspNode& Node = Model.Nodes(NodeIndex);
			const FLOAT Push = UModel::BoxPushOut(Node.Plane, Extent);
			const FLOAT Dist = Node.Plane.PlaneDot(Center);
			// The box reaches behind the plane when Dist < Push, and in front when Dist > -Push.
			// With Push 10, Dist 4 visits both sides, while Dist 10 just touches and visits the
			// front alone.
			if (Dist < Push)
			{
				if (Node.Back != INDEX_NONE) CollectLeavesFrom(Model, Node.Back, Center, Extent, Out);
				else if (Node.BackLeaf != INDEX_NONE) Out.AddUniqueItem(Node.BackLeaf);
			}
			if (!(-Push < Dist)) return;
			if (Node.Front == INDEX_NONE)
			{
				if (Node.FrontLeaf != INDEX_NONE) Out.AddUniqueItem(Node.FrontLeaf);
				return;
			}
			NodeIndex = Node.Front;
		}
	}
}

void UModel::CollectBoxLeaves(const FBox& Box, TArray<INT>& OutLeaves) const
{
	// Passing the present capacity as slack lets a caller reuse the array without a new
	// allocation.
	OutLeaves.Empty(OutLeaves.Max());
	if (Nodes.Num() == 0) return;
	CollectLeavesFrom(*this, 0, (Box.Min + Box.Max) * 0.5f, (Box.Max - Box.Min) * 0.5f, OutLeaves);
}

FBox UModel::GetRenderBoundingBox(const AActor* Owner)
{
	(void)Owner;
	return BoundingBox;
}

// With an owner frame, this is the axis-aligned box around the eight moved corners, so a rotated
// model gets a looser box. Otherwise it is the model's own box.
FBox UModel::GetCollisionBoundingBox(const AActor* Owner) const
{
	FPrimitiveOwner O;
	if (appDescribePrimitiveOwner(const_cast<AActor*>(Owner), O) && O.HasFrame) return TransformBoxBy(BoundingBox, O.LocalToWorld);
	return BoundingBox;
}

FVector UModel::GetEncroachExtent(AActor* Owner)
{
	const FBox Box = GetCollisionBoundingBox(Owner);
	return (Box.Max - Box.Min) * 0.5f;
}

FVector UModel::GetEncroachCenter(AActor* Owner)
{
	const FBox Box = GetCollisionBoundingBox(Owner);
	return (Box.Min + Box.Max) * 0.5f;
}

// Takes the point from the node's first vertex and the normal from its surface. Each index is
// checked before use, and on failure both outputs keep their old values.
UBOOL UModel::GetNodePointAndNormal(INT NodeIndex, FVector& OutPoint, FVector& OutNormal) const
{
	if (NodeIndex < 0 || NodeIndex >= Nodes.Num()) return 0;
	const FBspNode& Node = Nodes(NodeIndex);
	if (Node.FirstVertex < 0 || Node.FirstVertex >= Vertices.Num() || Node.Surface < 0 || Node.Surface >= Surfaces.Num()) return 0;
	const INT Point = Vertices(Node.FirstVertex).Point;
	const INT Normal = Surfaces(Node.Surface).Normal;
	if (Point < 0 || Point >= Points.Num() || Normal < 0 || Normal >= Vectors.Num()) return 0;
	OutPoint = Points(Point);
	OutNormal = Vectors(Normal);
	return 1;
}
