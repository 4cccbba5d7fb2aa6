// The bounding tree's nodes, queries, result merging and stored node form.
#include "engine/Level/BoundingTree.h"
#include "BoundingTreeNode.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"

#include <algorithm>
#include <cmath>

namespace
{
	// Sizes of the stored form's nodes, which budgets and memory figures use.
	constexpr INT NODE_BYTES = 12;
}

// A node owns its children, so deleting the root frees the whole tree. Deleting null does nothing,
// which lets leaves and half-read parents go the same way.
FAABTNode::~FAABTNode()
{
	delete Left;
	delete Right;
}

// The two boxes are not treated alike. With A from 0 to 10, a B from 10 to 20 meets it in the
// plane at 10, but a B from -5 to 0 doesn't. The outputs are written only when the boxes meet.
UBOOL appIntersectBoxes(const FVector& AMin, const FVector& AMax, const FVector& BMin, const FVector& BMax, FVector& OutMin, FVector& OutMax)
{
	for (INT A = 0; A < 3; ++A)
		if (BMin[A] > AMax[A] || BMax[A] <= AMin[A]) return 0;
	OutMin = FVector(std::max(AMin.X, BMin.X), std::max(AMin.Y, BMin.Y), std::max(AMin.Z, BMin.Z));
	OutMax = FVector(std::min(AMax.X, BMax.X), std::min(AMax.Y, BMax.Y), std::min(AMax.Z, BMax.Z));
	return 1;
}

// Returns 0 for a miss, 1 for a segment wholly inside and 2 for one that was clipped. The ends are
// changed in place and may already have moved when a later face answers 0, so callers that need
// the originals pass copies.
INT appClipSegmentToBox(FVector& P0, FVector& P1, const FVector& Min, const FVector& Max)
{
	UBOOL AnyOutside = 0;
	for (INT A = 0; A < 3; ++A)
	{
		const UBOOL Below0 = P0[A] < Min[A], Below1 = P1[A] < Min[A];
		const UBOOL Above0 = P0[A] > Max[A], Above1 = P1[A] > Max[A];
		if ((Below0 && Below1) || (Above0 && Above1)) return 0;
		AnyOutside |= Below0 || Below1 || Above0 || Above1;
	}
	if (!AnyOutside) return 1;
	for (INT A = 0; A < 3; ++A)
		for (const FLOAT Sign : {-1.f, 1.f})
		{
			const FLOAT Face = Sign < 0.f ? Min[A] : Max[A];
			// Distances to the face, positive outside; the sign lets one formula serve the low and
			// the high face.
			const FLOAT C0 = (P0[A] - Face) * Sign, C1 = (P1[A] - Face) * Sign;
			// Earlier clipping can bring this about. In a box from 0 to 10, the segment (-4,8) to
			// (4,16) is first cut at X 0 to start at (0,12); both ends are then above Y 10 and it
			// misses the corner.
			if (C0 > 0.f && C1 > 0.f) return 0;
			if ((C0 <= 0.f) == (C1 <= 0.f)) continue;
			FVector& Out = C0 > 0.f ? P0 : P1;
			const FVector& In = C0 > 0.f ? P1 : P0;
			const FLOAT CIn = std::fabs(C0 > 0.f ? C1 : C0), COut = std::fabs(C0 > 0.f ? C0 : C1);
			// Moves the outer end to the crossing: an inner distance of 3 and an outer one of 1
			// put it 3/4 of the way out. The outer distance is above zero, so the sum can't be
			// zero.
			Out = In + (Out - In) * (CIn / (CIn + COut));
			// The moved point lies on the face exactly.
			Out[A] = Face;
		}
	return 2;
}

AABT::~AABT()
{
	DeleteRoot();
}

// Leaves and results hold numbers into Objects, so they go together with it. The objects
// themselves are not deleted and stay with whoever made them.
void AABT::ClearObjects()
{
	DeleteRoot();
	Objects.Empty();
	QueryResults.Empty();
}

void AABT::DeleteRoot()
{
	delete Root;
	Root = nullptr;
}

// Takes ownership of the new root. It must not be the current one, which is deleted first.
void AABT::SetRoot(FAABTNode* NewRoot)
{
	DeleteRoot();
	Root = NewRoot;
}

// Puts each non-null object in one leaf, in the ascending order that MergeLeaf relies on.
void AABT::BuildSingleLeaf()
{
	DeleteRoot();
	FAABTNode* Leaf = new FAABTNode;
	Leaf->Kind = NODE_Leaf;
	for (INT i = 0; i < Objects.Num(); ++i)
		if (Objects(i)) Leaf->Objects.AddItem(i);
	Root = Leaf;
}

