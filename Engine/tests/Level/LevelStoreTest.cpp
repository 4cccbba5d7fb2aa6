// The level's stored form: version gates, the save-game extras and refusal of damaged records.
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/SaveGameMode.h"
#include "engine/Render/StaticMeshStreamIndex.h"
#include "engine/Render/Streamer.h"
#include "engine/Render/TextureStreamer.h"
#include "engine/Render/TextureStreamIndex.h"
#include "engine/World/Model.h"
#include "engine/World/Polys.h"
#include "../World/WorldTestSupport.h"
#include "ReferenceArchives.h"

#include <gtest/gtest.h>
#include <utility>

using namespace worldtest;
using coretest::FRefReader;
using coretest::FRefTable;
using coretest::FRefWriter;

namespace
{
	using FStored = coretest::FRefStored;

	void SaveLevel(ULevel* Level, FStored& Out, INT Version)
	{
		FRefWriter W(Out.Bytes, Out.Table);
		// The version has to be set before Serialize, whose gates depend on it. Object references
		// go through Out.Table, so loading with the same table gives back the very same objects.
		W.LicenseeVersion = Version;
		Level->Serialize(W);
	}

	UBOOL LoadLevel(ULevel* Level, FStored& In, INT Version)
	{
		FRefReader R(In.Bytes, In.Table);
		R.LicenseeVersion = Version;
		Level->Serialize(R);
		// A damaged record shows up as the reader's error state, which makes this the refusal the
		// tests look for.
		return !R.IsError();
	}

	// Gives each stored field a value that a fresh level lacks. The two list entries account for
	// the 1 + 8 bytes expected in the version test. The caller deletes the level.
	ULevel* FilledLevel()
	{
		ULevel* Level = NewObject<ULevel>();
		Level->TimeSeconds = 12.5;
		Level->URL.Map = TEXT("Harbour");
		Level->URL.Op.AddItem(FString(TEXT("Game=Coop")));
		Level->URL.Port = 7777;
		Level->TravelData.Set(FString(TEXT("Player1")), FString(TEXT("Health=80")));
		Level->LevelIntList.AddItem(5);
		Level->LevelIntList.AddItem(-9);
		Level->PhysicsData = NewObject<UModel>();
		Level->Model = NewObject<UModel>();
		return Level;
	}
}

TEST(LevelStore, VersionGatesDecideWhatIsStored)
{
	struct FCase { INT Version; UBOOL Flags; UBOOL Physics; UBOOL IntList; };
	// Versions sit on both sides of each gate: 60 and 61, 64 and 65, 74 and 75. At 75 all three
	// are stored, so the size is the base plus 8 + 1 + 9 = 18 bytes.
	const FCase Cases[] = {
		{60, 0, 0, 0}, {61, 1, 0, 0}, {64, 1, 0, 0}, {65, 1, 1, 0}, {74, 1, 1, 0}, {75, 1, 1, 1}, {124, 1, 1, 1},
	};
	ULevel* Level = FilledLevel();
	FStored Base;
	// The size at version 60 is measured, not written down, so the test counts only what each gate
	// adds.
	SaveLevel(Level, Base, 60);
	for (const FCase& C : Cases)
	{
		FStored S;
		SaveLevel(Level, S, C.Version);
		// Streaming flags: 8 bytes; physics data: one compact reference; the list: a count and two ints.
		const INT Expected = Base.Bytes.Num() + (C.Flags ? 8 : 0) + (C.Physics ? 1 : 0) + (C.IntList ? 1 + 8 : 0);
		EXPECT_EQ(Expected, S.Bytes.Num()) << C.Version;

		ULevel* Back = NewObject<ULevel>();
		ASSERT_TRUE(LoadLevel(Back, S, C.Version)) << C.Version;
		// Pointers can be compared because both ends share S.Table. Below the gate the field is
		// not read and keeps a new level's null.
		EXPECT_EQ(C.Physics ? Level->PhysicsData : nullptr, Back->PhysicsData) << C.Version;
		EXPECT_EQ(C.IntList ? 2 : 0, Back->LevelIntList.Num()) << C.Version;
		EXPECT_EQ(Level->Model, Back->Model);
		EXPECT_DOUBLE_EQ(12.5, Back->TimeSeconds);
		EXPECT_EQ(FString(TEXT("Harbour")), Back->URL.Map);
		EXPECT_EQ(7777, Back->URL.Port);
		ASSERT_EQ(1, Back->URL.Op.Num());
		const FString* Travel = Back->TravelData.Find(FString(TEXT("Player1")));
		ASSERT_NE(nullptr, Travel);
		EXPECT_EQ(FString(TEXT("Health=80")), *Travel);
		DeleteObject(Back);
	}
	DeleteObject(Level);
}

