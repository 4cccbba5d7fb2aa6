/*
 * Reads byte ranges of files on background threads and hands them out piece by piece through a
 * ring buffer that each stream owns. A start queues the first read with the stream's reader;
 * repeated synch calls then collect the finished read, copy bytes to the caller and queue the next
 * one. The reader fills a buffer private to the request and the polling thread copies it into the
 * ring, so the ring is not shared between those threads. Stream fields have no lock, so calls on
 * one stream belong on one thread at a time. Where they nest, the module mutex is taken before a
 * reader's mutex.
 */
#include "sound/SndCore.h"
#include "sound/SndFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr float SND_C_PREFETCH_FACTOR = 0.01f;
constexpr uint32_t SND_C_MIN_RING = 16000;
constexpr uint32_t SND_C_RING_ALIGN = 32;

// One queued read. The reader fills it in under Mutex, and whoever then finds Done set under that
// mutex may take the result.
struct AsyncReadRequest
{
	std::mutex Mutex; // held by the reader while it serves the request
	bool Done = false;
	bool Opened = false;
	SndFileHandle File = SND_C_INVALID_FILE;
	char Path[260] = {};
	// Place in the ring; PollRead writes it, not the reader thread, which fills Buffer instead.
	uint8_t* Destination = nullptr;
	uint8_t* Buffer = nullptr;
	uint32_t Size = 0;
	uint32_t Offset = 0;
	uint32_t Read = 0;
};

struct StreamReader
{
	std::thread Thread;
	std::mutex Mutex;
	std::condition_variable Wake;
	// Set under Mutex before the notify, so a wake sent while the reader is busy is not lost and a
	// spurious one is ignored.
	bool WakeSet = false;
	bool Quit = false;
	bool CloseQueued = false;
	std::vector<AsyncReadRequest*> ReadList; // served newest first
	std::vector<AsyncReadRequest*> CloseList;
};

struct AsyncStreamFile
{
	char Path[260] = {};
	bool Opened = false;
	SndFileHandle File = SND_C_INVALID_FILE;
	// At most one read per file is outstanding; QueueRead refuses another until PollRead clears
	// this.
	AsyncReadRequest* Pending = nullptr;
	uint32_t Reader = 0;
	AsyncStreamFile* Next = nullptr;
};

struct AsyncStream
{
	// 0 is idle, 1 means the range is still being read, 2 that all of it arrived or a read came
	// back short. In state 2 the ring may still hold bytes to deliver.
	int32_t State = 0;
	AsyncStreamFile* File = nullptr;
	uint32_t BytesRead = 0;
	uint32_t RangeSize = 0;
	uint32_t Offset = 0;
	// Size of the outstanding read; its bytes do not count in Buffered until they are collected.
	uint32_t InFlight = 0;
	uint8_t* Ring = nullptr;
	// The block as allocated, which is what gets freed; Ring points at the first aligned address
	// inside it.
	void* RingBlock = nullptr;
	uint32_t RingSize = 0;
	uint32_t ReadPos = 0;
	uint32_t WritePos = 0;
	uint32_t Buffered = 0;
	// A read that came back short: the file cannot give the rest of the range.
	bool Broken = false;
	char Path[256] = {};
};

struct StreamModule
{
	bool Initialised = false;
	std::mutex Mutex;
	std::vector<StreamReader*> Readers;
	AsyncStreamFile* Files = nullptr;
	uint32_t PrefetchCount = 0;
	// Signalled whenever a reader finishes a request (for the waiting helper).
	std::condition_variable Served;
	std::mutex ServedMutex;
	int32_t MaxStreams = 0;
	int32_t MaxPrefetch = 0;
};

StreamModule& Module()
{
	static StreamModule M;
	return M;
}

AsyncStream* StreamOf(SndStreamHandle Handle)
{
	return Handle == 0 || Handle == SND_C_INVALID_STREAM ? nullptr : reinterpret_cast<AsyncStream*>(Handle);
}

// Requests are built by placement new in memory from the sound allocator, so the destructor is
// called by hand; a plain delete would not match.
void FreeRequest(AsyncReadRequest* Request)
{
	SND_fn_vFreeSnd(Request->Buffer);
	Request->~AsyncReadRequest();
	SND_fn_vFreeSnd(Request);
}

