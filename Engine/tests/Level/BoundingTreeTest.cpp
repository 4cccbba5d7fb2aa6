// The bounding tree: box and line queries over random boxes against a check
// of every object, the builder's stopping rules, the split-plane sides of the
// queries, and the stored node form with its damaged variants.
#include "engine/Level/BoundingTree.h"
#include "BoundingTreeBox.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/MemoryArchives.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{
	using FBoxObject = FBoundingTreeBox;

	// Owned keeps the boxes alive and List holds the plain pointers a tree is given, so a set has
	// to outlive the queries on its tree. Results are indices into List.
	struct FBoxSet
	{
		std::vector<std::unique_ptr<FBoxObject>> Owned;
		TArray<FBoxObject*> List;

		void Add(const FVector& Min, const FVector& Max)
		{
			// Each box is allocated by itself, so its address stays good when the vector grows.
			Owned.push_back(std::make_unique<FBoxObject>(Min, Max));
			List.AddItem(Owned.back().get());
		}
		// A null takes up an index in List but has no entry in Owned, so the two no longer run in
		// step after it.
		void AddNull() { List.AddItem(nullptr); }
		// Boxes of 1..Size units scattered over a cube of Span.
		void AddRandom(std::mt19937& Random, INT Count, FLOAT Span, FLOAT Size)
		{
			// Extent reaches out on both sides of the centre, so with Size 40 an edge measures
			// between 2 and 80 units.
			std::uniform_real_distribution<FLOAT> At(-Span, Span), Extent(1.f, Size);
			for (INT i = 0; i < Count; ++i)
			{
				const FVector C(At(Random), At(Random), At(Random));
				const FVector E(Extent(Random), Extent(Random), Extent(Random));
				Add(C - E, C + E);
			}
		}
	};

	// A query yields the objects of the leaves it touches, which may include some that miss the
	// box. This drops them and keeps the order, so the outcome can be compared directly with an
	// ascending list from a full check. Candidates must not be null objects, as each is called.
	std::vector<INT> Exact(const AABT& Tree, const TArray<INT>& Candidates, const FVector& Min, const FVector& Max)
	{
		std::vector<INT> Out;
		for (INT i = 0; i < Candidates.Num(); ++i)
		{
			FVector A, B;
			if (Tree.Object(Candidates(i))->IntersectBox(A, B, Min, Max)) Out.push_back(Candidates(i));
		}
		return Out;
	}

	void ExpectAscendingOnce(const TArray<INT>& Results)
	{
		// Strictly less covers both rules at once: the results are sorted, and an object that sits
		// in several leaves is reported once.
		for (INT i = 1; i < Results.Num(); ++i) ASSERT_LT(Results(i - 1), Results(i));
	}

	TArray<BYTE> SaveNodes(AABT& Tree)
	{
		TArray<BYTE> Bytes;
		FMemoryWriter Writer(Bytes);
		Tree.SerializeNodes(Writer);
		return Bytes;
	}

	// The node form holds no bounds and no objects, so the caller sets both on the tree before
	// loading. The result tells whether the reader hit an error.
	UBOOL LoadNodes(AABT& Tree, const TArray<BYTE>& Bytes)
	{
		FMemoryReader Reader(Bytes);
		Tree.SerializeNodes(Reader);
		return !Reader.IsError();
	}

	// A hand-made stored node form.
	struct FNodeBytes
	{
		FNodeBytes() = default;
		// The writer refers to this object's own Bytes, so a copy would go on writing into the
		// original. For the same reason Bytes is declared before Writer.
		FNodeBytes(const FNodeBytes&) = delete;
		TArray<BYTE> Bytes;
		FMemoryWriter Writer{Bytes};
		FNodeBytes& Kind(BYTE K) { Writer << K; return *this; }
		// Writes just the kind and the plane; the two children must follow, left one first, each
		// complete before the next begins.
		FNodeBytes& Split(BYTE K, FLOAT S) { Writer << K << S; return *this; }
		// Writes the kind, a compact count and then plain integers. Nothing is checked, so tests
		// can store indices that no builder would produce.
		FNodeBytes& Leaf(std::initializer_list<INT> Indices)
		{
			BYTE K = AABT::NODE_Leaf;
			Writer << K;
			INT Count = static_cast<INT>(Indices.size());
			appSerializeCompactIndex(Writer, Count);
			for (INT I : Indices) Writer << I;
			return *this;
		}
	};
}

