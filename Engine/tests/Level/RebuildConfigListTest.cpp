// The editor's rebuild configurations: the list read from and written to the
// editor ini, with the stored setting order and its tolerance of odd lines.
#include "engine/Level/RebuildConfigList.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

using enginetest::Narrow;
using enginetest::Wide;

namespace
{
	class RebuildConfigListTest : public ::testing::Test
	{
	protected:
		// The ini is named without a path, so the default directory is what leads it to the test's
		// own folder.
		void SetUp() override { Env.Files.SetDefaultDirectory(Wide(Env.Dir.Path).c_str()); }
		// The editor ini as a new run of the program reads it.
		void WriteEditorIni(const std::string& Text)
		{
			enginetest::WriteFile(Env.Dir / "VortanEd.ini", Text);
			// Without the flush, a second call in the same test could still be answered from the
			// text read earlier.
			GConfig->Flush(1, TEXT("VortanEd.ini"));
		}
		std::string Stored(const TCHAR* Key)
		{
			FString Value;
			// An absent key gives a text of its own, which keeps it apart from a key stored with
			// an empty value.
			return GConfig->GetFString(TEXT("Rebuild Configs"), Key, Value, TEXT("VortanEd.ini")) ? Narrow(Value) : "<missing>";
		}

		enginetest::FEngineEnvironment Env{""};
		FRebuildConfigList List;
	};

	struct FConfigLineCase
	{
		const char* Line;
		bool Taken;
		// The numbers in a line are not in this order. They fill Setting3, Setting1, Setting2,
		// Setting4 and Setting5 in turn, so 10,20,30,40 puts 10 in Setting3 and 20 in Setting1.
		int Setting1, Setting2, Setting3, Setting4, Setting5;
	};

	TEST_F(RebuildConfigListTest, EachConfigLineIsReadByItsNumberOfParts)
	{
		const FConfigLineCase Cases[] = {
			// name and four numbers: the fifth setting is 1
			{"Fast,10,20,30,40", true, 20, 30, 10, 40, 1},
			// name and five numbers, the last 0
			{"Fast,10,20,30,40,0", true, 20, 30, 10, 40, 0},
			// not decimal reads as 0
			{"Fast,x,20,30,40,7", true, 20, 30, 0, 40, 7},
			// a name and one number, or too many parts, are passed over
			{"Fast,10", false, 0, 0, 0, 0, 0},
			{"Fast,1,2,3,4,5,6", false, 0, 0, 0, 0, 0},
		};
		for (const FConfigLineCase& C : Cases)
		{
			SCOPED_TRACE(C.Line);
			WriteEditorIni(std::string("[Rebuild Configs]\r\nNumItems=1\r\nConfig0=") + C.Line + "\r\n");
			// The answer is the stored NumItems, even when the line is passed over.
			EXPECT_EQ(List.Init(), 1);
			const FRebuildConfig* Fast = List.Find(TEXT("fast"));
			ASSERT_EQ(Fast != nullptr, C.Taken);
			// The default entry is always there, hence 2 or 1. All cases use the same list, so
			// this also shows that Init drops the entries of the case before.
			EXPECT_EQ(List.Num(), C.Taken ? 2 : 1);
			if (!Fast) continue;
			EXPECT_EQ(Fast->Setting1, C.Setting1);
			EXPECT_EQ(Fast->Setting2, C.Setting2);
			EXPECT_EQ(Fast->Setting3, C.Setting3);
			EXPECT_EQ(Fast->Setting4, C.Setting4);
			EXPECT_EQ(Fast->Setting5, C.Setting5);
		}
	}

	TEST_F(RebuildConfigListTest, NamesDifferingInCaseAreOneEntryAndMissingKeysAreSkipped)
	{
		// Config1 is absent and must not end the reading. Config2 finds the entry made by Config0
		// and replaces its numbers, and Config3 does the same to the built-in default at index 0.
		// Four items therefore leave two entries.
		WriteEditorIni("[Rebuild Configs]\r\nNumItems=4\r\nConfig0=Wide,1,2,3,4\r\nConfig2=WIDE,5,6,7,8,9\r\nConfig3=default,11,12,13,14\r\n");
		EXPECT_EQ(List.Init(), 4);
		ASSERT_EQ(List.Num(), 2);
		EXPECT_EQ(Narrow(List.At(1).ConfigName), "Wide") << "the first spelling is kept";
		EXPECT_EQ(List.At(1).Setting3, 5);
		EXPECT_EQ(List.At(1).Setting5, 9);
		EXPECT_EQ(List.At(0).Setting3, 11) << "the default entry is updated too";
		EXPECT_EQ(List.FindIndex(TEXT("WiDe")), 1);
		EXPECT_EQ(List.FindIndex(TEXT("Narrow")), INDEX_NONE);
	}

