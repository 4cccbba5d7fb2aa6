// Profiles and the save-game manager: the stored profile round trip and its
// refusals, the name rules, deleting only inside a profile's own folder, a
// failed profile write leaving the old profile, saves ordered by time, and the
// commands sent for saves, loads and missions.
#include "engine/Game/SaveGameManager.h"

#include "engine/Game/GameFlowEngine.h"
#include "engine/Game/StartMapList.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/FileManagerArchive.h"
#include "core/System/FileManagerLinux.h"
#include "PackedArchive.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using enginetest::Narrow;
using enginetest::Wide;

namespace
{
	// Stands in for the engine: it keeps each command as text and answers from fields that a test
	// can change between calls. No command is carried out, so a save file found afterwards comes
	// from the manager or from the test.
	struct FCommandEngine : FGameFlowEngine
	{
		std::vector<std::string> Commands;
		// GetCurrentMapText returns a pointer into this string, which is good only until a test
		// assigns another map.
		std::u16string Map = u"Lvl_A.vtm";
		UBOOL Menu = 0;
		UClient* GetFlowClient() override { return nullptr; }
		URenderDevice* GetFlowRenderDevice() override { return nullptr; }
		const TCHAR* GetCurrentMapText() override { return Map.c_str(); }
		// The engine's answer: 0 when it refuses the save, load or travel.
		UBOOL Answer = 1;
		// The command is noted before the answer is given, so refused commands are in the list as
		// well.
		UBOOL ExecFlowCommand(const TCHAR* Cmd) override { Commands.push_back(Narrow(Cmd)); return Answer; }
		UBOOL Master = 0;
		UBOOL IsSessionMasterStation() override { return Master; }
		UBOOL IsFlowMenuLevel() override { return Menu; }
		INT GetMissionDifficulty() override { return 2; }
	};

	// A file manager whose writers fail after a number of bytes, as a full disk or a killed write would.
	class FFailingWriter : public FArchive
	{
	public:
		// Takes over InInner, which the destructor deletes.
		FFailingWriter(FArchive* InInner, INT InBudget) : Inner(InInner), Budget(InBudget) {}
		~FFailingWriter() override { delete Inner; }
		// Each write passes whole or not at all. With a budget of 2, two writes of one byte pass
		// and a third fails. The first failure sets the budget to 0, so a smaller write later
		// cannot slip through and leave a file with a hole in it.
		void Serialize(void* V, INT Length) override
		{
			if (Length > Budget) { SetError(); Inner->SetError(); Budget = 0; return; }
			Budget -= Length;
			Inner->Serialize(V, Length);
		}
		// The inner file is closed first, even after an error, so that its handle is given up;
		// only then does the error turn the result into a failure.
		UBOOL Close() override { const UBOOL Ok = Inner->Close(); return Ok && !IsError(); }
	private:
		FArchive* Inner;
		INT Budget;
	};
	class FFailingFiles : public FFileManagerWindows
	{
	public:
		// A negative budget means no limit. 0 is a real limit, at which the first byte already
		// fails.
		INT Budget = -1;
		FArchive* CreateFileWriter(const TCHAR* Name, DWORD Flags, FOutputDevice* Error) override
		{
			FArchive* W = FFileManagerWindows::CreateFileWriter(Name, Flags, Error);
			// A null writer is passed on as it is, so a file that cannot be opened looks the same
			// as with the base class. The budget is copied into each writer, so two files written
			// in turn do not share it.
			return W && Budget >= 0 ? new FFailingWriter(W, Budget) : W;
		}
	};

