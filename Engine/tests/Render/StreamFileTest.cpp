// The stream files: their names, where an index's file names may lead, the
// blocks of both passes with their padding, cube maps and their faces, entries
// taken from shared files, static-mesh blocks, and the index copy at the end.
#include "engine/Render/StreamFile.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/Texture.h"
#include "engine/Render/TextureStreamIndex.h"
#include "engine/Game/StartMap.h"
#include "engine/Session/URL.h"
#include "../Mesh/MeshTestArchive.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

using rendertest::Make;

namespace
{
	// A texture of 2^Bits with Levels levels, each byte telling its level and place.
	UTexture* Chain(const TCHAR* Name, INT Bits, INT Levels, BYTE Format = TEXFMT_DXT1)
	{
		UTexture* T = Make<UTexture>(Name);
		T->Format = Format;
		// Every chain carries save count 5, which is what the shared entries further down are
		// matched against: 5 is in step, 4 is stale.
		T->SaveCount = 5;
		for (INT l = 0; l < Levels; ++l)
		{
			// FMipmap takes sizes as powers of two: Bits 6 at level 2 gives B = 4, a 16x16 level.
			// Levels must not exceed Bits + 1, or B wraps round as a BYTE and the shift is out of
			// range.
			const BYTE B = static_cast<BYTE>(Bits - l);
			const INT Bytes = appTextureLevelBytes(Format, 1 << B, 1 << B);
			FMipmap& M = T->Mips(T->Mips.AddItem(FMipmap(B, B, Bytes)));
			// Level 0 holds the values 1 to 61, level 1 holds 65 to 125 and level 2 holds 129 to
			// 189. A byte thus names its level and is never mistaken for zero padding. A fifth
			// level would wrap and repeat the values of the first.
			for (INT i = 0; i < Bytes; ++i) M.Data.Bytes(i) = static_cast<BYTE>(l * 64 + i % 61 + 1);
		}
		return T;
	}

	// Joins the levels from From onwards with no padding between them, which is how a block stores
	// them: From 0 gives the full pass, From 1 the split pass of a texture with several levels.
	TArray<BYTE> Bytes(UTexture* T, INT From)
	{
		TArray<BYTE> Out;
		for (INT m = From; m < T->Mips.Num(); ++m)
			for (INT i = 0; i < T->Mips(m).Data.Bytes.Num(); ++i) Out.AddItem(T->Mips(m).Data.Bytes(i));
		return Out;
	}

	void ExpectAt(const TArray<BYTE>& File, INT At, const TArray<BYTE>& Expected)
	{
		// The length is checked first so that the loop cannot index past the file. A failed ASSERT
		// leaves only this helper; the calling test goes on.
		ASSERT_LE(At + Expected.Num(), File.Num());
		for (INT i = 0; i < Expected.Num(); ++i) ASSERT_EQ(File(At + i), Expected(i)) << "at " << At + i;
	}
}

TEST(StreamFile, NamesFollowTheMap)
{
	enginetest::StartObjectSystem();
	// The extension is global to the process, so it is put back at the end. The loop uses EXPECT
	// rather than ASSERT, so a failing row cannot skip that step.
	const FString Saved = FURL::DefaultMapExtension;
	FURL::DefaultMapExtension = TEXT(".map");
	const FString Maps = appGameDataFolder() + TEXT("Maps\\");
	// The level counts only when the name is empty: row 0 ignores Other.map, while row 6 falls
	// back to Entry.map. In these rows a name already ending in the suffix loses its folder,
	// whereas a map name with a drive or a leading slash keeps it. With neither name nor level the
	// result is empty.
	struct FCase { const TCHAR* Name; const TCHAR* Suffix; const TCHAR* Level; FString Expected; } Cases[] = {
		{TEXT("Quay"), TEXT("_tex.bin"), TEXT("Other.map"), Maps + TEXT("Quay_tex.bin")},
		{TEXT("Quay.map"), TEXT("_tex.bin"), nullptr, Maps + TEXT("Quay_tex.bin")},
		{TEXT("C:\\Build\\Maps\\Quay_tex.bin"), TEXT("_tex.bin"), nullptr, Maps + TEXT("Quay_tex.bin")},
		{TEXT("Build/Quay_sm.bin"), TEXT("_sm.bin"), nullptr, Maps + TEXT("Quay_sm.bin")},
		{TEXT("C:Quay.map"), TEXT("_tex.bin"), nullptr, FString(TEXT("C:Quay_tex.bin"))},
		{TEXT("/build/Data/Maps/Quay.map"), TEXT("_tex.bin"), nullptr, FString(TEXT("/build/Data/Maps/Quay_tex.bin"))},
		{TEXT(""), TEXT("_sm.bin"), TEXT("Entry.map"), Maps + TEXT("Entry_sm.bin")},
		{nullptr, TEXT("_tex.bin"), nullptr, FString()},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(&C - Cases);
		EXPECT_EQ(FStreamFile::GetStreamFileName(C.Name, C.Suffix, C.Level), C.Expected);
	}
	FURL::DefaultMapExtension = Saved;
}

