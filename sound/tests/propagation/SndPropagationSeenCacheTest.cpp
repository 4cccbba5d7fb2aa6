// The corners the listener and the sources see are kept between passes: what
// is kept must always be what looking again would find, and looking again
// must happen only when the place or the zone looked from changed.
#include "SndPropagationEngineFixture.h"

#include <optional>
#include <random>

namespace
{
	// Nodes and distances are compared in order and exactly, without a tolerance: a kept list must
	// be the very list a new look gives, not one close to it.
	bool SameSeenCorners(const std::vector<SNDVisibleNode>& A, const std::vector<SNDVisibleNode>& B)
	{
		if (A.size() != B.size()) return false;
		for (size_t i = 0; i < A.size(); ++i)
			if (A[i].Node != B[i].Node || A[i].Distance != B[i].Distance) return false;
		return true;
	}

	// Zone and owner count as well as the place, so two paths through the same coordinates but
	// different zones differ.
	bool SameSeenPoints(const std::vector<SNDPathPoint>& A, const std::vector<SNDPathPoint>& B)
	{
		if (A.size() != B.size()) return false;
		for (size_t i = 0; i < A.size(); ++i)
			if (A[i].X != B[i].X || A[i].Y != B[i].Y || A[i].Zone != B[i].Zone || A[i].Owner != B[i].Owner) return false;
		return true;
	}

	// EXPECT rather than ASSERT, so one run shows each value that differs. Lengths and virtual
	// places are compared bit for bit, as both sides are worked out from the same positions.
	void ExpectKeptPathsFresh(const SNDSourcePaths& Kept, const SNDSourcePaths& Fresh)
	{
		EXPECT_TRUE(SameSeenPoints(Kept.Primary.Points, Fresh.Primary.Points));
		EXPECT_TRUE(SameSeenPoints(Kept.Second.Points, Fresh.Second.Points));
		EXPECT_EQ(Kept.Primary.Length, Fresh.Primary.Length);
		EXPECT_EQ(Kept.Second.Length, Fresh.Second.Length);
		EXPECT_EQ(Kept.Primary.VirtualX, Fresh.Primary.VirtualX);
		EXPECT_EQ(Kept.Primary.VirtualY, Fresh.Primary.VirtualY);
		EXPECT_EQ(Kept.Primary.Obstruction, Fresh.Primary.Obstruction);
		EXPECT_EQ(Kept.PortalFlag, Fresh.PortalFlag);
		EXPECT_EQ(Kept.LastPortal, Fresh.LastPortal);
	}