	class SaveGameManagerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The folders and map files must be on disk before Catalogue.Load scans them, and the
			// load also needs glasshollow3.ini in the home folder.
			std::filesystem::create_directories(Home.Dir / "data/Velmora/Glasshollow Ironlattice");
			std::filesystem::create_directories(Env.Dir / "System");
			std::filesystem::create_directories(Env.Dir / "Data/Maps");
			enginetest::WriteFile(Home.Dir / "data/Velmora/Glasshollow Ironlattice/glasshollow3.ini", "[General]\r\n");
			for (const char* M : {"Lvl_A", "Lvl_B"})
			{
				enginetest::WriteFile(Env.Dir / (std::string("Data/Maps/") + M + ".vtm"), "package");
				// The fifth letter of the name tells the maps apart: Lvl_A gets identity 1 and
				// Lvl_B gets 2. The tests below expect these numbers.
				enginetest::WriteFile(Env.Dir / (std::string("Data/Maps/") + M + ".ini"),
					std::string("[General]\r\nMapName=") + M + "\r\nIdentity=" + (M[4] == 'A' ? "1" : "2") + "\r\n");
			}
			ASSERT_TRUE(Catalogue.Load(TEXT("vtm"), Wide(Env.Dir / "System/").c_str()));
			enginetest::WriteFile(Env.Dir / "DefaultUser.ini", "[DefaultPlayer]\r\nName=Player\r\n");
			// Two solo missions and one co-operative mission; the list lengths and the file size
			// checked below follow from these three lines.
			enginetest::WriteFile(Env.Dir / "MapRotation.ini", "[MAPS]\r\nMissionSP[0]=Lvl_A\r\nMissionSP[1]=Lvl_B\r\nMissionCoop[0]=Lvl_B\r\n");
			Manager.DefaultUserIni = Wide(Env.Dir / "DefaultUser.ini").c_str();
			Manager.RotationFile = Wide(Env.Dir / "MapRotation.ini").c_str();
		}
		std::string ProfilesDir() const { return Env.Dir / "Profiles"; }

		coretest::ScopedXdgHome Home;
		enginetest::FEngineEnvironment Env{""};
		FStartMapList Catalogue;
		FCommandEngine Engine;
		// Declared last because its initializer uses Env, Catalogue and Engine, and members are
		// built in the order of their declaration. It gets the catalogue's address while that is
		// still empty; SetUp fills it.
		FSaveGameManager Manager{&Engine, Wide(Env.Dir / "Profiles").c_str(), &Catalogue};
	};
}

TEST_F(SaveGameManagerTest, ANewProfileCarriesTheCampaignsAndLoadsBack)
{
	ASSERT_TRUE(Manager.CreateProfile(TEXT("Ann")));
	EXPECT_TRUE(Manager.ProfileExists(TEXT("Ann")));
	// The profile's ini is the default user ini, byte for byte.
	EXPECT_EQ(enginetest::ReadFile(ProfilesDir() + "/Ann/Ann.ini"), "[DefaultPlayer]\r\nName=Player\r\n");
	FProfile R;
	ASSERT_TRUE(Manager.LoadProfile(TEXT("Ann"), R));
	ASSERT_EQ(R.SoloMissions.Num(), 2);
	EXPECT_EQ(R.SoloMissions(0).MapIdentity, 1);
	// The two lists start differently: the first solo mission has Unlocked 0, the co-operative one
	// has 1.
	EXPECT_EQ(R.SoloMissions(0).Unlocked, 0);
	EXPECT_EQ(R.SoloProgress.Num(), 2);
	ASSERT_EQ(R.CoopMissions.Num(), 1);
	EXPECT_EQ(R.CoopMissions(0).Unlocked, 1);

	R.ProfileByte = 7;
	// Index 29 is the last of the 30 values, and index 11 below the last of the 12 in a progress
	// record, so a loop that stops one short would show.
	R.Values[29] = -5;
	// All eight bytes differ, so a half that is lost or swapped on the way cannot go unseen.
	R.SoloProgress(1).First = 0x0102030405060708ull;
	R.SoloProgress(1).Values[11] = 99;
	ASSERT_TRUE(Manager.SaveProfile(TEXT("Ann"), R));
	FProfile Back;
	ASSERT_TRUE(Manager.LoadProfile(TEXT("Ann"), Back));
	EXPECT_EQ(Back.ProfileByte, 7);
	EXPECT_EQ(Back.Values[29], -5);
	EXPECT_EQ(Back.SoloProgress(1).First, 0x0102030405060708ull);
	EXPECT_EQ(Back.SoloProgress(1).Values[11], 99);
	// version, byte, 30 values, then counts and records: 1 + 1 + 120 + (1 + 16) + (1 + 8) + (1 + 112) + (1 + 56) + 1.
	EXPECT_EQ(std::filesystem::file_size(ProfilesDir() + "/Ann/Ann.dat"), 319u);

	// A new map in the rotation joins the end of an existing profile's list.
	enginetest::WriteFile(Env.Dir / "MapRotation2.ini", "[MAPS]\r\nMissionSP[0]=Lvl_A\r\nMissionSP[1]=Lvl_B\r\nMissionSP[2]=Lvl_A\r\n");
	// The third entry repeats Lvl_A and still adds a mission, so entries are matched by their
	// place in the rotation and not by their map.
	Manager.RotationFile = Wide(Env.Dir / "MapRotation2.ini").c_str();
	FProfile Grown;
	ASSERT_TRUE(Manager.LoadProfile(TEXT("Ann"), Grown));
	EXPECT_EQ(Grown.SoloMissions.Num(), 3);
	EXPECT_EQ(Grown.SoloProgress(1).Values[11], 99) << "existing entries do not change";
}