TEST(StreamFile, IndexFileNamesStayInTheMapsFolder)
{
	const FString Maps = appGameDataFolder() + TEXT("Maps\\");
	// Only the part after the last slash, backslash or colon survives, so a name read from an
	// index cannot lead out of the folder. Unlike a map name above, D:other.bin loses its drive
	// here. When nothing usable is left, as with a bare folder or two dots, the path is empty.
	struct FCase { const TCHAR* Name; FString Expected; } Cases[] = {
		{TEXT("Dock_tex.bin"), Maps + TEXT("Dock_tex.bin")},
		{TEXT("C:\\Windows\\Dock_tex.bin"), Maps + TEXT("Dock_tex.bin")},
		{TEXT("../../home/passwd"), Maps + TEXT("passwd")},
		{TEXT("D:other.bin"), Maps + TEXT("other.bin")},
		{TEXT(".."), FString()},
		{TEXT("Maps\\"), FString()},
		{TEXT(""), FString()},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(&C - Cases);
		EXPECT_EQ(FStreamFile::PathOfIndexFile(FString(C.Name)), C.Expected);
	}
}

TEST(StreamFile, TextureFileRoundTrips)
{
	enginetest::StartObjectSystem();
	UTexture* Wall = Chain(TEXT("StreamWall"), 6, 3);
	// One 8x8 level of four bytes a texel, 256 bytes in all. With no smaller level to fall back
	// on, the split pass has to repeat it.
	UTexture* Sign = Chain(TEXT("StreamSign"), 3, 1, TEXFMT_RGBA8);
	UCubemap* Sky = Make<UCubemap>(TEXT("StreamSky"));
	for (INT f = 0; f < UCubemap::NUM_FACES; ++f) Sky->Faces[f] = Chain(*FString::Printf(TEXT("StreamSkyFace%d"), f), 3, 2);
	// A face whose second level skips a step keeps its first level only.
	Sky->Faces[2]->Mips(1) = FMipmap(1, 1, appTextureLevelBytes(TEXFMT_DXT1, 2, 2));
	TArray<UTexture*> List;
	List.AddItem(Wall);
	List.AddItem(Sign);
	List.AddItem(Sky);
	// This face is also part of Sky, so it is listed twice over: once through the cube map and
	// once by itself.
	List.AddItem(Sky->Faces[0]);
	// The expected bytes are taken before the write, because the writer may shorten the chains of
	// the objects it is given, as it does with the third face of the cube map.
	const TArray<BYTE> WallFull = Bytes(Wall, 0), WallSplit = Bytes(Wall, 1), SignBytes = Bytes(Sign, 0);

	TArray<BYTE> File;
	FTextureStreamIndex Index;
	{
		meshtest::FWriter W(File, FStreamFile::ARCHIVE_VERSION);
		TArray<FString> SharedNames;
		// The empty name is skipped and takes no slot: the finished list holds the file's own name
		// at 0 and Common_tex.bin at 1. The file's own name is also cut down from its full path.
		SharedNames.AddItem(FString());
		SharedNames.AddItem(FString(TEXT("Common_tex.bin")));
		appWriteTextureStreamFile(W, List, TArray<FSharedStreamIndex>(), SharedNames, FString(TEXT("C:\\Maps\\Quay_tex.bin")), Index, 0);
	}
	ASSERT_EQ(Index.Entries.Num(), 4);
	const FStreamEntry& W = Index.Entries(0);
	EXPECT_EQ(W.Offset, 0);
	// 2048 + 512 + 128 bytes of levels, padded.
	EXPECT_EQ(W.Size, 3072);
	EXPECT_EQ(W.EndMark, -1);
	ExpectAt(File, W.Offset, WallFull);
	ExpectAt(File, W.SplitOffset, WallSplit);
	// Without the first level 512 + 128 = 640 bytes remain, which is no multiple of 512, so the
	// split block needs padding of its own.
	EXPECT_EQ(W.SplitSize % 512, 0);
	EXPECT_EQ(W.SaveCount, 5);
	// One level: the same bytes in both passes; RGBA8 marks the ends of its blocks.
	const FStreamEntry& S = Index.Entries(1);
	EXPECT_EQ(S.Offset % 512, 0);
	ExpectAt(File, S.Offset, SignBytes);
	ExpectAt(File, S.SplitOffset, SignBytes);
	EXPECT_EQ(S.EndMark, S.Offset + S.Size);
	EXPECT_EQ(S.SplitEndMark, S.SplitOffset + S.SplitSize);
	// The cube map's faces lie at multiples of 128 inside its block; the listed face has no block.
	const FStreamEntry& C = Index.Entries(2);
	// A face has an 8x8 and a 4x4 DXT1 level, 32 + 8 = 40 bytes, and is padded to 128; face 3
	// therefore starts 384 bytes into the block. Bytes runs after the write here, so the third
	// face is compared with its shortened chain.
	for (INT f = 0; f < UCubemap::NUM_FACES; ++f)
	{
		SCOPED_TRACE(f);
		ExpectAt(File, C.Offset + f * 128, Bytes(Sky->Faces[f], 0));
	}
	// The write itself dropped the level from the object in memory, not just from the file; the
	// other faces keep both levels.
	EXPECT_EQ(Sky->Faces[2]->Mips.Num(), 1);
	EXPECT_EQ(Sky->Faces[1]->Mips.Num(), 2);
	EXPECT_EQ(Index.Entries(3).Size, 0);
	EXPECT_EQ(Index.Entries(3).SplitSize, 0);
	EXPECT_EQ(Index.Entries(3).Name, FString(TEXT("StreamSkyFace0")));
	ASSERT_EQ(Index.FileNames.Num(), 2);
	EXPECT_EQ(Index.FileNames(0), FString(TEXT("Quay_tex.bin")));
	EXPECT_EQ(Index.FileNames(1), FString(TEXT("Common_tex.bin")));
	EXPECT_EQ(Index.Objects.FindValue(FName(TEXT("StreamWall"))), Wall);

	// The index copy follows the last block.
	INT End = 0;
	// The end is sought over both passes of every entry, so the test does not depend on the order
	// in which the blocks were laid out.
	for (INT i = 0; i < Index.Entries.Num(); ++i)
		End = std::max(End, std::max(Index.Entries(i).Offset + Index.Entries(i).Size, Index.Entries(i).SplitOffset + Index.Entries(i).SplitSize));
	// The reader starts at byte 0, so the index copy is moved into an array of its own.
	TArray<BYTE> Tail;
	for (INT i = End; i < File.Num(); ++i) Tail.AddItem(File(i));
	FTextureStreamIndex Read;
	meshtest::FReader R(Tail, FStreamFile::ARCHIVE_VERSION);
	Read.Serialize(R);
	ASSERT_FALSE(R.IsError());
	ASSERT_EQ(Read.Entries.Num(), 4);
	for (INT i = 0; i < 4; ++i)
	{
		SCOPED_TRACE(i);
		const FStreamEntry& A = Index.Entries(i);
		const FStreamEntry& B = Read.Entries(i);
		EXPECT_EQ(A.Name, B.Name);
		EXPECT_EQ(A.Offset, B.Offset);
		EXPECT_EQ(A.Size, B.Size);
		EXPECT_EQ(A.SplitOffset, B.SplitOffset);
		EXPECT_EQ(A.SplitSize, B.SplitSize);
		EXPECT_EQ(A.EndMark, B.EndMark);
		// Offsets count from the start of the stream file, hence the size of File and not of Tail.
		// The second argument picks the pass, 0 for full and 1 for split. The listed face must
		// pass too, so its empty ranges still need valid offsets.
		EXPECT_TRUE(B.FitsFile(File.Num(), 0));
		EXPECT_TRUE(B.FitsFile(File.Num(), 1));
	}
	EXPECT_EQ(Read.FileNames.Num(), 2);
}