// Results 1, 4, 7 merged with a leaf of 4, 5 become 1, 4, 5, 7. A leaf out of order or with
// repeats would break this, hence SortLeaves after loading.
void AABT::MergeLeaf(const TArray<INT>& Leaf)
{
	// Both lists are ascending: a linear merge keeps the results ascending and
	// lists an object held by several leaves once.
	MergeBuffer.Empty(QueryResults.Num() + Leaf.Num());
	INT I = 0, J = 0;
	while (I < QueryResults.Num() && J < Leaf.Num())
	{
		const INT A = QueryResults(I), B = Leaf(J);
		if (A < B) { MergeBuffer.AddItem(A); ++I; }
		else if (B < A) { MergeBuffer.AddItem(B); ++J; }
		else { MergeBuffer.AddItem(A); ++I; ++J; }
	}
	for (; I < QueryResults.Num(); ++I) MergeBuffer.AddItem(QueryResults(I));
	for (; J < Leaf.Num(); ++J) MergeBuffer.AddItem(Leaf(J));
	// Swapping saves copying the merged list back.
	QueryResults.SwapWith(MergeBuffer);
}

namespace
{
	void NodeBoxQuery(AABT& Tree, const FAABTNode* Node, const FVector& Min, const FVector& Max)
	{
		while (Node)
		{
			if (Node->Kind == AABT::NODE_Leaf)
			{
				Tree.MergeLeaf(Node->Objects);
				return;
			}
			const INT A = Node->AxisIndex();
			// The plane itself belongs to the right side. With a split at 5, a box from 2 to 5
			// visits both children and one from 5 to 8 only the right.
			const UBOOL bLeft = Node->Left && Min[A] < Node->Split;
			const UBOOL bRight = Node->Right && Max[A] >= Node->Split;
			if (bLeft && bRight) NodeBoxQuery(Tree, Node->Left, Min, Max);
			// When both sides are met the left was handled by recursion, and the loop goes on with
			// the right.
			Node = bRight ? Node->Right : bLeft ? Node->Left : nullptr;
		}
	}

	void NodeLineQuery(AABT& Tree, const FAABTNode* Node, const FVector& P0, const FVector& P1)
	{
		if (!Node) return;
		if (Node->Kind == AABT::NODE_Leaf)
		{
			Tree.MergeLeaf(Node->Objects);
			return;
		}
		const INT A = Node->AxisIndex();
		const FLOAT D0 = P0[A] - Node->Split, D1 = P1[A] - Node->Split;
		if ((D0 < 0.f) != (D1 < 0.f))
		{
			// One distance is below zero and the other is not, so the divisor is positive. With a
			// split at 10, ends at 4 and 16 give 6 / 12, and the halves go to their own sides.
			const FLOAT T = std::fabs(D0) / (std::fabs(D0) + std::fabs(D1));
			FVector M = P0 + (P1 - P0) * T;
			// The crossing lies on the plane, whatever the rounding did.
			M[A] = Node->Split;
			const FAABTNode* First = D0 < 0.f ? Node->Left : Node->Right;
			const FAABTNode* Second = D0 < 0.f ? Node->Right : Node->Left;
			NodeLineQuery(Tree, First, P0, M);
			NodeLineQuery(Tree, Second, M, P1);
		}
		else if (D0 < 0.f)
			NodeLineQuery(Tree, Node->Left, P0, P1);
		else
			// A segment on the plane counts as the right side.
			NodeLineQuery(Tree, Node->Right, P0, P1);
	}
}

// A result of 1 means that reached leaves hold candidates, not that their boxes meet the query;
// the caller tests those. The results last until the next query.
UBOOL AABT::BoxQuery(const FVector& Min, const FVector& Max)
{
	QueryResults.Empty(QueryResults.Max());
	FVector ClipMin, ClipMax;
	if (Root && appIntersectBoxes(BoundsMin, BoundsMax, Min, Max, ClipMin, ClipMax)) NodeBoxQuery(*this, Root, ClipMin, ClipMax);
	return Root && QueryResults.Num() > 0;
}

UBOOL AABT::LineQuery(const FVector& P0, const FVector& P1)
{
	QueryResults.Empty(QueryResults.Max());
	if (!Root) return 0;
	// Clipping moves the ends, so it works on copies.
	FVector A = P0, B = P1;
	if (appClipSegmentToBox(A, B, BoundsMin, BoundsMax)) NodeLineQuery(*this, Root, A, B);
	return QueryResults.Num() > 0;
}

namespace
{
	INT NodeMemory(const FAABTNode* Node)
	{
		if (!Node) return 0;
		// Measured in the stored form: a leaf with 5 objects counts 12 + 20 = 32 bytes.
		if (Node->Kind == AABT::NODE_Leaf) return NODE_BYTES + 4 * Node->Objects.Num();
		return NODE_BYTES + NodeMemory(Node->Left) + NodeMemory(Node->Right);
	}
	INT NodeCount(const FAABTNode* Node)
	{
		return Node ? 1 + NodeCount(Node->Left) + NodeCount(Node->Right) : 0;
	}
}

