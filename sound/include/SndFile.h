// The sound engine's file services: synchronous file calls for projects, maps
// and banks, and asynchronous stream files that reader threads fill in the
// background for streamed sound data.
#pragma once

#include <cstdint>

// A file of the sound engine; SND_C_INVALID_FILE when none.
using SndFileHandle = intptr_t;
constexpr SndFileHandle SND_C_INVALID_FILE = -1;

SndFileHandle SND_fn_hOpenFileReadSnd(const char* Path);
SndFileHandle SND_fn_hOpenFileWriteSnd(const char* Path);
uint32_t SND_fn_ulReadFileSnd(SndFileHandle File, uint32_t Count, void* Buffer);
uint32_t SND_fn_ulWriteFileSnd(SndFileHandle File, uint32_t Count, const void* Buffer);
// Origin 0 start, 1 current, 2 end; the new position, or 0xFFFFFFFF on failure.
uint32_t SND_fn_ulSeekFileSnd(SndFileHandle File, int32_t Distance, int32_t Origin);
void SND_fn_vCloseFileSnd(SndFileHandle File);
uint32_t SND_fn_ulGetFileSize(SndFileHandle File);
bool SND_fn_bDeleteFile(const char* Path);
// True when a search for the path (wildcards allowed in its last part) finds an entry.
bool SND_fn_bTestFileExistSnd(const char* Path);
char SND_fn_cGetDirectorySeparator();


// Asynchronous stream files.
using SndStreamHandle = intptr_t;
constexpr SndStreamHandle SND_C_INVALID_STREAM = -1;
// Data rate that stands for 102400 bytes per second.
constexpr uint32_t SND_C_DEFAULT_STREAM_RATE = static_cast<uint32_t>(-2);

enum SndStreamStatus : int32_t
{
	SND_STREAM_MORE = 0,
	SND_STREAM_LAST = 1,
	SND_STREAM_LARGER_THAN_RING = 2,
	SND_STREAM_RANGE_END = 3,
	SND_STREAM_NOT_READY = 4,
	SND_STREAM_INVALID = 5,
};

bool SND_fn_bInitStreamAsyncSnd(uint32_t Readers, float MaxPrefetch);
void SND_fn_vDesInitStreamAsyncSnd();
SndStreamHandle SND_fn_hCreateStreamAsyncSnd(const char* Path, uint32_t BytesPerSecond);
void SND_fn_vStartStreamAsyncSnd(SndStreamHandle Stream, uint32_t Offset, uint32_t Size);
int32_t SND_fn_eSynchStreamAsyncSnd(SndStreamHandle Stream, uint32_t Want, void* Destination, uint32_t* Got);
bool SND_fn_bIsLastStreamAsyncDoneSnd(SndStreamHandle Stream);
void SND_fn_vAbortLastStreamAsyncSnd(SndStreamHandle Stream);
void SND_fn_vDestroyStreamAsyncSnd(SndStreamHandle Stream);

// What tests and tools may ask of a stream: its ring size, state and the
// reader it is bound to (-1 for an invalid stream).
uint32_t SND_fn_ulGetStreamRingSize(SndStreamHandle Stream);
int32_t SND_fn_lGetStreamState(SndStreamHandle Stream);
int32_t SND_fn_lGetStreamReader(SndStreamHandle Stream);
// Blocks until the stream's read in flight has been served by its reader (true
// at once when none is in flight); false after TimeoutMs without it. For tests
// and tools that must not spin on the pull.
bool SND_fn_bWaitStreamAsyncSnd(SndStreamHandle Stream, uint32_t TimeoutMs);
// The ring size for a reader count and a data rate.
uint32_t SND_fn_ulStreamRingSize(uint32_t Readers, uint32_t BytesPerSecond);

// The project's stream limits the stream sources read (0 streams while no project is loaded).
void SND_fn_vSetStreamLimits(int32_t MaxStreams, int32_t MaxPrefetch);
int32_t SND_fn_lGetMaxStreams();
int32_t SND_fn_lGetMaxPrefetch();
