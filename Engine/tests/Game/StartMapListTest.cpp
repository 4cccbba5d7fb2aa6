// The map and mission catalogue: the scan order of the maps folder, the
// per-map ini with its flags, look-ups by name and identity, campaign lists
// and the "NoMaps!" entry of an empty folder.
#include "engine/Game/StartMapList.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/FileManagerArchive.h"
#include "PackedArchive.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using enginetest::Narrow;
using enginetest::Wide;

namespace
{
	class StartMapListTest : public ::testing::Test
	{
	protected:
		// Writes the game ini that a load needs, but no maps and no load, as each test first sets
		// up its own maps folder.
		void SetUp() override
		{
			std::filesystem::create_directories(Home.Dir / "data/Velmora/Glasshollow Ironlattice");
			std::filesystem::create_directories(Env.Dir / "System");
			std::filesystem::create_directories(Env.Dir / "Data/Maps");
			enginetest::WriteFile(Home.Dir / "data/Velmora/Glasshollow Ironlattice/glasshollow3.ini",
				"[General]\r\nLogosVideo=Logos.bik\r\nIntroVideo=Intro.bik\r\n");
		}
		void AddMap(const std::string& File, const std::string& Ini)
		{
			// The content is a dummy, since the scan goes by the file's name and its ini.
			enginetest::WriteFile(Env.Dir / ("Data/Maps/" + File), "package");
			if (!Ini.empty())
			{
				// Cuts four characters, so File must end in a dot and three letters: Alpha.vtm
				// gives Alpha.ini.
				const std::string Base = File.substr(0, File.size() - 4);
				enginetest::WriteFile(Env.Dir / ("Data/Maps/" + Base + ".ini"), Ini);
			}
		}
		// Called by the tests once their maps are written. The path is the System folder with its
		// closing slash; the maps are found in the Data folder beside it.
		UBOOL Load() { return List.Load(TEXT("vtm"), Wide(Env.Dir / "System/").c_str()); }
		std::vector<std::string> Names() const
		{
			std::vector<std::string> Out;
			for (INT i = 0; i < List.Maps.Num(); ++i) Out.push_back(Narrow(List.Maps(i)->MapName));
			return Out;
		}

		coretest::ScopedXdgHome Home;
		enginetest::FEngineEnvironment Env{""};
		FStartMapList List;
	};
}

TEST_F(StartMapListTest, MapsComeInFoldedNameOrderWithTheirIniValues)
{
	AddMap("beta.vtm", "[General]\r\nMapName=beta\r\nIdentity=2\r\nMultiplayer=True\r\n");
	AddMap("Alpha.vtm", "[General]\r\nMapName=Alpha\r\nIdentity=1\r\nFlag=Menu|HasTraining\r\nPushBufferByteSize=64\r\n[BRIEFING]\r\nMapImage=alpha.tga\r\n");
	AddMap("Gamma.vtm", "[General]\r\nMapName=Gamma\r\nIdentity=1\r\nFlag=menu\r\n");
	AddMap("NoIni.vtm", "");
	// It has an ini with a map name, so only its extension keeps it out of the list.
	AddMap("Other.txt", "[General]\r\nMapName=Other\r\n");
	ASSERT_TRUE(Load());
	// By plain character codes Gamma would come before beta, since capitals sort before small
	// letters.
	EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "beta", "Gamma"})) << "sorted ignoring case; a map without its ini is skipped";
	EXPECT_EQ(List.MapCount, 3);
	EXPECT_EQ(Narrow(List.LogosVideo), "Logos.bik");
	EXPECT_EQ(Narrow(List.IntroVideo), "Intro.bik");
	EXPECT_TRUE(List.FinalVideo.IsEmpty());

	const FStartMap* Alpha = List.FindByName(TEXT("ALPHA"));
	ASSERT_NE(Alpha, nullptr);
	EXPECT_EQ(Alpha->MapFlags, MAPFLAG_Menu | MAPFLAG_HasTraining);
	EXPECT_EQ(Alpha->PushBufferByteSize, 64);
	EXPECT_EQ(Alpha->NumDynamicVertexBuffers, 15) << "a missing key keeps the default";
	EXPECT_EQ(Narrow(Alpha->MapImage), "alpha.tga");
	EXPECT_EQ(List.FindByName(TEXT("Gamma"))->MapFlags, MAPFLAG_Menu);
	EXPECT_EQ(List.FindByName(TEXT("beta"))->MapFlags, 0);

	EXPECT_EQ(List.FindByIdentity(1), Alpha) << "the earlier of two maps with one identity";
	// -1 is the identity of an entry that has none, so asking for it must not find such an entry.
	EXPECT_EQ(List.FindByIdentity(-1), nullptr);
	EXPECT_EQ(List.FindByName(TEXT("")), nullptr);
	EXPECT_EQ(List.FindByName(nullptr), nullptr);
	// Identities are followed by number and not by list order: Gamma stands after beta in the
	// list, yet after beta's 2 there is no next one.
	EXPECT_EQ(List.NextMapIdentity(1), 2);
	EXPECT_EQ(List.NextMapIdentity(2), -1);
	EXPECT_EQ(List.NextMapIdentity(-1), -1);

	// Multiplayer=True puts beta into the co-operative list; the two maps without that key make up
	// the single-player list, in the same sorted order.
	ASSERT_EQ(List.CoopMaps.Num(), 1);
	EXPECT_EQ(Narrow(List.CoopMaps(0)->MapName), "beta");
	ASSERT_EQ(List.SinglePlayerMaps.Num(), 2);
	EXPECT_EQ(Narrow(List.SinglePlayerMaps(1)->MapName), "Gamma");

	// A load selects the first map of the list. SelectMap ignores case, and a name it does not
	// know leaves the selection as it was.
	EXPECT_EQ(List.GetCurrentMap(), Alpha);
	EXPECT_TRUE(List.SelectMap(TEXT("gamma")));
	EXPECT_EQ(Narrow(List.GetCurrentMap()->MapName), "Gamma");
	EXPECT_FALSE(List.SelectMap(TEXT("Missing")));
	EXPECT_EQ(Narrow(List.GetCurrentMap()->MapName), "Gamma");
}

