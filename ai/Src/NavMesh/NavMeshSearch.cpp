// The path search over the navigation mesh: an A* over the triangle graph
// whose steps cost the distance between crossed edge midpoints, weighted by
// the triangles' flags and by per-triangle classes of the search's mode.
// Every order (neighbours, the open list's, list scans) is fixed, so two
// machines in a co-op session find the same corridor.
#include "ai/NavMesh/NavMesh.h"

#include "SharedEdge.h"

#include <bit>
#include <vector>

// One record per triangle, valid for the search whose stamp it carries, so a
// search starts without clearing anything. The open list is a binary heap of
// triangles ordered by (class, total, newest first): the order the search has
// always taken its next triangle in, where a triangle put back with a cheaper
// way counts as the newest.
struct FNavSearchScratch
{
	struct FNode
	{
		FVector Entry{0.f, 0.f, 0.f}; // where the triangle was entered
		FLOAT Cost = 0.f;
		FLOAT Estimate = 0.f;
		INT Parent = -1;
		INT HeapAt = -1; // -1 once taken off the open list
		DWORD Stamp = 0;
	};
	// The open list's order as one number: the class (its sign bit flipped,
	// so that it rises as the signed class does) above the total's bits.
	// Totals are sums of distances, never below zero and never -0, so their
	// bits rise as they do; a total with no number sorts after every other.
	struct FOpen
	{
		QWORD Key;
		DWORD Order; // when it was put on the list: the later one goes first at equal keys
		INT Triangle;
	};
	static QWORD KeyOf(INT Class, FLOAT Total)
	{
		return (static_cast<QWORD>(static_cast<DWORD>(Class) ^ 0x80000000u) << 32) | std::bit_cast<DWORD>(Total);
	}
	std::vector<FNode> Nodes;
	std::vector<FOpen> Heap;
	// The threat spread of stepping into a triangle, worked out once a search.
	std::vector<FLOAT> Spread;
	std::vector<DWORD> SpreadStamp;
	DWORD Stamp = 0;

	// A fresh stamp for a search over Count triangles; when the stamps wrap,
	// every record is cleared once.
	void Begin(INT Count)
	{
		const size_t N = static_cast<size_t>(Count);
		if (Nodes.size() < N) Nodes.resize(N);
		if (SpreadStamp.size() < N)
		{
			SpreadStamp.resize(N, 0);
			Spread.resize(N, 0.f);
		}
		if (++Stamp == 0)
		{
			for (FNode& Node : Nodes) Node.Stamp = 0;
			for (DWORD& S : SpreadStamp) S = 0;
			Stamp = 1;
		}
		Heap.clear();
	}

	// Worked out without branches: on an even floor many totals tie, and
	// which of two children goes first is then a guess the processor keeps
	// getting wrong.
	static bool Before(const FOpen& A, const FOpen& B)
	{
		return (A.Key < B.Key) | ((A.Key == B.Key) & (A.Order > B.Order));
	}
	void SiftUp(size_t At)
	{
		const FOpen Item = Heap[At];
		while (At > 0)
		{
			const size_t Up = (At - 1) / 2;
			if (!Before(Item, Heap[Up])) break;
			Heap[At] = Heap[Up];
			Nodes[Heap[At].Triangle].HeapAt = static_cast<INT>(At);
			At = Up;
		}
		Heap[At] = Item;
		Nodes[Item.Triangle].HeapAt = static_cast<INT>(At);
	}
	void SiftDown(size_t At)
	{
		const FOpen Item = Heap[At];
		const size_t Count = Heap.size();
		for (;;)
		{
			size_t Down = 2 * At + 1;
			if (Down >= Count) break;
			if (Down + 1 < Count) Down += Before(Heap[Down + 1], Heap[Down]);
			if (!Before(Heap[Down], Item)) break;
			Heap[At] = Heap[Down];
			Nodes[Heap[At].Triangle].HeapAt = static_cast<INT>(At);
			At = Down;
		}
		Heap[At] = Item;
		Nodes[Item.Triangle].HeapAt = static_cast<INT>(At);
	}
	// Puts Triangle on the list, or moves it up when it is there already:
	// its total only ever falls, its class stays.
	void Open(INT Triangle, INT Class, FLOAT Total, DWORD Order)
	{
		FNode& Node = Nodes[Triangle];
		if (Node.HeapAt >= 0)
		{
			FOpen& Item = Heap[Node.HeapAt];
			Item.Key = KeyOf(Class, Total);
			Item.Order = Order;
			SiftUp(static_cast<size_t>(Node.HeapAt));
			return;
		}
		Heap.push_back({KeyOf(Class, Total), Order, Triangle});
		SiftUp(Heap.size() - 1);
	}
	INT Take()
	{
		const INT Triangle = Heap[0].Triangle;
		Nodes[Triangle].HeapAt = -1;
		const FOpen Last = Heap.back();
		Heap.pop_back();
		if (!Heap.empty())
		{
			Heap[0] = Last;
			SiftDown(0);
		}
		return Triangle;
	}
};