TEST(BoundingTree, QueriesOverRandomBoxesMatchACheckOfEveryObject)
{
	struct FCase { INT Objects; FLOAT Size; DWORD Seed; };
	// Three mixes: medium boxes, a few large ones that often lie across split planes, and many
	// small ones. The fixed seeds keep the runs alike.
	const FCase Cases[] = {{1000, 40.f, 11u}, {300, 400.f, 12u}, {2000, 8.f, 13u}};
	for (const FCase& C : Cases)
	{
		std::mt19937 Random(C.Seed);
		FBoxSet Set;
		Set.AddRandom(Random, C.Objects, 2000.f, C.Size);
		AABT Tree;
		Tree.SetObjects(Set.List);
		Tree.Build();
		// A tree of one leaf would return every object and pass the comparisons below without
		// having searched.
		ASSERT_GT(Tree.CountNodes(), 1) << C.Seed;

		// Queries reach past the 2000 units over which the box centres are spread, so some of them
		// lie partly or wholly outside the tree.
		std::uniform_real_distribution<FLOAT> At(-2300.f, 2300.f), Extent(0.f, 300.f);
		INT Candidates = 0;
		for (INT q = 0; q < 300; ++q)
		{
			const FVector Centre(At(Random), At(Random), At(Random)), E(Extent(Random), Extent(Random), Extent(Random));
			const FVector Min = Centre - E, Max = Centre + E;
			std::vector<INT> Brute;
			for (INT i = 0; i < Set.List.Num(); ++i)
			{
				FVector A, B;
				if (Set.List(i)->IntersectBox(A, B, Min, Max)) Brute.push_back(i);
			}
			// The return value speaks of candidates, not of exact hits, so it is compared with the
			// unfiltered results.
			EXPECT_EQ(Tree.BoxQuery(Min, Max), Tree.Results().Num() > 0);
			ExpectAscendingOnce(Tree.Results());
			Candidates += Tree.Results().Num();
			ASSERT_EQ(Brute, Exact(Tree, Tree.Results(), Min, Max)) << "box query " << q << " seed " << C.Seed;

			const FVector P0(At(Random), At(Random), At(Random)), P1(At(Random), At(Random), At(Random));
			std::vector<INT> BruteLine;
			for (INT i = 0; i < Set.List.Num(); ++i)
				if (Set.List(i)->MeetsSegment(P0, P1)) BruteLine.push_back(i);
			Tree.LineQuery(P0, P1);
			ExpectAscendingOnce(Tree.Results());
			// Line candidates get the same treatment as box candidates: filtered by the exact
			// test, they must equal the full check.
			std::vector<INT> TreeLine;
			for (INT i = 0; i < Tree.Results().Num(); ++i)
				if (Set.List(Tree.Results()(i))->MeetsSegment(P0, P1)) TreeLine.push_back(Tree.Results()(i));
			ASSERT_EQ(BruteLine, TreeLine) << "line query " << q << " seed " << C.Seed;
		}
		// The leaves narrow the search: far fewer candidates than objects per query.
		EXPECT_LT(Candidates, 300 * C.Objects / 4) << C.Seed;

		// The stored nodes answer as the built ones do.
		const TArray<BYTE> Bytes = SaveNodes(Tree);
		AABT Back;
		Back.SetObjects(Set.List);
		// Bounds are not part of the stored nodes and are copied by hand; queries use them to turn
		// away what lies outside the tree.
		Back.BoundsMin = Tree.BoundsMin;
		Back.BoundsMax = Tree.BoundsMax;
		ASSERT_TRUE(LoadNodes(Back, Bytes));
		EXPECT_EQ(Back.CountNodes(), Tree.CountNodes());
		const FVector Min(-300.f, -300.f, -300.f), Max(300.f, 300.f, 300.f);
		Tree.BoxQuery(Min, Max);
		Back.BoxQuery(Min, Max);
		EXPECT_EQ(Exact(Tree, Tree.Results(), Min, Max), Exact(Back, Back.Results(), Min, Max));
	}
}

