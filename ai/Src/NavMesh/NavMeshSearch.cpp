// The path search over the navigation mesh: an A* over the triangle graph
// whose steps cost the distance between crossed edge midpoints, weighted by
// the triangles' flags and by per-triangle classes of the search's mode.
// Every order (neighbours, open-list insertion, list scans) is fixed, so two
// machines in a co-op session find the same corridor.
#include "ai/NavMesh/NavMesh.h"

#include "core/Base/Malloc.h"

#include <new>
#include <vector>

struct AStarSearchNode
{
	INT Triangle = 0;
	FLOAT Cost = 0.f;
	FLOAT Estimate = 0.f;
	AStarSearchNode* Parent = nullptr;
	FVector EntryPoint{0.f, 0.f, 0.f};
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

	INT IndexIn(const TArray<AStarSearchNode*>& List, const AStarSearchNode* Node)
	{
		for (INT i = 0; i < List.Num(); ++i)
			if (List(i) == Node) return i;
		return -1;
	}

	// Before the first node that the new one may precede: a lower class always
	// goes first; at equal totals the newer node does. The open list stays
	// sorted by (class, total), so that node is found by halving.
	void InsertOpen(TArray<AStarSearchNode*>& Open, AStarSearchNode* Node, const TArray<INT>& Classes)
	{
		const FLOAT Total = Node->Cost + Node->Estimate;
		const INT Class = ClassOf(Classes, Node->Triangle);
		auto Precedes = [&](const AStarSearchNode* Q) {
			const FLOAT QTotal = Q->Cost + Q->Estimate;
			if (Classes.Num() == 0) return QTotal >= Total;
			const INT QClass = ClassOf(Classes, Q->Triangle);
			return Class < QClass || (Class == QClass && QTotal >= Total);
		};
		INT Low = 0, High = Open.Num();
		while (Low < High)
		{
			const INT Mid = Low + (High - Low) / 2;
			if (Precedes(Open(Mid))) High = Mid;
			else Low = Mid + 1;
		}
		Open.Insert(Low);
		Open(Low) = Node;
	}