void ReportFile(const char* Format, const char* Path, int Code)
{
	char Text[400];
	std::snprintf(Text, sizeof Text, Format, Path, Code);
	SND_fn_vDisplayErrorEx(SND_ERR_READ_FILE, Text, 0);
}

// Runs on the reader thread with the request's mutex held. A failed open or seek leaves Read at 0
// but still sets Done, so the stream sees a short read instead of waiting for ever.
void ServeRequest(AsyncReadRequest* Request)
{
	if (!Request->Opened)
	{
		Request->File = SND_fn_hOpenFileReadSnd(Request->Path);
		if (Request->File == SND_C_INVALID_FILE)
			ReportFile("Cannot open file %s (Error %d).", Request->Path, errno);
		else
			Request->Opened = true;
	}
	Request->Read = 0;
	if (Request->File != SND_C_INVALID_FILE)
	{
		if (SND_fn_ulSeekFileSnd(Request->File, static_cast<int32_t>(Request->Offset), 0) != Request->Offset)
			ReportFile("Cannot read file %s (Error %d).", Request->Path, errno);
		else
		{
			// One request may need several reads from the system.
			while (Request->Read < Request->Size)
			{
				const uint32_t N =
					SND_fn_ulReadFileSnd(Request->File, Request->Size - Request->Read, Request->Buffer + Request->Read);
				// A read that brings nothing ends the request short; without this the loop would
				// not finish at the end of a file.
				if (N == 0)
					break;
				Request->Read += N;
			}
		}
	}
	Request->Done = true;
}

void ReaderLoop(StreamReader* Reader)
{
	StreamModule& M = Module();
	std::unique_lock<std::mutex> Lock(Reader->Mutex);
	for (;;)
	{
		Reader->Wake.wait(Lock, [Reader] { return Reader->WakeSet; });
		Reader->WakeSet = false;
		if (Reader->Quit)
			return;
		// Both lists are served on every wake, so a read queued together with a
		// close never waits for a later request.
		if (Reader->CloseQueued)
		{
			Reader->CloseQueued = false;
			for (AsyncReadRequest* Request : Reader->CloseList)
			{
				if (Request->Opened && Request->File != SND_C_INVALID_FILE)
					SND_fn_vCloseFileSnd(Request->File);
				FreeRequest(Request);
			}
			Reader->CloseList.clear();
		}
		while (!Reader->ReadList.empty())
		{
			AsyncReadRequest* Request = Reader->ReadList.back();
			Reader->ReadList.pop_back();
			Request->Mutex.lock();
			// The list lock is let go during the file access, so other threads can queue requests
			// meanwhile instead of waiting for the disk.
			Lock.unlock();
			ServeRequest(Request);
			Request->Mutex.unlock();
			{
				// A waiter holds this mutex from its check until it sleeps. Passing through it
				// here puts the notify after that moment, so the signal cannot fall in between and
				// be missed.
				std::lock_guard<std::mutex> Served(M.ServedMutex);
			}
			M.Served.notify_all();
			Lock.lock();
		}
	}
}

// The caller must hold the reader's mutex, which guards WakeSet.
void Signal(StreamReader* Reader)
{
	Reader->WakeSet = true;
	Reader->Wake.notify_one();
}

// Queues a read of Size bytes at Offset into Destination; false when refused.
bool QueueRead(AsyncStreamFile* File, uint8_t* Destination, uint32_t Size, uint32_t Offset)
{
	StreamModule& M = Module();
	if (!M.Initialised || File->Pending)
		return false;
	std::lock_guard<std::mutex> ModuleLock(M.Mutex);
	void* Block = SND_fn_pvMallocSnd(sizeof(AsyncReadRequest));
	if (!Block)
		return false;
	AsyncReadRequest* Request = new (Block) AsyncReadRequest;
	Request->Buffer = static_cast<uint8_t*>(SND_fn_pvMallocSnd(Size ? Size : 1));
	if (!Request->Buffer)
	{
		FreeRequest(Request);
		return false;
	}
	// A handle opened by an earlier read travels with the request, so later reads do not open the
	// file again.
	Request->Opened = File->Opened;
	Request->File = File->File;
	std::memcpy(Request->Path, File->Path, sizeof Request->Path);
	Request->Destination = Destination;
	Request->Size = Size;
	Request->Offset = Offset;
	StreamReader* Reader = M.Readers[File->Reader];
	std::lock_guard<std::mutex> ReaderLock(Reader->Mutex);
	Reader->ReadList.push_back(Request);
	File->Pending = Request;
	Signal(Reader);
	return true;
}