	// Two halls side by side, joined by a doorway at x = 10 (y 4..6), each with
	// a pillar between its middle and the doorway, so neither middle hears the
	// doorway straight.
	struct FPillaredHalls
	{
		SNDZone *West = nullptr, *East = nullptr;
		// The halls belong to the manager alive at the time of the call, so this must run again
		// after the module is created anew. False if a zone, the portal or the table fails.
		bool Make()
		{
			FPlan W, E;
			// The outline is left open: it starts at (10, 6) and ends at (10, 4), and that gap is
			// the doorway.
			W.Closed({{10, 6}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 4}}, 0);
			// From (2, 5) the line to the doorway's midpoint (10, 5) runs at y = 5 through x 6..8,
			// inside the pillar's y 3..7.
			W.Closed({{6, 3}, {8, 3}, {8, 7}, {6, 7}});
			E.Closed({{10, 4}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 6}}, 0);
			E.Closed({{12, 3}, {14, 3}, {14, 7}, {12, 7}});
			West = MakeZone(W), East = MakeZone(E);
			if (!West || !East) return false;
			const SNDPortalCreation Door = {West, East, 10, 4, 10, 6, 0.f, 2.5f, APSP_NO_DOOR};
			return APSP_hCreatePortal(&Door) && APSP_bBuildPortalPaths() == 1;
		}
	};

	// What the two host callbacks below answer. A test moves an end by writing here and then
	// calling Step.
	struct FHidingHost
	{
		float X = 18.f, Y = 5.f;
		SNDZone* Zone = nullptr;
		float ListenerX = 2.f, ListenerY = 5.f;
		SNDZone* ListenerZone = nullptr;
	};
	FHidingHost GHiding;

	void HidingSourcePosition(intptr_t, float* Out, SNDZone** Zone) { Out[0] = GHiding.X, Out[1] = GHiding.Y, Out[2] = 1.f, *Zone = GHiding.Zone; }
	void HidingListener(float* XY, float* Height, SNDZone** Zone) { XY[0] = GHiding.ListenerX, XY[1] = GHiding.ListenerY, *Height = 1.7f, *Zone = GHiding.ListenerZone; }

	class SndPropagationSeenCacheTest : public SndPropagationEngineTest
	{
	protected:
		void SetUp() override
		{
			SndPropagationEngineTest::SetUp();
			ASSERT_TRUE(Halls.Make());
			// This global outlives a test, so places and zones left by the one before are reset
			// before the first pass reads them.
			GHiding = FHidingHost();
			GHiding.Zone = Halls.East, GHiding.ListenerZone = Halls.West;
			Type = SndConnectHost(HidingListener, HidingSourcePosition);
			ASSERT_NE(Type, nullptr);
			ASSERT_GT(APSP_lPlayEvent(7, Type, Loop, 0, 0, 0, 0), 0);
			Step();
		}
		void Step()
		{
			APSP_vUpdate();
			ASSERT_TRUE(SndRunPropagationPass());
		}
		// Looked up on each call and not checked for null: object 7 must still have its event
		// playing.
		SNDSource& Source() { return *SndFindSource(*SndPropagationManager(), 7, Type); }
		SNDListener& Listener() { return SndPropagationManager()->ThreadListener; }
		// What the search finds for the source now from nothing kept.
		SNDSourcePaths Fresh()
		{
			SNDSourcePaths Out;
			// Starts from the positions the pass worked with, not from GHiding: a small move the
			// pass ignored would otherwise make the two results differ.
			SndComputeSourcePaths(*SndPropagationManager(), Source().Position, Source().Height, Listener().Position, Listener().Height, Out);
			return Out;
		}

		FPillaredHalls Halls;
		SNDSourceType* Type = nullptr;
	};
}

TEST_F(SndPropagationSeenCacheTest, AKeptListLooksAgainOnlyWhenThePlaceOrZoneItWasFoundFromChanged)
{
	// Both ends hide behind their pillars, so the first pass looked from both.
	ASSERT_EQ(Source().Paths.PortalFlag, 1);
	// One look each, from the Step at the end of SetUp. The cases below count from here.
	ASSERT_EQ(Listener().Seen.Fills, 1u);
	ASSERT_EQ(Source().Seen.Fills, 1u);
	struct FCase
	{
		const char* Name;
		float ListenerDX, ListenerDY, SourceDX, SourceDY;
		bool SourceClaimsWest;
		uint32_t ListenerLooks, SourceLooks;
	};
	// The moves add up from case to case: the listener ends at (3, 5.51) and the source at (18.51,
	// 5.3), both still behind their pillars. A move of 0.4 brings no look and 0.51 brings one. In
	// the fifth case the source's 0.3 still costs it a look, because the listener's 0.6 goes with
	// it. In the last only the zone changes, and that alone needs a look.
	const FCase Cases[] = {
		{"nothing moves", 0, 0, 0, 0, false, 0, 0},
		{"the listener moves 0.4 along x", 0.4f, 0, 0, 0, false, 0, 0},
		{"the listener moves 0.51 along y", 0, 0.51f, 0, 0, false, 1, 0},
		{"the source moves 0.51 along x", 0, 0, 0.51f, 0, false, 0, 1},
		{"the source moves 0.3 while the listener moves 0.6", 0.6f, 0, 0, 0.3f, false, 1, 1},
		{"the host says the source stands in the other hall", 0, 0, 0, 0, true, 0, 1},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const uint32_t ListenerBefore = Listener().Seen.Fills, SourceBefore = Source().Seen.Fills;
		GHiding.ListenerX += C.ListenerDX, GHiding.ListenerY += C.ListenerDY;
		GHiding.X += C.SourceDX, GHiding.Y += C.SourceDY;
		if (C.SourceClaimsWest) GHiding.Zone = Halls.West;
		Step();
		EXPECT_EQ(Listener().Seen.Fills - ListenerBefore, C.ListenerLooks);
		EXPECT_EQ(Source().Seen.Fills - SourceBefore, C.SourceLooks);
		EXPECT_TRUE(Source().UpToDate);
		ExpectKeptPathsFresh(Source().Paths, Fresh());
	}
}