TEST(BoundingTree, BuilderStopsWhereThereIsNothingToSplit)
{
	{
		AABT Tree;
		FBoxSet Set;
		Tree.SetObjects(Set.List);
		Tree.Build();
		EXPECT_FALSE(Tree.HasRoot()) << "no objects, no root";
		// A query without a root must answer no and not follow a missing node.
		EXPECT_FALSE(Tree.BoxQuery(FVector(-1e6f, -1e6f, -1e6f), FVector(1e6f, 1e6f, 1e6f)));
		EXPECT_FALSE(Tree.LineQuery(FVector(-1e6f, 0, 0), FVector(1e6f, 0, 0)));
	}
	{
		// Two objects never split, however far apart.
		AABT Tree;
		FBoxSet Set;
		Set.Add(FVector(0, 0, 0), FVector(1, 1, 1));
		Set.Add(FVector(5000, 0, 0), FVector(5001, 1, 1));
		Tree.SetObjects(Set.List);
		Tree.Build();
		// One node means that the root itself is the leaf.
		EXPECT_EQ(Tree.CountNodes(), 1);
	}
	{
		// Every object in one point: each axis is one minimum extent thick and none splits.
		AABT Tree;
		FBoxSet Set;
		for (INT i = 0; i < 20; ++i) Set.Add(FVector(7, 7, 7), FVector(7, 7, 7));
		Tree.SetObjects(Set.List);
		Tree.Build();
		EXPECT_EQ(Tree.CountNodes(), 1);
		// The boxes have no size at all, yet the bounds come out 10 units thick, the least extent
		// the builder allows.
		EXPECT_FLOAT_EQ(Tree.BoundsMax.X - Tree.BoundsMin.X, 10.f);
		EXPECT_TRUE(Tree.BoxQuery(FVector(6, 6, 6), FVector(8, 8, 8)));
		EXPECT_EQ(Tree.Results().Num(), 20);
	}
	{
		// A slab 10 units thick in Z with many objects splits on X and Y only; null objects stay out.
		AABT Tree;
		FBoxSet Set;
		std::mt19937 Random(5u);
		std::uniform_real_distribution<FLOAT> At(-1000.f, 1000.f);
		for (INT i = 0; i < 200; ++i)
		{
			// The centre at 5 with a half height of 5 puts each box between 0 and 10 in Z.
			const FVector C(At(Random), At(Random), 5.f);
			Set.Add(C - FVector(2, 2, 5), C + FVector(2, 2, 5));
			// Adds four nulls, after boxes 0, 50, 100 and 150, so the list has 204 entries and
			// they lie between real objects.
			if (i % 50 == 0) Set.AddNull();
		}
		Tree.SetObjects(Set.List);
		Tree.Build();
		const TArray<BYTE> Bytes = SaveNodes(Tree);
		// Walk the stored form for the node kinds.
		FMemoryReader Reader(Bytes);
		INT ZSplits = 0, Inner = 0;
		std::vector<INT> Seen;
		// A std::function, because the walk has to call itself by name. It reads the same
		// pre-order that the tree writes: a kind, then either a leaf's indices, nothing for a null
		// child, or a plane followed by both children.
		std::function<void()> Walk = [&]()
		{
			BYTE Kind = 0;
			Reader << Kind;
			if (Kind == AABT::NODE_Leaf)
			{
				INT Count = 0;
				appSerializeCompactIndex(Reader, Count);
				for (INT i = 0; i < Count; ++i)
				{
					INT Index = 0;
					Reader << Index;
					Seen.push_back(Index);
				}
				return;
			}
			if (Kind == AABT::NODE_Null) return;
			FLOAT Split;
			Reader << Split;
			++Inner;
			ZSplits += Kind == AABT::NODE_ParentZ;
			Walk();
			Walk();
		};
		Walk();
		// Makes sure that there were splits at all; otherwise finding none on Z would prove
		// nothing.
		EXPECT_GT(Inner, 10);
		EXPECT_EQ(ZSplits, 0);
		for (INT Index : Seen) EXPECT_NE(Set.List(Index), nullptr) << Index;
	}
}

