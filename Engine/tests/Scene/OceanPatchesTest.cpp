// The ocean's patch geometry: strip lengths per LOD and kind, strips that
// cover their patch without holes, the rings of a patch set with their
// transition strips and turns, refused sizes, and the frame's placement.
#include "engine/Scene/OceanPatches.h"
#include "engine/Scene/Frustum.h"
#include "engine/Level/OceanInfo.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <set>

using worldtest::NewObject;

namespace
{
	struct FStripCase
	{
		INT Lod, Kind, Indices;
	};
	// The full counts fit N * (2N + 1) + 1 for N = 48, 24, 12 and 6, as in 48 * 97 + 1 = 4657. LOD
	// 3 has no transition rows, since no coarser LOD follows it.
	const FStripCase GStripCases[] = {
		{0, OSK_Full, 4657}, {1, OSK_Full, 1177}, {2, OSK_Full, 301}, {3, OSK_Full, 79},
		{0, OSK_EdgeTransition, 1322}, {1, OSK_EdgeTransition, 374}, {2, OSK_EdgeTransition, 116},
		{0, OSK_CornerTransition, 1187}, {1, OSK_CornerTransition, 311}, {2, OSK_CornerTransition, 89},
	};

	PatchTemplate* BuiltTemplate()
	{
		PatchTemplate* T = NewObject<PatchTemplate>();
		T->Build();
		return T;
	}

	// Twice the area of the distinct triangles of a strip that have an area, in local units.
	DOUBLE CoveredArea(const FOceanPatchStrip& Strip)
	{
		const INT W = appOceanQuads(Strip.Lod) + 1;
		std::set<std::array<INT, 3>> Seen;
		DOUBLE Twice = 0;
		const TArray<_WORD>& I = Strip.Indices.Indices;
		for (INT k = 0; k + 2 < I.Num(); ++k)
		{
			std::array<INT, 3> T = {I(k), I(k + 1), I(k + 2)};
			const INT X0 = T[0] % W, Y0 = T[0] / W, X1 = T[1] % W, Y1 = T[1] / W, X2 = T[2] % W, Y2 = T[2] / W;
			// Cross is twice the signed area. Corners (0,0), (1,0) and (0,1) give 1, so a unit
			// quad adds 2 and a whole patch 2 * N * N. Winding alternates along a strip, so only
			// the absolute value can be summed.
			const INT Cross = (X1 - X0) * (Y2 - Y0) - (X2 - X0) * (Y1 - Y0);
			if (Cross == 0) continue;
			// Sorting makes the key independent of the winding, so a triangle that the strip
			// passes twice counts once.
			std::sort(T.begin(), T.end());
			if (!Seen.insert(T).second) continue;
			Twice += std::abs(Cross);
		}
		return Twice;
	}
}

TEST(OceanPatches, StripsHaveTheirIndexCountsAndCoverTheirPatch)
{
	PatchTemplate* T = BuiltTemplate();
	for (const FStripCase& C : GStripCases)
	{
		const FOceanPatchStrip& S = T->Strips[C.Lod][C.Kind];
		SCOPED_TRACE(testing::Message() << "LOD " << C.Lod << " kind " << C.Kind);
		EXPECT_EQ(S.Indices.Indices.Num(), C.Indices);
		EXPECT_EQ(S.PrimitiveCount, C.Indices - 2);
		EXPECT_EQ(S.Lod, C.Lod);
		EXPECT_EQ(S.StripKind, C.Kind);
		const INT N = appOceanQuads(C.Lod);
		// Every quad of the grid once: a missing or doubled band shows here.
		EXPECT_EQ(CoveredArea(S), 2.0 * N * N);
		for (_WORD Index : S.Indices.Indices) EXPECT_LT(Index, (N + 1) * (N + 1));
	}
	// The coarsest LOD has no transitions.
	EXPECT_EQ(T->Strips[3][1].Lod, -1);
	EXPECT_EQ(T->Strips[3][2].Indices.Indices.Num(), 0);
	EXPECT_EQ(T->GetStrip(3, OSK_CornerTransition), &T->Strips[3][0]);
	EXPECT_EQ(T->GetStrip(7, OSK_EdgeTransition), &T->Strips[3][0]) << "a LOD above 3 is 3";
	for (INT L = 0; L < OCEAN_Lods; ++L)
	{
		EXPECT_EQ(T->PatchStreams[L].GetSize(), (appOceanQuads(L) + 1) * (appOceanQuads(L) + 1) * 4);
		EXPECT_NE(T->PatchStreams[L].GetRevision(), 0);
	}
	FOceanPatchVertexStream Unset;
	EXPECT_EQ(Unset.GetRevision(), 0) << "no LOD yet: nothing to upload";
	delete T;
}