TEST_F(SndPropagationSeenCacheTest, OverSeededMovesTheKeptCornersGiveTheFreshPaths)
{
	std::mt19937 Random(133);
	// A nudge on both axes reaches about 0.64 at most, so some fall below the step that brings a
	// new look and some above it.
	std::uniform_real_distribution<float> Across(0.5f, 9.5f), Nudge(-0.45f, 0.45f);
	std::uniform_int_distribution<int> Kind(0, 3);
	// A free place in the hall (outside its pillar).
	const auto Place = [&](SNDZone* Zone, float& X, float& Y) {
		const float Offset = Zone == Halls.East ? 10.f : 0.f;
		// Draws again while the place is within 0.5 of the pillar. In the east hall a draw of (2,
		// 5) becomes (12, 5), on the pillar's side, and is thrown away.
		do
			X = Offset + Across(Random), Y = Across(Random);
		while (Y > 2.5f && Y < 7.5f && ((Zone == Halls.West && X > 5.5f && X < 8.5f) || (Zone == Halls.East && X > 11.5f && X < 14.5f)));
	};
	const auto Move = [&](float& X, float& Y, SNDZone*& Zone) {
		switch (Kind(Random))
		{
		case 0: break; // stays
		case 1: X += Nudge(Random), Y += Nudge(Random); break;
		case 2: Place(Zone, X, Y); break;
		default:
			// The zone is switched first, since Place takes its offset and its pillar from it.
			Zone = Zone == Halls.West ? Halls.East : Halls.West;
			Place(Zone, X, Y);
		}
	};
	// A list is looked for again at most once for every place it is asked from.
	uint32_t ListenerPlaces = Listener().Seen.Fills, SourcePlaces = Source().Seen.Fills;
	const auto Changed = [](const SNDPathPoint& A, const SNDPathPoint& B) { return A.X != B.X || A.Y != B.Y || A.Zone != B.Zone; };
	for (int i = 0; i < 400; ++i)
	{
		SCOPED_TRACE(i);
		Move(GHiding.ListenerX, GHiding.ListenerY, GHiding.ListenerZone);
		Move(GHiding.X, GHiding.Y, GHiding.Zone);
		// Copied before Step, which may overwrite both positions.
		const SNDPathPoint ListenerWas = Listener().Position, SourceWas = Source().Position;
		Step();
		ListenerPlaces += Changed(ListenerWas, Listener().Position);
		SourcePlaces += Changed(SourceWas, Source().Position);
		ASSERT_TRUE(Source().UpToDate);
		ExpectKeptPathsFresh(Source().Paths, Fresh());
	}
	// An upper bound only: a changed place raises the count even if no list was asked for there.
	EXPECT_LE(Listener().Seen.Fills, ListenerPlaces);
	EXPECT_LE(Source().Seen.Fills, SourcePlaces);
}

TEST_F(SndPropagationSeenCacheTest, TheThreadKeepsItsCornersWhileTheGameMovesBothEndsAndAsks)
{
	// The module again, now with its thread; the game goes on meanwhile and
	// only reads what the thread has copied back, whenever it did.
	APSP_DeinitSoundPropagation();
	SndSetPropagationThreaded(true);
	ASSERT_EQ(APSP_bCreatePropagationManager(0), 1);
	ASSERT_TRUE(Halls.Make());
	GHiding.Zone = Halls.East, GHiding.ListenerZone = Halls.West;
	SNDSourceType* Threaded = SndConnectHost(HidingListener, HidingSourcePosition);
	ASSERT_NE(Threaded, nullptr);
	APSP_rSetUpdateRate(1000.f);
	for (int i = 0; i < 60; ++i)
	{
		// Both ends stay behind their pillars, so any path goes round them.
		GHiding.X = 16.f + static_cast<float>(i % 4), GHiding.Y = 1.f + static_cast<float>(i % 9);
		// The remainders of 4, 9, 3 and 7 repeat together only after 252 steps, so no pair of
		// places comes twice in these 60.
		GHiding.ListenerX = 1.f + static_cast<float>(i % 3), GHiding.ListenerY = 1.f + static_cast<float>(i % 7);
		const int32_t Id = APSP_lPlayEvent(200 + i % 3, Threaded, Loop, 0, 0, 0, 0);
		APSP_vSetEventVolume(Id, -3.f, 0.f);
		APSP_vUpdate();
		SND_fn_vSynchroSound();
		const int32_t N = APSP_lGetObjectPath(200 + i % 3, Threaded, nullptr, 0);
		// 0 means no path has been copied back yet. Otherwise source and listener are two points
		// and the way round the pillars adds at least one.
		EXPECT_TRUE(N == 0 || N >= 3) << N;
	}
	// Puts back a manager without a thread, as the test found it.
	APSP_vUnregisterSourceType(Threaded);
	APSP_DeinitSoundPropagation();
	SndSetPropagationThreaded(false);
	ASSERT_EQ(APSP_bCreatePropagationManager(0), 1);
}

