/*
 * Filters mono 16-bit frames from one input with a second-order Butterworth low-pass. SetCutoff
 * derives five coefficients from the cutoff and the sample rate; Process pulls a block into a work
 * buffer and runs the recursion over it. The last two inputs and outputs are kept between blocks
 * and across cutoff changes, so neither restarts the filter.
 */
#include "CLowPassTool.h"

#include "sound/SndCore.h"

#include <cmath>

CLowPassTool::~CLowPassTool() { SND_fn_vFreeSnd(m_pWork); }

int32_t CLowPassTool::IsFormatSupported(const SndFormat& Format)
{
	return Format.FormatTag == SND_FORMAT_PCM_FRAMES && Format.Bits == 16 && Format.Channels == 1;
}

int32_t CLowPassTool::AcceptsInputFormat(const SndFormat& Format)
{
	return Format.FormatTag == m_Format.FormatTag && Format.Bits == m_Format.Bits && Format.Rate == m_Format.Rate;
}

int32_t CLowPassTool::ConnectInput(CTool* Input)
{
	const int32_t Result = CSingleInputTool::ConnectInput(Input);
	if (Result == 0 && Input)
	{
		SndFormat F;
		Input->GetFormat(F);
		m_ulFrameSize = F.Bits / 8 * F.Channels;
	}
	return Result;
}

void CLowPassTool::SetCutoff(float Hertz)
{
	if (Hertz == m_fCutoff)
		return;
	m_fCutoff = Hertz;
	Recompute();
}

void CLowPassTool::Recompute()
{
	// A negative cutoff or a missing rate leaves the former coefficients in place.
	if (m_fCutoff < 0.0f || m_Format.Rate == 0)
		return;
	// The tangent makes up for the frequency warping of the bilinear transform. For 12000 Hz at
	// 48000 frames a second K is 1, giving b0 = b2 = 0.293, b1 = 0.586, a1 = 0 and a2 = 0.172, so
	// a constant input passes at gain 1.
	const float K = std::tan(3.14159265358979f * m_fCutoff / static_cast<float>(m_Format.Rate));
	const float Root2 = std::sqrt(2.0f);
	const float Norm = 1.0f / (1.0f + Root2 * K + K * K);
	m_fB0 = m_fB2 = K * K * Norm;
	m_fB1 = 2.0f * m_fB0;
	m_fA1 = 2.0f * (K * K - 1.0f) * Norm;
	m_fA2 = (1.0f - Root2 * K + K * K) * Norm;
}

int32_t CLowPassTool::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	if (!m_pInput)
		return SND_TOOL_ERROR;
	if (Request.Count > m_ulWorkFrames)
	{
		void* Grown = SND_fn_pvReAllocSnd(m_pWork, static_cast<size_t>(Request.Count) * sizeof(int16_t));
		if (!Grown)
			return SND_TOOL_ERROR;
		m_pWork = static_cast<int16_t*>(Grown);
		m_ulWorkFrames = Request.Count;
	}
	uint32_t Got = 0;
	const int32_t Status = m_pInput->Process({Request.Count, m_pWork}, Got, this);
	// Neither status runs the recursion: the histories wait unchanged for the next block of data.
	if (Status == SND_TOOL_SILENCE || Status == SND_TOOL_ERROR)
	{
		OutCount = Status == SND_TOOL_SILENCE ? Got : 0;
		return Status;
	}
	if (Status != SND_TOOL_DATA)
		return Status;
	Got = Got > Request.Count ? Request.Count : Got;
	int16_t* Out = static_cast<int16_t*>(Request.Buffer);
	for (uint32_t i = 0; i < Got; ++i)
	{
		const float X = m_pWork[i];
		const float Y = m_fB0 * X + m_fB1 * m_fX1 + m_fB2 * m_fX2 - m_fA1 * m_fY1 - m_fA2 * m_fY2;
		// The older value must move first, or both places would hold the same frame.
		m_fX2 = m_fX1;
		m_fX1 = X;
		m_fY2 = m_fY1;
		m_fY1 = Y;
		// Clamping touches only the stored frame; the recursion goes on with the full float value.
		Out[i] = static_cast<int16_t>(Y >= 32767.0f ? 32767 : (Y <= -32768.0f ? -32768 : static_cast<int32_t>(Y)));
	}
	OutCount = Got;
	return SND_TOOL_DATA;
}

int32_t CreateLowPassTool(CTool** Holder, const SndFormat& Format) { return SndCreateTool<CLowPassTool>(Holder, Format); }
