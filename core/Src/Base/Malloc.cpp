#include "core/Base/Malloc.h"
#include "core/Base/MallocLiveBytes.h"
#include "core/Base/OutputDevice.h"
#include "platform/win32/Win32Layer.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#if defined(GH_SANITIZE)
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

// Before appInit hands over the game's allocator, blocks come from the C library.
// The default is never destroyed: static destructors still free blocks through it.
union FDefaultMalloc
{
	FMallocAnsi Malloc;
	constexpr FDefaultMalloc() : Malloc() {}
	~FDefaultMalloc() {}
};
constinit static FDefaultMalloc GMallocAnsiDefault;
FMalloc* GMalloc = &GMallocAnsiDefault.Malloc;

// ---------------------------------------------------------------------------
// FMallocAnsi

void* FMallocAnsi::Malloc(SIZE_T Size, const TCHAR*)
{
	void* Ptr = std::malloc(Size ? Size : 1);
	if (!Ptr) appErrorf(TEXT("Out of memory: %llu bytes requested"), static_cast<unsigned long long>(Size));
	return Ptr;
}

void* FMallocAnsi::Realloc(void* Ptr, SIZE_T Size, const TCHAR* Tag)
{
	if (!Ptr) return Size ? Malloc(Size, Tag) : nullptr;
	if (!Size) { std::free(Ptr); return nullptr; }
	void* New = std::realloc(Ptr, Size);
	if (!New) appErrorf(TEXT("Out of memory: %llu bytes requested"), static_cast<unsigned long long>(Size));
	return New;
}

void FMallocAnsi::Free(void* Ptr) { std::free(Ptr); }

SIZE_T appMallocLiveBytes()
{
#if defined(GH_SANITIZE)
	return __sanitizer_get_current_allocated_bytes();
#else
	const struct mallinfo2 Info = mallinfo2();
	return Info.uordblks + Info.hblkhd;
#endif
}

// ---------------------------------------------------------------------------
// FMallocWindows
//
// Each size class has a lock of its own, so threads working in different
// classes never wait for each other. In front of the pools every thread keeps
// a small cache of free blocks per class, used last-freed first: most
// allocations and releases touch only that cache and take no lock at all. A
// pool that empties is kept for reuse (at least one per class, more while the
// kept pools stay under a budget), so a class that is used and released in
// turn does not map and unmap memory each time.

// A run of free blocks, kept in the freed memory itself. It must fit the
// smallest class (8 bytes), so the next run is a block index within the same
// pool rather than a pointer. Blocks of the 10- and 14-byte classes lie on
// 2-byte boundaries, so neither record asks for more alignment than a byte.
struct [[gnu::packed]] FFreeRun
{
	DWORD NextPlusOne;
	DWORD Blocks;
};

// A block in a thread's cache: a plain list through the freed memory.
struct [[gnu::packed]] FCachedBlock
{
	FCachedBlock* Next;
};

struct FMallocWindows::FPoolInfo
{
	SIZE_T Bytes;       // pool: block size x count; large block: requested size
	SIZE_T OsBytes;     // the same rounded up to the page size
	DWORD Taken;        // blocks out of the pool (with the users or in a thread's cache)
	BYTE* Mem;
	FPoolTable* Table;  // the owning table, or the large-block marker
	FFreeRun* FirstRun;
	FPoolInfo* Next;
	FPoolInfo** PrevLink;
};

struct alignas(64) FMallocWindows::FPoolTable
{
	FPoolInfo* FirstPool = nullptr;
	FPoolInfo* ExhaustedPool = nullptr;
	DWORD BlockSize = 0;
	// Emptied pools kept for reuse, and how many there are.
	FPoolInfo* EmptyPool = nullptr;
	DWORD EmptyCount = 0;
	// Pools made from fresh slots: after the first, the class is one whose
	// pools fill, and their pages are faulted in as they are made.
	DWORD SlotsTaken = 0;
	// Blocks a thread caches of this class at most, and how many it takes or
	// gives back at once.
	_WORD CacheLimit = 0;
	_WORD CacheBatch = 0;
	std::mutex Lock;
};

namespace
{
	// Pool records are found by address: 64 KB granules of a 48-bit address
	// space, through two levels of directories and a leaf of records.
	enum { GRANULE_SHIFT = 16, LEAF_BITS = 10, MID_BITS = 10, TOP_BITS = 12 };
	enum { LEAF_COUNT = 1 << LEAF_BITS, MID_COUNT = 1 << MID_BITS, TOP_COUNT = 1 << TOP_BITS };

	// A thread caches about this many bytes of each class, within these counts.
	// Threads churning thousands of live blocks at once then take a class's
	// lock, and write into the pools they share, once per hundreds of blocks:
	// with a quarter of this, four such threads spent more time on the locks'
	// and pools' cache lines than on their blocks.
	enum { CACHE_CLASS_BYTES = 131072, CACHE_MIN_BLOCKS = 2, CACHE_MAX_BLOCKS = 1024 };

	// Large blocks given back stay mapped, at most this many of them.
	enum { KEPT_LARGE_COUNT = 16 };
	// Trims of a class in a row, with no refill between, that mark a bulk free
	// (in a cache's random walk about its middle, one trim in eight comes
	// as the fourth of a run).
	enum { BULK_FREE_TRIMS = 4 };

	// Each 64 KB granule's kind, one byte each, for a free to find a block's
	// class in two reads: a directory of CLASS_TOP_COUNT leaves of
	// CLASS_LEAF_COUNT bytes, pages of a leaf taken only where granules are used.
	constexpr INT CLASS_LEAF_BITS = 20;
	constexpr INT CLASS_SHIFT = GRANULE_SHIFT + CLASS_LEAF_BITS;
	constexpr INT CLASS_TOP_COUNT = 1 << (48 - CLASS_SHIFT);
	constexpr PTRINT CLASS_LEAF_COUNT = PTRINT(1) << CLASS_LEAF_BITS;
	// A granule's byte: 0 for none of ours (or not the first of a large
	// block), a pool's class plus one, or GRANULE_Large for a large block's
	// first granule (handed out or in a thread's keeping).
	enum : BYTE { GRANULE_None = 0, GRANULE_Large = 0xFF };

	// Pools' memory is mapped many pool slots at a time, first this many and
	// twice as many at each mapping after, up to the most: a load that makes
	// hundreds of pools then asks the system a few times in all instead of
	// three times per pool (a map and the two trims of its alignment). Slots
	// not yet made into pools take address space only.
	enum { POOL_SLOTS_PER_MAP = 16, POOL_SLOTS_PER_MAP_MOST = 128 };
	struct FKeptLarge
	{
		BYTE* Mem;
		SIZE_T OsBytes;
	};
}

