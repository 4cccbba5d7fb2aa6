// A package saved by this process and loaded back by a fresh one: the
// loading side is a new process whose object system never held the saved
// objects, and every value (several property kinds, a structure, arrays, names,
// references inside the package and into another one) must come back equal.
#include "core/Core.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/System/FileManagerLinux.h"
#include "core/Object/UnNativeRegistration.h"
#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"
#include "Package/PackageFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using coretest::Narrow;
using coretest::Wide;

namespace
{
// Runs one test body in two processes, with an environment variable choosing the role. The parent
// finds the variable unset, builds two linked packages, saves both and sets the variable to their
// folder. The threadsafe death test then starts the program again, and that child finds the
// variable set, skips the saving and reaches the same exit check, where it loads and compares. The
// child's exit code is the only result the parent gets, so each mismatch is also printed to
// stderr.
const char* const FreshDirVariable = "GH_PACKAGE_FRESH_DIR";

// Both roles start through here. GFileManager keeps a pointer to Files, so Files must outlive
// every later use of the global.
void StartObjects(FFileManagerWindows& Files, const std::string& Dir)
{
	coretest::StartObjectSystem();
	UPkgTestThing::StaticClass();
	Files.Init(1);
	Files.SetDefaultDirectory(Wide(Dir + "/").c_str());
	GFileManager = &Files;
}

// Shared by the writer and the comparison so the two can't drift apart. The 300 values run from
// -1000 at 0 to 1093 at 299, changing sign between 142 (-6) and 143 (1).
INT NumberAt(INT i) { return i * 7 - 1000; }

// The loading side: counts every value that differs, printing what it was.
INT LoadAndCompare(const std::string& Dir)
{
	FFileManagerWindows Files;
	StartObjects(Files, Dir);
	INT Bad = 0;
	// A failed check is counted and the comparison goes on, so one run reports every difference.
	// Only a null that later lines would dereference ends it early, with a nonzero code.
	auto Check = [&Bad](bool Ok, const char* What)
	{
		if (!Ok) { std::fprintf(stderr, "mismatch: %s\n", What); ++Bad; }
	};
	// The objects exist only in the files.
	Check(UObject::FindObject(UPkgTestThing::StaticClass(), ANY_PACKAGE, TEXT("FreshOne")) == nullptr, "fresh object system");
	USystem* Sys = static_cast<USystem*>(UObject::ConstructObject(USystem::StaticClass(), GTransientPackage));
	if (!Sys) return 100;
	// Leaves the saved folder as the only search path. FreshB is never loaded by name here; it has
	// to come in through the reference from FreshA.
	Sys->Paths.Empty();
	Sys->Paths.AddItem(FString(Wide(Dir + "/*.pkg").c_str()));
	GSys = Sys;

	UObject* Root = appLoadPackageContents(nullptr, TEXT("FreshA.pkg"), 0);
	Check(Root != nullptr, "package FreshA loads");
	if (!Root) return 101;
	auto* One = static_cast<UPkgTestThing*>(UObject::FindObject(UPkgTestThing::StaticClass(), Root, TEXT("FreshOne")));
	auto* Two = static_cast<UPkgTestThing*>(UObject::FindObject(UPkgTestThing::StaticClass(), Root, TEXT("FreshTwo")));
	Check(One && Two, "both exports");
	if (!One || !Two) return 102;
	Check(One->Count == -123456, "Count");
	// The saving side never assigns Trio[1], so the zero checks an element left at its default.
	Check(One->Trio[0] == 1 && One->Trio[1] == 0 && One->Trio[2] == 0x7FFFFFFF, "Trio");
	Check(One->Scale == -2.75f, "Scale");
	Check(One->Mode == 201, "Mode");
	Check((One->Bits & 1u) == 1u && (Two->Bits & 1u) == 0u, "bOn");
	Check(Narrow(*One->Tag) == "FreshTagName", "Tag");
	Check(Narrow(*One->Title) == "A title, with \"quotes\"", "Title");
	Check(One->Where.X == 42 && Narrow(*One->Where.Label) == "in a struct", "Where");
	Check(One->Numbers.Num() == 300, "Numbers count");
	// Bounded by the real count as well as 300, so a short array is not read past its end.
	for (INT i = 0; i < One->Numbers.Num() && i < 300; ++i)
		if (One->Numbers(i) != NumberAt(i)) { Check(false, "Numbers value"); break; }
	Check(One->Ref == Two && Two->Ref == One, "references inside the package");
	Check(Narrow(*Two->Tag) == "OtherFreshName" && Two->Numbers.Num() == 0, "second object");
	auto* Far = Cast<UPkgTestThing>(One->Far);
	Check(Far != nullptr, "reference into the other package");
	if (Far)
	{
		Check(Narrow(Far->GetOuter()->GetName()) == "FreshB" && !Far->GetOuter()->GetOuter(), "outer of the far object");
		Check(Far->Count == 77 && Narrow(*Far->Title) == "far away", "far values");
	}
	Check(!(One->GetFlags() & OF_NeedLoad) && !(Far && (Far->GetFlags() & OF_NeedLoad)), "loaded");
	return Bad;
}
}

