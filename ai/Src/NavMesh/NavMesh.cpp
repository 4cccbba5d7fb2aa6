// The navigation mesh object: its life cycle and the small queries that read
// its records directly.
#include "ai/NavMesh/NavMesh.h"

#include "SharedEdge.h"

#include "core/Base/OutputDevice.h"
#include "core/Base/Strings.h"
#include "core/Object/UnClass.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Actor.h"
#include "engine/World/Model.h"
#include "core/Math/Box.h"

#include <cmath>

// Keeps the mesh's records in step from load to destruction and answers lookups by plain scans of
// its lists. Triangles are named by index, and the same index addresses AltTriangles, the Allowed
// lists of the mask entries and the rows and columns of the cover table. OwnerLoaded fills in what
// a loaded mesh lacks, then derives the mask bits outside the editor. The tables are raw blocks,
// so emptying or destroying the mesh goes through FreeTables.
IMPLEMENT_CLASS(UENavMesh)

namespace
{
	// A map's mesh is loaded before anything in the game names the class: the
	// loader must find the native class, or the mesh comes in under a stand-in of its name.
	const UBOOL GENavMeshInstalled = appInstallStaticClassAccessor(TEXT("UENavMesh"), &UENavMesh::StaticClass);

	UBOOL Holds(const TArray<INT>& List, INT Value)
	{
		for (INT i = 0; i < List.Num(); ++i)
			if (List(i) == Value) return 1;
		return 0;
	}
}

UENavMesh::UENavMesh(EInternal X) : UObject(X) {}

UENavMesh::~UENavMesh()
{
	DestroyOnce();
	FreeTables();
	FreeSearchScratch();
}

void UENavMesh::InitForOwner(AActor* InOwner)
{
	Owner = InOwner;
	bNeedsRebuild = 1;
	bHasNavTables = 0;
	Reserved[0] = Reserved[1] = Reserved[2] = 0;
	// A size of 0 makes GetCoverValue answer 3 for every pair.
	TableSize = 0;
}

void UENavMesh::OwnerLoaded(AActor* InOwner, UBOOL bEditor)
{
	Owner = InOwner;
	if (!bEditor)
	{
		if (bNeedsRebuild)
			Report(FString::Printf(TEXT("WARNING!\n%s\nThis NavMesh as not been rebuild, this may cause serious problem!!!"), GetName()));
		if (!AreDoorLinksValid())
			Report(FString::Printf(TEXT("WARNING!\n%s\nThis NavMesh needs to be rebuild. Doors have change."), GetName()));
	}
	if (VertexCopy.Num() != Vertices.Num()) VertexCopy = Vertices;
	if (TriangleIndexCopy.Num() != TriangleIndices.Num()) TriangleIndexCopy = TriangleIndices;
	// Without areas GetAreaOf would answer -1 for every triangle; one area that lists them all
	// gives it area 0.
	if (Areas.Num() == 0) AddWholeMeshArea(0);
	if (!bEditor) RebuildMaskBits();
}

void UENavMesh::AddWholeMeshArea(INT AreaVersion)
{
	FNavArea All;
	All.Version = AreaVersion;
	for (INT t = 0; t < Triangles.Num(); ++t) All.Triangles.AddItem(t);
	Areas.AddItem(All);
}

// Nulls the pointers and empties the list, so a second run, as when the destructor follows
// Destroy, releases no block twice.
void UENavMesh::FreeTables()
{
	appFree(LegacyNavTable);
	appFree(CoverTable);
	LegacyNavTable = CoverTable = nullptr;
	for (BYTE* Block : NavTables) appFree(Block);
	NavTables.Empty();
}

void UENavMesh::Destroy()
{
	FreeTables();
	UObject::Destroy();
}

void UENavMesh::EmptyAll()
{
	FreeTables();
	Owner = nullptr;
	TableSize = 0;
	bHasNavTables = 0;
	for (TArray<FVector>* L : {&Vertices, &VertexCopy}) L->Empty();
	Triangles.Empty();
	AltTriangles.Empty();
	for (TArray<_WORD>* L : {&ExtraIndices, &TriangleIndices, &TriangleIndexCopy}) L->Empty();
	for (TArray<INT>* L : {&BorderEdges, &BorderEdgesCopy, &Edges, &SavedEdges, &AltEdges, &FlagBoundaryEdges, &BlockingEdges, &LinkCuts})
		L->Empty();
	MaskEntries.Empty();
	Areas.Empty();
	DoorLinks.Empty();
}

