/*
 * Carves blocks out of one allocation and keeps the free space as chunk records stored outside it.
 * Each chunk sits in two ordered sets, one by address for merging neighbours and one by size for
 * finding a fit, so a chunk's size changes only through Resize, which re-keys it. BlockSizes maps
 * the offset of a live block to its rounded size, and Free and Realloc act only on offsets found
 * there. Until Init has succeeded there are no free chunks and Malloc returns null.
 */
#include "engine/Render/MemPack.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Malloc.h"
#include "core/Base/Names.h"
#include "core/Base/OutputDevice.h"

#include <cstring>
#include <new>

FMemPack::~FMemPack()
{
	if (Base) Release();
	FreeChunks();
}

UBOOL FMemPack::Init(INT Size, INT InAlignment, UBOOL External)
{
	if (Base) Release();
	FreeChunks();
	// A non-power-of-two alignment would break every rounding below.
	if (InAlignment < 1 || (InAlignment & (InAlignment - 1)) || InAlignment > 0x10000) InAlignment = 1;
	Alignment = InAlignment;
	ExternalInfo = ExternalSizes = External;
	if (Size <= 0) return 0;
	if (Size > MAX_PACK) Size = MAX_PACK;
	Base = static_cast<BYTE*>(GMalloc->Malloc(static_cast<SIZE_T>(Size), TEXT("FMemPack")));
	if (!Base) return 0;
	TotalSize = Size;
	// The base itself may be unaligned, so the first free offset makes up for it: with Alignment
	// 128 and a base at 0x1010, Aligned is 0x1080 and the first 112 bytes are skipped.
	const uintptr_t Address = reinterpret_cast<uintptr_t>(Base);
	const uintptr_t Aligned = (Address + static_cast<uintptr_t>(Alignment) - 1) & ~static_cast<uintptr_t>(Alignment - 1);
	const INT Skipped = static_cast<INT>(Aligned - Address);
	if (Size > Skipped) AddFree(static_cast<DWORD>(Skipped), Size - Skipped);
	return 1;
}

void FMemPack::Release()
{
	if (Base) GMalloc->Free(Base);
	Base = nullptr;
	TotalSize = 0;
	BlockSizes.Empty();
	FreeChunks();
	NumLiveBlocks = 0;
	UsedBytes = 0;
}

void FMemPack::FreeChunks()
{
	for (MemChunkInfo* Chunk : ByAddress) GMalloc->Free(Chunk);
	ByAddress.clear();
	BySize.clear();
}

MemChunkInfo* FMemPack::NewChunk(DWORD Start, INT Size)
{
	void* Memory = GMalloc->Malloc(sizeof(MemChunkInfo), TEXT("MemChunkInfo"));
	MemChunkInfo* Chunk = new (Memory) MemChunkInfo{Start, Size, NextEntered++};
	ByAddress.insert(Chunk);
	BySize.insert(Chunk);
	return Chunk;
}

void FMemPack::Unlink(MemChunkInfo* Chunk)
{
	ByAddress.erase(Chunk);
	BySize.erase(Chunk);
	GMalloc->Free(Chunk);
}

void FMemPack::Resize(MemChunkInfo* Chunk, INT Size)
{
	// The size order is keyed by size: the chunk leaves it and comes back as entered anew.
	BySize.erase(Chunk);
	Chunk->Size = Size;
	Chunk->Entered = NextEntered++;
	BySize.insert(Chunk);
}

// Merges the range with free neighbours that touch it, so two free chunks never lie side by side.
// With 0..128 and 256..384 free, adding 128..256 leaves one chunk of 384 bytes at 0. The range
// must not overlap a free chunk.
void FMemPack::AddFree(DWORD Start, INT Size)
{
	if (Size <= 0) return;
	MemChunkInfo Key{Start, 0, 0};
	auto Next = ByAddress.lower_bound(&Key);
	MemChunkInfo* Previous = nullptr;
	if (Next != ByAddress.begin())
	{
		auto Before = std::prev(Next);
		if ((*Before)->Start + static_cast<DWORD>((*Before)->Size) == Start) Previous = *Before;
	}
	MemChunkInfo* Following = (Next != ByAddress.end() && Start + static_cast<DWORD>(Size) == (*Next)->Start) ? *Next : nullptr;
	if (Previous && Following)
	{
		// The sum is taken first because Unlink destroys Following.
		const INT Total = Previous->Size + Size + Following->Size;
		Unlink(Following);
		Resize(Previous, Total);
	}
	else if (Previous) Resize(Previous, Previous->Size + Size);
	else if (Following)
	{
		// Start is the key of the address order, so the following chunk is replaced rather than
		// moved down in place.
		const INT Total = Size + Following->Size;
		Unlink(Following);
		NewChunk(Start, Total);
	}
	else NewChunk(Start, Size);
}

MemChunkInfo* FMemPack::BestFit(INT Size) const
{
	MemChunkInfo Key{0, Size, ~0ull};
	auto Found = BySize.lower_bound(&Key);
	return Found == BySize.end() ? nullptr : *Found;
}

