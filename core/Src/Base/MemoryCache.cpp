// The cache of derived data in one fixed block.
#include "core/Base/MemoryCache.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Format.h"
#include "core/Base/Malloc.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/SafeArith.h"
#include "platform/win32/Win32Layer.h"

#include <climits>
#include <new>

// Until Init has run, Get returns null, Flush and Tick do nothing, and Create reports an error.
FMemoryCache GMemoryCache;

namespace
{
	// The remainder form takes any positive alignment, not just powers of two: address 13 with
	// alignment 8 moves by (8 - 5) % 8 = 3 to 16. The outer remainder keeps an aligned address in
	// place.
	BYTE* AlignUp(BYTE* Ptr, INT Alignment)
	{
		if (Alignment <= 1) return Ptr;
		const PTRINT Address = reinterpret_cast<PTRINT>(Ptr);
		const PTRINT A = static_cast<PTRINT>(Alignment);
		return Ptr + ((A - Address % A) % A);
	}
}

FMemoryCache::~FMemoryCache()
{
	Exit(1);
}

FCacheItem* FMemoryCache::TakeUnused()
{
	FCacheItem* Item = UnusedItems;
	if (Item)
	{
		UnusedItems = Item->LinearNext;
		*Item = FCacheItem();
	}
	return Item;
}

// The item must already be out of the linear list and the hash, as its links are wiped here.
void FMemoryCache::ReturnUnused(FCacheItem* Item)
{
	*Item = FCacheItem();
	Item->LinearNext = UnusedItems;
	UnusedItems = Item;
}

INT FMemoryCache::CountUnusedItems() const
{
	INT Count = 0;
	for (const FCacheItem* Item = UnusedItems; Item; Item = Item->LinearNext) Count++;
	return Count;
}

// Last is not updated here, so the sentinel must never be unlinked.
void FMemoryCache::Unlink(FCacheItem* Item)
{
	if (Item->LinearPrev) Item->LinearPrev->LinearNext = Item->LinearNext;
	else First = Item->LinearNext;
	if (Item->LinearNext) Item->LinearNext->LinearPrev = Item->LinearPrev;
}

void FMemoryCache::InsertAfter(FCacheItem* Before, FCacheItem* Item)
{
	Item->LinearPrev = Before;
	Item->LinearNext = Before->LinearNext;
	Before->LinearNext->LinearPrev = Item;
	Before->LinearNext = Item;
}

void FMemoryCache::AddToHash(FCacheItem* Item)
{
	FCacheItem*& Head = Hash[HashIndex(Item->Id)];
	Item->HashNext = Head;
	Head = Item;
	Item->Hashed = 1;
}

// The bucket comes from Id, so this must run before Id changes. The Hashed flag makes a repeated
// call harmless, as when Flush unhashes an entry and FreeItem then does so again.
void FMemoryCache::RemoveFromHash(FCacheItem* Item)
{
	if (!Item->Hashed) return;
	for (FCacheItem** Link = &Hash[HashIndex(Item->Id)]; *Link; Link = &(*Link)->HashNext)
	{
		if (*Link == Item)
		{
			*Link = Item->HashNext;
			break;
		}
	}
	Item->HashNext = nullptr;
	Item->Hashed = 0;
}

