// Microphones, the conversion of public 3D parameters to the private form,
// audibility, and the processor and system tests the engine exports.
#pragma once

#include "sound/SndParameters.h"

struct SndResource;

// Position, velocity, front and side axes: the 48-byte microphone record.
struct SndMicroDesc
{
	SndVector Position;
	SndVector Velocity;
	SndVector Front;
	SndVector Side;
};

struct SndMicro
{
	int32_t Id; // what parameter blocks name
	SndMicroDesc Desc;
	uint32_t Inactive;
	SndMicro* Next;
	SndMicro* Previous;
};

bool SND_fn_bInitMicros();
SndMicro* SND_fn_pstCreateMicro(const SndMicroDesc* Desc);
void SND_fn_vSetMicro(SndMicro* Micro, const SndMicroDesc* Desc);
void SND_fn_vDestroyMicro(SndMicro* Micro);
void SND_fn_vDestroyAllMicros();
SndMicro* SND_fn_pstGetFirstMicro();
int32_t SND_fn_lGetMicroCount();

void SND_fn_vSndParToPrivSndPar(const SndParameters* Params, SndPrivParameters* Out, int32_t Mode);
void SND_fn_vBestConvertionForSndParToPrivSndPar(const SndParameters* Params, SndPrivParameters* Out, int32_t Mode,
	const SndResource* Resource);
SndReal SND_fn_rGetNormSxd(const SndParameters* Params);

bool SND_fn_bTestSnd_Pentium();
bool SND_fn_bTestSnd_MMX();
bool SND_fn_bTestSnd_WinMM(const SndFormat* WaveFormat);
int32_t SND_fn_lWaveFormatCapabilityBit(const SndFormat* WaveFormat);
bool SND_fn_bTestSnd_Win32();
bool SND_fn_bTestSnd_WinNT4();
bool SND_fn_bIsScriptModeUsed();
bool SND_Is_SSE_Supported();