// The chunk must hold at least Size bytes. Its fields are read before Unlink destroys it.
DWORD FMemPack::TakeFrom(MemChunkInfo* Chunk, INT Size)
{
	const DWORD Start = Chunk->Start;
	const INT Rest = Chunk->Size - Size;
	Unlink(Chunk);
	if (Rest > 0) AddFree(Start + static_cast<DWORD>(Size), Rest);
	return Start;
}

// Takes back a range that Realloc has just freed. The chunk around it splits in up to two: taking
// 128..256 out of 0..512 leaves 0..128 and 256..512.
void FMemPack::TakeRange(DWORD Start, INT Size)
{
	MemChunkInfo Key{Start, 0, 0};
	auto It = ByAddress.upper_bound(&Key);
	if (It == ByAddress.begin()) return;
	MemChunkInfo* Chunk = *std::prev(It);
	const DWORD ChunkStart = Chunk->Start;
	const DWORD End = ChunkStart + static_cast<DWORD>(Chunk->Size);
	if (Start + static_cast<DWORD>(Size) > End) return;
	Unlink(Chunk);
	if (Start > ChunkStart) AddFree(ChunkStart, static_cast<INT>(Start - ChunkStart));
	if (End > Start + static_cast<DWORD>(Size)) AddFree(Start + static_cast<DWORD>(Size), static_cast<INT>(End - Start - static_cast<DWORD>(Size)));
}

INT FMemPack::Offset(const void* Block) const
{
	if (!Base || !Block) return -1;
	const BYTE* P = static_cast<const BYTE*>(Block);
	if (P < Base || P >= Base + TotalSize) return -1;
	return static_cast<INT>(P - Base);
}

// Returns null when no single chunk is large enough, even if the free bytes together would be.
void* FMemPack::Malloc(INT Size)
{
	if (Size <= 0 || Size > MAX_PACK) return nullptr;
	Size = RoundUp(Size);
	MemChunkInfo* Chunk = BestFit(Size);
	if (!Chunk) return nullptr;
	const DWORD Start = TakeFrom(Chunk, Size);
	BlockSizes.Set(Start, Size);
	++NumLiveBlocks;
	++NumAllocs;
	UsedBytes += Size;
	return Base + Start;
}

void FMemPack::Free(void* Block)
{
	if (!Block) return;
	const INT At = Offset(Block);
	const INT* Size = At >= 0 ? BlockSizes.Find(static_cast<DWORD>(At)) : nullptr;
	if (!Size)
	{
		// A second free would hand the same bytes out twice.
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Memory pack: a block it does not hold was freed; ignored"));
		return;
	}
	// Copied out because Size points into the map entry that is removed below.
	const INT Freed = *Size;
	AddFree(static_cast<DWORD>(At), Freed);
	BlockSizes.Remove(static_cast<DWORD>(At));
	--NumLiveBlocks;
	UsedBytes -= Freed;
}

// A null result has two meanings for a held block: with NewSize out of range the block is gone,
// but when nothing fits it is still live at its old address.
void* FMemPack::Realloc(void* Block, INT NewSize)
{
	if (!Block) return nullptr;
	const INT At = Offset(Block);
	const INT* Found = At >= 0 ? BlockSizes.Find(static_cast<DWORD>(At)) : nullptr;
	if (!Found)
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Memory pack: a block it does not hold was moved; ignored"));
		return nullptr;
	}
	const INT OldSize = *Found;
	BlockSizes.Remove(static_cast<DWORD>(At));
	AddFree(static_cast<DWORD>(At), OldSize);
	++NumReallocs;
	if (NewSize <= 0 || NewSize > MAX_PACK)
	{
		--NumLiveBlocks;
		UsedBytes -= OldSize;
		return nullptr;
	}
	NewSize = RoundUp(NewSize);
	// The lowest chunk is tried before the best fit, which lets Defragment slide blocks downwards.
	// With 0..256 free and a 128-byte block at 256, the freed ranges merge to 0..384 and the block
	// lands at 0.
	MemChunkInfo* Chunk = ByAddress.empty() ? nullptr : *ByAddress.begin();
	if (!Chunk || Chunk->Size < NewSize) Chunk = BestFit(NewSize);
	if (!Chunk)
	{
		// Nothing fits: the block keeps its place and its bytes.
		TakeRange(static_cast<DWORD>(At), OldSize);
		BlockSizes.Set(static_cast<DWORD>(At), OldSize);
		return nullptr;
	}
	const DWORD Start = TakeFrom(Chunk, NewSize);
	// The ranges overlap when the block slides down into the hole below it.
	std::memmove(Base + Start, Base + At, static_cast<size_t>(OldSize < NewSize ? OldSize : NewSize));
	BlockSizes.Set(Start, NewSize);
	UsedBytes += NewSize - OldSize;
	return Base + Start;
}
