// The SNDTOC: the project's table of contents that tells for each known data
// file whether it lies in the language folder, in 256 buckets by a name key.
#pragma once

#include <cstdint>

constexpr uint32_t SND_C_SNDTOC_BUCKETS = 256;
constexpr uint32_t SND_C_SNDTOC_NAME = 40;
constexpr uint32_t SND_C_SNDTOC_ENTRY = 44;

// Answers of the look-up.
enum SndTocAnswer : int32_t
{
	SND_TOC_NOT_LOADED = 0,
	SND_TOC_LOCALISED = 1,
	SND_TOC_PLAIN = 2,
	SND_TOC_UNKNOWN = 3,
};

// 0 to 255, or -1 for a null name or a character above 127.
int32_t SND_fn_lGenerateSndTocKey(const char* Name);
bool SND_fn_bInitSndToc();
// Copies a project's SndToc section of at most Available bytes. False, with a
// report and nothing loaded, when a count runs past the section or memory ends.
bool SND_fn_bLoadSndToc(const uint8_t* Section, uint32_t Available);
void SND_fn_vFreeSndToc();
void SND_fn_vDesInitSndToc();
bool SND_fn_bIsSndTocLoaded();
int32_t SND_fn_lFindInSndToc(const char* Name);
