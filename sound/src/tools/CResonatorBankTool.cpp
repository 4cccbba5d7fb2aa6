/*
 * Filters one mono input through parallel two-pole resonators and mixes their outputs into 16-bit
 * samples. SetResonators copies the caller's set and Recompute turns it into coefficients, while
 * each pole's Y1 and Y2 carry its ringing from one Process call to the next. Process reports
 * silence once both the input and these histories are quiet.
 */
#include "CResonatorBankTool.h"

#include "sound/SndCore.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float SND_C_QUIET = 32.0f;
}

CResonatorBankTool::~CResonatorBankTool()
{
	SND_fn_vFreeSnd(m_pCopy);
	SND_fn_vFreeSnd(m_pPoles);
	SND_fn_vFreeSnd(m_pInputBuffer);
	SND_fn_vFreeSnd(m_pAccumulator);
}

int32_t CResonatorBankTool::IsFormatSupported(const SndFormat& Format)
{
	return Format.FormatTag == SND_FORMAT_PCM_FRAMES && Format.Bits == 16 && Format.Channels == 1;
}

int32_t CResonatorBankTool::AcceptsInputFormat(const SndFormat& Format)
{
	return Format.FormatTag == m_Format.FormatTag && Format.Bits == m_Format.Bits && Format.Rate == m_Format.Rate;
}

bool CResonatorBankTool::SetResonators(float OutputGain, const SndResonator* Set, uint32_t Count)
{
	m_fOutputGain = OutputGain;
	if (Count && !Set)
		return false;
	// The contents are compared with the private copy because a caller may edit its array in place
	// and pass the same pointer again. The count is tested first, which keeps memcmp within the
	// copy.
	const bool Same = Set == m_pSet && Count == m_ulCount &&
		(Count == 0 || std::memcmp(m_pCopy, Set, Count * sizeof(SndResonator)) == 0);
	if (Same)
		return true;
	SndResonator* Copy = Count ? static_cast<SndResonator*>(SND_fn_pvMallocSnd(Count * sizeof(SndResonator))) : nullptr;
	if (Count && !Copy)
		return false;
	if (Count)
		std::memcpy(Copy, Set, Count * sizeof(SndResonator));
	// With an unchanged count the poles keep Y1 and Y2, so new coefficients take over without
	// cutting the ringing. Both allocations come before any member but the gain changes, so a
	// failure leaves the old set working.
	if (Count != m_ulCount)
	{
		Pole* Poles = Count ? static_cast<Pole*>(SND_fn_pvMallocSnd(Count * sizeof(Pole))) : nullptr;
		if (Count && !Poles)
		{
			SND_fn_vFreeSnd(Copy);
			return false;
		}
		// A new count of resonators starts from quiet histories.
		if (Count)
			std::memset(Poles, 0, Count * sizeof(Pole));
		SND_fn_vFreeSnd(m_pPoles);
		m_pPoles = Poles;
	}
	SND_fn_vFreeSnd(m_pCopy);
	m_pCopy = Copy;
	m_pSet = Set;
	m_ulCount = Count;
	Recompute();
	return true;
}

void CResonatorBankTool::Recompute()
{
	const float Rate = static_cast<float>(m_Format.Rate ? m_Format.Rate : 1);
	for (uint32_t i = 0; i < m_ulCount; ++i)
	{
		const SndResonator& R = m_pCopy[i];
		// The coefficients hold only for the current rate. At 44100 Hz, frequency 7350 and decay
		// -4410 give radius exp(-0.1) = 0.905 and theta = pi/3, hence RSquared 0.819, TwoRCos
		// 0.905 and, for gain 1, Gain 0.784.
		const float Radius = std::exp(R.Decay / Rate);
		const float Theta = 2.0f * 3.14159265358979f * R.Frequency / Rate;
		m_pPoles[i].RSquared = Radius * Radius;
		m_pPoles[i].TwoRCos = 2.0f * Radius * std::cos(Theta);
		// A frequency at or above half the rate cannot be represented and would alias, so that
		// resonator gets no input.
		m_pPoles[i].Gain = R.Frequency < Rate / 2 ? Radius * std::sin(Theta) * R.Gain : 0.0f;
	}
}

