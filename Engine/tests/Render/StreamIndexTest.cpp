// The stream indexes: entries by version, file names, the name map
// with one key per name, the zone lists from version 6 on, save games keeping
// the streamer's bindings, and damaged tables refused.
#include "engine/Render/StaticMeshStreamIndex.h"
#include "engine/Render/TextureStreamIndex.h"
#include "engine/Render/RenderGlobals.h"
#include "engine/Mesh/StaticMesh.h"
#include "../Mesh/MeshTestArchive.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	FStreamEntry Entry(const TCHAR* Name, INT Offset)
	{
		FStreamEntry E;
		E.Name = Name;
		E.Offset = Offset;
		// The save count, file index, end marks and split fields all differ from one another, so a
		// field read in the wrong place shows up in the comparison.
		E.Size = 512;
		E.SaveCount = 3;
		E.FileIndex = 1;
		E.EndMark = 700;
		E.SplitOffset = 1024;
		E.SplitEndMark = 1500;
		E.SplitSize = 256;
		return E;
	}
	// The table is not const because Serialize works in both directions, and a plain save also
	// rebuilds the name map of the table being written. Version is the archive's version, not the
	// number the table stores about itself.
	TArray<BYTE> Write(FObjectStreamIndex& T, INT Version)
	{
		TArray<BYTE> Bytes;
		meshtest::FWriter W(Bytes, Version);
		T.Serialize(W);
		return Bytes;
	}
	// Returns whether the archive stayed free of errors; a damaged table is reported through the
	// reader and not by Serialize.
	UBOOL Read(FObjectStreamIndex& T, const TArray<BYTE>& Bytes, INT Version)
	{
		meshtest::FReader R(Bytes, Version);
		T.Serialize(R);
		return !R.IsError();
	}
}

TEST(StreamIndex, EntriesAndFileNamesGoRound)
{
	enginetest::StartObjectSystem();
	FStaticMeshStreamIndex T;
	T.Entries.AddItem(Entry(TEXT("Crate"), 0));
	T.Entries.AddItem(Entry(TEXT("Pipe"), 512));
	T.Entries.AddItem(Entry(TEXT("Crate"), 2048));
	T.FileNames.AddItem(FString(TEXT("Map_sm.bin")));
	TArray<FName> Zone;
	Zone.AddItem(FName(TEXT("Pipe")));
	T.ZoneNames.AddItem(Zone);

	FStaticMeshStreamIndex L;
	ASSERT_TRUE(Read(L, Write(T, 124), 124));
	// The table's own version is stored in its data and is separate from the archive version 124.
	EXPECT_EQ(L.Version, 7);
	ASSERT_EQ(L.Entries.Num(), 3);
	const FStreamEntry& P = L.Entries(1);
	EXPECT_EQ(P.Name, FString(TEXT("Pipe")));
	EXPECT_EQ(P.Offset, 512);
	EXPECT_EQ(P.SaveCount, 3);
	EXPECT_EQ(P.FileIndex, 1);
	EXPECT_EQ(P.SplitSize, 256);
	ASSERT_EQ(L.FileNames.Num(), 1);
	EXPECT_EQ(L.FileNames(0), FString(TEXT("Map_sm.bin")));
	// Two entries of one name leave one key, and the later entry is found.
	EXPECT_EQ(L.Objects.Num(), 2);
	// Loading makes a key for each name but knows no object yet, so the key holds the Unbound
	// marker. That differs from a missing key, for which Objects.Find gives null.
	EXPECT_EQ(L.Objects.FindValue(FName(TEXT("Crate"))), FObjectStreamIndex::Unbound());
	ASSERT_NE(L.Find(FName(TEXT("Crate"))), nullptr);
	EXPECT_EQ(L.Find(FName(TEXT("Crate")))->Offset, 2048);
	EXPECT_EQ(L.Find(FName(TEXT("Lamp"))), nullptr);
	ASSERT_EQ(L.ZoneNames.Num(), 1);
	ASSERT_EQ(L.ZoneNames(0).Num(), 1);
	EXPECT_EQ(L.ZoneNames(0)(0), FName(TEXT("Pipe")));

	L.Empty();
	EXPECT_EQ(L.Entries.Num(), 0);
	EXPECT_EQ(L.Objects.Num(), 0);
	EXPECT_EQ(L.ZoneNames.Num(), 0);
	// The lookup by name has to be cleared together with the entries, or it would still point at a
	// record that is gone.
	EXPECT_EQ(L.Find(FName(TEXT("Pipe"))), nullptr);
}