TEST_F(SaveGameManagerTest, TheProfileIniComesFromTheArchiveWhenItHoldsTheDefaultOne)
{
	// A name with no loose file: only the archive can give it.
	const std::string Packed = Env.Dir / "System/dynamic-pc.umd";
	enginetest::WriteFile(Packed, coretest::BuildArchive({{"System\\PackedUser.ini", "[DefaultPlayer]\r\nName=Packed\r\n"}}));
	FFileManagerArchive Archive(GFileManager, Wide(Packed).c_str());
	Archive.Init(1);
	FFileManagerArchive* Saved = GArchiveFileManager;
	// The global now points at a local object. It is put back before the first ASSERT, since a
	// failed ASSERT leaves the test at once and later tests would use a dead archive. That is why
	// both results are kept in variables.
	GArchiveFileManager = &Archive;
	Manager.DefaultUserIni = TEXT("PackedUser.ini");
	const UBOOL Made = Manager.CreateProfile(TEXT("Dee"));
	// Neither packed nor loose: the profile is not made and its folder goes again.
	Manager.DefaultUserIni = TEXT("MissingUser.ini");
	const UBOOL MadeWithout = Manager.CreateProfile(TEXT("Eve"));
	GArchiveFileManager = Saved;
	ASSERT_TRUE(Made);
	EXPECT_EQ(enginetest::ReadFile(ProfilesDir() + "/Dee/Dee.ini"), "[DefaultPlayer]\r\nName=Packed\r\n");
	EXPECT_TRUE(Manager.ProfileExists(TEXT("Dee")));
	EXPECT_FALSE(MadeWithout);
	EXPECT_FALSE(std::filesystem::exists(ProfilesDir() + "/Eve"));
}

TEST_F(SaveGameManagerTest, ForeignTruncatedOrInflatedProfilesAreRefused)
{
	ASSERT_TRUE(Manager.CreateProfile(TEXT("Bea")));
	const std::string File = ProfilesDir() + "/Bea/Bea.dat";
	const std::string Good = enginetest::ReadFile(File);
	std::string Inflated = Good;
	// Offset 122 is where the first count stands: 1 version byte, 1 profile byte and 30 values of
	// 4 bytes come before it.
	Inflated[122] = '\x7f'; // the first mission count claims more entries than the file holds
	// The cuts are chosen by the layout: 60 bytes end inside the values, which run from 2 to 121,
	// and leaving off the last byte takes away only the final count.
	const struct { const char* What; std::string Bytes; } Cases[] = {
		{"other version", std::string("\x0d", 1) + Good.substr(1)},
		{"cut in the values", Good.substr(0, 60)},
		{"cut in the lists", Good.substr(0, Good.size() - 1)},
		{"count past the end", Inflated},
	};
	for (const auto& C : Cases)
	{
		enginetest::WriteFile(File, C.Bytes);
		FProfile R;
		R.ProfileByte = 3;
		EXPECT_FALSE(Manager.LoadProfile(TEXT("Bea"), R)) << C.What;
		// A refused load hands back an empty profile with version 0, not the part that was read
		// before the fault was found.
		EXPECT_EQ(R.Version, 0) << C.What;
		EXPECT_EQ(R.SoloMissions.Num(), 0) << C.What;
	}
}