struct FMallocWindows::FPrivate
{
	FPoolTable Tables[POOL_COUNT];
	FPoolTable LargeMarker;
	// Guards the growth of the record and granule directories. A record is
	// written by whoever holds its pool's lock or its block.
	std::mutex DirLock;
	// Entry n: the first size class whose blocks hold n bytes.
	BYTE SizeToClass[MAX_POOLED_SIZE + 1];
	// Each class's CacheLimit (a thread cache's own limit when it is bound)
	// and block size, apart from the tables: a cached allocation reads the
	// size, and a table's line is written by whoever holds its lock.
	_WORD CacheLimitOf[POOL_COUNT];
	DWORD BlockSizeOf[POOL_COUNT];
	FPoolInfo** Top[TOP_COUNT]; // each entry: a directory of MID_COUNT leaves
	BYTE* GranuleTop[CLASS_TOP_COUNT]; // each entry: CLASS_LEAF_COUNT granules' bytes
	SIZE_T PageSize;
	SIZE_T EmptyBytes; // kept empty pools, under the locks of their classes
	std::mutex EmptyLock;
	UBOOL Initialised;
	// Large blocks given back and kept for reuse, oldest first, with their
	// bytes in all; under LargeLock.
	FKeptLarge KeptLarge[KEPT_LARGE_COUNT];
	INT KeptLargeCount;
	SIZE_T KeptLargeBytes;
	std::mutex LargeLock;
	// The mapped pool slots not yet used, from NextSlot on; under SlotLock.
	BYTE* NextSlot;
	INT SlotsLeft;
	INT SlotsPerMap;
	// Memory faulted in ahead by Prefault, [ReadyBegin, ReadyEnd): pools take
	// 64 KB slots from its front before any other, large blocks runs of
	// slots from its back; under SlotLock.
	BYTE* ReadyBegin;
	BYTE* ReadyEnd;
	std::mutex SlotLock;

	// A run of prefaulted slots of at least Bytes from the back of the ready
	// memory, its size rounded up to whole slots in Bytes; null when the
	// ready memory is shorter.
	BYTE* TakeReadyRun(SIZE_T& Bytes)
	{
		const SIZE_T Rounded = (Bytes + FMallocWindows::POOL_BYTES - 1) & ~SIZE_T(FMallocWindows::POOL_BYTES - 1);
		std::lock_guard<std::mutex> Guard(SlotLock);
		if (Rounded < Bytes || SIZE_T(ReadyEnd - ReadyBegin) < Rounded) return nullptr;
		ReadyEnd -= Rounded;
		Bytes = Rounded;
		return ReadyEnd;
	}

	// A 64 KB-aligned pool slot of POOL_BYTES, with its pages faulted in when
	// Populate is set (faulting a pool's pages in at once costs far less than
	// a fault as each page is first written, for a pool that will be used
	// whole). Null when the system refuses.
	BYTE* TakePoolSlot(UBOOL Populate)
	{
		const SIZE_T SlotBytes = FMallocWindows::POOL_BYTES;
		BYTE* Slot;
		{
			std::lock_guard<std::mutex> Guard(SlotLock);
			if (ReadyBegin != ReadyEnd)
			{
				Slot = ReadyBegin;
				ReadyBegin += SlotBytes;
				return Slot;
			}
			if (!SlotsLeft)
			{
				BYTE* Mapped = static_cast<BYTE*>(plat::VirtualAlloc64K(SIZE_T(SlotsPerMap) * SlotBytes));
				if (Mapped)
				{
					NextSlot = Mapped;
					SlotsLeft = SlotsPerMap;
					if (SlotsPerMap < POOL_SLOTS_PER_MAP_MOST) SlotsPerMap *= 2;
				}
			}
			if (SlotsLeft)
			{
				Slot = NextSlot;
				NextSlot += SlotBytes;
				--SlotsLeft;
			}
			else
				Slot = static_cast<BYTE*>(plat::VirtualAlloc64K(SlotBytes));
		}
		if (Slot && Populate) plat::PrefaultMemory(Slot, SlotBytes);
		return Slot;
	}

	// A kept large block for a request of OsBytes: the smallest that holds it
	// and wastes at most a quarter of the request, else none.
	BYTE* TakeKeptLarge(SIZE_T OsBytes, SIZE_T& GotBytes)
	{
		std::lock_guard<std::mutex> Guard(LargeLock);
		INT Best = -1;
		for (INT i = 0; i < KeptLargeCount; ++i)
		{
			const SIZE_T Have = KeptLarge[i].OsBytes;
			if (Have >= OsBytes && Have - OsBytes <= OsBytes / 4 && (Best < 0 || Have < KeptLarge[Best].OsBytes)) Best = i;
		}
		if (Best < 0) return nullptr;
		BYTE* Mem = KeptLarge[Best].Mem;
		GotBytes = KeptLarge[Best].OsBytes;
		KeptLargeBytes -= GotBytes;
		for (INT i = Best + 1; i < KeptLargeCount; ++i) KeptLarge[i - 1] = KeptLarge[i];
		--KeptLargeCount;
		return Mem;
	}

	// Keeps a given-back large block for reuse while the kept ones stay within
	// the budget, the oldest going back to the system to make room; a block
	// larger than a quarter of the budget goes back at once.
	void GiveLarge(BYTE* Mem, SIZE_T OsBytes)
	{
		if (OsBytes > FMallocWindows::KEPT_LARGE_BUDGET / 4)
		{
			plat::VirtualFree64K(Mem, OsBytes);
			return;
		}
		std::lock_guard<std::mutex> Guard(LargeLock);
		while (KeptLargeCount && (KeptLargeCount == KEPT_LARGE_COUNT || KeptLargeBytes + OsBytes > FMallocWindows::KEPT_LARGE_BUDGET))
		{
			plat::VirtualFree64K(KeptLarge[0].Mem, KeptLarge[0].OsBytes);
			KeptLargeBytes -= KeptLarge[0].OsBytes;
			for (INT i = 1; i < KeptLargeCount; ++i) KeptLarge[i - 1] = KeptLarge[i];
			--KeptLargeCount;
		}
		KeptLarge[KeptLargeCount++] = FKeptLarge{ Mem, OsBytes };
		KeptLargeBytes += OsBytes;
	}

	// Directory entries are written once, under DirLock, and read without it.
	static FPoolInfo** LoadEntry(FPoolInfo** const& Entry)
	{
		return std::atomic_ref<FPoolInfo** const>(Entry).load(std::memory_order_acquire);
	}
	static FPoolInfo* LoadLeaf(FPoolInfo* const& Entry)
	{
		return std::atomic_ref<FPoolInfo* const>(Entry).load(std::memory_order_acquire);
	}

