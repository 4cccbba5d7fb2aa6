// Reading a bank file into its bank record, and freeing it again. The file's
// counts and sizes are checked against the file's length before any memory is
// taken for them, every resource's data against the block that holds it and
// every composite's elements against the extra data, so a short or forged file
// is refused with nothing left allocated for the bank.
#include "SndBankFile.h"

#include "SndBytes.h"
#include "sound/SndCore.h"
#include "sound/SndDirectories.h"
#include "sound/SndMaps.h"
#include "sound/SndPlay.h"
#include "sound/SndProject.h"
#include "sound/SndProjectTables.h"
#include "sound/SndSound3D.h"
#include "sound/SndString.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{
// The reader's states in the order a load passes through them. ST_NEXT_BLOCK and ST_BLOCK_CHUNK
// alternate until the blocks are in. A failure goes to ST_ERROR, whose step cleans up and moves to
// ST_FAILED. Step does nothing more in ST_FAILED or ST_LOADED.
enum : int32_t
{
	ST_START = 0,
	ST_OPEN = 1,
	ST_HEADER = 2,
	ST_READ_HEADER = 3,
	ST_VERSION = 4,
	ST_EVENTS = 5,
	ST_READ_EVENTS = 6,
	ST_RESOURCES = 7,
	ST_READ_RESOURCES = 8,
	ST_EXTRA = 9,
	ST_READ_EXTRA = 10,
	ST_TABLE = 11,
	ST_READ_TABLE = 12,
	ST_NEXT_BLOCK = 13,
	ST_BLOCK_CHUNK = 14,
	ST_LOAD_RESOURCES = 16,
	ST_INIT_EVENTS = 17,
	ST_RELEASE_BLOCKS = 18,
	ST_ERROR = 19,
	ST_FAILED = 20,
	ST_LOADED = 21,
};

void BankReport(int32_t Kind, const char* Format, const char* Name)
{
	char Text[160];
	std::snprintf(Text, sizeof Text, Format, Name);
	SND_fn_vDisplayError(Kind, Text);
}

// Size 0 also gives null, so callers take null as a failure only when they asked for something.
void* Zeroed(size_t Size)
{
	void* P = Size ? SND_fn_pvMallocSnd(Size) : nullptr;
	if (P)
		std::memset(P, 0, Size);
	return P;
}

// A negative id matches nothing, and neither does a block whose memory has not been allocated.
const SndBankBlock* FindBlock(const SndBank* Bank, int32_t Id)
{
	for (uint32_t i = 0; Id >= 0 && i < Bank->BlockCount; ++i)
		if (Bank->Blocks[i].Id == static_cast<uint32_t>(Id) && Bank->Blocks[i].Memory)
			return &Bank->Blocks[i];
	return nullptr;
}

// Whether the resource's elements (composites) lie inside the extra data.
bool ElementsInside(const SndBankSample& R, uint32_t ExtraSize)
{
	const uint8_t* W = reinterpret_cast<const uint8_t*>(&R);
	// The elements start at the offset held in byte 12 of the record; where their count sits
	// depends on the type. A switch with offset 64 and 3 elements of 8 bytes needs 88 bytes of
	// extra data.
	const uint32_t Offset = SndWordAt(W + 12);
	switch (R.Type)
	{
	case TYPE_SEQUENCE:
		return SndRangeInside(Offset, SndWordAt(W + 40), 4, ExtraSize);
	case TYPE_SWITCH:
		return SndRangeInside(Offset, SndWordAt(W + 24), 8, ExtraSize);
	case TYPE_RANDOM:
		return SndRangeInside(Offset, SndWordAt(W + 24), 16, ExtraSize);
	case TYPE_MULTILAYER:
		return SndRangeInside(Offset, SndWordAt(W + 24), 28, ExtraSize);
	default:
		return true;
	}
}
} // namespace

// If a buffer cannot be had, the reader starts in ST_ERROR, and the first Step leads to ST_FAILED
// instead of opening the file.
CBankReader::CBankReader(SndBank* Bank) : m_pBank(Bank)
{
	for (uint8_t*& Buffer : m_pBuffers)
	{
		Buffer = static_cast<uint8_t*>(SND_fn_pvMallocSnd(SND_C_BANK_CHUNK));
		if (!Buffer)
		{
			SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
			m_lState = ST_ERROR;
		}
	}
}

