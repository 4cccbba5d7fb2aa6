// Aligned blocks over the host's allocator. Below the user area sit the
// requested size and the raw block's address; the address takes a full
// pointer here, so the header is 16 bytes rather than 8.
#include "sound/SndCore.h"

#include <cstring>

namespace
{
struct SndAlignedHeader
{
	uint32_t Size;
	uint32_t Padding;
	void* Raw;
};
static_assert(sizeof(SndAlignedHeader) == 16);

uintptr_t RoundedAlignment(uint32_t Alignment)
{
	// An alignment of 0 would give a zero step and a division by zero.
	if (Alignment == 0)
		Alignment = 4;
	return (static_cast<uintptr_t>(Alignment - 1) / 4 + 1) * 4;
}

SndAlignedHeader* HeaderOf(void* Block) { return static_cast<SndAlignedHeader*>(Block) - 1; }
} // namespace

void* SND_fn_pvMallocSndAligned(uint32_t Size, uint32_t Alignment)
{
	if (Size == 0)
		return nullptr;
	const uintptr_t A = RoundedAlignment(Alignment);
	void* Raw = SND_fn_pvMallocSnd(static_cast<size_t>(Size) + A + sizeof(SndAlignedHeader));
	if (!Raw)
		return nullptr;
	const uintptr_t Lowest = reinterpret_cast<uintptr_t>(Raw) + sizeof(SndAlignedHeader);
	const uintptr_t User = (Lowest + A - 1) / A * A;
	void* Block = reinterpret_cast<void*>(User);
	SndAlignedHeader* Header = HeaderOf(Block);
	Header->Size = Size;
	Header->Padding = 0;
	Header->Raw = Raw;
	return Block;
}

void SND_fn_vFreeSndAligned(void* Block, uint32_t /*Alignment*/)
{
	if (Block)
		SND_fn_vFreeSnd(HeaderOf(Block)->Raw);
}

void* SND_fn_pvReAllocSndAligned(void* Block, uint32_t Size, uint32_t Alignment)
{
	if (Size == 0)
	{
		SND_fn_vFreeSndAligned(Block, Alignment);
		return nullptr;
	}
	void* Moved = SND_fn_pvMallocSndAligned(Size, Alignment);
	if (Moved && Block)
	{
		const uint32_t Old = HeaderOf(Block)->Size;
		std::memcpy(Moved, Block, Old < Size ? Old : Size);
	}
	SND_fn_vFreeSndAligned(Block, Alignment);
	return Moved;
}
