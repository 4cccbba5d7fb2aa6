/*
 * Generates a sine under an exponential decay, computed directly from the number of frames played
 * since the trigger. Trigger sets rate, decay and scale; Process writes frames until the envelope
 * falls below the last level, then stops itself and fills the rest of the block with zeros. After
 * that, until the next trigger, it reports silence.
 */
#include "CImpactPulseTool.h"

#include "sound/SndMath.h"

#include <cmath>

namespace
{
constexpr float PI = 3.14159265358979f;
// Below this level a sample truncates to silence within a step or two.
constexpr float LAST_LEVEL = 32.0f;
} // namespace

int32_t CImpactPulseTool::IsFormatSupported(const SndFormat& Format)
{
	return Format.FormatTag == SND_FORMAT_PCM_FRAMES && Format.Bits == 16 && Format.Channels == 1;
}

int32_t CImpactPulseTool::AcceptsInputFormat(const SndFormat& Format)
{
	return Format.FormatTag == m_Format.FormatTag && Format.Bits == m_Format.Bits && Format.Rate == m_Format.Rate;
}

void CImpactPulseTool::Trigger(float Amplitude, float Frequency)
{
	m_lActive = Amplitude > 0.001f && Frequency > 0.0f;
	if (!m_lActive)
		return;
	m_ulFrames = 0;
	m_fAngularRate = 2.0f * PI * Frequency;
	// Decay and angular rate share one size, which fixes the shape for every frequency: at
	// amplitude 1 the envelope falls from about 101,600 to 32 in roughly 1.3 periods.
	m_fDecay = -m_fAngularRate;
	// sin(wt) e^(-wt) peaks at wt = pi/4: the peak is the amplitude at full scale.
	m_fScale = Amplitude * 32768.0f / (std::sin(PI / 4.0f) * std::exp(-PI / 4.0f));
}

void CImpactPulseTool::Stop()
{
	m_ulFrames = 0;
	m_lActive = 0;
}

SndReal CImpactPulseTool::GetPosition()
{
	// An idle pulse answers minus one in 16.16, which cannot be mistaken for the start at 0.
	if (!m_lActive || m_Format.Rate == 0)
		return -0x10000;
	return SND_fn_rDivRealRealSnd(static_cast<SndReal>(m_ulFrames), static_cast<SndReal>(m_Format.Rate));
}

int32_t CImpactPulseTool::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	OutCount = Request.Count;
	// The full count is reported with the silence status, but the buffer is left unwritten.
	if (!m_lActive || m_Format.Rate == 0)
		return SND_TOOL_SILENCE;
	int16_t* Out = static_cast<int16_t*>(Request.Buffer);
	const float Rate = static_cast<float>(m_Format.Rate);
	for (uint32_t i = 0; i < Request.Count; ++i)
	{
		if (!m_lActive)
		{
			Out[i] = 0;
			continue;
		}
		const float T = static_cast<float>(m_ulFrames) / Rate;
		const float Level = m_fScale * std::exp(m_fDecay * T);
		// The envelope is tested, not the sample, because the sine itself passes through zero
		// while the pulse is still sounding.
		if (Level < LAST_LEVEL)
		{
			Stop();
			Out[i] = 0;
			continue;
		}
		const float S = std::sin(m_fAngularRate * T) * Level;
		// The clamp is needed even at amplitude 1, whose peak of 32768 is one above the largest
		// 16-bit value.
		Out[i] = static_cast<int16_t>(S >= 32767.0f ? 32767 : (S <= -32768.0f ? -32768 : static_cast<int32_t>(S)));
		++m_ulFrames;
	}
	return SND_TOOL_DATA;
}

int32_t CreateImpactPulseTool(CTool** Holder, const SndFormat& Format) { return SndCreateTool<CImpactPulseTool>(Holder, Format); }