// Dropping an unfinished reader aborts the load. The buffers are freed after that, as a transfer
// still open in CleanUp may be reading from one.
CBankReader::~CBankReader()
{
	if (m_lState != ST_FAILED && m_lState != ST_LOADED)
		Abort();
	for (uint8_t*& Buffer : m_pBuffers)
	{
		SND_fn_vFreeSnd(Buffer);
		Buffer = nullptr;
	}
}

// Returns true in the step that completes the part, and false both when more is to come and when
// the read failed; callers just return on false, and m_lState tells the two apart. A part of size
// 0 completes at once without a read.
bool CBankReader::ReadPart(uint8_t* Destination, uint32_t Size)
{
	// One bounded chunk per step; the part was checked against the file's
	// length, so a short read means the file changed under the reader.
	const uint32_t Want = Size - m_ulPartDone < SND_C_BANK_CHUNK ? Size - m_ulPartDone : SND_C_BANK_CHUNK;
	if (Want && SND_fn_ulReadFileSnd(m_hFile, Want, Destination + m_ulPartDone) != Want)
	{
		BankReport(SND_ERR_READ_FILE, "The bank file %s is shorter than its header says.", m_pBank->Name);
		Fail();
		return false;
	}
	m_ulPartDone += Want;
	if (m_ulPartDone < Size)
		return false;
	// Back to 0 so the next part starts from its beginning.
	m_ulPartDone = 0;
	return true;
}

void CBankReader::Fail()
{
	if (m_lState != ST_FAILED && m_lState != ST_LOADED)
		m_lState = ST_ERROR;
}

void CBankReader::CleanUp()
{
	if (m_hTransfer)
	{
		// Completing it is the only way to let its records go; the buffer and
		// the block it names are still ours.
		SND_fn_lPollTransferSnd(m_hTransfer);
		m_hTransfer = nullptr;
	}
	if (m_hFile != SND_C_INVALID_FILE)
		SND_fn_vCloseFileSnd(m_hFile);
	m_hFile = SND_C_INVALID_FILE;
	// The load was given a record in m_pForms and a resource of the bank, so it is driven to its
	// end here, blocking the caller, before either is freed.
	if (m_pLoad)
		while (SND_fn_lPollLoadRes(static_cast<SndLoadHandle>(m_pLoad)) == SND_REQUEST_IN_PROGRESS)
		{
		}
	m_pLoad = nullptr;
	SND_fn_vFreeSnd(m_pForms);
	m_pForms = nullptr;
	SND_fn_vEmptyBank(m_pBank);
}

// The bank keeps its tables and blocks; only what the reading needed is let go.
void CBankReader::Finish()
{
	if (m_hFile != SND_C_INVALID_FILE)
		SND_fn_vCloseFileSnd(m_hFile);
	m_hFile = SND_C_INVALID_FILE;
	SND_fn_vFreeSnd(m_pForms);
	m_pForms = nullptr;
	m_lState = ST_LOADED;
}

