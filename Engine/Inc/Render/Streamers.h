// The stream files a streamer reads from, one asynchronous file stream per
// file name of its index. A file that does not open keeps its place (as an
// empty slot), so the later files' indexes still name the right stream, and a
// read sent to an empty slot fails at once instead of never ending.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/System/FileStream.h"

// One read in flight: the manager's request and the stream that serves it
// (null when the read could not start).
struct FStreamRead
{
	FStreamRequest* Request = nullptr;
	FStreamManager* Stream = nullptr;

	UBOOL Failed() const { return !Request || !Stream; }
};

class FStreamers
{
public:
	// Slot per opened path, in the order of opening; null where a path failed.
	TArray<FStreamManager*> Streams;

	// Factory supplies each stream (the platform's manager by default).
	explicit FStreamers(FStreamManager* InFactory = nullptr);
	FStreamers(const FStreamers&) = delete;
	FStreamers& operator=(const FStreamers&) = delete;
	~FStreamers();

	// Opens Path in the next slot; whether it opened.
	UBOOL AddStream(const TCHAR* Path);
	FStreamRead Read(void* Block, INT Offset, INT Size, INT FileIndex);
	// A failed read is done at once; a done read has read all its bytes only when Succeeded says so.
	UBOOL IsDone(const FStreamRead& Read) const;
	UBOOL Succeeded(const FStreamRead& Read, INT Size) const;
	// Releases the request; the read is empty afterwards.
	void Free(FStreamRead& Read);
	void CloseAll();

private:
	FStreamManager* Factory;
};
