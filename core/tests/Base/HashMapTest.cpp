/*
 * Tests how TMap and TMultiMap store, find, grow and drop their pairs. Pairs sit in an array in
 * insertion order, and each bucket heads a chain of pair indices linked through NextInBucket,
 * ended by INDEX_NONE. The tests check results through Find and FindValue, and the layout itself
 * through GetBucketCount, GetBucketHead and PairAt. Each test builds its own maps, so what they
 * share is the CRC table the fixture fills and, once the name test has run, the name system.
 */
#include "core/Core.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using coretest::Narrow;

namespace
{
	class HashMap : public ::testing::Test
	{
	protected:
		// Runs before every test body, so a test picked out and run alone still finds the table
		// filled.
		void SetUp() override { appInitCRCTable(); }
	};

	// The pair indices of one chain, head first.
	template <typename M>
	std::vector<INT> Chain(const M& Map, INT Bucket)
	{
		std::vector<INT> Out;
		// An empty bucket has INDEX_NONE as its head, so the result is an empty vector.
		for (INT i = Map.GetBucketHead(Bucket); i != INDEX_NONE; i = Map.PairAt(i).NextInBucket)
			Out.push_back(i);
		return Out;
	}
}

TEST_F(HashMap, NewMapHasEightEmptyBuckets)
{
	TMap<INT, INT> Map;
	EXPECT_EQ(Map.GetBucketCount(), 8);
	for (INT b = 0; b < 8; ++b) EXPECT_EQ(Map.GetBucketHead(b), INDEX_NONE);
	EXPECT_EQ(Map.Num(), 0);
	EXPECT_EQ(Map.Find(3), nullptr);
	// A missing key gives a zero value here, so only Find can tell it from a stored 0.
	EXPECT_EQ(Map.FindValue(3), 0);
}

TEST_F(HashMap, BucketsDoubleAtThe25th41stAnd73rdPair)
{
	TMap<INT, INT> Map;
	std::vector<INT> Doubled;
	INT Buckets = Map.GetBucketCount();
	for (INT i = 1; i <= 200; ++i)
	{
		Map.Add(i * 37, i);
		if (Map.GetBucketCount() != Buckets)
		{
			EXPECT_EQ(Map.GetBucketCount(), 2 * Buckets);
			Buckets = Map.GetBucketCount();
			Doubled.push_back(i);
		}
		// Every key stays findable across the rebuilds.
		if (i == 24 || i == 25 || i == 200)
		{
			for (INT k = 1; k <= i; ++k)
				ASSERT_EQ(Map.FindValue(k * 37), k) << i << " " << k;
		}
	}
	// The count doubles once the pairs exceed 2 x buckets + 8: 8 buckets hold 24 pairs, 16 hold
	// 40, 32 hold 72 and 64 hold 136. The resulting 128 would hold 264, so 200 pairs cause no
	// fifth doubling.
	EXPECT_EQ(Doubled, (std::vector<INT>{ 25, 41, 73, 137 }));
}

TEST_F(HashMap, ChainsRunFromTheNewestPair)
{
	TMap<INT, const char*> Map;
	Map.Add(0, "zero");
	Map.Add(8, "eight");
	Map.Add(3, "three");
	Map.Add(16, "sixteen");
	EXPECT_EQ(Chain(Map, 0), (std::vector<INT>{ 3, 1, 0 }));   // keys 16, 8, 0
	EXPECT_EQ(Chain(Map, 3), (std::vector<INT>{ 2 }));
	// A rebuild keeps the order.
	Map.Rehash();
	// Order matters because lookup must return the newest of equal keys; a reversed chain would
	// put the oldest first.
	EXPECT_EQ(Chain(Map, 0), (std::vector<INT>{ 3, 1, 0 }));
	// Iteration is insertion order, never the chains.
	std::vector<INT> Keys;
	for (const auto& Pair : Map) Keys.push_back(Pair.Key);
	EXPECT_EQ(Keys, (std::vector<INT>{ 0, 8, 3, 16 }));
}

TEST_F(HashMap, StringKeysIgnoreCaseAndTheNewestWins)
{
	TMultiMap<FString, INT> Map;
	Map.Add(FString(TEXT("Paths")), 1);
	Map.Add(FString(TEXT("PATHS")), 2);
	EXPECT_EQ(Map.Num(), 2);
	ASSERT_NE(Map.Find(FString(TEXT("paths"))), nullptr);
	EXPECT_EQ(*Map.Find(FString(TEXT("paths"))), 2);
	EXPECT_EQ(*Map.Find(FString(TEXT("Paths"))), 2);
	std::vector<INT> Values;
	for (TMultiMap<FString, INT>::TConstIterator It(Map); It; ++It) Values.push_back(It.Value());
	EXPECT_EQ(Values, (std::vector<INT>{ 1, 2 }));
	TArray<INT> All;
	Map.MultiFind(FString(TEXT("pAtHs")), All);
	ASSERT_EQ(All.Num(), 2);
	// MultiFind lists matches oldest first, the opposite of the order in which Find prefers them.
	EXPECT_EQ(All[0], 1);
	EXPECT_EQ(All[1], 2);
	// Accented Latin-1 letters fold in the hash only: equality is the string
	// comparison, which folds ASCII letters, so these stay two keys.
	Map.Add(FString(u"Caf\u00e9"), 3);
	EXPECT_EQ(GetTypeHash(FString(u"Caf\u00e9")), GetTypeHash(FString(u"CAF\u00c9")));
	EXPECT_EQ(Map.FindValue(FString(u"cAF\u00e9")), 3);
	// The hashes are equal, so this miss comes from the key comparison and not from looking in
	// another bucket.
	EXPECT_EQ(Map.Find(FString(u"CAF\u00c9")), nullptr);
	EXPECT_EQ(Map.Find(FString(TEXT("Other"))), nullptr);
	// An empty key hashes as empty text.
	Map.Add(FString(), 4);
	EXPECT_EQ(Map.FindValue(FString(TEXT(""))), 4);
}

