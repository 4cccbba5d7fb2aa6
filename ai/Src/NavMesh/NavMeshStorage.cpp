// The navigation mesh's stored form, and the checks a loaded mesh must pass
// before any query may trust its indices.
#include "ai/NavMesh/NavMesh.h"

#include "core/Base/Archive.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Strings.h"
#include "core/Math/MathSerialization.h"
#include "engine/World/WorldHooks.h"

#include <cmath>

namespace
{
	// The oldest versions that hold each later field.
	enum
	{
		// Serialize reads a field only when the stored version is at least that field's number, so
		// these values are tied to data already written and must not be renumbered.
		// VER_NO_LEGACY_TABLE works the other way round: its table is read only below 14.
		// VER_TRIANGLE_ZONE is compared with each triangle's own version, not the mesh's.
		VER_EDGES = 1,
		VER_AREAS = 2,
		VER_NAV_TABLES = 3,
		VER_OWNER = 4,
		VER_LINK_CUTS = 6,
		VER_NEEDS_REBUILD = 7,
		VER_DOOR_LINKS = 8,
		VER_BLOCKING_EDGES = 9,
		VER_FLAG_BOUNDARY = 10,
		VER_ALT_EDGES = 11,
		VER_ALT_TRIANGLES = 12,
		VER_SAVED_EDGES = 13,
		VER_NO_LEGACY_TABLE = 14,
		VER_MASKS = 15,
		VER_TRIANGLE_ZONE = 16,
	};

	// Returns 0 in every case, so a check can record its reason and fail in one statement. Why may
	// be null when the caller wants only the answer.
	UBOOL Fail(FString* Why, const TCHAR* Fmt, INT A, INT B = 0)
	{
		if (Why) *Why = FString::Printf(Fmt, A, B);
		return 0;
	}

	// -1 is out of range here, so callers that accept it as "none" test for it separately.
	UBOOL InRange(INT Index, INT Count) { return Index >= 0 && Index < Count; }

	// A list of vertex pairs (Stride 2) or of {vertex, vertex, flags} records (Stride 3).
	UBOOL CheckVertexRecords(const TArray<INT>& List, INT Stride, INT VertexCount, const TCHAR* What, FString* Why)
	{
		// Whole records come first: the loop below reads List(i + 1) without a bounds test of its
		// own. With Stride 3, 7 entries leave a remainder of 1 and are refused; an empty list
		// passes.
		if (List.Num() % Stride != 0)
		{
			if (Why) *Why = FString::Printf(TEXT("%s holds %i entries, not whole records of %i"), What, List.Num(), Stride);
			return 0;
		}
		// Only the first two entries of a record are vertex indices. In a Stride 3 record the
		// third holds flags, which may have any value, so k stops at 2.
		for (INT i = 0; i < List.Num(); i += Stride)
			for (INT k = 0; k < 2; ++k)
				if (!InRange(List(i + k), VertexCount))
				{
					if (Why) *Why = FString::Printf(TEXT("%s entry %i names vertex %i"), What, i + k, List(i + k));
					return 0;
				}
		return 1;
	}

	UBOOL CheckTriangleList(const TArray<INT>& List, INT TriangleCount, UBOOL AllowNone, const TCHAR* What, FString* Why)
	{
		// AllowNone lets -1 through as "no triangle"; any other index outside 0 to TriangleCount -
		// 1 fails.
		for (INT i = 0; i < List.Num(); ++i)
			if (!InRange(List(i), TriangleCount) && !(AllowNone && List(i) == -1))
			{
				if (Why) *Why = FString::Printf(TEXT("%s entry %i names triangle %i"), What, i, List(i));
				return 0;
			}
		return 1;
	}

	UBOOL CheckTriangles(const TArray<FNavTriangle>& Set, INT VertexCount, const TCHAR* What, FString* Why)
	{
		for (INT t = 0; t < Set.Num(); ++t)
			for (INT k = 0; k < 3; ++k)
			{
				if (!InRange(Set(t).V[k], VertexCount))
				{
					if (Why) *Why = FString::Printf(TEXT("%s %i names vertex %i"), What, t, Set(t).V[k]);
					return 0;
				}
				// Neighbours are measured against the set being checked, so a second-set triangle
				// names neighbours in the second set. -1 marks a side without a neighbour.
				if (Set(t).N[k] != -1 && !InRange(Set(t).N[k], Set.Num()))
				{
					if (Why) *Why = FString::Printf(TEXT("%s %i names neighbour %i"), What, t, Set(t).N[k]);
					return 0;
				}
			}
		return 1;
	}

