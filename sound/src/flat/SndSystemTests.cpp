// The processor and system tests the engine exports, answered for this platform.
#include "sound/SndMicro.h"

bool SND_fn_bTestSnd_Pentium()
{
#if defined(__x86_64__) || defined(__i386__)
	return true; // every processor this builds for has the identification instruction
#else
	return false;
#endif
}

bool SND_fn_bTestSnd_MMX()
{
#if defined(__x86_64__) || defined(__i386__)
	return __builtin_cpu_supports("mmx");
#else
	return false;
#endif
}

int32_t SND_fn_lWaveFormatCapabilityBit(const SndFormat* WaveFormat)
{
	if (!WaveFormat)
		return -1;
	const int32_t RateClass = WaveFormat->Rate <= 11025 ? 0 : (WaveFormat->Rate <= 22050 ? 4 : 8);
	return static_cast<int32_t>(WaveFormat->Channels) + RateClass + 2 * static_cast<int32_t>(WaveFormat->Bits / 8) - 3;
}

// The output device takes every 8- and 16-bit mono and stereo format of the
// twelve classic capability bits.
bool SND_fn_bTestSnd_WinMM(const SndFormat* WaveFormat)
{
	const int32_t Bit = SND_fn_lWaveFormatCapabilityBit(WaveFormat);
	return Bit >= 0 && Bit < 12;
}

bool SND_fn_bTestSnd_Win32() { return true; }
bool SND_fn_bTestSnd_WinNT4() { return false; }
bool SND_fn_bIsScriptModeUsed() { return false; }

bool SND_Is_SSE_Supported()
{
#if defined(__x86_64__) || defined(__i386__)
	return __builtin_cpu_supports("sse");
#else
	return false;
#endif
}