// Collects a finished read: false while the reader has not served it. Read
// is set to the bytes read (0 when nothing was pending).
bool PollRead(AsyncStreamFile* File, uint32_t& Read)
{
	StreamModule& M = Module();
	std::lock_guard<std::mutex> ModuleLock(M.Mutex);
	Read = 0;
	AsyncReadRequest* Request = File->Pending;
	if (!Request)
		return true;
	// The poll must not block behind a slow read: a failed try_lock means that the reader is
	// serving this request now.
	if (!Request->Mutex.try_lock())
		return false;
	// Unlocked but not done: the request still waits in the reader's list.
	if (!Request->Done)
	{
		Request->Mutex.unlock();
		return false;
	}
	std::memcpy(Request->Destination, Request->Buffer, Request->Size);
	Read = Request->Read;
	// The first collected read hands its file handle over for later requests to reuse.
	if (!File->Opened)
	{
		File->File = Request->File;
		File->Opened = true;
	}
	Request->Mutex.unlock();
	FreeRequest(Request);
	File->Pending = nullptr;
	return true;
}

void ResetStream(AsyncStream* S)
{
	S->State = 0;
	S->BytesRead = S->Offset = S->RangeSize = S->InFlight = 0;
	S->ReadPos = S->WritePos = S->Buffered = 0;
	S->Broken = false;
}

// Count must not exceed Buffered, which the caller lowers afterwards. With a ring of 16000,
// ReadPos 15000 and Count 3000, 1000 bytes come from the end and 2000 from the front, and ReadPos
// becomes 2000.
void CopyOut(AsyncStream* S, uint8_t* Destination, uint32_t Count)
{
	const uint32_t First = std::min(Count, S->RingSize - S->ReadPos);
	std::memcpy(Destination, S->Ring + S->ReadPos, First);
	if (First < Count)
	{
		std::memcpy(Destination + First, S->Ring, Count - First);
		S->ReadPos = Count - First;
	}
	else
		S->ReadPos = (S->ReadPos + First) % S->RingSize;
}
} // namespace

// Allows a hundredth of a second of data for each reader, at least 16000 bytes, rounded down to a
// multiple of 32. Ten readers at 44100 bytes a second need 4410, so the minimum applies.
uint32_t SND_fn_ulStreamRingSize(uint32_t Readers, uint32_t BytesPerSecond)
{
	// In 32-bit floats, as the prefetch factor is one: 20 x 102400 x 0.01 is 20480, not 20479.
	const float Rate = BytesPerSecond == SND_C_DEFAULT_STREAM_RATE ? 102400.0f : static_cast<float>(BytesPerSecond);
	const float Bytes = static_cast<float>(Readers) * Rate * SND_C_PREFETCH_FACTOR;
	// 4294967040 is the largest float below 2^32; converting anything from 2^32 up to uint32_t
	// would be undefined, so the size is capped first.
	uint32_t Size = Bytes >= 4294967040.0f ? 0xFFFFFF00u : static_cast<uint32_t>(Bytes);
	if (Size < SND_C_MIN_RING)
		Size = SND_C_MIN_RING;
	return Size & ~(SND_C_RING_ALIGN - 1);
}

// Starts one thread per reader or leaves none: if one cannot start, those already running are
// stopped and joined. Too long a prefetch only gives a warning, and a call while already
// initialised changes nothing.
bool SND_fn_bInitStreamAsyncSnd(uint32_t Readers, float MaxPrefetch)
{
	StreamModule& M = Module();
	if (M.Initialised)
		return true;
	M.PrefetchCount = Readers;
	const float Needed = static_cast<float>(Readers) * SND_C_PREFETCH_FACTOR;
	if (Needed > MaxPrefetch)
	{
		char Text[160];
		std::snprintf(Text, sizeof Text,
			"The sound project's streaming prefetch buffer length is too small.  Current : %.1f > Max : %.1f",
			static_cast<double>(Needed), static_cast<double>(MaxPrefetch));
		SND_fn_vDisplayError(SND_ERR_WARNING, Text);
	}
	if (Readers == 0)
		return false;
	std::lock_guard<std::mutex> Lock(M.Mutex);
	M.Files = nullptr;
	for (uint32_t i = 0; i < Readers; ++i)
	{
		StreamReader* Reader = new (std::nothrow) StreamReader;
		bool Started = Reader != nullptr;
		if (Started)
		{
			try
			{
				Reader->Thread = std::thread(ReaderLoop, Reader);
			}
			catch (...)
			{
				Started = false;
			}
		}
		if (!Started)
		{
			delete Reader;
			for (StreamReader* R : M.Readers)
			{
				{
					// The inner scope drops this mutex before the join, because the thread needs
					// it to wake and see Quit.
					std::lock_guard<std::mutex> RL(R->Mutex);
					R->Quit = true;
					Signal(R);
				}
				R->Thread.join();
				delete R;
			}
			M.Readers.clear();
			SND_fn_vDisplayError(SND_ERR_WARNING, "Cannot initialize streaming module.");
			return false;
		}
		M.Readers.push_back(Reader);
	}
	M.Initialised = true;
	return true;
}