	FPoolInfo* Record(const void* Ptr) const
	{
		const QWORD Granule = reinterpret_cast<PTRINT>(Ptr) >> GRANULE_SHIFT;
		if (Granule >> (LEAF_BITS + MID_BITS + TOP_BITS)) return nullptr;
		FPoolInfo** Mid = LoadEntry(Top[Granule >> (LEAF_BITS + MID_BITS)]);
		if (!Mid) return nullptr;
		FPoolInfo* Leaf = LoadLeaf(Mid[(Granule >> LEAF_BITS) & (MID_COUNT - 1)]);
		if (!Leaf) return nullptr;
		return &Leaf[Granule & (LEAF_COUNT - 1)];
	}

	// The record of Ptr's granule, making the directory entries on the way
	// (and the leaf of granule bytes that holds its byte).
	FPoolInfo* MakeRecord(const void* Ptr)
	{
		const QWORD Granule = reinterpret_cast<PTRINT>(Ptr) >> GRANULE_SHIFT;
		if (Granule >> (LEAF_BITS + MID_BITS + TOP_BITS)) return nullptr;
		if (LoadKinds(GranuleTop[Granule >> CLASS_LEAF_BITS]))
			if (FPoolInfo* Known = Record(Ptr)) return Known;
		std::lock_guard<std::mutex> Guard(DirLock);
		BYTE*& Kinds = GranuleTop[Granule >> CLASS_LEAF_BITS];
		if (!Kinds)
		{
			BYTE* Made = static_cast<BYTE*>(plat::VirtualAlloc64K(CLASS_LEAF_COUNT));
			if (!Made) return nullptr;
			std::atomic_ref<BYTE*>(Kinds).store(Made, std::memory_order_release);
		}
		FPoolInfo**& Mid = Top[Granule >> (LEAF_BITS + MID_BITS)];
		if (!Mid)
		{
			FPoolInfo** Made = static_cast<FPoolInfo**>(plat::VirtualAlloc64K(MID_COUNT * sizeof(FPoolInfo*)));
			if (!Made) return nullptr;
			std::atomic_ref<FPoolInfo**>(Mid).store(Made, std::memory_order_release);
		}
		FPoolInfo*& Leaf = Mid[(Granule >> LEAF_BITS) & (MID_COUNT - 1)];
		if (!Leaf)
		{
			FPoolInfo* Made = static_cast<FPoolInfo*>(plat::VirtualAlloc64K(LEAF_COUNT * sizeof(FPoolInfo)));
			if (!Made) return nullptr;
			std::atomic_ref<FPoolInfo*>(Leaf).store(Made, std::memory_order_release);
		}
		return &Leaf[Granule & (LEAF_COUNT - 1)];
	}

	static BYTE* LoadKinds(BYTE* const& Entry)
	{
		return std::atomic_ref<BYTE* const>(Entry).load(std::memory_order_acquire);
	}

	// The class of the pool holding Ptr, or -1 when Ptr is no pooled block
	// (a large one, one of the C library's, null). A pool's byte is written
	// before any of its blocks is handed out and stays until the pool goes
	// back to the system, so a block's holder reads it without a lock.
	INT PooledClassOf(const void* Ptr) const
	{
		const PTRINT Address = reinterpret_cast<PTRINT>(Ptr);
		if (Address >> 48) return -1;
		const BYTE* Kinds = LoadKinds(GranuleTop[Address >> CLASS_SHIFT]);
		if (!Kinds) return -1;
		const INT Class = static_cast<INT>(Kinds[(Address >> GRANULE_SHIFT) & (CLASS_LEAF_COUNT - 1)]) - 1;
		return static_cast<unsigned>(Class) < static_cast<unsigned>(FMallocWindows::POOL_COUNT) ? Class : -1;
	}

	// Sets the byte of the granule at Mem, whose record MakeRecord made.
	void SetGranule(const void* Mem, BYTE Kind)
	{
		const PTRINT Address = reinterpret_cast<PTRINT>(Mem);
		GranuleTop[Address >> CLASS_SHIFT][(Address >> GRANULE_SHIFT) & (CLASS_LEAF_COUNT - 1)] = Kind;
	}

	FPoolInfo* LiveRecord(const void* Ptr) const
	{
		FPoolInfo* Info = Record(Ptr);
		if (!Info || !Info->Table) return nullptr;
		const BYTE* B = static_cast<const BYTE*>(Ptr);
		if (B < Info->Mem || B >= Info->Mem + Info->OsBytes) return nullptr;
		return Info;
	}

	INT ClassOf(const FPoolTable* Table) const { return static_cast<INT>(Table - Tables); }
};

static void LinkPool(FMallocWindows::FPoolInfo* Info, FMallocWindows::FPoolInfo*& Head)
{
	if (Head) Head->PrevLink = &Info->Next;
	Info->Next = Head;
	Info->PrevLink = &Head;
	Head = Info;
}

static void UnlinkPool(FMallocWindows::FPoolInfo* Info)
{
	if (Info->Next) Info->Next->PrevLink = Info->PrevLink;
	*Info->PrevLink = Info->Next;
	Info->Next = nullptr;
	Info->PrevLink = nullptr;
}

// --- Pools (under the lock of their class) ---------------------------------------

using FPoolInfo = FMallocWindows::FPoolInfo;
using FPoolTable = FMallocWindows::FPoolTable;
using FMallocPrivate = FMallocWindows::FPrivate;

static void ResetRuns(FPoolInfo* Pool, const FPoolTable* Table)
{
	Pool->FirstRun = reinterpret_cast<FFreeRun*>(Pool->Mem);
	Pool->FirstRun->NextPlusOne = 0;
	Pool->FirstRun->Blocks = static_cast<DWORD>(Pool->Bytes / Table->BlockSize);
}

// A pool with free blocks at the head of the table's list: a kept empty one,
// else fresh memory from the system. Null when the system refuses.
static FPoolInfo* MakePool(FMallocPrivate* P, FPoolTable* Table)
{
	if (FPoolInfo* Kept = Table->EmptyPool)
	{
		UnlinkPool(Kept);
		--Table->EmptyCount;
		{
			std::lock_guard<std::mutex> Guard(P->EmptyLock);
			P->EmptyBytes -= Kept->OsBytes;
		}
		LinkPool(Kept, Table->FirstPool);
		return Kept;
	}
	const DWORD Count = FMallocWindows::POOL_BYTES / Table->BlockSize;
	const SIZE_T Bytes = static_cast<SIZE_T>(Count) * Table->BlockSize;
	const SIZE_T OsBytes = (Bytes + P->PageSize - 1) & ~(P->PageSize - 1);
	// A class's first pool takes pages only as its blocks are written: most
	// classes hold a few blocks in all, and a whole faulted-in slot would
	// stay resident for them.
	BYTE* Mem = P->TakePoolSlot(Table->SlotsTaken++ > 0);
	FPoolInfo* Pool = Mem ? P->MakeRecord(Mem) : nullptr;
	if (!Pool)
	{
		if (Mem) plat::VirtualFree64K(Mem, FMallocWindows::POOL_BYTES);
		return nullptr;
	}
	*Pool = FPoolInfo{ Bytes, OsBytes, 0, Mem, Table, nullptr, nullptr, nullptr };
	P->SetGranule(Mem, static_cast<BYTE>(P->ClassOf(Table) + 1));
	ResetRuns(Pool, Table);
	LinkPool(Pool, Table->FirstPool);
	return Pool;
}

