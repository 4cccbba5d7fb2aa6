// The NPCs' bark table is stored with the map's level information: entries,
// their voice sets and cool-down state read back as saved, and a damaged
// entry count reads no entry that was not stored.
#include "Session/TestMapFixture.h"

#include "core/Object/PropertyTag.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "CoreTestSupport.h"
#include "PackageFuzzSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
	using maptest::FTestMap;

	const FVector StartLocation(64.f, -32.f, 16.f);
	constexpr INT StoredAlarmStage = 3;

	template <class T> T* Find(TArray<UObject*>& Made)
	{
		for (UObject* Object : Made)
			if (T* Found = Cast<T>(Object)) return Found;
		return nullptr;
	}

	class TesseraLevelBarkTableTest : public maptest::LoadMapTest
	{
	protected:
		void SetUp() override
		{
			maptest::LoadMapTest::SetUp();
			Into = UObject::CreatePackage(nullptr, TEXT("BarkTableRead"));
			Into->AddToRootSet();
			Bytes = WriteMap();
		}

		// A map with a player start and the game's level information holding two
		// bark entries: a single line and a two-line exchange in different sets.
		std::vector<uint8_t> WriteMap()
		{
			FTestMap Map(TEXT("BarkTableMap"));
			Map.Add<APlayerStart>(maptest::StaticBit)->Location = StartLocation;
			ATesseraLevelInfo* Info = Map.Add<ATesseraLevelInfo>();
			Info->AlarmStage = StoredAlarmStage;
			auto Sound = [&Map](const TCHAR* Name) {
				return static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), Map.Package, FName(Name)));
			};
			FBarkEntry Single;
			Single.Code = 30;
			Single.Redirect = 1;
			Single.Voices[4].Single[2] = Sound(TEXT("SearchLine"));
			Single.NextTime = 12.5f;
			FBarkEntry Exchange;
			Exchange.Code = 1;
			Exchange.Voices[8].Lines[3].AddItem(Sound(TEXT("AskLine")));
			Exchange.Voices[8].Lines[3].AddItem(Sound(TEXT("AnswerLine")));
			Exchange.Rotation = 3;
			Exchange.Reserved = -7;
			Info->BarkTable.AddItem(Single);
			Info->BarkTable.AddItem(Exchange);

			const std::string File = Dir / "BarkTableMap.gh3";
			EXPECT_TRUE(appSavePackage(Map.Package, Map.Level, 0, maptest::Wide(File).c_str()));
			appResetPackageLoaders(Map.Package);
			for (INT i = Map.Level->Actors.Num() - 1; i >= 0; --i) delete Map.Level->Actors(i);
			Map.Level->Actors.Empty();
			delete Map.Level;
			const std::string Stored = coretest::ReadFile(File);
			return std::vector<uint8_t>(Stored.begin(), Stored.end());
		}

		void ReadMap(const std::vector<uint8_t>& Data, const std::function<void(ULinkerLoad&, TArray<UObject*>&)>& Use)
		{
			EXPECT_TRUE(appReadPackageInMemory(Into, TEXT("BarkTableMap.gh3"), Data.data(), Data.size(), Use));
		}

		// Where the stored entry count of the table lies: after the tag's name,
		// its info byte and the size that its size code puts after them.
		INT CountOffset()
		{
			INT Found = -1;
			ReadMap(Bytes, [&](ULinkerLoad& Linker, TArray<UObject*>&)
			{
				INT Name = -1;
				for (INT i = 0; i < Linker.NameMap.Num(); ++i)
					if (Linker.NameMap(i) == FName(TEXT("BarkTable"))) Name = i;
				ASSERT_TRUE(Name >= 0 && Name < 64) << "a one-byte name index";
				for (INT e = 0; e < Linker.ExportMap.Num(); ++e)
				{
					if (!Cast<ATesseraLevelInfo>(Linker.ExportMap(e).Object)) continue;
					const INT Start = Linker.ExportMap(e).SerialOffset;
					const INT End = Start + Linker.ExportMap(e).SerialSize;
					for (INT At = Start; At + 3 < End; ++At)
					{
						const BYTE Info = Bytes[At + 1];
						if (Bytes[At] != Name || (Info & PROPTAG_TYPE_MASK) != PROPTAG_Array) continue;
						const INT SizeCode = (Info & PROPTAG_SIZE_MASK) >> PROPTAG_SIZE_SHIFT;
						const INT SizeBytes = SizeCode == 5 ? 1 : SizeCode == 6 ? 2 : SizeCode == 7 ? 4 : 0;
						if (Bytes[At + 2 + SizeBytes] == 2) Found = At + 2 + SizeBytes;
					}
				}
			});
			return Found;
		}

		coretest::TempDir Dir;
		enginetest::FEngineEnvironment Env{maptest::LoadMapIni};
		UPackage* Into = nullptr;
		std::vector<uint8_t> Bytes;
	};
}