void SND_fn_vDesInitStreamAsyncSnd()
{
	StreamModule& M = Module();
	if (!M.Initialised)
		return;
	// Joining with the module mutex held cannot deadlock, since the reader threads do not take it.
	std::lock_guard<std::mutex> Lock(M.Mutex);
	for (StreamReader* Reader : M.Readers)
	{
		{
			std::lock_guard<std::mutex> RL(Reader->Mutex);
			Reader->Quit = true;
			Signal(Reader);
		}
		Reader->Thread.join();
		// Requests no poll collected any more go with their reader.
		for (AsyncReadRequest* Request : Reader->CloseList)
		{
			if (Request->Opened && Request->File != SND_C_INVALID_FILE)
				SND_fn_vCloseFileSnd(Request->File);
			FreeRequest(Request);
		}
		delete Reader;
	}
	M.Readers.clear();
	M.Initialised = false;
}

// Allocates the stream, its ring and its file record but does not open the file; the reader does
// that when it serves the first request. The stream's address becomes the handle.
SndStreamHandle SND_fn_hCreateStreamAsyncSnd(const char* Path, uint32_t BytesPerSecond)
{
	StreamModule& M = Module();
	if (!M.Initialised || !Path)
		return SND_C_INVALID_STREAM;
	void* Block = SND_fn_pvMallocSnd(sizeof(AsyncStream));
	if (!Block)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "SndStrmFile: Not enough memory to open file.");
		return SND_C_INVALID_STREAM;
	}
	AsyncStream* S = new (Block) AsyncStream;
	std::snprintf(S->Path, sizeof S->Path, "%s", Path);
	S->RingSize = SND_fn_ulStreamRingSize(M.PrefetchCount, BytesPerSecond);
	S->RingBlock = SND_fn_pvMallocSnd(S->RingSize + SND_C_RING_ALIGN);
	void* File = SND_fn_pvMallocSnd(sizeof(AsyncStreamFile));
	if (!S->RingBlock || !File)
	{
		if (!S->RingBlock)
			SND_fn_vDisplayError(SND_ERR_ALLOC, "SndStrmFile: Not enough memory for streaming buffer.");
		SND_fn_vFreeSnd(S->RingBlock);
		SND_fn_vFreeSnd(File);
		S->~AsyncStream();
		SND_fn_vFreeSnd(S);
		return SND_C_INVALID_STREAM;
	}
	const uintptr_t Raw = reinterpret_cast<uintptr_t>(S->RingBlock);
	// Rounds up to a multiple of 32, for which the block has 32 spare bytes: 0x1008 becomes
	// 0x1020.
	S->Ring = reinterpret_cast<uint8_t*>((Raw + SND_C_RING_ALIGN - 1) & ~static_cast<uintptr_t>(SND_C_RING_ALIGN - 1));

	AsyncStreamFile* F = new (File) AsyncStreamFile;
	std::snprintf(F->Path, sizeof F->Path, "%s", Path);
	std::lock_guard<std::mutex> Lock(M.Mutex);
	// Takes the lowest reader that no file uses, or reader 0 when all are taken. With three
	// readers and files on 0 and 2, the new file gets 1.
	F->Reader = 0;
	for (uint32_t r = 0; r < M.Readers.size(); ++r)
	{
		bool Used = false;
		for (AsyncStreamFile* E = M.Files; E && !Used; E = E->Next)
			Used = E->Reader == r;
		if (!Used)
		{
			F->Reader = r;
			break;
		}
	}
	F->Next = M.Files;
	M.Files = F;
	S->File = F;
	return reinterpret_cast<SndStreamHandle>(S);
}

