// The model's stored form, and the check that a loaded model's indices all
// lie within their arrays: a model that fails it is refused and left empty,
// since every query walks those indices unchecked.
#include "engine/World/Model.h"

#include "engine/World/Polys.h"
#include "engine/World/WorldHooks.h"

#include "WorldArchive.h"
#include "HullList.h"

#include "core/Base/OutputDevice.h"

namespace
{
	const INT VER_MODEL_INDEX_BUFFERS = 121;

	// Least stored bytes of each record, for the count checks.
	enum
	{
		MIN_NODE_BYTES = 79,
		MIN_VERTEX_BYTES = 2,
		MIN_SURFACE_BYTES = 26,
		MIN_LIGHTMAP_BYTES = 178,
		MIN_LIGHTBITMAP_BYTES = 13,
		MIN_BOX_BYTES = 25,
		MIN_LEAF_BYTES = 11,
		MIN_REF_BYTES = 1,
		MIN_STREAM_BYTES = 5,
		MIN_INDEX_BUFFER_BYTES = 5,
	};

	template <class T> void SerializeRecords(FArchive& Ar, TArray<T>& Array, SIZE_T MinBytes)
	{
		SerializeRecordArray(Ar, Array, MinBytes, [](FArchive& A, T& Record) { A << Record; });
	}

	UBOOL InRange(INT Index, INT Num) { return Index >= 0 && Index < Num; }
	UBOOL NoneOrInRange(INT Index, INT Num) { return Index == INDEX_NONE || InRange(Index, Num); }

	// Returns 0 in every case, so a check can refuse and report in one return statement. The text
	// is built only when the caller passed a string to hold it.
	UBOOL Fail(FString* Why, const TCHAR* Fmt, INT A, INT B = 0)
	{
		if (Why) *Why = FString::Printf(Fmt, A, B);
		return 0;
	}
}

// Reading and writing share one sequence of calls, so the order of the steps is the stored layout.
// A load ends with the consistency check, which needs every array to be in place.
void UModel::Serialize(FArchive& Ar)
{
	UPrimitive::Serialize(Ar);
	const UBOOL Loading = Ar.IsLoading();
	// A transaction archive passes over these five arrays and carries only what follows them.
	if (!Ar.IsTransacting())
	{
		SerializeVectorArray(Ar, Vectors);
		SerializeVectorArray(Ar, Points);
		SerializeRecords(Ar, Nodes, MIN_NODE_BYTES);
		SerializeRecords(Ar, Surfaces, MIN_SURFACE_BYTES);
		SerializeRecords(Ar, Vertices, MIN_VERTEX_BYTES);
	}
	Ar << SharedSideCount;
	// The count comes from the array and not from ZoneCount, so the number written matches the
	// records that follow it.
	INT StoredZoneCount = Zones.Num();
	Ar << StoredZoneCount;
	if (Loading)
	{
		Zones.Empty();
		ZoneCount = 0;
		// The count is bounded before the array grows. A bad one marks the archive as failed and
		// leaves no zones, so the loop below reads nothing.
		if (StoredZoneCount < 0 || StoredZoneCount > MAX_ZONES) Ar.SetError();
		else
		{
			ZoneCount = StoredZoneCount;
			Zones.Add(ZoneCount);
		}
	}
	for (INT i = 0; i < Zones.Num() && !Ar.IsError(); ++i) Ar << Zones(i);

	UObject* PolygonObject = Polygons;
	Ar << PolygonObject;
	// The reference is read as a plain object and then cast, so an object of another class ends up
	// as null instead of a wrongly typed pointer.
	if (Loading) Polygons = Cast<UPolys>(PolygonObject);
	if (Polygons && !Ar.IsTransacting()) Ar.Preload(Polygons);

	SerializeRecords(Ar, LightMaps, MIN_LIGHTMAP_BYTES);
	SerializeRecords(Ar, LightBitmaps, MIN_LIGHTBITMAP_BYTES);
	SerializeRecords(Ar, Bounds, MIN_BOX_BYTES);
	Ar << HullIndices;
	SerializeRecords(Ar, Leaves, MIN_LEAF_BYTES);
	SerializeRecordArray(Ar, Lights, MIN_REF_BYTES, [](FArchive& A, AActor*& Light) { appSerializeActorRef(A, Light); });
	Ar << RootIsOutside << IsLinked;
	SerializeRecords(Ar, VertexStreams, MIN_STREAM_BYTES);
	if (Ar.LicenseeVer() >= VER_MODEL_INDEX_BUFFERS) SerializeRecords(Ar, IndexBuffers, MIN_INDEX_BUFFER_BYTES);
	else if (Loading) IndexBuffers.Empty();

	if (Loading)
	{
		FString Why;
		if (Ar.IsError()) Why = TEXT("the stored form is damaged or cut short");
		// After a read error the consistency check is skipped, and Why keeps the text about damage
		// set above.
		if (Ar.IsError() || !IsConsistent(&Why))
		{
			appRecordErrorf(TEXT("Model %s refused: %s"), *GetFName(), *Why);
			Ar.SetError();
			ReleaseProjections();
			EmptyRecords();
			Zones.Empty();
			ZoneCount = 0;
			Polygons = nullptr;
		}
	}
}

