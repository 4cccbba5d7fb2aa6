// The source of silence resources: reports silence for a length of time.
#pragma once

#include "CTool.h"

class CSilenceTool : public CTool
{
public:
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
	void SetPosition(SndReal Seconds) override;
	SndReal GetPosition() override;
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	void Init(uint32_t Frames, uint32_t Rate);
	// What a fade handed over: counted down with the pulls, never heard.
	void SetFadeTime(SndReal Duration) { m_rFadeLeft = Duration; }
	SndReal GetFadeTime() const { return m_rFadeLeft; }

private:
	uint32_t m_ulFrames = 0;
	SndReal m_rLength = 0;
	SndReal m_rElapsed = 0;
	uint32_t m_ulRate = 0;
	int32_t m_lNearReported = 0;
	SndReal m_rNearThreshold = 0x8000;
	SndReal m_rFadeLeft = 0;
	uint32_t m_ulDelivered = 0;
};

// Format {1, 16, channels, rate}, a length in frames and the rate: 0, or -1.
int32_t CreateSilenceTool(CTool** Holder, const SndFormat& Format, uint32_t Frames, uint32_t Rate);