	// Reads or writes one triangle-pair table; a missing one reads as a new
	// table (every value "not computed").
	void SerializeTable(FArchive& Ar, BYTE*& Block, INT Size, const TCHAR* Tag)
	{
		// A mesh without triangles has tables of 0 bytes: nothing is allocated and nothing is read
		// or written.
		if (Size <= 0) return;
		if (!Block)
		{
			// This also happens on saving, so a table that was never made is written as a full
			// block of 0xFF and the stored layout stays the same. A block that is already there
			// must hold Size bytes.
			Block = static_cast<BYTE*>(appMalloc(static_cast<SIZE_T>(Size), Tag));
			for (INT i = 0; i < Size; ++i) Block[i] = 0xFF;
		}
		Ar.Serialize(Block, Size);
	}
}

FArchive& operator<<(FArchive& Ar, FNavTriangle& T)
{
	// The version goes first in the stream because it decides whether a zone follows. On loading,
	// a triangle stored below version 16 keeps the Zone it had before the read.
	if (Ar.IsSaving()) T.Version = NAVMESH_VERSION;
	Ar << T.Version << T.bCrouch << T.Flags;
	for (INT& V : T.V) Ar << V;
	for (INT& N : T.N) Ar << N;
	Ar << T.Centroid << T.bEnabled;
	if (T.Version >= VER_TRIANGLE_ZONE) Ar << T.Zone;
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FNavArea& A)
{
	if (Ar.IsSaving()) A.Version = NAVMESH_VERSION;
	return Ar << A.Version << A.Triangles << A.Extra;
}

FArchive& operator<<(FArchive& Ar, FNavDoorLink& L)
{
	// The version is set in memory only and takes no bytes in the stream, so a stored link cannot
	// tell its own layout. A change to these fields would have to be gated by the mesh's version.
	L.Version = NAVMESH_VERSION;
	appSerializeActorRef(Ar, L.Door);
	return Ar << L.TriangleA << L.TriangleB;
}

FArchive& operator<<(FArchive& Ar, FNavMaskEntry& M)
{
	// As with door links, the version is not stored; an entry is just its key and its allowed
	// value.
	M.Version = NAVMESH_VERSION;
	return Ar << M.Key << M.Allowed;
}

INT UENavMesh::TableBytesFor(INT Count)
{
	// One value is kept for each ordered pair of triangles, four to a byte, rounded up: 5
	// triangles give 25 pairs and (25 + 3) / 4 = 7 bytes. The product is taken in 64 bits because
	// 50000 triangles already make 2,500,000,000 pairs, more than an INT holds. Callers compare
	// the count with MAX_TRIANGLES first.
	const QWORD Pairs = static_cast<QWORD>(Count) * static_cast<QWORD>(Count);
	return static_cast<INT>((Pairs + 3) / 4);
}

