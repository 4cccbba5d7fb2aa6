// The game's script package read back through the real loader, as the game reads it.
#include "GameTestSupport.h"

#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/PackageFormat.h"
#include "core/Package/UnLinker.h"
#include "core/System/FileManagerLinux.h"

#include <fstream>
#include <iterator>
#include <string>

namespace
{
	using coretest::Narrow;
	using coretest::Wide;

	// Saves the game's package to a temporary directory before each test. The global file manager
	// and the save stamp are changed for the length of the test, so code run between SetUp and
	// TearDown sees them too.
	class GameScriptPackageTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ASSERT_NE(gametest::GameScriptPackage(), nullptr);
			SavedFiles = GFileManager;
			GFileManager = &Files;
			// Who saved, where and when would differ between two saves a second apart.
			appSetFixedSaveStamp(TEXT("User"), TEXT("Computer"), TEXT("..\\System\\"), TEXT("01/01/00 00:00:00"));
			File = Dir / "TesseraGame.u";
			ASSERT_TRUE(appSavePackage(gametest::GameScriptPackage(), nullptr, OF_Standalone, Wide(File).c_str()));
		}
		void TearDown() override
		{
			appSetFixedSaveStamp(nullptr, nullptr, nullptr, nullptr);
			// The global pointer refers to a member of this fixture and must be put back before
			// the fixture is destroyed.
			GFileManager = SavedFiles;
		}

		// The saved file's objects, made afresh inside a package of another name.
		UObject* Reload(const TCHAR* Name)
		{
			// The originals stay in memory under their own package, so loaded and original objects
			// can be compared side by side.
			UPackage* Package = UObject::CreatePackage(nullptr, Name);
			return appLoadPackageContents(Package, Wide(File).c_str(), 0);
		}
		std::string Bytes() const
		{
			// Binary mode keeps the bytes untranslated. A file that cannot be opened reads as an
			// empty string.
			std::ifstream In(File, std::ios::binary);
			return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
		}

		coretest::TempDir Dir;
		FFileManagerWindows Files;
		FFileManager* SavedFiles = nullptr;
		std::string File;
	};
}

TEST_F(GameScriptPackageTest, LoadsBackWithItsClassesEventsAndDefaults)
{
	UObject* Loaded = Reload(TEXT("TesseraGameReloaded"));
	ASSERT_NE(Loaded, nullptr);
	for (INT i = 0; i < appGameScriptClassCount(); ++i)
	{
		const FGameScriptClassName& Name = appGameScriptClassAt(i);
		UClass* Original = gametest::ScriptClass(Name.Name);
		UClass* C = FindObject<UClass>(Loaded, Name.Name);
		ASSERT_NE(C, nullptr) << Narrow(Name.Name);
		// The super class must be the native class already in the process, not a copy made by the
		// load.
		EXPECT_EQ(C->GetSuperClass(), appGetStaticClass(Name.NativeSuper)) << Narrow(Name.Name);
		EXPECT_EQ(C->GetInstanceSize(), Original->GetInstanceSize()) << Narrow(Name.Name);
		EXPECT_EQ(C->ProbeMask, Original->ProbeMask) << Narrow(Name.Name);
		EXPECT_NE(C->InPlaceConstructor, nullptr) << Narrow(Name.Name) << " is made like its native class";
		INT Functions = 0;
		// Walks the original's fields, not the loaded ones, so a function or state lost on the way
		// is reported. Fields that are only in the loaded class would go unnoticed.
		for (UField* Field = Original->Children; Field; Field = Field->Next)
		{
			// A state the class keeps comes back with it.
			if (UState* State = Cast<UState>(Field); State && !Cast<UClass>(Field))
			{
				++Functions;
				EXPECT_NE(Cast<UState>(C->FindHashedField(State->GetFName())), nullptr) << Narrow(Name.Name) << "." << Narrow(State->GetName());
				continue;
			}
			UFunction* Want = Cast<UFunction>(Field);
			if (!Want) continue;
			++Functions;
			// Searching by hash instead of walking Children also shows that the loaded class's
			// field hash was filled.
			UFunction* Got = Cast<UFunction>(C->FindHashedField(Want->GetFName()));
			ASSERT_NE(Got, nullptr) << Narrow(Want->GetName());
			EXPECT_EQ(Got->NativeFunc, Want->NativeFunc) << Narrow(Want->GetName()) << " binds to the same body";
			EXPECT_EQ(Got->ParmsSize, Want->ParmsSize) << Narrow(Want->GetName());
			EXPECT_EQ(Got->ReturnValueOffset, Want->ReturnValueOffset) << Narrow(Want->GetName());
			EXPECT_EQ(Got->FunctionFlags, Want->FunctionFlags) << Narrow(Want->GetName());
		}
		// Compares two truths: GHPawn must have no functions or states, and the other classes must
		// have at least one.
		EXPECT_EQ(Functions > 0, std::string(Narrow(Name.Name)) != "GHPawn") << Narrow(Name.Name) << ": its events and states";
	}
	// The game's defaults name the controller and pawn classes of the same file.
	UClass* Game = FindObject<UClass>(Loaded, TEXT("GHGameInfo"));
	ASSERT_NE(Game, nullptr);
	UClassProperty* Controller = Cast<UClassProperty>(Game->FindProperty(TEXT("PlayerControllerClass")));
	UClassProperty* Pawn = Cast<UClassProperty>(Game->FindProperty(TEXT("DefaultPawnClass")));
	ASSERT_NE(Controller, nullptr);
	ASSERT_NE(Pawn, nullptr);
	// The class reference is read straight from the defaults at the property's offset. It must
	// point at the class in the reloaded package; a pointer to the original class of the same name
	// would fail.
	EXPECT_EQ(*reinterpret_cast<UClass**>(Game->GetDefaults() + Controller->Offset), FindObject<UClass>(Loaded, TEXT("GHPlayerController")));
	EXPECT_EQ(*reinterpret_cast<UClass**>(Game->GetDefaults() + Pawn->Offset), FindObject<UClass>(Loaded, TEXT("GHPawn")));
}

TEST_F(GameScriptPackageTest, SavingAgainGivesTheSameBytes)
{
	const std::string First = Bytes();
	// Two unreadable files would compare equal, so an empty first read has to fail here.
	ASSERT_FALSE(First.empty());
	// Saves over the same path, so the file name cannot account for a difference. With the stamp
	// fixed, what remains is the content and the order in which it is written.
	ASSERT_TRUE(appSavePackage(gametest::GameScriptPackage(), nullptr, OF_Standalone, Wide(File).c_str()));
	EXPECT_EQ(Bytes(), First);
}
