// Volumetric sound objects: a sound that fills an area (a river bank, a crowd,
// rain on a courtyard), given by a footprint polygon with a height on one of
// the host's objects and played as ring emitters that follow the listener
// round the footprint and scatter emitters spawned near the listener inside
// it, straight through the sound engine or through propagation.
#pragma once

#include "sound/SndParameters.h"
#include "sound/SndPropagation.h"

#include <cstdint>

// The host's callbacks, with its own object handle.
struct SNDVolumetricHost
{
	// The object's frame: the second vector is its x axis, the first its y axis.
	void (*Frame)(intptr_t Host, float* First, float* Second);
	void (*Position)(intptr_t Host, float* Out);
	void (*Velocity)(intptr_t Host, float* Out);
	void (*Factors)(intptr_t Host, float* PitchPanVolume);
	int32_t (*GameValue)(intptr_t Host, int32_t Index);
	int32_t (*MultiLayer)(intptr_t Host, int32_t Layer, int32_t Kind);
	int32_t (*MicroValue)(intptr_t Host);
	int32_t (*Environment)(intptr_t Host, SndOcclusionBlock* Block); // optional
	SNDZone* (*Zone)(intptr_t Host);
	// Propagated emitters: their place for the sound engine, from where their path arrives.
	void (*Place)(const float* Stored, SNDZone* Zone, const float* Virtual, float* Out);
	void (*Store)(float* Stored, const float* Position);
};

struct SNDVolumetricInit
{
	int32_t Propagated; // non-zero: objects may play through propagation
	void (*Listener)(float* Out);
	SNDVolumetricHost Host;
	intptr_t VolumeLine;
};

enum : int32_t
{
	SND_VOLUMETRIC_SPHERE = 0,
	SND_VOLUMETRIC_BOX = 1,
	SND_VOLUMETRIC_ALWAYS = 2,
};

// Ranges are a radius (Size[0]) or box sizes on each axis.
struct SNDVolumetricRange
{
	float Size[3];
};

struct SNDVolumetricCreation
{
	int32_t PointCount;
	const float* Points; // x, y pairs in the object's frame
	float Height;
	int32_t Shape;
	SNDVolumetricRange RingOuter;
	float RingOutVolume;
	int32_t RingOutFade;
	SNDVolumetricRange RingInner;
	int32_t RingPlay[2];
	float RingRadius;
	float Spread; // radians
	int32_t RingCount;
	const uint32_t* RingEvents; // one editor id per ring emitter
	SNDVolumetricRange ScatterOuter;
	float ScatterOutVolume;
	int32_t ScatterOutFade;
	SNDVolumetricRange ScatterInner;
	int32_t Kept[2];
	float ScatterMin, ScatterMax;
	uint32_t ScatterEvent;
	int32_t ScatterMaxLive;
	float ScatterRate; // spawns a second
	float Smoothing; // 0..1
	int32_t Propagated;
};

struct SNDVolumetricEmission
{
	int32_t MaxLive;
	float Rate;
	float Smoothing;
};

struct SNDVolumetricObject;
constexpr intptr_t APSP_NO_VOLUMETRIC = -1;

int32_t APSP_bInitSoundPropagation(const SNDVolumetricInit* Init);
// The object, or APSP_NO_VOLUMETRIC.
intptr_t APSP_hCreateVolumetricSoundObject(const SNDVolumetricCreation* Creation, intptr_t Host);
void APSP_vDestroyVolumetricSoundObject(intptr_t Object);
void APSP_vDestroyAllVolumetricSoundObjects();
void APSP_vUpdateVolumetricSoundObjects();
void APSP_vPauseVolumetricSoundObjects(float Fade, int32_t Curve);
void APSP_vResumeVolumetricSoundObjects(float Fade, int32_t Curve);
void APSP_vPauseVolumetricSoundObject(intptr_t Object, float Fade, int32_t Curve);
void APSP_vResumeVolumetricSoundObject(intptr_t Object, float Fade, int32_t Curve);
int32_t APSP_bSetVolumetricEmission(intptr_t Object, const SNDVolumetricEmission* Emission);
void APSP_vFadeVolumetricSoundObject(intptr_t Object, float Volume, int32_t Fade);
void APSP_vUnfadeVolumetricSoundObject(intptr_t Object, float Volume, int32_t Fade);
