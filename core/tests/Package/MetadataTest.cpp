// The metadata lists from a small set of localisation files.
#include "core/Core.h"
#include "core/Package/UnFactory.h"
#include "core/Object/CoreClasses.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManagerLinux.h"
#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using coretest::Narrow;

namespace
{
// Each test gets a temporary System folder of localisation files, and points GFileManager, GConfig
// and the language at its own values until TearDown. The tests build the metadata lists with
// appCacheMetadataFrom and then query them by class, metaclass or preferences parent, so what they
// expect follows directly from the texts written in SetUp.
class MetadataTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		coretest::StartObjectSystem();
		SavedLanguage = UObject::GetLanguage();
		std::filesystem::create_directories(Dir / "System");
		Base = coretest::Wide(Dir / "System/");
		Write("Engine.int",
			"[Public]\r\n"
			"Object=(Name=Core.FirstThing,Class=Class,MetaClass=Core.Subsystem)\r\n"
			"Object=(Name=Core.Second,Class=Class,MetaClass=Core.Subsystem,Description=\"Second one\",Autodetect=auto.dll)\r\n"
			"Object=(Name=Core.OtherKind,Class=Class,MetaClass=Core.Commandlet)\r\n"
			"Preferences=(Caption=\"Rendering\",Parent=\"Advanced Options\",Class=Core.Subsystem,Category=Settings,Immediate=True)\r\n"
			"Preferences=(Caption=\"Other\",Parent=\"Elsewhere\",Class=Core.Subsystem)\r\n"
			"Ignored=(Name=X)\r\n");
		Write("Engine.det", "[Public]\r\nObject=(Name=Core.DetOnly,Class=Class,MetaClass=Core.Subsystem)\r\n");
		Write("Plain.int", "[Public]\r\nObject=(Name=Core.PlainThing,Class=Class,MetaClass=Core.Subsystem)\r\n");
		// There is a "det" file here but no "Public" section in it, so under "det" Core.PlainThing
		// must still come from Plain.int.
		Write("Plain.det", "[Other]\r\nKey=Value\r\n");
		Write("NoPublic.int", "[Errors]\r\nX=Y\r\n");
		// Empty files are enough, because the languages are taken from the extensions alone. Of
		// these five, "int" and "det" count, while "u", "dll" and "ilk" must not.
		for (const char* Name : {"Core.int", "Core.det", "Core.u", "Core.dll", "Core.ilk"}) Write(Name, "");
		Paths.AddItem(FString(TEXT("*.u")));
		SavedFiles = GFileManager;
		SavedConfig = GConfig;
		GFileManager = &Files;
		Cache.Init(TEXT("MetaSys.ini"), TEXT("MetaUser.ini"), 0);
		GConfig = &Cache;
		UObject::SetLanguage(TEXT("int"));
	}
	void TearDown() override
	{
		appExitMetadata();
		UObject::SetLanguage(*SavedLanguage);
		// Cache and Files are members that die with the fixture, so both globals have to leave
		// them before the next test runs.
		GConfig = SavedConfig;
		GFileManager = SavedFiles;
	}
	void Write(const std::string& Name, const std::string& Text) { coretest::WriteFile(Dir / ("System/" + Name), Text); }
	// Asks for the lists without force, then returns the matching names in the order found. A test
	// can therefore change a file or the language first and see whether that alone causes a
	// rebuild.
	std::vector<std::string> Names(UClass* MetaClass)
	{
		TArray<FObjectMetadata> Found;
		appCacheMetadataFrom(Base.c_str(), Paths, 0);
		appGetObjectMetadata(Found, UClass::StaticClass(), MetaClass, 0);
		std::vector<std::string> Out;
		for (INT i = 0; i < Found.Num(); ++i) Out.push_back(Narrow(*Found(i).Name));
		return Out;
	}

	coretest::TempDir Dir;
	std::u16string Base;
	TArray<FString> Paths;
	FFileManagerWindows Files;
	FConfigCacheIni Cache;
	FFileManager* SavedFiles = nullptr;
	FConfigCache* SavedConfig = nullptr;
	FString SavedLanguage;
};
}

