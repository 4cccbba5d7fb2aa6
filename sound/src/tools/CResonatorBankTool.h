// A bank of two-pole resonators excited by one mono input: the body of
// synthesised impacts.
#pragma once

#include "CTool.h"

struct SndResonator
{
	float Frequency; // Hz
	float Gain;
	float Decay; // per second, negative to ring down
};

class CResonatorBankTool : public CSingleInputTool
{
public:
	~CResonatorBankTool() override;

	int32_t IsFormatSupported(const SndFormat& Format) override;
	int32_t AcceptsInputFormat(const SndFormat& Format) override;
	SndReal GetPosition() override { return m_pInput ? m_pInput->GetPosition() : SND_C_REAL_UNKNOWN; }
	int32_t IsFinished() override { return m_lSilent; }
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	// Keeps the gain; recomputes when the set differs from the current one.
	bool SetResonators(float OutputGain, const SndResonator* Set, uint32_t Count);
	void Recompute();
	// Coefficients of resonator i: r squared, 2 r cos(theta) and the input gain.
	void GetCoefficients(uint32_t Index, float& RSquared, float& TwoRCos, float& Gain) const;

private:
	struct Pole
	{
		float RSquared, TwoRCos, Y1, Y2, Gain;
	};
	bool Grow(uint32_t Frames);

	const SndResonator* m_pSet = nullptr;
	SndResonator* m_pCopy = nullptr;
	uint32_t m_ulCount = 0;
	Pole* m_pPoles = nullptr;
	int16_t* m_pInputBuffer = nullptr;
	float* m_pAccumulator = nullptr;
	uint32_t m_ulFrames = 0;
	float m_fOutputGain = 1.0f;
	int32_t m_lSilent = 0;
};

int32_t CreateResonatorBankTool(CTool** Holder, const SndFormat& Format);
