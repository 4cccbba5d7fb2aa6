#include "core/Base/Names.h"
#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Hashes.h"
#include "core/Base/Malloc.h"
#include "core/Base/Strings.h"
#include "Base/NameHash.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
	// The arrays live for the whole process and are emptied by StaticExit; they
	// are never destroyed at exit, when the allocator may already be gone.
	template <typename T>
	union TImmortal
	{
		T Value;
		constexpr TImmortal() : Value() {}
		~TImmortal() {}
	};
	TImmortal<TArray<FNameEntry*>> GNamesStorage;
	TImmortal<TArray<INT>> GNameFreeStorage;
	// One bit a name index, set while the index holds a name with a dot: the
	// object system asks for every name it looks up, and a large table's
	// entries lie far apart in memory, where these bits lie together.
	TImmortal<TArray<QWORD>> GNameDotStorage;
	TArray<QWORD>& GNameDots = GNameDotStorage.Value;

	void NoteNameDot(INT Index, UBOOL HasDot)
	{
		const INT Word = Index >> 6;
		if (Word >= GNameDots.Num())
		{
			if (!HasDot) return;
			GNameDots.AddZeroed(Word + 1 - GNameDots.Num());
		}
		const QWORD Bit = QWORD(1) << (Index & 63);
		GNameDots[Word] = HasDot ? GNameDots[Word] | Bit : GNameDots[Word] & ~Bit;
	}

	// Entries added together by a table's look-ups share one allocation. Each
	// block counts its live entries and goes back when its last one is deleted.
	struct FNameBlock
	{
		BYTE* Begin;
		BYTE* End;
		INT Live;
	};
	// Ordered by address, so that a deleted entry finds its block by search.
	TImmortal<TArray<FNameBlock>> GNameBlockStorage;
	TArray<FNameBlock>& GNameBlocks = GNameBlockStorage.Value;

	// The block whose Live count covers Entry, or null for an entry of its own.
	FNameBlock* BlockOf(const FNameEntry* Entry)
	{
		const BYTE* At = reinterpret_cast<const BYTE*>(Entry);
		INT Low = 0, High = GNameBlocks.Num();
		while (Low < High)
		{
			const INT Mid = Low + (High - Low) / 2;
			if (GNameBlocks[Mid].End <= At) Low = Mid + 1;
			else High = Mid;
		}
		if (Low < GNameBlocks.Num() && GNameBlocks[Low].Begin <= At) return &GNameBlocks[Low];
		return nullptr;
	}

	void AddBlock(BYTE* Begin, SIZE_T Bytes, INT Live)
	{
		INT At = GNameBlocks.Num();
		while (At > 0 && GNameBlocks[At - 1].Begin > Begin) --At;
		GNameBlocks.Insert(At);
		GNameBlocks[At] = FNameBlock{ Begin, Begin + Bytes, Live };
	}

	// An entry's bytes for a text of Len characters, kept 8-byte aligned inside a block.
	SIZE_T EntryBytes(SIZE_T Len) { return (offsetof(FNameEntry, Name) + Len + 1 + 7) & ~static_cast<SIZE_T>(7); }

	struct FHardcodedName
	{
		INT Index;
		const ANSICHAR* Text;
		DWORD Flags;
	};

#define NAME_KEYWORD NAMEF_Keyword
#define NAME_PLAIN 0
	const FHardcodedName GHardcodedNames[] = {
#define GH_NAME(Index, Name, Kind) { Index, #Name, static_cast<DWORD>(Kind) },
#include "core/Base/NameList.inc"
#undef GH_NAME
	};
