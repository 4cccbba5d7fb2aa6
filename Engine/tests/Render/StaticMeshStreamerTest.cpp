// The static-mesh streamer over the shared core: a mesh's block reaches its
// two buffers as ranges, a release empties them and frees the block, and a
// block whose counts do not fit is refused without being kept.
#include "engine/Render/ObjectStreamer.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/StaticMeshStreamIndex.h"
#include "engine/Render/StreamFile.h"
#include "engine/Game/StartMap.h"
#include "../Mesh/MeshTestArchive.h"
#include "FakeStreams.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using rendertest::Make;
using namespace streamtest;

namespace
{
	struct FMeshes
	{
		FFakeFiles Files;
		FFakeStream Factory{&Files};
		FStaticMeshStreamIndex Index;
		TArray<UStaticMesh*> All;
		TArray<BYTE> File;

		// One mesh per count of vertices; colours (one per vertex) where asked.
		FMeshes(const TCHAR* Prefix, std::initializer_list<std::pair<INT, UBOOL>> Shapes)
		{
			enginetest::StartObjectSystem();
			for (const auto& Shape : Shapes)
			{
				UStaticMesh* M = Make<UStaticMesh>(*FString::Printf(TEXT("%s%d"), Prefix, All.Num()));
				for (INT v = 0; v < Shape.first; ++v)
				{
					FStaticMeshVertex& V = M->VertexStream.Vertices(M->VertexStream.Vertices.Add());
					V.Position = FVector(static_cast<FLOAT>(All.Num()), static_cast<FLOAT>(v), 0.f);
				}
				if (Shape.second)
				{
					M->ColorStream = new FRawColorStream;
					for (INT v = 0; v < Shape.first; ++v) M->ColorStream->Colors.AddItem(FColor(static_cast<BYTE>(v), 1, 2, 3));
				}
				All.AddItem(M);
			}
			{
				meshtest::FWriter W(File, FStreamFile::ARCHIVE_VERSION);
				appWriteStaticMeshStreamFile(W, All, TArray<FSharedStreamIndex>(), TArray<FString>(), FString(TEXT("Meshes_sm.bin")), Index);
			}
			const FString Path = appGameDataFolder() + TEXT("Maps\\Meshes_sm.bin");
			Files.Files[std::u16string(*Path)] = std::string(reinterpret_cast<const char*>(&File(0)), static_cast<size_t>(File.Num()));
		}
	};
}

TEST(StaticMeshStreamFile, BlocksHoldBothBuffersPaddedTo512)
{
	FMeshes Set(TEXT("SmFile"), {{3, 1}, {2, 0}, {0, 0}});
	struct FCase { INT Offset; INT Size; INT Primary; INT Secondary; } const Cases[] = {
		{0, 512, 3 * 28, 3 * 4},
		{512, 512, 2 * 28, 0},
		// No vertices at all: still an 8-byte header in a block of its own.
		{1024, 512, 0, 0},
	};
	for (INT i = 0; i < 3; ++i)
	{
		SCOPED_TRACE(i);
		const FStreamEntry* E = Set.Index.GetStreamEntry(Set.All(i));
		ASSERT_NE(E, nullptr);
		EXPECT_EQ(E->Offset, Cases[i].Offset);
		EXPECT_EQ(E->Size, Cases[i].Size);
		EXPECT_EQ(E->SaveCount, Set.All(i)->Revision);
		EXPECT_EQ(E->SplitOffset, 0);
		EXPECT_EQ(E->SplitSize, 0);
		INT Sizes[2];
		std::memcpy(Sizes, &Set.File(E->Offset), 8);
		EXPECT_EQ(Sizes[0], Cases[i].Primary);
		EXPECT_EQ(Sizes[1], Cases[i].Secondary);
		if (Cases[i].Primary)
		{
			EXPECT_EQ(std::memcmp(&Set.File(E->Offset + 8), &Set.All(i)->VertexStream.Vertices(0), static_cast<size_t>(Cases[i].Primary)), 0);
		}
	}
	// The index copy follows the last block.
	EXPECT_GT(Set.File.Num(), 1536);
	EXPECT_EQ(Set.Index.FileNames(0), FString(TEXT("Meshes_sm.bin")));
}