// Does one piece of work per call, so a load is spread over many calls. Cases that need no pause
// fall through to the next; a failure sets ST_ERROR and the next call cleans up.
void CBankReader::Step()
{
	SndBank* B = m_pBank;
	SndBankHeader& H = B->Header;
	switch (m_lState)
	{
	case ST_START:
		if (B->Loaded)
		{
			m_lState = ST_LOADED;
			return;
		}
		m_lState = ST_OPEN;
		[[fallthrough]];
	case ST_OPEN:
	{
		char FileName[SND_C_BANK_FILE_NAME + 8];
		char Path[256];
		// At most 38 characters of the name are used, and .SB with the platform character brings
		// the file name to 42 at most.
		std::snprintf(FileName, sizeof FileName, "%.38s.SB%c", B->Name, SND_C_PLATFORM_CHARACTER);
		SND_fn_vResolveFileName(FileName, Path, sizeof Path);
		m_hFile = SND_fn_hOpenFileReadSnd(Path);
		if (m_hFile == SND_C_INVALID_FILE)
		{
			BankReport(SND_ERR_OPEN_FILE, "Problem while opening the bank file %s.", B->Name);
			m_lState = ST_ERROR;
			return;
		}
		m_ulFileSize = SND_fn_ulGetFileSize(m_hFile);
		m_lState = ST_HEADER;
		[[fallthrough]];
	}
	case ST_HEADER:
		m_ulPartDone = 0;
		m_lState = ST_READ_HEADER;
		[[fallthrough]];
	case ST_READ_HEADER:
	{
		// This check also keeps the later subtraction of the header size from m_ulFileSize from
		// going below zero.
		if (m_ulFileSize < SND_C_BANK_HEADER)
		{
			BankReport(SND_ERR_READ_FILE, "The bank file %s is shorter than its header.", B->Name);
			m_lState = ST_ERROR;
			return;
		}
		uint8_t Raw[SND_C_BANK_HEADER];
		if (SND_fn_ulReadFileSnd(m_hFile, sizeof Raw, Raw) != sizeof Raw)
		{
			BankReport(SND_ERR_READ_FILE, "The bank file %s is shorter than its header.", B->Name);
			m_lState = ST_ERROR;
			return;
		}
		H = {SndWordAt(Raw), SndWordAt(Raw + 4), SndWordAt(Raw + 8), SndWordAt(Raw + 12), SndWordAt(Raw + 16),
			SndWordAt(Raw + 20), SndWordAt(Raw + 24)};
		m_lState = ST_VERSION;
		return;
	}
	case ST_VERSION:
	{
		if (H.Version != SND_C_ENGINE_VERSION)
		{
			BankReport(SND_ERR_OBSOLETE_FILE, "The version of the bank %s is incorrect.", B->Name);
			m_lState = ST_ERROR;
			return;
		}
		// Every table must be in the file before memory is taken for any of them.
		const uint64_t Tables = uint64_t(H.Events) * SND_C_EVENT_RECORD + uint64_t(H.Resources) * SND_C_RESOURCE_RECORD +
			H.Extra + uint64_t(H.Blocks) * 8;
		// Tables is a 64-bit sum, so huge counts cannot wrap round and pass as small ones.
		if (Tables > m_ulFileSize - SND_C_BANK_HEADER)
		{
			BankReport(SND_ERR_READ_FILE, "The bank file %s is shorter than its tables.", B->Name);
			m_lState = ST_ERROR;
			return;
		}
		B->HasHeader = true;
		m_lState = ST_EVENTS;
		return;
	}
	case ST_EVENTS:
	{
		// The stored events are read into the forms buffer first and decoded
		// when the whole table is in.
		const size_t Stored = size_t(H.Events) * SND_C_EVENT_RECORD;
		const size_t Forms = size_t(H.Resources) * SND_C_RESOURCE_RECORD;
		// One buffer serves both tables in turn, the stored events and then the resource records,
		// so it takes the larger size: 4000 and 2500 bytes give 4000.
		m_pForms = static_cast<SndBankSample*>(Zeroed(Forms > Stored ? Forms : Stored));
		B->Events = static_cast<SndEvent*>(Zeroed(size_t(H.Events) * sizeof(SndEvent)));
		if ((Forms + Stored && !m_pForms) || (H.Events && !B->Events))
		{
			SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
			m_lState = ST_ERROR;
			return;
		}
		m_lState = ST_READ_EVENTS;
		[[fallthrough]];
	}
	case ST_READ_EVENTS:
	{
		uint8_t* Raw = reinterpret_cast<uint8_t*>(m_pForms);
		if (!ReadPart(Raw, H.Events * SND_C_EVENT_RECORD))
			return;
		for (uint32_t i = 0; i < H.Events; ++i)
			SND_fn_vDecodeEvent(Raw + size_t(i) * SND_C_EVENT_RECORD, &B->Events[i]);
		B->EventCount = H.Events;
		m_lState = ST_RESOURCES;
		return;
	}
	case ST_RESOURCES:
		B->Resources = static_cast<SndResource*>(Zeroed(size_t(H.Resources) * sizeof(SndResource)));
		if (H.Resources && !B->Resources)
		{
			SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
			m_lState = ST_ERROR;
			return;
		}
		for (uint32_t i = 0; i < H.Resources; ++i)
			new (&B->Resources[i]) SndResource{};
		m_lState = ST_READ_RESOURCES;
		[[fallthrough]];
	case ST_READ_RESOURCES:
		// This overwrites the stored events, which ST_READ_EVENTS has decoded by now.
		if (!ReadPart(reinterpret_cast<uint8_t*>(m_pForms), H.Resources * SND_C_RESOURCE_RECORD))
			return;
		// Every record knows its id before any is loaded, so the bank's own
		// composites and events find what they name.
		for (uint32_t i = 0; i < H.Resources; ++i)
			B->Resources[i].EditorId = m_pForms[i].EditorId;
		// Set only once the table is in: SND_fn_vEmptyBank goes by this count, so after an earlier
		// failure it visits no resources.
		B->ResourceCount = H.Resources;
		m_lState = ST_EXTRA;
		return;
	case ST_EXTRA:
		B->Extra = static_cast<uint8_t*>(Zeroed(H.Extra));
		if (H.Extra && !B->Extra)
		{
			SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
			m_lState = ST_ERROR;
			return;
		}
		m_lState = ST_READ_EXTRA;
		[[fallthrough]];
	case ST_READ_EXTRA:
		if (!ReadPart(B->Extra, H.Extra))
			return;
		B->ExtraSize = H.Extra;
		m_lState = ST_TABLE;
		return;
	case ST_TABLE:
	{
		B->Blocks = static_cast<SndBankBlock*>(Zeroed(size_t(H.Blocks) * sizeof(SndBankBlock)));
		if (H.Blocks && !B->Blocks)
		{
			SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
			m_lState = ST_ERROR;
			return;
		}
		uint8_t Raw[8];
		uint64_t Total = 0;
		// What the header and tables leave for block data, for example 10000 - 2000 = 8000 bytes.
		// It cannot wrap below zero, since ST_VERSION checked the same sum.
		const uint64_t Left = uint64_t(m_ulFileSize) - SND_C_BANK_HEADER - uint64_t(H.Events) * SND_C_EVENT_RECORD -
			uint64_t(H.Resources) * SND_C_RESOURCE_RECORD - H.Extra - uint64_t(H.Blocks) * 8;
		for (uint32_t i = 0; i < H.Blocks; ++i)
		{
			if (SND_fn_ulReadFileSnd(m_hFile, 8, Raw) != 8)
			{
				BankReport(SND_ERR_READ_FILE, "The bank file %s is shorter than its header says.", B->Name);
				m_lState = ST_ERROR;
				return;
			}
			B->Blocks[i] = {SndWordAt(Raw), SndWordAt(Raw + 4), nullptr};
			Total += B->Blocks[i].Size;
		}
		B->BlockCount = H.Blocks;
		if (Total > Left)
		{
			BankReport(SND_ERR_READ_FILE, "The blocks of the bank file %s run past its end.", B->Name);
			m_lState = ST_ERROR;
			return;
		}
		m_ulBlock = 0;
		m_lState = ST_NEXT_BLOCK;
		return;
	}
	case ST_NEXT_BLOCK:
	{
		if (m_ulBlock == B->BlockCount)
		{
			m_ulResource = 0;
			m_lState = ST_LOAD_RESOURCES;
			return;
		}
		SndBankBlock& Block = B->Blocks[m_ulBlock];
		// An empty block still gets one byte, so null here means a failed allocation and FindBlock
		// can find the block.
		Block.Memory = static_cast<uint8_t*>(SND_fn_pvAllocBlockSnd(Block.Size ? Block.Size : 1, Block.Id));
		if (!Block.Memory)
		{
			BankReport(SND_ERR_ALLOC, "Problem while Allocating memory for Bank %s.", B->Name);
			m_lState = ST_ERROR;
			return;
		}
		m_ulBlockDone = 0;
		m_ulBuffer = 0;
		m_lState = ST_BLOCK_CHUNK;
		[[fallthrough]];
	}
	case ST_BLOCK_CHUNK:
	{
		// Read one chunk into a buffer, then move it into the block through a
		// transfer; the buffers take turns so a chunk read while the previous
		// one moves never overwrites it.
		SndBankBlock& Block = B->Blocks[m_ulBlock];
		const uint32_t Left = Block.Size - m_ulBlockDone;
		const uint32_t Chunk = Left < SND_C_BANK_CHUNK ? Left : SND_C_BANK_CHUNK;
		// An empty block has no chunk and goes straight to the test below.
		if (Chunk)
		{
			uint8_t* Buffer = m_pBuffers[m_ulBuffer];
			if (SND_fn_ulReadFileSnd(m_hFile, Chunk, Buffer) != Chunk)
			{
				BankReport(SND_ERR_READ_FILE, "The bank file %s is shorter than its header says.", B->Name);
				m_lState = ST_ERROR;
				return;
			}
			m_hTransfer = SND_fn_hStartTransferSnd(Buffer, Block.Memory + m_ulBlockDone, Chunk, Block.Id);
			if (!m_hTransfer)
			{
				SND_fn_vDisplayError(SND_ERR_WARNING, "Problem while transfering data to memory.");
				m_lState = ST_ERROR;
				return;
			}
			const int32_t Result = SND_fn_lPollTransferSnd(m_hTransfer);
			if (Result == SND_REQUEST_IN_PROGRESS)
				return;
			m_hTransfer = nullptr;
			if (Result != SND_REQUEST_DONE)
			{
				m_lState = ST_ERROR;
				return;
			}
			m_ulBlockDone += Chunk;
			m_ulBuffer ^= 1;
		}
		if (m_ulBlockDone == Block.Size)
		{
			++m_ulBlock;
			m_lState = ST_NEXT_BLOCK;
		}
		return;
	}
	case ST_LOAD_RESOURCES:
	{
		if (m_pLoad)
		{
			const int32_t Result = SND_fn_lPollLoadRes(static_cast<SndLoadHandle>(m_pLoad));
			if (Result == SND_REQUEST_IN_PROGRESS)
				return;
			// Whatever the load's result, the reader moves on to the next resource, so one that
			// fails does not fail the bank.
			m_pLoad = nullptr;
			++m_ulResource;
		}
		for (; m_ulResource < B->ResourceCount; ++m_ulResource)
		{
			const SndBankSample& R = m_pForms[m_ulResource];
			// Samples and multitracks that are not streamed get the block holding their bytes; the
			// rest get the extra data.
			const void* Data = B->Extra;
			if ((R.Type == TYPE_SAMPLE || R.Type == TYPE_MULTITRACK) && !SND_fn_bIsResStreamedSnd(&R))
			{
				// With SourceWord 3000 and DataSize 1000 the block must be at least 4000 bytes
				// long.
				const SndBankBlock* Block = FindBlock(B, SND_fn_lGetResSubBlock(&R));
				// The sample's bytes must lie inside the block that holds them.
				if (!Block || !SndRangeInside(R.SourceWord, 1, R.DataSize, Block->Size))
				{
					BankReport(SND_ERR_READ_FILE, "A resource of the bank %s lies outside its data block.", B->Name);
					m_lState = ST_ERROR;
					return;
				}
				Data = Block->Memory;
			}
			if (!ElementsInside(R, B->ExtraSize))
			{
				BankReport(SND_ERR_READ_FILE, "A resource of the bank %s lies outside its extra data.", B->Name);
				m_lState = ST_ERROR;
				return;
			}
			// A member rather than a local, since its address goes to a load that can last over
			// several steps.
			m_Extra = {B->Extra, B->ExtraSize};
			m_pLoad = SND_fn_hStartLoadRes(&R, &B->Resources[m_ulResource], Data, &m_Extra);
			// A resource whose load cannot start is passed over.
			if (m_pLoad)
				return;
		}
		m_lState = ST_INIT_EVENTS;
		return;
	}
	case ST_INIT_EVENTS:
		// Events are prepared after the resources are loaded, so they can refer to them. The
		// result is not looked at, so an event that cannot be prepared does not fail the bank.
		for (uint32_t i = 0; i < B->EventCount; ++i)
			SND_fn_bPrepareEvent(&B->Events[i], B->Extra, B->ExtraSize);
		m_lState = ST_RELEASE_BLOCKS;
		return;
	case ST_RELEASE_BLOCKS:
		// Samples play from the block that holds their bytes, so no block is
		// given back while the bank is loaded, released kind or not.
		Finish();
		return;
	case ST_ERROR:
		CleanUp();
		m_lState = ST_FAILED;
		return;
	default:
		return;
	}
}

