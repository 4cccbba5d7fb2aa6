#include "core/Base/Malloc.h"
#include "core/Base/OutputDevice.h"
#include "platform/win32/Win32Layer.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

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

// ---------------------------------------------------------------------------
// FMallocWindows

// A run of free blocks, kept in the freed memory itself. It must fit the
// smallest class (8 bytes), so the next run is a block index within the same
// pool rather than a pointer.
struct FFreeRun
{
	DWORD NextPlusOne;
	DWORD Blocks;
};

struct FMallocWindows::FPoolInfo
{
	SIZE_T Bytes;       // pool: block size x count; large block: requested size
	SIZE_T OsBytes;     // the same rounded up to the page size
	DWORD Taken;
	BYTE* Mem;
	FPoolTable* Table;  // the owning table, or the large-block marker
	FFreeRun* FirstRun;
	FPoolInfo* Next;
	FPoolInfo** PrevLink;
};

struct FMallocWindows::FPoolTable
{
	FPoolInfo* FirstPool;
	FPoolInfo* ExhaustedPool;
	DWORD BlockSize;
};

namespace
{
	// Pool records are found by address: 64 KB granules of a 48-bit address
	// space, through two levels of directories and a leaf of records.
	enum { GRANULE_SHIFT = 16, LEAF_BITS = 10, MID_BITS = 10, TOP_BITS = 12 };
	enum { LEAF_COUNT = 1 << LEAF_BITS, MID_COUNT = 1 << MID_BITS, TOP_COUNT = 1 << TOP_BITS };
}

struct FMallocWindows::FPrivate
{
	std::mutex Lock;
	FPoolTable Tables[POOL_COUNT];
	FPoolTable LargeMarker;
	FPoolTable* SizeToTable[MAX_POOLED_SIZE + 1];
	FPoolInfo** Top[TOP_COUNT]; // each entry: a directory of MID_COUNT leaves
	SIZE_T PageSize;
	UBOOL Initialised;

	FPoolInfo** MidFor(QWORD Granule, UBOOL Create)
	{
		FPoolInfo**& Mid = Top[Granule >> (LEAF_BITS + MID_BITS)];
		if (!Mid && Create)
			Mid = static_cast<FPoolInfo**>(plat::VirtualAlloc64K(MID_COUNT * sizeof(FPoolInfo*)));
		return Mid;
	}

	FPoolInfo* Record(const void* Ptr, UBOOL Create)
	{
		const QWORD Granule = reinterpret_cast<PTRINT>(Ptr) >> GRANULE_SHIFT;
		if (Granule >> (LEAF_BITS + MID_BITS + TOP_BITS)) return nullptr;
		FPoolInfo** Mid = MidFor(Granule, Create);
		if (!Mid) return nullptr;
		FPoolInfo*& Leaf = Mid[(Granule >> LEAF_BITS) & (MID_COUNT - 1)];
		if (!Leaf && Create)
			Leaf = static_cast<FPoolInfo*>(plat::VirtualAlloc64K(LEAF_COUNT * sizeof(FPoolInfo)));
		if (!Leaf) return nullptr;
		return &Leaf[Granule & (LEAF_COUNT - 1)];
	}

