// Reading file data without stalling the main thread: FStreamManager issues
// overlapped reads of one file that the caller polls, and FFileStream serves 16
// chunked-read slots from its own thread.
#pragma once

#include "core/Base/CoreTypes.h"

namespace plat { struct FsAsyncFile; struct FsAsyncRequest; }
// A pending read; its owner polls and frees it through its manager.
typedef plat::FsAsyncRequest FStreamRequest;

// Overlapped reads of one file. The program entry's static instance is a
// factory: each user asks it for a manager of its own with Create.
class FStreamManager
{
public:
	FStreamManager() = default;
	FStreamManager(const FStreamManager&) = delete;
	FStreamManager& operator=(const FStreamManager&) = delete;
	// Cancels what is pending, closes the file and frees the requests.
	virtual ~FStreamManager();
	// Closes any open file, then opens Filename for reading; true on success.
	virtual UBOOL Open(const TCHAR* Filename);
	virtual void Close();
	// Starts a read of Bytes at Offset into Buffer; null when no file is open or
	// the request is impossible. The buffer must stay valid until the request is
	// done or freed.
	virtual FStreamRequest* ReadAsync(void* Buffer, QWORD Offset, INT Bytes);
	virtual void Hook(INT Value) { (void)Value; }
	virtual void CancelAll();
	// Frees a request of this manager; an unknown or already freed one is ignored.
	virtual void FreeRequest(FStreamRequest* Request);
	// True when Request is pending here and its read has ended.
	virtual UBOOL IsDone(FStreamRequest* Request);
	// Bytes read by a done request, -1 for a failed or cancelled one.
	virtual INT BytesRead(FStreamRequest* Request);
	virtual FStreamManager* Create();

	UBOOL IsOpen() const { return File != nullptr; }
	INT NumPending() const;

private:
	struct FPending;
	plat::FsAsyncFile* File = nullptr;
	FPending* Pending = nullptr;
};
// Other parts of the system name the manager after its platform.
typedef FStreamManager FStreamManagerWindows;

// The file-stream service: slots that each read a file in chunks of a fixed
// size into memory that the caller gives, served by the file-stream thread.
class FFileStream
{
public:
	enum { DEFAULT_SLOTS = 16 };

	// The service with Slots empty slots, made once; later calls return it.
	static FFileStream* Create(INT Slots = DEFAULT_SLOTS);
	static FFileStream* Get();

	// Opens Filename in a free slot and reads InitialChunks chunks at once into
	// Data. The slot index, or -1 when the file cannot be opened, every slot is
	// busy, or Held is set.
	INT Open(const TCHAR* Filename, INT ChunkSize, INT InitialChunks, void* Data, UBOOL Held, INT UserValue);
	// Queues Count more chunks for the background into Data.
	void RequestChunks(INT Slot, INT Count, void* Data);
	// ChunksLeft = the chunks still queued; true while active and no read failed.
	UBOOL Query(INT Slot, INT& ChunksLeft);
	// With ReadRest the queued chunks are read at once first; then the file closes.
	void Close(INT Slot, UBOOL ReadRest);
	INT GetUserValue(INT Slot);
	INT NumSlots() const { return SlotCount; }

	// Starts the file-stream thread (once).
	void StartThread();
	// Stops the thread (it closes every open slot that is not held) and frees the service.
	static void Destroy();

	struct FSlot;
private:
	FFileStream(INT Slots);
	~FFileStream();
	void Lock(INT Slot);
	void Unlock(INT Slot);
	void ChunkRead(FSlot& S, SQWORD Bytes);
	void ThreadMain();
	void CloseSlotFile(FSlot& S);

	FSlot* SlotArray;
	INT SlotCount;
	INT NextSlot = 0;
	struct FThread;
	FThread* Thread;
};

extern FFileStream* GFileStream;
