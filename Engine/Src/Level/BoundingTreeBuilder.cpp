// The bounding tree's builder: deepens a tree of build nodes one level per
// pass until the leaves are small, the depth limit or the memory budget is
// reached or a pass adds nothing, choosing each split plane by sweeping the
// objects' extents along every usable axis; then converts it into the
// tree's nodes.
#include "engine/Level/BoundingTree.h"
#include "BoundingTreeNode.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

	// A node is a leaf while it holds NodeObjects; splitting it releases the list, and from then
	// on SplitAxis, SplitPos and the children describe it. A side that no object reaches stays
	// null.
	struct FBuildNode
	{
		FVector BoxMin, BoxMax;
		// Present while the node is a leaf.
		std::unique_ptr<std::vector<INT>> NodeObjects;
		std::unique_ptr<FBuildNode> LeftChild, RightChild;
		FLOAT SplitPos = 0.f;
		INT SplitAxis = 0;
	};

	// A possible split plane with the number of objects counted there. Several candidates may
	// share a position with different counts, since the sweep records the state before, during and
	// after the events at that point.
	struct FCandidate
	{
		FLOAT Position;
		INT Count;
	};

	// EVENT_Flat stands for an object with no thickness on the swept axis. Its start and end would
	// fall on the same position and cancel out in the running count, so it is counted apart.
	enum ESweepEvent { EVENT_Start = 1, EVENT_End = 2, EVENT_Flat = 3 };
	struct FSweepEvent
	{
		FLOAT Position;
		INT Type;
	};

	class FBuilder
	{
	public:
		// Only a reference is kept, so the tree has to outlive the builder.
		FBuilder(const AABT& InTree) : Tree(InTree) {}

		const AABT& Tree;
		// BuildWith raises this by one after each pass, which is what makes the next SplitNode
		// call reach one level deeper.
		INT DepthLimit = 1;
		INT MinLeafObjects = 2;
		// An axis is split only where the cell is longer than this. It is also the distance from
		// the cell's face at which a fallback plane is put.
		FLOAT MinSplitExtent = 10.f;
		FLOAT EdgeMargin = 1.f;
		FLOAT AxisWeight = 1.f, CentreWeight = 1.f, BalanceWeight = 1.f;
		UBOOL AxisDisabled[3] = {0, 0, 0};
		// CollectStats adds to these without clearing them, so they have to be reset before each
		// pass.
		INT Leaves = 0, References = 0, Parents[3] = {0, 0, 0}, LargestLeaf = 0;

		void SplitNode(FBuildNode& Node, INT Depth);
		void CollectStats(const FBuildNode& Node);
		FAABTNode* ConvertNode(const FBuildNode& Node) const;

	private:
		std::vector<FCandidate> MakeCandidates(const FBuildNode& Node, INT A) const;
		UBOOL FindBestSplit(const std::vector<FCandidate>& Candidates, const FBuildNode& Node, INT A, FLOAT& Score, FLOAT& Position) const;
		UBOOL HasDropNearMin(const std::vector<FCandidate>& Candidates, const FBuildNode& Node, INT A) const;
		UBOOL HasDropNearMax(const std::vector<FCandidate>& Candidates, const FBuildNode& Node, INT A) const;
	};

	// Sweeps the objects' extents along axis A and returns candidates in ascending position.
	// Extents 0 to 4 and 2 to 6 give the counts 0, 1 at 0, then 1, 2 at 2, then 2, 1, 1 at 4 and
	// 1, 0, 0 at 6.
	std::vector<FCandidate> FBuilder::MakeCandidates(const FBuildNode& Node, INT A) const
	{
		std::vector<FSweepEvent> Events;
		for (const INT Index : *Node.NodeObjects)
		{
			FVector Min, Max;
			if (!Tree.Object(Index)->IntersectBox(Min, Max, Node.BoxMin, Node.BoxMax)) continue;
			const FLOAT Lo = Min[A], Hi = Max[A];
			if (Lo == Hi) Events.push_back({Lo, EVENT_Flat});
			else
			{
				Events.push_back({Lo, EVENT_Start});
				Events.push_back({Hi, EVENT_End});
			}
		}
		// Stable, so that the sweep's groups come out the same on every run.
		std::stable_sort(Events.begin(), Events.end(), [](const FSweepEvent& L, const FSweepEvent& R) { return L.Position < R.Position; });
		std::vector<FCandidate> Candidates;
		INT Open = 0;
		for (size_t i = 0; i < Events.size();)
		{
			const FLOAT P = Events[i].Position;
			INT Starts = 0, Ends = 0, Flats = 0;
			// Events at exactly the same position are handled as one group, whatever their types,
			// so their order within the group does not affect the counts.
			for (; i < Events.size() && Events[i].Position == P; ++i)
				(Events[i].Type == EVENT_Start ? Starts : Events[i].Type == EVENT_End ? Ends : Flats) += 1;
			Candidates.push_back({P, Open});
			// Ends are taken off before starts are added, which records the lowest count a plane
			// at P can have when one object stops where another begins.
			if (Ends > 0) Candidates.push_back({P, Open - Ends});
			Open += Starts - Ends;
			if (Flats > 0) Candidates.push_back({P, Open + Flats});
			Candidates.push_back({P, Open});
		}
		return Candidates;
	}

	// Scores a candidate by its closeness to the cell's middle, 1 there and 0 at the faces, plus
	// the share of the peak count it avoids. In a cell from 0 to 100 with a peak of 4 and unit
	// weights, a plane at 40 with count 1 scores 0.8 + 0.75 = 1.55. Score and Position stay
	// untouched when nothing qualifies.
	UBOOL FBuilder::FindBestSplit(const std::vector<FCandidate>& Candidates, const FBuildNode& Node, INT A, FLOAT& Score, FLOAT& Position) const
	{
		INT MaxCount = 0;
		for (const FCandidate& C : Candidates) MaxCount = std::max(MaxCount, C.Count);
		const FLOAT Half = (Node.BoxMax[A] - Node.BoxMin[A]) * 0.5f;
		const FLOAT Mid = Node.BoxMin[A] + Half;
		FLOAT Best = 0.f;
		UBOOL bFound = 0;
		for (const FCandidate& C : Candidates)
		{
			// With no object open anywhere the balance term has nothing to weigh.
			const FLOAT Balance = MaxCount > 0 ? static_cast<FLOAT>(MaxCount - C.Count) / static_cast<FLOAT>(MaxCount) : 0.f;
			const FLOAT S = (Half - std::fabs(C.Position - Mid)) / Half * CentreWeight + Balance * BalanceWeight;
			// Best starts at zero and the test is strict, so a candidate needs a positive score
			// and the first of equals wins. Planes within EdgeMargin of a face are refused, as
			// they would cut off a sliver.
			if (S > Best && C.Position > Node.BoxMin[A] + EdgeMargin && C.Position < Node.BoxMax[A] - EdgeMargin)
			{
				Best = S;
				Position = C.Position;
				bFound = 1;
			}
		}
		if (bFound) Score = Best;
		return bFound;
	}

	// Tells whether the count rises and then falls again within EdgeMargin of the lower face, the
	// sign of objects lying against that face. Counts 0, 3, 1 return 1, while 0, 1, 3 return 0.
	UBOOL FBuilder::HasDropNearMin(const std::vector<FCandidate>& Candidates, const FBuildNode& Node, INT A) const
	{
		INT Peak = 0;
		UBOOL bRise = 0;
		for (size_t i = 0; i < Candidates.size() && Candidates[i].Position <= Node.BoxMin[A] + EdgeMargin; ++i)
		{
			if (bRise && Candidates[i].Count < Peak) return 1;
			if (Candidates[i].Count > Peak)
			{
				Peak = Candidates[i].Count;
				bRise = 1;
			}
		}
		return 0;
	}

	UBOOL FBuilder::HasDropNearMax(const std::vector<FCandidate>& Candidates, const FBuildNode& Node, INT A) const
	{
		INT Peak = 0;
		UBOOL bRise = 0;
		// The index is tested before it is lowered, so the walk runs from the last candidate down
		// to index 0 and an empty list ends at once.
		for (size_t i = Candidates.size(); i-- > 0 && Candidates[i].Position >= Node.BoxMax[A] - EdgeMargin;)
		{
			if (bRise && Candidates[i].Count < Peak) return 1;
			if (Candidates[i].Count > Peak)
			{
				Peak = Candidates[i].Count;
				bRise = 1;
			}
		}
		return 0;
	}

	// Walks down to the present leaves and splits those that are too full. Depth is raised on
	// entry, so the root counts as 1; with DepthLimit 1 the root is split and its children, at
	// depth 2, are left as they are.
	void FBuilder::SplitNode(FBuildNode& Node, INT Depth)
	{
		++Depth;
		if (!Node.NodeObjects)
		{
			if (Node.LeftChild) SplitNode(*Node.LeftChild, Depth);
			if (Node.RightChild) SplitNode(*Node.RightChild, Depth);
			return;
		}
		if (static_cast<INT>(Node.NodeObjects->size()) <= MinLeafObjects || Depth > DepthLimit) return;

		const FVector Extent = Node.BoxMax - Node.BoxMin;
		const FLOAT Largest = std::max({0.f, Extent.X, Extent.Y, Extent.Z});
		FLOAT Score[3], Position[3] = {0.f, 0.f, 0.f};
		for (INT A = 0; A < 3; ++A)
		{
			const FLOAT E = Extent[A];
			// Longer axes are favoured: in a cell whose longest side is 100, a side of 50 starts
			// with half of AxisWeight.
			Score[A] = E / Largest * AxisWeight;
			if (E <= MinSplitExtent || AxisDisabled[A])
			{
				// The value -1 marks an axis without a usable plane, and the check after the loop
				// compares with exactly this value.
				Score[A] = -1.f;
				continue;
			}
			const std::vector<FCandidate> Candidates = MakeCandidates(Node, A);
			FLOAT SplitScore = 0.f;
			if (FindBestSplit(Candidates, Node, A, SplitScore, Position[A])) Score[A] += SplitScore;
			else if (E > 2.f * MinSplitExtent && HasDropNearMin(Candidates, Node, A))
			{
				// No candidate qualified, but objects crowd against the lower face, so a plane is
				// set MinSplitExtent away to separate them from the empty rest. With 10 and a cell
				// from 0 to 100 it lies at 10, or at 90 for the upper face. The doubled extent
				// test keeps the remainder longer than MinSplitExtent.
				Score[A] += 0.5f;
				Position[A] = Node.BoxMin[A] + MinSplitExtent;
			}
			else if (E > 2.f * MinSplitExtent && HasDropNearMax(Candidates, Node, A))
			{
				Score[A] += 0.5f;
				Position[A] = Node.BoxMax[A] - MinSplitExtent;
			}
			else
				Score[A] = -1.f;
		}
		// The node stays a leaf and keeps its list. If this happens throughout a pass, the size
		// estimate does not change and BuildWith stops.
		if (Score[0] == -1.f && Score[1] == -1.f && Score[2] == -1.f) return;
		INT Best = 0;
		for (INT A = 1; A < 3; ++A)
			if (Score[A] > Score[Best]) Best = A;
		Node.SplitAxis = Best;
		Node.SplitPos = Position[Best];

		for (INT Side = 0; Side < 2; ++Side)
		{
			std::unique_ptr<FBuildNode> Child = std::make_unique<FBuildNode>();
			Child->BoxMin = Node.BoxMin;
			Child->BoxMax = Node.BoxMax;
			(Side == 0 ? Child->BoxMax : Child->BoxMin)[Best] = Node.SplitPos;
			for (const INT Index : *Node.NodeObjects)
			{
				FVector Min, Max;
				if (!Tree.Object(Index)->IntersectBox(Min, Max, Child->BoxMin, Child->BoxMax)) continue;
				// An object crossing the plane can go to both children, so references may
				// outnumber objects. One lying flat on the plane fails the strict lower test and
				// goes to the upper side alone.
				const UBOOL bTake = Side == 0 ? Min[Best] < Node.SplitPos : Max[Best] >= Node.SplitPos;
				if (!bTake) continue;
				if (!Child->NodeObjects) Child->NodeObjects = std::make_unique<std::vector<INT>>();
				Child->NodeObjects->push_back(Index);
			}
			if (!Child->NodeObjects) continue;
			SplitNode(*Child, Depth);
			(Side == 0 ? Node.LeftChild : Node.RightChild) = std::move(Child);
		}
		// Released only now because both sides read the list above. The null pointer is also what
		// tells later passes that this is an inner node.
		Node.NodeObjects.reset();
	}

	void FBuilder::CollectStats(const FBuildNode& Node)
	{
		if (Node.NodeObjects)
		{
			const INT Count = static_cast<INT>(Node.NodeObjects->size());
			++Leaves;
			References += Count;
			LargestLeaf = std::max(LargestLeaf, Count);
			return;
		}
		++Parents[Node.SplitAxis];
		if (Node.LeftChild) CollectStats(*Node.LeftChild);
		if (Node.RightChild) CollectStats(*Node.RightChild);
	}

	// Copies the build nodes recursively into newly allocated tree nodes, keeping missing children
	// as null. The caller takes over the result, which BuildWith hands to SetRoot.
	FAABTNode* FBuilder::ConvertNode(const FBuildNode& Node) const
	{
		FAABTNode* Out = new FAABTNode;
		if (Node.NodeObjects)
		{
			Out->Kind = AABT::NODE_Leaf;
			Out->Objects.Empty(static_cast<INT>(Node.NodeObjects->size()));
			for (const INT Index : *Node.NodeObjects) Out->Objects.AddItem(Index);
			std::sort(Out->Objects.GetData(), Out->Objects.GetData() + Out->Objects.Num());
			return Out;
		}
		Out->Kind = FAABTNode::KindOfAxis(Node.SplitAxis);
		Out->Split = Node.SplitPos;
		Out->Left = Node.LeftChild ? ConvertNode(*Node.LeftChild) : nullptr;
		Out->Right = Node.RightChild ? ConvertNode(*Node.RightChild) : nullptr;
		return Out;
	}
}