TEST(BoundingTree, BudgetLimitsTheTreesDepth)
{
	std::mt19937 Random(21u);
	FBoxSet Set;
	Set.AddRandom(Random, 500, 2000.f, 20.f);
	AABT Small, Large;
	Small.SetObjects(Set.List);
	Large.SetObjects(Set.List);
	// The two trees share their objects and differ in this factor alone, so any difference in node
	// count comes from the budget.
	Small.BudgetFactor = 1.f;
	Large.BudgetFactor = 20.f;
	Small.Build();
	Large.Build();
	EXPECT_LT(Small.CountNodes(), Large.CountNodes());
	// The pass that reaches the budget is the last one: the estimate stays near it.
	EXPECT_LT(Small.GetMemorySize(), 3 * (4 * 500 + 64 + 8 * 500));
}

TEST(BoundingTree, QueriesTakeTheSplitPlaneAsTheRightSide)
{
	// Object 0 left of x = 0, object 1 right of it; stored as one X split.
	FBoxSet Set;
	Set.Add(FVector(-100, -100, -100), FVector(-1, 100, 100));
	Set.Add(FVector(1, -100, -100), FVector(100, 100, 100));
	AABT Tree;
	Tree.SetObjects(Set.List);
	// No build runs here, so the bounds the queries check against are set by hand to enclose both
	// boxes.
	Tree.BoundsMin = FVector(-100, -100, -100);
	Tree.BoundsMax = FVector(100, 100, 100);
	FNodeBytes Stored;
	Stored.Split(AABT::NODE_ParentX, 0.f).Leaf({0}).Leaf({1});
	ASSERT_TRUE(LoadNodes(Tree, Stored.Bytes));

	struct FLine { FVector P0, P1; std::vector<INT> Expected; };
	// The expected lists are candidates: the first line runs along x = 0 and touches neither box,
	// as they end at -1 and begin at 1, yet it yields object 1 because a coordinate on the plane
	// belongs to the right child.
	const FLine Lines[] = {
		{FVector(0, -50, 0), FVector(0, 50, 0), {1}},          // on the plane: right only
		{FVector(-50, 0, 0), FVector(50, 0, 0), {0, 1}},       // crossing it
		{FVector(-50, 0, 0), FVector(-20, 0, 0), {0}},
		{FVector(-500, 0, 0), FVector(-200, 0, 0), {}},        // beyond one face
		{FVector(-500, 500, 0), FVector(500, 500, 0), {}},     // both points beyond +Y
	};
	for (const FLine& L : Lines)
	{
		EXPECT_EQ(Tree.LineQuery(L.P0, L.P1), !L.Expected.empty());
		EXPECT_EQ(std::vector<INT>(Tree.Results().GetData(), Tree.Results().GetData() + Tree.Results().Num()), L.Expected) << L.P0.X;
	}
	struct FQueryBox { FVector Min, Max; std::vector<INT> Expected; };
	// The outer faces are treated unevenly: a box that starts at x = 100, the tree's maximum, is
	// let in, while one that ends at -100, its minimum, is turned away.
	const FQueryBox Boxes[] = {
		{FVector(0, 0, 0), FVector(10, 10, 10), {1}},          // minimum on the plane: right only
		{FVector(-10, 0, 0), FVector(0, 10, 10), {0, 1}},      // maximum on the plane reaches right
		{FVector(-10, 0, 0), FVector(-5, 10, 10), {0}},
		{FVector(100, 0, 0), FVector(200, 10, 10), {1}},       // minimum on the tree's maximum face meets
		{FVector(-200, 0, 0), FVector(-100, 10, 10), {}},      // maximum on its minimum face misses
		{FVector(300, 300, 300), FVector(400, 400, 400), {}},
	};
	for (const FQueryBox& B : Boxes)
	{
		EXPECT_EQ(Tree.BoxQuery(B.Min, B.Max), !B.Expected.empty());
		EXPECT_EQ(std::vector<INT>(Tree.Results().GetData(), Tree.Results().GetData() + Tree.Results().Num()), B.Expected) << B.Min.X;
	}
}