TEST(StreamIndex, OlderEntriesAndTables)
{
	enginetest::StartObjectSystem();
	// An entry of version 88: a dropped word after the size, the file index, no end marks.
	TArray<BYTE> Bytes;
	{
		meshtest::FWriter W(Bytes, 88);
		FString Name(TEXT("Door"));
		// The values tell the fields apart: a reader that failed to skip the dropped word would
		// take 99 as the save count and 4 as the file index.
		INT Version = 2, Offset = 10, Size = 20, Dropped = 99, SaveCount = 4, File = 2;
		W << Version;
		INT Count = 1;
		W << AR_INDEX(Count) << Name << Offset << Size << Dropped << SaveCount << File;
	}
	FStaticMeshStreamIndex T;
	// A name is put in beforehand to show that loading a table without file names clears the old
	// list instead of leaving it.
	T.FileNames.AddItem(FString(TEXT("old")));
	ASSERT_TRUE(Read(T, Bytes, 88));
	ASSERT_EQ(T.Entries.Num(), 1);
	EXPECT_EQ(T.Version, 2);
	EXPECT_EQ(T.Entries(0).SaveCount, 4);
	EXPECT_EQ(T.Entries(0).FileIndex, 2);
	// Fields the old format lacks get fixed values. A split offset of -1 with size 0 means there
	// is no split variant, and FitsFile refuses that pass.
	EXPECT_EQ(T.Entries(0).EndMark, -1);
	EXPECT_EQ(T.Entries(0).SplitOffset, -1);
	EXPECT_EQ(T.Entries(0).SplitSize, 0);
	// Version 2 has no file names and no zone lists.
	EXPECT_EQ(T.FileNames.Num(), 0);
	EXPECT_EQ(T.ZoneNames.Num(), 0);

	// Version 5: file names, no zone lists; the zone-list bytes are not read.
	TArray<BYTE> Five;
	{
		meshtest::FWriter W(Five, 124);
		// The zone count promises one list, but none follows. A reader that went on to the zones
		// would run out of bytes and fail.
		INT Version = 5, Count = 0, Names = 1, Zones = 1;
		FString File(TEXT("a.bin"));
		W << Version << AR_INDEX(Count) << AR_INDEX(Names) << File << AR_INDEX(Zones);
	}
	FStaticMeshStreamIndex F;
	// An empty zone list is added first so that the check below proves the load removed it.
	F.ZoneNames.Add();
	ASSERT_TRUE(Read(F, Five, 124));
	EXPECT_EQ(F.FileNames.Num(), 1);
	EXPECT_EQ(F.ZoneNames.Num(), 0);
}

TEST(StreamIndex, SaveGamesKeepTheBindings)
{
	enginetest::StartObjectSystem();
	FStaticMeshStreamIndex T;
	T.Entries.AddItem(Entry(TEXT("Crate"), 0));
	UStaticMesh* Bound = rendertest::Make<UStaticMesh>(TEXT("StreamBound"));
	// Bound has a key but no entry, and Crate an entry but no key. A rebuild of the map from the
	// entries would swap the two, so either one tells whether it took place.
	T.Objects.Add(FName(TEXT("Bound")), Bound);
	GIsSaveGame = 1;
	const TArray<BYTE> Game = Write(T, 124);
	// The flag is global, so it is cleared right after the write; otherwise the plain save below
	// would keep the bindings as well.
	GIsSaveGame = 0;
	EXPECT_EQ(T.Objects.FindValue(FName(TEXT("Bound"))), Bound);
	EXPECT_EQ(T.Objects.Find(FName(TEXT("Crate"))), nullptr);
	// A plain save forgets them.
	const TArray<BYTE> Plain = Write(T, 124);
	EXPECT_EQ(T.Objects.Find(FName(TEXT("Bound"))), nullptr);
	EXPECT_NE(T.Objects.Find(FName(TEXT("Crate"))), nullptr);
	// The flag changes what happens to the map in memory, not how many bytes are written.
	EXPECT_EQ(Game.Num(), Plain.Num());
}

