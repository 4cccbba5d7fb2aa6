// Actors read back from a map package as they were stored, and a damaged actor
// record is refused with an error instead of being read past its end.
#include "../Session/TestMapFixture.h"
#include "engine/Level/Light.h"
#include "engine/Level/Pawn.h"
#include "core/Object/PropertyTag.h"
#include "CoreTestSupport.h"
#include "PackageFuzzSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
	using maptest::FTestMap;

	// Stored as the pawn's health: its bytes read as a tag size reach far past
	// any record.
	constexpr INT StoredHealth = 0x7FFFFFF0;
	const FVector StartLocation(320.f, -128.f, 48.f);

	// Where the pawn's record and two of its tags lie in the stored map.
	struct FRecordPlaces
	{
		INT RecordStart = -1, RecordEnd = -1;
		INT HealthTag = -1;   // the tag's name byte; info and value follow
		INT TouchingTag = -1; // likewise; the value starts with the element count
	};

	class ActorRecordTest : public maptest::LoadMapTest
	{
	protected:
		void SetUp() override
		{
			maptest::LoadMapTest::SetUp();
			Into = UObject::CreatePackage(nullptr, TEXT("ActorRecordRead"));
			Into->AddToRootSet();
			Bytes = WriteMap();
			ReadMap(Bytes, [this](ULinkerLoad& Linker, TArray<UObject*>&) { FindPlaces(Linker); });
			ASSERT_GE(Places.RecordStart, 0);
			ASSERT_GE(Places.HealthTag, Places.RecordStart);
			ASSERT_GE(Places.TouchingTag, Places.RecordStart);
		}

		std::vector<uint8_t> WriteMap()
		{
			FTestMap Map(TEXT("ActorRecordMap"));
			APlayerStart* Start = Map.Add<APlayerStart>(maptest::StaticBit);
			Start->Location = StartLocation;
			APawn* Pawn = Map.Add<APawn>();
			Pawn->Health = StoredHealth;
			Pawn->GroundSpeed = 420.f;
			Pawn->Touching.AddItem(Start);
			Start->Touching.AddItem(Pawn);
			return SaveMap(Map);
		}

		// Saves the map and lets go of everything it held, so a read makes new objects.
		std::vector<uint8_t> SaveMap(FTestMap& Map)
		{
			const std::string File = Dir / "ActorRecordMap.gh3";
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
			EXPECT_TRUE(appReadPackageInMemory(Into, TEXT("ActorRecordMap.gh3"), Data.data(), Data.size(), Use));
		}

		static INT NameIndex(ULinkerLoad& Linker, const TCHAR* Name)
		{
			for (INT i = 0; i < Linker.NameMap.Num(); ++i)
				if (Linker.NameMap(i) == FName(Name)) return i;
			return -1;
		}

		// The first place in the pawn's record where a tag of Name and Type
		// starts and its value begins with Value.
		INT FindTag(INT Name, BYTE Type, const std::vector<uint8_t>& Value) const
		{
			for (INT At = Places.RecordStart; At + 2 + static_cast<INT>(Value.size()) <= Places.RecordEnd; ++At)
			{
				if (Bytes[At] != Name || (Bytes[At + 1] & PROPTAG_TYPE_MASK) != Type) continue;
				if (std::equal(Value.begin(), Value.end(), Bytes.begin() + At + 2)) return At;
			}
			return -1;
		}

		void FindPlaces(ULinkerLoad& Linker)
		{
			for (INT i = 0; i < Linker.ExportMap.Num(); ++i)
				if (Cast<APawn>(Linker.ExportMap(i).Object))
				{
					Places.RecordStart = Linker.ExportMap(i).SerialOffset;
					Places.RecordEnd = Places.RecordStart + Linker.ExportMap(i).SerialSize;
					PawnExport = Linker.ExportFullName(i);
				}
			const INT Health = NameIndex(Linker, TEXT("Health"));
			const INT Touching = NameIndex(Linker, TEXT("Touching"));
			// Names below 64 are stored in one byte, which is what the search looks for.
			ASSERT_TRUE(Health >= 0 && Health < 64 && Touching >= 0 && Touching < 64);
			ASSERT_LT(Linker.NameMap.Num(), 63);
			Places.HealthTag = FindTag(Health, static_cast<BYTE>(NAME_IntProperty), {0xF0, 0xFF, 0xFF, 0x7F});
			Places.TouchingTag = FindTag(Touching, PROPTAG_Array, {0x01});
		}

		coretest::TempDir Dir;
		enginetest::FEngineEnvironment Env{maptest::LoadMapIni};
		UPackage* Into = nullptr;
		std::vector<uint8_t> Bytes;
		FRecordPlaces Places;
		FString PawnExport;
	};

	template <class T> T* Find(TArray<UObject*>& Made)
	{
		for (UObject* Object : Made)
			if (T* Found = Cast<T>(Object)) return Found;
		return nullptr;
	}
}

TEST_F(ActorRecordTest, AStoredMapReadsBackItsActorsWithoutAnError)
{
	ReadMap(Bytes, [](ULinkerLoad& Linker, TArray<UObject*>& Made)
	{
		EXPECT_EQ(FString(), Linker.LastErrorKey);
		APawn* Pawn = Find<APawn>(Made);
		APlayerStart* Start = Find<APlayerStart>(Made);
		ASSERT_TRUE(Pawn && Start);
		EXPECT_EQ(StoredHealth, Pawn->Health);
		EXPECT_FLOAT_EQ(420.f, Pawn->GroundSpeed);
		ASSERT_EQ(1, Pawn->Touching.Num());
		EXPECT_EQ(Start, Pawn->Touching(0));
		EXPECT_EQ(StartLocation, Start->Location);
	});
}