void FMemoryCache::Init(INT InCacheSize, INT InMaxItems, void* Mem, INT SegmentSize)
{
	Exit(1);
	// Rounds up: 1000 bytes in segments of 400 give (1000 + 399) / 400 = 3. A segment size of zero
	// means one segment over the whole block.
	const INT SegmentCount = SegmentSize > 0 ? static_cast<INT>((static_cast<SQWORD>(InCacheSize) + SegmentSize - 1) / SegmentSize) : 1;
	// The segment number is a byte and the sentinel takes the one after the last.
	if (InCacheSize <= 0 || SegmentSize < 0 || SegmentCount > 255 || InMaxItems < SegmentCount + 1)
		appErrorf(TEXT("Memory cache: cannot set up %i bytes with %i items and segments of %i bytes"), InCacheSize, InMaxItems, SegmentSize);

	CacheSize = InCacheSize;
	MaxItems = InMaxItems;
	MruId = 0;
	MruItem = nullptr;
	OwnsMemory = Mem == nullptr;
	CacheMemory = Mem ? static_cast<BYTE*>(Mem) : static_cast<BYTE*>(appMalloc(static_cast<SIZE_T>(CacheSize), TEXT("CacheMemory")));
	ItemMemory = static_cast<FCacheItem*>(appMalloc(sizeof(FCacheItem) * static_cast<SIZE_T>(MaxItems), TEXT("CacheItems")));
	if (!CacheMemory || !ItemMemory)
		appErrorf(TEXT("Memory cache: out of memory allocating %i bytes and %i items"), CacheSize, MaxItems);
	UnusedItems = nullptr;
	for (INT i = MaxItems - 1; i >= 0; i--)
	{
		new (&ItemMemory[i]) FCacheItem();
		ReturnUnused(&ItemMemory[i]);
	}

	First = nullptr;
	FCacheItem* Prev = nullptr;
	for (INT Segment = 0; Segment < SegmentCount; Segment++)
	{
		FCacheItem* Item = TakeUnused();
		Item->Data = CacheMemory + static_cast<SQWORD>(Segment) * SegmentSize;
		Item->Segment = static_cast<BYTE>(Segment);
		Item->LinearPrev = Prev;
		if (Prev) Prev->LinearNext = Item;
		else First = Item;
		Prev = Item;
	}
	// An item's span runs up to its successor's Data, so the last real item needs a sentinel that
	// points at the end of the block.
	Last = TakeUnused();
	Last->Data = CacheMemory + CacheSize;
	Last->Segment = static_cast<BYTE>(SegmentCount);
	Last->LinearPrev = Prev;
	Prev->LinearNext = Last;

	for (FCacheItem*& Head : Hash) Head = nullptr;
	Time = 0;
	Initialized = 1;
}

void FMemoryCache::Exit(UBOOL FreeMemory)
{
	if (!Initialized) return;
	appFree(ItemMemory);
	ItemMemory = nullptr;
	// A block the caller handed in is the caller's to free.
	if (FreeMemory && OwnsMemory) appFree(CacheMemory);
	CacheMemory = nullptr;
	First = Last = UnusedItems = MruItem = nullptr;
	MruId = 0;
	Initialized = 0;
}

// Turns an unlocked item into free space of no cost, joined with free neighbours in its segment.
// Returns the item after the joined span, so that a walk can go on even when Item itself was
// recycled.
FCacheItem* FMemoryCache::FreeItem(FCacheItem* Item)
{
	if (Item->IsLocked()) return Item->LinearNext;
	RemoveFromHash(Item);
	Item->Id = 0;
	Item->Cost = 0;
	FCacheItem* Prev = Item->LinearPrev;
	if (Prev && Prev->Id == 0 && Prev->Segment == Item->Segment)
	{
		// The predecessor takes over the span.
		Unlink(Item);
		ReturnUnused(Item);
		Item = Prev;
	}
	FCacheItem* Next = Item->LinearNext;
	if (Next != Last && Next->Id == 0 && Next->Segment == Item->Segment)
	{
		Unlink(Next);
		ReturnUnused(Next);
	}
	return Item->LinearNext;
}

