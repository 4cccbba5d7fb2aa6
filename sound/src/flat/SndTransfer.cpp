// Blocks, block reads and sound transfers. A transfer handle names a slot of a
// registry and the slot's generation rather than an address, so a handle
// polled after it was closed, or one never handed out, is told apart from a
// live one without reading freed memory.
#include "sound/SndTransfer.h"

#include "sound/SndCore.h"
#include "sound/SndLocks.h"
#include "sound/SndTypes.h"

#include <cstring>
#include <mutex>
#include <new>

namespace
{
// Each structure has a pair of markers: it carries the first while in use and is given the second
// when finished, before its memory is freed or its slot reused.
constexpr uint32_t SND_C_TRANSFER_LIVE = 0x00112233;
constexpr uint32_t SND_C_TRANSFER_DONE = 0x44556677;
constexpr uint32_t SND_C_WRAP_LIVE = 0x99887766;
constexpr uint32_t SND_C_WRAP_DONE = 0x55443322;
constexpr uint32_t SND_C_HANDLE_OPEN = 0x11223344;
constexpr uint32_t SND_C_HANDLE_CLOSED = 0x55667788;
// The handle keeps slot number plus one in its low byte, so this count must not exceed 255.
constexpr uint32_t SND_C_TRANSFER_SLOTS = 64;

struct SndTransferRecord
{
	const void* Source;
	void* Destination;
	uint32_t Size;
	uint32_t Marker;
};

struct SndTransferWrap
{
	uint32_t Marker;
	SndTransferRecord Transfer;
};

struct SndTransferSlot
{
	uint32_t Marker; // SND_C_HANDLE_OPEN while the slot holds a transfer
	uint32_t Generation;
	uint32_t MemoryKind;
	SndTransferRecord* Transfer; // kind 1
	SndTransferWrap* Wrap; // kinds 0, 2 and 3
};

std::mutex GTransferMutex;
// Guarded by GTransferMutex. Slots start zeroed, which is neither the open nor the closed marker;
// the search for a free slot tests for "not open", so an untouched slot counts as free.
SndTransferSlot GTransfers[SND_C_TRANSFER_SLOTS] = {};

SndTransferHandle HandleOf(uint32_t Slot, uint32_t Generation)
{
	// Slot 3 at generation 2 gives (2 << 8) | 4 = 0x204. Adding one to the slot keeps the handle
	// of slot 0 at generation 0 from being null. Masking the generation to 24 bits keeps the value
	// within 32 bits.
	const uintptr_t Value = (static_cast<uintptr_t>(Generation & 0xFFFFFF) << 8) | (Slot + 1);
	return reinterpret_cast<SndTransferHandle>(Value);
}

// The caller must hold GTransferMutex, both for the lookup and for as long as it uses the returned
// slot.
SndTransferSlot* SlotOf(SndTransferHandle Handle)
{
	const uintptr_t Value = reinterpret_cast<uintptr_t>(Handle);
	// A null handle gives index 0 and is refused here, before the table is indexed.
	const uintptr_t Index = Value & 0xFF;
	if (Index == 0 || Index > SND_C_TRANSFER_SLOTS)
		return nullptr;
	SndTransferSlot& Slot = GTransfers[Index - 1];
	// Handle 0x204 names slot 3 at generation 2; once that slot is closed its generation is 3, so
	// the old handle no longer matches even if the slot is open again.
	if (Slot.Marker != SND_C_HANDLE_OPEN || (Slot.Generation & 0xFFFFFF) != (Value >> 8))
		return nullptr;
	return &Slot;
}

bool KnownKind(uint32_t MemoryKind) { return MemoryKind <= SND_C_MAX_MEMORY_KIND; }

int32_t InvalidHandle()
{
	SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid sound transfer handle.");
	return SND_REQUEST_INVALID;
}

SndTransferRecord* NewTransfer(const void* Source, void* Destination, uint32_t Size)
{
	void* Block = SND_fn_pvMallocSnd(sizeof(SndTransferRecord));
	if (!Block)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
		return nullptr;
	}
	return new (Block) SndTransferRecord{Source, Destination, Size, SND_C_TRANSFER_LIVE};
}

