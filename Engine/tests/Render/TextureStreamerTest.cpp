// The texture streamer's core: a walk through two rooms stays inside the
// pack, moving back un-cancels reads, empty blocks need no read, failed reads
// leave nothing behind, and compaction makes room for a request that waits.
#include "engine/Render/ObjectStreamer.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelServices.h"
#include "engine/Render/StreamFile.h"
#include "engine/Render/Texture.h"
#include "engine/Render/TextureStreamIndex.h"
#include "engine/Game/StartMap.h"
#include "../Mesh/MeshTestArchive.h"
#include "FakeStreams.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

using rendertest::Make;
using namespace streamtest;

namespace
{
	// One level of 2^Bits squared RGBA8 texels, each byte telling its texture.
	UTexture* Square(const TCHAR* Name, INT Bits, BYTE Mark)
	{
		UTexture* T = Make<UTexture>(Name);
		T->Format = TEXFMT_RGBA8;
		const INT Bytes = appTextureLevelBytes(TEXFMT_RGBA8, 1 << Bits, 1 << Bits);
		FMipmap& M = T->Mips(T->Mips.AddItem(FMipmap(static_cast<BYTE>(Bits), static_cast<BYTE>(Bits), Bytes)));
		for (INT i = 0; i < Bytes; ++i) M.Data.Bytes(i) = Mark;
		return T;
	}

	struct FWalk
	{
		FFakeFiles Files;
		FFakeStream Factory{&Files};
		FTextureStreamIndex Index;
		TArray<UTexture*> All;
		TArray<UTexture*> Rooms[2];

		INT Bits;
		// Two rooms of two textures each, of 2^InBits texels squared.
		FWalk(const TCHAR* Prefix, INT InBits = 6) : Bits(InBits)
		{
			enginetest::StartObjectSystem();
			for (INT i = 0; i < 4; ++i)
			{
				UTexture* T = Square(*FString::Printf(TEXT("%s%d"), Prefix, i), Bits, static_cast<BYTE>(i + 1));
				All.AddItem(T);
				Rooms[i / 2].AddItem(T);
			}
			TArray<BYTE> File;
			{
				meshtest::FWriter W(File, FStreamFile::ARCHIVE_VERSION);
				appWriteTextureStreamFile(W, All, TArray<FSharedStreamIndex>(), TArray<FString>(), FString(TEXT("Walk_tex.bin")), Index, 0);
			}
			const FString Path = appGameDataFolder() + TEXT("Maps\\Walk_tex.bin");
			Files.Files[std::u16string(*Path)] = std::string(reinterpret_cast<const char*>(&File(0)), static_cast<size_t>(File.Num()));
			// What the map loaded is given back before streaming starts.
			for (INT i = 0; i < All.Num(); ++i) All(i)->Mips(0).Data.Bytes.Empty();
		}
		UBOOL Holds(const UTexture* T) const
		{
			const BYTE* Data = const_cast<UTexture*>(T)->GetStreamData();
			if (!Data) return 0;
			for (INT i = 0; i < (4 << (2 * Bits)); ++i)
				if (Data[i] != static_cast<BYTE>(All.FindItemIndex(const_cast<UTexture*>(T)) + 1)) return 0;
			return 1;
		}
	};
}

