// Data blocks by memory kind, block reads, sound transfers that move a filled
// buffer into a block, and the choice of the sub-block that holds a resident
// sample's or multitrack's data.
#pragma once

#include "sound/SndFile.h"
#include "sound/SndResource.h"

#include <cstdint>

// Memory kinds 0 to 3 are known; every operation refuses a larger one.
constexpr uint32_t SND_C_MAX_MEMORY_KIND = 3;

// Sub-blocks of a map's or bank's data.
constexpr int32_t SND_C_SUBBLOCK_KEPT = 0;
constexpr int32_t SND_C_SUBBLOCK_FORMAT = 1;
constexpr int32_t SND_C_SUBBLOCK_RELEASED = 2;
constexpr int32_t SND_C_SUBBLOCK_NONE = -2;

void* SND_fn_pvAllocBlockSnd(uint32_t Size, uint32_t MemoryKind);
void SND_fn_vFreeBlockSnd(void* Block, uint32_t MemoryKind);
uint32_t SND_fn_ulReadBlockSnd(SndFileHandle File, uint32_t Size, void* Destination, uint32_t MemoryKind);

// What a caller holds of a transfer; opaque.
struct SndTransferHandleRecord;
using SndTransferHandle = SndTransferHandleRecord*;

SndTransferHandle SND_fn_hStartTransferSnd(const void* Source, void* Destination, uint32_t Size, uint32_t MemoryKind);
// A request status; every answer but "in progress" closes the handle.
int32_t SND_fn_lPollTransferSnd(SndTransferHandle Handle);
// Live transfer handles (for the tests of what a poll frees).
uint32_t SND_fn_ulGetOpenTransferCount();

int32_t SND_fn_lGetResSubBlock(const SndBankSample* FileRecord);
bool SND_fn_bIsSubBlockReleased(int32_t SubBlock);
bool SND_fn_bIsResStreamedSnd(const SndBankSample* FileRecord);
bool SND_fn_bGetResFormatFlag(const SndBankSample* FileRecord);
