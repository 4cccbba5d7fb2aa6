// The allocator interface and its two implementations: the pooled allocator
// of the game, and the system allocator used before start-up and under the
// sanitizers (so that they see every block).
#pragma once

#include "core/Base/CoreTypes.h"

class FMalloc
{
public:
	virtual ~FMalloc() {}
	virtual void* Malloc(SIZE_T Size, const TCHAR* Tag) { (void)Size; (void)Tag; return nullptr; }
	virtual void* Realloc(void* Ptr, SIZE_T Size, const TCHAR* Tag) { (void)Ptr; (void)Size; (void)Tag; return nullptr; }
	virtual void Free(void* Ptr) { (void)Ptr; }
	virtual void DumpAllocs() {}
	virtual void HeapCheck() {}
	virtual void Init() {}
	virtual void Exit() {}
};

// Forwards to the C library; blocks are 16-byte aligned.
class FMallocAnsi : public FMalloc
{
public:
	void* Malloc(SIZE_T Size, const TCHAR* Tag) override;
	void* Realloc(void* Ptr, SIZE_T Size, const TCHAR* Tag) override;
	void Free(void* Ptr) override;
};

// Small blocks (up to 32768 bytes) come from 64 KB pools in 49 size classes,
// found from the block's address; larger blocks come from the system directly
// (a few given-back ones are kept for reuse, by the thread that gave them
// back first).
// Any thread may allocate and free: each size class has its own lock, and
// each thread caches a few free blocks per class in front of the pools.
class FMallocWindows : public FMalloc
{
public:
	enum { POOL_COUNT = 49, MAX_POOLED_SIZE = 32768, POOL_BYTES = 65536 };
	// Emptied pools stay mapped for reuse while all kept pools together stay
	// within this many bytes; the first emptied pool of each class is always kept.
	enum : SIZE_T { EMPTY_POOL_BUDGET = SIZE_T(4) << 20 };
	// Large blocks given back stay mapped for the next large request of about
	// their size (at most a quarter more) while the kept ones together stay
	// within this many bytes; a block above a quarter of it is never kept.
	enum : SIZE_T { KEPT_LARGE_BUDGET = SIZE_T(16) << 20 };
	// Before that, a thread keeps the large blocks it gives back for its own
	// next large requests (the same fit): at most THREAD_LARGE_COUNT, within
	// THREAD_LARGE_BUDGET bytes, none above half of it. The oldest go on to
	// the shared keeping to make room, and all of them when the thread ends,
	// or when the allocator goes (the destroying thread's).
	enum : SIZE_T { THREAD_LARGE_BUDGET = SIZE_T(1) << 20 };
	enum { THREAD_LARGE_COUNT = 4 };

	FMallocWindows();
	~FMallocWindows() override;
	void* Malloc(SIZE_T Size, const TCHAR* Tag) override;
	void* Realloc(void* Ptr, SIZE_T Size, const TCHAR* Tag) override;
	void Free(void* Ptr) override;
	void Init() override;

	// Maps Bytes (rounded up to whole 2 MB pages) and faults them in now,
	// for the pools and large blocks made next, of any size: a caller about to
	// make many objects at once (a level's load) then does not wait on the
	// system for each fresh page. The memory is held until blocks take it;
	// a larger request replaces what is left of a smaller one. Returns the
	// bytes ready, fewer than asked when the system refuses.
	SIZE_T Prefault(SIZE_T Bytes);
	// Prefaulted bytes no block has taken yet.
	SIZE_T PrefaultedBytes() const;

	// Introspection for tests and diagnostics.
	static SIZE_T BlockSizeOfClass(INT Index);
	// The block size a request of Size bytes gets, 0 for a large block.
	SIZE_T PooledSizeFor(SIZE_T Size) const;
	// True when Ptr is a block this allocator handed out (pooled or large).
	UBOOL Owns(const void* Ptr) const;
	// Live pools of the size class serving Size bytes (pools holding blocks
	// that callers have; the calling thread's cached blocks go back first).
	INT PoolCountFor(SIZE_T Size) const;
	// Emptied pools of that size class kept for reuse.
	INT KeptPoolCountFor(SIZE_T Size) const;
	// Bytes the system gave for the large block at Ptr (0 when it is not one).
	SIZE_T LargeSystemBytes(const void* Ptr) const;

	struct FPoolInfo;
	struct FPoolTable;
	struct FPrivate;
private:
	// Malloc's every road but the calling thread's cache.
	[[gnu::noinline]] void* MallocAnyWay(SIZE_T Size, const TCHAR* Tag);
	// Free's every road but a pooled block onto the calling thread's first cache.
	[[gnu::noinline]] void FreeAnyWay(void* Ptr);
	FPrivate* P;
};

// Every heap block of the engine comes from here.
extern FMalloc* GMalloc;

inline void* appMalloc(SIZE_T Size, const TCHAR* Tag) { return GMalloc->Malloc(Size, Tag); }
inline void* appRealloc(void* Ptr, SIZE_T Size, const TCHAR* Tag) { return GMalloc->Realloc(Ptr, Size, Tag); }
inline void appFree(void* Ptr) { GMalloc->Free(Ptr); }