// The same statements read and write, so their order is the stored format. Each step is skipped
// once the archive is in error, and a loaded mesh is kept only if IsConsistent accepts it at the
// end.
void UENavMesh::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	const UBOOL Loading = Ar.IsLoading();
	FString Why;
	// Reading stops at the first damage: a later field's meaning (its
	// version, the table size it is read with) would rest on a bad one.
	auto Refuse = [&](const FString& Reason) {
		// The first reason is kept, since it is nearest to the cause. Setting the archive's error
		// is what makes the later steps skip themselves.
		if (Why.Len() == 0) Why = Reason;
		Ar.SetError();
	};

	// Stamping the version before it is written makes the gates below pick the same fields that a
	// later load will expect.
	if (Ar.IsSaving()) Version = NAVMESH_VERSION;
	Ar << Version;
	if (Loading && (Version < 0 || Version > NAVMESH_VERSION))
		Refuse(FString::Printf(TEXT("version %i is not one this build reads"), Version));

	// The triangles must be read before the table size, which is checked against their number.
	if (!Ar.IsError()) Ar << Vertices << Triangles;
	if (!Ar.IsError()) Ar << TableSize;
	if (Loading && !Ar.IsError())
	{
		// These tests run before any table is allocated, so a damaged size cannot ask for a huge
		// block. The triangle limit is tested first to bound the count given to TableBytesFor.
		// Below version 14 two tables of this size follow, hence the factor 2: 100 triangles need
		// 2500 bytes a table, so 5000 in all.
		if (Triangles.Num() > MAX_TRIANGLES)
			Refuse(FString::Printf(TEXT("%i triangles, more than the pair tables can index"), Triangles.Num()));
		else if (TableSize != TableBytesFor(Triangles.Num()))
			Refuse(FString::Printf(TEXT("table size %i does not fit %i triangles"), TableSize, Triangles.Num()));
		else if (!Ar.CheckLoadCount(TableSize, Version < VER_NO_LEGACY_TABLE ? 2 : 1))
			Refuse(FString::Printf(TEXT("table size %i is more than the data holds"), TableSize));
	}
	if (!Ar.IsError())
	{
		Ar << TriangleIndices << ExtraIndices << BorderEdges << BorderEdgesCopy;
		// The three values are stored from last to first; this order is part of the format.
		Ar << Reserved[2] << Reserved[1] << Reserved[0];
	}
	if (!Ar.IsError() && Version < VER_NO_LEGACY_TABLE) SerializeTable(Ar, LegacyNavTable, TableSize, TEXT("UENavTable"));
	if (!Ar.IsError()) SerializeTable(Ar, CoverTable, TableSize, TEXT("UECoverTable"));
	if (!Ar.IsError() && Version >= VER_EDGES) Ar << Edges;
	if (!Ar.IsError() && Version >= VER_AREAS) Ar << Areas;
	if (!Ar.IsError() && Version >= VER_NAV_TABLES) Ar << bHasNavTables;
	if (!Ar.IsError() && bHasNavTables)
	{
		// A plain 4-byte count, not a compact index.
		INT Count = NavTables.Num();
		Ar << Count;
		if (Loading)
		{
			// Each table holds TableSize bytes; with empty tables no count is believable but 0.
			const UBOOL Fits = TableSize > 0 ? Ar.CheckLoadCount(Count, static_cast<SIZE_T>(TableSize)) : Count == 0;
			if (!Fits) Refuse(FString::Printf(TEXT("%i further tables are more than the data holds"), Count));
			else
			{
				// The array holds bare pointers, so the old blocks are freed before it is emptied.
				// The null slots then make SerializeTable allocate a block for each.
				for (BYTE* Block : NavTables) appFree(Block);
				NavTables.Empty(Count);
				for (INT i = 0; i < Count; ++i) NavTables.AddItem(nullptr);
			}
		}
		// The error is tested on each pass, so data that ends early does not lead to allocating
		// the remaining tables.
		for (INT i = 0; i < NavTables.Num() && !Ar.IsError(); ++i) SerializeTable(Ar, NavTables(i), TableSize, TEXT("UENavTable"));
	}
	if (!Ar.IsError() && Version >= VER_OWNER) appSerializeActorRef(Ar, Owner);
	if (!Ar.IsError() && Version >= VER_LINK_CUTS) Ar << LinkCuts;
	if (!Ar.IsError() && Version >= VER_NEEDS_REBUILD) Ar << bNeedsRebuild;
	if (!Ar.IsError() && Version >= VER_DOOR_LINKS) Ar << DoorLinks;
	if (!Ar.IsError() && Version >= VER_BLOCKING_EDGES) Ar << BlockingEdges;
	if (!Ar.IsError() && Version >= VER_FLAG_BOUNDARY) Ar << FlagBoundaryEdges;
	if (!Ar.IsError() && Version >= VER_ALT_EDGES) Ar << AltEdges;
	if (!Ar.IsError() && Version >= VER_ALT_TRIANGLES) Ar << AltTriangles;
	if (!Ar.IsError() && Version >= VER_SAVED_EDGES) Ar << SavedEdges;
	if (!Ar.IsError() && Version >= VER_MASKS) Ar << MaskEntries;

	if (!Loading) return;
	// An archive can fail by itself, without Refuse, and then there is no reason yet to report.
	if (Ar.IsError() && Why.Len() == 0) Why = TEXT("the stored form is damaged or cut short");
	// IsConsistent runs only after a complete read; on a partial one its message would hide the
	// real cause.
	if (Ar.IsError() || !IsConsistent(&Why))
	{
		appRecordErrorf(TEXT("Navigation mesh %s refused: %s"), *GetFName(), *Why);
		// Needed when the read itself went well and only IsConsistent failed: the loader then sees
		// an error on the archive too.
		Ar.SetError();
		EmptyAll();
	}
}

