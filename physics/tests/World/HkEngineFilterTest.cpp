/*
 * Checks a collision filter that decides from two packed 32-bit words whether a pair may collide.
 * Words of one non-zero system group are judged by their subsystem ids, and other pairs by a layer
 * table. The tests cover a plain filter, the table that CreateLevelFilter fills, and a filter
 * written to bytes and read back through a class registry.
 */
#include "physics/World/HkEngineFilter.h"

#include "platform/physicskit/KitArchive.h"
#include "platform/physicskit/KitStream.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

TEST(HkEngineFilter, SystemGroupsDecideBySubsystemIds)
{
	FHkEngineFilter Filter;
	struct Case
	{
		// The rows read HkFilterWord's arguments as layer, system group, own id and ignored id.
		// (2, 7, 1, 2) against (2, 7, 2, 0) is off because the first ignores id 2; the next row
		// shows that either side's wish is enough.
		uint32_t A, B;
		bool bCollides;
	} Cases[] = {
		{HkFilterWord(2, 7, 0, 0), HkFilterWord(2, 7, 0, 0), false}, // one system, no ids
		{HkFilterWord(2, 7, 1, 0), HkFilterWord(2, 7, 2, 0), true},
		{HkFilterWord(2, 7, 1, 2), HkFilterWord(2, 7, 2, 0), false}, // the first ignores the second
		{HkFilterWord(2, 7, 1, 0), HkFilterWord(2, 7, 2, 1), false},
		{HkFilterWord(2, 7, 0, 0), HkFilterWord(2, 8, 0, 0), true},  // two systems: the table decides
		{HkFilterWord(2, 0, 0, 0), HkFilterWord(2, 0, 0, 0), true},  // group 0 is no group
	};
	for (const Case& C : Cases) EXPECT_EQ(Filter.IsCollisionEnabled(C.A, C.B), C.bCollides) << std::hex << C.A << " " << C.B;
}

TEST(HkEngineFilter, LevelTableDisablesExactlyTheListedPairs)
{
	FHkEngineFilter* Filter = FHkEngineFilter::CreateLevelFilter();
	const std::set<std::pair<int, int>> Off = {{1, 5}, {1, 9}, {1, 11}, {5, 5}, {5, 9}, {5, 11}, {7, 7}, {8, 8}, {8, 9}, {8, 10},
		{8, 11}, {9, 9}, {9, 10}, {9, 11}, {11, 11}};
	for (int A = 0; A < 32; ++A)
		for (int B = 0; B < 32; ++B)
		{
			// The set holds each pair smaller number first, so both orders must share one entry: A
			// = 9, B = 1 is looked up as (1, 9).
			const bool bOff = Off.count({std::min(A, B), std::max(A, B)}) != 0;
			EXPECT_EQ(Filter->IsCollisionEnabled(uint32_t(A), uint32_t(B)), !bOff) << A << " " << B;
		}
	// Rays and parts read the upper sixteen bits as one group word.
	EXPECT_FALSE(Filter->IsWorldRayEnabled(0x10002u, 0x10003u));
	// The upper halves are 1 and 2 here, two different groups, so the ray passes.
	EXPECT_TRUE(Filter->IsWorldRayEnabled(0x10002u, 0x20003u));
	EXPECT_FALSE(Filter->IsRayPartEnabled(2u, 9u) && Filter->IsRayPartEnabled(9u, 9u));
	EXPECT_FALSE(Filter->IsPartCollisionEnabled(0x10002u, 0x10002u));
	Filter->RemoveReference();
}

TEST(HkEngineFilter, StoredWorldKeepsTheFilterThroughItsClass)
{
	FHkEngineFilter* Filter = FHkEngineFilter::CreateLevelFilter();
	KitByteWriter Out;
	KitArchiveContext Context;
	KitClassRegistry Classes;
	FHkEngineFilter::RegisterClass(Classes);
	// The reader makes the filter by its stored class name, so the class has to be registered
	// before the context is used.
	Context.Classes = &Classes;
	ASSERT_TRUE(KitWriteFilter(Out, *Filter, Context));
	KitByteReader In(Out.GetBytes().data(), Out.GetBytes().size());
	KitCollisionFilter* Read = KitReadFilter(In, Context);
	ASSERT_NE(Read, nullptr) << In.GetError();
	EXPECT_STREQ(Read->GetClassName(), "HkEngineFilter");
	EXPECT_FALSE(Read->IsCollisionEnabled(9, 9));
	EXPECT_TRUE(Read->IsCollisionEnabled(2, 9));
	EXPECT_FALSE(Read->IsCollisionEnabled(HkFilterWord(2, 7, 0, 0), HkFilterWord(2, 7, 0, 0)));
	Read->RemoveReference();
	Filter->RemoveReference();
}