// Up to Max blocks in a row from the end of the first free run of the first
// pool with free blocks, left untouched; Got tells how many. With MayMakePool
// clear, no pool is made or taken from the kept ones: null when none has
// blocks.
static BYTE* TakeBlocks(FMallocPrivate* P, FPoolTable* Table, UBOOL MayMakePool, DWORD Max, DWORD& Got)
{
	Got = 0;
	FPoolInfo* Pool = Table->FirstPool;
	if (!Pool)
	{
		if (!MayMakePool) return nullptr;
		Pool = MakePool(P, Table);
		if (!Pool) return nullptr;
	}
	FFreeRun* Run = Pool->FirstRun;
	// Runs are used from their end, so the run record stays in place.
	const DWORD Take = Run->Blocks < Max ? Run->Blocks : Max;
	Run->Blocks -= Take;
	Pool->Taken += Take;
	BYTE* Result = reinterpret_cast<BYTE*>(Run) + static_cast<SIZE_T>(Run->Blocks) * Table->BlockSize;
	if (Run->Blocks == 0)
	{
		Pool->FirstRun = Run->NextPlusOne ? reinterpret_cast<FFreeRun*>(Pool->Mem + static_cast<SIZE_T>(Run->NextPlusOne - 1) * Table->BlockSize) : nullptr;
		if (!Pool->FirstRun)
		{
			UnlinkPool(Pool);
			LinkPool(Pool, Table->ExhaustedPool);
		}
	}
	Got = Take;
	return Result;
}

static void* TakeBlock(FMallocPrivate* P, FPoolTable* Table, UBOOL MayMakePool)
{
	DWORD Got;
	return TakeBlocks(P, Table, MayMakePool, 1, Got);
}

// The whole slot goes back: a pool of fewer bytes leaves the rest of its
// slot mapped and untouched until then.
static void ReleasePool(FMallocPrivate* P, FPoolInfo* Pool)
{
	BYTE* Mem = Pool->Mem;
	P->SetGranule(Mem, GRANULE_None);
	*Pool = FPoolInfo{};
	plat::VirtualFree64K(Mem, FMallocWindows::POOL_BYTES);
}

// Gives a class's newest kept pools (never its last) back to the system until
// the kept pools of all classes come down to Goal bytes. Under EmptyLock and
// the class's lock.
static void ShedKeptPools(FMallocPrivate* P, FPoolTable* Table, SIZE_T Goal)
{
	while (Table->EmptyCount > 1 && P->EmptyBytes > Goal)
	{
		FPoolInfo* Kept = Table->EmptyPool;
		UnlinkPool(Kept);
		--Table->EmptyCount;
		P->EmptyBytes -= Kept->OsBytes;
		ReleasePool(P, Kept);
	}
}

// A pool whose last block came back: kept for reuse while the budget allows.
// At the budget's edge kept pools are given back down to half the budget
// (this class's first, then those of classes whose locks are free at once),
// and this one is kept: a class whose pools empty and fill in turn near the
// edge then finds room for a while, instead of unmapping one pool and mapping
// another at every turn while other classes' idle pools fill the budget.
static void RetirePool(FMallocPrivate* P, FPoolTable* Table, FPoolInfo* Pool)
{
	UnlinkPool(Pool);
	UBOOL Keep = Table->EmptyCount == 0;
	{
		std::lock_guard<std::mutex> Guard(P->EmptyLock);
		if (!Keep && P->EmptyBytes + Pool->OsBytes > FMallocWindows::EMPTY_POOL_BUDGET)
		{
			const SIZE_T Goal = FMallocWindows::EMPTY_POOL_BUDGET / 2 - Pool->OsBytes;
			ShedKeptPools(P, Table, Goal);
			// Only locks that are free: waiting here, under two locks, could deadlock.
			for (FPoolTable& Other : P->Tables)
			{
				if (P->EmptyBytes <= Goal) break;
				if (&Other == Table || !Other.Lock.try_lock()) continue;
				ShedKeptPools(P, &Other, Goal);
				Other.Lock.unlock();
			}
		}
		if (!Keep) Keep = P->EmptyBytes + Pool->OsBytes <= FMallocWindows::EMPTY_POOL_BUDGET;
		if (Keep) P->EmptyBytes += Pool->OsBytes;
	}
	if (Keep)
	{
		ResetRuns(Pool, Table);
		LinkPool(Pool, Table->EmptyPool);
		++Table->EmptyCount;
		return;
	}
	ReleasePool(P, Pool);
}

// Blocks in a row of one pool come back as one free run at the head of its runs.
static void GiveBlocks(FMallocPrivate* P, FPoolTable* Table, FPoolInfo* Pool, void* Ptr, DWORD Blocks)
{
	if (!Pool->FirstRun)
	{
		UnlinkPool(Pool);
		LinkPool(Pool, Table->FirstPool);
	}
	FFreeRun* Run = static_cast<FFreeRun*>(Ptr);
	Run->Blocks = Blocks;
	Run->NextPlusOne = Pool->FirstRun ? static_cast<DWORD>((reinterpret_cast<BYTE*>(Pool->FirstRun) - Pool->Mem) / Table->BlockSize) + 1 : 0;
	Pool->FirstRun = Run;
	Pool->Taken -= Blocks;
	if (Pool->Taken == 0) RetirePool(P, Table, Pool);
}

static void GiveBlock(FMallocPrivate* P, FPoolTable* Table, FPoolInfo* Pool, void* Ptr) { GiveBlocks(P, Table, Pool, Ptr, 1); }

// Gives a list of cached blocks of one class (most recently freed first) back
// to their pools, oldest first, so that the most recent ones head the pools'
// free runs and are handed out first again. Untouched blocks of a batch
// (Run, RunBlocks in a row) go back before them, as one run.
static void GiveList(FMallocPrivate* P, FPoolTable* Table, FCachedBlock* List, BYTE* Run = nullptr, DWORD RunBlocks = 0)
{
	if (!List && !RunBlocks) return;
	FCachedBlock* Reversed = nullptr;
	while (List)
	{
		FCachedBlock* Next = List->Next;
		List->Next = Reversed;
		Reversed = List;
		List = Next;
	}
	List = Reversed;
	std::lock_guard<std::mutex> Guard(Table->Lock);
	if (RunBlocks) GiveBlocks(P, Table, P->Record(Run), Run, RunBlocks);
	while (List)
	{
		FCachedBlock* Next = List->Next;
		GiveBlock(P, Table, P->Record(List), List);
		List = Next;
	}
}