#undef NAME_KEYWORD
#undef NAME_PLAIN

	TCHAR GNameTextRing[NAME_TEXT_RING_COUNT][NAME_TEXT_RING_CHARS];
	std::atomic<DWORD> GNameTextCounter{ 0 };

	// Text to 8-bit, characters above 255 becoming 127, cut to 63 characters.
	// Gives the length, or INDEX_NONE when the text had to be cut.
	INT ToNameText(ANSICHAR (&Out)[NAME_SIZE], const TCHAR* Text)
	{
		INT i = 0;
		for (; Text && Text[i] && i < NAME_SIZE - 1; ++i)
			Out[i] = static_cast<ANSICHAR>(Text[i] < 256 ? Text[i] : 127);
		Out[i] = 0;
		return !Text || !Text[i] ? i : INDEX_NONE;
	}

	INT ToNameText(ANSICHAR (&Out)[NAME_SIZE], const ANSICHAR* Text)
	{
		INT i = 0;
		for (; Text && Text[i] && i < NAME_SIZE - 1; ++i)
			Out[i] = Text[i];
		Out[i] = 0;
		return !Text || !Text[i] ? i : INDEX_NONE;
	}

	// The length of a text terminated inside its array (63 when only the last
	// byte is left to end it) and whether a '.' comes before its end: the
	// array is read sixteen bytes at a time up to the part holding the zero,
	// all of which it may read.
	FORCEINLINE SIZE_T ScanNameText(const ANSICHAR (&Text)[NAME_SIZE], UBOOL& HasDot)
	{
	#if defined(__SSE2__)
		static_assert(NAME_SIZE % 16 == 0);
		const __m128i Zero = _mm_setzero_si128();
		const __m128i Dot = _mm_set1_epi8('.');
		DWORD Dots = 0;
		for (SIZE_T At = 0;; At += 16)
		{
			const __m128i Part = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text + At));
			const DWORD Zeros = static_cast<DWORD>(_mm_movemask_epi8(_mm_cmpeq_epi8(Part, Zero)));
			const DWORD DotsHere = static_cast<DWORD>(_mm_movemask_epi8(_mm_cmpeq_epi8(Part, Dot)));
			if (Zeros || At + 16 == NAME_SIZE)
			{
				const INT Count = Zeros ? std::countr_zero(Zeros) : 15;
				Dots |= DotsHere & ((1u << Count) - 1);
				HasDot = Dots != 0;
				return At + static_cast<SIZE_T>(Count);
			}
			Dots |= DotsHere;
		}
	#else
		SIZE_T Len = 0;
		HasDot = 0;
		for (; Len < NAME_SIZE - 1 && Text[Len]; ++Len)
			HasDot |= Text[Len] == '.';
		return Len;
	#endif
	}

	// Eight bytes of a text with every byte's bit 5 cleared: a text and any
	// change of its letters' case (which differ in that bit alone) give the
	// same bytes, in one step where folding the letters alone took a dozen.
	// A few other texts meet too ('0' and 0x10, '[' and '{'); their compare
	// tells them apart.
	FORCEINLINE QWORD LoadCaseBlind(const BYTE* P)
	{
		QWORD Word;
		std::memcpy(&Word, P, sizeof(Word));
		if constexpr (std::endian::native == std::endian::big)
			Word = __builtin_bswap64(Word);
		return Word & 0xDFDFDFDFDFDFDFDFull;
	}

	// The table's hash of a text of Len characters held in an array of
	// NAME_SIZE (eight bytes from any of its words on are in the array):
	// case-blind, eight characters a step, each step one multiply. The
	// table hashes every name a package brings, most of them new, where a
	// byte-wise table walk took half of a look-up. The hashes live in memory
	// only, never in a file.
	FORCEINLINE DWORD NameTableHash(const ANSICHAR (&Text)[NAME_SIZE], SIZE_T Len)
	{
		const BYTE* const P = reinterpret_cast<const BYTE*>(Text);
		QWORD Hash = static_cast<QWORD>(Len) * 0x9E3779B97F4A7C15ull;
		SIZE_T At = 0;
		for (; At + 8 <= Len; At += 8)
			Hash = (Hash ^ LoadCaseBlind(P + At)) * 0xFF51AFD7ED558CCDull;
		// The bytes past the text are not its own (a reader's array holds the
		// next names there): cut off.
		if (At < Len)
			Hash = (Hash ^ (LoadCaseBlind(P + At) & (~QWORD(0) >> (8 * (8 - (Len - At)))))) * 0xFF51AFD7ED558CCDull;
		Hash ^= Hash >> 33;
		Hash *= 0xC4CEB9FE1A85EC53ull;
		return static_cast<DWORD>(Hash >> 32);
	}


	FNameEntry* GNameHashFirst[NAME_HASH_BUCKETS];
	INT GNameHashCount = 0;

	// Spreads the names over NewCount buckets (a larger power of two); every
	// name reaching a new bucket comes from the one old bucket it maps back
	// to, so appending keeps each bucket's entries in their order.
	__attribute__((noinline)) void ResizeNameHash(INT NewCount)
	{
		const INT OldCount = GNameHashMask + 1;
		if (NewCount <= OldCount) return;
		FNameEntry** New = static_cast<FNameEntry**>(appMalloc(static_cast<SIZE_T>(NewCount) * sizeof(FNameEntry*), TEXT("NameHash")));
		std::memset(New, 0, static_cast<SIZE_T>(NewCount) * sizeof(FNameEntry*));
		const DWORD NewMask = static_cast<DWORD>(NewCount - 1);
		for (INT Bucket = 0; Bucket < OldCount; ++Bucket)
			for (FNameEntry* E = GNameHash[Bucket]; E;)
			{
				FNameEntry* Next = E->HashNext;
				FNameEntry** Link = &New[E->Hash & NewMask];
				while (*Link) Link = &(*Link)->HashNext;
				*Link = E;
				E->HashNext = nullptr;
				E = Next;
			}
		FNameEntry** Old = GNameHash;
		GNameHash = New;
		GNameHashMask = NewCount - 1;
		if (Old != GNameHashFirst) appFree(Old);
	}

	// Buckets enough for Count more names at one name each (the doubling
	// stops past 2^24 buckets).
	void SizeNameHashFor(INT Count)
	{
		INT Buckets = GNameHashMask + 1;
		const SQWORD Names = static_cast<SQWORD>(GNameHashCount) + (Count > 0 ? Count : 0);
		while (Buckets < Names && Buckets <= (1 << 24)) Buckets *= 2;
		ResizeNameHash(Buckets);
	}

	// Doubles the buckets once they hold more than one name each.
	void GrowNameHashIfFull()
	{
		if (GNameHashCount < GNameHashMask + 1 || GNameHashMask >= (1 << 24)) return;
		ResizeNameHash(2 * (GNameHashMask + 1));
	}

	void ClearNameHash()
	{
		for (INT Bucket = 0; Bucket <= GNameHashMask; ++Bucket) GNameHash[Bucket] = nullptr;
		GNameHashCount = 0;
	}

	// An entry of Text, already cut to fit, whose hash is known: at Memory
	// when given, else in its own allocation. The room from Memory to End
	// holds at least EntryBytes of the text; the room past them is the
	// entries' made after it. Where the room holds the whole array, it is
	// copied whole, or its first sixteen bytes for a short text (no call for
	// a copy of the length), the bytes past the zero never read; the last
	// entries of a block take only their own text, so that a block needs no
	// room past its texts.
	FORCEINLINE FNameEntry* NewEntry(const ANSICHAR (&Text)[NAME_SIZE], SIZE_T Len, DWORD Hash, INT Index, DWORD Flags, FNameEntry* HashNext, BYTE* Memory, const BYTE* End = nullptr)
	{
		const UBOOL Whole = static_cast<SIZE_T>(End - Memory) >= offsetof(FNameEntry, Name) + NAME_SIZE;
		FNameEntry* Entry = static_cast<FNameEntry*>(Memory ? static_cast<void*>(Memory) : appMalloc(offsetof(FNameEntry, Name) + Len + 1, TEXT("NameEntry")));
		Entry->Index = Index;
		Entry->Flags = Flags;
		Entry->HashNext = HashNext;
		Entry->Hash = Hash;
		if (Whole && Len < 16) std::memcpy(Entry->Name, Text, 16);
		else if (Whole) std::memcpy(Entry->Name, Text, NAME_SIZE);
		else std::memcpy(Entry->Name, Text, Len);
		Entry->Name[Len] = 0;
		return Entry;
	}

	// True when the entry's text is Text, in any case.
	__attribute__((noinline)) UBOOL SameText(const FNameEntry* E, const ANSICHAR (&Text)[NAME_SIZE])
	{
		// Texts met again are mostly in the same case: the exact compare
		// settles those, the case-blind one the rest.
		return std::strcmp(E->Name, Text) == 0 || appStricmpAnsi(E->Name, Text) == 0;
	}

	// The entry of a non-empty Text whose hash is Hash among the bucket's
	// entries from First on, or null. The chain is walked by the kept hashes
	// alone: the texts are compared only where a hash is the same.
	FORCEINLINE FNameEntry* FindInChain(FNameEntry* First, const ANSICHAR (&Text)[NAME_SIZE], DWORD Hash)
	{
		for (FNameEntry* E = First; E; E = E->HashNext)
			if (E->Hash == Hash && SameText(E, Text))
				return E;
		return nullptr;
	}

	// The entry of a non-empty Text whose hash is Hash, or null.
	FNameEntry* FindHashed(const ANSICHAR (&Text)[NAME_SIZE], DWORD Hash)
	{
		return FindInChain(GNameHash[Hash & static_cast<DWORD>(GNameHashMask)], Text, Hash);
	}

	// Makes the entry of a new name of a non-empty Text of Len characters
	// (not in the table) for Index and puts it into its bucket; the entry is
	// made at Memory when given. The caller puts it into GNames.
	FORCEINLINE FNameEntry* LinkNewEntry(const ANSICHAR (&Text)[NAME_SIZE], SIZE_T Len, DWORD Hash, INT Index, DWORD Flags, BYTE* Memory, const BYTE* End)
	{
		GrowNameHashIfFull();
		const INT Home = static_cast<INT>(Hash & static_cast<DWORD>(GNameHashMask));
		FNameEntry* Entry = NewEntry(Text, Len, Hash, Index, Flags, GNameHash[Home], Memory, End);
		GNameHash[Home] = Entry;
		++GNameHashCount;
		return Entry;
	}

	// Enters a new name (not in the table) at the last freed index, else at
	// a new one, and gives its index.
	FORCEINLINE INT AddHashed(const ANSICHAR (&Text)[NAME_SIZE], SIZE_T Len, DWORD Hash, UBOOL HasDot, EFindName FindType, BYTE* Memory = nullptr, const BYTE* End = nullptr)
	{
		INT Index;
		if (GNameFreeIndices.Num())
		{
			Index = GNameFreeIndices.Last();
			GNameFreeIndices.Remove(GNameFreeIndices.Num() - 1);
		}
		else
			Index = GNames.AddItem(nullptr);
		GNames[Index] = LinkNewEntry(Text, Len, Hash, Index, FindType == NameAddPermanent ? DWORD(NAMEF_Permanent) : DWORD(0), Memory, End);
		NoteNameDot(Index, HasDot);
		return Index;
	}

	// The name of Text, terminated after its Len characters.
	INT Lookup(const ANSICHAR (&Text)[NAME_SIZE], INT Len, EFindName FindType)
	{
		if (!Len) return NAME_None;
		if (!GNamesInitialized) FName::StaticInit();

		const DWORD Hash = NameTableHash(Text, static_cast<SIZE_T>(Len));
		if (FNameEntry* E = FindHashed(Text, Hash))
		{
			if (FindType == NameAddPermanent) E->Flags |= NAMEF_Permanent;
			return E->Index;
		}
		if (FindType == NameFindOnly) return NAME_None;
		UBOOL HasDot = 0;
		ScanNameText(Text, HasDot);
		return AddHashed(Text, static_cast<SIZE_T>(Len), Hash, HasDot, FindType);
	}
}