TEST_F(SaveGameManagerTest, NamesThatCouldLeaveTheProfileFolderAreRefused)
{
	// This profile is the target that the name "..\Keep" below tries to reach.
	ASSERT_TRUE(Manager.CreateProfile(TEXT("Keep")));
	// Both slashes are tried, whatever the platform's own separator, and each name goes to the
	// check, to create and to delete, so that none of the three can skip the rule.
	for (const char* Name : {"", ".", "..", ".hidden", "a/b", "a\\b", "..\\Keep", "C:x", "a\"b"})
	{
		EXPECT_FALSE(FSaveGameManager::IsValidName(Wide(Name).c_str())) << Name;
		EXPECT_FALSE(Manager.CreateProfile(Wide(Name).c_str())) << Name;
		EXPECT_FALSE(Manager.DeleteProfile(Wide(Name).c_str())) << Name;
	}
	EXPECT_TRUE(std::filesystem::exists(ProfilesDir() + "/Keep/Keep.dat")) << "no refused delete reached another profile";
	EXPECT_TRUE(Manager.DeleteProfile(TEXT("Keep")));
	EXPECT_FALSE(std::filesystem::exists(ProfilesDir() + "/Keep"));
	EXPECT_TRUE(std::filesystem::exists(ProfilesDir())) << "the profiles folder itself stays";
}

TEST_F(SaveGameManagerTest, AProfileWriteThatFailsLeavesTheOldProfile)
{
	ASSERT_TRUE(Manager.CreateProfile(TEXT("Cid")));
	FProfile R;
	ASSERT_TRUE(Manager.LoadProfile(TEXT("Cid"), R));
	const std::string Before = enginetest::ReadFile(ProfilesDir() + "/Cid/Cid.dat");
	FFailingFiles Failing;
	FFileManager* Saved = GFileManager;
	GFileManager = &Failing;
	R.Values[0] = 42;
	// A whole profile is 319 bytes, so 318 fails on the very last one. 0 fails at once, 2 just
	// before the values, 121 one byte short of their end, and 200 in the lists after them.
	for (INT Budget : {0, 1, 2, 50, 121, 200, 318})
	{
		Failing.Budget = Budget;
		// EXPECT and not ASSERT, so the loop runs to its end and the file manager is put back even
		// when a check fails.
		EXPECT_FALSE(Manager.SaveProfile(TEXT("Cid"), R)) << Budget;
		EXPECT_EQ(enginetest::ReadFile(ProfilesDir() + "/Cid/Cid.dat"), Before) << Budget;
	}
	GFileManager = Saved;
	FProfile Back;
	EXPECT_TRUE(Manager.LoadProfile(TEXT("Cid"), Back));
	// The 42 was set only in memory; the stored profile still has the 0 it was created with.
	EXPECT_EQ(Back.Values[0], 0);
	std::vector<std::string> Left;
	for (const auto& E : std::filesystem::directory_iterator(ProfilesDir() + "/Cid")) Left.push_back(E.path().filename().string());
	// A directory is listed in no fixed order, so the names are sorted before they are compared.
	std::sort(Left.begin(), Left.end());
	EXPECT_EQ(Left, (std::vector<std::string>{"Cid.dat", "Cid.ini", "Save"})) << "no temporary file is left behind";
}