TEST(OceanPatches, TransitionStripsAreCoarseAwayFromTheirFineEdge)
{
	PatchTemplate* T = BuiltTemplate();
	for (INT L = 0; L < 3; ++L)
	{
		const INT W = appOceanQuads(L) + 1;
		for (INT Kind : {OSK_EdgeTransition, OSK_CornerTransition})
			for (_WORD Index : T->Strips[L][Kind].Indices.Indices)
			{
				const INT Row = Index / W, Column = Index % W;
				// An edge may use every vertex in rows 0 and 1, a corner in the 3 by 3 block at
				// row 0, column 0. Vertex (2, 2) is left out of that block but is even both ways,
				// so it passes anyway. Elsewhere only every second vertex may appear, the spacing
				// of the next coarser LOD.
				const UBOOL Fine = Kind == OSK_EdgeTransition ? Row < 2 : (Row < 2 && Column < 3) || (Column < 2 && Row < 3);
				if (!Fine) EXPECT_TRUE(Row % 2 == 0 && Column % 2 == 0) << "LOD " << L << " kind " << Kind << " row " << Row << " col " << Column;
			}
		// Row 0 of an edge transition keeps every vertex, to meet the finer ring.
		std::set<INT> RowZero;
		for (_WORD Index : T->Strips[L][OSK_EdgeTransition].Indices.Indices)
			if (Index / W == 0) RowZero.insert(Index % W);
		EXPECT_EQ(static_cast<INT>(RowZero.size()), W);
	}
	delete T;
}

TEST(OceanPatches, PatchCountsFollowTheSizeAndRefuseWhatIsNoSize)
{
	PatchTemplate* T = BuiltTemplate();
	UOceanPatchSet* Set = NewObject<UOceanPatchSet>();
	const FLOAT Inf = std::numeric_limits<FLOAT>::infinity(), NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	// Width is the reach to each side of the centre, so the count is 2 * ceil(Width / 2880) up to
	// the cap: 2880 gives 2 and 2881 gives 4. NaN fails every ordered comparison, so a plain test
	// for <= 0 would let it through.
	struct FCase
	{
		FLOAT Width;
		UBOOL Built;
		INT Patches;
	} Cases[] = {
		{2000.f, 1, 2}, {2880.f, 1, 2}, {2881.f, 1, 4}, {1e9f, 1, OCEAN_MaxPatchesPerSide},
		{0.f, 0, 0}, {-50.f, 0, 0}, {Inf, 0, 0}, {NaN, 0, 0},
	};
	// The one set is reused, and the first refused width follows the largest build, so the zero
	// counts prove that a refusal clears the earlier grid.
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(Set->Build(T, C.Width, 2000.f, 0.f), C.Built) << C.Width;
		EXPECT_EQ(Set->PatchesX, C.Patches) << C.Width;
		EXPECT_EQ(Set->PatchSlots.Num(), C.Patches * Set->PatchesY) << C.Width;
	}
	delete Set;
	delete T;
}

TEST(OceanPatches, RingsHalveTheirResolutionThroughTransitionStrips)
{
	PatchTemplate* T = BuiltTemplate();
	UOceanPatchSet* Set = NewObject<UOceanPatchSet>();
	ASSERT_TRUE(Set->Build(T, 6 * 2880.f, 6 * 2880.f, 0.f));
	ASSERT_EQ(Set->PatchesX, 12);
	// Along the +x arm from the centre: ring j is column 6 + j.
	const struct
	{
		INT Lod, Kind;
	} Arm[] = {{0, OSK_Full}, {0, OSK_EdgeTransition}, {1, OSK_EdgeTransition}, {2, OSK_EdgeTransition}, {3, OSK_Full}, {3, OSK_Full}};
	// With 12 patches a side the centre lies between columns 5 and 6, and ring 0 is the two by two
	// block around it. Rings 1 to 3 are the transitions out of LODs 0 to 2; from ring 4 on LOD 3
	// is full.
	for (INT Ring = 0; Ring < 6; ++Ring)
	{
		const FOceanPatchSlot& S = Set->Slot(6 + Ring, 6);
		EXPECT_EQ(S.Strip, &T->Strips[Arm[Ring].Lod][Arm[Ring].Kind]) << "ring " << Ring;
		EXPECT_EQ(Set->PatchLods(6 * 12 + 6 + Ring).Lod, Arm[Ring].Lod);
	}
	// Ring 1's turns put the fine edge towards the centre.
	const struct
	{
		INT X, Y, Kind, Rotation;
	} Turns[] = {
		{7, 6, OSK_EdgeTransition, 3}, {4, 6, OSK_EdgeTransition, 1}, {6, 7, OSK_EdgeTransition, 0}, {6, 4, OSK_EdgeTransition, 2},
		{7, 7, OSK_CornerTransition, 0}, {7, 4, OSK_CornerTransition, 3}, {4, 7, OSK_CornerTransition, 1}, {4, 4, OSK_CornerTransition, 2},
	};
	// Rotation 0 leaves the fine row 0 at low Y, which suits (6, 7) beyond the centre. Rotation 1
	// puts it at high X, 2 at high Y and 3 at low X. Corners turn the same way, starting from low
	// X and low Y.
	for (const auto& C : Turns)
	{
		EXPECT_EQ(Set->Slot(C.X, C.Y).Strip, &T->Strips[0][C.Kind]) << C.X << "," << C.Y;
		EXPECT_EQ(Set->Slot(C.X, C.Y).Rotation, C.Rotation) << C.X << "," << C.Y;
	}
	for (const FOceanPatchSlot& S : Set->PatchSlots) EXPECT_NE(S.Strip, nullptr) << "every patch lies on a ring";
	delete Set;
	delete T;
}