void FName::ReserveNames(INT Count)
{
	if (!GNamesInitialized) FName::StaticInit();
	if (Count <= 0) return;
	SizeNameHashFor(Count);
	const SQWORD Slots = static_cast<SQWORD>(GNames.Num()) + Count;
	if (Slots <= MAXINT) GNames.Reserve(static_cast<INT>(Slots));
}

void FName::LookupMany(const ANSICHAR (*Texts)[NAME_SIZE], INT Count, FName* Out)
{
	// A long table's buckets and entries are far apart in memory: a block's
	// buckets are fetched while its texts are hashed, and each bucket's first
	// entry a few texts ahead of its look-up, so that the look-ups rarely
	// wait for memory.
	enum { BLOCK = 64, AHEAD = 12 };
	// A package's name table comes at once: the buckets grow to hold all of
	// its names before the look-ups, rather than doubling again and again on
	// the way (each time moving every name already added). Sized so, they do
	// not grow while the Count names go in, and a new name goes straight to
	// the head of the bucket its look-up found.
	if (!GNamesInitialized) FName::StaticInit();
	SizeNameHashFor(Count);
	DWORD Hashes[BLOCK];
	BYTE Lengths[BLOCK];
	BYTE Dots[BLOCK];
	FNameEntry* Appended[BLOCK];
	for (INT Base = 0; Base < Count; Base += BLOCK)
	{
		const INT N = Count - Base < BLOCK ? Count - Base : BLOCK;
		const ANSICHAR (*Block)[NAME_SIZE] = Texts + Base;
		FNameEntry** const Buckets = GNameHash;
		const DWORD Mask = static_cast<DWORD>(GNameHashMask);
		SIZE_T MostBytes = 0;
		for (INT i = 0; i < N; ++i)
		{
			UBOOL HasDot = 0;
			const SIZE_T Len = ScanNameText(Block[i], HasDot);
			Hashes[i] = NameTableHash(Block[i], Len);
			Lengths[i] = static_cast<BYTE>(Len);
			Dots[i] = static_cast<BYTE>(HasDot);
			__builtin_prefetch(&Buckets[Hashes[i] & Mask]);
			MostBytes += EntryBytes(Len);
		}
		// The new names are entered as they come, in one allocation with room
		// for all of the block's texts and not a byte more (a table of short
		// names fills an allocation class exactly): a later text of the block
		// that is the same name finds the entry made for the earlier one. The
		// room of names that were known and of empty texts is left unused (one
		// block's worth at most).
		BYTE* const Memory = MostBytes ? static_cast<BYTE*>(appMalloc(MostBytes, TEXT("NameEntry"))) : nullptr;
		BYTE* const End = Memory + MostBytes;
		BYTE* Next = Memory;
		INT Made = 0;
		// With no freed index to reuse, the new names take the next indices
		// in order and go into GNames together after the block (nothing on
		// the way looks them up by index).
		const UBOOL Appending = GNameFreeIndices.Num() == 0;
		const INT FirstIndex = GNames.Num();
		for (INT i = 0; i < N; ++i)
		{
			if (i + AHEAD < N)
				if (const FNameEntry* First = Buckets[Hashes[i + AHEAD] & Mask])
					__builtin_prefetch(First);
			if (!Lengths[i])
			{
				Out[Base + i].Index = NAME_None;
				continue;
			}
			FNameEntry** const Head = &Buckets[Hashes[i] & Mask];
			// A fresh table's bucket is mostly empty: one load settles it.
			if (*Head)
				if (const FNameEntry* Found = FindInChain(*Head, Block[i], Hashes[i]))
				{
					Out[Base + i].Index = Found->Index;
					continue;
				}
			if (Appending)
			{
				Out[Base + i].Index = FirstIndex + Made;
				Appended[Made] = NewEntry(Block[i], Lengths[i], Hashes[i], FirstIndex + Made, 0, *Head, Next, End);
				*Head = Appended[Made];
				if (Dots[i]) NoteNameDot(FirstIndex + Made, 1);
			}
			else
				Out[Base + i].Index = AddHashed(Block[i], Lengths[i], Hashes[i], Dots[i], NameAdd, Next, End);
			Next += EntryBytes(Lengths[i]);
			++Made;
		}
		if (Appending && Made)
		{
			GNameHashCount += Made;
			GNames.Add(Made);
			std::memcpy(&GNames[FirstIndex], Appended, static_cast<SIZE_T>(Made) * sizeof(FNameEntry*));
		}
		if (Made) AddBlock(Memory, static_cast<SIZE_T>(Next - Memory), Made);
		else if (Memory) appFree(Memory);
	}
}