TEST_F(TesseraLevelBarkTableTest, TheTableReadsBackWithItsLinesAndCoolDowns)
{
	ReadMap(Bytes, [](ULinkerLoad& Linker, TArray<UObject*>& Made)
	{
		EXPECT_EQ(FString(), Linker.LastErrorKey);
		ATesseraLevelInfo* Info = Find<ATesseraLevelInfo>(Made);
		ASSERT_NE(nullptr, Info);
		ASSERT_EQ(Info->GetBarkTable(), &Info->BarkTable);
		ASSERT_EQ(2, Info->BarkTable.Num());
		const FBarkEntry& Single = Info->BarkTable(0);
		EXPECT_EQ(30, Single.Code);
		EXPECT_EQ(1, Single.Redirect);
		EXPECT_FLOAT_EQ(12.5f, Single.NextTime);
		ASSERT_NE(nullptr, Single.Voices[4].Single[2]);
		EXPECT_EQ(FName(TEXT("SearchLine")), Single.Voices[4].Single[2]->GetFName());
		for (INT v = 0; v < BARK_VoiceSets; ++v)
			for (INT a = 0; a < BARK_AlertTypes; ++a)
			{
				if (v != 4 || a != 2)
				{
					EXPECT_EQ(nullptr, Single.Voices[v].Single[a]) << v << " " << a;
				}
				EXPECT_EQ(0, Single.Voices[v].Lines[a].Num()) << v << " " << a;
			}
		const FBarkEntry& Exchange = Info->BarkTable(1);
		EXPECT_EQ(1, Exchange.Code);
		EXPECT_EQ(3, Exchange.Rotation);
		EXPECT_EQ(-7, Exchange.Reserved);
		const TArray<USound*>& Lines = Exchange.Voices[8].Lines[3];
		ASSERT_EQ(2, Lines.Num());
		ASSERT_TRUE(Lines(0) && Lines(1));
		EXPECT_EQ(FName(TEXT("AskLine")), Lines(0)->GetFName());
		EXPECT_EQ(FName(TEXT("AnswerLine")), Lines(1)->GetFName());
		EXPECT_EQ(StoredAlarmStage, Info->AlarmStage);
	});
}

TEST_F(TesseraLevelBarkTableTest, ADamagedEntryCountReadsNoEntryThatWasNotStored)
{
	const INT At = CountOffset();
	ASSERT_GE(At, 0);
	// Counts written over the stored one (a count of two bytes takes the
	// first byte of the first entry with it): past the entries, far past the
	// tag, and below zero.
	const struct { const char* What; std::vector<uint8_t> Count; } Cases[] = {
		{"63 entries", {0x3F}},
		{"8000 entries", {static_cast<uint8_t>(0x40 | (8000 & 0x3F)), static_cast<uint8_t>(8000 >> 6)}},
		{"-2 entries", {0x82}},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		std::vector<uint8_t> Damaged = Bytes;
		std::copy(Case.Count.begin(), Case.Count.end(), Damaged.begin() + At);
		ReadMap(Damaged, [](ULinkerLoad&, TArray<UObject*>& Made)
		{
			ATesseraLevelInfo* Info = Find<ATesseraLevelInfo>(Made);
			APlayerStart* Start = Find<APlayerStart>(Made);
			ASSERT_TRUE(Info && Start);
			EXPECT_EQ(StartLocation, Start->Location) << "the other actors still read";
			// The stored entries and at most the one the tag's bytes ran out in.
			EXPECT_LE(Info->BarkTable.Num(), 3);
			for (const FBarkEntry& E : Info->BarkTable) EXPECT_TRUE(E.Code == 30 || E.Code == 1 || E.Code == 0) << E.Code;
		});
	}
}
