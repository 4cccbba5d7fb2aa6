// The sound engine's lowest services: memory through the host's allocator,
// copies, and the error display with its table of error kinds.
#pragma once

#include <cstddef>
#include <cstdint>

void* SND_fn_pvMallocSnd(size_t Size);
void* SND_fn_pvReAllocSnd(void* Block, size_t Size);
void SND_fn_vFreeSnd(void* Block);
void SND_fn_vMemCopySnd(void* Destination, const void* Source, size_t Count);
void SND_fn_vMemMoveSnd(void* Destination, const void* Source, size_t Count);
void SND_fn_vMemsetSnd(void* Destination, int Value, size_t Count);

// Error kinds named by the tool layer.
enum SndErrorKind : int32_t
{
	SND_ERR_FATAL = 0,
	SND_ERR_DEADLOCK = 2,
	SND_ERR_NOT_INITIALISED = 4,
	SND_ERR_WARNING = 8,
	SND_ERR_OBSOLETE_FILE = 9,
	SND_ERR_ALLOC = 10,
	SND_ERR_OPEN_FILE = 12,
	SND_ERR_READ_FILE = 13,
	SND_ERR_LOAD_DLL = 17,
	SND_ERR_MISSING_RESOURCE = 19,
	SND_ERR_NOT_LOADED = 20,
	SND_ERR_EVENT_TYPE = 22,
	SND_ERR_TOO_MANY_VOICES = 23,
	SND_ERR_RESOURCE_TYPE = 24,
	SND_ERR_DYNAMIC_PARAMS = 29,
	SND_ERR_STATIC_PARAMS = 30,
	SND_ERR_THREADS = 31,
	SND_ERR_SOUND_CARD = 32,
};

// Receives every report: the kind's text and the caller's detail text.
using SndErrorOutput = void (*)(int32_t Kind, const char* KindText, const char* Detail);

void SND_fn_vInitErrorSnd();
void SND_fn_vDesInitErrorSnd();
void SND_fn_vDisplayError(int32_t Kind, const char* Detail);
void SND_fn_vDisplayErrorEx(int32_t Kind, const char* Detail, int32_t Level);
const char* SND_fn_szErrorText(int32_t Kind);
// The host's error output; null (the default) shows nothing. Returns the previous one.
SndErrorOutput SND_fn_pfnSetErrorOutput(SndErrorOutput Output);

// Blocks whose start is a multiple of the alignment (rounded up to 4 bytes;
// 0 counts as 4). A reallocation frees the old block even when it fails.
void* SND_fn_pvMallocSndAligned(uint32_t Size, uint32_t Alignment);
void SND_fn_vFreeSndAligned(void* Block, uint32_t Alignment);
void* SND_fn_pvReAllocSndAligned(void* Block, uint32_t Size, uint32_t Alignment);

// The engine's assertion entry points; they do nothing here.
void snd_assert(const char* File, int32_t Line, const char* Expression);
void snd_assert_message(const char* File, int32_t Line, const char* Expression, const char* Message);

// The processor test of the engine's start-up: false, with a report, when the
// processor lacks what the mixing code needs.
bool SND_fn_bInitMallocSnd();
void SND_fn_vDesInitMallocSnd();
// Whether the processor has the multimedia instructions; a test may put its own
// answer in. Returns the previous query.
using SndProcessorQuery = bool (*)();
SndProcessorQuery SND_fn_pfnSetProcessorQuery(SndProcessorQuery Query);

// Asks whether to try the sound device again while another program holds it:
// 2 when the user chose Retry, 3 otherwise (4 would be Abort, which the box
// does not offer). The argument is not read.
int32_t SND_fn_iSoundDriverBusy(int32_t Argument);