TArray<FNameEntry*>& GNames = GNamesStorage.Value;
TArray<INT>& GNameFreeIndices = GNameFreeStorage.Value;
FNameEntry** GNameHash = GNameHashFirst;
INT GNameHashMask = NAME_HASH_BUCKETS - 1;
UBOOL GNamesInitialized = 0;

// --- Lookups ---------------------------------------------------------------------

// A text that does not fit is never cut into another name: two different long
// texts would otherwise be one name, and one object.
FName::FName(const TCHAR* Text, EFindName FindType)
{
	// Zeroed whole: a new name's text is read sixteen bytes at a time.
	ANSICHAR Temp[NAME_SIZE] = {};
	const INT Len = ToNameText(Temp, Text);
	Index = Len != INDEX_NONE ? Lookup(Temp, Len, FindType) : INDEX_NONE;
}

FName::FName(const ANSICHAR* Text, EFindName FindType)
{
	// Zeroed whole: a new name's text is read sixteen bytes at a time.
	ANSICHAR Temp[NAME_SIZE] = {};
	const INT Len = ToNameText(Temp, Text);
	Index = Len != INDEX_NONE ? Lookup(Temp, Len, FindType) : INDEX_NONE;
}

const ANSICHAR* FName::GetAnsiText() const
{
	const FNameEntry* E = EntryOf(Index);
	return E ? E->Name : "None";
}

