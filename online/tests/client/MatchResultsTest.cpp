// Per-player match results: the field mask and count, the list form and its
// reading back, and the players' name order.
#include "LobbyTestSupport.h"

#include "online/clMatchResults.h"

#include <gtest/gtest.h>

namespace OnlineTest
{
namespace
{
TEST(MatchResultsTest, PlayerListCarriesHighestFieldCountMaskAndValuesInFieldOrder)
{
	clPlayerResults Player;
	Player.SetName("Alice");
	Player.SetField(5, 30);
	Player.SetField(0, 10);
	Player.SetField(2, 19);
	Player.SetField(2, 20); // set again: last value, counted once
	clDataList List;
	EXPECT_EQ(Show(Player.Serialize(List)), "[Alice,5,3,37,[10,20,30]]");

	// Ids 3 and 35 share a bit and count once.
	clPlayerResults Shared;
	Shared.SetField(3, 1);
	Shared.SetField(35, 2);
	EXPECT_EQ(Show(Shared.Serialize(List)), "[,35,1,8,[1,2]]");
}

TEST(MatchResultsTest, PlayerListReadsBackAndMissingValuesAreZero)
{
	clPlayerResults Player;
	Player.SetName("Alice");
	for (uint32_t Field : {0u, 7u, 31u})
		Player.SetField(Field, static_cast<int32_t>(Field) - 100);
	clDataList List;
	Player.Serialize(List);
	clPlayerResults Back;
	Back.Deserialize(List);
	EXPECT_EQ(Back.Compare(Player), 0u);
	EXPECT_STREQ(Back.GetName(), "Alice");

	const struct
	{
		const char* Name;
		std::vector<V> Items;
		std::string Expected;
		uint32_t Differences;
	} Cases[] = {
	    {"values short of the mask", {"Bob", 2, 2, 5, {9}}, "[Bob,2,2,5,[9,0]]", 8},
	    {"no value list", {"Bob", 2, 2, 5}, "[Bob,2,2,5,[0,0]]", 8},
	    {"count taken as read", {"Bob", 2, 7, 5, {1, 2}}, "[Bob,2,7,5,[1,2]]", 2 | 8},
	    {"name cut to 15", {std::string(20, 'n'), 0, 1, 1, {4}}, "[" + std::string(15, 'n') + ",0,1,1,[4]]", 1 | 2 | 4 | 8},
	};
	for (const auto& Case : Cases)
	{
		clPlayerResults Read;
		Read.Deserialize(Build(Case.Items));
		clDataList Out;
		EXPECT_EQ(Show(Read.Serialize(Out)), Case.Expected) << Case.Name;
		clPlayerResults Reference;
		Reference.SetField(0, 9);
		Reference.SetField(2, 1);
		EXPECT_EQ(Read.Compare(Reference), Case.Differences) << Case.Name;
	}
}

TEST(MatchResultsTest, MatchListHoldsPlayersInNameOrderAndReadsBack)
{
	clMatchResults Match(42);
	Match.SetPlayerValue("Zed", 1, 5);
	Match.SetPlayerValue(std::string(20, 'a').c_str(), 0, 7);
	Match.SetPlayerValue("Bob", 0, 3);
	Match.SetPlayerValue("Zed", 1, 6);
	clDataList List;
	ASSERT_EQ(Match.Serialize(&List), &List);
	// Byte order: capitals before small letters.
	const std::string Expected = "[42,0,[Bob,0,1,1,[3]],[Zed,1,1,2,[6]],[" + std::string(15, 'a') + ",0,1,1,[7]]]";
	EXPECT_EQ(Show(List), Expected);
	EXPECT_EQ(Match.Serialize(nullptr), nullptr);

	clMatchResults Back(0);
	Back.Deserialize(List);
	clDataList Again;
	EXPECT_EQ(Show(*Back.Serialize(&Again)), Expected);
	EXPECT_EQ(Back.GetMatchId(), 42);
}
} // namespace
} // namespace OnlineTest