TEST(StaticMeshStreamer, BlocksReachTheBuffersAndReleasesEmptyThem)
{
	FMeshes Set(TEXT("SmStream"), {{3, 1}, {2, 0}});
	FStaticMeshStreamer S;
	EXPECT_EQ(S.MaxPendingReads, 3);
	S.SetBudget(16, &Set.Factory);
	ASSERT_EQ(S.Open(Set.Index), 1);
	// The mesh streamer keeps 50 KB of slack, not the texture streamer's 100.
	EXPECT_EQ(S.Pack.TotalSize, (16 + 50) * 1024);
	S.Request(Set.All);
	EXPECT_FALSE(S.Update(Set.Index));
	ASSERT_EQ(S.Resident.Num(), 2);
	for (INT i = 0; i < 2; ++i)
	{
		SCOPED_TRACE(i);
		UStaticMesh* M = Set.All(i);
		BYTE* Block = static_cast<BYTE*>(M->StreamedData);
		ASSERT_NE(Block, nullptr);
		EXPECT_TRUE(M->Resident);
		EXPECT_EQ(M->VertexStream.StreamedData, Block + 8);
		EXPECT_EQ(M->VertexStream.StreamedBytes, M->VertexStream.Vertices.Num() * 28);
	}
	// The mesh with colours has them right after its vertices; the other has none to point at.
	EXPECT_EQ(Set.All(0)->ColorStream->ExternalData, static_cast<BYTE*>(Set.All(0)->StreamedData) + 8 + 3 * 28);
	EXPECT_EQ(Set.All(0)->ColorStream->ExternalSize, 12u);

	S.Unrequest(Set.All);
	S.Update(Set.Index);
	EXPECT_EQ(S.Resident.Num(), 0);
	EXPECT_EQ(S.Pack.UsedBytes, 0);
	for (INT i = 0; i < 2; ++i)
	{
		EXPECT_EQ(Set.All(i)->StreamedData, nullptr);
		EXPECT_EQ(Set.All(i)->VertexStream.StreamedData, nullptr);
		EXPECT_FALSE(Set.All(i)->Resident);
	}
	EXPECT_EQ(Set.All(0)->ColorStream->ExternalData, nullptr);
	EXPECT_EQ(Set.All(0)->ColorStream->ExternalSize, 0u);
}

TEST(StaticMeshStreamer, ABlockWhoseCountsDoNotFitIsFreed)
{
	FMeshes Set(TEXT("SmBad"), {{3, 0}});
	// The stored primary size claims more than the block holds.
	INT Huge = 0x7FFFFFF0;
	std::string& Bytes = Set.Files.Files.begin()->second;
	std::memcpy(&Bytes[0], &Huge, 4);
	FStaticMeshStreamer S;
	S.SetBudget(16, &Set.Factory);
	ASSERT_EQ(S.Open(Set.Index), 1);
	S.Request(Set.All);
	EXPECT_FALSE(S.Update(Set.Index));
	EXPECT_EQ(S.Resident.Num(), 0);
	EXPECT_EQ(S.NumReadFailures, 1);
	EXPECT_EQ(S.Pack.UsedBytes, 0);
	EXPECT_EQ(Set.All(0)->StreamedData, nullptr);
}

TEST(StaticMeshStreamer, ZoneTicksRequestAndGiveBack)
{
	FMeshes Set(TEXT("SmZone"), {{1, 0}, {1, 0}});
	FStaticMeshStreamer S;
	S.bFirstFill = 0;
	S.SetBudget(16, &Set.Factory);
	ASSERT_EQ(S.Open(Set.Index), 1);
	INT Asked = 0;
	// Zone z needs mesh z alone.
	auto Needed = [&](const TArray<INT>& Zones) {
		++Asked;
		TArray<UStaticMesh*> List;
		for (INT i = 0; i < Zones.Num(); ++i)
			if (Zones(i) >= 0 && Zones(i) < 2) List.AddUniqueItem(Set.All(Zones(i)));
		return List;
	};
	// A read issued in one update completes in the next.
	auto Settle = [&] { for (INT Frame = 0; Frame < 3; ++Frame) S.Update(Set.Index); };
	// Two reports of one zone are one zone.
	S.AddViewZone(0, 0);
	S.AddViewZone(0, 0);
	S.Tick(-1, Set.All, Needed);
	EXPECT_EQ(Asked, 1);
	Settle();
	EXPECT_TRUE(S.Resident.ContainsItem(Set.All(0)));
	// The same zone set again changes nothing.
	S.Tick(0, Set.All, Needed);
	EXPECT_EQ(Asked, 1);
	// Both zones reported in one frame: both meshes are needed.
	S.AddViewZone(0, 0);
	S.AddViewZone(1, 0);
	S.Tick(-1, Set.All, Needed);
	Settle();
	EXPECT_EQ(S.Resident.Num(), 2);
	S.Tick(1, Set.All, Needed);
	Settle();
	EXPECT_FALSE(S.Resident.ContainsItem(Set.All(0)));
	EXPECT_TRUE(S.Resident.ContainsItem(Set.All(1)));
	// Outside zone-driven mode only the level-wide requests act.
	EXPECT_TRUE(S.SetZoneStreaming(1));
	S.bReloadAll = 1;
	S.Tick(0, Set.All, Needed);
	Settle();
	EXPECT_EQ(S.Resident.Num(), 2);
	S.bReleaseAll = 1;
	S.Tick(0, Set.All, Needed);
	Settle();
	EXPECT_EQ(S.Resident.Num(), 0);
	EXPECT_EQ(S.Pack.UsedBytes, 0);
}

