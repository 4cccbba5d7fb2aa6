/*
 * Generates mono 16-bit noise whose level follows amplitude x exp(decay x seconds), set by Trigger
 * and run down by Process. m_ulFrames is the envelope's clock and carries over between calls, so
 * block size does not change the curve. Samples come from one file-wide generator, so the order in
 * which tools run changes what each receives.
 */
#include "CNoiseTool.h"

#include "sound/SndMath.h"

#include <cmath>

namespace
{
uint32_t GNoiseSeed = 0;
}

void SndNoiseSeed(uint32_t Seed) { GNoiseSeed = Seed; }

double SndNoiseFraction()
{
	GNoiseSeed = GNoiseSeed * 1664525u + 1013904223u;
	return GNoiseSeed / 4294967296.0;
}

int16_t SndNoiseSample(float Level)
{
	const double U = SndNoiseFraction();
	// From seed 0 the first fraction is 0.236, so level 1000 gives 0.528 x 1000, truncated to 527.
	const double Sample = (1.0 - 2.0 * U) * Level;
	return static_cast<int16_t>(Sample >= 32767.0 ? 32767 : Sample <= -32768.0 ? -32768 : static_cast<int32_t>(Sample));
}

int32_t CNoiseTool::IsFormatSupported(const SndFormat& Format)
{
	return Format.FormatTag == SND_FORMAT_PCM_FRAMES && Format.Bits == 16 && Format.Channels == 1;
}

SndReal CNoiseTool::GetPosition()
{
	if (!m_lActive || m_Format.Rate == 0)
		return SND_C_REAL_UNKNOWN;
	return SND_fn_rDivRealRealSnd(static_cast<SndReal>(m_ulFrames), static_cast<SndReal>(m_Format.Rate));
}

void CNoiseTool::Trigger(float Amplitude, float Decay)
{
	if (m_lActive && m_Format.Rate)
	{
		// A retrigger adds to what still rings: 0.8 with decay -2 has fallen to 0.108 after one
		// second, so a new 0.5 starts at 0.608.
		const float Current = m_fAmplitude * std::exp(m_fDecay * static_cast<float>(m_ulFrames) / static_cast<float>(m_Format.Rate));
		m_fAmplitude = Amplitude + Current;
		if (m_fAmplitude > 1.0f)
			m_fAmplitude = 1.0f;
	}
	else
		m_fAmplitude = Amplitude;
	m_lActive = m_fAmplitude > 0;
	m_fDecay = Decay;
	m_ulFrames = 0;
}

int32_t CNoiseTool::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	if (!m_lActive)
	{
		// The buffer stays unwritten here; only the status marks these frames as silent.
		OutCount = Request.Count;
		return SND_TOOL_SILENCE;
	}
	int16_t* Out = static_cast<int16_t*>(Request.Buffer);
	const float Rate = m_Format.Rate ? static_cast<float>(m_Format.Rate) : 1.0f;
	uint32_t i = 0;
	if (m_fDecay >= 0)
	{
		const float Level = m_fAmplitude * 32767.0f;
		if (Level < 1.0f)
			m_lActive = 0;
		else
			for (; i < Request.Count; ++i)
				Out[i] = SndNoiseSample(Level);
	}
	else
		for (; i < Request.Count; ++i)
		{
			const float Level = m_fAmplitude * std::exp(m_fDecay * static_cast<float>(m_ulFrames) / Rate) * 32767.0f;
			// Below level 1 every sample truncates to 0, so the sound ends and the block is
			// zero-filled.
			if (Level < 1.0f)
			{
				m_lActive = 0;
				break;
			}
			Out[i] = SndNoiseSample(Level);
			++m_ulFrames;
		}
	if (!m_lActive)
	{
		m_ulFrames = 0;
		for (; i < Request.Count; ++i)
			Out[i] = 0;
	}
	OutCount = Request.Count;
	return SND_TOOL_DATA;
}

int32_t CreateNoiseTool(CTool** Holder, const SndFormat& Format) { return SndCreateTool<CNoiseTool>(Holder, Format); }
