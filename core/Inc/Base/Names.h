// FName, the case-insensitive interned name: a 32-bit index into the global
// name table GNames, whose entries hold the 8-bit text. The hard-coded names
// of UnNames.h sit at their fixed indices; other names come after them and
// reuse the indices of deleted names, last freed first.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/UnNames.h"

class FArchive;
template <typename T> class TArray;

enum
{
	NAME_SIZE = 64,            // text of at most 63 characters and its zero
	NAME_HASH_BUCKETS = 4096,  // the first bucket count; doubles past one name a bucket
	NAME_TEXT_RING_COUNT = 1024,
	NAME_TEXT_RING_CHARS = 100,
	// Stored name entries carry a length byte from this licensee version on.
	NAME_LENGTH_BYTE_LICENSEE = 85,
};

// How a lookup treats an unknown text.
enum EFindName
{
	NameFindOnly = 0,      // find, never add
	NameAdd = 1,           // find or add
	NameAddPermanent = 2,  // find or add, and make the entry permanent
};

// Flag bits of a name entry.
enum ENameFlags : DWORD
{
	NAMEF_Unreachable = 0x2,        // set and cleared by the garbage collector
	NAMEF_Keyword = 0x400,          // a script keyword among the hard-coded names
	NAMEF_Suppressed = 0x1000,      // output devices drop lines of this log event
	NAMEF_Permanent = 0x4000000,    // never deleted by the purge of unreferenced names
};

// One entry of the name table, allocated with room for exactly its own text
// (so never copied by value, except the full-sized ones a reader fills).
class FNameEntry
{
public:
	INT Index;
	DWORD Flags;
	FNameEntry* HashNext;
	// FName::TableHash of the text, kept so that look-ups and a growing hash
	// never hash an entry's text again.
	DWORD Hash;
	ANSICHAR Name[NAME_SIZE];

	// Stored form by the archive's licensee version: from 85 on, a length
	// byte, the text with its zero and the flags; before it a string and the
	// flags. Texts read are cut to 63 characters and always terminated.
	friend FArchive& operator<<(FArchive& Ar, FNameEntry& Entry);
};

class FName
{
public:
	FName() : Index(NAME_None) {}
	FName(EName HardcodedIndex) : Index(HardcodedIndex) {}
	// Null or empty text gives None; a text longer than 63 characters gives
	// the too-long name (index INDEX_NONE), which has no entry and no object
	// can carry.
	FName(const TCHAR* Text, EFindName FindType = NameAdd);
	FName(const ANSICHAR* Text, EFindName FindType = NameAdd);
	UBOOL IsTooLong() const { return Index == INDEX_NONE; }

	INT GetIndex() const { return Index; }
	// The text in the name-text ring (valid for the next 1023 requests).
	const TCHAR* operator*() const;
	// The 8-bit text of the entry; "None" for an index without an entry.
	const ANSICHAR* GetAnsiText() const;
	// True when the index has an entry.
	UBOOL IsValid() const;
	// True when the text holds a '.' (None and an index without an entry hold none).
	UBOOL HasDot() const;
	DWORD GetFlags() const;
	void SetFlags(DWORD Set) const;
	void ClearFlags(DWORD Clear) const;

	friend bool operator==(const FName& A, const FName& B) { return A.Index == B.Index; }
	friend bool operator!=(const FName& A, const FName& B) { return A.Index != B.Index; }

	// --- The table ---
	// Registers the hard-coded names; nothing happens when the table is up.
	static void StaticInit();
	// Frees every entry and empties the table.
	static void StaticExit();
	static UBOOL GetInitialized();
	// The count of GNames (used and free indices).
	static INT GetMaxNames();
	// The entry of an index, or null (free, never used or out of range).
	static FNameEntry* EntryOf(INT Index);
	// The hash the table files a text under (case-blind; a text past 63
	// characters hashes as its first 63).
	static DWORD TableHash(const ANSICHAR* Text);
	static FNameEntry* AllocateEntry(const TCHAR* Text, INT Index, DWORD Flags, FNameEntry* HashNext);
	static FNameEntry* AllocateEntry(const ANSICHAR* Text, INT Index, DWORD Flags, FNameEntry* HashNext);
	// Enters an entry at its own index, growing the table with empty slots as needed.
	static void RegisterFixed(FNameEntry* Entry);
	// Room for Count more names, taken at once: the hash's buckets and the
	// table grow a single time instead of again and again on the way.
	static void ReserveNames(INT Count);
	// The names of Count texts (each terminated within NAME_SIZE), found or
	// added in order exactly as FName(Text, NameAdd) would; an empty text gives None.
	static void LookupMany(const ANSICHAR (*Texts)[NAME_SIZE], INT Count, FName* Out);
	// Removes a name; its index goes onto the free list.
	static void DeleteEntry(INT Index);
	// The table is up and the entry carries NAMEF_Suppressed.
	static UBOOL IsSuppressed(INT Index);

private:
	INT Index;
};

// The name table itself: entries by index, free indices (reused last first)
// and the bucket heads, hashed with FName::TableHash.
extern TArray<FNameEntry*>& GNames;
extern TArray<INT>& GNameFreeIndices;
extern FNameEntry** GNameHash;
extern INT GNameHashMask; // GNameHash has GNameHashMask + 1 buckets
extern UBOOL GNamesInitialized;

// Keys of the maps hash by their index.
inline DWORD GetTypeHash(const FName& N) { return static_cast<DWORD>(N.GetIndex()); }
