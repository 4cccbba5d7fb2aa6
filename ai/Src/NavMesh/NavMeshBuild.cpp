// The navigation mesh build: everything a mesh stores beyond its authored
// triangles, vertices, masks and switches, derived in one fixed order so that
// two builds of the same level write the same bytes.
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavWorld.h"

#include "core/Base/Malloc.h"
#include "core/Base/Strings.h"

#include <deque>
#include <vector>

namespace
{
	constexpr DWORD DOOR_TRACE = 0x8020;
	// The door mark is the NTF_Slow bit itself, so a triangle carrying that bit counts as a door
	// triangle in both passes below.
	constexpr INT NTF_Door = NTF_Slow;
	constexpr INT NTF_NotSeparator = 0x20;
	// Mask records share the triangles' 32 mask bits beyond this many.
	constexpr INT MASK_BITS = 32;
}

UBOOL UENavMesh::Build(FNavWorld& Level)
{
	// Stored before the checks because Report and ComputeZones go through World.
	World = &Level;
	// A mesh that is not flagged still has its door links checked, and invalid ones force the
	// whole build.
	if (!bNeedsRebuild)
	{
		if (!AreDoorLinksValid()) bNeedsRebuild = 1;
		if (!bNeedsRebuild) return 1;
	}
	// The pair tables and the owner's collision index with 16 bits.
	if (Triangles.Num() > MAX_TRIANGLES || Vertices.Num() > MAX_VERTICES)
	{
		Report(FString::Printf(TEXT("WARNING!\n%s\n%i triangles and %i vertices are more than a navigation mesh can hold"),
			*GetFName(), Triangles.Num(), Vertices.Num()));
		return 0;
	}
	// The passes below index Vertices with these numbers unchecked, so a bad index must end the
	// build here. bNeedsRebuild is still set at this point, so the next call tries again.
	for (INT t = 0; t < Triangles.Num(); ++t)
		for (INT V : Triangles(t).V)
			if (V < 0 || V >= Vertices.Num())
			{
				Report(FString::Printf(TEXT("WARNING!\n%s\nTriangle %i names vertex %i, which does not exist"), *GetFName(), t, V));
				return 0;
			}
	if (MaskEntries.Num() > MASK_BITS)
		Report(FString::Printf(TEXT("WARNING!\n%s\n%i mask records: those past the 32nd share the triangles' mask bits with earlier ones"),
			*GetFName(), MaskEntries.Num()));
	bNeedsRebuild = 0;

	OrientTriangles();
	BuildOwnerCollision();
	DropOwnerOutlineLines();
	ComputeCentroids();
	// BuildDoorLinks needs centroids for its line check and links on disabled triangles too, so
	// this first linking passes LinkDisabled and leaves out the outline and the cuts. The second
	// linking replaces it with the working links and the outline that ClassifyBorderEdges reads.
	LinkTriangles(Triangles, 0, 1, 0);
	BuildDoorLinks(Level, 0);
	LinkTriangles(Triangles, 1, 0, 1);
	ReportDegenerateTriangles();
	ClassifyBorderEdges(Level);
	ComputeAreas(Level);
	BuildFlagBoundaryEdges();
	// With no switches the alternate state stays this plain copy; otherwise BuildAltState
	// overwrites both arrays.
	AltTriangles = Triangles;
	AltEdges = Edges;
	const TArray<FNavDoorSwitch>* Switches = Level.DoorSwitches();
	if (Switches && Switches->Num() > 0)
	{
		BuildDoorSwitchEdges(Level);
		BuildAltState(Level);
	}
	const INT OldTableSize = TableSize;
	appFree(CoverTable);
	CoverTable = nullptr;
	AllocCoverTable();
	// Further tables of the old size would be written past their ends.
	if (TableSize != OldTableSize)
		for (BYTE*& Block : NavTables)
		{
			appFree(Block);
			Block = static_cast<BYTE*>(appMalloc(static_cast<SIZE_T>(TableSize > 0 ? TableSize : 1), TEXT("UENavTable")));
			for (INT i = 0; i < TableSize; ++i) Block[i] = 0xFF;
		}
	// Pairs still unset in the table are the ones it works out, so the table must be freshly
	// filled by AllocCoverTable.
	BuildCoverInfos(Level);
	ComputeZones();
	return 1;
}