TEST_F(StartMapListTest, AnEmptyFolderGivesTheOneNoMapsEntry)
{
	// No maps is not an error: the load succeeds and puts in one entry with no identity, so that
	// there is still a current map to ask for.
	ASSERT_TRUE(Load());
	ASSERT_EQ(List.Maps.Num(), 1);
	EXPECT_EQ(Narrow(List.Maps(0)->MapName), "NoMaps!");
	EXPECT_EQ(Narrow(List.Maps(0)->StartMap), "NoMaps!");
	EXPECT_EQ(List.Maps(0)->Identity, -1);
	EXPECT_EQ(List.MapCount, 1);
	EXPECT_NE(List.GetCurrentMap(), nullptr);
}

TEST_F(StartMapListTest, WithoutTheGameIniTheCatalogueStaysEmpty)
{
	// Removed after SetUp wrote it and before the load, so the one map on disk shows that the
	// missing game ini alone stops the catalogue.
	std::filesystem::remove(Home.Dir / "data/Velmora/Glasshollow Ironlattice/glasshollow3.ini");
	AddMap("Alpha.vtm", "[General]\r\nMapName=Alpha\r\n");
	EXPECT_FALSE(Load());
	EXPECT_EQ(List.Maps.Num(), 0);
	EXPECT_EQ(List.GetCurrentMap(), nullptr);
}

TEST_F(StartMapListTest, FromTheConfigurationArchiveOnlyItsMapsCountAndEachIsTakenWithOrWithoutAnIni)
{
	// Loose maps are not searched while the archive serves the game's data.
	AddMap("Loose.vtm", "[General]\r\nMapName=Loose\r\n");
	const std::string Packed = Env.Dir / "System/dynamic-pc.umd";
	// Of these five entries only the two vtm files under Data\Maps are maps: Notes.txt has the
	// wrong extension and Stray.vtm the wrong folder.
	enginetest::WriteFile(Packed, coretest::BuildArchive({
		{"Data\\Maps\\beta.vtm", "package"},
		{"Data\\Maps\\beta.ini", "[General]\r\nMapName=beta\r\nIdentity=4\r\nFlag=NoBriefing\r\n"},
		{"Data\\Maps\\Alpha.vtm", "package"},
		{"Data\\Maps\\Notes.txt", "text"},
		{"System\\Stray.vtm", "package"},
	}));
	FFileManagerArchive Archive(GFileManager, Wide(Packed).c_str());
	Archive.Init(1);
	ASSERT_EQ(Archive.NumEntries(), 5);
	FFileManagerArchive* Saved = GArchiveFileManager;
	GArchiveFileManager = &Archive;
	const UBOOL Loaded = Load();
	// Put back before the first ASSERT after the load, because a failed one would leave the global
	// pointing at the local archive.
	GArchiveFileManager = Saved;
	ASSERT_TRUE(Loaded);
	ASSERT_EQ(List.Maps.Num(), 2) << "the maps folder of the archive alone";
	// This is Alpha.vtm: the map's name comes from its ini and not from its file, so without one
	// it stays empty.
	EXPECT_EQ(Narrow(List.Maps(0)->MapName), "") << "a map without its ini keeps the defaults";
	EXPECT_EQ(List.Maps(0)->Identity, -1);
	EXPECT_EQ(Narrow(List.Maps(1)->MapName), "beta");
	EXPECT_EQ(List.Maps(1)->Identity, 4);
	EXPECT_EQ(List.Maps(1)->MapFlags, MAPFLAG_NoBriefing);
	EXPECT_EQ(Narrow(List.LogosVideo), "Logos.bik") << "the game ini is still the loose one";
}