TEST(StreamIndex, DamagedTablesAreRefused)
{
	enginetest::StartObjectSystem();
	// A std::vector lets rows of different lengths stand in one initializer; the loop copies each
	// into the TArray the reader takes.
	struct FCase { const char* What; std::vector<BYTE> Bytes; };
	const FCase Cases[] = {
		{"entry count past the bytes", {7, 0, 0, 0, 0x50, 0x01}},
		{"an entry cut short", {7, 0, 0, 0, 1, 2, 'A', 0, 1, 0}},
		{"zone count past the bytes", {7, 0, 0, 0, 0, 0, 0x50, 0x01}},
		{"names past the limit", {7, 0, 0, 0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0x7F}},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		TArray<BYTE> Bytes;
		for (BYTE B : C.Bytes) Bytes.AddItem(B);
		FStaticMeshStreamIndex T;
		EXPECT_FALSE(Read(T, Bytes, 124));
		// No zone lists may remain after a refusal, even where the damage lies in the zone count
		// or behind it.
		EXPECT_EQ(T.ZoneNames.Num(), 0);
	}
}

TEST(StreamIndex, MeshesAreFoundByName)
{
	UStaticMesh* Crate = rendertest::Make<UStaticMesh>(TEXT("StreamCrate"));
	UStaticMesh* Other = rendertest::Make<UStaticMesh>(TEXT("StreamOther"));
	FStaticMeshStreamIndex& T = FStaticMeshStreamIndex::Get();
	EXPECT_EQ(&T, &FStaticMeshStreamIndex::Get());
	// Get hands out one table for the whole process, so it is emptied before use and again at the
	// end to keep entries from reaching other tests.
	T.Empty();
	T.Entries.AddItem(Entry(TEXT("StreamCrate"), 64));
	// The entry went straight into the array, so the map behind the lookup by name is rebuilt
	// before the first lookup.
	T.RebuildEntryMap();
	ASSERT_NE(FStaticMeshStreamIndex::Get().GetStreamEntry(Crate), nullptr);
	EXPECT_EQ(FStaticMeshStreamIndex::Get().GetStreamEntry(Crate)->Offset, 64);
	EXPECT_EQ(FStaticMeshStreamIndex::Get().GetStreamEntry(Other), nullptr);
	EXPECT_EQ(FStaticMeshStreamIndex::Get().GetStreamEntry(nullptr), nullptr);
	T.Empty();
}

TEST(StreamIndex, ZonesListOnlyBoundObjects)
{
	UStaticMesh* Crate = rendertest::Make<UStaticMesh>(TEXT("ZoneCrate"));
	UStaticMesh* Pipe = rendertest::Make<UStaticMesh>(TEXT("ZonePipe"));
	FTextureStreamIndex T;
	T.Entries.AddItem(Entry(TEXT("ZoneCrate"), 0));
	T.Entries.AddItem(Entry(TEXT("ZonePipe"), 512));
	T.Entries.AddItem(Entry(TEXT("ZoneLamp"), 1024));
	TArray<FName> First, Second;
	First.AddItem(FName(TEXT("ZoneCrate")));
	First.AddItem(FName(TEXT("ZoneLamp")));
	First.AddItem(FName(TEXT("ZoneNowhere")));
	Second.AddItem(FName(TEXT("ZonePipe")));
	Second.AddItem(FName(TEXT("ZoneCrate")));
	T.ZoneNames.AddItem(First);
	T.ZoneNames.AddItem(Second);
	FTextureStreamIndex L;
	ASSERT_TRUE(Read(L, Write(T, 124), 124));
	// The copy at the end of a stream file keeps the counts; the names come from the map package.
	ASSERT_EQ(L.ZoneNames.Num(), 2);
	EXPECT_EQ(L.ZoneNames(0).Num(), 3);
	// Bound names only: the lamp is unbound, the last name has no object at all.
	T.Objects.Set(FName(TEXT("ZoneCrate")), Crate);
	T.Objects.Set(FName(TEXT("ZonePipe")), Pipe);
	T.Objects.Set(FName(TEXT("ZoneLamp")), FObjectStreamIndex::Unbound());
	// Each zone's names are looked up in Objects and keep their order: the first zone shrinks from
	// three names to one object, the second yields the pipe and then the crate.
	T.BuildZoneObjects();
	ASSERT_EQ(T.ZoneObjects.Num(), 2);
	ASSERT_EQ(T.ZoneObjects(0).Num(), 1);
	EXPECT_EQ(T.ZoneObjects(0)(0), Crate);
	ASSERT_EQ(T.ZoneObjects(1).Num(), 2);
	EXPECT_EQ(T.ZoneObjects(1)(0), Pipe);
	EXPECT_EQ(T.ZoneObjects(1)(1), Crate);
	// A kept copy of a shared file's index carries everything with it.
	T.RebuildEntryMap();
	// The source is emptied straight after the copy, so a lookup in the copy that still relied on
	// the source's entries would fail below.
	FTextureStreamIndex Copy = T;
	T.Empty();
	EXPECT_EQ(T.ZoneObjects.Num(), 0);
	EXPECT_EQ(Copy.ZoneObjects.Num(), 2);
	ASSERT_NE(Copy.Find(FName(TEXT("ZonePipe"))), nullptr);
	EXPECT_EQ(Copy.Find(FName(TEXT("ZonePipe")))->Offset, 512);
	// Both lookups must give the same address, the one record inside the copy, and not merely
	// equal contents.
	EXPECT_EQ(Copy.GetStreamEntry(Pipe), Copy.Find(FName(TEXT("ZonePipe"))));
}

