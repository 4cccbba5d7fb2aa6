// The bank record, and the step machines that read a bank file into it and
// free it again, a bounded chunk of work per step.
#pragma once

#include "sound/SndBanks.h"
#include "sound/SndFile.h"
#include "sound/SndPlay.h"
#include "sound/SndResource.h"
#include "sound/SndTransfer.h"

#include <cstdint>

struct SndBankBlock
{
	uint32_t Id;
	uint32_t Size;
	uint8_t* Memory;
};

struct SndBankHeader
{
	uint32_t Version, Events, Resources, Blocks, Extra, Word20, Word24;
};

struct SndBank
{
	uint32_t Loaded;
	int32_t PendingDelta;
	int32_t SetCount;
	char Name[SND_C_BANK_NAME];
	int32_t State;
	uint32_t UserWord;
	bool HasHeader;
	SndBankHeader Header;
	SndEvent* Events;
	uint32_t EventCount;
	SndResource* Resources;
	uint32_t ResourceCount;
	SndBankBlock* Blocks;
	uint32_t BlockCount;
	uint8_t* Extra;
	uint32_t ExtraSize;
	SndBank* Next;
};

// Bank file name: the name, ".SB" and the platform digit.
constexpr uint32_t SND_C_BANK_FILE_NAME = 38;
constexpr uint32_t SND_C_BANK_CHUNK = 32768;

enum SndBankReaderStatus : int32_t
{
	SND_READER_REPORTED = 0,
	SND_READER_BUSY = 1,
	SND_READER_FAILED = 2,
	SND_READER_DONE = 3,
};

class CBankReader
{
public:
	// Allocates the two chunk buffers; without them the first step fails.
	explicit CBankReader(SndBank* Bank);
	~CBankReader();
	CBankReader(const CBankReader&) = delete;
	CBankReader& operator=(const CBankReader&) = delete;

	void Step();
	int32_t Status();
	void Abort();
	SndBank* GetBank() const { return m_pBank; }
	int32_t GetState() const { return m_lState; }

private:
	bool ReadPart(uint8_t* Destination, uint32_t Size);
	void Fail();
	void CleanUp();
	void Finish();

	SndBank* m_pBank;
	int32_t m_lState = 0;
	bool m_bReported = false;
	SndFileHandle m_hFile = SND_C_INVALID_FILE;
	uint32_t m_ulFileSize = 0;
	// The bytes read so far of the part being read.
	uint32_t m_ulPartDone = 0;
	uint8_t* m_pBuffers[2] = {};
	uint32_t m_ulBuffer = 0;
	uint32_t m_ulBlock = 0;
	uint32_t m_ulBlockDone = 0;
	SndTransferHandle m_hTransfer = nullptr;
	uint32_t m_ulResource = 0;
	void* m_pLoad = nullptr;
	SndBankSample* m_pForms = nullptr;
	SndExtraData m_Extra = {};
};

class CBankUnloader
{
public:
	explicit CBankUnloader(SndBank* Bank) : m_pBank(Bank) {}
	void Step();
	int32_t Status();
	SndBank* GetBank() const { return m_pBank; }

private:
	SndBank* m_pBank;
	int32_t m_lState = 0;
	uint32_t m_ulCursor = 0;
	bool m_bReported = false;
};

// Frees everything a bank holds (events, resources, blocks, extra data) at once.
void SND_fn_vEmptyBank(SndBank* Bank);
