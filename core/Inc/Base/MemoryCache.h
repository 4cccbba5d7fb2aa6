// FMemoryCache: a cache of derived data in one fixed block. Entries are found by
// 64-bit id and locked while in use; when space runs out the cheapest contiguous
// run of unlocked entries is evicted. An entry's cost starts at its size and decays
// while it is not used, so large and recently used entries survive longest.
#pragma once

#include "core/Base/CoreTypes.h"

class FOutputDevice;

// One span of the data block, free (Id 0) or holding an entry.
struct FCacheItem
{
	QWORD Id = 0;
	BYTE* Data = nullptr;
	_WORD Time = 0;        // cache time of the last create or find
	BYTE Segment = 0;
	BYTE Hashed = 0;       // in its hash chain (a locked entry flushed by id is not)
	INT Cost = 0;          // eviction cost: the size, decaying while unused
	INT LockCount = 0;     // users holding the entry; a locked entry is never evicted
	FCacheItem* LinearNext = nullptr;
	FCacheItem* LinearPrev = nullptr;
	FCacheItem* HashNext = nullptr;

	bool IsLocked() const { return LockCount > 0; }
	// Every Create and every hit of Get locks once; the user unlocks once per lock.
	void Unlock() { if (LockCount > 0) LockCount--; }
	// The span ends where the next item's begins.
	INT GetSize() const { return static_cast<INT>(LinearNext->Data - Data); }
	DWORD GetIdLow() const { return static_cast<DWORD>(Id); }
};

class FMemoryCache
{
public:
	enum { HASH_COUNT = 16384, DEFAULT_ALIGNMENT = 8, SPLIT_THRESHOLD = 256 };

	FMemoryCache() = default;
	~FMemoryCache();
	FMemoryCache(const FMemoryCache&) = delete;
	FMemoryCache& operator=(const FMemoryCache&) = delete;

	// Mem null: the cache allocates its own block. SegmentSize 0: one segment.
	void Init(INT CacheSize, INT MaxItems, void* Mem = nullptr, INT SegmentSize = 0);
	void Exit(UBOOL FreeMemory);
	// Makes room, enters a locked entry and returns its data aligned to Alignment.
	BYTE* Create(QWORD Id, FCacheItem*& Item, INT CreateSize, INT Alignment = DEFAULT_ALIGNMENT, INT SafetyPad = 0);
	// A hit locks the entry and returns its data aligned to Alignment; a miss returns null.
	BYTE* Get(QWORD Id, FCacheItem*& Item, INT Alignment = DEFAULT_ALIGNMENT);
	// Id 0: every entry; Mask all ones: the entry with exactly Id; else every entry whose
	// low id half matches Id's under Mask. Locked entries stay.
	void Flush(QWORD Id = 0, DWORD Mask = ~0u);
	// Advances the cache time and decays the cost of every entry not used this frame.
	void Tick();
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar);
	void Status(TCHAR* Text, INT TextCount);

	UBOOL IsInitialized() const { return Initialized; }
	INT GetTime() const { return Time; }
	INT GetCacheSize() const { return CacheSize; }
	BYTE* GetCacheMemory() const { return CacheMemory; }
	// The linear list runs from GetFirst to the sentinel GetLast.
	FCacheItem* GetFirst() const { return First; }
	FCacheItem* GetLast() const { return Last; }
	INT CountUnusedItems() const;
	INT GetNumCreates() const { return NumCreates; }

	static DWORD HashIndex(QWORD Id)
	{
		const DWORD Lo = static_cast<DWORD>(Id);
		return (Lo ^ (Lo >> 12) ^ (Lo >> 24)) & (HASH_COUNT - 1);
	}

private:
	FCacheItem* TakeUnused();
	void ReturnUnused(FCacheItem* Item);
	void Unlink(FCacheItem* Item);
	void InsertAfter(FCacheItem* Before, FCacheItem* Item);
	void AddToHash(FCacheItem* Item);
	void RemoveFromHash(FCacheItem* Item);
	// Frees an unlocked item and merges it with free neighbours of its segment;
	// returns the item after the merged span.
	FCacheItem* FreeItem(FCacheItem* Item);

	UBOOL Initialized = 0;
	INT Time = 0;
	QWORD MruId = 0;
	FCacheItem* MruItem = nullptr;
	FCacheItem* ItemMemory = nullptr;
	FCacheItem* First = nullptr;
	FCacheItem* Last = nullptr;
	FCacheItem* UnusedItems = nullptr;
	FCacheItem* Hash[HASH_COUNT] = {};
	BYTE* CacheMemory = nullptr;
	UBOOL OwnsMemory = 0;
	INT NumGets = 0, NumCreates = 0;
	QWORD CreateCycles = 0, GetCycles = 0, TickCycles = 0;
	INT ItemCounter1 = 0, ItemCounter2 = 0;
	INT MaxItems = 0;
	INT ItemCounter3 = 0, MemFresh = 0, MemStale = 0;
	INT CacheSize = 0;
};

// The engine's cache of derived data.
extern FMemoryCache GMemoryCache;