INT AABT::GetMemorySize() const
{
	// Takes the reserved slots of the object list, not just the used ones.
	INT Total = 4 * Objects.Max() + 64 + NodeMemory(Root);
	for (INT i = 0; i < Objects.Num(); ++i)
		if (Objects(i)) Total += Objects(i)->GetSize();
	return Total;
}

INT AABT::CountNodes() const
{
	return NodeCount(Root);
}

namespace
{
	// Null can mean a stored null, an unknown kind or a failure, so the caller has to ask the
	// archive for errors.
	FAABTNode* ReadNode(FArchive& Ar, const TArray<AABTObject*>& Objects, INT Depth)
	{
		BYTE Kind = 0;
		Ar << Kind;
		if (Ar.IsError()) return nullptr;
		if (Kind == AABT::NODE_ParentX || Kind == AABT::NODE_ParentY || Kind == AABT::NODE_ParentZ)
		{
			// Bounds the recursion, so damaged data can't nest parents without end.
			if (Depth >= AABT::MAX_DEPTH)
			{
				Ar.SetError();
				return nullptr;
			}
			FAABTNode* Node = new FAABTNode;
			Node->Kind = Kind;
			Ar << Node->Split;
			// Left comes before right, as WriteNode stores them. After an error the node is still
			// returned, so that the caller can delete what was read.
			Node->Left = ReadNode(Ar, Objects, Depth + 1);
			Node->Right = ReadNode(Ar, Objects, Depth + 1);
			return Node;
		}
		if (Kind != AABT::NODE_Leaf) return nullptr;
		INT Count = 0;
		appSerializeCompactIndex(Ar, Count);
		if (!Ar.CheckLoadCount(Count, 4)) return nullptr;
		FAABTNode* Leaf = new FAABTNode;
		Leaf->Kind = AABT::NODE_Leaf;
		for (INT i = 0; i < Count && !Ar.IsError(); ++i)
		{
			INT Index = 0;
			Ar << Index;
			// -1 is accepted as a null reference and skipped; a number below it or past the list
			// fails the load.
			if (Index < -1 || Index >= Objects.Num()) Ar.SetError();
			// Null references (and entries whose kind had no class) stay out of the results.
			else if (Index >= 0 && Objects(Index)) Leaf->Objects.AddItem(Index);
		}
		return Leaf;
	}

	void WriteNode(FArchive& Ar, FAABTNode* Node)
	{
		// A missing child still writes its kind byte, which keeps the reader in step.
		BYTE Kind = Node ? Node->Kind : static_cast<BYTE>(AABT::NODE_Null);
		Ar << Kind;
		if (!Node) return;
		if (Node->Kind != AABT::NODE_Leaf)
		{
			Ar << Node->Split;
			WriteNode(Ar, Node->Left);
			WriteNode(Ar, Node->Right);
			return;
		}
		INT Count = Node->Objects.Num();
		appSerializeCompactIndex(Ar, Count);
		for (INT i = 0; i < Count; ++i) Ar << Node->Objects(i);
	}

	void SortLeaves(FAABTNode* Node)
	{
		if (!Node) return;
		if (Node->Kind == AABT::NODE_Leaf)
		{
			std::sort(Node->Objects.GetData(), Node->Objects.GetData() + Node->Objects.Num());
			// A stored leaf may name an object twice; the merge expects each once.
			INT Out = 0;
			// Out marks the end of the kept entries: 3, 3, 5 becomes 3, 5 and the tail is cut off.
			for (INT i = 0; i < Node->Objects.Num(); ++i)
				if (Out == 0 || Node->Objects(Out - 1) != Node->Objects(i)) Node->Objects(Out++) = Node->Objects(i);
			if (Node->Objects.Num() > Out) Node->Objects.Remove(Out, Node->Objects.Num() - Out);
			return;
		}
		SortLeaves(Node->Left);
		SortLeaves(Node->Right);
	}
}

// For loading, the objects must be set beforehand, and the bounds are the caller's to restore. A
// failed load leaves no root, so queries find nothing.
void AABT::SerializeNodes(FArchive& Ar)
{
	if (!Ar.IsLoading())
	{
		WriteNode(Ar, Root);
		return;
	}
	DeleteRoot();
	FAABTNode* Loaded = ReadNode(Ar, Objects, 0);
	if (Ar.IsError())
	{
		delete Loaded;
		return;
	}
	SortLeaves(Loaded);
	Root = Loaded;
}
