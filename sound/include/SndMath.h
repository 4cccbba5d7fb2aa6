// Sound maths: 16.16 fixed point, decibels and amplitudes, fade curves,
// roll-off, doppler, pan and Dolby surround, and the engine's random helper.
#pragma once

#include "sound/SndTypes.h"

SndReal SND_fn_rMulRealRealSnd(SndReal A, SndReal B);
SndReal SND_fn_rMulRealRealQuickSnd(SndReal A, SndReal B);
SndReal SND_fn_rDivRealRealSnd(SndReal A, SndReal B);
SndReal SND_fn_rDivRealRealQuickSnd(SndReal A, SndReal B);
SndReal SND_fn_rAbsRealSnd(SndReal A);
SndRealTwin SND_fn_rtSndRealToSndRealTwin(SndReal A, SndReal B);
SndReal SND_fn_vSndRealTwinToSndReal(SndRealTwin Twin, SndReal* First, SndReal* Second);

// Decibels, amplitudes and percentages.
int32_t SND_fn_lDbToLin24(SndReal Db);
int32_t SND_fn_lDbToLinBits(SndReal Db, int32_t Bits);
SndReal SND_fn_rDbToLin(SndReal Db);
SndReal SND_fn_rPercentToDb(SndReal Percent);
SndReal SND_fn_rPercentToDbEx(SndReal Percent);

// Fade curves 0..11.
constexpr int32_t SND_C_FADE_CURVE_COUNT = 12;
constexpr int32_t SND_C_FADE_LINEAR = 0;
SndReal SND_fn_rFadeCurveDb(SndReal Position, int32_t Curve);
const char* SND_fn_szFadeCurveName(int32_t Curve);

// Roll-off and distance.
void SND_fn_vSetDefaultRollOff(const SndRollOff* RollOff);
void SND_fn_vGetDefaultRollOff(SndRollOff* RollOff);
SndReal SND_fn_rDistanceToVolume(SndReal Distance);
SndReal SND_fn_rDistanceToVolumeEx(SndReal Distance, const SndRollOff* RollOff);

// Doppler.
void SND_fn_vSetDopplerFactor(SndReal Factor);
SndReal SND_fn_rGetDopplerFactor();
SndReal SND_fn_rDopplerPitch(const SndVector* SourcePos, const SndVector* SourceVel, const SndVector* ListenerPos,
	const SndVector* ListenerVel);

// Pan 0..128 (64 centre) and Dolby surround.
uint8_t SND_fn_ucPositionToPan(const SndVector* Source, const SndVector* Listener, const SndVector* Unused,
	const SndVector* ListenerSide);
uint8_t SND_fn_ucPositionToDolby(const SndVector* Source, const SndVector* Listener, const SndVector* ListenerFront);
void SND_fn_vVolPanToVolLR(SndReal Volume, uint8_t Pan, SndReal* First, SndReal* Second);
float SND_fn_fGetDolbyLtCoef(int32_t Angle);
float SND_fn_fGetDolbyRtCoef(int32_t Angle);
int32_t SND_fn_lSoundAngleToDolbyAngle(int32_t Current, int32_t Target);

// Arctangent in turns, whole degrees from a table.
SndReal SND_fn_rArcTanTurns(float Ratio);

// Random helper over the engine's own "standard" generator (0..32767).
void SND_fn_vRandomizeSnd();
SndReal SND_fn_rRandomSnd(SndReal Maximum);

// Vectors.
SndReal SND_fn_rNormVectorSnd(const SndVector* V);
SndReal SND_fn_rPseudoNormVectorSnd(const SndVector* V);
SndReal SND_fn_rScalarVectorSnd(const SndVector* A, const SndVector* B);
SndReal SND_fn_rPseudoScalarNormVectorSnd(const SndVector* A, const SndVector* B);
void SND_fn_vProductVectorSnd(const SndVector* A, const SndVector* B, SndVector* Out);