// Stops at the first fault and describes it in Why, which may be null. The two size tests repeat
// those in Serialize so that the answer holds however the mesh was filled.
UBOOL UENavMesh::IsConsistent(FString* Why) const
{
	const INT NV = Vertices.Num(), NT = Triangles.Num();
	if (NT > MAX_TRIANGLES) return Fail(Why, TEXT("%i triangles, more than the pair tables can index"), NT);
	if (TableSize != TableBytesFor(NT)) return Fail(Why, TEXT("table size %i does not fit %i triangles"), TableSize, NT);
	// NaN and infinity are both refused, as either would spoil every distance or comparison made
	// with the vertex.
	for (INT i = 0; i < NV; ++i)
		if (!std::isfinite(Vertices(i).X) || !std::isfinite(Vertices(i).Y) || !std::isfinite(Vertices(i).Z))
			return Fail(Why, TEXT("vertex %i is not a finite point"), i);
	// The second set is either absent or matches the first in number: 40 triangles allow 0 or 40
	// here, nothing between.
	if (AltTriangles.Num() != 0 && AltTriangles.Num() != NT)
		return Fail(Why, TEXT("%i second-set triangles for %i triangles"), AltTriangles.Num(), NT);
	if (!CheckTriangles(Triangles, NV, TEXT("triangle"), Why)) return 0;
	if (!CheckTriangles(AltTriangles, NV, TEXT("second-set triangle"), Why)) return 0;
	if (!CheckVertexRecords(BorderEdges, 2, NV, TEXT("the outline"), Why)) return 0;
	if (!CheckVertexRecords(BorderEdgesCopy, 2, NV, TEXT("the outline copy"), Why)) return 0;
	if (!CheckVertexRecords(FlagBoundaryEdges, 2, NV, TEXT("the flag boundary"), Why)) return 0;
	if (!CheckVertexRecords(BlockingEdges, 2, NV, TEXT("the blocking edges"), Why)) return 0;
	if (!CheckVertexRecords(Edges, 3, NV, TEXT("the edges"), Why)) return 0;
	if (!CheckVertexRecords(SavedEdges, 3, NV, TEXT("the saved edges"), Why)) return 0;
	if (!CheckVertexRecords(AltEdges, 3, NV, TEXT("the second-set edges"), Why)) return 0;
	// Cuts are pairs of triangle indices, so an odd count means half a pair. -1 is not accepted in
	// them.
	if (LinkCuts.Num() % 2 != 0) return Fail(Why, TEXT("the link cuts hold %i entries, not whole pairs"), LinkCuts.Num());
	if (!CheckTriangleList(LinkCuts, NT, 0, TEXT("the link cuts"), Why)) return 0;
	for (INT a = 0; a < Areas.Num(); ++a)
		if (!CheckTriangleList(Areas(a).Triangles, NT, 0, TEXT("an area"), Why) ||
			!CheckTriangleList(Areas(a).Extra, NT, 0, TEXT("an area's door list"), Why))
			return 0;
	// Either end of a door link may be -1, for no triangle; the link is still kept.
	for (INT d = 0; d < DoorLinks.Num(); ++d)
		for (INT T : {DoorLinks(d).TriangleA, DoorLinks(d).TriangleB})
			if (T != -1 && !InRange(T, NT)) return Fail(Why, TEXT("door link %i names triangle %i"), d, T);
	return 1;
}