// --- Thread caches -----------------------------------------------------------------

namespace
{
	struct FThreadCache
	{
		FMallocPrivate* Owner;
		FCachedBlock* Head[FMallocWindows::POOL_COUNT];
		_WORD Count[FMallocWindows::POOL_COUNT];
		// The untouched rest of the last batch: blocks in a row from Fresh on,
		// handed out after the list is used up.
		BYTE* Fresh[FMallocWindows::POOL_COUNT];
		_WORD FreshCount[FMallocWindows::POOL_COUNT];
		// Large blocks this thread gave back, oldest first, kept for its next
		// large requests; their records say they are not handed out.
		FPoolInfo* Large[FMallocWindows::THREAD_LARGE_COUNT];
		SIZE_T LargeBytes;
		INT LargeCount;
		// Trims of each class since its last refill, and the blocks the cache
		// holds of it at most now.
		BYTE TrimRun[FMallocWindows::POOL_COUNT];
		_WORD Limit[FMallocWindows::POOL_COUNT];
	};

	// A thread serves two allocators from caches (the game has one; tests
	// make more); any other is served under the locks alone.
	enum { CACHE_SLOTS = 2 };
	enum ECacheState : BYTE { CACHE_Unused, CACHE_Registered, CACHE_Finished };
	struct FThreadCaches
	{
		FThreadCache Slot[CACHE_SLOTS];
		BYTE Victim;
		BYTE State;
	};
	// Plain data, so reaching it costs no guard; the exit hook below is a
	// separate object that only a thread binding a cache touches.
	constinit thread_local FThreadCaches GThreadCaches{};

	void FlushClass(FThreadCache& Cache, INT Class)
	{
		FCachedBlock* List = Cache.Head[Class];
		BYTE* Fresh = Cache.Fresh[Class];
		const DWORD FreshCount = Cache.FreshCount[Class];
		Cache.Head[Class] = nullptr;
		Cache.Count[Class] = 0;
		Cache.Fresh[Class] = nullptr;
		Cache.FreshCount[Class] = 0;
		GiveList(Cache.Owner, &Cache.Owner->Tables[Class], List, Fresh, FreshCount);
	}

	// A large block no thread keeps goes to the allocator's shared keeping
	// (or back to the system): its record and granule byte are cleared.
	void GiveLargeShared(FMallocPrivate* P, FPoolInfo* Info)
	{
		BYTE* Mem = Info->Mem;
		const SIZE_T OsBytes = Info->OsBytes;
		P->SetGranule(Mem, GRANULE_None);
		{
			std::lock_guard<std::mutex> Guard(P->DirLock);
			*Info = FPoolInfo{};
		}
		P->GiveLarge(Mem, OsBytes);
	}

	void FlushLarge(FThreadCache& Cache)
	{
		for (INT i = 0; i < Cache.LargeCount; ++i) GiveLargeShared(Cache.Owner, Cache.Large[i]);
		Cache.LargeCount = 0;
		Cache.LargeBytes = 0;
	}

	void FlushCache(FThreadCache& Cache)
	{
		if (!Cache.Owner) return;
		for (INT Class = 0; Class < FMallocWindows::POOL_COUNT; ++Class)
			if (Cache.Head[Class] || Cache.FreshCount[Class]) FlushClass(Cache, Class);
		FlushLarge(Cache);
	}

	// A large block the thread kept for a request of OsBytes: the smallest
	// that holds it and wastes at most a quarter of the request (the shared
	// keeping's rule), handed out again; null when none fits.
	BYTE* TakeThreadLarge(FThreadCache& Cache, SIZE_T Size, SIZE_T OsBytes)
	{
		INT Best = -1;
		for (INT i = 0; i < Cache.LargeCount; ++i)
		{
			const SIZE_T Have = Cache.Large[i]->OsBytes;
			if (Have >= OsBytes && Have - OsBytes <= OsBytes / 4 && (Best < 0 || Have < Cache.Large[Best]->OsBytes)) Best = i;
		}
		if (Best < 0) return nullptr;
		FPoolInfo* Info = Cache.Large[Best];
		for (INT i = Best + 1; i < Cache.LargeCount; ++i) Cache.Large[i - 1] = Cache.Large[i];
		--Cache.LargeCount;
		Cache.LargeBytes -= Info->OsBytes;
		Info->Bytes = Size;
		Info->Table = &Cache.Owner->LargeMarker;
		return Info->Mem;
	}

	// Keeps a given-back large block in the thread's keeping, the oldest kept
	// ones going to the shared keeping to make room; false for a block above
	// half the thread's budget, which the caller gives to the shared keeping
	// itself.
	bool KeepThreadLarge(FThreadCache& Cache, FPoolInfo* Info)
	{
		const SIZE_T OsBytes = Info->OsBytes;
		if (OsBytes > FMallocWindows::THREAD_LARGE_BUDGET / 2) return false;
		while (Cache.LargeCount && (Cache.LargeCount == FMallocWindows::THREAD_LARGE_COUNT || Cache.LargeBytes + OsBytes > FMallocWindows::THREAD_LARGE_BUDGET))
		{
			FPoolInfo* Oldest = Cache.Large[0];
			for (INT i = 1; i < Cache.LargeCount; ++i) Cache.Large[i - 1] = Cache.Large[i];
			--Cache.LargeCount;
			Cache.LargeBytes -= Oldest->OsBytes;
			GiveLargeShared(Cache.Owner, Oldest);
		}
		Info->Table = nullptr;
		Cache.Large[Cache.LargeCount++] = Info;
		Cache.LargeBytes += OsBytes;
		return true;
	}

	// A finishing thread hands its cached blocks back; frees after this (later
	// thread-exit destructors) go straight to the pools.
	struct FThreadCacheExit
	{
		BYTE Touched = 0;
		~FThreadCacheExit()
		{
			for (FThreadCache& Cache : GThreadCaches.Slot)
			{
				FlushCache(Cache);
				Cache.Owner = nullptr;
			}
			GThreadCaches.State = CACHE_Finished;
		}
	};
	thread_local FThreadCacheExit GThreadCacheExit;

	[[gnu::noinline]] FThreadCache* BindCache(FMallocPrivate* P)
	{
		FThreadCaches& Caches = GThreadCaches;
		if (Caches.State == CACHE_Finished) return nullptr;
		if (Caches.State == CACHE_Unused)
		{
			GThreadCacheExit.Touched = 1;
			Caches.State = CACHE_Registered;
		}
		FThreadCache* Cache = nullptr;
		for (FThreadCache& Free : Caches.Slot)
			if (!Free.Owner)
			{
				Cache = &Free;
				break;
			}
		if (!Cache)
		{
			Cache = &Caches.Slot[Caches.Victim];
			Caches.Victim = static_cast<BYTE>((Caches.Victim + 1) % CACHE_SLOTS);
			FlushCache(*Cache);
		}
		Cache->Owner = P;
		for (INT Class = 0; Class < FMallocWindows::POOL_COUNT; ++Class)
		{
			Cache->TrimRun[Class] = 0;
			Cache->Limit[Class] = P->CacheLimitOf[Class];
		}
		return Cache;
	}