// Corners are matched by position, not by vertex index, so triangles with their own copies of a
// vertex can still share an edge. Out gets A's vertex indices; Out[0] is set even when the match
// is no edge, so go by the return value.
INT UENavMesh::GetSharedEdge(INT A, INT B, INT Out[2]) const
{
	const FNavTriangle& TA = Triangles(A);
	const FNavTriangle& TB = Triangles(B);
	const DWORD Bits = appCornerMatches(appCornersEach(Vertices(TA.V[0]), Vertices(TA.V[1]), Vertices(TA.V[2])),
		appCornersLaned(Vertices(TB.V[0]), Vertices(TB.V[1]), Vertices(TB.V[2])));
	const UBOOL Shared = appIsSharedEdge(Bits);
	Out[0] = Bits ? TA.V[appFirstMatchCorner(Bits)] : -1;
	Out[1] = Shared ? TA.V[appSecondMatchCorner(Bits)] : -1;
	return Shared;
}

void UENavMesh::GetTriangleNormal(INT Triangle, FVector& Out) const
{
	if (Triangle == -1) return;
	const FNavTriangle& T = Triangles(Triangle);
	const FVector& P0 = Vertices(T.V[0]);
	FVector N = (Vertices(T.V[1]) - P0) ^ (Vertices(T.V[2]) - P0);
	const FLOAT SizeSq = N | N;
	// A triangle of almost no area keeps its tiny cross product instead of being divided by nearly
	// zero.
	if (SizeSq >= 1e-8f) N = N * (1.f / std::sqrt(SizeSq));
	// Makes the result independent of winding: corners (0,0,0), (0,1,0), (1,0,0) give (0,0,-1),
	// which becomes (0,0,1).
	if (N.Z < 0.f) N = N * -1.f;
	Out = N;
}

void UENavMesh::SetTriangleEnabled(INT Triangle, INT Value)
{
	// Level scripts name the triangle: one the mesh lacks changes nothing.
	if (Triangle < 0 || Triangle >= Triangles.Num()) return;
	Triangles(Triangle).bEnabled = Value;
	if (Triangle < AltTriangles.Num()) AltTriangles(Triangle).bEnabled = Value;
}

INT UENavMesh::FindMaskEntry(FName Name) const
{
	if (Name == NAME_None) return -1;
	for (INT i = 0; i < MaskEntries.Num(); ++i)
		if (MaskEntries(i).Key == Name) return i;
	return -1;
}

void UENavMesh::RebuildMaskBits()
{
	// Old bits go first, or a triangle dropped from an Allowed list would keep its bit.
	for (TArray<FNavTriangle>* Set : {&Triangles, &AltTriangles})
		for (INT t = 0; t < Set->Num(); ++t) (*Set)(t).Mask = 0;
	for (INT i = 0; i < MaskEntries.Num(); ++i)
	{
		// A list longer than the mesh gives nothing past its last triangle.
		const TArray<INT>& Allowed = MaskEntries(i).Allowed;
		const INT Count = Allowed.Num() < Triangles.Num() ? Allowed.Num() : Triangles.Num();
		// The remainder keeps the shift inside 32 bits: entry 35 uses bit 3, as entry 3 does.
		const DWORD Bit = 1u << (i % 32);
		for (INT t = 0; t < Count; ++t)
			if (Allowed(t))
			{
				Triangles(t).Mask |= Bit;
				if (t < AltTriangles.Num()) AltTriangles(t).Mask |= Bit;
			}
	}
}

// A triangle listed only in an area's Extra is found through the hint alone; the full search reads
// Triangles and takes the first area that has it.
INT UENavMesh::GetAreaOf(const INT& Triangle, INT HintArea) const
{
	if (HintArea != -1 && HintArea >= 0 && HintArea < Areas.Num() &&
		(Holds(Areas(HintArea).Triangles, Triangle) || Holds(Areas(HintArea).Extra, Triangle)))
		return HintArea;
	for (INT a = 0; a < Areas.Num(); ++a)
		if (Holds(Areas(a).Triangles, Triangle)) return a;
	return -1;
}

