// The listener reverb as OpenAL Soft's EFX reverb takes it: the EAX listener
// set turned into the EAX-reverb effect's parameters, in the effect's units
// and within its ranges.
#pragma once

#include "platform/dsound/DSoundLayer.h"

namespace dsnd
{
	struct EfxReverb
	{
		float Density;
		float Diffusion;
		float Gain;
		float GainHF;
		float GainLF;
		float DecayTime;
		float DecayHFRatio;
		float DecayLFRatio;
		float ReflectionsGain;
		float ReflectionsDelay;
		float ReflectionsPan[3];
		float LateReverbGain;
		float LateReverbDelay;
		float LateReverbPan[3];
		float EchoTime;
		float EchoDepth;
		float ModulationTime;
		float ModulationDepth;
		float AirAbsorptionGainHF;
		float HFReference;
		float LFReference;
		float RoomRolloffFactor;
		int DecayHFLimit;
	};

	// Millibels to the effect's linear gains: 10^(mB / 2000).
	float EaxLevelToGain(float Millibels);
	EfxReverb EfxReverbFromEax(const EaxListenerProperties& Set);
}