	inline FThreadCache* CacheFor(FMallocPrivate* P)
	{
		FThreadCaches& Caches = GThreadCaches;
		if (Caches.Slot[0].Owner == P) return &Caches.Slot[0];
		if (Caches.Slot[1].Owner == P) return &Caches.Slot[1];
		return BindCache(P);
	}

	// The calling thread's cached blocks of this allocator go back to the pools
	// (for the diagnostics, which count what the users hold).
	void FlushCallingThread(FMallocPrivate* P)
	{
		for (FThreadCache& Cache : GThreadCaches.Slot)
			if (Cache.Owner == P) FlushCache(Cache);
	}

	// An empty cache refills with a batch from the first pool with free blocks
	// (no second pool is begun for it) and hands out the first block. The
	// batch is taken as runs of blocks in a row; the last run stays untouched
	// behind the cache's fresh pointer (a fresh pool's pages are faulted in
	// only as its blocks are used), earlier, shorter runs are linked into the
	// cache's list in the order taken.
	[[gnu::noinline]] void* Refill(FMallocPrivate* P, FThreadCache& Cache, INT Class)
	{
		FPoolTable* Table = &P->Tables[Class];
		const DWORD BlockSize = Table->BlockSize;
		Cache.TrimRun[Class] = 0;
		Cache.Limit[Class] = Table->CacheLimit;
		std::lock_guard<std::mutex> Guard(Table->Lock);
		DWORD Want = Table->CacheBatch > 0 ? Table->CacheBatch : 1;
		DWORD Got = 0;
		BYTE* First = TakeBlocks(P, Table, 1, Want, Got);
		if (!First) return nullptr;
		Want -= Got;
		BYTE* Run = First + BlockSize;
		DWORD RunBlocks = Got - 1;
		FCachedBlock* Tail = nullptr;
		INT Listed = 0;
		while (Want)
		{
			BYTE* Next = TakeBlocks(P, Table, 0, Want, Got);
			if (!Next) break;
			Want -= Got;
			for (DWORD i = 0; i < RunBlocks; ++i)
			{
				FCachedBlock* B = reinterpret_cast<FCachedBlock*>(Run + static_cast<SIZE_T>(i) * BlockSize);
				if (Tail) Tail->Next = B;
				else Cache.Head[Class] = B;
				Tail = B;
				++Listed;
			}
			Run = Next;
			RunBlocks = Got;
		}
		if (Tail) Tail->Next = nullptr;
		Cache.Count[Class] = static_cast<_WORD>(Listed);
		Cache.Fresh[Class] = RunBlocks ? Run : nullptr;
		Cache.FreshCount[Class] = static_cast<_WORD>(RunBlocks);
		return First;
	}

	// A cache over its limit keeps the most recently freed half and gives the
	// older blocks back. A class trimmed again and again with no refill
	// between is being let go of in bulk (a level's objects, a finished
	// job's): until its next refill the cache holds only a few of it, since
	// the blocks a cache keeps hold their pools, and blocks left over from a
	// bulk free lie one or two to a pool all over the memory freed; the work
	// after it would take them first, each on a page of its own, and its
	// blocks would never gather in few pools again.
	[[gnu::noinline]] void Trim(FMallocPrivate* P, FThreadCache& Cache, INT Class)
	{
		const FPoolTable& Table = P->Tables[Class];
		if (Cache.TrimRun[Class] < BULK_FREE_TRIMS) ++Cache.TrimRun[Class];
		INT Keep = Table.CacheLimit - Table.CacheBatch;
		if (Cache.TrimRun[Class] >= BULK_FREE_TRIMS)
		{
			const INT Few = Table.CacheBatch / 4 > CACHE_MIN_BLOCKS ? Table.CacheBatch / 4 : CACHE_MIN_BLOCKS;
			Cache.Limit[Class] = static_cast<_WORD>(Few);
			Keep = Few / 2;
		}
		FCachedBlock* Last = Cache.Head[Class];
		for (INT i = 1; i < Keep; ++i) Last = Last->Next;
		FCachedBlock* Older = Last->Next;
		Last->Next = nullptr;
		Cache.Count[Class] = static_cast<_WORD>(Keep);
		GiveList(P, &P->Tables[Class], Older);
	}
}

FMallocWindows::FMallocWindows() : P(nullptr) {}

// Pools are never returned at exit: blocks may still be freed by static
// destructors. Kept large blocks belong to no one and go back, the calling
// thread's with them (other threads' go at their exit, or when the thread
// binds another allocator's cache in their place).
FMallocWindows::~FMallocWindows()
{
	if (!P) return;
	for (FThreadCache& Cache : GThreadCaches.Slot)
		if (Cache.Owner == P)
		{
			FlushCache(Cache);
			Cache.Owner = nullptr;
		}
	std::lock_guard<std::mutex> Guard(P->LargeLock);
	for (INT i = 0; i < P->KeptLargeCount; ++i) plat::VirtualFree64K(P->KeptLarge[i].Mem, P->KeptLarge[i].OsBytes);
	P->KeptLargeCount = 0;
	P->KeptLargeBytes = 0;
}

SIZE_T FMallocWindows::BlockSizeOfClass(INT i)
{
	return static_cast<SIZE_T>(4 + (i & 3)) << (i / 4 + 1);
}

void FMallocWindows::Init()
{
	static std::mutex InitLock;
	std::lock_guard<std::mutex> Guard(InitLock);
	if (P) return;
	FPrivate* Made = static_cast<FPrivate*>(plat::VirtualAlloc64K(sizeof(FPrivate)));
	if (!Made) appErrorf(TEXT("Out of memory: %llu bytes requested"), static_cast<unsigned long long>(sizeof(FPrivate)));
	new (Made) FPrivate();
	Made->PageSize = plat::PageSize();
	Made->EmptyBytes = 0;
	Made->KeptLargeCount = 0;
	Made->KeptLargeBytes = 0;
	Made->NextSlot = nullptr;
	Made->SlotsLeft = 0;
	Made->SlotsPerMap = POOL_SLOTS_PER_MAP;
	Made->ReadyBegin = nullptr;
	Made->ReadyEnd = nullptr;
	for (INT i = 0; i < POOL_COUNT; ++i)
	{
		FPoolTable& T = Made->Tables[i];
		T.BlockSize = static_cast<DWORD>(BlockSizeOfClass(i));
		INT Limit = CACHE_CLASS_BYTES / static_cast<INT>(T.BlockSize);
		if (Limit < CACHE_MIN_BLOCKS) Limit = CACHE_MIN_BLOCKS;
		if (Limit > CACHE_MAX_BLOCKS) Limit = CACHE_MAX_BLOCKS;
		T.CacheLimit = static_cast<_WORD>(Limit);
		Made->CacheLimitOf[i] = T.CacheLimit;
		Made->BlockSizeOf[i] = T.BlockSize;
		T.CacheBatch = static_cast<_WORD>(Limit / 2);
	}
	INT Index = 0;
	for (INT n = 0; n <= MAX_POOLED_SIZE; ++n)
	{
		while (Made->Tables[Index].BlockSize < static_cast<DWORD>(n)) ++Index;
		Made->SizeToClass[n] = static_cast<BYTE>(Index);
	}
	Made->Initialised = 1;
	std::atomic_ref<FPrivate*>(P).store(Made, std::memory_order_release);
}