TEST_F(MetadataTest, ObjectsAndPreferencesComeFromPublicSections)
{
	appCacheMetadataFrom(Base.c_str(), Paths, 1);
	TArray<FObjectMetadata> Found;
	appGetObjectMetadata(Found, UClass::StaticClass(), USubsystem::StaticClass(), 0);
	// Engine.int gives two and Plain.int one. Core.OtherKind drops out by its metaclass, and
	// NoPublic.int has no section to read.
	ASSERT_EQ(Found.Num(), 3);
	EXPECT_EQ(Narrow(*Found(0).Name), "Core.FirstThing");
	EXPECT_EQ(Narrow(*Found(0).Description), "");
	EXPECT_EQ(Narrow(*Found(0).Autodetect), "");
	EXPECT_EQ(Narrow(*Found(0).MetaClass), "Core.Subsystem");
	EXPECT_EQ(Narrow(*Found(1).Description), "Second one");
	EXPECT_EQ(Narrow(*Found(1).Autodetect), "auto.dll");
	EXPECT_EQ(Narrow(*Found(2).Name), "Core.PlainThing");
	// The results are appended to, not replaced.
	appGetObjectMetadata(Found, UClass::StaticClass(), UCommandlet::StaticClass(), 0);
	ASSERT_EQ(Found.Num(), 4);
	EXPECT_EQ(Narrow(*Found(3).Name), "Core.OtherKind");

	TArray<FPreferencesInfo> Prefs;
	// This blank entry shows that appGetPreferences empties the array first: one match leaves a
	// count of 1, not 2. Object queries append instead.
	Prefs.AddItem(FPreferencesInfo());
	// The parent is written "Advanced Options" in the file, so this also checks that letter case
	// is ignored.
	appGetPreferences(Prefs, TEXT("advanced options"), 0);
	ASSERT_EQ(Prefs.Num(), 1);
	EXPECT_EQ(Narrow(*Prefs(0).Caption), "Rendering");
	EXPECT_EQ(Narrow(*Prefs(0).Class), "Core.Subsystem");
	EXPECT_EQ(Narrow(*Prefs(0).Category), "Settings");
	EXPECT_TRUE(Prefs(0).Immediate);
	appGetPreferences(Prefs, TEXT("Elsewhere"), 0);
	ASSERT_EQ(Prefs.Num(), 1);
	// The "Other" line has no Immediate key, and a missing key reads as false.
	EXPECT_FALSE(Prefs(0).Immediate);
}

TEST_F(MetadataTest, InstalledLanguagesAreTheCoreTextFiles)
{
	TArray<FObjectMetadata> Found;
	appCacheMetadataFrom(Base.c_str(), Paths, 1);
	appGetObjectMetadata(Found, UClass::StaticClass(), ULanguage::StaticClass(), 0);
	std::set<std::string> Languages;
	// A set keeps the check independent of the order in which the folder lists its files.
	for (INT i = 0; i < Found.Num(); ++i) Languages.insert(Narrow(*Found(i).Name));
	EXPECT_EQ(Languages, (std::set<std::string>{"int", "det"}));
}

TEST_F(MetadataTest, LanguageFilesWinAndListsAreRebuiltOnlyWhenAsked)
{
	appCacheMetadataFrom(Base.c_str(), Paths, 1);
	EXPECT_EQ(Names(USubsystem::StaticClass()), (std::vector<std::string>{"Core.FirstThing", "Core.Second", "Core.PlainThing"}));
	// A new file is not seen without force for the same language.
	Write("Extra.int", "[Public]\r\nObject=(Name=Core.Extra,Class=Class,MetaClass=Core.Subsystem)\r\n");
	EXPECT_EQ(Names(USubsystem::StaticClass()).size(), 3u);
	// Another language rebuilds: its own file where it has a "Public" section, else the ".int" one.
	UObject::SetLanguage(TEXT("det"));
	// Engine.det replaces Engine.int as a whole, so Core.FirstThing and Core.Second vanish.
	// Extra.int has no "det" partner and is now picked up, which gives one name each from Engine,
	// Extra and Plain.
	EXPECT_EQ(Names(USubsystem::StaticClass()), (std::vector<std::string>{"Core.DetOnly", "Core.Extra", "Core.PlainThing"}));
}
