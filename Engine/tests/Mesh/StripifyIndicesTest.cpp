// The index optimiser: the strips of small cases, and for every case that the
// strip draws exactly the input triangles with their winding.
#include "engine/Mesh/StripifyIndices.h"

#include "core/Base/Malloc.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
	using FTri = std::array<_WORD, 3>;

	// Rotated so the smallest index comes first: one form per winding.
	FTri Canonical(FTri T)
	{
		while (T[0] > T[1] || T[0] > T[2]) T = { T[1], T[2], T[0] };
		return T;
	}

	std::vector<FTri> StripTriangles(const std::vector<_WORD>& S)
	{
		std::vector<FTri> Out;
		for (size_t i = 2; i < S.size(); ++i)
		{
			FTri T = (i % 2 == 0) ? FTri{ S[i - 2], S[i - 1], S[i] } : FTri{ S[i - 1], S[i - 2], S[i] };
			if (T[0] == T[1] || T[1] == T[2] || T[0] == T[2]) continue;
			Out.push_back(Canonical(T));
		}
		std::sort(Out.begin(), Out.end());
		return Out;
	}

	std::vector<_WORD> Stripify(const std::vector<_WORD>& Indices)
	{
		enginetest::StartObjectSystem();
		_WORD* Strip = nullptr;
		INT Count = -1;
		const INT Returned = StripifyIndices(static_cast<INT>(Indices.size() / 3), Indices.data(), &Count, &Strip, 0);
		EXPECT_EQ(Returned, Count);
		std::vector<_WORD> Out(Strip, Strip + Count);
		appFree(Strip);
		return Out;
	}

	std::vector<_WORD> QuadStrip(INT Triangles)
	{
		std::vector<_WORD> I;
		for (INT i = 0; i < Triangles; ++i)
		{
			const _WORD A = static_cast<_WORD>(i), B = static_cast<_WORD>(i + 1), C = static_cast<_WORD>(i + 2);
			if (i % 2 == 0) I.insert(I.end(), { A, B, C });
			else I.insert(I.end(), { B, A, C });
		}
		return I;
	}
}

TEST(StripifyIndices, SmallCases)
{
	struct FCase
	{
		const char* What;
		std::vector<_WORD> In;
		std::vector<_WORD> Expect;
	};
	const FCase Cases[] = {
		{ "one triangle", { 0, 1, 2 }, { 2, 0, 1 } },
		{ "shared edge", { 0, 1, 2, 2, 1, 3 }, { 0, 1, 2, 3 } },
		// Apart: the first piece, its last index and the next first index, the
		// first index again for the even position, then the piece.
		{ "no shared edge", { 0, 1, 2, 3, 4, 5 }, { 2, 0, 1, 1, 5, 5, 5, 3, 4 } },
		{ "opposite winding", { 0, 1, 2, 1, 2, 3 }, { 2, 0, 1, 1, 3, 3, 3, 1, 2 } },
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(Stripify(C.In), C.Expect) << C.What;
}

TEST(StripifyIndices, EveryTriangleKeepsItsWinding)
{
	std::vector<_WORD> Grid;
	// A 4 x 3 grid of quads, two triangles each, one winding.
	for (_WORD y = 0; y < 3; ++y)
		for (_WORD x = 0; x < 4; ++x)
		{
			const _WORD A = static_cast<_WORD>(y * 5 + x), B = static_cast<_WORD>(A + 1);
			const _WORD C = static_cast<_WORD>(A + 5), D = static_cast<_WORD>(C + 1);
			Grid.insert(Grid.end(), { A, B, D, A, D, C });
		}
	const std::vector<std::vector<_WORD>> Inputs = { QuadStrip(40), Grid, QuadStrip(1030), { 0, 1, 2, 0, 1, 2 } };
	for (const auto& In : Inputs)
	{
		std::vector<FTri> Want;
		for (size_t i = 0; i < In.size(); i += 3) Want.push_back(Canonical({ In[i], In[i + 1], In[i + 2] }));
		std::sort(Want.begin(), Want.end());
		EXPECT_EQ(StripTriangles(Stripify(In)), Want) << In.size() / 3 << " triangles";
	}
}

TEST(StripifyIndices, LongStripPiecesContinueWithoutRepeats)
{
	// One walk of 40 triangles is cut into pieces of 18, 18 and 4. Scores tie
	// on the empty cache, so the 4-triangle piece (fewest links) goes first;
	// the middle piece follows reversed after one degenerate join (41, 37),
	// and the first piece, reversed, continues it exactly without repeating
	// its first two indices: 6 + 2 + 20 + 18 indices.
	const std::vector<_WORD> Strip = Stripify(QuadStrip(40));
	ASSERT_EQ(Strip.size(), 46u);
	const std::vector<_WORD> Head = { 36, 37, 38, 39, 40, 41, 41, 37, 37, 36 };
	EXPECT_TRUE(std::equal(Head.begin(), Head.end(), Strip.begin()));
	for (size_t i = 8; i < Strip.size(); ++i)
		EXPECT_EQ(Strip[i], 37 - static_cast<INT>(i - 8)) << i;
}

TEST(StripifyIndices, EmptyInputWritesNothing)
{
	_WORD* Strip = reinterpret_cast<_WORD*>(0x1);
	INT Count = 77;
	const _WORD One[3] = { 0, 1, 2 };
	EXPECT_EQ(StripifyIndices(0, One, &Count, &Strip, 0), 0);
	EXPECT_EQ(StripifyIndices(1, nullptr, &Count, &Strip, 0), 0);
	EXPECT_EQ(Count, 77);
	EXPECT_EQ(Strip, reinterpret_cast<_WORD*>(0x1));
}

TEST(VertexCacheSim, FirstInFirstOutWithRetaggedHits)
{
	FVertexCacheSim C;
	EXPECT_NE(C.Push(1, 5), 0);
	EXPECT_EQ(C.Push(1, 5), 0);
	EXPECT_EQ(C.HitCount, 0); // same tag: a hit that scores nothing
	EXPECT_EQ(C.Push(2, 5), 0);
	EXPECT_EQ(C.Push(2, 5), 0);
	EXPECT_EQ(C.HitCount, 1); // a trial counts a reused vertex once
	for (_WORD v = 100; v < 117; ++v) C.Push(1, v);
	EXPECT_EQ(C.Push(1, 5), 0); // 18 entries: 5 is still in
	C.Push(1, 200);
	EXPECT_NE(C.Push(1, 5), 0); // the oldest went first, hits or not
	EXPECT_NE(C.Push(1, 0xFFFF), 0);
	EXPECT_NE(C.Push(1, 0xFFFF), 0);
}