TEST_F(StartMapListTest, CampaignListsEndAtTheFirstUnknownMap)
{
	AddMap("A.vtm", "[General]\r\nMapName=A\r\nIdentity=1\r\n");
	AddMap("B.vtm", "[General]\r\nMapName=B\r\nIdentity=2\r\n");
	ASSERT_TRUE(Load());
	const std::string Rotation = Env.Dir / "MapRotation.ini";
	// The solo keys give B, then A by its small letter, and stop at Unknown; key 3 is not reached
	// although its map exists. The co-operative keys start at 1, so the search for key 0 already
	// fails.
	enginetest::WriteFile(Rotation, "[MAPS]\r\nMissionSP[0]=B\r\nMissionSP[1]=a\r\nMissionSP[2]=Unknown\r\nMissionSP[3]=A\r\nMissionCoop[1]=A\r\n");
	TArray<FStartMap*> Solo, Coop;
	List.ReadCampaign(TEXT("MissionSP[%i]"), Solo, Wide(Rotation).c_str());
	List.ReadCampaign(TEXT("MissionCoop[%i]"), Coop, Wide(Rotation).c_str());
	ASSERT_EQ(Solo.Num(), 2);
	// The order is that of the rotation, not the sorted order of the catalogue.
	EXPECT_EQ(Solo(0)->Identity, 2);
	EXPECT_EQ(Solo(1)->Identity, 1);
	EXPECT_EQ(Coop.Num(), 0) << "a missing key 0 ends the list at once";
}

TEST(StartMapFlags, TokensIgnoreCaseAndUnknownOnes)
{
	// Tokens are split at the bar, with spaces around them and empty ones allowed. A token must
	// match as a whole, so Menus is not Menu, and an unknown one does not stop those after it.
	const struct { const char* Text; BYTE Flags; } Cases[] = {
		{"", 0},
		{"Menu", MAPFLAG_Menu},
		{"menu|HASTRAINING", MAPFLAG_Menu | MAPFLAG_HasTraining},
		{"FirstMap|Bogus|LastMap", MAPFLAG_FirstMap | MAPFLAG_LastMap},
		{"Training | NoBriefing", MAPFLAG_Training | MAPFLAG_NoBriefing},
		{"TravelItemsToNextMap||", MAPFLAG_TravelItemsToNextMap},
		{"Menus", 0},
	};
	for (const auto& C : Cases) EXPECT_EQ(appParseMapFlags(Wide(C.Text).c_str()), C.Flags) << C.Text;
}

TEST(StartMapPaths, FileNamesDerivedFromTheMapName)
{
	FStartMap Map;
	Map.MapName = TEXT("Lvl_A");
	// With UseOwnFolder set, an argument of 1 puts the folder and subfolder in front, and 0 gives
	// the bare file name.
	Map.UseOwnFolder = 1;
	// The folder brings its own closing backslash; the paths below show it joined directly to the
	// subfolder.
	Map.Folder = TEXT("Own\\");
	EXPECT_EQ(Narrow(Map.GetMapPackage(1)), "Own\\Maps\\Lvl_A.vtm");
	EXPECT_EQ(Narrow(Map.GetMapPackage(0)), "Lvl_A.vtm");
	EXPECT_EQ(Narrow(Map.GetMapLocalizationFile(1)), "Own\\LMaps\\Lvl_A\\Lvl_A.lin");
	// The text is added straight to the map's name, so it must bring its own underscore and
	// extension.
	EXPECT_EQ(Narrow(Map.GetMapVideo(TEXT("_intro.bik"), 1)), "Own\\Videos\\Lvl_A_intro.bik");
	EXPECT_EQ(Narrow(Map.GetMapVideo(TEXT("_outro.bik"), 0)), "Lvl_A_outro.bik");
	EXPECT_EQ(Narrow(Map.GetLoadingPictureName()), "Lvl_A_loading");
	// Takes no argument and gives the path with the folder.
	EXPECT_EQ(Narrow(Map.GetMapIni()), "Own\\Maps\\Lvl_A.ini");
	EXPECT_EQ(Narrow(Map.GetTextureStreamFile(0)), "Lvl_A_tex.bin");
	EXPECT_EQ(Narrow(Map.GetStaticMeshStreamFile(1)), "Own\\LMaps\\Lvl_A\\Lvl_A_sm.bin");
	EXPECT_EQ(Narrow(Map.GetCommonLocalizationFile(0)), "common.lin");
}