TEST(TextureStreamer, WalkThroughTwoRoomsStaysInsideThePack)
{
	// Textures of 64 KB: a room needs 128 KB, both rooms 256 KB.
	FWalk Walk(TEXT("WalkTex"), 7);
	Walk.Files.Polls = 1;
	FTextureStreamer S;
	// 60 KB of budget and the pack's 100 KB of slack: one room fits, both do not.
	S.SetBudget(60, &Walk.Factory);
	ASSERT_EQ(S.Open(Walk.Index), 1);
	const INT Limit = S.Pack.TotalSize;
	const INT Path[] = {0, 0, 1, 1, 1, 0, 1, 0, 0};
	INT Previous = -1;
	for (INT Step : Path)
	{
		SCOPED_TRACE(Step);
		if (Step != Previous)
		{
			if (Previous >= 0) S.Unrequest(Walk.Rooms[Previous]);
			S.Request(Walk.Rooms[Step]);
			Previous = Step;
		}
		for (INT Frame = 0; Frame < 12; ++Frame)
		{
			S.Update(Walk.Index);
			ASSERT_LE(S.Pack.UsedBytes, Limit);
		}
		EXPECT_FALSE(S.IsBusy());
		for (UTexture* T : Walk.Rooms[Step]) EXPECT_TRUE(Walk.Holds(T));
		for (UTexture* T : Walk.Rooms[1 - Step]) EXPECT_EQ(T->GetStreamData(), nullptr);
		EXPECT_EQ(S.Pack.UsedBytes, 2 * 128 * 128 * 4);
	}
	EXPECT_EQ(S.NumReadFailures, 0);
}

TEST(TextureStreamer, ReturningUncancelsReads)
{
	FWalk Walk(TEXT("BackTex"));
	Walk.Files.Polls = 3;
	FTextureStreamer S;
	S.bFirstFill = 0;
	S.SetBudget(256, &Walk.Factory);
	ASSERT_EQ(S.Open(Walk.Index), 1);
	S.Request(Walk.Rooms[0]);
	S.Update(Walk.Index);
	ASSERT_EQ(S.PendingReads.Num(), 2);
	S.Unrequest(Walk.Rooms[0]);
	EXPECT_EQ(S.NumLiveReads(), 0);
	S.Request(Walk.Rooms[0]);
	// The reads in flight go on; none is issued twice.
	EXPECT_EQ(S.NumLiveReads(), 2);
	EXPECT_EQ(S.RequestQueue.Num(), 0);
	for (INT Frame = 0; Frame < 4; ++Frame) S.Update(Walk.Index);
	EXPECT_TRUE(Walk.Holds(Walk.Rooms[0](0)));
	EXPECT_TRUE(Walk.Holds(Walk.Rooms[0](1)));
}

TEST(TextureStreamer, EntriesWithoutDataOrFile)
{
	FWalk Walk(TEXT("OddTex"));
	FTextureStreamer S;
	S.SetBudget(256, &Walk.Factory);
	// A second file that is missing: its reads fail at once and the first fill still ends.
	Walk.Index.FileNames.AddItem(FString(TEXT("Gone_tex.bin")));
	ASSERT_EQ(S.Open(Walk.Index), 1);
	struct FCase { const char* What; INT Size; INT FileIndex; UBOOL Resident; } Cases[] = {
		{"empty block", 0, 0, 1},
		{"missing file", 512, 1, 0},
		{"no such file index", 512, 7, 0},
		{"negative size", -512, 0, 0},
	};
	TArray<UTexture*> List;
	for (INT i = 0; i < 4; ++i)
	{
		FStreamEntry* E = Walk.Index.GetStreamEntry(Walk.All(i));
		ASSERT_NE(E, nullptr);
		E->Size = Cases[i].Size;
		E->FileIndex = Cases[i].FileIndex;
		List.AddItem(Walk.All(i));
	}
	S.Request(List);
	EXPECT_FALSE(S.Update(Walk.Index));
	for (INT i = 0; i < 4; ++i)
	{
		SCOPED_TRACE(Cases[i].What);
		EXPECT_EQ(S.Resident.ContainsItem(Walk.All(i)), Cases[i].Resident);
		EXPECT_EQ(Walk.All(i)->GetStreamData(), nullptr);
	}
	EXPECT_EQ(S.NumReadFailures, 2);
	EXPECT_EQ(S.Pack.UsedBytes, 0);
}