// Pairs each door triangle with its first neighbouring door triangle and looks for the door actor
// between them. Returns 0 as soon as one triangle lacks a partner or a door, but still goes on to
// link the rest. Quiet silences the reports, not the result.
INT UENavMesh::BuildDoorLinks(FNavWorld& Level, INT Quiet)
{
	DoorLinks.Empty();
	const INT N = Triangles.Num();
	std::vector<char> Failed(static_cast<size_t>(N), 0), Linked(static_cast<size_t>(N), 0);
	INT Result = 1;
	for (INT t = 0; t < N; ++t)
	{
		const FNavTriangle& T = Triangles(t);
		if (Failed[t] || !(T.Flags & NTF_Door) || Linked[t]) continue;
		INT Partner = -1;
		for (INT k = 0; k < 3 && Partner < 0; ++k)
			if (T.N[k] >= 0 && T.N[k] < N && (Triangles(T.N[k]).Flags & NTF_Door)) Partner = T.N[k];
		if (Partner < 0)
		{
			Failed[t] = 1;
			Result = 0;
			if (!Quiet)
				Report(FString::Printf(TEXT("WARNING!\n%s\nDid not find adjacent door triangle for door triangle (%d)"), *GetFName(), t));
			continue;
		}
		const FVector Up(0.f, 0.f, 50.f);
		FNavLineHit Hit;
		AActor* Door = nullptr;
		// The check runs 50 units above the two centroids. What it hits may be a door or an actor
		// linked to one; anything else counts as no door.
		if (Level.LineBlocked(Hit, Triangles(Partner).Centroid + Up, T.Centroid + Up, FVector(0.f, 0.f, 0.f), DOOR_TRACE, Owner) && Hit.Actor)
		{
			Door = Level.IsDoor(Hit.Actor) ? Hit.Actor : Level.LinkedActor(Hit.Actor);
			if (Door && !Level.IsDoor(Door)) Door = nullptr;
		}
		if (Door)
		{
			FNavDoorLink Link;
			Link.Door = Door;
			Link.TriangleA = t;
			Link.TriangleB = Partner;
			Link.Version = NAVMESH_VERSION;
			DoorLinks.AddItem(Link);
			Linked[t] = Linked[Partner] = 1;
			continue;
		}
		// Marking both triangles keeps the partner from reporting the same pair again.
		Failed[t] = Failed[Partner] = 1;
		Result = 0;
		if (!Quiet)
			Report(FString::Printf(TEXT("WARNING!\n%s\nDid not find Door for triangles (%d,%d)"), *GetFName(), t, Partner));
	}
	return Result;
}

void UENavMesh::ComputeAreas(FNavWorld& Level)
{
	// Areas must not depend on which triangles are enabled now, so the search runs with every
	// triangle enabled and relinked. The copy brings back the real enabled states and links at the
	// end.
	const TArray<FNavTriangle> Copy = Triangles;
	const INT N = Triangles.Num();
	for (INT t = 0; t < N; ++t) Triangles(t).bEnabled = 1;
	LinkTriangles(Triangles, 0, 0, 1);
	Areas.Empty();

	std::vector<INT> Separators;
	std::vector<char> IsSeparator(static_cast<size_t>(N), 0), Marked(static_cast<size_t>(N), 0), Visited(static_cast<size_t>(N), 0);
	auto AddSeparator = [&](INT t) {
		Separators.push_back(t);
		IsSeparator[t] = 1;
	};
	TArray<FVector> Points;
	Level.AreaSeparatorPoints(Points);
	for (INT p = 0; p < Points.Num(); ++p)
	{
		INT Found = -1;
		FVector Dropped(0.f, 0.f, 0.f);
		if (FindTriangle(NAME_None, Points(p), Found, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL)) AddSeparator(Found);
	}
	for (INT t = 0; t < N; ++t)
	{
		const FNavTriangle& T = Triangles(t);
		if (!(T.Flags & NTF_Door) || (T.Flags & NTF_NotSeparator) || Marked[t]) continue;
		// One separator is enough for a doorway: if door triangles 4 and 5 touch, 4 becomes the
		// separator and 5 is marked, skipped here and later flooded like ordinary floor.
		Marked[t] = 1;
		for (INT M : T.N)
			if (M >= 0 && (Triangles(M).Flags & NTF_Door)) Marked[M] = 1;
		AddSeparator(t);
	}

	// Each unvisited neighbour of a separator starts a breadth-first flood. The flood stops at
	// separators, which go into Extra once each, and Visited keeps a region reached from two
	// separators from being stored twice.
	for (INT s : Separators)
		for (INT e : Triangles(s).N)
		{
			if (e < 0 || Visited[e]) continue;
			FNavArea Area;
			Area.Version = NAVMESH_VERSION;
			Area.Extra.AddItem(s);
			std::vector<char> InArea(static_cast<size_t>(N), 0), Queued(static_cast<size_t>(N), 0), InExtra(static_cast<size_t>(N), 0);
			InExtra[s] = 1;
			std::deque<INT> Queue{e};
			Queued[e] = 1;
			while (!Queue.empty())
			{
				const INT u = Queue.front();
				Queue.pop_front();
				if (!InArea[u])
				{
					InArea[u] = 1;
					Area.Triangles.AddItem(u);
				}
				Visited[u] = 1;
				for (INT d : Triangles(u).N)
				{
					if (d < 0) continue;
					if (IsSeparator[d])
					{
						if (!InExtra[d]) Area.Extra.AddItem(d);
						InExtra[d] = 1;
					}
					else if (!InArea[d] && !Queued[d])
					{
						Queued[d] = 1;
						Queue.push_back(d);
					}
				}
			}
			Areas.AddItem(Area);
		}
	if (Areas.Num() == 0) AddWholeMeshArea(NAVMESH_VERSION);
	Triangles = Copy;
}
