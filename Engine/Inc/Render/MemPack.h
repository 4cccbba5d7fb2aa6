// A sub-allocator over one heap block: the streamers place every streamed data
// block in a pack of their own, so streaming has a hard memory ceiling, never
// goes to the general heap per request, and can slide its blocks down while
// the game runs.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/HashMap.h"

#include <set>

// One free chunk, shared by the address order and the size order. Chunks are
// keyed by their offset from the pack's base, so the keys stay 32-bit.
struct MemChunkInfo
{
	DWORD Start;
	INT Size;
	// Of equal sizes the chunk entered last is taken first.
	QWORD Entered;
};

class FMemPack
{
public:
	// Bytes per size unit.
	INT Unit = 1;
	BYTE* Base = nullptr;
	INT TotalSize = 0;
	// A power of two: every block start and size is a multiple of it.
	INT Alignment = 1;
	UBOOL ExternalInfo = 0;
	UBOOL ExternalSizes = 0;
	INT NumLiveBlocks = 0;
	INT NumAllocs = 0;
	INT UsedBytes = 0;
	INT NumReallocs = 0;
	// Live block offset -> its size.
	TMap<DWORD, INT> BlockSizes;

	// A pack larger than this is held to it, so every offset and size fits 31 bits.
	enum { MAX_PACK = 0x40000000 };

	FMemPack() = default;
	FMemPack(const FMemPack&) = delete;
	FMemPack& operator=(const FMemPack&) = delete;
	~FMemPack();

	UBOOL Init(INT Size, INT InAlignment, UBOOL External);
	// Best fit; the size is rounded up to the alignment here.
	void* Malloc(INT Size);
	// A block the pack did not hand out (or one already freed) is ignored.
	void Free(void* Block);
	// Moves the block to the lowest free chunk (the defragmenters' slide);
	// when that is too small the best fit takes it, and when nothing fits the
	// block stays where it was and null is returned.
	void* Realloc(void* Block, INT NewSize);
	void Release();

	// What the defragmenters read: the number of free chunks and the lowest free address.
	INT FreeChunkCount() const { return static_cast<INT>(ByAddress.size()); }
	BYTE* LowestFree() const { return ByAddress.empty() ? nullptr : Base + (*ByAddress.begin())->Start; }
	INT LargestFree() const { return BySize.empty() ? 0 : (*BySize.rbegin())->Size; }
	INT RoundUp(INT Size) const { return static_cast<INT>((static_cast<QWORD>(Size) + Alignment - 1) & ~static_cast<QWORD>(Alignment - 1)); }

private:
	struct FByAddress { bool operator()(const MemChunkInfo* A, const MemChunkInfo* B) const { return A->Start < B->Start; } };
	struct FBySize
	{
		bool operator()(const MemChunkInfo* A, const MemChunkInfo* B) const
		{
			return A->Size != B->Size ? A->Size < B->Size : A->Entered > B->Entered;
		}
	};
	std::set<MemChunkInfo*, FByAddress> ByAddress;
	std::set<MemChunkInfo*, FBySize> BySize;
	QWORD NextEntered = 0;

	MemChunkInfo* NewChunk(DWORD Start, INT Size);
	void Unlink(MemChunkInfo* Chunk);
	void Resize(MemChunkInfo* Chunk, INT Size);
	// Enters a range as free, merged with the free chunks it touches.
	void AddFree(DWORD Start, INT Size);
	// Takes Size bytes from the start of a free chunk; the rest stays free.
	DWORD TakeFrom(MemChunkInfo* Chunk, INT Size);
	// Takes back a range that lies inside one free chunk.
	void TakeRange(DWORD Start, INT Size);
	MemChunkInfo* BestFit(INT Size) const;
	void FreeChunks();
	INT Offset(const void* Block) const;
};