TEST(TextureStreamer, CompactionMakesRoomForAWaitingRequest)
{
	FWalk Walk(TEXT("PackTex"));
	FTextureStreamer S;
	S.bFirstFill = 0;
	S.MaxPendingReads = 1;
	// 28 + 100 KB: a pack of eight 16 KB blocks.
	S.SetBudget(28, &Walk.Factory);
	ASSERT_EQ(S.Open(Walk.Index), 1);
	TArray<UTexture*> Three;
	for (INT i = 0; i < 3; ++i) Three.AddItem(Walk.All(i));
	S.Request(Three);
	for (INT Frame = 0; Frame < 8; ++Frame) S.Update(Walk.Index);
	ASSERT_EQ(S.Resident.Num(), 3);
	ASSERT_EQ(Walk.All(1)->GetStreamData(), S.Pack.Base + 16384);
	TArray<UTexture*> Gone;
	Gone.AddItem(Walk.All(0));
	Gone.AddItem(Walk.All(2));
	S.Unrequest(Gone);
	S.Update(Walk.Index);
	// 112 KB are free, in pieces of 16 and 96 KB around the middle texture.
	ASSERT_EQ(S.Pack.FreeChunkCount(), 2);
	FStreamEntry* Big = Walk.Index.GetStreamEntry(Walk.All(3));
	Big->Offset = 0;
	Big->Size = 112 * 1024;
	TArray<UTexture*> Fourth;
	Fourth.AddItem(Walk.All(3));
	S.Request(Fourth);
	S.Update(Walk.Index);
	EXPECT_EQ(S.NumAllocFailures, 1);
	EXPECT_EQ(S.RequestQueue.Num(), 1);
	// The middle texture slid down and kept its bytes; the big block then fits.
	EXPECT_EQ(Walk.All(1)->GetStreamData(), S.Pack.Base);
	EXPECT_TRUE(Walk.Holds(Walk.All(1)));
	for (INT Frame = 0; Frame < 3; ++Frame) S.Update(Walk.Index);
	EXPECT_TRUE(S.Resident.ContainsItem(Walk.All(3)));
	EXPECT_EQ(S.NumAllocFailures, 1);
	EXPECT_EQ(S.Pack.UsedBytes, 128 * 1024);
	EXPECT_EQ(S.NumReadFailures, 0);
}

TEST(TextureStreamer, WithoutABudgetNothingIsRead)
{
	FWalk Walk(TEXT("NoBudgetTex"));
	FTextureStreamer S;
	// Ticked before the holder handed it a budget: no streams, no pack.
	EXPECT_EQ(S.Open(Walk.Index), 0);
	S.Request(Walk.Rooms[0]);
	// The first fill ends at its first failure instead of waiting for room that never comes.
	EXPECT_TRUE(S.Update(Walk.Index));
	// Each queued texture tried once in the pass.
	EXPECT_EQ(S.NumAllocFailures, 2);
	EXPECT_EQ(S.RequestQueue.Num(), 2);
	EXPECT_EQ(S.PendingReads.Num(), 0);
	EXPECT_FALSE(S.bFirstFill);
}

// A name the index knows may be loaded from two packages: the level's own
// texture is bound, whichever of the two was loaded first.
TEST(TextureStreamer, TheLevelsOwnTextureIsBoundBeforeAnEqualNamedOne)
{
	enginetest::StartObjectSystem();
	for (INT LevelsFirst = 0; LevelsFirst < 2; ++LevelsFirst)
	{
		SCOPED_TRACE(LevelsFirst);
		const FString Name = FString::Printf(TEXT("TwinTex%d"), LevelsFirst);
		UObject* MapPackage = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("TwinMap%d"), LevelsFirst));
		UObject* OtherPackage = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("TwinOther%d"), LevelsFirst));
		ULevel* Level = static_cast<ULevel*>(UObject::ConstructObject(ULevel::StaticClass(), MapPackage, NAME_None));
		UTexture* First = Make<UTexture>(*Name, LevelsFirst ? MapPackage : OtherPackage);
		UTexture* Second = Make<UTexture>(*Name, LevelsFirst ? OtherPackage : MapPackage);
		UTexture* Own = LevelsFirst ? First : Second;
		FTextureStreamIndex Index;
		Index.Entries.Add();
		Index.Entries(0).Name = Name;
		Index.RebuildEntryMap();
		Index.Objects.Set(FName(*Name), FObjectStreamIndex::Unbound());
		FTextureStreamer S;
		S.Level = Level;
		S.OpenForLevel(Index);
		UObject** Bound = Index.Objects.Find(FName(*Name));
		ASSERT_NE(Bound, nullptr);
		EXPECT_EQ(*Bound, Own);
		S.Level = nullptr;
	}
}

