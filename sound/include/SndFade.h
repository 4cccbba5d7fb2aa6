// Fade interpolation between two levels along a named curve, and the extra
// attenuation of a sound's occlusion description.
#pragma once

#include "sound/SndParameters.h"

SndReal SND_fn_rFadeInterpolate(SndReal Position, int32_t Curve, SndReal Start, SndReal End);

// Occlusion materials of the project: an id and its attenuation in dB.
struct SndOcclusionMaterialRecord
{
	uint32_t Id;
	float Attenuation;
};
// Keeps a copy of the project's occlusion materials (none before a project loads).
bool SND_fn_bSetOcclusionMaterials(const SndOcclusionMaterialRecord* Materials, uint32_t Count);

float SND_fn_fOcclusionAttenuation(const SndOcclusionBlock* Block);
bool SND_fn_bOcclusionDiffers(const SndOcclusionBlock* Cached, const SndOcclusionBlock* Block);
bool SND_fn_bOcclusionEquals(const SndOcclusionBlock* A, const SndOcclusionBlock* B);

// The last occlusion block a voice saw and the attenuation computed from it.
struct SndOcclusionCache
{
	SndOcclusionBlock Block;
	SndReal Attenuation;
};
static_assert(sizeof(SndOcclusionCache) == 108);
void SND_fn_vApplyOcclusion(SndOcclusionCache* Cache, SndParameters* Params);
