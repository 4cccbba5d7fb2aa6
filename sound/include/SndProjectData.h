// Look-ups over the project-wide tables the tool layer keeps (reverb effects,
// occlusion materials, sound textures), the sound textures' resources and the
// constant table of platforms. The event-name switch is the project's
// (SND_fn_bHasEventNames).
#pragma once

#include "sound/SndResource.h"

#include <cstdint>

struct SndSoundTexture
{
	uint32_t Id;
	uint32_t EditorId;
	SndResource* Resource; // null while its bank is not loaded
	float ReferenceSpeed;
	float ImpactPeriod;
};

// The 236-byte reverb row or the 24-byte occlusion row of an id, or null.
const uint8_t* SND_fn_pstFindReverbEffect(uint32_t Id);
const uint8_t* SND_fn_pstFindOcclusionMaterial(uint32_t Id);
const SndSoundTexture* SND_fn_pstFindSoundTexture(uint32_t Id);
// Looks every sound texture's resource up again; run after each bank load and unload.
void SND_fn_vResolveSoundTextures();

const char* SND_fn_szGetPlatformName(int32_t Index);
int32_t SND_fn_lGetPlatformIndex(const char* Name);
uint32_t SND_fn_lGetPlatformWord(int32_t Index);