// Goes from the simple pools to the nodes that refer to them and stops at the first mismatch,
// which it describes in Why if that is given.
UBOOL UModel::IsConsistent(FString* Why) const
{
	if (ZoneCount < 0 || ZoneCount > MAX_ZONES) return Fail(Why, TEXT("zone count %i is outside 0..128"), ZoneCount);
	if (Zones.Num() != ZoneCount) return Fail(Why, TEXT("%i zone records for zone count %i"), Zones.Num(), ZoneCount);
	for (INT i = 0; i < Vertices.Num(); ++i)
		if (!InRange(Vertices(i).Point, Points.Num())) return Fail(Why, TEXT("vertex %i names point %i"), i, Vertices(i).Point);
	for (INT i = 0; i < Surfaces.Num(); ++i)
	{
		const FBspSurface& S = Surfaces(i);
		if (!InRange(S.Base, Points.Num())) return Fail(Why, TEXT("surface %i names base point %i"), i, S.Base);
		for (INT Vector : {S.Normal, S.TextureU, S.TextureV})
			if (!InRange(Vector, Vectors.Num())) return Fail(Why, TEXT("surface %i names vector %i"), i, Vector);
		if (!NoneOrInRange(S.LightMap, LightMaps.Num())) return Fail(Why, TEXT("surface %i names light map %i"), i, S.LightMap);
	}
	for (INT i = 0; i < Leaves.Num(); ++i)
		if (ZoneCount && !InRange(Leaves(i).Zone, ZoneCount)) return Fail(Why, TEXT("leaf %i names zone %i"), i, Leaves(i).Zone);
	for (INT i = 0; i < Leaves.Num(); ++i)
		if (!NoneOrInRange(Leaves(i).LeafIndex1, Lights.Num())) return Fail(Why, TEXT("leaf %i starts its lights at %i"), i, Leaves(i).LeafIndex1);

	const INT NodeCount = Nodes.Num();
	TArray<BYTE> Parents;
	Parents.AddZeroed(NodeCount);
	for (INT i = 0; i < NodeCount; ++i)
	{
		const FBspNode& N = Nodes(i);
		// Subtracting the count from the pool size avoids a sum that could overflow on a huge
		// stored index. With 10 vertices and a count of 4, the first vertex may be 6 at most; a
		// node without vertices is not held to this.
		if (N.VertexCount && (N.FirstVertex < 0 || N.FirstVertex > Vertices.Num() - N.VertexCount))
			return Fail(Why, TEXT("node %i has vertices outside the pool from %i"), i, N.FirstVertex);
		if (!InRange(N.Surface, Surfaces.Num())) return Fail(Why, TEXT("node %i names surface %i"), i, N.Surface);
		if (!NoneOrInRange(N.BackLeaf, Leaves.Num()) || !NoneOrInRange(N.FrontLeaf, Leaves.Num()))
			return Fail(Why, TEXT("node %i names a leaf outside 0..%i"), i, Leaves.Num() - 1);
		if (ZoneCount && (N.BackZone >= ZoneCount || N.FrontZone >= ZoneCount))
			return Fail(Why, TEXT("node %i names a zone beyond %i"), i, ZoneCount - 1);
		if (N.AuxIndex0 != INDEX_NONE && !FHullList::IsWellFormed(HullIndices, N.AuxIndex0, NodeCount))
			return Fail(Why, TEXT("node %i has a damaged hull at %i"), i, N.AuxIndex0);
		// The parent mark is read before it goes up, so the first link to a node passes and the
		// second is refused.
		for (INT Child : {N.Back, N.Front, N.Coplanar})
		{
			if (!NoneOrInRange(Child, NodeCount)) return Fail(Why, TEXT("node %i names child %i"), i, Child);
			// Every node has one parent at most and the root none: the links form a tree.
			if (Child != INDEX_NONE && (Child == 0 || Parents(Child)++)) return Fail(Why, TEXT("node %i is reached twice (from %i)"), Child, i);
		}
	}
	// With one parent each, a node that the root does not reach would sit on a loop.
	if (NodeCount)
	{
		// Each node can be pushed once at most, so the walk ends. If node 0 has no children while
		// nodes 1 and 2 name each other, both pass the parent test, yet Reached stays 1 and the
		// model is refused with 2 of 3 nodes outside.
		TArray<INT> Stack;
		INT Reached = 0;
		Stack.AddItem(0);
		while (Stack.Num())
		{
			const INT Index = Stack.Last();
			Stack.Remove(Stack.Num() - 1);
			++Reached;
			const FBspNode& N = Nodes(Index);
			for (INT Child : {N.Back, N.Front, N.Coplanar})
				if (Child != INDEX_NONE) Stack.AddItem(Child);
		}
		if (Reached != NodeCount) return Fail(Why, TEXT("%i of %i nodes lie outside the tree"), NodeCount - Reached, NodeCount);
	}
	return 1;
}