TEST(PackageSaveFresh, RoundTripIntoAFreshObjectSystem)
{
	const std::string Saved = GTEST_FLAG_GET(death_test_style);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The child process runs this test again from the start; it finds the
	// folder of the saved files in its environment and only loads.
	coretest::TempDir Dir;
	FFileManagerWindows Files;
	FFileManager* SavedFiles = GFileManager;
	// Must be read before the setenv below, or the parent would take itself for the child.
	const char* Inherited = std::getenv(FreshDirVariable);
	const std::string Folder = Inherited ? Inherited : Dir.Path;
	if (!Inherited)
	{
		StartObjects(Files, Dir.Path);
		UPackage* PkgB = UObject::CreatePackage(nullptr, TEXT("FreshB"));
		UPackage* PkgA = UObject::CreatePackage(nullptr, TEXT("FreshA"));
		UPkgTestThing* Far = coretest::MakeThing(PkgB, TEXT("FreshFar"));
		Far->Count = 77;
		Far->Title = TEXT("far away");
		ASSERT_TRUE(appSavePackage(PkgB, nullptr, OF_Standalone, Wide(Dir / "FreshB.pkg").c_str()));
		UPkgTestThing* One = coretest::MakeThing(PkgA, TEXT("FreshOne"));
		UPkgTestThing* Two = coretest::MakeThing(PkgA, TEXT("FreshTwo"));
		One->Count = -123456;
		One->Trio[0] = 1; One->Trio[2] = 0x7FFFFFFF;
		One->Scale = -2.75f;
		One->Mode = 201;
		One->Bits = 1;
		One->Tag = FName(TEXT("FreshTagName"));
		One->Title = TEXT("A title, with \"quotes\"");
		One->Where.X = 42;
		One->Where.Label = TEXT("in a struct");
		for (INT i = 0; i < 300; ++i) One->Numbers.AddItem(NumberAt(i));
		One->Ref = Two;
		One->Far = Far;
		Two->Ref = One;
		Two->Tag = FName(TEXT("OtherFreshName"));
		ASSERT_TRUE(appSavePackage(PkgA, nullptr, OF_Standalone, Wide(Dir / "FreshA.pkg").c_str()));
		// Set only once both files are written and before the child starts, because the child
		// inherits the environment as it is then.
		setenv(FreshDirVariable, Dir.Path.c_str(), 1);
	}
	EXPECT_EXIT(
		{
			const INT Bad = LoadAndCompare(Folder);
			std::fflush(stderr);
			std::_Exit(Bad == 0 ? 0 : 1);
		},
		::testing::ExitedWithCode(0), "");
	// Without this, a repeat of the test in the same process would skip the saving and look in an
	// old folder.
	unsetenv(FreshDirVariable);
	GFileManager = SavedFiles;
	GTEST_FLAG_SET(death_test_style, Saved);
}