void* FMallocWindows::Malloc(SIZE_T Size, const TCHAR* Tag)
{
	// Most requests are served from the calling thread's first cache: that
	// road is kept apart from everything else, which it would otherwise pay
	// for in saved registers at every call.
	FPrivate* const Pr = P;
	if (Pr && Size <= MAX_POOLED_SIZE)
	{
		FThreadCache& Cache = GThreadCaches.Slot[0];
		if (Cache.Owner == Pr)
		{
			const INT Class = Pr->SizeToClass[Size];
			if (FCachedBlock* Block = Cache.Head[Class])
			{
				FCachedBlock* Next = Block->Next;
				Cache.Head[Class] = Next;
				--Cache.Count[Class];
				return Block;
			}
			if (Cache.FreshCount[Class])
			{
				BYTE* Block = Cache.Fresh[Class];
				Cache.Fresh[Class] = Block + Pr->BlockSizeOf[Class];
				--Cache.FreshCount[Class];
				return Block;
			}
		}
	}
	return MallocAnyWay(Size, Tag);
}

void* FMallocWindows::MallocAnyWay(SIZE_T Size, const TCHAR*)
{
	if (!P) Init();
	void* Result = nullptr;
	if (Size <= MAX_POOLED_SIZE)
	{
		const INT Class = P->SizeToClass[Size];
		if (FThreadCache* Cache = CacheFor(P))
		{
			if (FCachedBlock* Block = Cache->Head[Class])
			{
				Cache->Head[Class] = Block->Next;
				--Cache->Count[Class];
				return Block;
			}
			if (Cache->FreshCount[Class])
			{
				BYTE* Block = Cache->Fresh[Class];
				Cache->Fresh[Class] = Block + P->BlockSizeOf[Class];
				--Cache->FreshCount[Class];
				return Block;
			}
			Result = Refill(P, *Cache, Class);
		}
		else
		{
			FPoolTable* Table = &P->Tables[Class];
			std::lock_guard<std::mutex> Guard(Table->Lock);
			Result = TakeBlock(P, Table, 1);
		}
	}
	else
	{
		SIZE_T OsBytes = (Size + P->PageSize - 1) & ~(P->PageSize - 1);
		BYTE* Mem = nullptr;
		if (OsBytes >= Size)
		{
			FThreadCache* Cache = CacheFor(P);
			if (Cache && Cache->LargeCount)
				if (BYTE* Kept = TakeThreadLarge(*Cache, Size, OsBytes)) return Kept;
			Mem = P->TakeKeptLarge(OsBytes, OsBytes);
			if (!Mem) Mem = P->TakeReadyRun(OsBytes);
			if (!Mem) Mem = static_cast<BYTE*>(plat::VirtualAlloc64K(OsBytes));
		}
		FPoolInfo* Info = Mem ? P->MakeRecord(Mem) : nullptr;
		if (Info)
		{
			*Info = FPoolInfo{ Size, OsBytes, 0, Mem, &P->LargeMarker, nullptr, nullptr, nullptr };
			P->SetGranule(Mem, GRANULE_Large);
			Result = Mem;
		}
		else if (Mem)
		{
			// An address beyond what the record directory covers: not a block we can track.
			plat::VirtualFree64K(Mem, OsBytes);
		}
	}
	if (!Result)
		appErrorf(TEXT("Out of memory: %llu bytes requested"), static_cast<unsigned long long>(Size));
	return Result;
}

void FMallocWindows::Free(void* Ptr)
{
	// A pooled block freed on a thread whose first cache is this allocator's
	// goes onto that cache: the granule byte gives its class in two reads,
	// and nothing else is touched but the cache and the block.
	FPrivate* const Pr = P;
	FThreadCache& Cache = GThreadCaches.Slot[0];
	if (Pr && Cache.Owner == Pr)
	{
		const INT Class = Pr->PooledClassOf(Ptr);
		if (Class >= 0)
		{
			FCachedBlock* Block = static_cast<FCachedBlock*>(Ptr);
			Block->Next = Cache.Head[Class];
			Cache.Head[Class] = Block;
			if (++Cache.Count[Class] > Cache.Limit[Class]) Trim(Pr, Cache, Class);
			return;
		}
	}
	FreeAnyWay(Ptr);
}

void FMallocWindows::FreeAnyWay(void* Ptr)
{
	if (!Ptr) return;
	if (!P) { std::free(Ptr); return; }
	// A live block's record does not change while the block is out, so it is
	// read without a lock.
	FPoolInfo* Info = P->LiveRecord(Ptr);
	if (!Info)
	{
		// A block from the C library, handed out before this allocator took over.
		std::free(Ptr);
		return;
	}
	FPoolTable* Table = Info->Table;
	FThreadCache* Cache = CacheFor(P);
	if (Table == &P->LargeMarker)
	{
		if (!Cache || !KeepThreadLarge(*Cache, Info)) GiveLargeShared(P, Info);
		return;
	}
	const INT Class = P->ClassOf(Table);
	if (Cache)
	{
		FCachedBlock* Block = static_cast<FCachedBlock*>(Ptr);
		Block->Next = Cache->Head[Class];
		Cache->Head[Class] = Block;
		if (++Cache->Count[Class] > Cache->Limit[Class]) Trim(P, *Cache, Class);
		return;
	}
	std::lock_guard<std::mutex> Guard(Table->Lock);
	GiveBlock(P, Table, Info, Ptr);
}