void AABT::Build()
{
	DeleteRoot();
	double Total = 0.0;
	for (INT i = 0; i < Objects.Num(); ++i)
		if (Objects(i)) Total += Objects(i)->GetSize();
	// Capped at the largest INT so that the conversion below cannot overflow. A budget of zero or
	// less skips the passes and leaves one leaf with all usable objects.
	const double Budget = std::min(Total * BudgetFactor, 2147483647.0);
	BuildWith(Budget > 0.0 ? static_cast<INT>(Budget) : 0, 100, 2, 0, 0, 0, SplitScale, 1.f, 1.f, 1.f);
}

void AABT::BuildWith(INT MaxBytes, INT MaxPasses, INT MinLeafObjects, UBOOL bDisableX, UBOOL bDisableY, UBOOL bDisableZ, FLOAT Scale,
	FLOAT AxisWeight, FLOAT CentreWeight, FLOAT BalanceWeight)
{
	DeleteRoot();
	FBuilder Builder(*this);
	Builder.MinLeafObjects = MinLeafObjects;
	Builder.MinSplitExtent = 0.1f * Scale;
	// A Scale of 100 gives a MinSplitExtent of 10 and an EdgeMargin of 1; the floor of 0.01 keeps
	// a margin even for tiny scales.
	Builder.EdgeMargin = std::max(0.01f * Scale, 0.01f);
	Builder.AxisWeight = AxisWeight;
	Builder.CentreWeight = CentreWeight;
	Builder.BalanceWeight = BalanceWeight;
	Builder.AxisDisabled[0] = bDisableX;
	Builder.AxisDisabled[1] = bDisableY;
	Builder.AxisDisabled[2] = bDisableZ;

	FBuildNode RootNode;
	RootNode.NodeObjects = std::make_unique<std::vector<INT>>();
	FVector Min(1e20f, 1e20f, 1e20f), Max(-1e20f, -1e20f, -1e20f);
	for (INT i = 0; i < Objects.Num(); ++i)
	{
		if (!Objects(i)) continue;
		FVector ObjectMin, ObjectMax;
		Objects(i)->GetBounds(ObjectMin, ObjectMax);
		// An object without a sane extent would stretch every cell to infinity.
		if (!std::isfinite(ObjectMin.X + ObjectMin.Y + ObjectMin.Z + ObjectMax.X + ObjectMax.Y + ObjectMax.Z)) continue;
		Min = FVector(std::min(Min.X, ObjectMin.X), std::min(Min.Y, ObjectMin.Y), std::min(Min.Z, ObjectMin.Z));
		Max = FVector(std::max(Max.X, ObjectMax.X), std::max(Max.Y, ObjectMax.Y), std::max(Max.Z, ObjectMax.Z));
		// The index into Objects is stored, not a running number, so skipped entries do not shift
		// the others.
		RootNode.NodeObjects->push_back(i);
	}
	if (RootNode.NodeObjects->empty()) return;
	// Gives a flat set of objects some thickness on that axis. The widened maximum also ends up in
	// BoundsMax.
	for (INT A = 0; A < 3; ++A)
		if (Max[A] <= Min[A]) Max[A] = Min[A] + Builder.MinSplitExtent;
	RootNode.BoxMin = Min;
	RootNode.BoxMax = Max;

	// Nesting beyond the tree's limit would not load back.
	const INT Passes = std::min(MaxPasses, static_cast<INT>(MAX_DEPTH));
	// Previous starts at a value the estimate cannot have, and LargestLeaf at a huge one, so that
	// the loop's conditions let the first pass run.
	INT SizeEstimate = 0, Previous = -1;
	Builder.LargestLeaf = 10000000;
	Builder.DepthLimit = 1;
	if (MaxBytes > 0)
		while (Builder.LargestLeaf > MinLeafObjects && Builder.DepthLimit <= Passes && SizeEstimate != Previous)
		{
			Previous = SizeEstimate;
			Builder.Leaves = Builder.References = 0;
			Builder.Parents[0] = Builder.Parents[1] = Builder.Parents[2] = 0;
			Builder.LargestLeaf = -1000000;
			// Works on the same root in each pass, so earlier splits are kept and only leaves are
			// divided further.
			Builder.SplitNode(RootNode, 0);
			Builder.CollectStats(RootNode);
			// One parent with two leaves holding five references between them comes to 16 + 24 +
			// 12 + 20 = 72.
			SizeEstimate = 16 * (Builder.Parents[0] + Builder.Parents[1] + Builder.Parents[2]) + 12 * Builder.Leaves + 12 + 4 * Builder.References;
			Builder.DepthLimit += 1;
			// The budget is checked after the pass, so the finished tree can exceed it by what the
			// last level added.
			if (SizeEstimate >= MaxBytes) break;
		}
	SetRoot(Builder.ConvertNode(RootNode));
	BoundsMin = Min;
	BoundsMax = Max;
}
