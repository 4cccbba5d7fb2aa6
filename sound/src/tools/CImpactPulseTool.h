// A damped sine that a synthesised impact starts with: its peak reaches the
// trigger's amplitude at a quarter period, and it ends once the envelope is
// below the last audible step.
#pragma once

#include "CTool.h"

class CImpactPulseTool : public CTool
{
public:
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat& Format) override;
	int32_t IsFormatSupported(const SndFormat& Format) override;
	SndReal GetPosition() override;
	int32_t IsFinished() override { return !m_lActive; }
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	void Trigger(float Amplitude, float Frequency);
	void Stop();

private:
	int32_t m_lActive = 0;
	float m_fScale = 0;
	float m_fAngularRate = 0;
	float m_fDecay = 0;
	uint32_t m_ulFrames = 0;
};

int32_t CreateImpactPulseTool(CTool** Holder, const SndFormat& Format);
