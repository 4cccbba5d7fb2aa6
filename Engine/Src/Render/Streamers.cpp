/*
 * Owns a list of open file streams and runs asynchronous reads on them by file number. A read is
 * started with Read, polled with IsDone, checked with Succeeded and ended with Free.
 */
#include "engine/Render/Streamers.h"

#include "core/Base/CoreGlobals.h"

FStreamers::FStreamers(FStreamManager* InFactory) : Factory(InFactory ? InFactory : GStreamManager) {}

FStreamers::~FStreamers()
{
	for (INT i = 0; i < Streams.Num(); ++i) delete Streams(i);
	Streams.Empty();
}

// A failed open still adds a null item, so the files after it keep their numbers.
UBOOL FStreamers::AddStream(const TCHAR* Path)
{
	FStreamManager* Stream = Factory ? Factory->Create() : nullptr;
	if (Stream && Path && *Path && Stream->Open(Path))
	{
		Streams.AddItem(Stream);
		return 1;
	}
	delete Stream;
	Streams.AddItem(nullptr);
	return 0;
}

FStreamRead FStreamers::Read(void* Block, INT Offset, INT Size, INT FileIndex)
{
	FStreamRead Result;
	if (!Block || Offset < 0 || Size <= 0 || !Streams.IsValidIndex(FileIndex) || !Streams(FileIndex)) return Result;
	Result.Request = Streams(FileIndex)->ReadAsync(Block, static_cast<QWORD>(Offset), Size);
	if (Result.Request) Result.Stream = Streams(FileIndex);
	return Result;
}

// A read that failed to start counts as done, so a caller polling for the end does not wait
// forever.
UBOOL FStreamers::IsDone(const FStreamRead& Read) const
{
	return Read.Failed() || Read.Stream->IsDone(Read.Request);
}

// A short read is a failure too: the byte count must equal Size.
UBOOL FStreamers::Succeeded(const FStreamRead& Read, INT Size) const
{
	return !Read.Failed() && Read.Stream->IsDone(Read.Request) && Read.Stream->BytesRead(Read.Request) == Size;
}

void FStreamers::Free(FStreamRead& Read)
{
	if (!Read.Failed()) Read.Stream->FreeRequest(Read.Request);
	Read = FStreamRead();
}

// Closes the streams but keeps the objects, which the destructor deletes.
void FStreamers::CloseAll()
{
	for (INT i = 0; i < Streams.Num(); ++i)
		if (Streams(i)) Streams(i)->Close();
}
