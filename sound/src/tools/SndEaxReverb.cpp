/*
 * Checks a reverb property set against fixed ranges and blends two sets field by field. Sizes,
 * times, ratios and frequencies move on a log scale, the two delays on a slightly shifted one, and
 * levels, depths and pan vectors in straight lines. The scalar helpers return the start value when
 * both ends are equal, so a field that does not change picks up no rounding error. Nothing is kept
 * between calls.
 */
#include "SndEaxReverb.h"

#include <cmath>

namespace
{
// Both bounds are included; a NaN fails the comparisons and counts as outside.
bool In(float V, float Low, float High) { return V >= Low && V <= High; }
bool In(int32_t V, int32_t Low, int32_t High) { return V >= Low && V <= High; }

// Times and frequencies glide on a log scale. Sets that were not validated may
// hold values at or below 0, which have no logarithm: those glide linearly.
float Exponential(float Start, float End, float R)
{
	if (Start == End)
		return Start;
	if (Start <= 0.0f || End <= 0.0f)
		return (1.0f - R) * Start + R * End;
	// Equal steps of R multiply by equal factors: from 1 to 4 at 0.5 gives 2, where a straight
	// line would give 2.5.
	return std::exp(R * std::log(End) + (1.0f - R) * std::log(Start));
}

// The added 0.0001 lets a delay of 0 take part in a log glide. From 0 to 0.0099 at 0.5 the shifted
// ends are 0.0001 and 0.01, which gives 0.001.
float Delay(float Start, float End, float R)
{
	if (Start == End)
		return Start;
	const float S = Start + 0.0001f, E = End + 0.0001f;
	if (S <= 0.0f || E <= 0.0f)
		return (1.0f - R) * Start + R * End;
	// The offset stays in: the glide's delays are the offset ones.
	return std::exp(R * std::log(E) + (1.0f - R) * std::log(S));
}

float Linear(float Start, float End, float R) { return Start == End ? Start : (1.0f - R) * Start + R * End; }

int32_t Linear(int32_t Start, int32_t End, float R)
{
	if (Start == End)
		return Start;
	const double V = (1.0 - R) * Start + static_cast<double>(R) * End;
	// The cast cuts toward 0: from -1000 to -501 at 0.5 is -750.5 and becomes -750.
	return static_cast<int32_t>(V);
}

// Shortens only vectors longer than 1: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). Shorter
// ones keep their length, and one whose length is NaN comes back as it was.
SndEaxVector Unit(const SndEaxVector& V)
{
	const float L = std::sqrt(V.x * V.x + V.y * V.y + V.z * V.z);
	if (L <= 1.0f || !(L == L))
		return V;
	return {V.x / L, V.y / L, V.z / L};
}

SndEaxVector Linear(const SndEaxVector& Start, const SndEaxVector& End, float R)
{
	// Both ends are limited before the blend, so a mix of them cannot be longer than 1 either,
	// apart from rounding.
	const SndEaxVector S = Unit(Start), E = Unit(End);
	return {Linear(S.x, E.x, R), Linear(S.y, E.y, R), Linear(S.z, E.z, R)};
}
} // namespace

bool SND_fn_bValidateEaxReverb(const SndEaxReverb& S)
{
	// Environment 26, which a glide writes, passes this check, so a glided set can itself be an
	// end of another checked glide.
	return S.ulEnvironment < 27 && In(S.flEnvironmentSize, 1.0f, 100.0f) && In(S.flEnvironmentDiffusion, 0.0f, 1.0f) &&
		In(S.lRoom, -10000, 0) && In(S.lRoomHF, -10000, 0) && In(S.lRoomLF, -10000, 0) && In(S.flDecayTime, 0.1f, 20.0f) &&
		In(S.flDecayHFRatio, 0.1f, 2.0f) && In(S.flDecayLFRatio, 0.1f, 2.0f) && In(S.lReflections, -10000, 1000) &&
		In(S.flReflectionsDelay, 0.0f, 0.3f) && In(S.lReverb, -10000, 2000) && In(S.flReverbDelay, 0.0f, 0.1f) &&
		In(S.flEchoTime, 0.075f, 0.25f) && In(S.flEchoDepth, 0.0f, 1.0f) && In(S.flModulationTime, 0.04f, 4.0f) &&
		In(S.flModulationDepth, 0.0f, 1.0f) && In(S.flAirAbsorptionHF, -100.0f, 0.0f) &&
		In(S.flHFReference, 1000.0f, 20000.0f) && In(S.flLFReference, 20.0f, 1000.0f) &&
		In(S.flRoomRolloffFactor, 0.0f, 10.0f) && S.ulFlags < 256;
}