// Gives the outcome once; later calls answer SND_READER_REPORTED.
int32_t CBankReader::Status()
{
	if (m_bReported)
		return SND_READER_REPORTED;
	if (m_lState == ST_FAILED || m_lState == ST_LOADED)
	{
		m_bReported = true;
		return m_lState == ST_FAILED ? SND_READER_FAILED : SND_READER_DONE;
	}
	return SND_READER_BUSY;
}

// Cleans up before returning by running the ST_ERROR step itself. After a successful load it still
// acts, and empties the bank.
void CBankReader::Abort()
{
	if (m_lState == ST_FAILED)
		return;
	m_lState = ST_ERROR;
	Step();
}

// Takes the bank apart over several calls: state 0 marks it not loaded, 1 stops its sounds, 2
// unloads its resources, 3 empties the bank and 4 is the end.
void CBankUnloader::Step()
{
	SndBank* B = m_pBank;
	switch (m_lState)
	{
	case 0:
		B->Loaded = 0;
		m_lState = 1;
		return;
	case 1:
		// Sounds are stopped across the whole bank before the first resource is unloaded. Clearing
		// Prepared makes MakeSound refuse the events from here on.
		for (uint32_t i = 0; i < B->ResourceCount; ++i)
			if (SND_fn_pGetResLoaded(&B->Resources[i]))
				SND_fn_vStopBeforeUnLoadResSnd(&B->Resources[i]);
		for (uint32_t i = 0; i < B->EventCount; ++i)
		{
			SND_fn_vStopEventBeforeUnload(&B->Events[i]);
			B->Events[i].Prepared = 0;
		}
		m_ulCursor = 0;
		m_lState = 2;
		return;
	case 2:
		// One resource per step.
		if (m_ulCursor < B->ResourceCount)
		{
			// With 3 resources this state takes four steps, three to unload and one to move on.
			if (SND_fn_pGetResLoaded(&B->Resources[m_ulCursor]))
				SND_fn_vUnLoadResBinarySnd(&B->Resources[m_ulCursor]);
			++m_ulCursor;
			return;
		}
		m_lState = 3;
		return;
	case 3:
		SND_fn_vEmptyBank(B);
		m_lState = 4;
		return;
	default:
		return;
	}
}