	UBOOL HasFlaggedEdgeRecord(const TArray<INT>& Edges, INT A, INT B)
	{
		for (INT e = 0; e + 2 < Edges.Num(); e += 3)
			if (((Edges(e) == A && Edges(e + 1) == B) || (Edges(e) == B && Edges(e + 1) == A)) && (Edges(e + 2) & 0x8))
				return 1;
		return 0;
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
	FLOAT D = (Standing - Crossing).Size();
	const INT FA = Triangles(From).Flags, FB = Triangles(Into).Flags;
	const UBOOL Exempt = Searcher && Searcher->IsExemptTriangle(From);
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
	if (TriangleCostClass.Num() == 0) return D;
	FLOAT Spread = 0.f;
	if (ThreatTriangles.Num() > 0)
	{
		for (INT i = 0; i < ThreatTriangles.Num(); ++i) Spread += GetCenterDistance(Into, ThreatTriangles(i));
		Spread /= static_cast<FLOAT>(ThreatTriangles.Num());
		if (Spread >= CLASS2_SCALE) Spread = CLASS2_SCALE;
	}
	switch (ClassOf(TriangleCostClass, From))
	{
	case 0: return D * 0.01f;
	case 1: return D * 0.5f;
	case 2: return D * (CLASS2_SCALE - Spread + 5.f);
	case 3: return D * 10000000.f;
	default: return D;
	}
}

void UENavMesh::PrepareCostClasses(FName MaskName, INT Start, INT Goal, INT Mode, const TArray<INT>* List)
{
	const INT N = Triangles.Num();
	const UBOOL HasList = List && List->Num() > 0;
	auto Zeros = [&] { for (INT t = 0; t < N; ++t) TriangleCostClass.AddItem(0); };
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
	Corridor.Empty();
	TriangleCostClass.Empty();
	ThreatTriangles.Empty();
	const TArray<FNavTriangle>& Set = Alternate ? AltTriangles : Triangles;
	// Triangles from outside the mesh lead nowhere.
	if (Start < 0 || Goal < 0 || Start >= Set.Num() || Goal >= Set.Num() || Set.Num() != Triangles.Num()) return 0;
	PrepareCostClasses(MaskName, Start, Goal, Mode, List);
	const INT Restored = AStarSearch(MaskName, Start, Goal, &Corridor, Alternate, Searcher);
	TriangleCostClass.Empty();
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

void UENavMesh::FreeSearchNodes()
{
	for (AStarSearchNode* Node : SearchNodes)
	{
		Node->~AStarSearchNode();
		appFree(Node);
	}
	SearchNodes.Empty();
}

INT UENavMesh::AStarSearch(FName MaskName, INT Start, INT Goal, TArray<INT>* Corridor, INT Alternate, const FNavSearcher* Searcher)
{
	if (Start == Goal && Corridor) return Corridor->AddItem(Goal);
	TArray<FNavTriangle>& Set = Alternate ? AltTriangles : Triangles;
	TArray<INT> Masked;
	ApplyActorMask(MaskName, Set, Masked);

	auto NewNode = [&](INT Triangle, FLOAT Cost, AStarSearchNode* Parent, const FVector& Entry) {
		void* Memory = appMalloc(sizeof(AStarSearchNode), TEXT("AStarSearchNode"));
		AStarSearchNode* Node = new (Memory) AStarSearchNode;
		Node->Triangle = Triangle;
		Node->Cost = Cost;
		Node->Estimate = GetCenterDistance(Triangle, Goal);
		Node->Parent = Parent;
		Node->EntryPoint = Entry;
		SearchNodes.AddItem(Node);
		return Node;
	};
	auto Finish = [&] {
		FreeSearchNodes();
		for (INT i = 0; i < Masked.Num(); ++i) Set(Masked(i)).bEnabled = 1;
		return Masked.Num();
	};

	// Each triangle has at most one node, open or closed; the closed ones need no order.
	TArray<AStarSearchNode*> Open;
	std::vector<AStarSearchNode*> NodeOf(static_cast<size_t>(Set.Num()), nullptr);
	std::vector<BYTE> IsOpen(static_cast<size_t>(Set.Num()), 0);
	AStarSearchNode* First = NewNode(Start, 0.f, nullptr, Set(Start).Centroid);
	NodeOf[Start] = First;
	IsOpen[Start] = 1;
	Open.AddItem(First);
	while (Open.Num() > 0)
	{
		AStarSearchNode* Node = Open(0);
		Open.Remove(0);
		IsOpen[Node->Triangle] = 0;
		if (Node->Triangle == Goal)
		{
			if (Corridor)
			{
				Corridor->Empty();
				TArray<INT> Reversed;
				for (const AStarSearchNode* At = Node; At; At = At->Parent) Reversed.AddItem(At->Triangle);
				for (INT i = Reversed.Num() - 1; i >= 0; --i) Corridor->AddItem(Reversed(i));
			}
			return Finish();
		}
		for (INT k = 0; k < 3; ++k)
		{
			const INT M = Set(Node->Triangle).N[k];
			if (M < 0 || !Set(M).bEnabled) continue;
			FVector Crossing = Node->EntryPoint;
			// A damaged mesh can give a crossing no number or a negative one: the
			// first is no way through, the second costs nothing, so a loop of
			// crossings can never keep making a known triangle cheaper.
			FLOAT Step = GetCrossingCost(Node->Triangle, M, Node->EntryPoint, Searcher, Crossing);
			if (Step != Step) continue;
			if (Step < 0.f) Step = 0.f;
			const FLOAT NewCost = Node->Cost + Step;
			AStarSearchNode* X = NodeOf[M];
			if (X)
			{
				if (X->Cost <= NewCost) continue;
				// A cheaper way into a known triangle reopens it.
				if (IsOpen[M]) Open.Remove(IndexIn(Open, X));
				X->Parent = Node;
				X->Cost = NewCost;
				X->EntryPoint = Crossing;
				X->Estimate = GetCenterDistance(M, Goal);
			}
			else NodeOf[M] = X = NewNode(M, NewCost, Node, Crossing);
			InsertOpen(Open, X, TriangleCostClass);
			IsOpen[M] = 1;
		}
	}
	return Finish();
}
