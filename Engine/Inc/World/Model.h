// UModel: the binary space partition of a level's static geometry, and with
// the same layout the model of every brush. It owns the partition nodes, the
// shared point and vector pools, surfaces, leaves and zones, light and render
// data, and answers the point, line and region queries that walk the tree.
#pragma once

#include <functional>

#include "engine/World/Primitive.h"
#include "engine/World/BspRecords.h"
#include "engine/World/PointRegion.h"

#include "core/Base/Strings.h"

class UPolys;
struct FCoords;

class UModel : public UPrimitive
{
	DECLARE_BASE_CLASS(UModel, UPrimitive, 0x40000, Engine)

	UPolys* Polygons;
	TArray<FBspNode> Nodes;
	TArray<FBspVertex> Vertices;
	TArray<FVector> Vectors;
	TArray<FVector> Points;
	TArray<FBspSurface> Surfaces;
	TArray<FBspLightMap> LightMaps;
	TArray<FBspLightBitmap> LightBitmaps;
	TArray<FBox> Bounds;
	// Hull records: node references up to -1, then six floats (bit patterns) of the hull's box.
	TArray<INT> HullIndices;
	TArray<FBspLeaf> Leaves;
	TArray<AActor*> Lights;
	TArray<FBspVertexStream> VertexStreams;
	TArray<FModelIndexBuffer> IndexBuffers;
	UBOOL RootIsOutside;
	DWORD IsLinked;
	INT SharedSideCount;
	INT ZoneCount;
	// Always exactly ZoneCount records.
	TArray<FZoneProperties> Zones;

	explicit UModel(EInternal X);
	~UModel() override;

	// Makes this a brush's model: RootIsOutside from the caller, transactional,
	// and stored as the brush's model when a brush is given.
	void InitForBrush(AActor* Brush, UBOOL InRootIsOutside);

	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	void Destroy() override;

	// Every index of the records lies within its array; Why says what does not.
	UBOOL IsConsistent(FString* Why = nullptr) const;

	// Moves the brush polygons from pivot space to the brush's location.
	void TransformPolygons(AActor* Brush);
	void ShrinkModel();
	void GatherPhysicsGeometry(INT StartNode, TArray<FVector>& OutNormals, TArray<FVector>& OutPoints,
		TArray<INT>& OutIndices, TArray<INT>& OutNormalIndices, UBOOL FlaggedOnly, UBOOL RemoveCollinear) const;
	// Frustum: six planes, or none for a projection that covers the whole node.
	void AttachProjection(INT NodeIndex, FNodeProjection* Projection, const FPlane* Frustum);
	// Lets go of every node's entries whose projection Drop picks (each entry's reference dropped);
	// the number of entries let go.
	INT DetachProjections(const std::function<UBOOL(const FNodeProjection&)>& Drop);
	void CollectBoxLeaves(const FBox& Box, TArray<INT>& OutLeaves) const;
	static FLOAT BoxPushOut(const FPlane& Plane, const FVector& Extent);

	// Primitive interface.
	UBOOL PointCheck(FCheckResult& Result, AActor* Owner, const FVector& Location, const FVector& Extent, DWORD TraceFlags) override;
	UBOOL LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD TraceFlags) override;
	FBox GetRenderBoundingBox(const AActor* Owner) override;
	FBox GetCollisionBoundingBox(const AActor* Owner) const override;
	FVector GetEncroachExtent(AActor* Owner) override;
	FVector GetEncroachCenter(AActor* Owner) override;

	// Model queries.
	FPointRegion PointRegion(AActor* DefaultZone, const FVector& Location) const;
	UBOOL FastLineCheck(const FVector& End, const FVector& Start) const;
	INT FindNodeAtPoint(INT Node, const FVector& Point) const;
	FLOAT FindNearestVertex(const FVector& Point, FVector& Out, FLOAT MaxDistance, INT& OutIndex) const;
	void MarkNodesForSphere(const FVector& Center, FLOAT Radius);
	INT CollectBoxElements(const FBox& Box, const FPlane* Planes, INT PlaneCount, const FVector& Direction, TArray<INT>& OutNodes) const;
	static UBOOL IntersectPlanes(FVector& OutPoint, FVector& OutDirection, const FPlane& A, const FPlane& B);

	// The node's first pool point and its surface's normal; 0 when the node's indices do not allow it.
	UBOOL GetNodePointAndNormal(INT NodeIndex, FVector& OutPoint, FVector& OutNormal) const;
	// The point of the node's vertex-pool entry K (no range check: the model is consistent).
	const FVector& NodePoint(const FBspNode& Node, INT K) const { return Points(Vertices(Node.FirstVertex + K).Point); }

private:
	void ReleaseProjections();
	void EmptyRecords();
};

// The plane moved into a frame: normal projected on the frame's axes, W less
// the normal's product with the frame's origin projected on its own axes.
FPlane appTransformPlaneBy(const FPlane& Plane, const FCoords& Frame);