TEST(StreamFile, SharedEntriesComeFromTheFirstFileInStep)
{
	enginetest::StartObjectSystem();
	UTexture* Rock = Chain(TEXT("SharedRock"), 4, 2);
	UTexture* Moss = Chain(TEXT("SharedMoss"), 4, 1);
	FTextureStreamIndex Stale, Fresh, Later;
	FStreamEntry E;
	E.Name = TEXT("SharedRock");
	E.Offset = 4096;
	E.Size = 1024;
	// Chain gave the texture save count 5, so this entry is out of step and must be passed over
	// although its name matches.
	E.SaveCount = 4;
	Stale.Entries.AddItem(E);
	E.SaveCount = 5;
	E.Offset = 8192;
	Fresh.Entries.AddItem(E);
	E.Offset = 16384;
	Later.Entries.AddItem(E);
	TArray<FSharedStreamIndex> Shared;
	Shared.AddItem(FSharedStreamIndex{FString(TEXT("a")), &Stale});
	Shared.AddItem(FSharedStreamIndex{FString(TEXT("b")), &Fresh});
	Shared.AddItem(FSharedStreamIndex{FString(TEXT("c")), &Later});
	TArray<UTexture*> List;
	List.AddItem(Rock);
	List.AddItem(Moss);
	TArray<BYTE> File;
	FTextureStreamIndex Index;
	{
		meshtest::FWriter W(File, FStreamFile::ARCHIVE_VERSION);
		appWriteTextureStreamFile(W, List, Shared, TArray<FString>(), FString(TEXT("Quay_tex.bin")), Index, 0);
	}
	ASSERT_EQ(Index.Entries.Num(), 2);
	// File index 0 means the file being written, so the shared file at place 1 in the list becomes
	// 2. The stale file before it still counts. The third file matches as well but comes too late.
	EXPECT_EQ(Index.Entries(0).FileIndex, 2);
	EXPECT_EQ(Index.Entries(0).Offset, 8192);
	// Only the unshared texture has blocks here: full pass at 0, split pass right after.
	EXPECT_EQ(Index.Entries(1).FileIndex, 0);
	// The single 16x16 DXT1 level takes 128 bytes, padded to 512, so the split copy of the same
	// level starts at 512.
	EXPECT_EQ(Index.Entries(1).Offset, 0);
	EXPECT_EQ(Index.Entries(1).SplitOffset, 512);
}

