// The reverb's listener property set (112 bytes, as the device takes it), its
// ranges and the glide between two sets that the renderer's transitions use.
#pragma once

#include <cstdint>

struct SndEaxVector
{
	float x, y, z;
};

struct SndEaxReverb
{
	uint32_t ulEnvironment;
	float flEnvironmentSize;
	float flEnvironmentDiffusion;
	int32_t lRoom;
	int32_t lRoomHF;
	int32_t lRoomLF;
	float flDecayTime;
	float flDecayHFRatio;
	float flDecayLFRatio;
	int32_t lReflections;
	float flReflectionsDelay;
	SndEaxVector vReflectionsPan;
	int32_t lReverb;
	float flReverbDelay;
	SndEaxVector vReverbPan;
	float flEchoTime;
	float flEchoDepth;
	float flModulationTime;
	float flModulationDepth;
	float flAirAbsorptionHF;
	float flHFReference;
	float flLFReference;
	float flRoomRolloffFactor;
	uint32_t ulFlags;
};
static_assert(sizeof(SndEaxReverb) == 112);

// The environment of a set made by a glide: none of the named ones.
constexpr uint32_t SND_C_EAX_ENVIRONMENT_UNDEFINED = 26;

// Whether every field lies in the device's ranges.
bool SND_fn_bValidateEaxReverb(const SndEaxReverb& Set);
// The set Ratio of the way from Start to End into Out. With Check, both sets
// must be valid first (false otherwise, Out untouched).
bool SND_fn_bInterpolateEaxReverb(const SndEaxReverb& Start, const SndEaxReverb& End, float Ratio, SndEaxReverb* Out, bool Check);
