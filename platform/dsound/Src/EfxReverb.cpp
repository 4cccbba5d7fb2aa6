#include "platform/dsound/DSoundEfx.h"

#include <cmath>

namespace dsnd
{
	namespace
	{
		// The effect refuses values outside its ranges (and NaN) outright; the
		// nearest value it takes keeps the rest of the set in force.
		float Within(float V, float Low, float High) { return !(V >= Low) ? Low : (V > High ? High : V); }

		// The library is right-handed: the layer's left-handed z is negated.
		void Pan(const Vector3& V, float Out[3])
		{
			Out[0] = Within(V.x, -1.0f, 1.0f);
			Out[1] = Within(V.y, -1.0f, 1.0f);
			Out[2] = Within(-V.z, -1.0f, 1.0f);
		}
	}

	float EaxLevelToGain(float Millibels) { return std::pow(10.0f, Millibels / 2000.0f); }

	EfxReverb EfxReverbFromEax(const EaxListenerProperties& S)
	{
		EfxReverb R = {};
		// The EAX set's environment size has no EFX parameter, the density no
		// EAX field: a small room is made less dense, full density from a size of
		// about 2.5 up.
		const float Size = Within(S.flEnvironmentSize, 1.0f, 100.0f);
		R.Density = Within(Size * Size * Size / 16.0f, 0.0f, 1.0f);
		R.Diffusion = Within(S.flEnvironmentDiffusion, 0.0f, 1.0f);
		R.Gain = Within(EaxLevelToGain(static_cast<float>(S.lRoom)), 0.0f, 1.0f);
		R.GainHF = Within(EaxLevelToGain(static_cast<float>(S.lRoomHF)), 0.0f, 1.0f);
		R.GainLF = Within(EaxLevelToGain(static_cast<float>(S.lRoomLF)), 0.0f, 1.0f);
		R.DecayTime = Within(S.flDecayTime, 0.1f, 20.0f);
		R.DecayHFRatio = Within(S.flDecayHFRatio, 0.1f, 2.0f);
		R.DecayLFRatio = Within(S.flDecayLFRatio, 0.1f, 2.0f);
		R.ReflectionsGain = Within(EaxLevelToGain(static_cast<float>(S.lReflections)), 0.0f, 3.16f);
		R.ReflectionsDelay = Within(S.flReflectionsDelay, 0.0f, 0.3f);
		Pan(S.vReflectionsPan, R.ReflectionsPan);
		R.LateReverbGain = Within(EaxLevelToGain(static_cast<float>(S.lReverb)), 0.0f, 10.0f);
		R.LateReverbDelay = Within(S.flReverbDelay, 0.0f, 0.1f);
		Pan(S.vReverbPan, R.LateReverbPan);
		R.EchoTime = Within(S.flEchoTime, 0.075f, 0.25f);
		R.EchoDepth = Within(S.flEchoDepth, 0.0f, 1.0f);
		R.ModulationTime = Within(S.flModulationTime, 0.04f, 4.0f);
		R.ModulationDepth = Within(S.flModulationDepth, 0.0f, 1.0f);
		R.AirAbsorptionGainHF = Within(EaxLevelToGain(S.flAirAbsorptionHF), 0.892f, 1.0f);
		R.HFReference = Within(S.flHFReference, 1000.0f, 20000.0f);
		R.LFReference = Within(S.flLFReference, 20.0f, 1000.0f);
		R.RoomRolloffFactor = Within(S.flRoomRolloffFactor, 0.0f, 10.0f);
		R.DecayHFLimit = (S.ulFlags & EAXLISTENERFLAGS_DECAYHFLIMIT) ? 1 : 0;
		return R;
	}
}