TEST(StreamFile, StaticMeshBlocks)
{
	// A missing secondary buffer is passed as null and an empty one as an array without items;
	// both must store a count of 0.
	struct FCase { const char* What; INT Primary; INT Secondary; UBOOL HasSecondary; } Cases[] = {
		{"both buffers", 40, 12, 1},
		{"no secondary", 40, 0, 0},
		{"empty primary", 0, 0, 0},
		{"empty secondary", 16, 0, 1},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		TArray<BYTE> Primary, Secondary;
		for (INT i = 0; i < C.Primary; ++i) Primary.AddItem(static_cast<BYTE>(i + 1));
		for (INT i = 0; i < C.Secondary; ++i) Secondary.AddItem(static_cast<BYTE>(200 + i));
		TArray<BYTE> File;
		meshtest::FWriter W(File, FStreamFile::ARCHIVE_VERSION);
		appWriteStaticMeshBlock(W, Primary, C.HasSecondary ? &Secondary : nullptr);
		// The block writer's output is padded in a separate step: 8 bytes of counts + 40 + 12 = 60
		// bytes grow to 512.
		FStreamFile::Pad(W, FStreamFile::BLOCK_ALIGN);
		ASSERT_EQ(File.Num(), 512);
		// The counts are stored low byte first; two bytes are enough to compare here because the
		// counts stay far below 65536.
		EXPECT_EQ(File(0) | File(1) << 8, C.Primary);
		EXPECT_EQ(File(4) | File(5) << 8, C.Secondary);
		ExpectAt(File, 8, Primary);
		ExpectAt(File, 8 + C.Primary, Secondary);
		// The data bytes start at 1 and 200 and never reach zero, so a zero here shows that the
		// padding begins right behind the last buffer.
		EXPECT_EQ(File(8 + C.Primary + C.Secondary), 0);
	}
}