TEST(StreamIndex, EntriesByNameIgnoreLetterCase)
{
	enginetest::StartObjectSystem();
	FTextureStreamIndex T;
	// No load and no rebuild of the map comes before the search, so FindEntryByName has to work
	// from the entries alone.
	T.Entries.AddItem(Entry(TEXT("Brick"), 0));
	T.Entries.AddItem(Entry(TEXT("Moss"), 512));
	struct FCase { const TCHAR* Name; INT Offset; } Cases[] = {
		{TEXT("Moss"), 512}, {TEXT("mOSS"), 512}, {TEXT("BRICK"), 0}, {TEXT("Bric"), -1}, {TEXT(""), -1},
	};
	for (const FCase& C : Cases)
	{
		const FStreamEntry* E = T.FindEntryByName(C.Name);
		// Null is turned into -1, which no entry here has as its offset. A mere beginning of a
		// name, such as Bric, does not match.
		EXPECT_EQ(E ? E->Offset : -1, C.Offset);
	}
	EXPECT_EQ(T.FindEntryByName(nullptr), nullptr);
}

TEST(StreamIndex, BlocksMustLieInsideTheFile)
{
	// A range may end exactly at the file's end: 512 + 512 = 1024 fits, 512 + 513 = 1025 does not.
	// In the last row 0x7FFFFF00 + 0x200 exceeds the largest INT; a plain 32-bit sum could turn
	// negative and seem to fit.
	struct FCase { const char* What; INT Offset, Size, SplitOffset, SplitSize, FileSize; UBOOL Full, Split; } Cases[] = {
		{"both inside", 0, 512, 512, 256, 1024, 1, 1},
		{"ends at the file's end", 512, 512, 0, 0, 1024, 1, 1},
		{"one byte past", 512, 513, 0, 0, 1024, 0, 1},
		{"negative offset", -512, 512, 0, 0, 1024, 0, 1},
		{"negative size", 0, -1, 0, 0, 1024, 0, 1},
		{"no split variant", 0, 512, -1, 0, 1024, 1, 0},
		{"sum past 2^31", 0x7FFFFF00, 0x200, 0, 0, 0x7FFFFFFF, 0, 1},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FStreamEntry E;
		E.Offset = C.Offset;
		E.Size = C.Size;
		E.SplitOffset = C.SplitOffset;
		E.SplitSize = C.SplitSize;
		// The two passes are judged separately: a bad full range leaves a good split range usable,
		// and the other way round.
		EXPECT_EQ(E.FitsFile(C.FileSize, 0), C.Full);
		EXPECT_EQ(E.FitsFile(C.FileSize, 1), C.Split);
	}
}
