// The derived data the queries rely on: one winding for every triangle,
// centroids, neighbour links, the outline and the flag-boundary edges, the
// zones and the empty cover table, with the two checks that tell the level
// designer about broken triangles.
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavWorld.h"

#include "core/Base/Malloc.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Strings.h"
#include "engine/Level/Actor.h"

#include <vector>

// Before a first Build sets World, messages go to the log instead.
void UENavMesh::Report(const FString& Message) const
{
	if (World) World->Report(Message);
	else GLog->Logf(TEXT("%s"), *Message);
}

// Swaps two corners when the triangle runs clockwise in X and Y. Corners (0,0), (0,10), (10,0)
// give 0*0 - 10*10 = -100, so the first two change places. It must run before linking, since link
// slots are tied to the corner order.
void UENavMesh::OrientTriangles()
{
	for (INT t = 0; t < Triangles.Num(); ++t)
	{
		FNavTriangle& T = Triangles(t);
		const FVector& P0 = Vertices(T.V[0]);
		const FVector& P1 = Vertices(T.V[1]);
		const FVector& P2 = Vertices(T.V[2]);
		if ((P1.X - P0.X) * (P2.Y - P0.Y) - (P1.Y - P0.Y) * (P2.X - P0.X) < 0.f) std::swap(T.V[0], T.V[1]);
	}
}

void UENavMesh::ComputeCentroids()
{
	// A multiply by the single-precision third, not a divide: stored centroids
	// of meshes built elsewhere match to the bit.
	constexpr FLOAT THIRD = 0.33333334f;
	for (INT t = 0; t < Triangles.Num(); ++t)
	{
		FNavTriangle& T = Triangles(t);
		FVector Sum(0.f, 0.f, 0.f);
		for (INT k = 0; k < 3; ++k) Sum = Sum + Vertices(T.V[k]);
		T.Centroid = FVector(Sum.X * THIRD, Sum.Y * THIRD, Sum.Z * THIRD);
	}
}

// Slot N[k] holds the neighbour across the edge from V[k] to V[(k + 1) % 3], or -1. Every pair of
// triangles is compared, and two shared vertex indices make a link. On a broken pair it returns 0
// at once, before the outline and the cuts.
UBOOL UENavMesh::LinkTriangles(TArray<FNavTriangle>& Set, INT BuildOutline, INT LinkDisabled, INT ApplyCuts)
{
	const INT N = Set.Num();
	if (N < 2) return 1;
	for (INT t = 0; t < N; ++t)
		for (INT& Slot : Set(t).N) Slot = -1;
	for (INT k = 0; k < N; ++k)
	{
		FNavTriangle& K = Set(k);
		for (INT l = 0; l < N; ++l)
		{
			if (l == k) continue;
			const FNavTriangle& L = Set(l);
			INT Matches = 0, First = -1, Second = -1;
			for (INT a = 0; a < 3; ++a)
				for (INT b = 0; b < 3; ++b)
					if (L.V[b] == K.V[a])
					{
						if (Matches == 0) First = a;
						else if (Matches == 1) Second = a;
						++Matches;
					}
			// More than two matches means the triangles share all their corners or one repeats an
			// index, so no single edge can be chosen.
			if (Matches > 2)
			{
				const FVector A = OwnerLocalVertex(K.V[0]);
				const FVector B = OwnerLocalVertex(K.V[1]);
				const FVector C = OwnerLocalVertex(K.V[2]);
				Report(FString::Printf(TEXT("IMPORT PROBLEM!\nThis ASE is not valid!\nThose vertices are related to the problem.\n(%f,%f,%f) (%f,%f,%f) (%f,%f,%f)"),
					A.X, A.Y, A.Z, B.X, B.Y, B.Z, C.X, C.Y, C.Z));
				return 0;
			}
			if (Matches != 2) continue;
			// The corners of K are tried in rising order, so First and Second are too: 0 and 1
			// give edge 0, 1 and 2 give edge 1, and 0 and 2 give edge 2, which closes the
			// triangle.
			const INT Edge = (First == 0 && Second == 1) ? 0 : (First == 1 && Second == 2) ? 1 : 2;
			if ((K.N[0] == l || K.N[1] == l || K.N[2] == l) && L.bEnabled) continue;
			// LinkDisabled only gives disabled triangles their links; an enabled one still gets -1
			// towards a disabled neighbour.
			if (LinkDisabled || (K.bEnabled && L.bEnabled)) K.N[Edge] = l;
			if (K.bEnabled && !L.bEnabled) K.N[Edge] = -1;
		}
	}
	// The outline comes before the cuts, otherwise each cut link would appear as a border edge.
	if (BuildOutline) BuildBorderEdges(Set);
	if (ApplyCuts)
		for (INT c = 0; c + 1 < LinkCuts.Num(); c += 2)
		{
			const INT From = LinkCuts(c), To = LinkCuts(c + 1);
			// A cut naming a triangle outside the set cuts nothing.
			if (To < 0 || To >= N) continue;
			// A cut works one way: To loses its link to From, while From keeps its own unless
			// another pair names it.
			for (INT& Slot : Set(To).N)
				if (Slot == From)
				{
					Slot = -1;
					break;
				}
		}
	return 1;
}