TEST(OceanPatches, OnlyPatchesInTheWindowAndTheFrustumKeepAStrip)
{
	PatchTemplate* T = BuiltTemplate();
	UOceanPatchSet* Set = NewObject<UOceanPatchSet>();
	ASSERT_TRUE(Set->Build(T, 4 * 2880.f, 4 * 2880.f, 0.f));
	ASSERT_EQ(Set->PatchesX, 8);
	// The frustum holds x in [0, 2880): patch column 4 only, whatever the rows.
	const FFrustum Frustum = FFrustum::FromBox(FBox(FVector(10, -1e6f, -1e6f), FVector(2870, 1e6f, 1e6f)));
	// The window's ends are exclusive: columns 0 to 7 and rows 0 to 5. Rows 6 and 7 of column 4
	// meet the frustum too, so only the window can drop them.
	Set->SelectVisiblePatches(0, 0, 8, 6, 0.f, 0.f, 0.f, Frustum);
	for (INT Y = 0; Y < 8; ++Y)
		for (INT X = 0; X < 8; ++X)
		{
			const UBOOL Kept = X == 4 && Y < 6;
			EXPECT_EQ(Set->Slot(X, Y).Strip != nullptr, Kept) << X << "," << Y;
			if (Kept) EXPECT_EQ(Set->Slot(X, Y).Strip, T->GetStrip(Set->PatchLods(Y * 8 + X).Lod, Set->PatchLods(Y * 8 + X).StripKind));
		}
	delete Set;
	delete T;
}

TEST(OceanPatches, TheGridFollowsTheViewerInsideTheRectangleAndRebuildsAfterALoad)
{
	AEOceanWaterInfo* Water = NewObject<AEOceanWaterInfo>();
	Water->HalfSizeX = 3000.f;
	Water->HalfSizeY = 2000.f;
	Water->Location = FVector(100, 0, 50);
	FFrustum Everything;
	Everything.IsValid = 0;
	FOceanPlacement P;
	ASSERT_TRUE(Water->PlacePatches(FVector(1000, 250, 0), Everything, P));
	EXPECT_EQ(P.OriginX, 960.f) << "snapped to 480 towards zero";
	EXPECT_EQ(P.OriginY, 0.f);
	EXPECT_EQ(P.OriginZ, 50.f);
	ASSERT_TRUE(Water->PatchSet);
	// The viewer may stand at one edge with the other 6000 units away, so the grid must reach
	// twice the half size: 2 * ceil(6000 / 2880) = 6.
	EXPECT_EQ(Water->PatchSet->PatchesX, 6);
	// The rectangle spans x from -2900 to 3100, which is -3860 to 2140 seen from the origin. In
	// patches of 2880 that is -1.34 to 0.74, widened to -2 and 1 around the centre column 3.
	EXPECT_EQ(P.X0, 3 - 2);
	EXPECT_EQ(P.X1, 3 + 1);
	EXPECT_FLOAT_EQ(P.BoundsMin[0], -2900.f - 960.f);
	// Far outside: the fine rings sit at the rectangle's edge.
	ASSERT_TRUE(Water->PlacePatches(FVector(-90000, 90000, 0), Everything, P));
	// The clamp has the last word over the snap: -2900 and 2000 are the rectangle's own edges and
	// no multiples of 480. Snapping last would give -2880 and 1920.
	EXPECT_EQ(P.OriginX, -2900.f);
	EXPECT_EQ(P.OriginY, 2000.f);

	UOceanPatchSet* Set = Water->PatchSet;
	FMemoryReader Reader(TArray<BYTE>{});
	Reader.ArIsLoading = 1;
	Set->Serialize(Reader);
	EXPECT_EQ(Set->Size, FVector(0, 0, 0));
	// Loading left Size at zero, which no longer matches the water, so the update has to build
	// again. PatchesX is zeroed by hand so that the 6 below can only come from that rebuild.
	Set->PatchesX = 0;
	ASSERT_TRUE(Water->UpdatePatchSet());
	EXPECT_EQ(Set->PatchesX, 6) << "a loaded set rebuilds on its first update";

	for (FLOAT Bad : {0.f, -1.f, std::numeric_limits<FLOAT>::quiet_NaN()})
	{
		Water->HalfSizeY = Bad;
		EXPECT_FALSE(Water->PlacePatches(FVector(0, 0, 0), Everything, P)) << Bad;
	}
}