namespace
{
	// What one step out of a class-2 triangle costs at the most, before the
	// threat spread is taken off.
	constexpr FLOAT CLASS2_SCALE = 1500.f;

	INT ClassOf(const TArray<INT>& Classes, INT Triangle)
	{
		return Triangle < Classes.Num() ? Classes(Triangle) : 0;
	}

	UBOOL HasFlaggedEdgeRecord(const TArray<INT>& Edges, INT A, INT B)
	{
		for (INT e = 0; e + 2 < Edges.Num(); e += 3)
			if (((Edges(e) == A && Edges(e + 1) == B) || (Edges(e) == B && Edges(e + 1) == A)) && (Edges(e + 2) & 0x8))
				return 1;
		return 0;
	}

	// Whether the flags of both sides of a step make it dearer, so that the
	// searcher's exemption matters.
	UBOOL FlagsWeigh(INT FA, INT FB) { return ((FA & FB) & (NTF_Slow | NTF_Avoided)) != 0; }

	inline FLOAT WeighFlags(FLOAT D, INT FA, INT FB, UBOOL Exempt)
	{
		if ((FA & NTF_Slow) && (FB & NTF_Slow) && !Exempt)
		{
			D *= 6.f;
			if ((FA & NTF_SlowMore) && (FB & NTF_SlowMore)) D *= 1.5f;
		}
		if ((FA & NTF_Avoided) && (FB & NTF_Avoided) && !Exempt)
		{
			D *= 10.f;
			if ((FA & NTF_AvoidedMore) && (FB & NTF_AvoidedMore)) D *= 1.5f;
		}
		return D;
	}

	// How far, on average, Into lies from the watching triangles, capped.
	FLOAT ThreatSpread(const UENavMesh& Mesh, INT Into)
	{
		const TArray<INT>& Threats = Mesh.ThreatTriangles;
		if (Threats.Num() == 0) return 0.f;
		FLOAT Spread = 0.f;
		for (INT i = 0; i < Threats.Num(); ++i) Spread += Mesh.GetCenterDistance(Into, Threats(i));
		Spread /= static_cast<FLOAT>(Threats.Num());
		return Spread >= CLASS2_SCALE ? CLASS2_SCALE : Spread;
	}

	FLOAT WeighClass(FLOAT D, INT Class, FLOAT Spread)
	{
		switch (Class)
		{
		case 0: return D * 0.01f;
		case 1: return D * 0.5f;
		case 2: return D * (CLASS2_SCALE - Spread + 5.f);
		case 3: return D * 10000000.f;
		default: return D;
		}
	}
}

FLOAT UENavMesh::GetCenterDistance(INT A, INT B) const
{
	return (Triangles(A).Centroid - Triangles(B).Centroid).Size();
}

FLOAT UENavMesh::GetCrossingCost(INT From, INT Into, const FVector& Standing, const FNavSearcher* Searcher, FVector& Crossing) const
{
	INT Shared[2];
	if (!GetSharedEdge(From, Into, Shared)) return 0.f;
	Crossing = (Vertices(Shared[0]) + Vertices(Shared[1])) * 0.5f;
	const UBOOL Exempt = Searcher && Searcher->IsExemptTriangle(From);
	const FLOAT D = WeighFlags((Standing - Crossing).Size(), Triangles(From).Flags, Triangles(Into).Flags, Exempt);
	if (TriangleCostClass.Num() == 0) return D;
	const INT Class = ClassOf(TriangleCostClass, From);
	return WeighClass(D, Class, Class == 2 ? ThreatSpread(*this, Into) : 0.f);
}

