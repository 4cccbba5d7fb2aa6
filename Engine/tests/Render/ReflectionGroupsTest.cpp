// Mirrors grouped by plane: the same plane from either side, distances within
// a unit, a section registered twice, the last matching entry's group, the
// frame's cap on groups, and which sections a reflection view leaves out.
#include "engine/Render/ReflectionGroups.h"

#include <gtest/gtest.h>

TEST(ReflectionGroups, MirrorsOnOnePlaneFromEitherSideAndWithinAUnitFormOneGroup)
{
	const struct { const char* Name; FPlane Second; bool SameGroup; } Cases[] = {
		{ "the same plane", FPlane(0.f, 0.f, 1.f, 100.f), true },
		{ "the other side", FPlane(0.f, 0.f, -1.f, -100.f), true },
		{ "half a unit off", FPlane(0.f, 0.f, 1.f, 100.5f), true },
		{ "a unit and a half off", FPlane(0.f, 0.f, 1.f, 101.5f), false },
		{ "turned", FPlane(0.f, 1.f, 0.f, 100.f), false },
		{ "the other side, a unit and a half off", FPlane(0.f, 0.f, -1.f, -101.5f), false },
		{ "facing away at the same distance", FPlane(0.f, 0.f, -1.f, 100.f), false },
	};
	for (const auto& C : Cases)
	{
		FReflectionGroups G;
		int A = 0, B = 0;
		EXPECT_EQ(G.Register(&A, FPlane(0.f, 0.f, 1.f, 100.f), 3), 0) << C.Name;
		const INT Second = G.Register(&B, C.Second, 4);
		EXPECT_EQ(Second, C.SameGroup ? 0 : 1) << C.Name;
		EXPECT_EQ(G.GroupCount, C.SameGroup ? 1 : 2) << C.Name;
		ASSERT_EQ(G.Entries.size(), 2u);
		EXPECT_EQ(G.Entries[1].Zone(), 4) << C.Name;
	}
}

TEST(ReflectionGroups, ASectionJoinsOnceAndTheLastMatchingEntryGivesTheGroup)
{
	FReflectionGroups G;
	int A = 0, B = 0, C = 0, D = 0;
	// A and B are 0.8 apart: separate groups only through C, which lies within a unit of both.
	EXPECT_EQ(G.Register(&A, FPlane(1.f, 0.f, 0.f, 0.f), 1), 0);
	EXPECT_EQ(G.Register(&B, FPlane(1.f, 0.f, 0.f, 1.6f), 1), 1);
	EXPECT_EQ(G.Register(&C, FPlane(1.f, 0.f, 0.f, 0.8f), 2), 1);
	EXPECT_EQ(G.Register(&A, FPlane(0.f, 1.f, 0.f, 0.f), 9), 0);
	EXPECT_EQ(G.Entries.size(), 3u);
	EXPECT_EQ(G.EntriesOf(1).size(), 2u);
	EXPECT_EQ(G.EntriesOf(1)[1]->Section, &C);
	EXPECT_FALSE(G.IsRegistered(&D));
	// The zone keeps to its half of the word: a zone past 16 bits does not change the group.
	EXPECT_EQ(G.Register(&D, FPlane(0.f, 0.f, 1.f, 50.f), 0x12345), 2);
	EXPECT_EQ(G.Entries.back().Group(), 2);
	EXPECT_EQ(G.Entries.back().Zone(), 0x2345);
}

TEST(ReflectionGroups, AFrameFullOfGroupsRegistersNoFurtherPlane)
{
	FReflectionGroups G;
	G.GroupCount = FReflectionGroups::MAX_GROUPS;
	int A = 0;
	EXPECT_EQ(G.Register(&A, FPlane(0.f, 0.f, 1.f, 0.f), 0), INDEX_NONE);
	EXPECT_FALSE(G.IsRegistered(&A));
	EXPECT_EQ(G.GroupCount, FReflectionGroups::MAX_GROUPS);
}

TEST(ReflectionGroups, AReflectionViewLeavesOutOnlyTheMirrorsOfItsGroup)
{
	FReflectionGroups G;
	int Mine = 0, Other = 0;
	G.Done = { &Mine };
	const struct { UBOOL Reflection, Material; INT ViewMode, RenderMode; const void* Section; bool Expected; } Cases[] = {
		{ 1, 1, 5, 0, &Mine, true },
		{ 1, 1, 5, 0, &Other, false },
		{ 0, 1, 5, 0, &Mine, false },
		{ 1, 0, 5, 0, &Mine, false },
		{ 1, 1, 9, 0, &Mine, false },
		{ 1, 1, 5, 2, &Mine, false },
	};
	for (const auto& C : Cases)
		EXPECT_EQ(G.IsOfCurrentReflection(C.Reflection, C.Material, C.ViewMode, C.RenderMode, C.Section), C.Expected)
			<< C.Reflection << C.Material << " mode " << C.ViewMode << " render mode " << C.RenderMode;
}
