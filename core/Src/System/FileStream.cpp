/*
 * Reads files in the background in two separate ways. FStreamManager passes reads at given offsets
 * of one open file to the platform layer and keeps each request in a list until it is freed or
 * cancelled. FFileStream reads several files from front to back into the caller's memory: Open
 * takes a slot and reads the first chunks at once, RequestChunks adds to a count, and ThreadMain
 * works that count down. A spin lock in each slot guards its state between the callers and the
 * worker. Queued chunks are not served by the worker until Create and then StartThread have run.
 */
#include "core/System/FileStream.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Layer.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// --- FStreamManager -----------------------------------------------------------

// The pending requests in the order they were made.
struct FStreamManager::FPending
{
	std::vector<FStreamRequest*> List;
};

FStreamManager::~FStreamManager()
{
	// Close empties the list through CancelAll, so no request is left in it when the list itself
	// is deleted.
	Close();
	delete Pending;
}

INT FStreamManager::NumPending() const { return Pending ? static_cast<INT>(Pending->List.size()) : 0; }

UBOOL FStreamManager::Open(const TCHAR* Filename)
{
	Close();
	if (!Filename) return 0;
	File = plat::FsOpenAsync(Filename);
	return File != nullptr;
}

void FStreamManager::Close()
{
	if (!File) return;
	// This must come before File is cleared, because CancelAll returns at once without a file and
	// the requests would stay in the list.
	CancelAll();
	plat::FsCloseAsync(File);
	File = nullptr;
}

// Returns null for a closed file, a negative size or a missing buffer, though a null Buffer is
// accepted for zero bytes. Buffer must stay valid until the request is done or cancelled, and the
// request stays listed until FreeRequest or CancelAll.
FStreamRequest* FStreamManager::ReadAsync(void* Buffer, QWORD Offset, INT Bytes)
{
	if (!File || Bytes < 0 || (!Buffer && Bytes)) return nullptr;
	FStreamRequest* R = plat::FsReadAsync(File, Buffer, Offset, static_cast<size_t>(Bytes));
	if (!R) return nullptr;
	if (!Pending) Pending = new FPending;
	Pending->List.push_back(R);
	return R;
}

// The reads are cancelled before their requests are freed. Request pointers that callers still
// hold are dead afterwards; IsDone answers 0 for them because they have left the list.
void FStreamManager::CancelAll()
{
	if (!File) return;
	plat::FsCancelAll(File);
	if (Pending)
	{
		for (FStreamRequest* R : Pending->List) plat::FsFreeRequest(R);
		Pending->List.clear();
	}
}

void FStreamManager::FreeRequest(FStreamRequest* Request)
{
	if (!Pending || !Request) return;
	// Only a listed request is freed, so a second call with the same pointer finds nothing and
	// returns.
	auto It = std::find(Pending->List.begin(), Pending->List.end(), Request);
	if (It == Pending->List.end()) return;
	Pending->List.erase(It);
	plat::FsFreeRequest(Request);
}

UBOOL FStreamManager::IsDone(FStreamRequest* Request)
{
	// A freed request is never touched: only members of the list are asked.
	if (!Pending || std::find(Pending->List.begin(), Pending->List.end(), Request) == Pending->List.end()) return 0;
	return plat::FsRequestDone(Request);
}

// Gives -1 while the request is still running and also when it is no longer in the list, so -1
// alone does not tell the two apart.
INT FStreamManager::BytesRead(FStreamRequest* Request)
{
	if (!IsDone(Request)) return -1;
	return static_cast<INT>(plat::FsRequestResult(Request));
}

FStreamManager* FStreamManager::Create() { return new FStreamManager; }

// --- FFileStream ----------------------------------------------------------------

FFileStream* GFileStream = nullptr;

struct FFileStream::FSlot
{
	BYTE* Data = nullptr;
	plat::FsFile* File = nullptr;
	INT UserValue = 0;
	INT ChunkSize = 0;
	INT ChunksLeft = 0;
	std::atomic_flag LockFlag = ATOMIC_FLAG_INIT;
	UBOOL Active = 0;
	UBOOL Error = 0;
	UBOOL Held = 0;