// In split screen each texture the index names leaves out its first level and
// reads its split-screen block; otherwise it keeps it and reads the whole.
TEST(TextureStreamer, SplitScreenReadsTheBlocksWithoutTheFirstLevel)
{
	enginetest::StartObjectSystem();
	struct FSplitServices : FLevelServices
	{
		UBOOL Split = 0;
		UBOOL IsSplitScreen() override { return Split; }
	};
	for (INT Split = 0; Split < 2; ++Split)
	{
		SCOPED_TRACE(Split);
		const FString Name = FString::Printf(TEXT("SplitTex%d"), Split);
		UTexture* T = Make<UTexture>(*Name);
		T->Format = TEXFMT_RGBA8;
		T->USize = T->VSize = T->UClamp = T->VClamp = 16;
		for (INT l = 0; l < 2; ++l)
		{
			const INT Side = 16 >> l;
			const INT Bytes = appTextureLevelBytes(TEXFMT_RGBA8, Side, Side);
			FMipmap& M = T->Mips(T->Mips.AddItem(FMipmap(static_cast<BYTE>(4 - l), static_cast<BYTE>(4 - l), Bytes)));
			for (INT i = 0; i < Bytes; ++i) M.Data.Bytes(i) = static_cast<BYTE>(l + 1);
		}
		FFakeFiles Files;
		FFakeStream Factory(&Files);
		FTextureStreamIndex Index;
		TArray<UTexture*> All;
		All.AddItem(T);
		TArray<BYTE> File;
		{
			meshtest::FWriter W(File, FStreamFile::ARCHIVE_VERSION);
			appWriteTextureStreamFile(W, All, TArray<FSharedStreamIndex>(), TArray<FString>(), FString(TEXT("Split_tex.bin")), Index, 0);
		}
		Files.Files[std::u16string(*(appGameDataFolder() + TEXT("Maps\\Split_tex.bin")))] =
			std::string(reinterpret_cast<const char*>(&File(0)), static_cast<size_t>(File.Num()));
		Index.Objects.Set(FName(*Name), FObjectStreamIndex::Unbound());

		FSplitServices Services;
		Services.Split = Split;
		ULevel* Level = static_cast<ULevel*>(UObject::ConstructObject(ULevel::StaticClass(), rendertest::TestPackage(), NAME_None));
		Level->Services = &Services;
		FTextureStreamer S;
		S.Level = Level;
		S.SetBudget(64, &Factory);
		S.OpenForLevel(Index);
		EXPECT_EQ(S.bSplitScreen, Split);
		EXPECT_EQ(T->Mips.Num(), Split ? 1 : 2);
		EXPECT_EQ(T->USize, Split ? 8 : 16);
		S.Request(All);
		for (INT Frame = 0; Frame < 4; ++Frame) S.Update(Index);
		const BYTE* Data = T->GetStreamData();
		ASSERT_NE(Data, nullptr);
		// 16 x 16 and 8 x 8 texels of four bytes fill three blocks of 512; the second level alone one.
		EXPECT_EQ(S.Pack.UsedBytes, Split ? 512 : 1536);
		const INT FirstBytes = Split ? 8 * 8 * 4 : 16 * 16 * 4;
		EXPECT_EQ(Data[0], Split ? 2 : 1);
		EXPECT_EQ(Data[FirstBytes - 1], Split ? 2 : 1);
		if (!Split) { EXPECT_EQ(Data[FirstBytes], 2); }
		S.DetachAll();
		S.Level = nullptr;
		Level->Services = nullptr;
	}
}