const TCHAR* FName::operator*() const
{
	TCHAR* Buffer = GNameTextRing[GNameTextCounter.fetch_add(1, std::memory_order_relaxed) % NAME_TEXT_RING_COUNT];
	appWidenInto(Buffer, NAME_TEXT_RING_CHARS, GetAnsiText());
	return Buffer;
}

UBOOL FName::IsValid() const { return EntryOf(Index) != nullptr; }

UBOOL FName::HasDot() const
{
	// A negative index is a word past every one.
	const DWORD Word = static_cast<DWORD>(Index) >> 6;
	return Word < static_cast<DWORD>(GNameDots.Num()) && ((GNameDots[static_cast<INT>(Word)] >> (Index & 63)) & 1);
}

DWORD FName::GetFlags() const
{
	const FNameEntry* E = EntryOf(Index);
	return E ? E->Flags : 0;
}

void FName::SetFlags(DWORD Set) const
{
	if (FNameEntry* E = EntryOf(Index)) E->Flags |= Set;
}

void FName::ClearFlags(DWORD Clear) const
{
	if (FNameEntry* E = EntryOf(Index)) E->Flags &= ~Clear;
}

// --- The table -------------------------------------------------------------------

UBOOL FName::GetInitialized() { return GNamesInitialized; }
INT FName::GetMaxNames() { return GNames.Num(); }