bool SND_fn_bInterpolateEaxReverb(const SndEaxReverb& A, const SndEaxReverb& B, float R, SndEaxReverb* Out, bool Check)
{
	if (!Out)
		return false;
	if (Check && (!SND_fn_bValidateEaxReverb(A) || !SND_fn_bValidateEaxReverb(B)))
		return false;
	// At or past the end the set is copied whole, with its own environment and flags rather than
	// blended ones.
	if (R >= 1.0f)
	{
		*Out = B;
		return true;
	}
	// Written as a negation so that a NaN ratio also lands on the start set.
	if (!(R > 0.0f))
	{
		*Out = A;
		return true;
	}
	// The blend is built apart and copied last, so Out may be the same object as A or B.
	SndEaxReverb O;
	O.ulEnvironment = SND_C_EAX_ENVIRONMENT_UNDEFINED;
	O.flEnvironmentSize = Exponential(A.flEnvironmentSize, B.flEnvironmentSize, R);
	O.flEnvironmentDiffusion = Linear(A.flEnvironmentDiffusion, B.flEnvironmentDiffusion, R);
	O.lRoom = Linear(A.lRoom, B.lRoom, R);
	O.lRoomHF = Linear(A.lRoomHF, B.lRoomHF, R);
	O.lRoomLF = Linear(A.lRoomLF, B.lRoomLF, R);
	O.flDecayTime = Exponential(A.flDecayTime, B.flDecayTime, R);
	O.flDecayHFRatio = Exponential(A.flDecayHFRatio, B.flDecayHFRatio, R);
	O.flDecayLFRatio = Exponential(A.flDecayLFRatio, B.flDecayLFRatio, R);
	O.lReflections = Linear(A.lReflections, B.lReflections, R);
	O.flReflectionsDelay = Delay(A.flReflectionsDelay, B.flReflectionsDelay, R);
	O.vReflectionsPan = Linear(A.vReflectionsPan, B.vReflectionsPan, R);
	O.lReverb = Linear(A.lReverb, B.lReverb, R);
	O.flReverbDelay = Delay(A.flReverbDelay, B.flReverbDelay, R);
	O.vReverbPan = Linear(A.vReverbPan, B.vReverbPan, R);
	O.flEchoTime = Exponential(A.flEchoTime, B.flEchoTime, R);
	O.flEchoDepth = Linear(A.flEchoDepth, B.flEchoDepth, R);
	O.flModulationTime = Exponential(A.flModulationTime, B.flModulationTime, R);
	O.flModulationDepth = Linear(A.flModulationDepth, B.flModulationDepth, R);
	O.flAirAbsorptionHF = Linear(A.flAirAbsorptionHF, B.flAirAbsorptionHF, R);
	O.flHFReference = Exponential(A.flHFReference, B.flHFReference, R);
	O.flLFReference = Exponential(A.flLFReference, B.flLFReference, R);
	O.flRoomRolloffFactor = Linear(A.flRoomRolloffFactor, B.flRoomRolloffFactor, R);
	// A flag survives only when both sets carry it: 0x3F and 0x21 give 0x21.
	O.ulFlags = A.ulFlags & B.ulFlags;
	// The shifted delays can end up to 0.0001 too high. A glide toward 0.3 nears 0.3001, which
	// would fail the range check without this limit.
	if (O.flReflectionsDelay > 0.3f)
		O.flReflectionsDelay = 0.3f;
	if (O.flReverbDelay > 0.1f)
		O.flReverbDelay = 0.1f;
	*Out = O;
	return true;
}