// Collects the unlinked edges of enabled triangles, then chains them so that each pair starts
// where the last one ended.
void UENavMesh::BuildBorderEdges(const TArray<FNavTriangle>& Set)
{
	BorderEdges.Empty();
	BorderEdgesCopy.Empty();
	struct FPair { INT A, B; };
	std::vector<FPair> Scratch;
	for (INT t = 0; t < Set.Num(); ++t)
	{
		const FNavTriangle& T = Set(t);
		if (!T.bEnabled) continue;
		for (INT k = 0; k < 3; ++k)
		{
			if (T.N[k] >= 0) continue;
			const INT A = T.V[k], B = T.V[(k + 1) % 3], C = T.V[(k + 2) % 3];
			const FVector D = (Vertices(B) - Vertices(A)).SafeNormal();
			const FVector Left = FVector(-D.Y, D.X, 0.f).SafeNormal();
			const FVector Towards = (Vertices(C) - (Vertices(A) + Vertices(B)) * 0.5f).SafeNormal();
			// The edge is stored with its triangle on the left. For A (0,0), B (10,0) and C
			// (5,10), Left is (0,1) and points towards C, so the order stays A, B.
			// ClassifyBorderEdges relies on this when it takes the right-hand side as outward.
			if ((Left | Towards) > 0.f) Scratch.push_back({A, B});
			else Scratch.push_back({B, A});
		}
	}
	std::vector<char> Used(Scratch.size(), 0);
	size_t Left = Scratch.size();
	while (Left > 0)
	{
		// Left is above zero, so an unused edge exists and the search needs no bound.
		size_t Start = 0;
		while (Used[Start]) ++Start;
		Used[Start] = 1;
		--Left;
		BorderEdges.AddItem(Scratch[Start].A);
		BorderEdges.AddItem(Scratch[Start].B);
		INT End = Scratch[Start].B;
		for (;;)
		{
			// Takes the first unused edge touching End at either vertex. From {1,2}, {3,4}, {2,3}
			// the outline becomes 1,2, 2,3, 3,4; when nothing touches End, a new chain begins.
			size_t Next = 0;
			while (Next < Scratch.size() && (Used[Next] || (Scratch[Next].A != End && Scratch[Next].B != End))) ++Next;
			if (Next == Scratch.size()) break;
			Used[Next] = 1;
			--Left;
			const INT Other = Scratch[Next].A == End ? Scratch[Next].B : Scratch[Next].A;
			BorderEdges.AddItem(End);
			BorderEdges.AddItem(Other);
			End = Other;
		}
	}
	BorderEdgesCopy = BorderEdges;
}

// BlockingEdges becomes the outline plus the edges between flagged and unflagged triangles. Such
// an edge is added from the flagged side only, so it is not listed twice.
void UENavMesh::BuildFlagBoundaryEdges()
{
	BlockingEdges = BorderEdges;
	FlagBoundaryEdges.Empty();
	for (INT i = 0; i < Triangles.Num(); ++i)
	{
		if (Triangles(i).Flags == 0) continue;
		for (INT k = 0; k < 3; ++k)
		{
			const INT j = Triangles(i).N[k];
			if (j < 0 || j >= Triangles.Num() || Triangles(j).Flags != 0) continue;
			INT Shared[2];
			GetSharedEdge(i, j, Shared);
			for (INT v : Shared)
			{
				BlockingEdges.AddItem(v);
				FlagBoundaryEdges.AddItem(v);
			}
		}
	}
}

