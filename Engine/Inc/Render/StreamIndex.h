// Where the streamable objects of a map keep their data: per object its block
// in one of the stream files, and the list of those files. The map package
// carries the index; the streamers read it when they open their files.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/HashMap.h"
#include "core/Base/Names.h"
#include "core/Base/Strings.h"

class FArchive;

struct FStreamEntry
{
	// The object's own name (no package or group).
	FString Name;
	// The full path, for messages only; never stored.
	FString PathName;
	INT Offset = 0;
	INT Size = 0;
	// The object's save counter when its block was written.
	INT SaveCount = 0;
	// Index into FileNames; 0 is the map's own stream file.
	INT FileIndex = 0;
	INT EndMark = -1;
	INT SplitOffset = -1;
	INT SplitEndMark = -1;
	INT SplitSize = 0;

	// By the archive's licensee version: older indexes lack the later fields.
	friend FArchive& operator<<(FArchive& Ar, FStreamEntry& E);

	// Whether the block (the split-screen one when asked) lies inside a file
	// of that many bytes; a damaged index must not send a read past the file.
	UBOOL FitsFile(INT FileSize, UBOOL Split) const;
};

class FStreamIndex
{
public:
	enum { CURRENT_VERSION = 7 };

	TArray<FStreamEntry> Entries;
	// Entry name -> index into Entries; the later of equal names wins.
	TMap<FName, INT> EntryMap;
	// The version as read; every serialisation starts it at CurrentVersion.
	INT Version = 0;
	INT CurrentVersion = CURRENT_VERSION;
	// Element 0: the file the table was written with; then the shared files.
	TArray<FString> FileNames;

	virtual ~FStreamIndex() = default;
	// Forgets every entry and file name; the version stays.
	virtual void Empty();
	// The level's entry point; the two further words are not read.
	virtual void SerializeIndex(FArchive& Ar, INT A, INT B) { (void)A; (void)B; Serialize(Ar); }
	virtual void Serialize(FArchive& Ar);
	// Called by a streamer once its files are open and its objects bound.
	virtual void PostOpen() {}

	FStreamEntry* Find(FName Name);
	// Compares names without letter case; the writers use it for duplicates and shared entries.
	FStreamEntry* FindEntryByName(const TCHAR* Name);
	void RebuildEntryMap();

protected:
	void SerializeBase(FArchive& Ar);
};