TEST_F(HashMap, SetReplacesTheValueAndKeepsTheKey)
{
	TMap<FString, FString> Map;
	Map.Set(FString(TEXT("Key")), FString(TEXT("a")));
	Map.Set(FString(TEXT("KEY")), FString(TEXT("b")));
	EXPECT_EQ(Map.Num(), 1);
	EXPECT_EQ(Narrow(*Map.FindValue(FString(TEXT("key")))), "b");
	// The second Set matched without regard to case and replaced only the value, so the first
	// spelling remains.
	EXPECT_EQ(Narrow(*Map.PairAt(0).Key), "Key");
	EXPECT_EQ(Narrow(*Map.FindValue(FString(TEXT("missing")))), "");

	// A key or value taken from the map itself stays valid while the pairs grow.
	TMap<FString, FString> Grow;
	Grow.Set(FString(TEXT("First")), FString(TEXT("one")));
	for (INT i = 0; i < 40; ++i)
	{
		// The value argument refers to a pair inside Grow, and appending the new pair may move
		// that storage during the call.
		Grow.Set(FString::Printf(TEXT("K%i"), i), *Grow.Find(FString(TEXT("First"))));
		Grow.Add(Grow.PairAt(0).Key, Grow.PairAt(0).Value);
	}
	// One first pair plus two per round: Add appends a duplicate "First" each time, even in a
	// TMap.
	EXPECT_EQ(Grow.Num(), 81);
	EXPECT_EQ(Narrow(*Grow.FindValue(FString(TEXT("K39")))), "one");
	EXPECT_EQ(Narrow(*Grow.PairAt(80).Key), "First");
}

TEST_F(HashMap, CopiesRemovalAndShrinking)
{
	TMap<INT, INT> Map;
	for (INT i = 0; i < 100; ++i) Map.Add(i, i * 2);
	EXPECT_EQ(Map.GetBucketCount(), 64);
	TMap<INT, INT> Copy(Map);
	EXPECT_EQ(Copy.GetBucketCount(), 64);
	for (INT i = 0; i < 100; ++i) ASSERT_EQ(Copy.FindValue(i), i * 2);
	TMap<INT, INT> Assigned;
	Assigned = Map;
	EXPECT_EQ(Assigned.Num(), 100);
	EXPECT_EQ(Assigned.FindValue(99), 198);

	for (INT i = 0; i < 95; ++i) EXPECT_EQ(Map.Remove(i), 1);
	EXPECT_EQ(Map.Remove(1000), 0);
	EXPECT_EQ(Map.Num(), 5);
	// With 5 pairs the limit is 18: 64 and 32 are above it and get halved, 16 is not.
	EXPECT_EQ(Map.GetBucketCount(), 16);           // halved while 2 x 5 + 8 < count
	for (INT i = 95; i < 100; ++i) EXPECT_EQ(Map.FindValue(i), i * 2);
	EXPECT_EQ(Map.Find(3), nullptr);
	// The copy is untouched.
	EXPECT_EQ(Copy.FindValue(3), 6);
	Map.Empty();
	EXPECT_EQ(Map.Num(), 0);
	EXPECT_EQ(Map.Find(99), nullptr);
}

TEST_F(HashMap, PointerAndNameKeys)
{
	// Only the addresses serve as keys; the elements are never read.
	INT Objects[4];
	TMap<INT*, INT> Map;
	for (INT i = 0; i < 4; ++i) Map.Add(&Objects[i], i);
	for (INT i = 0; i < 4; ++i) EXPECT_EQ(Map.FindValue(&Objects[i]), i);
	// The high half of a 64-bit address takes part in the hash.
	const PTRINT High = PTRINT(1) << 40;
	// Bit 40 is bit 8 of the high half, hence 256; a hash of the low half alone would give 0.
	EXPECT_EQ(GetTypeHash(reinterpret_cast<INT*>(High)), 256u);
	EXPECT_EQ(GetTypeHash(QWORD(0x100000002ull)), 3u);

	FName::StaticInit();
	TMap<FName, INT> Names;
	Names.Add(FName(NAME_Core), 20);
	EXPECT_EQ(GetTypeHash(FName(NAME_Core)), 20u);
	EXPECT_EQ(Names.FindValue(FName(TEXT("CORE"))), 20);
}

TEST_F(HashMap, MacroExpansionUsesAMapOfNames)
{
	TMap<FString, FString> Macros;
	Macros.Set(FString(TEXT("Game")), FString(TEXT("Glasshollow")));
	Macros.Set(FString(TEXT("ver")), FString(TEXT("3")));
	struct Case { const TCHAR* In; const char* Out; };
	// Only a known name between two percent signs is replaced, in any case; a lone or unclosed
	// sign, an unknown name and an empty one come through as written.
	const Case Cases[] = {
		{ TEXT("%game% %VER%!"), "Glasshollow 3!" },
		{ TEXT("100%"), "100%" },
		{ TEXT("%unknown% x"), "%unknown% x" },
		{ TEXT("a %ver"), "a %ver" },
		{ TEXT("%%"), "%%" },
		{ TEXT(""), "" },
	};
	for (const Case& C : Cases)
		EXPECT_EQ(Narrow(*appExpandMacros(C.In, Macros)), C.Out) << Narrow(C.In);
}