TEST(BoundingTree, StoredNodesAreCheckedAgainstTheObjects)
{
	FBoxSet Set;
	Set.Add(FVector(0, 0, 0), FVector(1, 1, 1));
	Set.AddNull();
	Set.Add(FVector(2, 0, 0), FVector(3, 1, 1));

	struct FCase { const char* What; std::function<void(FNodeBytes&)> Make; UBOOL bLoads; std::vector<INT> Leaf; };
	// In the first row -1 refers to nothing and 1 is the null object, so {2, -1, 1, 0, 2} comes
	// back as {0, 2}. With three objects the highest index allowed is 2. An unknown kind such as
	// 77 takes up only its own byte, so the leaf after it is read as the right child. The huge
	// count has no indices behind it, and the row cut short lacks its second child.
	const FCase Cases[] = {
		{"null and missing references stay out; a repeat is kept once", [](FNodeBytes& S) { S.Leaf({2, -1, 1, 0, 2}); }, 1, {0, 2}},
		{"index past the objects", [](FNodeBytes& S) { S.Leaf({0, 3}); }, 0, {}},
		{"index below -1", [](FNodeBytes& S) { S.Leaf({-2}); }, 0, {}},
		{"unknown node kind is a null child", [](FNodeBytes& S) { S.Split(AABT::NODE_ParentY, 0.5f).Kind(77).Leaf({2}); }, 1, {2}},
		{"nesting deeper than the limit",
			[](FNodeBytes& S)
			{
				for (INT i = 0; i < AABT::MAX_DEPTH + 1; ++i) S.Split(AABT::NODE_ParentZ, 0.f);
			},
			0, {}},
		{"leaf count past the data",
			[](FNodeBytes& S)
			{
				BYTE K = AABT::NODE_Leaf;
				INT Count = 1 << 28;
				S.Writer << K;
				appSerializeCompactIndex(S.Writer, Count);
			},
			0, {}},
		{"data cut short", [](FNodeBytes& S) { S.Split(AABT::NODE_ParentX, 0.f).Leaf({0}); }, 0, {}},
	};
	for (const FCase& C : Cases)
	{
		FNodeBytes Stored;
		C.Make(Stored);
		AABT Tree;
		Tree.SetObjects(Set.List);
		Tree.BoundsMin = FVector(0, 0, 0);
		Tree.BoundsMax = FVector(3, 1, 1);
		// Gives the tree a root before loading, so that a failed load is seen to drop the old
		// nodes and not merely to add none.
		Tree.BuildSingleLeaf();
		EXPECT_EQ(LoadNodes(Tree, Stored.Bytes), C.bLoads) << C.What;
		if (!C.bLoads)
		{
			EXPECT_FALSE(Tree.HasRoot()) << C.What;
			continue;
		}
		// The box encloses the whole tree, so each leaf is visited and what was stored shows in
		// full.
		Tree.BoxQuery(FVector(-10, -10, -10), FVector(10, 10, 10));
		EXPECT_EQ(std::vector<INT>(Tree.Results().GetData(), Tree.Results().GetData() + Tree.Results().Num()), C.Leaf) << C.What;
	}
}