	TEST_F(RebuildConfigListTest, AHugeCountLooksNoFurtherThanTheKeysThereAre)
	{
		// Trying each number up to the count would take far too long. The gap between Config0 and
		// Config5 shows that reading does not stop at the first absent key either.
		WriteEditorIni("[Rebuild Configs]\r\nNumItems=2147483647\r\nConfig0=Fast,1,2,3,4\r\nConfig5=Slow,1,2,3,4\r\n");
		EXPECT_EQ(List.Init(), 2147483647) << "the count is answered as stored";
		EXPECT_NE(List.Find(TEXT("Fast")), nullptr);
		EXPECT_NE(List.Find(TEXT("Slow")), nullptr);
		WriteEditorIni("[Rebuild Configs]\r\nNumItems=-5\r\nConfig0=Fast,1,2,3,4\r\n");
		List.Init();
		// A negative count reads no lines, so Config0 is ignored and only the default is left.
		EXPECT_EQ(List.Num(), 1);
	}

	TEST_F(RebuildConfigListTest, ANewEntryStartsFromTheCurrentConfiguration)
	{
		WriteEditorIni("[Rebuild Configs]\r\nNumItems=1\r\nConfig0=Base,100,200,300,400,500\r\n");
		List.Init();
		List.SetCurrent(TEXT("BASE"));
		ASSERT_NE(List.GetCurrent(), nullptr);
		EXPECT_EQ(Narrow(List.GetCurrent()->ConfigName), "Base");
		EXPECT_EQ(List.GetCurrent()->Setting2, 300);
		List.SetCurrent(TEXT("Unknown"));
		EXPECT_EQ(Narrow(List.GetCurrent()->ConfigName), "Base") << "a name outside the list changes nothing";

		// The new entry copies its numbers from Base, the current one, and takes only the name
		// from the call. Base's second number, 200, is Setting1.
		FRebuildConfig* Fresh = List.FindOrAdd(TEXT("Fresh"));
		EXPECT_EQ(Narrow(Fresh->ConfigName), "Fresh");
		EXPECT_EQ(Fresh->Setting1, 200);
		EXPECT_EQ(Fresh->Setting5, 500);
		EXPECT_EQ(List.FindOrAdd(TEXT("FRESH")), Fresh);
		List.Remove(TEXT("fresh"));
		EXPECT_EQ(List.Find(TEXT("Fresh")), nullptr);
		// Removing a name that is no longer listed does nothing, so Default and Base remain.
		List.Remove(TEXT("fresh"));
		EXPECT_EQ(List.Num(), 2);
	}

	TEST_F(RebuildConfigListTest, SavingWritesTheListInStoredOrderAndReadsBack)
	{
		WriteEditorIni("");
		EXPECT_EQ(List.Init(), 0);
		EXPECT_EQ(List.Num(), 1) << "a file without the section holds only the default";
		List.Save();
		EXPECT_EQ(Stored(TEXT("NumItems")), "1");
		// In stored order this is Setting3 = 15, Setting1 = 2, Setting2 = 79, Setting4 = 70 and
		// Setting5 = 1.
		EXPECT_EQ(Stored(TEXT("Config0")), "Default,15,2,79,70,1");

		FRebuildConfig* Mine = List.FindOrAdd(TEXT("Mine"));
		Mine->Setting1 = -4;
		Mine->Setting3 = 33;
		List.Save();
		// Flushed so that the second list reads what was written to the file and not values still
		// held in memory.
		GConfig->Flush(1);
		FRebuildConfigList Again;
		EXPECT_EQ(Again.Init(), 2);
		const FRebuildConfig* Back = Again.Find(TEXT("Mine"));
		ASSERT_NE(Back, nullptr);
		EXPECT_EQ(Back->Setting1, -4);
		EXPECT_EQ(Back->Setting3, 33);
		// Setting2 was never set on Mine, so 79 is the default's value, copied when the entry was
		// added.
		EXPECT_EQ(Back->Setting2, 79);
	}
}