TEST(SndPropagationSeenCache, AZoneMadeAgainAtTheSameAddressIsLookedAtAfresh)
{
	FPlan Pillar = PillarHall(), Split = SplitRoom();
	const SNDZoneDescription First = Pillar.Description(), Then = Split.Description();
	// emplace destroys the old zone and makes the next in the optional's own storage, so the
	// address stays the same.
	std::optional<SNDZone> Zone;
	Zone.emplace();
	ASSERT_TRUE(SndBuildZone(*Zone, First));
	SNDSeenCache Cache;
	std::vector<SNDVisibleNode> Looked;
	SndCollectVisibleNodes(*Zone, 2.f, 9.f, Looked);
	ASSERT_TRUE(SameSeenCorners(SndSeenFrom(Cache, *Zone, 2.f, 9.f), Looked));
	const SNDZone* Before = &*Zone;
	Zone.emplace();
	ASSERT_EQ(&*Zone, Before);
	ASSERT_TRUE(SndBuildZone(*Zone, Then));
	Looked.clear();
	SndCollectVisibleNodes(*Zone, 2.f, 9.f, Looked);
	// The split room's wall end is seen from there; the pillar's corners are gone.
	ASSERT_FALSE(Looked.empty());
	// Place and address are those of the first call, so a cache that knew the zone by its address
	// alone would answer with the pillar's corners.
	EXPECT_TRUE(SameSeenCorners(SndSeenFrom(Cache, *Zone, 2.f, 9.f), Looked));
	EXPECT_EQ(Cache.Fills, 2u);
}

TEST(SndPropagationSeenCache, AnswersWhatLookingAgainFindsOverSeededPlaces)
{
	FPlan Slanted = SlantedWalls(), Pillar = PillarHall();
	SNDZone Zones[2];
	ASSERT_TRUE(SndBuildZone(Zones[0], Slanted.Description()));
	ASSERT_TRUE(SndBuildZone(Zones[1], Pillar.Description()));
	std::mt19937 Random(9);
	// Places reach 19.8, so some lie beyond the pillar hall's wall at x = 10.
	std::uniform_real_distribution<float> Across(0.2f, 19.8f), Nudge(-0.3f, 0.3f);
	std::uniform_int_distribution<int> Kind(0, 3);
	SNDSeenCache Cache;
	// No zone has index 2, so the first round always counts as a change.
	size_t Z = 0, LastZ = 2;
	float X = 5.f, Y = 5.f, LastX = -1.f, LastY = -1.f;
	uint32_t Changes = 0;
	for (int i = 0; i < 3000; ++i)
	{
		switch (Kind(Random))
		{
		case 0: break;
		case 1: X += Nudge(Random), Y += Nudge(Random); break;
		case 2: X = Across(Random), Y = Across(Random); break;
		default: Z = 1 - Z;
		}
		// Only the last place is remembered, so going from one place to another and back counts
		// three times. A nudge of any size counts too: the cache itself has no tolerance.
		Changes += Z != LastZ || X != LastX || Y != LastY;
		LastZ = Z, LastX = X, LastY = Y;
		std::vector<SNDVisibleNode> Looked;
		SndCollectVisibleNodes(Zones[Z], X, Y, Looked);
		ASSERT_TRUE(SameSeenCorners(SndSeenFrom(Cache, Zones[Z], X, Y), Looked)) << i;
	}
	EXPECT_EQ(Cache.Fills, Changes);
}
