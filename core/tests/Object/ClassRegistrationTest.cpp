// Registration of a native configuration class end to end: the system object's
// properties are registered, laid out and filled from the system ini when the
// object is made, then the platform paths and the suppressed names of start-up.
// (This file runs before the tests that rebuild the name table.)
#include "core/Object/UnObject.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Object/CoreClasses.h"
#include "core/System/ConfigCache.h"
#include "core/System/StartUp.h"
#include "core/System/FileManagerLinux.h"
#include "core/Base/Names.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using coretest::Narrow;
using coretest::Wide;

namespace
{
std::vector<std::string> Texts(const TArray<FString>& List)
{
	std::vector<std::string> Out;
	for (INT i = 0; i < List.Num(); ++i) Out.push_back(Narrow(*List(i)));
	return Out;
}

class ClassRegistrationTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		// The globals are saved before they are replaced, because the cache and file manager put
		// in their place are members of the fixture and die with it.
		SavedConfig = GConfig;
		SavedFiles = GFileManager;
		SavedSys = GSys;
		GFileManager = &Files;
		coretest::WriteFile(Dir / "System.ini",
			"[Core.System]\r\nPurgeCacheDays=30\r\nSavePath=../Save\r\nCacheExt=.uxx\r\nPaths=../System/*.u\r\n"
			"Paths=../Maps/*.gh3\r\nOther=../Nope/*.u\r\nPaths=../Textures/*.utx\r\nSuppress=RegTestQuietEvent\r\n"
			"Suppress=RegTestHushEvent\r\n");
		coretest::WriteFile(Dir / "User.ini", "");
		coretest::WriteFile(Dir / "Platform.ini", "[PC]\r\nPaths=../PC/*.u\r\n\r\n[ConA]\r\nPaths=../ConA/*.uca\r\n");
		SystemIni = Wide(Dir / "System.ini");
		UserIni = Wide(Dir / "User.ini");
		PlatformIni = Wide(Dir / "Platform.ini");
		Cache.Init(SystemIni.c_str(), UserIni.c_str(), 1);
		GConfig = &Cache;
		// GConfig and GFileManager are already the fixture's here, so what start-up reads through
		// them comes from the temporary files. An earlier test may have started the object system,
		// hence the check.
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
	}
	void TearDown() override
	{
		GSys = SavedSys;
		// The flush comes before the globals are put back, so file work it does through
		// GFileManager still goes to the fixture's manager.
		Cache.Flush(1);
		GConfig = SavedConfig;
		GFileManager = SavedFiles;
	}

	// Members are destroyed in reverse order, so the cache and the file manager go before the
	// folder they work in.
	coretest::TempDir Dir;
	std::u16string SystemIni, UserIni, PlatformIni;
	FFileManagerWindows Files;
	FConfigCacheIni Cache;
	FConfigCache* SavedConfig = nullptr;
	FFileManager* SavedFiles = nullptr;
	USystem* SavedSys = nullptr;
};
}

TEST_F(ClassRegistrationTest, SystemObjectReadsItsKeysThenPlatformPathsAndSuppressedNames)
{
	// Registration built the property chains from the static constructor.
	UClass* C = USystem::StaticClass();
	std::vector<std::string> Config;
	// The chain is walked in layout order, so the comparison checks the order as well as the set.
	// CachePath is expected although the ini has no such key: the chain comes from registration,
	// not from the file.
	for (UProperty* P = C->PropertyLink; P; P = P->NextInLayout)
		if (P->PropFlags & CPF_Config) Config.push_back(Narrow(P->GetName()));
	EXPECT_EQ(Config, (std::vector<std::string>{"PurgeCacheDays", "SavePath", "CachePath", "CacheExt", "Paths", "Suppress"}));

	appInitSystemObject();
	ASSERT_NE(GSys, nullptr);
	EXPECT_EQ(GSys->PurgeCacheDays, 30);
	EXPECT_EQ(Narrow(*GSys->SavePath), "../Save");
	EXPECT_EQ(Narrow(*GSys->CacheExt), ".uxx");
	EXPECT_EQ(Texts(GSys->Paths), (std::vector<std::string>{"../System/*.u", "../Maps/*.gh3", "../Textures/*.utx"}));
	const FName Quiet(TEXT("RegTestQuietEvent"));
	const FName Hush(TEXT("RegTestHushEvent"));
	const FName Loud(TEXT("RegTestLoudEvent"));
	ASSERT_EQ(GSys->Suppress.Num(), 2);
	EXPECT_EQ(GSys->Suppress(0), Quiet);
	EXPECT_EQ(GSys->Suppress(1), Hush);

	// The platform's paths replace the first entries; the others stay.
	appApplyPlatformPaths(PlatformIni.c_str(), TEXT("PC"));
	// Section PC has one Paths line, so just entry 0 changes; the ConA line is not taken.
	EXPECT_EQ(Texts(GSys->Paths), (std::vector<std::string>{"../PC/*.u", "../Maps/*.gh3", "../Textures/*.utx"}));

	appApplySuppressedNames();
	EXPECT_TRUE(Quiet.GetFlags() & NAMEF_Suppressed);
	EXPECT_TRUE(Hush.GetFlags() & NAMEF_Suppressed);
	// Loud is not listed in the ini and serves as the control.
	EXPECT_FALSE(Loud.GetFlags() & NAMEF_Suppressed);
	EXPECT_TRUE(FName::IsSuppressed(Quiet.GetIndex()));
	// The flags belong to the shared name entry, not to this FName value, which is why a const
	// name can clear them. Left set, they would outlast this test.
	Quiet.ClearFlags(NAMEF_Suppressed);
	Hush.ClearFlags(NAMEF_Suppressed);
}
