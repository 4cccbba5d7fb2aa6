// Bank forms of 16-bit mono PCM samples for the hardware voice tests.
#pragma once

#include "sound/SndResource.h"
#include "sound/SndTypes.h"

// Attack and loop frames (no loop when 0), pairs to prepare and a voice limit
// (-1: none), at FrameRate frames a second; 3D allowed.
inline SndBankSample SndHWTestForm(uint32_t AttackFrames, uint32_t LoopFrames, uint32_t Pairs, int32_t VoiceLimit,
	uint32_t FrameRate = 22050)
{
	SndBankSample F = {};
	F.EditorId = 7;
	F.Type = TYPE_SAMPLE;
	F.Flag32 = 1;
	F.Looping = LoopFrames != 0;
	F.FormatGiven = 1;
	F.DataFormat = SND_C_DATA_PCM;
	F.AttackFrames = AttackFrames;
	F.AttackBytes = AttackFrames * 2;
	F.LoopFrames = LoopFrames;
	F.LoopBytes = LoopFrames * 2;
	F.DataSize = F.AttackBytes + F.LoopBytes;
	F.RateWord = FrameRate * 2;
	F.FrameRate = FrameRate;
	F.Bits = 16;
	F.Channels = 1;
	F.BufferPairs = Pairs;
	F.VoiceLimit = VoiceLimit;
	return F;
}