// Does nothing for an empty range or while a range is still being read. The first read fills the
// ring from its front, so a range no larger than the ring arrives in one request.
void SND_fn_vStartStreamAsyncSnd(SndStreamHandle Stream, uint32_t Offset, uint32_t Size)
{
	AsyncStream* S = StreamOf(Stream);
	if (!S || Size == 0 || S->State == 1)
		return;
	ResetStream(S);
	S->Offset = Offset;
	S->RangeSize = Size;
	const uint32_t First = std::min(S->RingSize, Size);
	if (QueueRead(S->File, S->Ring, First, Offset))
	{
		S->InFlight = First;
		S->State = 1;
	}
}

// Makes one step without waiting for the disk: collect a finished read, deliver, then refill.
// Delivery comes before the refill so that the bytes just handed out count as free room.
int32_t SND_fn_eSynchStreamAsyncSnd(SndStreamHandle Stream, uint32_t Want, void* Destination, uint32_t* Got)
{
	if (Got)
		*Got = 0;
	AsyncStream* S = StreamOf(Stream);
	if (!S)
		return SND_STREAM_INVALID;
	if (Want == 0)
		return SND_STREAM_MORE;
	if (!Destination)
		return SND_STREAM_INVALID;

	if (S->InFlight)
	{
		uint32_t Read = 0;
		if (PollRead(S->File, Read))
		{
			if (Read != S->InFlight)
			{
				char Text[320];
				std::snprintf(Text, sizeof Text, "Error reading file %s; cannot read expected number of bytes.", S->Path);
				SND_fn_vDisplayErrorEx(SND_ERR_READ_FILE, Text, 0);
				// The file cannot give the rest of its range: end the range with
				// what came, so that the stream's reader never waits for more.
				S->Broken = true;
			}
			S->WritePos += Read;
			// Reads are cut at the ring's end, so the position can reach RingSize but not pass it.
			if (S->WritePos >= S->RingSize)
				S->WritePos = 0;
			S->Buffered += Read;
			S->BytesRead += Read;
			S->Offset += Read;
			if (S->BytesRead >= S->RangeSize || S->Broken)
				S->State = 2;
			S->InFlight = 0;
		}
	}

	uint32_t Delivered = 0;
	int32_t Status = SND_STREAM_NOT_READY;
	uint8_t* Out = static_cast<uint8_t*>(Destination);
	if (S->Buffered >= Want)
	{
		CopyOut(S, Out, Want);
		Delivered = Want;
		// LAST is given when this request empties the ring exactly at the end of the range. A
		// range that broke off reports MORE here, and RANGE_END once the ring cannot fill a
		// request.
		Status = S->State == 2 && S->Buffered == Want && !S->Broken ? SND_STREAM_LAST : SND_STREAM_MORE;
	}
	else if ((S->State == 2 && (S->Buffered || S->Broken)) || Want > S->RingSize)
	{
		// Hands over what is left, either because no more will come or because the request exceeds
		// the whole ring and could never be met.
		Delivered = S->Buffered;
		if (Delivered)
			CopyOut(S, Out, Delivered);
		Status = Want > S->RingSize ? SND_STREAM_LARGER_THAN_RING : SND_STREAM_RANGE_END;
	}
	S->Buffered -= Delivered;

	if (S->State == 1 && S->InFlight == 0)
	{
		uint32_t Free = S->RingSize - S->Buffered;
		bool Wrapping = false;
		if (S->WritePos + Free >= S->RingSize)
		{
			// A read lands in one contiguous piece, so it stops at the ring's end and the free
			// room at the front is left for a later one.
			Free = S->RingSize - S->WritePos;
			Wrapping = true;
		}
		// The rest of the range is asked for exactly; otherwise a gap must grow to an eighth of
		// the ring, which avoids many tiny reads. In a ring of 16000, 1000 free bytes in the
		// middle wait, while 2000 give a read of 1984. The tail is exempt: with WritePos at 15872
		// the last 128 bytes could never reach the threshold, and the stream would stall.
		uint32_t Size = 0;
		if (static_cast<uint64_t>(S->BytesRead) + Free >= S->RangeSize)
			Size = S->RangeSize - S->BytesRead;
		else if (Free >= S->RingSize / 8 || Wrapping)
			Size = Free & ~(SND_C_RING_ALIGN - 1);
		if (Size)
		{
			if (!QueueRead(S->File, S->Ring + S->WritePos, Size, S->Offset))
				return SND_STREAM_RANGE_END;
			S->InFlight = Size;
		}
	}
	if (Got)
		*Got = Delivered;
	return Status;
}

