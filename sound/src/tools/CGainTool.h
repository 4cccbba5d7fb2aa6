// The channel gain of every voice chain: master volume, left and right gains,
// and mono to stereo, in 16-bit frames.
#pragma once

#include "CTool.h"

class CGainTool : public CSingleInputTool
{
public:
	~CGainTool() override;

	int32_t AcceptsInputFormat(const SndFormat& Format) override;
	int32_t ConnectInput(CTool* Input) override;
	int32_t SetFormat(const SndFormat& Format) override;
	void SetVolume(SndReal Volume) override;
	void SetPosition(SndReal Seconds) override;
	SndReal GetPosition() override;
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	void SetGains(SndReal Left, SndReal Right);
	void GetGains(SndReal& Left, SndReal& Right) const;
	void GetEffectiveGains(SndReal& Left, SndReal& Right) const;

private:
	bool GrowBuffer(uint32_t Bytes);

	uint32_t m_ulInputFrameBytes = 2;
	uint32_t m_ulOutputFrameBytes = 2;
	uint32_t m_ulInputChannels = 1;
	SndReal m_rMaster = SND_C_REAL_ONE;
	SndReal m_rEffectiveLeft = SND_C_REAL_ONE;
	SndReal m_rEffectiveRight = SND_C_REAL_ONE;
	int32_t m_lLeftQ14 = 0x4000;
	int32_t m_lRightQ14 = 0x4000;
	SndReal m_rLeft = SND_C_REAL_ONE;
	SndReal m_rRight = SND_C_REAL_ONE;
	int16_t* m_pBuffer = nullptr;
	uint32_t m_ulBufferBytes = 0;
};

int32_t CreateGainTool(CTool** Holder, const SndFormat& Format);
void ReleaseGainTool(CTool** Holder);

// The two scaling forms of the gain loops, saturated to 16 bits: groups of four
// samples keep the high half of the product shifted left by two, the samples
// after the groups shift the whole product right by 14.
int16_t SndGainGroupSample(int16_t Sample, int32_t GainQ14);
int16_t SndGainTailSample(int16_t Sample, int32_t GainQ14);