TEST_F(ActorRecordTest, ATagWhoseSizeRunsPastTheRecordIsRefusedWithAnErrorAndTheOtherActorsStillRead)
{
	std::vector<uint8_t> Damaged = Bytes;
	// Size code 7: a 32-bit size follows, read here from the value's bytes.
	BYTE& Info = Damaged[Places.HealthTag + 1];
	Info = static_cast<BYTE>((Info & ~PROPTAG_SIZE_MASK) | (7 << PROPTAG_SIZE_SHIFT));
	ReadMap(Damaged, [&](ULinkerLoad& Linker, TArray<UObject*>& Made)
	{
		EXPECT_EQ(FString(TEXT("BinaryFormat")), Linker.LastErrorKey);
		EXPECT_NE(nullptr, appStrstr(appGetLastRecordedError(), *PawnExport)) << maptest::Narrow(appGetLastRecordedError());
		APawn* Pawn = Find<APawn>(Made);
		APlayerStart* Start = Find<APlayerStart>(Made);
		ASSERT_TRUE(Pawn && Start);
		EXPECT_NE(StoredHealth, Pawn->Health);
		EXPECT_EQ(StartLocation, Start->Location);
	});
}

TEST_F(ActorRecordTest, AListCountPastItsTagReadsNoReferenceThatWasNotStored)
{
	std::vector<uint8_t> Damaged = Bytes;
	Damaged[Places.TouchingTag + 2] = 0x3F;
	ReadMap(Damaged, [&](ULinkerLoad&, TArray<UObject*>& Made)
	{
		APawn* Pawn = Find<APawn>(Made);
		APlayerStart* Start = Find<APlayerStart>(Made);
		ASSERT_TRUE(Pawn && Start);
		// The value stays inside its tag: what follows it still reads.
		EXPECT_EQ(StoredHealth, Pawn->Health);
		EXPECT_FLOAT_EQ(420.f, Pawn->GroundSpeed);
		for (AActor* T : Pawn->Touching) EXPECT_TRUE(T == nullptr || T == Start);
		EXPECT_EQ(StartLocation, Start->Location);
	});
}

// A stored name or object index outside its table is damage, not "None" or
// a null reference: the actor's record is refused and named, the others read.
TEST_F(ActorRecordTest, AnIndexOutsideItsTableIsRefusedWithAnErrorNamingTheActor)
{
	struct FCase { const char* What; INT Offset; };
	const FCase Cases[] = {
		{"the tag's name past the name table", Places.HealthTag},
		{"the list's reference past both object tables", Places.TouchingTag + 3},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		std::vector<uint8_t> Damaged = Bytes;
		// One byte, below the compact index's continuation bit: index 63.
		Damaged[C.Offset] = 0x3F;
		ReadMap(Damaged, [&](ULinkerLoad& Linker, TArray<UObject*>& Made)
		{
			EXPECT_EQ(FString(TEXT("BinaryFormat")), Linker.LastErrorKey);
			EXPECT_NE(nullptr, appStrstr(appGetLastRecordedError(), *PawnExport)) << maptest::Narrow(appGetLastRecordedError());
			APlayerStart* Start = Find<APlayerStart>(Made);
			ASSERT_TRUE(Start);
			EXPECT_EQ(StartLocation, Start->Location);
		});
	}
}

// A light placed in the editor keeps what makes it that light; a map read back
// with class defaults would light every level the same.
TEST_F(ActorRecordTest, ALightReadsBackItsSettings)
{
	FTestMap Map(TEXT("ActorRecordMap"));
	ALight* Stored = Map.Add<ALight>();
	Stored->LightKind = 2;
	Stored->LightSubKind = 1;
	Stored->LightBrightness = 96.f;
	Stored->LightRadius = 512.f;
	Stored->LightFlags = 0x1;
	Stored->bLightOn = 0;
	Stored->LightFlags2 = ALight::LF2_TraceVisibility;
	Stored->LightScale = 0.5f;
	const std::vector<uint8_t> Light = SaveMap(Map);
	ReadMap(Light, [](ULinkerLoad& Linker, TArray<UObject*>& Made)
	{
		EXPECT_EQ(FString(), Linker.LastErrorKey);
		ALight* Read = Find<ALight>(Made);
		ASSERT_TRUE(Read);
		EXPECT_EQ(2, Read->LightKind);
		EXPECT_EQ(1, Read->LightSubKind);
		EXPECT_FLOAT_EQ(96.f, Read->LightBrightness);
		EXPECT_FLOAT_EQ(512.f, Read->LightRadius);
		EXPECT_EQ(0x1u, Read->LightFlags);
		EXPECT_EQ(0, Read->bLightOn);
		EXPECT_EQ(static_cast<DWORD>(ALight::LF2_TraceVisibility), Read->LightFlags2);
		EXPECT_FLOAT_EQ(0.5f, Read->LightScale);
		EXPECT_EQ(nullptr, Read->LightRenderItem);
	});
}