INT UENavMesh::InSameArea(const INT& A, const INT& B) const
{
	if (Areas.Num() == 0) return 1;
	for (INT a = 0; a < Areas.Num(); ++a)
	{
		const FNavArea& Area = Areas(a);
		if ((Holds(Area.Triangles, A) || Holds(Area.Extra, A)) && (Holds(Area.Triangles, B) || Holds(Area.Extra, B)))
			return 1;
	}
	return 0;
}

void UENavMesh::GetAreaTriangles(INT Area, TArray<INT>& Out, INT EmptyFirst) const
{
	if (EmptyFirst) Out.Empty();
	if (Area < 0 || Area >= Areas.Num()) return;
	for (INT i = 0; i < Areas(Area).Triangles.Num(); ++i) Out.AddItem(Areas(Area).Triangles(i));
}

void UENavMesh::GetAreaExtra(INT Area, TArray<INT>& Out) const
{
	Out.Empty();
	if (Area < 0 || Area >= Areas.Num()) return;
	for (INT i = 0; i < Areas(Area).Extra.Num(); ++i) Out.AddItem(Areas(Area).Extra(i));
}

// Other is written only when a link names the triangle; the first such link wins.
AActor* UENavMesh::FindDoorLink(INT Triangle, INT& Other) const
{
	for (INT i = 0; i < DoorLinks.Num(); ++i)
	{
		const FNavDoorLink& L = DoorLinks(i);
		if (L.TriangleA == Triangle) { Other = L.TriangleB; return L.Door; }
		if (L.TriangleB == Triangle) { Other = L.TriangleA; return L.Door; }
	}
	return nullptr;
}

UBOOL UENavMesh::AreDoorLinksValid() const
{
	for (INT i = 0; i < DoorLinks.Num(); ++i)
		if (!DoorLinks(i).Door || DoorLinks(i).Door->IsPendingDelete()) return 0;
	return 1;
}

// Adds to Out without emptying it, and returns the number of vertices looked at, not of leaves.
INT UENavMesh::CollectVertexLeaves(const UModel& Model, TArray<INT>& Out) const
{
	for (INT v = 0; v < Vertices.Num(); ++v)
	{
		const FVector& P = Vertices(v);
		TArray<INT> Leaves;
		Model.CollectBoxLeaves(FBox(P - FVector(1.f, 1.f, 1.f), P + FVector(1.f, 1.f, 1.f)), Leaves);
		for (INT i = 0; i < Leaves.Num(); ++i)
			if (!Holds(Out, Leaves(i))) Out.AddItem(Leaves(i));
	}
	return Vertices.Num();
}

// Two bits a pair, row by row: with 100 triangles, row 2 and column 5 are pair 205, bit 410, so
// byte 51 shifted by 2. Without a table, or past its end, the answer is 3, the highest value.
INT UENavMesh::GetCoverValue(INT Row, INT Column) const
{
	// 64-bit: the pair count of a large mesh overflows 32 bits.
	const QWORD N = static_cast<QWORD>(Triangles.Num());
	const QWORD Bit = 2 * (static_cast<QWORD>(static_cast<_WORD>(Row)) * N + static_cast<_WORD>(Column));
	if (!CoverTable || Bit / 8 >= static_cast<QWORD>(TableSize)) return 3;
	return (CoverTable[Bit / 8] >> (Bit % 8)) & 3;
}

// Gives each triangle the highest value that any row in List has for it. An empty List leaves Out
// empty rather than full of zeros, so its length must be checked before indexing.
void UENavMesh::GetMaxVisibility(const TArray<INT>& List, TArray<INT>& Out) const
{
	Out.Empty();
	if (List.Num() == 0) return;
	const INT N = Triangles.Num();
	for (INT t = 0; t < N; ++t) Out.AddItem(0);
	for (INT i = 0; i < List.Num(); ++i)
		for (INT t = 0; t < N; ++t)
		{
			const INT V = GetCoverValue(List(i), t);
			if (V > Out(t)) Out(t) = V;
		}
}