TEST(StaticMeshStreamFile, SharedFilesAreFoundByTheirIndexCopy)
{
	FMeshes Shared(TEXT("SmShared"), {{3, 1}, {5, 0}});
	FObjectStreamIndex Found;
	ASSERT_TRUE(FStreamFile::LoadIndex(&Shared.File(0), Shared.File.Num(), Found));
	ASSERT_EQ(Found.Entries.Num(), 2);
	EXPECT_EQ(Found.Entries(1).Offset, 512);
	EXPECT_EQ(Found.FileNames(0), FString(TEXT("Meshes_sm.bin")));

	// The first mesh is in step with the shared file, the second was saved since.
	Shared.All(1)->Revision += 1;
	TArray<FSharedStreamIndex> List;
	List.AddItem(FSharedStreamIndex{FString(TEXT("Other_sm.bin")), &Found});
	TArray<FString> Names;
	Names.AddItem(FString(TEXT("Other")));
	TArray<BYTE> File;
	FStaticMeshStreamIndex Index;
	{
		meshtest::FWriter W(File, FStreamFile::ARCHIVE_VERSION);
		appWriteStaticMeshStreamFile(W, Shared.All, List, Names, FString(TEXT("Here_sm.bin")), Index);
	}
	const FStreamEntry* Taken = Index.GetStreamEntry(Shared.All(0));
	const FStreamEntry* Written = Index.GetStreamEntry(Shared.All(1));
	ASSERT_TRUE(Taken && Written);
	EXPECT_EQ(Taken->FileIndex, 1);
	EXPECT_EQ(Taken->Offset, 0);
	EXPECT_EQ(Written->FileIndex, 0);
	// Only the mesh out of step has a block here, at the start of the file.
	EXPECT_EQ(Written->Offset, 0);
	EXPECT_EQ(Written->SaveCount, Shared.All(1)->Revision);
	ASSERT_EQ(Index.FileNames.Num(), 2);
	EXPECT_EQ(Index.FileNames(1), FString(TEXT("Other")));
	FObjectStreamIndex Again;
	ASSERT_TRUE(FStreamFile::LoadIndex(&File(0), File.Num(), Again));
	EXPECT_EQ(Again.Entries.Num(), 2);
}

TEST(StaticMeshStreamFile, DamagedFilesHoldNoIndex)
{
	FMeshes Set(TEXT("SmDamaged"), {{3, 1}});
	struct FCase { const char* What; INT Keep; INT Poke; INT Value; } const Cases[] = {
		{"nothing at all", 0, -1, 0},
		{"cut inside the index", -6, -1, 0},
		{"an entry count past the end", -1, 512 + 4, 0x7FFFFFF},
		{"a version from the future", -1, 512, 99},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		TArray<BYTE> File = Set.File;
		if (C.Keep == 0) File.Empty();
		else if (C.Keep < 0 && C.Keep != -1) File.Remove(File.Num() + C.Keep, -C.Keep);
		if (C.Poke >= 0) std::memcpy(&File(C.Poke), &C.Value, 4);
		FObjectStreamIndex Index;
		Index.FileNames.AddItem(FString(TEXT("kept?")));
		EXPECT_FALSE(FStreamFile::LoadIndex(File.Num() ? &File(0) : nullptr, File.Num(), Index));
		EXPECT_EQ(Index.Entries.Num(), 0);
		EXPECT_EQ(Index.FileNames.Num(), 0);
	}
}