	// LockFlag is left alone on purpose: Open calls this while it holds the slot's lock.
	void Clear()
	{
		Data = nullptr;
		File = nullptr;
		UserValue = ChunkSize = ChunksLeft = 0;
		Active = Error = Held = 0;
	}
};

struct FFileStream::FThread
{
	std::thread Worker;
	// 0 running, 1 asked to stop, 2 stopped.
	std::atomic<INT> StopFlag{ 0 };
};

// At least one slot is made even for zero or a negative count, which keeps the modulo by SlotCount
// in Open from dividing by zero.
FFileStream::FFileStream(INT Slots)
	: SlotArray(new FSlot[Slots > 0 ? Slots : 1]), SlotCount(Slots > 0 ? Slots : 1), Thread(new FThread)
{
}

FFileStream::~FFileStream()
{
	delete[] SlotArray;
	delete Thread;
}

// The first call fixes the number of slots; while that service exists, later calls return it and
// ignore Slots.
FFileStream* FFileStream::Create(INT Slots)
{
	if (!GFileStream) GFileStream = new FFileStream(Slots);
	return GFileStream;
}

FFileStream* FFileStream::Get() { return GFileStream; }

// Not reentrant: a thread that locks a slot it already holds spins for ever. ChunkRead and
// CloseSlotFile therefore take no lock themselves and rely on the caller.
void FFileStream::Lock(INT Slot)
{
	while (SlotArray[Slot].LockFlag.test_and_set(std::memory_order_acquire))
		plat::YieldThread();
}

void FFileStream::Unlock(INT Slot) { SlotArray[Slot].LockFlag.clear(std::memory_order_release); }

void FFileStream::ChunkRead(FSlot& S, SQWORD Bytes)
{
	if (!S.File || !S.Data || S.Held || Bytes <= 0) return;
	const int64_t Got = plat::FsRead(S.File, S.Data, static_cast<size_t>(Bytes));
	// Data moves on by what really arrived, so the next chunk follows directly behind it. If 4096
	// bytes are asked for and 1000 come, Data advances by 1000 and Error is set; Error then stays
	// until the slot is opened again.
	if (Got > 0) S.Data += Got;
	if (Got < Bytes) S.Error = 1;
}

void FFileStream::CloseSlotFile(FSlot& S)
{
	if (S.File) plat::FsClose(S.File);
	S.File = nullptr;
	S.UserValue = 0;
	S.Active = 0;
}

// Returns the slot number, or -1 for bad arguments, a file that does not open or no free slot. A
// short first read still returns the slot, and Query then reports the error.
INT FFileStream::Open(const TCHAR* Filename, INT ChunkSize, INT InitialChunks, void* Data, UBOOL Held, INT UserValue)
{
	if (!Filename || ChunkSize < 0 || InitialChunks < 0) return -1;
	// A free slot, searched from the next in turn; an active or held slot is never taken over.
	for (INT Tries = 0; Tries < SlotCount; ++Tries)
	{
		// The search goes round the array once: with 4 slots and NextSlot at 3 it tries 3, 0, 1
		// and 2.
		const INT Slot = NextSlot;
		NextSlot = (NextSlot + 1) % SlotCount;
		Lock(Slot);
		FSlot& S = SlotArray[Slot];
		if (S.Active || S.Held || S.File)
		{
			Unlock(Slot);
			continue;
		}
		S.File = Held ? nullptr : plat::FsOpen(Filename, plat::FS_Read);
		if (!S.File)
		{
			// A held open would give a slot that nothing ever reads or closes: refuse it.
			S.Clear();
			Unlock(Slot);
			return -1;
		}
		S.UserValue = UserValue;
		S.Data = static_cast<BYTE*>(Data);
		S.ChunkSize = ChunkSize;
		S.ChunksLeft = 0;
		S.Error = 0;
		S.Active = 1;
		// Read on the calling thread with the slot locked. The product is taken in 64 bits because
		// 65536 * 40000 = 2621440000 would not fit an INT.
		ChunkRead(S, static_cast<SQWORD>(ChunkSize) * InitialChunks);
		Unlock(Slot);
		return Slot;
	}
	return -1;
}