int32_t CBankUnloader::Status()
{
	if (m_bReported)
		return SND_READER_REPORTED;
	if (m_lState == 4)
	{
		m_bReported = true;
		return SND_READER_DONE;
	}
	return SND_READER_BUSY;
}

// Also takes a half-read bank, since CleanUp can call it at different stages. Resources are
// unloaded before the blocks are freed, because samples play from block memory. Counts and
// pointers are cleared, so a second call finds nothing left to release.
void SND_fn_vEmptyBank(SndBank* B)
{
	if (!B)
		return;
	for (uint32_t i = 0; B->Resources && i < B->ResourceCount; ++i)
		if (SND_fn_pGetResLoaded(&B->Resources[i]))
			SND_fn_vUnLoadResBinarySnd(&B->Resources[i]);
	for (uint32_t i = 0; B->Blocks && i < B->BlockCount; ++i)
		SND_fn_vFreeBlockSnd(B->Blocks[i].Memory, B->Blocks[i].Id);
	SND_fn_vFreeSnd(B->Blocks);
	SND_fn_vFreeSnd(B->Resources);
	SND_fn_vFreeSnd(B->Events);
	SND_fn_vFreeSnd(B->Extra);
	B->Blocks = nullptr;
	B->Resources = nullptr;
	B->Events = nullptr;
	B->Extra = nullptr;
	B->BlockCount = B->ResourceCount = B->EventCount = B->ExtraSize = 0;
	B->HasHeader = false;
	B->Header = {};
	B->Loaded = 0;
}
