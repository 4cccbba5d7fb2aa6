// The level summary takes its localised title from its map's localisation file.
#include "EngineTestSupport.h"
#include "engine/Level/LevelSummary.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"

#include <gtest/gtest.h>

namespace
{
	// Loads summaries through PostLoad and checks which title survives. Each case creates a
	// package and, unless its text is null, first writes a .int file of the same name into the
	// directory set as default, where the lookup finds it. FStarted holds GIsStarted at 1 for the
	// length of the test and restores it on scope exit.
	struct FStarted
	{
		// This initialiser runs before the constructor body, so it captures the value from before
		// the 1 is written.
		UBOOL Saved = GIsStarted;
		FStarted() { GIsStarted = 1; }
		~FStarted() { GIsStarted = Saved; }
	};

	TEST(LevelSummary, TheLocalisedTitleReplacesTheStoredOneOnlyWhenThereIsOne)
	{
		struct FCase { const char* Package; const char* File; const char* Expected; };
		const FCase Cases[] = {
			{"SumTitled", "[LevelInfo0]\r\nTitle=The Harbour\r\n", "The Harbour"},
			{"SumEmptyTitle", "[LevelInfo0]\r\nTitle=\r\n", "Stored"},
			{"SumOtherKeys", "[LevelInfo0]\r\nAuthor=Someone\r\n[LevelInfo1]\r\nTitle=Wrong section\r\n", "Stored"},
			{"SumNoFile", nullptr, "Stored"},
		};
		enginetest::FEngineEnvironment Env("");
		FStarted Started;
		ASSERT_TRUE(Env.Files.SetDefaultDirectory(enginetest::Wide(Env.Dir.Path).c_str()));
		for (const FCase& Case : Cases)
		{
			const std::u16string Name = enginetest::Wide(Case.Package);
			// Package names differ per case, so a file left by an earlier case cannot supply a
			// title to a later one.
			if (Case.File) enginetest::WriteFile(Env.Dir / (std::string(Case.Package) + ".int"), Case.File);
			UPackage* Package = UObject::CreatePackage(nullptr, Name.c_str());
			ULevelSummary* Summary = static_cast<ULevelSummary*>(UObject::ConstructObject(ULevelSummary::StaticClass(), Package));
			Summary->Title = TEXT("Stored");
			Summary->Author = TEXT("Kept");
			Summary->PostLoad();
			EXPECT_EQ(enginetest::Narrow(Summary->Title), Case.Expected) << Case.Package;
			EXPECT_EQ(enginetest::Narrow(Summary->Author), "Kept") << Case.Package;
		}
	}
}