DWORD FName::TableHash(const ANSICHAR* Text)
{
	ANSICHAR Temp[NAME_SIZE] = {};
	const INT Len = ToNameText(Temp, Text);
	return NameTableHash(Temp, static_cast<SIZE_T>(Len != INDEX_NONE ? Len : NAME_SIZE - 1));
}

FNameEntry* FName::EntryOf(INT Index)
{
	return (Index >= 0 && Index < GNames.Num()) ? GNames[Index] : nullptr;
}

FNameEntry* FName::AllocateEntry(const ANSICHAR* Text, INT Index, DWORD Flags, FNameEntry* HashNext)
{
	ANSICHAR Temp[NAME_SIZE] = {};
	ToNameText(Temp, Text);
	UBOOL HasDot = 0;
	const SIZE_T Len = ScanNameText(Temp, HasDot);
	return NewEntry(Temp, Len, NameTableHash(Temp, Len), Index, Flags, HashNext, nullptr);
}

FNameEntry* FName::AllocateEntry(const TCHAR* Text, INT Index, DWORD Flags, FNameEntry* HashNext)
{
	ANSICHAR Temp[NAME_SIZE];
	ToNameText(Temp, Text);
	return AllocateEntry(static_cast<const ANSICHAR*>(Temp), Index, Flags, HashNext);
}