// Copies, marks and frees the record in one go, so the caller must drop its pointer afterwards. A
// record without the live marker is neither copied from nor freed.
int32_t Complete(SndTransferRecord* Transfer)
{
	if (Transfer->Marker != SND_C_TRANSFER_LIVE)
		return InvalidHandle();
	// A transfer of size 0 may have been started with null pointers, so the copy is skipped.
	if (Transfer->Size)
		SND_fn_vMemCopySnd(Transfer->Destination, Transfer->Source, Transfer->Size);
	Transfer->Marker = SND_C_TRANSFER_DONE;
	SND_fn_vFreeSnd(Transfer);
	return SND_REQUEST_DONE;
}

// Frees nothing: the record or wrap must have been dealt with before its pointer is cleared here.
// Raising the generation is what makes the handles already given out stale.
void Close(SndTransferSlot& Slot)
{
	Slot.Marker = SND_C_HANDLE_CLOSED;
	Slot.Transfer = nullptr;
	Slot.Wrap = nullptr;
	++Slot.Generation;
}
} // namespace

void* SND_fn_pvAllocBlockSnd(uint32_t Size, uint32_t MemoryKind)
{
	// The kind is only checked for range; the memory comes from the same allocator for each known
	// kind, which is why the matching free needs no more than a known kind.
	if (!KnownKind(MemoryKind))
		return nullptr;
	return SND_fn_pvMallocSnd(Size);
}

void SND_fn_vFreeBlockSnd(void* Block, uint32_t MemoryKind)
{
	if (Block && KnownKind(MemoryKind))
		SND_fn_vFreeSnd(Block);
}

uint32_t SND_fn_ulReadBlockSnd(SndFileHandle File, uint32_t Size, void* Destination, uint32_t MemoryKind)
{
	if (!KnownKind(MemoryKind) || File == SND_C_INVALID_FILE || !Destination)
		return 0;
	return SND_fn_ulReadFileSnd(File, Size, Destination);
}

// Only records the request. The bytes are copied when the handle is polled, so Source and
// Destination must stay valid until then, and changes made to the source in between are carried
// over.
SndTransferHandle SND_fn_hStartTransferSnd(const void* Source, void* Destination, uint32_t Size, uint32_t MemoryKind)
{
	if (!KnownKind(MemoryKind) || (Size && (!Source || !Destination)))
		return nullptr;
	std::lock_guard<std::mutex> Guard(GTransferMutex);
	uint32_t Free = SND_C_TRANSFER_SLOTS;
	// Free doubles as the stop condition: it leaves the slot count as soon as one slot is found,
	// and still equals it when all are open.
	for (uint32_t i = 0; i < SND_C_TRANSFER_SLOTS && Free == SND_C_TRANSFER_SLOTS; ++i)
		if (GTransfers[i].Marker != SND_C_HANDLE_OPEN)
			Free = i;
	if (Free == SND_C_TRANSFER_SLOTS)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
		return nullptr;
	}
	SndTransferSlot& Slot = GTransfers[Free];
	Slot.MemoryKind = MemoryKind;
	Slot.Transfer = nullptr;
	Slot.Wrap = nullptr;
	if (MemoryKind == 1)
	{
		Slot.Transfer = NewTransfer(Source, Destination, Size);
		if (!Slot.Transfer)
			return nullptr;
	}
	else
	{
		void* Block = SND_fn_pvMallocSnd(sizeof(SndTransferWrap));
		if (!Block)
		{
			SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
			return nullptr;
		}
		Slot.Wrap = new (Block) SndTransferWrap{SND_C_WRAP_LIVE, {Source, Destination, Size, SND_C_TRANSFER_LIVE}};
	}
	// Set last, so that a failed allocation above returns with the slot still free and no handle
	// given out.
	Slot.Marker = SND_C_HANDLE_OPEN;
	return HandleOf(Free, Slot.Generation);
}

