// The per-placement data of a static mesh: its stored form by file version and
// save-game state, the colour count that stands in for streamed-out colours,
// and counts from damaged files.
#include "engine/Mesh/StaticMeshInstance.h"
#include "engine/Render/RenderGlobals.h"
#include "../Render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace rendertest;

namespace
{
	struct FSaveGameScope
	{
		UBOOL Saved = GIsSaveGame;
		explicit FSaveGameScope(UBOOL On) { GIsSaveGame = On; }
		~FSaveGameScope() { GIsSaveGame = Saved; }
	};

	TArray<BYTE> SaveAt(UStaticMeshInstance* Instance, FRefTable& Refs, INT Version)
	{
		TArray<BYTE> Bytes;
		FRefWriter Writer(Bytes, Refs);
		Writer.LicenseeVersion = Version;
		Instance->Serialize(Writer);
		return Bytes;
	}
	UStaticMeshInstance* LoadAt(const TArray<BYTE>& Bytes, FRefTable& Refs, INT Version)
	{
		UStaticMeshInstance* Instance = Make<UStaticMeshInstance>();
		FRefReader Reader(Bytes, Refs);
		Reader.LicenseeVersion = Version;
		Instance->Serialize(Reader);
		return Instance;
	}
	UStaticMeshInstance* ThreeColours()
	{
		UStaticMeshInstance* I = Make<UStaticMeshInstance>();
		I->ColorStream.Colors.AddItem(FColor(10, 20, 30, 40));
		I->ColorStream.Colors.AddItem(FColor(50, 60, 70, 80));
		I->ColorStream.Colors.AddItem(FColor(90, 100, 110, 120));
		I->ColorStream.Revision = 4;
		I->ColorStream.SavedColorCount = 3;
		I->SaveGameWord = 0xABCD;
		return I;
	}
}

TEST(StaticMeshInstance, ClassAndColourStream)
{
	UStaticMeshInstance* I = Make<UStaticMeshInstance>();
	EXPECT_EQ(0x10000u, UStaticMeshInstance::StaticClass()->ClassFlags & 0x10000u);
	EXPECT_EQ(FName(TEXT("StaticMeshInstance")), UStaticMeshInstance::StaticClass()->GetFName());
	EXPECT_EQ(55u, static_cast<DWORD>(I->ColorStream.CacheId & 0xFF));
	EXPECT_EQ(4, I->ColorStream.GetStride());
	// Streamed out, the saved count stands for the colours.
	I->ColorStream.SavedColorCount = 9;
	EXPECT_EQ(36, I->ColorStream.GetSize());
	I->ColorStream.Colors.AddZeroed(2);
	EXPECT_EQ(8, I->ColorStream.GetSize());
}

TEST(StaticMeshInstance, StoredFormFollowsTheVersionAndTheSaveGame)
{
	struct FCase
	{
		const char* Name;
		INT Version;
		UBOOL SaveGame;
		INT Colors;
		INT SavedCount;
		DWORD Word;
	};
	const FCase Cases[] = {
		{"current map", 125, 0, 3, 3, 0},
		{"current save game", 125, 1, 3, 3, 0xABCD},
		{"before the saved count", 118, 0, 3, 0, 0},
		{"version 73 keeps colours", 73, 0, 3, 0, 0},
		{"version 72 drops colours", 72, 0, 0, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		FSaveGameScope Scope(C.SaveGame);
		FRefTable Refs;
		const TArray<BYTE> Bytes = SaveAt(ThreeColours(), Refs, C.Version);
		UStaticMeshInstance* Back = LoadAt(Bytes, Refs, C.Version);
		EXPECT_EQ(C.Colors, Back->ColorStream.Colors.Num()) << C.Name;
		if (C.Colors) { EXPECT_EQ(FColor(90, 100, 110, 120), Back->ColorStream.Colors(2)) << C.Name; }
		EXPECT_EQ(C.SavedCount, Back->ColorStream.SavedColorCount) << C.Name;
		EXPECT_EQ(C.Word, Back->SaveGameWord) << C.Name;
		EXPECT_EQ(4, Back->ColorStream.Revision) << C.Name;
	}

	// Outside a save game neither the cache id (8 bytes) nor the word (4) is written.
	FRefTable Refs;
	const INT MapBytes = [&] { FSaveGameScope S(0); return SaveAt(ThreeColours(), Refs, 125).Num(); }();
	const INT SaveBytes = [&] { FSaveGameScope S(1); return SaveAt(ThreeColours(), Refs, 125).Num(); }();
	EXPECT_EQ(12, SaveBytes - MapBytes);
}

TEST(StaticMeshInstance, DamagedCountsAreRefused)
{
	FSaveGameScope Scope(0);
	FRefTable Refs;
	// Streamed out: no colours, the saved count their size.
	UStaticMeshInstance* Out = ThreeColours();
	Out->ColorStream.Colors.Empty();
	TArray<BYTE> Bytes = SaveAt(Out, Refs, 125);
	// The saved count is the last word: one no mesh can have reads as none, never as a
	// negative size or one whose byte count overflows.
	for (const INT Damaged : {-5, 65537, 1551201751})
	{
		std::memcpy(&Bytes(Bytes.Num() - 4), &Damaged, 4);
		UStaticMeshInstance* Back = LoadAt(Bytes, Refs, 125);
		EXPECT_EQ(0, Back->ColorStream.SavedColorCount) << Damaged;
		EXPECT_EQ(0, Back->ColorStream.GetSize()) << Damaged;
	}
	const INT Largest = 65536;
	std::memcpy(&Bytes(Bytes.Num() - 4), &Largest, 4);
	EXPECT_EQ(65536 * 4, LoadAt(Bytes, Refs, 125)->ColorStream.GetSize());
}