void FName::RegisterFixed(FNameEntry* Entry)
{
	if (!Entry || Entry->Index < 0) return;
	GrowNameHashIfFull();
	Entry->Hash = TableHash(Entry->Name);
	const INT Bucket = static_cast<INT>(Entry->Hash & static_cast<DWORD>(GNameHashMask));
	Entry->HashNext = GNameHash[Bucket];
	GNameHash[Bucket] = Entry;
	++GNameHashCount;
	while (GNames.Num() <= Entry->Index)
		GNames.AddItem(nullptr);
	GNames[Entry->Index] = Entry;
	NoteNameDot(Entry->Index, std::strchr(Entry->Name, '.') != nullptr);
}

void FName::DeleteEntry(INT Index)
{
	FNameEntry* Entry = EntryOf(Index);
	if (!Entry) return;
	for (FNameEntry** Link = &GNameHash[Entry->Hash & static_cast<DWORD>(GNameHashMask)]; *Link; Link = &(*Link)->HashNext)
		if (*Link == Entry)
		{
			*Link = Entry->HashNext;
			--GNameHashCount;
			break;
		}
	if (FNameBlock* Block = BlockOf(Entry))
	{
		if (--Block->Live == 0)
		{
			appFree(Block->Begin);
			GNameBlocks.Remove(static_cast<INT>(Block - GNameBlocks.GetData()));
		}
	}
	else
		appFree(Entry);
	GNames[Index] = nullptr;
	NoteNameDot(Index, 0);
	GNameFreeIndices.AddItem(Index);
}

UBOOL FName::IsSuppressed(INT Index)
{
	if (!GNamesInitialized) return 0;
	const FNameEntry* E = EntryOf(Index);
	return E && (E->Flags & NAMEF_Suppressed);
}

void FName::StaticInit()
{
	if (GNamesInitialized) return;
	GNamesInitialized = 1;
	ClearNameHash();
	for (const FHardcodedName& N : GHardcodedNames)
		RegisterFixed(AllocateEntry(N.Text, N.Index, NAMEF_Permanent | N.Flags, nullptr));
}

void FName::StaticExit()
{
	for (FNameEntry* E : GNames)
		if (E && !BlockOf(E)) appFree(E);
	for (const FNameBlock& Block : GNameBlocks) appFree(Block.Begin);
	GNameBlocks.Empty();
	GNames.Empty();
	GNameDots.Empty();
	GNameFreeIndices.Empty();
	ClearNameHash();
	GNamesInitialized = 0;
}

// --- Log-event services of the output devices -----------------------------------

UBOOL appIsEventSuppressed(EName Event) { return FName::IsSuppressed(Event); }

const TCHAR* appEventName(EName Event)
{
	if (!GNamesInitialized) return TEXT("Uninitialized");
	return *FName(Event);
}

// --- Stored form --------------------------------------------------------------------

FArchive& operator<<(FArchive& Ar, FNameEntry& Entry)
{
	if (Ar.LicenseeVer() < NAME_LENGTH_BYTE_LICENSEE)
	{
		FString Text;
		if (Ar.IsSaving()) Text = FString(Entry.Name);
		Ar << Text;
		if (Ar.IsLoading()) ToNameText(Entry.Name, *Text);
	}
	else if (Ar.IsLoading())
	{
		BYTE Len = 0;
		Ar << Len;
		// The length byte allows up to 255 characters; keep what fits.
		ANSICHAR Stored[256 + 1];
		Ar.SerializeFast(Stored, Len + 1);
		Stored[Len + 1] = 0;
		if (Ar.IsError()) Stored[0] = 0;
		// Up to the first zero, cut to what fits, in one copy.
		const SIZE_T Kept = strnlen(Stored, NAME_SIZE - 1);
		std::memcpy(Entry.Name, Stored, Kept);
		Entry.Name[Kept] = 0;
	}
	else
	{
		BYTE Len = static_cast<BYTE>(strnlen(Entry.Name, NAME_SIZE - 1));
		ANSICHAR Zero = 0;
		Ar << Len;
		Ar.Serialize(Entry.Name, Len);
		Ar << Zero;
	}
	Ar << Entry.Flags;
	return Ar;
}