TEST(LevelStore, SaveGamesCarryNodeStatesFrameCounterAndBookkeeping)
{
	ULevel* Level = FilledLevel();
	Level->Model->Nodes.AddZeroed(3);
	Level->Model->Nodes(1).RunTimeWord = 0xABCD;
	// Needs more than 32 bits: cut to 32 it would come back as 0x23456789.
	Level->SavedFrameCounter = 0x123456789LL;
	Level->SaveGameInts[2] = 77;
	FStored S;
	// A process-wide switch that changes the stored form, so it must be on for both the save and
	// the load.
	GSaveGameSerialize = 1;
	SaveLevel(Level, S, 124);
	// Loading goes back into the same level, so the values are wiped first; otherwise the checks
	// would pass without anything being read.
	Level->Model->Nodes(1).RunTimeWord = 0;
	Level->SavedFrameCounter = 0;
	Level->SaveGameInts[2] = 0;
	const UBOOL Loaded = LoadLevel(Level, S, 124);
	// Switched off before the ASSERT, which returns from the test on failure and would leave it on
	// for later tests.
	GSaveGameSerialize = 0;
	ASSERT_TRUE(Loaded);
	EXPECT_EQ(0xABCDu, Level->Model->Nodes(1).RunTimeWord);
	EXPECT_EQ(0x123456789LL, Level->SavedFrameCounter);
	EXPECT_EQ(77, Level->SaveGameInts[2]);
	EXPECT_GT(S.Bytes.Num(), ULevel::RENDERER_STATE_BYTES);
	DeleteObject(Level);
}

TEST(LevelStore, DamagedRecordsAreRefused)
{
	ULevel* Level = FilledLevel();
	FStored S;
	SaveLevel(Level, S, 124);
	// Every cut of the stored form is refused.
	for (INT Cut = 0; Cut < S.Bytes.Num(); Cut += 3)
	{
		// Keeps the first Cut bytes, so lengths 0, 3, 6 and so on are tried, each at least one
		// byte short of the whole.
		FStored Short = S;
		Short.Bytes.Remove(Cut, S.Bytes.Num() - Cut);
		// A new level for each cut, so nothing half-read carries over to the next.
		ULevel* Back = NewObject<ULevel>();
		EXPECT_FALSE(LoadLevel(Back, Short, 124)) << Cut;
		DeleteObject(Back);
	}
	DeleteObject(Level);
}

TEST(LevelStore, BadActorCountsAreRefused)
{
	struct FCase { INT Count; INT Capacity; };
	// A count of 268435456 with only four bytes behind it, a negative count, and a count above its
	// own capacity.
	const FCase Cases[] = { {1 << 28, 1 << 28}, {-1, 0}, {3, 2} };
	for (const FCase& C : Cases)
	{
		FStored S;
		{
			FRefWriter W(S.Bytes, S.Table);
			INT Count = C.Count, Capacity = C.Capacity;
			W << Count << Capacity;
			// Four bytes follow the header, enough for three one-byte references, so the case of 3
			// in a capacity of 2 is not refused merely for running out of data.
			for (INT i = 0; i < 4; ++i) { BYTE Zero = 0; W << Zero; }
		}
		TArray<AActor*> List;
		FRefReader R(S.Bytes, S.Table);
		EXPECT_FALSE(ULevelBase::SerializeActorList(R, List)) << C.Count;
		// A refused list must also be left empty, with no entries from a partial read.
		EXPECT_EQ(0, List.Num());
	}
}

