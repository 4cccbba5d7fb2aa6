// The static-mesh stream table: entries by version, file names, the name map
// with one key per name, the zone lists from version 6 on, save games keeping
// the streamer's bindings, and damaged tables refused.
#include "engine/Render/StaticMeshStreamTable.h"
#include "engine/Render/RenderGlobals.h"
#include "engine/Mesh/StaticMesh.h"
#include "../Mesh/MeshTestArchive.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	// Fills an entry with fixed numbers that differ from field to field, so a field stored in the
	// wrong place shows up. Name and offset are left to the caller, because the offset is what
	// tells two entries of one name apart.
	FStreamEntry Entry(const TCHAR* Name, INT Offset)
	{
		FStreamEntry E;
		E.Name = Name;
		E.Offset = Offset;
		E.Size = 512;
		E.SaveCount = 3;
		E.FileIndex = 1;
		E.EndMark = 700;
		E.SplitOffset = 1024;
		E.SplitEndMark = 1500;
		E.SplitSize = 256;
		return E;
	}
	// Takes the table by non-const reference because saving can change it: a plain save rebuilds
	// StreamedNames from the entries, while one made under GIsSaveGame leaves the map as it was.
	TArray<BYTE> Write(FStaticMeshStreamTable& T, INT Version)
	{
		TArray<BYTE> Bytes;
		meshtest::FWriter W(Bytes, Version);
		T.Serialize(W);
		return Bytes;
	}
	// Success is the archive's error flag, so a table that Serialize refuses has to mark the
	// reader as failed. T may already hold data, which lets a test see what loading clears.
	UBOOL Read(FStaticMeshStreamTable& T, const TArray<BYTE>& Bytes, INT Version)
	{
		meshtest::FReader R(Bytes, Version);
		T.Serialize(R);
		return !R.IsError();
	}
}

TEST(StreamTable, EntriesAndFileNamesGoRound)
{
	enginetest::StartObjectSystem();
	FStaticMeshStreamTable T;
	T.Entries.AddItem(Entry(TEXT("Crate"), 0));
	T.Entries.AddItem(Entry(TEXT("Pipe"), 512));
	T.Entries.AddItem(Entry(TEXT("Crate"), 2048));
	T.FileNames.AddItem(FString(TEXT("Map_sm.bin")));
	TArray<FName> Zone;
	Zone.AddItem(FName(TEXT("Pipe")));
	T.PendingRecords.AddItem(Zone);

	FStaticMeshStreamTable L;
	// 124 is the archive's version and governs the entry layout; the table stores a version of its
	// own, which reads back as 7.
	ASSERT_TRUE(Read(L, Write(T, 124), 124));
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
	EXPECT_EQ(L.StreamedNames.Num(), 2);
	// Loading makes the keys but binds none of them, so the value is the UNBOUND marker.
	EXPECT_EQ(L.StreamedNames.FindValue(FName(TEXT("Crate"))), static_cast<DWORD>(FStaticMeshStreamTable::UNBOUND));
	// The derived class has its own static Find, which takes a mesh and hides the base's lookup by
	// name, so the base has to be named here.
	ASSERT_NE(L.FStreamTable::Find(FName(TEXT("Crate"))), nullptr);
	EXPECT_EQ(L.FStreamTable::Find(FName(TEXT("Crate")))->Offset, 2048);
	EXPECT_EQ(L.FStreamTable::Find(FName(TEXT("Lamp"))), nullptr);
	ASSERT_EQ(L.PendingRecords.Num(), 1);
	ASSERT_EQ(L.PendingRecords(0).Num(), 1);
	EXPECT_EQ(L.PendingRecords(0)(0), FName(TEXT("Pipe")));

	L.Reset();
	EXPECT_EQ(L.Entries.Num(), 0);
	EXPECT_EQ(L.StreamedNames.Num(), 0);
	EXPECT_EQ(L.PendingRecords.Num(), 0);
	EXPECT_EQ(L.FStreamTable::Find(FName(TEXT("Pipe"))), nullptr);
}

