/*
 * Holds the table that says where each streamed object lies in its file, and reads and writes it
 * across format versions. Entries is the stored list, while EntryMap is derived from it for lookup
 * by FName and must be rebuilt after entries are added or renamed. Loading ends with a rebuilt
 * map, and with empty lists where the data was damaged.
 */
#include "engine/Render/StreamIndex.h"

#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CompactIndex.h"

namespace
{
	// Archive versions at which the stored entry changed. The dropped word is present below its
	// number; the other fields are present from theirs on.
	enum
	{
		VER_ENTRY_DROPPED_WORD = 89,
		VER_ENTRY_FILE = 82,
		VER_ENTRY_END_MARK = 94,
		VER_ENTRY_SPLIT = 101,
	};

	void SerializeStrings(FArchive& Ar, TArray<FString>& Strings)
	{
		INT Count = Strings.Num();
		Ar << AR_INDEX(Count);
		if (Ar.IsLoading())
		{
			Strings.Empty();
			// A string takes at least its length's byte.
			if (!Ar.CheckLoadCount(Count, 1, sizeof(FString))) return;
			for (INT i = 0; i < Count && !Ar.IsError(); ++i) Ar << Strings(Strings.Add());
			return;
		}
		for (INT i = 0; i < Strings.Num(); ++i) Ar << Strings(i);
	}
}

// The order of fields is the file format. An archive of version 90, for example, has no dropped
// word, has FileIndex, and has neither EndMark nor the split fields, which then keep the values
// they had.
FArchive& operator<<(FArchive& Ar, FStreamEntry& E)
{
	const INT V = Ar.LicenseeVer();
	Ar << E.Name << E.Offset << E.Size;
	if (V < VER_ENTRY_DROPPED_WORD)
	{
		INT Dropped = 0;
		Ar << Dropped;
	}
	Ar << E.SaveCount;
	if (V >= VER_ENTRY_FILE) Ar << E.FileIndex;
	if (V >= VER_ENTRY_END_MARK) Ar << E.EndMark;
	if (V >= VER_ENTRY_SPLIT) Ar << E.SplitOffset << E.SplitEndMark << E.SplitSize;
	return Ar;
}

void FStreamIndex::Empty()
{
	Entries.Empty();
	FileNames.Empty();
	EntryMap.Empty();
}

// The sum is made in 64 bits, so an offset near 0x7FFFFFFF plus a size cannot wrap round and seem
// to fit. Negative values are refused before the unsigned casts.
UBOOL FStreamEntry::FitsFile(INT FileSize, UBOOL Split) const
{
	const INT At = Split ? SplitOffset : Offset;
	const INT Length = Split ? SplitSize : Size;
	return At >= 0 && Length >= 0 && FileSize >= 0 && static_cast<QWORD>(At) + static_cast<QWORD>(Length) <= static_cast<QWORD>(FileSize);
}

// A linear search that ignores case and returns the first match, whereas Find returns the last of
// equal names. It reads Entries directly, so it also works while the map is out of date.
FStreamEntry* FStreamIndex::FindEntryByName(const TCHAR* Name)
{
	for (INT i = 0; Name && i < Entries.Num(); ++i)
		if (appStricmp(*Entries(i).Name, Name) == 0) return &Entries(i);
	return nullptr;
}

FStreamEntry* FStreamIndex::Find(FName Name)
{
	const INT* Index = EntryMap.Find(Name);
	return Index && Entries.IsValidIndex(*Index) ? &Entries(*Index) : nullptr;
}

void FStreamIndex::RebuildEntryMap()
{
	EntryMap.Empty();
	for (INT i = 0; i < Entries.Num(); ++i)
	{
		const FName Name(*Entries(i).Name);
		// The later of two equal names is the one found.
		if (INT* Existing = EntryMap.Find(Name)) *Existing = i;
		else EntryMap.Add(Name, i);
	}
}

void FStreamIndex::Serialize(FArchive& Ar)
{
	SerializeBase(Ar);
}

void FStreamIndex::SerializeBase(FArchive& Ar)
{
	// Saving writes the current version, whatever version was loaded before.
	Version = CurrentVersion;
	if (Ar.IsLoading())
	{
		Ar << Version;
		INT Count = 0;
		Ar << AR_INDEX(Count);
		Entries.Empty();
		// An entry takes at least its name's length byte and three words.
		if (Ar.CheckLoadCount(Count, 13, sizeof(FStreamEntry)))
			for (INT i = 0; i < Count && !Ar.IsError(); ++i) Ar << Entries(Entries.Add());
		// These versions carry an extra list of strings; it has to be read past to reach what
		// follows.
		if (Version == 3 || Version == 4)
		{
			TArray<FString> Dropped;
			SerializeStrings(Ar, Dropped);
		}
		if (Ar.IsError()) Entries.Empty();
		RebuildEntryMap();
		FileNames.Empty();
		if (Version >= 4 && !Ar.IsError()) SerializeStrings(Ar, FileNames);
		if (Ar.IsError()) FileNames.Empty();
	}
	else if (Ar.IsSaving())
	{
		INT Count = Entries.Num();
		Ar << Version << AR_INDEX(Count);
		for (INT i = 0; i < Entries.Num(); ++i) Ar << Entries(i);
		SerializeStrings(Ar, FileNames);
	}
}