// A map whose information holds streamers carries the global indexes it
// streams from: the texture index here, the static-mesh index not at all.
TEST(LevelStore, AStreamingLevelCarriesItsStreamIndex)
{
	ULevel* Level = FilledLevel();
	ALevelInfo* Info = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), GTransientPackage, NAME_None));
	Level->Actors.AddItem(Info);
	UStreamer* Holder = static_cast<UStreamer*>(UObject::ConstructObject(UStreamer::StaticClass(), GTransientPackage, NAME_None));
	// Only the texture streamer is set. The test never touches the level's two streaming flags;
	// saving has to work them out as 1 and 0 from this object.
	Holder->TextureStreamer = static_cast<UTextureStreamer*>(UObject::ConstructObject(UTextureStreamer::StaticClass(), GTransientPackage, NAME_None));
	Info->Streamers = Holder;

	FObjectStreamIndex& Index = GetTextureStreamIndex();
	// The index is global to the process, so it is emptied here, again before loading, and at the
	// end for later tests.
	Index.Empty();
	// A reference into Entries: adding another entry while it is in use could move the array and
	// leave it dangling.
	FStreamEntry& Wall = Index.Entries(Index.Entries.Add());
	Wall.Name = TEXT("HarbourWall");
	Wall.Offset = 1024;
	Wall.Size = 2048;
	Wall.SplitOffset = 3072;
	Wall.SplitSize = 512;
	Index.FileNames.AddItem(FString(TEXT("Harbour_tex.bin")));
	// Two zones with only the second filled, to show that an empty zone keeps its place when read
	// back.
	Index.ZoneNames.Add(2);
	Index.ZoneNames(1).AddItem(FName(TEXT("HarbourWall")));
	// The map is rebuilt once the entry has its name, since Find looks entries up by name.
	Index.RebuildEntryMap();
	FStored S;
	SaveLevel(Level, S, 124);
	EXPECT_EQ(Level->bTextureStreaming, 1);
	EXPECT_EQ(Level->bStaticMeshStreaming, 0);

	// Both indexes are cleared so that whatever is found after loading can only have come from S.
	Index.Empty();
	GetStaticMeshStreamIndex().Empty();
	ULevel* Back = NewObject<ULevel>();
	ASSERT_TRUE(LoadLevel(Back, S, 124));
	EXPECT_EQ(Back->bTextureStreaming, 1);
	EXPECT_EQ(Back->bStaticMeshStreaming, 0);
	const FStreamEntry* Read = Index.Find(FName(TEXT("HarbourWall")));
	ASSERT_NE(Read, nullptr);
	EXPECT_EQ(Read->Offset, 1024);
	EXPECT_EQ(Read->Size, 2048);
	EXPECT_EQ(Read->SplitOffset, 3072);
	EXPECT_EQ(Read->SplitSize, 512);
	ASSERT_EQ(Index.FileNames.Num(), 1);
	EXPECT_EQ(Index.FileNames(0), FString(TEXT("Harbour_tex.bin")));
	ASSERT_EQ(Index.ZoneNames.Num(), 2);
	EXPECT_EQ(Index.ZoneNames(0).Num(), 0);
	ASSERT_EQ(Index.ZoneNames(1).Num(), 1);
	EXPECT_EQ(Index.ZoneNames(1)(0), FName(TEXT("HarbourWall")));
	EXPECT_EQ(GetStaticMeshStreamIndex().Entries.Num(), 0);
	// The level record ends where the index does: the fields after it read back too.
	EXPECT_EQ(Back->LevelIntList.Num(), 2);

	// Cut short in the fields after the index or inside it: refused, and no crash.
	for (INT Keep : {S.Bytes.Num() - 20, S.Bytes.Num() - 50, S.Bytes.Num() - 80})
	{
		FStored Cut = S;
		Cut.Bytes.Remove(Keep, Cut.Bytes.Num() - Keep);
		ULevel* Damaged = NewObject<ULevel>();
		EXPECT_FALSE(LoadLevel(Damaged, Cut, 124)) << Keep;
		DeleteObject(Damaged);
	}
	Index.Empty();
	// Both levels list the same Info object, as the reference resolves to the original. The lists
	// are emptied so that neither level still names it when deleted.
	Level->Actors.Empty();
	Back->Actors.Empty();
	DeleteObject(Back);
	DeleteObject(Level);
}

TEST(LevelStore, ShrinkingTheModelLeavesNoSlackInItsArrays)
{
	ULevel* Level = FilledLevel();
	UModel* Model = Level->Model;
	UPolys* Polys = NewObject<UPolys>();
	Model->Polygons = Polys;
	auto Slack = [](auto& Array, INT Count) {
		// Reserves 16 slots and fills fewer, so an array that ShrinkModel missed would report a
		// Max of 16 instead of its count.
		Array.Empty(16);
		Array.AddZeroed(Count);
	};
	Slack(Model->Vectors, 3);
	Slack(Model->Points, 4);
	Slack(Model->Vertices, 5);
	Slack(Model->Nodes, 6);
	Slack(Model->Surfaces, 2);
	Slack(Polys->List, 1);
	Slack(Model->Bounds, 7);
	// The empty array still holds its reservation, so shrinking must bring Max down to 0.
	Slack(Model->HullIndices, 0);
	Level->ShrinkModel();
	const std::pair<INT, INT> Sizes[] = {
		{Model->Vectors.Num(), Model->Vectors.Max()}, {Model->Points.Num(), Model->Points.Max()},
		{Model->Vertices.Num(), Model->Vertices.Max()}, {Model->Nodes.Num(), Model->Nodes.Max()},
		{Model->Surfaces.Num(), Model->Surfaces.Max()}, {Polys->List.Num(), Polys->List.Max()},
		{Model->Bounds.Num(), Model->Bounds.Max()}, {Model->HullIndices.Num(), Model->HullIndices.Max()},
	};
	// Same order as the pairs in Sizes; a failure prints the index of the array at fault.
	const INT Counts[] = {3, 4, 5, 6, 2, 1, 7, 0};
	for (INT i = 0; i < 8; ++i)
	{
		EXPECT_EQ(Sizes[i].first, Counts[i]) << i;
		EXPECT_EQ(Sizes[i].second, Counts[i]) << i;
	}
	// A level without a model has nothing to shrink.
	Level->Model = nullptr;
	// There is nothing to compare here: the check is that the call returns with a null model.
	Level->ShrinkModel();
	Level->Model = Model;
	// Detached first, so the model does not point at a deleted polygon list while it is being
	// deleted itself.
	Model->Polygons = nullptr;
	DeleteObject(Polys);
	DeleteObject(Level->PhysicsData);
	DeleteObject(Model);
	DeleteObject(Level);
}