TEST_F(SaveGameManagerTest, SavesAreRequestedOnceByNameAndLoadedByTheRightCommand)
{
	ASSERT_TRUE(Manager.CreateProfile(TEXT("Dan")));
	FProfile R;
	ASSERT_TRUE(Manager.LoadProfile(TEXT("Dan"), R));
	ASSERT_TRUE(Manager.SaveGame(TEXT("Dan"), R, TEXT("First")));
	ASSERT_TRUE(Manager.SaveGame(TEXT("Dan"), R, TEXT("first")));
	// Save names are matched without case: the second save replaces the first record and brings
	// its own spelling, yet the engine is asked both times.
	ASSERT_EQ(R.Saves.Num(), 1) << "one record per name";
	EXPECT_EQ(Narrow(R.Saves(0).Name), "first");
	EXPECT_EQ(R.Saves(0).MapIdentity, 1);
	EXPECT_EQ(R.Saves(0).Difficulty, 2);
	const std::string SaveFile = Narrow(Manager.SaveFile(TEXT("Dan"), TEXT("first")));
	ASSERT_EQ(Engine.Commands.size(), 2u);
	EXPECT_EQ(Engine.Commands[1], "SAVEGAME FILENAME=\"" + SaveFile + "\"");

	Engine.Commands.clear();
	// The save belongs to Lvl_A. While that map is the current one a plain LOADGAME is enough;
	// from Lvl_B the engine must travel to the save's map and take the file along.
	ASSERT_TRUE(Manager.LoadSave(TEXT("Dan"), R, 0));
	Engine.Map = u"Lvl_B.vtm";
	ASSERT_TRUE(Manager.LoadSave(TEXT("Dan"), R, 0));
	ASSERT_EQ(Engine.Commands.size(), 2u);
	EXPECT_EQ(Engine.Commands[0], "LOADGAME FILENAME=\"" + SaveFile + "\"");
	EXPECT_EQ(Engine.Commands[1], "TRAVEL MAPNAME=Lvl_A SAVEGAME=\"" + SaveFile + "\"");
	// One record is stored, so index 1 is just past the end.
	EXPECT_FALSE(Manager.LoadSave(TEXT("Dan"), R, 1));
	EXPECT_FALSE(Manager.QuickLoad(TEXT("Dan"), R)) << "no quick save yet";

	for (const char* Bad : {"", "..\\x", "a/b"}) EXPECT_FALSE(Manager.SaveGame(TEXT("Dan"), R, Wide(Bad).c_str())) << Bad;
	Engine.Menu = 1;
	EXPECT_FALSE(Manager.SaveGame(TEXT("Dan"), R, TEXT("Menu"))) << "never on the menu level";

	// The file gone: the record goes the next time the profile loads.
	ASSERT_TRUE(GFileManager->Delete(Wide(SaveFile).c_str(), 1, 1));
	// The delete above succeeded although this engine writes nothing: SaveGame itself had put a
	// file there before it sent the command.
	FProfile Back;
	ASSERT_TRUE(Manager.LoadProfile(TEXT("Dan"), Back));
	EXPECT_EQ(Back.Saves.Num(), 0);
}

