// A direct-form IIR filter over mono 16-bit frames.
#pragma once

#include "CTool.h"

constexpr uint32_t SND_C_IIR_MAX_ORDER = 16;

class CIirFilterTool : public CSingleInputTool
{
public:
	~CIirFilterTool() override;

	int32_t IsFormatSupported(const SndFormat& Format) override;
	int32_t AcceptsInputFormat(const SndFormat& Format) override;
	SndReal GetPosition() override { return m_pInput ? m_pInput->GetPosition() : SND_C_REAL_UNKNOWN; }
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	// Copies both coefficient rows and clears the histories; false past the largest order.
	bool SetCoefficients(uint32_t Order, const float* A, const float* B);
	// Takes the values as the feedback row with a plain feed-forward (1, 0, ...).
	bool SetPoles(uint32_t Order, const float* Poles);

private:
	uint32_t m_ulOrder = 0;
	float m_A[SND_C_IIR_MAX_ORDER] = {};
	float m_B[SND_C_IIR_MAX_ORDER] = {};
	float m_X[SND_C_IIR_MAX_ORDER] = {}; // last inputs, newest first
	float m_Y[SND_C_IIR_MAX_ORDER] = {}; // last outputs, newest first
	int16_t* m_pInputBuffer = nullptr;
	uint32_t m_ulInputBytes = 0;
};

int32_t CreateIirFilterTool(CTool** Holder, const SndFormat& Format);