void UENavMesh::PrepareCostClasses(FName MaskName, INT Start, INT Goal, INT Mode, const TArray<INT>* List)
{
	const INT N = Triangles.Num();
	const UBOOL HasList = List && List->Num() > 0;
	auto Zeros = [&] { TriangleCostClass.AddZeroed(N); };
	// A listed index outside the mesh is passed over.
	auto Mark = [&](INT Class) {
		for (INT i = 0; i < List->Num(); ++i)
			if ((*List)(i) >= 0 && (*List)(i) < N) TriangleCostClass((*List)(i)) = Class;
	};
	switch (Mode)
	{
	case NSM_AvoidListed:
		if (!HasList) return;
		Zeros();
		Mark(2);
		TriangleCostClass(Start) = 0;
		TriangleCostClass(Goal) = 0;
		return;
	case NSM_HideFrom:
	{
		if (!HasList) return;
		TArray<INT> Threats;
		for (INT i = 0; i < List->Num(); ++i)
			if ((*List)(i) >= 0 && (*List)(i) < N) Threats.AddItem((*List)(i));
		GetMaxVisibility(Threats, TriangleCostClass);
		if (TriangleCostClass.Num() == 0) return;
		Mark(3);
		TriangleCostClass(Goal) = 0;
		ThreatTriangles = Threats;
		return;
	}
	case NSM_FollowBorders:
	{
		Zeros();
		const INT MaskIndex = FindMaskEntry(MaskName);
		const TArray<INT>* Allowed = MaskIndex >= 0 ? &MaskEntries(MaskIndex).Allowed : nullptr;
		for (INT i = 0; i < N; ++i)
		{
			// A triangle past the end of the searcher's list counts as allowed.
			if (Allowed && i < Allowed->Num() && (*Allowed)(i) == 0) continue;
			const FNavTriangle& T = Triangles(i);
			if ((T.Flags & (NTF_Avoided | NTF_Restricted)) || (T.N[0] != -1 && T.N[1] != -1 && T.N[2] != -1))
			{
				TriangleCostClass(i) = 2;
				continue;
			}
			UBOOL Flagged = 0;
			for (INT k = 0; k < 3 && !Flagged; ++k) Flagged = HasFlaggedEdgeRecord(Edges, T.V[k], T.V[(k + 1) % 3]);
			TriangleCostClass(i) = Flagged ? 0 : 1;
		}
		return;
	}
	case NSM_AvoidAllListed:
		if (!HasList) return;
		Zeros();
		Mark(2);
		return;
	default:
		return;
	}
}

INT UENavMesh::FindCoverPath(FName MaskName, INT Start, INT Goal, TArray<INT>& Corridor, INT Mode, INT Alternate,
	const TArray<INT>* List, const FNavSearcher* Searcher)
{
	// The caller's corridor and the class list keep their blocks: a search allocates nothing.
	Corridor.Reset();
	TriangleCostClass.Reset();
	ThreatTriangles.Empty();
	const TArray<FNavTriangle>& Set = Alternate ? AltTriangles : Triangles;
	// Triangles from outside the mesh lead nowhere.
	if (Start < 0 || Goal < 0 || Start >= Set.Num() || Goal >= Set.Num() || Set.Num() != Triangles.Num()) return 0;
	PrepareCostClasses(MaskName, Start, Goal, Mode, List);
	const INT Restored = AStarSearch(MaskName, Start, Goal, &Corridor, Alternate, Searcher);
	TriangleCostClass.Reset();
	return Restored;
}

INT UENavMesh::ApplyActorMask(FName MaskName, TArray<FNavTriangle>& Set, TArray<INT>& Masked)
{
	const INT MaskIndex = FindMaskEntry(MaskName);
	if (MaskIndex < 0) return 0;
	const TArray<INT>& Allowed = MaskEntries(MaskIndex).Allowed;
	for (INT j = 0; j < Allowed.Num() && j < Set.Num(); ++j)
		if (Allowed(j) == 0 && Set(j).bEnabled)
		{
			Set(j).bEnabled = 0;
			Masked.AddItem(j);
		}
	return Masked.Num();
}

void UENavMesh::FreeSearchScratch()
{
	delete SearchScratch;
	SearchScratch = nullptr;
}