void CResonatorBankTool::GetCoefficients(uint32_t Index, float& RSquared, float& TwoRCos, float& Gain) const
{
	if (Index >= m_ulCount)
	{
		RSquared = TwoRCos = Gain = 0;
		return;
	}
	RSquared = m_pPoles[Index].RSquared;
	TwoRCos = m_pPoles[Index].TwoRCos;
	Gain = m_pPoles[Index].Gain;
}

bool CResonatorBankTool::Grow(uint32_t Frames)
{
	if (Frames <= m_ulFrames)
		return true;
	void* In = SND_fn_pvReAllocSnd(m_pInputBuffer, static_cast<size_t>(Frames) * sizeof(int16_t));
	if (!In)
		return false;
	// Stored at once, since the reallocation may have moved the block. m_ulFrames rises only after
	// both buffers have grown, so if the second fails the old size still holds for both.
	m_pInputBuffer = static_cast<int16_t*>(In);
	void* Acc = SND_fn_pvReAllocSnd(m_pAccumulator, static_cast<size_t>(Frames) * sizeof(float));
	if (!Acc)
		return false;
	m_pAccumulator = static_cast<float*>(Acc);
	m_ulFrames = Frames;
	return true;
}

int32_t CResonatorBankTool::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	if (!m_pInput || !Grow(Request.Count))
		return SND_TOOL_ERROR;
	uint32_t Got = 0;
	const int32_t Status = m_pInput->Process({Request.Count, m_pInputBuffer}, Got, this);
	if (Status == SND_TOOL_ERROR)
		return Status;
	if (Status != SND_TOOL_DATA && Status != SND_TOOL_SILENCE)
		return Status;
	const uint32_t Frames = Request.Count;
	// A silent or short input is padded with zeros to the full request, because the resonators
	// must go on ringing after the excitation stops.
	if (Status == SND_TOOL_SILENCE)
		std::memset(m_pInputBuffer, 0, Frames * sizeof(int16_t));
	else
		for (uint32_t i = Got; i < Frames; ++i)
			m_pInputBuffer[i] = 0;

	bool Active = false;
	if (Status != SND_TOOL_SILENCE)
		for (uint32_t i = 0; i < Frames && !Active; ++i)
			Active = m_pInputBuffer[i] >= SND_C_QUIET || m_pInputBuffer[i] <= -SND_C_QUIET;
	// Both histories are tested because a ringing output passes through zero: with the
	// coefficients 0.905, 0.819 and 0.784, an input of 1000 followed by zeros yields 784, 709.5,
	// then about 0.
	for (uint32_t r = 0; r < m_ulCount && !Active; ++r)
		Active = std::fabs(m_pPoles[r].Y1) >= SND_C_QUIET || std::fabs(m_pPoles[r].Y2) >= SND_C_QUIET;
	m_lSilent = !Active;
	if (!Active)
	{
		OutCount = Frames;
		return SND_TOOL_SILENCE;
	}
	std::memset(m_pAccumulator, 0, Frames * sizeof(float));
	for (uint32_t r = 0; r < m_ulCount; ++r)
	{
		Pole& P = m_pPoles[r];
		for (uint32_t i = 0; i < Frames; ++i)
		{
			const float Y = P.TwoRCos * P.Y1 - P.RSquared * P.Y2 + P.Gain * m_pInputBuffer[i];
			m_pAccumulator[i] += Y;
			P.Y2 = P.Y1;
			P.Y1 = Y;
		}
	}
	int16_t* Out = static_cast<int16_t*>(Request.Buffer);
	for (uint32_t i = 0; i < Frames; ++i)
	{
		// Clamping waits until all resonators are summed, so large outputs of opposite sign can
		// still cancel.
		const float V = m_pAccumulator[i] * m_fOutputGain;
		Out[i] = static_cast<int16_t>(V >= 32767.0f ? 32767 : V <= -32768.0f ? -32768 : static_cast<int32_t>(V));
	}
	OutCount = Frames;
	return SND_TOOL_DATA;
}

int32_t CreateResonatorBankTool(CTool** Holder, const SndFormat& Format) { return SndCreateTool<CResonatorBankTool>(Holder, Format); }