TEST(StreamTable, OlderEntriesAndTables)
{
	enginetest::StartObjectSystem();
	// An entry of version 88: a dropped word after the size, the file index, no end marks.
	TArray<BYTE> Bytes;
	{
		meshtest::FWriter W(Bytes, 88);
		FString Name(TEXT("Door"));
		INT Version = 2, Offset = 10, Size = 20, Dropped = 99, SaveCount = 4, File = 2;
		// The record is laid down by hand to get the old layout: table version, compact count,
		// then the fields of the single entry in their stored order.
		W << Version;
		INT Count = 1;
		W << AR_INDEX(Count) << Name << Offset << Size << Dropped << SaveCount << File;
	}
	FStaticMeshStreamTable T;
	// A leftover from before the load, which must be gone afterwards although version 2 brings no
	// names to replace it.
	T.FileNames.AddItem(FString(TEXT("old")));
	ASSERT_TRUE(Read(T, Bytes, 88));
	ASSERT_EQ(T.Entries.Num(), 1);
	EXPECT_EQ(T.Version, 2);
	EXPECT_EQ(T.Entries(0).SaveCount, 4);
	EXPECT_EQ(T.Entries(0).FileIndex, 2);
	EXPECT_EQ(T.Entries(0).EndMark, -1);
	EXPECT_EQ(T.Entries(0).SplitOffset, -1);
	EXPECT_EQ(T.Entries(0).SplitSize, 0);
	// Version 2 has no file names and no zone lists.
	EXPECT_EQ(T.FileNames.Num(), 0);
	EXPECT_EQ(T.PendingRecords.Num(), 0);

	// Version 5: file names, no zone lists; the zone-list bytes are not read.
	TArray<BYTE> Five;
	{
		meshtest::FWriter W(Five, 124);
		INT Version = 5, Count = 0, Names = 1, Zones = 1;
		FString File(TEXT("a.bin"));
		// The last count promises one zone list, but no list follows. A reader that took this
		// count at version 5 would run out of bytes and fail.
		W << Version << AR_INDEX(Count) << AR_INDEX(Names) << File << AR_INDEX(Zones);
	}
	FStaticMeshStreamTable F;
	// An empty list planted beforehand shows that loading version 5 clears the lists and does not
	// just skip them.
	F.PendingRecords.Add();
	ASSERT_TRUE(Read(F, Five, 124));
	EXPECT_EQ(F.FileNames.Num(), 1);
	EXPECT_EQ(F.PendingRecords.Num(), 0);
}

TEST(StreamTable, SaveGamesKeepTheBindings)
{
	enginetest::StartObjectSystem();
	FStaticMeshStreamTable T;
	T.Entries.AddItem(Entry(TEXT("Crate"), 0));
	// This name has no entry, so it can survive a save only if the map is left alone.
	T.StreamedNames.Add(FName(TEXT("Bound")), 7);
	// The flag is global: it has to be back at 0 before the plain save below and before other
	// tests run.
	GIsSaveGame = 1;
	const TArray<BYTE> Game = Write(T, 124);
	GIsSaveGame = 0;
	EXPECT_EQ(T.StreamedNames.FindValue(FName(TEXT("Bound"))), 7u);
	EXPECT_EQ(T.StreamedNames.Find(FName(TEXT("Crate"))), nullptr);
	// A plain save forgets them.
	const TArray<BYTE> Plain = Write(T, 124);
	EXPECT_EQ(T.StreamedNames.Find(FName(TEXT("Bound"))), nullptr);
	EXPECT_NE(T.StreamedNames.Find(FName(TEXT("Crate"))), nullptr);
	// Equal lengths show that keeping the bindings adds nothing to the stored record.
	EXPECT_EQ(Game.Num(), Plain.Num());
}

TEST(StreamTable, DamagedTablesAreRefused)
{
	enginetest::StartObjectSystem();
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
		FStaticMeshStreamTable T;
		EXPECT_FALSE(Read(T, Bytes, 124));
		// A refused table keeps no zone list, not even a partly read one.
		EXPECT_EQ(T.PendingRecords.Num(), 0);
	}
}

TEST(StreamTable, MeshesAreFoundByName)
{
	UStaticMesh* Crate = rendertest::Make<UStaticMesh>(TEXT("StreamCrate"));
	UStaticMesh* Other = rendertest::Make<UStaticMesh>(TEXT("StreamOther"));
	// Get hands out one shared table, so it is reset before use and again at the end to keep
	// entries out of other tests.
	FStaticMeshStreamTable& T = FStaticMeshStreamTable::Get();
	EXPECT_EQ(&T, &FStaticMeshStreamTable::Get());
	T.Reset();
	T.Entries.AddItem(Entry(TEXT("StreamCrate"), 64));
	// The entry was added straight to the array, so the map that lookups go through is rebuilt
	// before Find is asked.
	T.RebuildEntryMap();
	ASSERT_NE(FStaticMeshStreamTable::Find(Crate), nullptr);
	// The mesh is matched by its object name, which Make set to the same text as the entry's name.
	EXPECT_EQ(FStaticMeshStreamTable::Find(Crate)->Offset, 64);
	EXPECT_EQ(FStaticMeshStreamTable::Find(Other), nullptr);
	EXPECT_EQ(FStaticMeshStreamTable::Find(nullptr), nullptr);
	T.Reset();
}