// The first poll does the whole copy, with the mutex held, and spends the handle; a second poll of
// the same handle reports it as invalid.
int32_t SND_fn_lPollTransferSnd(SndTransferHandle Handle)
{
	std::lock_guard<std::mutex> Guard(GTransferMutex);
	SndTransferSlot* Slot = SlotOf(Handle);
	if (!Slot)
		return InvalidHandle();
	int32_t Result = SND_REQUEST_INVALID;
	if (Slot->MemoryKind == 1)
	{
		Result = Complete(Slot->Transfer);
		Slot->Transfer = nullptr;
	}
	else if (Slot->Wrap->Marker != SND_C_WRAP_LIVE)
		Result = InvalidHandle();
	else
	{
		// The wrapped transfer is completed in place: it lives inside the wrap.
		SndTransferRecord& Inner = Slot->Wrap->Transfer;
		if (Inner.Marker != SND_C_TRANSFER_LIVE)
			Result = InvalidHandle();
		else
		{
			if (Inner.Size)
				SND_fn_vMemCopySnd(Inner.Destination, Inner.Source, Inner.Size);
			Inner.Marker = SND_C_TRANSFER_DONE;
			Result = SND_REQUEST_DONE;
		}
		Slot->Wrap->Marker = SND_C_WRAP_DONE;
		SND_fn_vFreeSnd(Slot->Wrap);
		Slot->Wrap = nullptr;
	}
	// The branches above end as done or invalid, so the slot is closed even when a marker was
	// found to be wrong.
	if (Result != SND_REQUEST_IN_PROGRESS)
		Close(*Slot);
	return Result;
}

uint32_t SND_fn_ulGetOpenTransferCount()
{
	std::lock_guard<std::mutex> Guard(GTransferMutex);
	uint32_t N = 0;
	for (const SndTransferSlot& Slot : GTransfers)
		N += Slot.Marker == SND_C_HANDLE_OPEN;
	return N;
}

int32_t SND_fn_lGetResSubBlock(const SndBankSample* R)
{
	// The order of the tests matters: streaming is refused first, and a given format wins over the
	// voice count.
	if (R && R->Type == TYPE_SAMPLE)
	{
		if (R->Streamed)
		{
			SND_fn_vDisplayError(SND_ERR_RESOURCE_TYPE, "\nResource must not be streamed!\n");
			return SND_C_SUBBLOCK_NONE;
		}
		if (R->FormatGiven)
			return SND_C_SUBBLOCK_FORMAT;
		// With 4 buffer pairs, a voice limit of 4 gives released and a limit of 3 gives kept; a
		// limit of 1 gives released whatever the number of pairs.
		if (static_cast<uint32_t>(R->VoiceLimit) == R->BufferPairs || R->VoiceLimit == 1)
			return SND_C_SUBBLOCK_RELEASED;
		return SND_C_SUBBLOCK_KEPT;
	}
	if (R && R->Type == TYPE_MULTITRACK)
	{
		// A multitrack's from-file flag sits where a sample keeps its format word.
		if (!R->FormatGiven)
			return SND_C_SUBBLOCK_FORMAT;
		SND_fn_vDisplayError(SND_ERR_RESOURCE_TYPE, "\nResource must not be streamed!\n");
		return SND_C_SUBBLOCK_NONE;
	}
	SND_fn_vDisplayError(SND_ERR_RESOURCE_TYPE, "");
	return SND_C_SUBBLOCK_NONE;
}

bool SND_fn_bIsSubBlockReleased(int32_t SubBlock)
{
	if (SubBlock == SND_C_SUBBLOCK_RELEASED)
		return true;
	if (SubBlock != SND_C_SUBBLOCK_KEPT && SubBlock != SND_C_SUBBLOCK_FORMAT)
		SND_fn_vDisplayError(SND_ERR_FATAL, "ERROR: Invalid SubBlock Id.");
	return false;
}

bool SND_fn_bIsResStreamedSnd(const SndBankSample* R)
{
	if (!R)
		return false;
	SndToolLock Lock("sndtransfer", __LINE__);
	if (R->Type == TYPE_SAMPLE)
		return R->Streamed != 0;
	// For a multitrack this field is the from-file flag, so it answers the streaming question
	// here, while the format query below answers true for a multitrack without reading it.
	if (R->Type == TYPE_MULTITRACK)
		return R->FormatGiven != 0;
	return false;
}

bool SND_fn_bGetResFormatFlag(const SndBankSample* R)
{
	if (!R)
		return false;
	SndToolLock Lock("sndtransfer", __LINE__);
	if (R->Type == TYPE_SAMPLE)
		return R->FormatGiven != 0;
	return R->Type == TYPE_MULTITRACK;
}