INT UENavMesh::AStarSearch(FName MaskName, INT Start, INT Goal, TArray<INT>* Corridor, INT Alternate, const FNavSearcher* Searcher)
{
	if (Start == Goal && Corridor) return Corridor->AddItem(Goal);
	TArray<FNavTriangle>& Set = Alternate ? AltTriangles : Triangles;
	TArray<INT> Masked;
	ApplyActorMask(MaskName, Set, Masked);

	if (!SearchScratch) SearchScratch = new FNavSearchScratch;
	FNavSearchScratch& S = *SearchScratch;
	const INT N = Set.Num();
	S.Begin(N);
	const DWORD Stamp = S.Stamp;
	FNavSearchScratch::FNode* const Nodes = S.Nodes.data();
	const FNavTriangle* const Links = Set.GetData();
	// Corners, flags and centroids are the first set's, whichever set links the triangles.
	const FNavTriangle* const Shape = Triangles.GetData();
	const FVector* const Points = Vertices.GetData();
	const FVector GoalCentroid = Shape[Goal].Centroid;
	const UBOOL Weighed = TriangleCostClass.Num() > 0;
	const UBOOL Threatened = ThreatTriangles.Num() > 0;
	DWORD Order = 0;

	{
		FNavSearchScratch::FNode& First = Nodes[Start];
		First.Stamp = Stamp;
		First.Cost = 0.f;
		First.Estimate = GetCenterDistance(Start, Goal);
		First.Parent = -1;
		First.HeapAt = -1;
		First.Entry = Links[Start].Centroid;
		S.Open(Start, ClassOf(TriangleCostClass, Start), First.Cost + First.Estimate, Order++);
	}
	while (!S.Heap.empty())
	{
		const INT At = S.Take();
		if (At == Goal)
		{
			if (Corridor)
			{
				INT Length = 0;
				for (INT t = At; t >= 0; t = Nodes[t].Parent) ++Length;
				Corridor->Reset();
				Corridor->Add(Length);
				INT* Out = Corridor->GetData() + Length;
				for (INT t = At; t >= 0; t = Nodes[t].Parent) *--Out = t;
			}
			break;
		}
		const FVector Entry = Nodes[At].Entry;
		const FLOAT Cost = Nodes[At].Cost;
		const FNavTriangle& From = Shape[At];
		const FVector* const PA[3] = {&Points[From.V[0]], &Points[From.V[1]], &Points[From.V[2]]};
		const FCornersEach Corners = appCornersEach(*PA[0], *PA[1], *PA[2]);
		const INT Class = Weighed ? ClassOf(TriangleCostClass, At) : 0;
		INT Exempt = -1; // asked of the searcher once, when a step's flags first need it
		for (INT k = 0; k < 3; ++k)
		{
			const INT M = Links[At].N[k];
			if (M < 0 || M >= N || !Links[M].bEnabled) continue;
			FNavSearchScratch::FNode& X = Nodes[M];
			// Steps cost nothing or more: a triangle known no dearer than this
			// one cannot be made cheaper from here, so its step is never weighed.
			const UBOOL Known = X.Stamp == Stamp;
			if (Known && X.Cost <= Cost) continue;
			const FNavTriangle& Into = Shape[M];
			const DWORD Bits = appCornerMatches(Corners, appCornersLaned(Points[Into.V[0]], Points[Into.V[1]], Points[Into.V[2]]));
			FVector Crossing = Entry;
			FLOAT Step = 0.f;
			// Triangles linked without a shared edge cross for nothing, where they stand.
			if (appIsSharedEdge(Bits))
			{
				Crossing = (*PA[appFirstMatchCorner(Bits)] + *PA[appSecondMatchCorner(Bits)]) * 0.5f;
				if (Exempt < 0 && FlagsWeigh(From.Flags, Into.Flags)) Exempt = Searcher && Searcher->IsExemptTriangle(At) ? 1 : 0;
				Step = WeighFlags((Entry - Crossing).Size(), From.Flags, Into.Flags, Exempt == 1);
				if (Weighed)
				{
					FLOAT Spread = 0.f;
					if (Class == 2 && Threatened)
					{
						if (S.SpreadStamp[M] != Stamp)
						{
							S.SpreadStamp[M] = Stamp;
							S.Spread[M] = ThreatSpread(*this, M);
						}
						Spread = S.Spread[M];
					}
					Step = WeighClass(Step, Class, Spread);
				}
			}
			// A damaged mesh can give a crossing no number or a negative one: the
			// first is no way through, the second costs nothing, so a loop of
			// crossings can never keep making a known triangle cheaper.
			if (Step != Step) continue;
			if (Step < 0.f) Step = 0.f;
			const FLOAT NewCost = Cost + Step;
			if (Known)
			{
				if (X.Cost <= NewCost) continue;
				// A cheaper way into a known triangle reopens it.
			}
			else
			{
				X.Stamp = Stamp;
				X.HeapAt = -1;
				X.Estimate = (Into.Centroid - GoalCentroid).Size();
			}
			X.Parent = At;
			X.Cost = NewCost;
			X.Entry = Crossing;
			S.Open(M, Weighed ? ClassOf(TriangleCostClass, M) : 0, X.Cost + X.Estimate, Order++);
		}
	}
	for (INT i = 0; i < Masked.Num(); ++i) Set(Masked(i)).bEnabled = 1;
	return Masked.Num();
}
