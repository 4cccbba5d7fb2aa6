// Banks of the BANK load mode: files of events and resources that the game
// loads and unloads by name without stopping play, and bank sets that load
// every bank of a level or language together, a bank shared by several sets
// staying loaded while any of them is.
#pragma once

#include "sound/SndEvent.h"

#include <cstdint>

struct SndBank;
struct SndBankSet;
using SndBankHandle = SndBank*;
using SndBankSetHandle = SndBankSet*;

// Bank states.
enum SndBankState : int32_t
{
	SND_BANK_LOAD_QUEUED = 1,
	SND_BANK_LOADING = 2,
	SND_BANK_LOADED = 3,
	SND_BANK_LOAD_FAILED = 4,
	SND_BANK_UNLOAD_QUEUED = 5,
	SND_BANK_UNLOADING = 6,
	SND_BANK_UNLOADING_RELOAD = 7,
	SND_BANK_UNLOADED = 8,
};

// Bank-set states.
enum SndBankSetState : int32_t
{
	SND_SET_LOADING = 1,
	SND_SET_LOADED = 2,
	SND_SET_FAILED = 3,
	SND_SET_UNLOADING = 4,
	SND_SET_UNLOADED = 5,
};

constexpr uint32_t SND_C_BANK_NAME = 33;
// A bank file's header: version, events, resources, blocks, extra size, two words.
constexpr uint32_t SND_C_BANK_HEADER = 28;
constexpr uint32_t SND_C_BANK_SET_RECORD = 48;
constexpr uint32_t SND_C_BANK_SET_ENTRY = 44;
constexpr uint32_t SND_C_BANK_SET_NAME = 36;

// The project's bank sets as its file stores them: 48-byte records {name (36),
// state, entries offset, entry count} and 44-byte entries {bank name (36), 8
// bytes the table fills}. Offsets count from Data; every one is checked.
struct SndBankSetList
{
	const uint8_t* Records;
	uint32_t Count;
	const uint8_t* Data;
	uint32_t DataSize;
};

bool SND_fn_bInitDataLoad();
bool SND_fn_bUnloadProject();
bool SND_fn_bIsDataLoadInitialised();
// False, with nothing installed, when a set's entries lie outside the data.
bool SND_fn_bSetBankSets(const SndBankSetList* List);
void SND_fn_vClearBankSets();
int32_t SND_fn_lGetDataLoadMode();

SndBankHandle SND_fn_hRequestBankLoad(const char* Name, uint32_t UserWord);
SndBankHandle SND_fn_hRequestBankUnload(const char* Name);
int32_t SND_fn_lGetBankLoadStatus(SndBankHandle Bank);
int32_t SND_fn_lGetBankUnloadStatus(SndBankHandle Bank);
void SND_fn_vProcessBankQueue();
bool SND_fn_bLoadBank(const char* Name);
bool SND_fn_bUnloadBank(const char* Name);
SndBankHandle SND_fn_hFindBank(const char* Name, bool Create);
int32_t SND_fn_lGetBankState(SndBankHandle Bank);

SndBankSetHandle SND_fn_hRequestBankSetLoad(const char* Name, int32_t Mode);
SndBankSetHandle SND_fn_hRequestBankSetUnload(const char* Name, int32_t Mode);
bool SND_fn_bLoadBankSet(const char* Name);
bool SND_fn_bUnloadBankSet(const char* Name);
int32_t SND_fn_lGetBankSetLoadStatus(SndBankSetHandle Set);
int32_t SND_fn_lGetBankSetUnloadStatus(SndBankSetHandle Set);
void SND_fn_vProcessBankSetRequests();
void SND_fn_vProcessBankSets();
bool SND_fn_bIsBankSetKnown(const char* Name);

int32_t SND_fn_lProcessDataLoad();
bool SND_fn_bIsDataLoadPending();
bool SND_fn_bReloadAllData();

SndResource* SND_fn_pstGetResFromEdIdInBanks(uint32_t EditorId);
SndEventHandle SND_fn_hGetEventFromEdIdInBanks(uint32_t EditorId);
uint32_t SND_fn_ulGetNumberOfEventsInBanks();
bool SND_fn_bGetListOfEventsInBanks(uint32_t* EditorIds, uint32_t Capacity);
bool SND_fn_bGetListOfEventHandlesInBanks(SndEventHandle* Events, uint32_t Capacity);
SndEventHandle SND_fn_pGetReaderEvent(uint32_t Index);
// A resource of the bank being read, then of the loaded banks: what a bank's
// own events and composites name while it loads.
SndResource* SND_fn_pGetBinResInBanks(uint32_t EditorId);
SndEventHandle SND_fn_pGetBinEventInBanks(uint32_t EditorId);