BYTE* FMemoryCache::Create(QWORD Id, FCacheItem*& Item, INT CreateSize, INT Alignment, INT SafetyPad)
{
	const QWORD StartCycles = plat::Cycles();
	NumCreates++;
	if (!Initialized || CreateSize < 0 || SafetyPad < 0)
		appErrorf(TEXT("Memory cache: bad create of %i bytes (+%i pad)"), CreateSize, SafetyPad);
	const SQWORD Needed = static_cast<SQWORD>(CreateSize) + SafetyPad;

	// Sweep for the cheapest run of unlocked items that holds the request.
	FCacheItem* Best = nullptr;
	FCacheItem* BestEnd = nullptr;
	SQWORD BestCost = LLONG_MAX;
	FCacheItem* Start = First;
	SQWORD Sum = 0;
	for (FCacheItem* End = First; End != Last; End = End->LinearNext)
	{
		if (End->IsLocked())
		{
			Start = End->LinearNext;
			Sum = 0;
			continue;
		}
		Sum += End->Cost;
		// While the run is large enough, it is recorded if cheaper and then shortened from the
		// front. Take three items of 60 bytes with costs 50, 5 and 20, and a request for 100: the
		// first two cost 55, then dropping the first and adding the third gives 25, which wins. A
		// run across two segments is never chosen.
		while (Start != End->LinearNext && End->LinearNext->Data - AlignUp(Start->Data, Alignment) >= Needed)
		{
			if (Sum < BestCost && Start->Segment == End->Segment)
			{
				Best = Start;
				BestEnd = End;
				BestCost = Sum;
			}
			Sum -= Start->Cost;
			Start = Start->LinearNext;
		}
	}
	if (!Best)
		appErrorf(TEXT("Memory cache: no room for %i bytes (+%i safety pad, alignment %i) in a cache of %i bytes"), CreateSize, SafetyPad, Alignment, CacheSize);

	// The first item of the run takes over the whole run.
	while (Best->LinearNext != BestEnd->LinearNext)
	{
		FCacheItem* Victim = Best->LinearNext;
		// Moving the end back to Best stops the loop; the recycled item's LinearNext now leads
		// into the unused list.
		if (Victim == BestEnd) BestEnd = Best;
		RemoveFromHash(Victim);
		Unlink(Victim);
		ReturnUnused(Victim);
	}
	// Best may still be hashed under its old Id, which is about to be overwritten.
	RemoveFromHash(Best);

	BYTE* Data = AlignUp(Best->Data, Alignment);
	Best->Id = Id;
	Best->Time = static_cast<_WORD>(Time);
	Best->Cost = CreateSize;
	// A new entry starts locked, so no later Create can take its space until it is unlocked.
	Best->LockCount = 1;
	AddToHash(Best);

	// Split off the space after the entry, then a large gap before it.
	if (UnusedItems && Data + CreateSize < Best->LinearNext->Data)
	{
		FCacheItem* Next = Best->LinearNext;
		if (Next != Last && Next->Id == 0 && Next->Segment == Best->Segment)
			Next->Data = Data + CreateSize;
		else
		{
			FCacheItem* Free = TakeUnused();
			Free->Data = Data + CreateSize;
			Free->Segment = Best->Segment;
			InsertAfter(Best, Free);
		}
	}
	// A smaller gap stays inside the item, and Get steps over it by aligning Data again.
	if (UnusedItems && Data - Best->Data >= SPLIT_THRESHOLD)
	{
		// A free predecessor needs no new item: its span grows over the gap once Best->Data moves
		// up.
		FCacheItem* Prev = Best->LinearPrev;
		if (!(Prev && Prev->Id == 0 && Prev->Segment == Best->Segment))
		{
			FCacheItem* Free = TakeUnused();
			Free->Data = Best->Data;
			Free->Segment = Best->Segment;
			if (Prev) InsertAfter(Prev, Free);
			else
			{
				Free->LinearNext = Best;
				Best->LinearPrev = Free;
				First = Free;
			}
		}
		Best->Data = Data;
	}

	ItemCounter3++;
	Item = Best;
	MruItem = Best;
	MruId = Id;
	CreateCycles += plat::Cycles() - StartCycles;
	return Data;
}