// Names are only ever arguments of a command: a "%" stays a "%", and a save
// record read back from a profile whose name could change the command (a quote
// ends the path, a question mark begins the travel's options) sends none.
TEST_F(SaveGameManagerTest, NamesFromTheUserOrTheProfileRecordNeverChangeTheCommand)
{
	ASSERT_TRUE(Manager.CreateProfile(TEXT("Al%s%n")));
	FProfile R;
	ASSERT_TRUE(Manager.LoadProfile(TEXT("Al%s%n"), R));
	ASSERT_TRUE(Manager.SaveGame(TEXT("Al%s%n"), R, TEXT("100%d %s")));
	const std::string File = Narrow(Manager.SaveFile(TEXT("Al%s%n"), TEXT("100%d %s")));
	EXPECT_NE(File.find("Al%s%n"), std::string::npos);
	ASSERT_FALSE(Engine.Commands.empty());
	EXPECT_EQ(Engine.Commands.back(), "SAVEGAME FILENAME=\"" + File + "\"");
	// Another map than the save's, so the load takes the TRAVEL form, in which the name stands
	// inside a longer command.
	Engine.Map = u"Lvl_B.vtm";
	Engine.Commands.clear();
	ASSERT_TRUE(Manager.LoadSave(TEXT("Al%s%n"), R, 0));
	ASSERT_EQ(Engine.Commands.size(), 1u);
	EXPECT_EQ(Engine.Commands[0], "TRAVEL MAPNAME=Lvl_A SAVEGAME=\"" + File + "\"");

	struct FCase { const char* Name; const char* What; };
	const FCase Cases[] = {
		{"x?MISSIONMODE=2", "a question mark would begin the travel's options"},
		{"x\" MAPNAME=Lvl_B", "a quote would end the path"},
		{"?", "a question mark alone"},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_FALSE(FSaveGameManager::IsValidName(Wide(C.Name).c_str())) << C.What;
		EXPECT_FALSE(Manager.SaveGame(TEXT("Al%s%n"), R, Wide(C.Name).c_str())) << C.What;
		// The record as a damaged or edited profile file holds it, its file beside the others.
		FProfile Edited = R;
		// A copy of a good record with only the name changed, so a refusal can come from nothing
		// else in it.
		FSaveRecord Record = Edited.Saves(0);
		Record.Name = Wide(C.Name).c_str();
		Edited.Saves.AddItem(Record);
		// The file is really there, so the load cannot be refused merely because it is missing.
		enginetest::WriteFile(ProfilesDir() + "/Al%s%n/Save/" + C.Name + ".sav", "save");
		Engine.Commands.clear();
		EXPECT_FALSE(Manager.LoadSave(TEXT("Al%s%n"), Edited, Edited.Saves.Num() - 1)) << C.What;
		EXPECT_TRUE(Engine.Commands.empty()) << C.What;
	}
}

TEST_F(SaveGameManagerTest, ASaveTheEngineRefusesIsReportedAndLeavesNoFile)
{
	ASSERT_TRUE(Manager.CreateProfile(TEXT("Eve")));
	FProfile R;
	ASSERT_TRUE(Manager.LoadProfile(TEXT("Eve"), R));
	const FString Kept = Manager.SaveFile(TEXT("Eve"), TEXT("Kept"));
	ASSERT_TRUE(Manager.SaveGame(TEXT("Eve"), R, TEXT("Kept")));
	{
		// The engine's save of it, shorter than the reserved space.
		std::unique_ptr<FArchive> Writer(GFileManager->CreateFileWriter(*Kept));
		ASSERT_TRUE(Writer);
		char Bytes[] = "an earlier save";
		// 15 is the length of the text without its closing zero, and it is the size by which the
		// kept file is known again below.
		Writer->Serialize(Bytes, 15);
		ASSERT_TRUE(Writer->Close());
	}

	Engine.Answer = 0;
	EXPECT_FALSE(Manager.SaveGame(TEXT("Eve"), R, TEXT("Refused")));
	// A negative size means that there is no such file.
	EXPECT_LT(GFileManager->FileSize(*Manager.SaveFile(TEXT("Eve"), TEXT("Refused"))), 0) << "no placeholder left behind";
	// A refused save over an earlier one keeps the earlier one.
	EXPECT_FALSE(Manager.SaveGame(TEXT("Eve"), R, TEXT("Kept")));
	// Still 15 bytes: the refused save has neither removed the file nor left it at the size of the
	// reserved space.
	EXPECT_EQ(GFileManager->FileSize(*Kept), 15);
	ASSERT_EQ(R.Saves.Num(), 1);
	EXPECT_EQ(Narrow(R.Saves(0).Name), "Kept");
	FProfile Back;
	ASSERT_TRUE(Manager.LoadProfile(TEXT("Eve"), Back));
	// Read again from disk, so the refused names have not reached the stored profile either.
	EXPECT_EQ(Back.Saves.Num(), 1);

	// The co-operative quick save goes inside the cache folder, and a refused one leaves nothing either.
	USystem* const SavedSys = GSys;
	// GSys may not exist yet. One made here is deleted at the end, while one that was there before
	// only gets its cache path back.
	if (!GSys) GSys = static_cast<USystem*>(UObject::ConstructObject(USystem::StaticClass(), GTransientPackage));
	const FString SavedCache = GSys->CachePath;
	GSys->CachePath = Wide(Env.Dir / "Cache").c_str();
	Engine.Answer = 1;
	Engine.Master = 1;
	Engine.Commands.clear();
	EXPECT_TRUE(Manager.CoopQuickSave(TEXT("Eve"), R));
	const FString Quick = GSys->CachePath + TEXT("\\CoopQuickSaveHost.sav");
	ASSERT_EQ(Engine.Commands.size(), 1u);
	EXPECT_EQ(Engine.Commands[0], "SAVEGAME COOPFRIENDLY=1 FILENAME=\"" + Narrow(Quick) + "\"");
	// The accepted save left its file. It is removed first, so that the check after the refused
	// save can tell whether that one left anything.
	EXPECT_TRUE(GFileManager->Delete(*Quick, 1, 1));
	Engine.Answer = 0;
	EXPECT_FALSE(Manager.CoopQuickSave(TEXT("Eve"), R));
	EXPECT_LT(GFileManager->FileSize(*Quick), 0);
	GSys->CachePath = SavedCache;
	if (GSys != SavedSys)
	{
		delete GSys;
		GSys = SavedSys;
	}
}