// Tells that reading from the file is over; bytes may still wait in the ring.
bool SND_fn_bIsLastStreamAsyncDoneSnd(SndStreamHandle Stream)
{
	AsyncStream* S = StreamOf(Stream);
	return S && S->State == 2;
}

void SND_fn_vAbortLastStreamAsyncSnd(SndStreamHandle Stream)
{
	if (AsyncStream* S = StreamOf(Stream))
		ResetStream(S);
}

void SND_fn_vDestroyStreamAsyncSnd(SndStreamHandle Stream)
{
	AsyncStream* S = StreamOf(Stream);
	if (!S)
		return;
	ResetStream(S);
	StreamModule& M = Module();
	{
		std::lock_guard<std::mutex> Lock(M.Mutex);
		AsyncStreamFile* F = S->File;
		if (F->Pending && F->Reader < M.Readers.size())
		{
			// The reader may be serving this request right now, so it is left to the reader to
			// free. The request carries the file handle too; closing that here as well would close
			// it twice.
			StreamReader* Reader = M.Readers[F->Reader];
			std::lock_guard<std::mutex> RL(Reader->Mutex);
			// The reader works through CloseList before ReadList, so a request left in both would
			// be used after it was freed.
			Reader->ReadList.erase(std::remove(Reader->ReadList.begin(), Reader->ReadList.end(), F->Pending),
				Reader->ReadList.end());
			Reader->CloseList.push_back(F->Pending);
			Reader->CloseQueued = true;
			Signal(Reader);
		}
		else if (F->Opened && F->File != SND_C_INVALID_FILE)
			SND_fn_vCloseFileSnd(F->File);
		for (AsyncStreamFile** Link = &M.Files; *Link; Link = &(*Link)->Next)
			if (*Link == F)
			{
				*Link = F->Next;
				break;
			}
		F->~AsyncStreamFile();
		SND_fn_vFreeSnd(F);
	}
	SND_fn_vFreeSnd(S->RingBlock);
	S->~AsyncStream();
	SND_fn_vFreeSnd(S);
}

uint32_t SND_fn_ulGetStreamRingSize(SndStreamHandle Stream)
{
	const AsyncStream* S = StreamOf(Stream);
	return S ? S->RingSize : 0;
}

// Gives -1 for an invalid handle, which is distinct from the states 0 to 2.
int32_t SND_fn_lGetStreamState(SndStreamHandle Stream)
{
	const AsyncStream* S = StreamOf(Stream);
	return S ? S->State : -1;
}

int32_t SND_fn_lGetStreamReader(SndStreamHandle Stream)
{
	const AsyncStream* S = StreamOf(Stream);
	return S ? static_cast<int32_t>(S->File->Reader) : -1;
}

// Waits for the outstanding read to be served but does not collect it; the next synch call does.
// The result is also true with nothing in flight, and false on a timeout.
bool SND_fn_bWaitStreamAsyncSnd(SndStreamHandle Stream, uint32_t TimeoutMs)
{
	AsyncStream* S = StreamOf(Stream);
	if (!S || !S->InFlight)
		return true;
	StreamModule& M = Module();
	auto Served = [&] {
		std::lock_guard<std::mutex> Lock(M.Mutex);
		AsyncReadRequest* R = S->File->Pending;
		if (!R || !R->Mutex.try_lock())
			return R == nullptr;
		const bool Done = R->Done;
		R->Mutex.unlock();
		return Done;
	};
	std::unique_lock<std::mutex> Lock(M.ServedMutex);
	return M.Served.wait_for(Lock, std::chrono::milliseconds(TimeoutMs), Served);
}

// Stored for the two getters below; the streaming code here does not enforce these limits.
void SND_fn_vSetStreamLimits(int32_t MaxStreams, int32_t MaxPrefetch)
{
	Module().MaxStreams = MaxStreams;
	Module().MaxPrefetch = MaxPrefetch;
}
int32_t SND_fn_lGetMaxStreams() { return Module().MaxStreams; }
int32_t SND_fn_lGetMaxPrefetch() { return Module().MaxPrefetch; }