// Each hit adds a lock, which keeps the entry from eviction until released. Alignment must match
// the one given to Create, as the item does not record it. A miss leaves Item untouched.
BYTE* FMemoryCache::Get(QWORD Id, FCacheItem*& Item, INT Alignment)
{
	if (!Initialized) return nullptr;
	const QWORD StartCycles = plat::Cycles();
	NumGets++;
	FCacheItem* Found = nullptr;
	if (MruItem && Id == MruId)
		Found = MruItem;
	else
		for (FCacheItem* Scan = Hash[HashIndex(Id)]; Scan; Scan = Scan->HashNext)
			if (Scan->Id == Id) { Found = Scan; break; }
	if (!Found)
	{
		GetCycles += plat::Cycles() - StartCycles;
		return nullptr;
	}
	// The stamp is renewed only after this test, so an entry's first hit in a later tick counts as
	// stale and repeats count as fresh.
	if (Found->Time == static_cast<_WORD>(Time)) { ItemCounter1++; MemFresh += Found->GetSize(); }
	else { ItemCounter2++; MemStale += Found->GetSize(); }
	Found->Time = static_cast<_WORD>(Time);
	if (Found->LockCount < MAXINT) Found->LockCount++;
	MruItem = Found;
	MruId = Id;
	Item = Found;
	GetCycles += plat::Cycles() - StartCycles;
	return AlignUp(Found->Data, Alignment);
}

void FMemoryCache::Flush(QWORD Id, DWORD Mask)
{
	if (!Initialized) return;
	// Forgotten first, or Get could return an item freed below without consulting the hash.
	MruId = 0;
	MruItem = nullptr;
	if (Id != 0 && Mask == ~0u)
	{
		for (FCacheItem* Scan = Hash[HashIndex(Id)]; Scan; Scan = Scan->HashNext)
		{
			if (Scan->Id == Id)
			{
				// A locked entry can no longer be found, and stays until its user lets go.
				RemoveFromHash(Scan);
				FreeItem(Scan);
				return;
			}
		}
		return;
	}
	if (Id == 0) Mask = 0;
	// Only the low 32 bits of an Id are compared: 0x1234 with mask 0xFF00 drops unlocked entries
	// whose low 16 bits are 0x12xx. With Id 0 every unlocked entry matches.
	const DWORD Match = static_cast<DWORD>(Id) & Mask;
	for (FCacheItem* Item = First; Item && Item != Last;)
	{
		if (Item->Id != 0 && (Item->GetIdLow() & Mask) == Match && !Item->IsLocked())
			Item = FreeItem(Item);
		else
			Item = Item->LinearNext;
	}
}

void FMemoryCache::Tick()
{
	if (!Initialized) return;
	const QWORD StartCycles = plat::Cycles();
	MruId = 0;
	MruItem = nullptr;
	ItemCounter1 = ItemCounter2 = ItemCounter3 = 0;
	MemFresh = MemStale = 0;
	// Entries stamped before the current Time lose a 32nd of their cost, 3200 becoming 3100, and
	// so grow cheaper to evict. Below 32 the shift gives zero and the cost stays.
	for (FCacheItem* Item = First; Item != Last; Item = Item->LinearNext)
		if (Item->Id != 0 && static_cast<INT>(Item->Time) < Time)
			Item->Cost -= Item->Cost >> 5;
	Time = appWrapAdd(Time, 1);
	TickCycles = plat::Cycles() - StartCycles;
}

UBOOL FMemoryCache::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	(void)Cmd;
	(void)Ar;
	return 0;
}

void FMemoryCache::Status(TCHAR* Text, INT TextCount)
{
	const DOUBLE MsPerCycle = GSecondsPerCycle * 1000.0;
	appSnprintf(Text, TextCount, TEXT("Gets=%04i (%04.1f) Crts=%03i (%04.1f) Fresh=%03iK Stale=%03iK Items=%03i Tick=%04.1f"),
		NumGets, static_cast<DOUBLE>(GetCycles) * MsPerCycle, NumCreates, static_cast<DOUBLE>(CreateCycles) * MsPerCycle,
		MemFresh / 1024, MemStale / 1024, ItemCounter1 + ItemCounter2 + ItemCounter3, static_cast<DOUBLE>(TickCycles) * MsPerCycle);
	// Cleared once printed, so these figures cover the time since the previous call; Tick resets
	// the others.
	TickCycles = 0;
	NumGets = 0;
	NumCreates = 0;
	CreateCycles = 0;
	GetCycles = 0;
}
