/*
 * Runs a direct-form recursive filter over blocks of mono 16-bit frames pulled from one input.
 * SetCoefficients or SetPoles loads both coefficient rows and clears the histories; Process then
 * fetches a block into a private buffer and computes the output frame by frame. The histories live
 * in the object, so the filter carries on across block borders.
 */
#include "CIirFilterTool.h"

#include "sound/SndCore.h"

CIirFilterTool::~CIirFilterTool() { SND_fn_vFreeSnd(m_pInputBuffer); }

int32_t CIirFilterTool::IsFormatSupported(const SndFormat& Format)
{
	return Format.FormatTag == SND_FORMAT_PCM_FRAMES && Format.Bits == 16 && Format.Channels == 1;
}

int32_t CIirFilterTool::AcceptsInputFormat(const SndFormat& Format)
{
	return Format.FormatTag == m_Format.FormatTag && Format.Bits == m_Format.Bits && Format.Rate == m_Format.Rate;
}

// Order counts the values in each row, so the filter reaches back Order - 1 frames. A refused call
// leaves the former coefficients and histories in force.
bool CIirFilterTool::SetCoefficients(uint32_t Order, const float* A, const float* B)
{
	if (Order > SND_C_IIR_MAX_ORDER || (Order && (!A || !B)))
		return false;
	m_ulOrder = Order;
	for (uint32_t i = 0; i < SND_C_IIR_MAX_ORDER; ++i)
	{
		m_A[i] = i < Order ? A[i] : 0.0f;
		m_B[i] = i < Order ? B[i] : 0.0f;
		m_X[i] = m_Y[i] = 0.0f;
	}
	return true;
}

bool CIirFilterTool::SetPoles(uint32_t Order, const float* Poles)
{
	float B[SND_C_IIR_MAX_ORDER] = {1.0f};
	return SetCoefficients(Order, Poles, B);
}

int32_t CIirFilterTool::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	if (!m_pInput)
		return SND_TOOL_ERROR;
	const uint64_t Bytes = static_cast<uint64_t>(Request.Count) * 2;
	// The buffer only grows. If the reallocation fails, pointer and size both stay as they were
	// and still match.
	if (Bytes > m_ulInputBytes)
	{
		void* Grown = Bytes > 0xFFFFFFFFu ? nullptr : SND_fn_pvReAllocSnd(m_pInputBuffer, Bytes);
		if (!Grown)
			return SND_TOOL_ERROR;
		m_pInputBuffer = static_cast<int16_t*>(Grown);
		m_ulInputBytes = static_cast<uint32_t>(Bytes);
	}
	uint32_t Got = 0;
	const int32_t Status = m_pInput->Process({Request.Count, m_pInputBuffer}, Got, this);
	if (Status == SND_TOOL_SILENCE || Status == SND_TOOL_ERROR)
	{
		OutCount = Status == SND_TOOL_SILENCE ? Got : 0;
		return Status;
	}
	if (Status != SND_TOOL_DATA)
		return Status;
	if (Got > Request.Count)
		Got = Request.Count;
	int16_t* Out = static_cast<int16_t*>(Request.Buffer);
	const uint32_t N = m_ulOrder;
	for (uint32_t i = 0; i < Got; ++i)
	{
		// Shift the newest input in; the histories hold x[i], x[i-1], ... and y[i-1], y[i-2], ...
		for (uint32_t j = N; j-- > 1;)
			m_X[j] = m_X[j - 1];
		if (N)
			m_X[0] = m_pInputBuffer[i];
		float Y = 0.0f;
		for (uint32_t j = 0; j < N; ++j)
			Y += m_B[j] * m_X[j];
		// A[0] is not read: the output's own factor counts as 1. With B = (1, 0), A = (1, -0.5)
		// and input 1000, 0, 0 the outputs are 1000, 500, 250.
		for (uint32_t k = 1; k < N; ++k)
			Y -= m_A[k] * m_Y[k - 1];
		for (uint32_t k = N; k-- > 1;)
			m_Y[k] = m_Y[k - 1];
		if (N)
			m_Y[0] = Y;
		// The history keeps the unclamped float, so clipping here does not feed back into later
		// frames.
		Out[i] = static_cast<int16_t>(Y >= 32767.0f ? 32767 : Y < -32768.0f ? -32768 : static_cast<int32_t>(Y));
	}
	OutCount = Got;
	return SND_TOOL_DATA;
}

int32_t CreateIirFilterTool(CTool** Holder, const SndFormat& Format) { return SndCreateTool<CIirFilterTool>(Holder, Format); }
