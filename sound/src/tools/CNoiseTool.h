// White noise with an exponential decay, the excitation of synthesised sounds.
#pragma once

#include "CTool.h"

class CNoiseTool : public CTool
{
public:
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
	int32_t IsFormatSupported(const SndFormat& Format) override;
	SndReal GetPosition() override;
	int32_t IsFinished() override { return !m_lActive; }
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	void Trigger(float Amplitude, float Decay);
	void Stop()
	{
		m_lActive = 0;
		m_ulFrames = 0;
	}
	bool IsActive() const { return m_lActive != 0; }
	float GetAmplitude() const { return m_fAmplitude; }

private:
	int32_t m_lActive = 0;
	float m_fAmplitude = 0;
	float m_fDecay = 0;
	uint32_t m_ulFrames = 0;
};

int32_t CreateNoiseTool(CTool** Holder, const SndFormat& Format);

// The engine's shared linear congruential generator of the synthesis tools.
void SndNoiseSeed(uint32_t Seed);
// The synth's shared generator's next value in [0, 1); the noise samples draw from it too.
double SndNoiseFraction();
// One noise sample of the given level: (1 - 2u) x level, truncated.
int16_t SndNoiseSample(float Level);