TEST_F(SaveGameManagerTest, DeletingByPathStaysInsideTheProfile)
{
	ASSERT_TRUE(Manager.CreateProfile(TEXT("Eve")));
	FProfile R;
	ASSERT_TRUE(Manager.LoadProfile(TEXT("Eve"), R));
	ASSERT_TRUE(Manager.SaveGame(TEXT("Eve"), R, TEXT("Slot")));
	const FString File = Manager.SaveFile(TEXT("Eve"), TEXT("Slot"));
	// The file exists before the delete, so its absence afterwards is the delete's work.
	ASSERT_GE(GFileManager->FileSize(*File), 0);
	enginetest::WriteFile(Env.Dir / "Outside.sav", "x");
	EXPECT_FALSE(Manager.DeleteSaveByPath(TEXT("Eve"), R, Wide(Env.Dir / "Outside.sav").c_str()));
	EXPECT_TRUE(std::filesystem::exists(Env.Dir / "Outside.sav"));
	// A path with a separator at its end still finds the save, and its record goes together with
	// the file.
	EXPECT_TRUE(Manager.DeleteSaveByPath(TEXT("Eve"), R, *(File + TEXT("\\"))));
	EXPECT_LT(GFileManager->FileSize(*File), 0);
	EXPECT_EQ(R.Saves.Num(), 0);
}

TEST_F(SaveGameManagerTest, MissionsAndTheCampaignStartWithTheirTravelCommand)
{
	ASSERT_TRUE(Manager.CreateProfile(TEXT("Fay")));
	FProfile R;
	ASSERT_TRUE(Manager.LoadProfile(TEXT("Fay"), R));
	// The arguments after the profile are the mission's place in the list counted from 0, the mode
	// and the difficulty: place 1 is Lvl_B, then come 2 and 3 as in the command.
	EXPECT_TRUE(Manager.StartMission(TEXT("Fay"), R, 1, 2, 3));
	ASSERT_EQ(Engine.Commands.size(), 1u);
	EXPECT_EQ(Engine.Commands[0], "TRAVEL MAPNAME=Lvl_B?MISSIONMODE=2?MISSIONDIFF=3");
	// There are two solo missions, so place 2 is past the end.
	EXPECT_FALSE(Manager.StartMission(TEXT("Fay"), R, 2, 1, 1));
}