void* FMallocWindows::Realloc(void* Ptr, SIZE_T Size, const TCHAR* Tag)
{
	if (!Ptr) return Size ? Malloc(Size, Tag) : nullptr;
	if (!Size) { Free(Ptr); return nullptr; }
	if (!P) Init();
	FPoolInfo* Info = P->LiveRecord(Ptr);
	if (!Info)
	{
		void* New = std::realloc(Ptr, Size);
		if (!New) appErrorf(TEXT("Out of memory: %llu bytes requested"), static_cast<unsigned long long>(Size));
		return New;
	}
	SIZE_T OldBytes;
	if (Info->Table == &P->LargeMarker)
	{
		// Keep a large block unless it must grow or would shrink by more than a third.
		if (!(Size > Info->OsBytes || Size * 3 < Info->OsBytes * 2))
		{
			Info->Bytes = Size;
			return Ptr;
		}
		OldBytes = Info->Bytes;
	}
	else
	{
		if (Size <= Info->Table->BlockSize && P->SizeToClass[Size] == P->ClassOf(Info->Table))
			return Ptr;
		OldBytes = Info->Table->BlockSize;
	}
	void* New = Malloc(Size, Tag);
	std::memcpy(New, Ptr, OldBytes < Size ? OldBytes : Size);
	Free(Ptr);
	return New;
}

SIZE_T FMallocWindows::Prefault(SIZE_T Bytes)
{
	if (!P) Init();
	// Pools made already fault their pages in as they are written (a class's
	// first pool, mostly), and blocks of any of them may be free, in a
	// thread's cache if not in the pool: all are faulted in too, which keeps
	// what their blocks hold.
	for (FPoolTable& Table : P->Tables)
	{
		std::lock_guard<std::mutex> Guard(Table.Lock);
		for (FPoolInfo* Head : { Table.FirstPool, Table.ExhaustedPool, Table.EmptyPool })
			for (const FPoolInfo* Pool = Head; Pool; Pool = Pool->Next) plat::PrefaultMemory(Pool->Mem, Pool->OsBytes);
	}
	// Whole large pages: a part of one would be small pages, whose first use
	// costs about as much as a fault though they are resident (the large
	// blocks, taken from the back, would start there).
	const SIZE_T LargePage = plat::LargePageSize();
	const SIZE_T Rounded = (Bytes + LargePage - 1) & ~(LargePage - 1);
	if (Rounded < Bytes) return PrefaultedBytes();
	{
		std::lock_guard<std::mutex> Guard(P->SlotLock);
		if (SIZE_T(P->ReadyEnd - P->ReadyBegin) >= Rounded) return SIZE_T(P->ReadyEnd - P->ReadyBegin);
	}
	// Mapped and faulted in outside the lock: pools made meanwhile keep
	// taking the old ready memory, whose rest then goes back.
	// Large pages where the system gives them: a load that makes tens of
	// thousands of objects in fresh memory otherwise spends much of its time
	// on missed translations of small pages.
	BYTE* Mapped = Rounded ? static_cast<BYTE*>(plat::VirtualAllocLargePages(Rounded)) : nullptr;
	if (!Mapped) return PrefaultedBytes();
	plat::PrefaultMemory(Mapped, Rounded);
	BYTE* OldBegin;
	BYTE* OldEnd;
	{
		std::lock_guard<std::mutex> Guard(P->SlotLock);
		OldBegin = P->ReadyBegin;
		OldEnd = P->ReadyEnd;
		P->ReadyBegin = Mapped;
		P->ReadyEnd = Mapped + Rounded;
	}
	if (OldEnd != OldBegin) plat::VirtualFree64K(OldBegin, SIZE_T(OldEnd - OldBegin));
	return Rounded;
}

SIZE_T FMallocWindows::PrefaultedBytes() const
{
	if (!P) return 0;
	std::lock_guard<std::mutex> Guard(P->SlotLock);
	return SIZE_T(P->ReadyEnd - P->ReadyBegin);
}

SIZE_T FMallocWindows::PooledSizeFor(SIZE_T Size) const
{
	if (!P || Size > MAX_POOLED_SIZE) return 0;
	return P->Tables[P->SizeToClass[Size]].BlockSize;
}

UBOOL FMallocWindows::Owns(const void* Ptr) const
{
	if (!P || !Ptr) return 0;
	FlushCallingThread(P);
	const FPoolInfo* Info = P->LiveRecord(Ptr);
	if (!Info) return 0;
	if (Info->Table == &P->LargeMarker) return 1;
	// A kept empty pool holds no block that was handed out.
	std::lock_guard<std::mutex> Guard(Info->Table->Lock);
	return Info->Taken != 0;
}

INT FMallocWindows::PoolCountFor(SIZE_T Size) const
{
	if (!P || Size > MAX_POOLED_SIZE) return 0;
	FlushCallingThread(P);
	FPoolTable* Table = &P->Tables[P->SizeToClass[Size]];
	std::lock_guard<std::mutex> Guard(Table->Lock);
	INT Count = 0;
	for (const FPoolInfo* I = Table->FirstPool; I; I = I->Next) ++Count;
	for (const FPoolInfo* I = Table->ExhaustedPool; I; I = I->Next) ++Count;
	return Count;
}

INT FMallocWindows::KeptPoolCountFor(SIZE_T Size) const
{
	if (!P || Size > MAX_POOLED_SIZE) return 0;
	FlushCallingThread(P);
	FPoolTable* Table = &P->Tables[P->SizeToClass[Size]];
	std::lock_guard<std::mutex> Guard(Table->Lock);
	return static_cast<INT>(Table->EmptyCount);
}

SIZE_T FMallocWindows::LargeSystemBytes(const void* Ptr) const
{
	if (!P) return 0;
	const FPoolInfo* Info = P->LiveRecord(Ptr);
	return Info && Info->Table == &P->LargeMarker ? Info->OsBytes : 0;
}

// ---------------------------------------------------------------------------
// The global operators route to GMalloc. Under the sanitizers they stay the
// sanitizers' own, so that every block is checked.
#if !defined(GH_SANITIZE)
static void* RoutedNew(std::size_t Size)
{
	// Sizes round up to 16 so that every block is 16-byte aligned: classes of a
	// multiple of 16 bytes lie on 16-byte boundaries of their 64 KB pools.
	const std::size_t Rounded = Size ? (Size + 15) & ~static_cast<std::size_t>(15) : 16;
	return GMalloc->Malloc(Rounded, TEXT("new"));
}
void* operator new(std::size_t Size) { return RoutedNew(Size); }
void* operator new[](std::size_t Size) { return RoutedNew(Size); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept
{
	try { return RoutedNew(Size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept
{
	try { return RoutedNew(Size); } catch (...) { return nullptr; }
}
void operator delete(void* Ptr) noexcept { GMalloc->Free(Ptr); }
void operator delete[](void* Ptr) noexcept { GMalloc->Free(Ptr); }
void operator delete(void* Ptr, std::size_t) noexcept { GMalloc->Free(Ptr); }
void operator delete[](void* Ptr, std::size_t) noexcept { GMalloc->Free(Ptr); }
void operator delete(void* Ptr, const std::nothrow_t&) noexcept { GMalloc->Free(Ptr); }
void operator delete[](void* Ptr, const std::nothrow_t&) noexcept { GMalloc->Free(Ptr); }
#endif