// A triangle is reported when all three corner cosines lie beyond 0.999 either way, meaning each
// angle is within about 2.6 degrees of 0 or 180. It is counted and left in the mesh.
INT UENavMesh::ReportDegenerateTriangles() const
{
	constexpr FLOAT FLAT = 0.999f;
	auto Flat = [](FLOAT C) { return C < -FLAT || C > FLAT; };
	INT Reported = 0;
	for (INT i = 0; i < Triangles.Num(); ++i)
	{
		const FNavTriangle& T = Triangles(i);
		const FVector L0 = OwnerLocalVertex(T.V[0]);
		const FVector L1 = OwnerLocalVertex(T.V[1]);
		const FVector L2 = OwnerLocalVertex(T.V[2]);
		const FLOAT C0 = (L2 - L0).SafeNormal() | (L1 - L0).SafeNormal();
		const FLOAT C1 = (L0 - L1).SafeNormal() | (L2 - L1).SafeNormal();
		const FLOAT C2 = (L1 - L2).SafeNormal() | (L0 - L2).SafeNormal();
		if (!Flat(C0) || !Flat(C1) || !Flat(C2)) continue;
		++Reported;
		const FName Tag = Owner ? Owner->Tag : FName(NAME_None);
		Report(FString::Printf(TEXT("INVALID NAVIGATION MESH!\n%s\nThose informations are related to a degenerated Level Artist/Designer! Eh, I mean triangle.\nLocal Coordinate(%f,%f,%f) (%f,%f,%f) (%f,%f,%f)\nVertices Index %d %d %d\nTriangle Index %d"),
			*Tag, L0.X, L0.Y, L0.Z, L1.X, L1.Y, L1.Z, L2.X, L2.Y, L2.Z, T.V[0], T.V[1], T.V[2], i));
	}
	return Reported;
}

INT UENavMesh::ComputeZones()
{
	for (INT t = 0; t < Triangles.Num(); ++t)
	{
		// 255 stands for no zone: 254 is kept, while -1, 255 and 300 all become 255, as does
		// everything when World is not set.
		const INT Zone = World ? World->ZoneOf(Triangles(t).Centroid) : 255;
		Triangles(t).Zone = static_cast<BYTE>(Zone >= 0 && Zone < 255 ? Zone : 255);
	}
	return Triangles.Num();
}

void UENavMesh::AllocCoverTable()
{
	TableSize = TableBytesFor(Triangles.Num());
	// Asks for at least one byte, so an empty mesh also gets a block. It does not free an earlier
	// table; Build does that first.
	CoverTable = static_cast<BYTE*>(appMalloc(static_cast<SIZE_T>(TableSize > 0 ? TableSize : 1), TEXT("UECoverTable")));
	// 0xFF puts 3 into each two-bit entry, which BuildCoverInfos reads as not yet worked out.
	for (INT i = 0; i < TableSize; ++i) CoverTable[i] = 0xFF;
}

void UENavMesh::SetCoverValue(INT Row, INT Column, INT Value)
{
	const QWORD N = static_cast<QWORD>(Triangles.Num());
	// Entries take two bits, row after row. With 5 triangles, row 2 and column 3 give bit 2 * (2 *
	// 5 + 3) = 26, which is byte 3 with shift 2. The 64-bit sum keeps large meshes from
	// overflowing, and a write past the table is dropped.
	const QWORD Bit = 2 * (static_cast<QWORD>(static_cast<_WORD>(Row)) * N + static_cast<_WORD>(Column));
	if (!CoverTable || Bit / 8 >= static_cast<QWORD>(TableSize)) return;
	BYTE& Byte = CoverTable[Bit / 8];
	const INT Shift = static_cast<INT>(Bit % 8);
	Byte = static_cast<BYTE>((Byte & ~(3 << Shift)) | ((Value & 3) << Shift));
}
