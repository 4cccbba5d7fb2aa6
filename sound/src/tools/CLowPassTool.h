// A second-order low-pass (Butterworth) over mono 16-bit frames: the filter
// that gives a rolling contact its muffled tone.
#pragma once

#include "CTool.h"

class CLowPassTool : public CSingleInputTool
{
public:
	~CLowPassTool() override;

	int32_t IsFormatSupported(const SndFormat& Format) override;
	int32_t AcceptsInputFormat(const SndFormat& Format) override;
	int32_t ConnectInput(CTool* Input) override;
	SndReal GetPosition() override { return m_pInput ? m_pInput->GetPosition() : SND_C_REAL_UNKNOWN; }
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	void SetCutoff(float Hertz);
	void Recompute();
	float GetCutoff() const { return m_fCutoff; }

private:
	int16_t* m_pWork = nullptr;
	uint32_t m_ulWorkFrames = 0;
	float m_fCutoff = -1.0f; // no coefficients yet
	float m_fY1 = 0, m_fY2 = 0, m_fX1 = 0, m_fX2 = 0;
	float m_fB0 = 0, m_fB1 = 0, m_fB2 = 0, m_fA1 = 0, m_fA2 = 0;
	uint32_t m_ulFrameSize = 0;
};

int32_t CreateLowPassTool(CTool** Holder, const SndFormat& Format);
