// The body of a synthesised impact: decaying noise shaped by two IIR filters
// and a gain, mixed with its own impact pulse.
#pragma once

#include "CTool.h"

class CImpactBodyTool : public CTool
{
public:
	~CImpactBodyTool() override;

	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat& Format) override;
	int32_t IsFormatSupported(const SndFormat& Format) override;
	SndReal GetPosition() override;
	int32_t IsFinished() override;
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	// The parts and their connections; false with every part released.
	bool Build();
	// Amplitude a, noise decay, pulse frequency, output gain, and the filters'
	// poles (Order values); nothing without poles or below a = 0.001.
	void Trigger(float Amplitude, float NoiseDecay, float Frequency, float OutputGain, const float* Poles, uint32_t Order);
	// Silences the pulse and the noise; the filters ring out with nothing more to ring.
	void Stop();
	void PauseAll();
	void ResumeAll();

private:
	void ReleaseParts();

	CTool* m_pGain = nullptr;
	CTool* m_pNoise = nullptr;
	CTool* m_pFilter1 = nullptr;
	CTool* m_pFilter2 = nullptr;
	CTool* m_pPulse = nullptr;
	CTool* m_pMixer = nullptr;
};

int32_t CreateImpactBodyTool(CTool** Holder, const SndFormat& Format);
