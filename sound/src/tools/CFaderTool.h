// The last tool of a voice chain: sets its input's volume before each pull,
// following a fade curve between two levels over a duration.
#pragma once

#include "CTool.h"
#include "CVoice.h"

class CFaderTool : public CSingleInputTool
{
public:
	int32_t AcceptsInputFormat(const SndFormat&) override { return 1; }
	void SetVolume(SndReal Volume) override { m_rBaseVolume = Volume; }
	SndReal GetPosition() override { return m_pInput ? m_pInput->GetPosition() : SND_C_REAL_UNKNOWN; }
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	void StartFade(SndReal Duration, int32_t Curve, SndReal Target);
	void SetLevel(SndReal Level);
	void GetFadeState(SndFadeState& Out) const;
	void SetFadeState(const SndFadeState& State);
	// The level of the last pull (the target when no fade runs).
	SndReal GetLevel() const { return m_lRunning ? m_rCurrent : m_rTarget; }
	bool IsFading() const { return m_lRunning != 0; }

private:
	SndReal m_rBaseVolume = 0;
	int32_t m_lRemaining = 0;
	SndReal m_rTarget = 0;
	int32_t m_lRunning = 0;
	SndReal m_rDuration = 0;
	int32_t m_lCurve = 0;
	SndReal m_rStart = 0;
	SndReal m_rCurrent = 0;
};

int32_t CreateFaderTool(CTool** Holder, const SndFormat& Format);