void FFileStream::RequestChunks(INT Slot, INT Count, void* Data)
{
	if (Slot < 0 || Slot >= SlotCount || Count < 0) return;
	Lock(Slot);
	FSlot& S = SlotArray[Slot];
	if (S.Active)
	{
		// The sum stops at MAXINT instead of overflowing; the subtraction cannot overflow because
		// Count is not negative.
		S.ChunksLeft = S.ChunksLeft > MAXINT - Count ? MAXINT : S.ChunksLeft + Count;
		// The new address holds for every chunk still counted, including those left from an
		// earlier request.
		S.Data = static_cast<BYTE*>(Data);
	}
	Unlock(Slot);
}

// ChunksLeft is filled in even when the result is 0, so a caller can see the count run out on a
// slot that had a read error.
UBOOL FFileStream::Query(INT Slot, INT& ChunksLeft)
{
	ChunksLeft = 0;
	if (Slot < 0 || Slot >= SlotCount) return 0;
	Lock(Slot);
	const FSlot& S = SlotArray[Slot];
	ChunksLeft = S.ChunksLeft;
	const UBOOL Ok = S.Active && !S.Error;
	Unlock(Slot);
	return Ok;
}

INT FFileStream::GetUserValue(INT Slot)
{
	if (Slot < 0 || Slot >= SlotCount) return 0;
	Lock(Slot);
	const INT Value = SlotArray[Slot].UserValue;
	Unlock(Slot);
	return Value;
}

void FFileStream::Close(INT Slot, UBOOL ReadRest)
{
	if (Slot < 0 || Slot >= SlotCount) return;
	Lock(Slot);
	FSlot& S = SlotArray[Slot];
	if (S.Active && !S.Held)
	{
		// The rest is read in one go on the calling thread: 3 chunks left of 1000 bytes give a
		// single read of 3000. Without ReadRest those chunks are dropped.
		if (ReadRest) ChunkRead(S, static_cast<SQWORD>(S.ChunksLeft) * S.ChunkSize);
		S.ChunksLeft = 0;
		CloseSlotFile(S);
	}
	Unlock(Slot);
}

void FFileStream::ThreadMain()
{
	while (Thread->StopFlag.load() == 0)
	{
		for (INT Slot = 0; Slot < SlotCount; ++Slot)
		{
			Lock(Slot);
			FSlot& S = SlotArray[Slot];
			if (S.Active && S.ChunksLeft > 0)
			{
				// One chunk per slot and pass lets several streams advance side by side. The lock
				// is held during the read, so Query or Close on this slot waits for it.
				ChunkRead(S, S.ChunkSize);
				// Counted down after a failed read too, so that a caller waiting for zero is not
				// left waiting.
				--S.ChunksLeft;
			}
			Unlock(Slot);
		}
		plat::SleepMilliseconds(1);
	}
	for (INT Slot = 0; Slot < SlotCount; ++Slot)
	{
		Lock(Slot);
		if (SlotArray[Slot].File && !SlotArray[Slot].Held) CloseSlotFile(SlotArray[Slot]);
		Unlock(Slot);
	}
	Thread->StopFlag = 2;
}

void FFileStream::StartThread()
{
	if (Thread->Worker.joinable()) return;
	// Reset before the thread starts, since ThreadMain would leave its loop at once on a value
	// other than 0.
	Thread->StopFlag = 0;
	Thread->Worker = std::thread([this] { ThreadMain(); });
}

void FFileStream::Destroy()
{
	FFileStream* Service = GFileStream;
	if (!Service) return;
	if (Service->Thread->Worker.joinable())
	{
		Service->Thread->StopFlag = 1;
		// The worker uses the service's slots and closes their files on its way out, so it must
		// have ended before the service is deleted. Deleting a std::thread that is still joinable
		// would also end the program.
		Service->Thread->Worker.join();
	}
	else
		for (INT Slot = 0; Slot < Service->SlotCount; ++Slot)
			if (Service->SlotArray[Slot].File) Service->CloseSlotFile(Service->SlotArray[Slot]);
	GFileStream = nullptr;
	delete Service;
}