	FPoolInfo* LiveRecord(const void* Ptr)
	{
		FPoolInfo* Info = Record(Ptr, 0);
		if (!Info || !Info->Table) return nullptr;
		const BYTE* B = static_cast<const BYTE*>(Ptr);
		if (B < Info->Mem || B >= Info->Mem + Info->OsBytes) return nullptr;
		return Info;
	}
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

FMallocWindows::FMallocWindows() : P(nullptr) {}

// Pools are never returned at exit: blocks may still be freed by static destructors.
FMallocWindows::~FMallocWindows() {}

SIZE_T FMallocWindows::BlockSizeOfClass(INT i)
{
	return static_cast<SIZE_T>(4 + (i & 3)) << (i / 4 + 1);
}

void FMallocWindows::Init()
{
	if (P) return;
	P = static_cast<FPrivate*>(plat::VirtualAlloc64K(sizeof(FPrivate)));
	if (!P) appErrorf(TEXT("Out of memory: %llu bytes requested"), static_cast<unsigned long long>(sizeof(FPrivate)));
	new (P) FPrivate();
	P->PageSize = plat::PageSize();
	for (INT i = 0; i < POOL_COUNT; ++i)
		P->Tables[i] = FPoolTable{ nullptr, nullptr, static_cast<DWORD>(BlockSizeOfClass(i)) };
	P->LargeMarker = FPoolTable{ nullptr, nullptr, 0 };
	INT Index = 0;
	for (INT n = 0; n <= MAX_POOLED_SIZE; ++n)
	{
		while (P->Tables[Index].BlockSize < static_cast<DWORD>(n)) ++Index;
		P->SizeToTable[n] = &P->Tables[Index];
	}
	P->Initialised = 1;
}

void* FMallocWindows::Malloc(SIZE_T Size, const TCHAR*)
{
	if (!P) Init();
	void* Result = nullptr;
	{
		std::lock_guard<std::mutex> Guard(P->Lock);
		if (Size > MAX_POOLED_SIZE)
		{
			const SIZE_T OsBytes = (Size + P->PageSize - 1) & ~(P->PageSize - 1);
			BYTE* Mem = OsBytes >= Size ? static_cast<BYTE*>(plat::VirtualAlloc64K(OsBytes)) : nullptr;
			FPoolInfo* Info = Mem ? P->Record(Mem, 1) : nullptr;
			if (Info)
			{
				*Info = FPoolInfo{ Size, OsBytes, 0, Mem, &P->LargeMarker, nullptr, nullptr, nullptr };
				Result = Mem;
			}
			else if (Mem)
			{
				// An address beyond what the record directory covers: not a block we can track.
				plat::VirtualFree64K(Mem, OsBytes);
			}
		}
		else
		{
			FPoolTable* Table = P->SizeToTable[Size];
			FPoolInfo* Pool = Table->FirstPool;
			if (!Pool)
			{
				const DWORD Count = POOL_BYTES / Table->BlockSize;
				const SIZE_T Bytes = static_cast<SIZE_T>(Count) * Table->BlockSize;
				const SIZE_T OsBytes = (Bytes + P->PageSize - 1) & ~(P->PageSize - 1);
				BYTE* Mem = static_cast<BYTE*>(plat::VirtualAlloc64K(OsBytes));
				Pool = Mem ? P->Record(Mem, 1) : nullptr;
				if (Pool)
				{
					*Pool = FPoolInfo{ Bytes, OsBytes, 0, Mem, Table, reinterpret_cast<FFreeRun*>(Mem), nullptr, nullptr };
					Pool->FirstRun->NextPlusOne = 0;
					Pool->FirstRun->Blocks = Count;
					LinkPool(Pool, Table->FirstPool);
				}
				else if (Mem)
					plat::VirtualFree64K(Mem, OsBytes);
			}
			if (Pool)
			{
				FFreeRun* Run = Pool->FirstRun;
				// Runs are used from their end, so the run record stays in place.
				--Run->Blocks;
				++Pool->Taken;
				Result = reinterpret_cast<BYTE*>(Run) + static_cast<SIZE_T>(Run->Blocks) * Table->BlockSize;
				if (Run->Blocks == 0)
				{
					Pool->FirstRun = Run->NextPlusOne ? reinterpret_cast<FFreeRun*>(Pool->Mem + static_cast<SIZE_T>(Run->NextPlusOne - 1) * Table->BlockSize) : nullptr;
					if (!Pool->FirstRun)
					{
						UnlinkPool(Pool);
						LinkPool(Pool, Table->ExhaustedPool);
					}
				}
			}
		}
	}
	if (!Result)
		appErrorf(TEXT("Out of memory: %llu bytes requested"), static_cast<unsigned long long>(Size));
	return Result;
}

void FMallocWindows::Free(void* Ptr)
{
	if (!Ptr) return;
	if (!P) { std::free(Ptr); return; }
	std::unique_lock<std::mutex> Guard(P->Lock);
	FPoolInfo* Info = P->LiveRecord(Ptr);
	if (!Info)
	{
		// A block from the C library, handed out before this allocator took over.
		Guard.unlock();
		std::free(Ptr);
		return;
	}
	if (Info->Table == &P->LargeMarker)
	{
		plat::VirtualFree64K(Info->Mem, Info->OsBytes);
		*Info = FPoolInfo{};
		return;
	}
	FPoolTable* Table = Info->Table;
	if (!Info->FirstRun)
	{
		UnlinkPool(Info);
		LinkPool(Info, Table->FirstPool);
	}
	FFreeRun* Run = static_cast<FFreeRun*>(Ptr);
	Run->Blocks = 1;
	Run->NextPlusOne = Info->FirstRun ? static_cast<DWORD>((reinterpret_cast<BYTE*>(Info->FirstRun) - Info->Mem) / Table->BlockSize) + 1 : 0;
	Info->FirstRun = Run;
	if (--Info->Taken == 0)
	{
		UnlinkPool(Info);
		plat::VirtualFree64K(Info->Mem, Info->OsBytes);
		*Info = FPoolInfo{};
	}
}

void* FMallocWindows::Realloc(void* Ptr, SIZE_T Size, const TCHAR* Tag)
{
	if (!Ptr) return Size ? Malloc(Size, Tag) : nullptr;
	if (!Size) { Free(Ptr); return nullptr; }
	if (!P) Init();
	FPoolInfo Copy;
	{
		std::lock_guard<std::mutex> Guard(P->Lock);
		FPoolInfo* Info = P->LiveRecord(Ptr);
		if (!Info)
			Copy = FPoolInfo{};
		else
			Copy = *Info;
		if (Info && Info->Table == &P->LargeMarker)
		{
			// Keep a large block unless it must grow or would shrink by more than a third.
			if (!(Size > Info->OsBytes || Size * 3 < Info->OsBytes * 2))
			{
				Info->Bytes = Size;
				return Ptr;
			}
		}
	}
	if (!Copy.Table)
	{
		void* New = std::realloc(Ptr, Size);
		if (!New) appErrorf(TEXT("Out of memory: %llu bytes requested"), static_cast<unsigned long long>(Size));
		return New;
	}
	SIZE_T OldBytes;
	if (Copy.Table == &P->LargeMarker)
		OldBytes = Copy.Bytes;
	else
	{
		if (Size <= Copy.Table->BlockSize && P->SizeToTable[Size] == Copy.Table)
			return Ptr;
		OldBytes = Copy.Table->BlockSize;
	}
	void* New = Malloc(Size, Tag);
	std::memcpy(New, Ptr, OldBytes < Size ? OldBytes : Size);
	Free(Ptr);
	return New;
}

SIZE_T FMallocWindows::PooledSizeFor(SIZE_T Size) const
{
	if (!P || Size > MAX_POOLED_SIZE) return 0;
	return P->SizeToTable[Size]->BlockSize;
}

UBOOL FMallocWindows::Owns(const void* Ptr) const
{
	if (!P || !Ptr) return 0;
	std::lock_guard<std::mutex> Guard(P->Lock);
	return P->LiveRecord(Ptr) != nullptr;
}

INT FMallocWindows::PoolCountFor(SIZE_T Size) const
{
	if (!P || Size > MAX_POOLED_SIZE) return 0;
	std::lock_guard<std::mutex> Guard(P->Lock);
	const FPoolTable* Table = P->SizeToTable[Size];
	INT Count = 0;
	for (const FPoolInfo* I = Table->FirstPool; I; I = I->Next) ++Count;
	for (const FPoolInfo* I = Table->ExhaustedPool; I; I = I->Next) ++Count;
	return Count;
}

SIZE_T FMallocWindows::LargeSystemBytes(const void* Ptr) const
{
	if (!P) return 0;
	std::lock_guard<std::mutex> Guard(P->Lock);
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
