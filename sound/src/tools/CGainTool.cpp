#include "CGainTool.h"

#include "sound/SndCore.h"
#include "sound/SndMath.h"

namespace
{
// Scales Count samples with a gain per position in a group of four (left,
// right, left, right for stereo; all equal for mono).
void ScaleGroups(const int16_t* In, int16_t* Out, uint32_t Count, const int32_t Gains[4])
{
	const uint32_t Grouped = Count & ~3u;
	for (uint32_t i = 0; i < Grouped; ++i)
		Out[i] = SndGainGroupSample(In[i], Gains[i & 3]);
	for (uint32_t i = Grouped; i < Count; ++i)
		Out[i] = SndGainTailSample(In[i], Gains[i & 3]);
}
} // namespace

int16_t SndGainGroupSample(int16_t Sample, int32_t GainQ14)
{
	const int64_t High = (static_cast<int64_t>(Sample) * GainQ14) >> 16;
	const int64_t Scaled = High * 4;
	return static_cast<int16_t>(Scaled > 32767 ? 32767 : Scaled < -32768 ? -32768 : Scaled);
}

int16_t SndGainTailSample(int16_t Sample, int32_t GainQ14)
{
	const int64_t Product = static_cast<int64_t>(Sample) * GainQ14;
	const int64_t Scaled = Product >> 14;
	return static_cast<int16_t>(Scaled > 32767 ? 32767 : Scaled < -32768 ? -32768 : Scaled);
}

CGainTool::~CGainTool() { SND_fn_vFreeSnd(m_pBuffer); }

int32_t CGainTool::AcceptsInputFormat(const SndFormat& Format)
{
	return Format.FormatTag == m_Format.FormatTag && Format.Bits == m_Format.Bits && Format.Rate == m_Format.Rate;
}

int32_t CGainTool::ConnectInput(CTool* Input)
{
	const int32_t Id = CSingleInputTool::ConnectInput(Input);
	if (Id < 0)
		return Id;
	SndFormat Format;
	Input->GetFormat(Format);
	m_ulInputChannels = Format.Channels == 2 ? 2 : 1;
	m_ulInputFrameBytes = m_ulInputChannels * 2;
	return Id;
}

int32_t CGainTool::SetFormat(const SndFormat& Format)
{
	if (!CTool::SetFormat(Format))
		return 0;
	m_ulOutputFrameBytes = Format.Channels * 2;
	return 1;
}

void CGainTool::SetVolume(SndReal Volume) { m_rMaster = SND_fn_rDbToLin(Volume); }

void CGainTool::SetPosition(SndReal Seconds)
{
	if (m_pInput)
		m_pInput->SetPosition(Seconds);
}

SndReal CGainTool::GetPosition() { return m_pInput ? m_pInput->GetPosition() : SND_C_REAL_UNKNOWN; }

void CGainTool::SetGains(SndReal Left, SndReal Right)
{
	m_rLeft = Left;
	m_rRight = Right;
}

void CGainTool::GetGains(SndReal& Left, SndReal& Right) const
{
	Left = m_rLeft;
	Right = m_rRight;
}

void CGainTool::GetEffectiveGains(SndReal& Left, SndReal& Right) const
{
	Left = m_rEffectiveLeft;
	Right = m_rEffectiveRight;
}

bool CGainTool::GrowBuffer(uint32_t Bytes)
{
	if (Bytes <= m_ulBufferBytes)
		return true;
	void* Grown = SND_fn_pvReAllocSnd(m_pBuffer, Bytes);
	if (!Grown)
		return false;
	m_pBuffer = static_cast<int16_t*>(Grown);
	m_ulBufferBytes = Bytes;
	return true;
}

int32_t CGainTool::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	if (!m_pInput)
		return SND_TOOL_ERROR;

	if (m_rMaster == SND_C_REAL_ONE)
	{
		m_rEffectiveLeft = m_rLeft;
		m_rEffectiveRight = m_rRight;
	}
	else
	{
		m_rEffectiveLeft = SND_fn_rMulRealRealSnd(m_rLeft, m_rMaster);
		m_rEffectiveRight = SND_fn_rMulRealRealSnd(m_rRight, m_rMaster);
	}
	m_lLeftQ14 = m_rEffectiveLeft >> 2;
	m_lRightQ14 = m_rEffectiveRight >> 2;

	const uint64_t Bytes = static_cast<uint64_t>(Request.Count) * m_ulInputFrameBytes;
	if (Bytes > 0xFFFFFFFFu || !GrowBuffer(static_cast<uint32_t>(Bytes)))
		return SND_TOOL_ERROR;
	uint32_t Got = 0;
	const int32_t Status = m_pInput->Process({Request.Count, m_pBuffer}, Got, this);
	if (Status == SND_TOOL_SILENCE)
	{
		OutCount = Request.Count;
		return Status;
	}
	if (Status == SND_TOOL_FINISHED || Status == SND_TOOL_SEGMENT_END)
		m_lState = SND_TOOL_STATE_FINISHED;
	if (Status == SND_TOOL_ERROR || SndIsSilentStatus(Status))
	{
		OutCount = SndIsSilentStatus(Status) ? Got : 0;
		return Status;
	}
	if (Got > Request.Count)
		Got = Request.Count;
	if (Got == 0)
		return Status;

	int16_t* Out = static_cast<int16_t*>(Request.Buffer);
	const bool Unity = m_lLeftQ14 == 0x4000 && m_lRightQ14 == 0x4000;
	const bool StereoOut = m_Format.Channels == 2;
	if (m_ulInputChannels == 1 && !StereoOut)
	{
		if (Unity)
			SND_fn_vMemCopySnd(Out, m_pBuffer, Got * 2u);
		else
			for (uint32_t i = 0; i < Got; ++i)
				Out[i] = SndGainTailSample(m_pBuffer[i], m_lLeftQ14);
	}
	else if (m_ulInputChannels == 1)
	{
		if (Unity)
			for (uint32_t i = 0; i < Got; ++i)
				Out[2 * i] = Out[2 * i + 1] = m_pBuffer[i];
		else
		{
			const uint32_t Grouped = Got & ~3u;
			for (uint32_t i = 0; i < Got; ++i)
			{
				const bool Group = i < Grouped;
				Out[2 * i] = Group ? SndGainGroupSample(m_pBuffer[i], m_lLeftQ14) : SndGainTailSample(m_pBuffer[i], m_lLeftQ14);
				Out[2 * i + 1] =
					Group ? SndGainGroupSample(m_pBuffer[i], m_lRightQ14) : SndGainTailSample(m_pBuffer[i], m_lRightQ14);
			}
		}
	}
	else if (!StereoOut)
	{
		// A stereo input on a mono output is folded to its average: copying its
		// frames would write twice the caller's buffer.
		for (uint32_t i = 0; i < Got; ++i)
		{
			const int16_t Mid = static_cast<int16_t>((m_pBuffer[2 * i] + m_pBuffer[2 * i + 1]) >> 1);
			Out[i] = Unity ? Mid : SndGainTailSample(Mid, m_lLeftQ14);
		}
	}
	else
	{
		if (Unity)
			SND_fn_vMemCopySnd(Out, m_pBuffer, Got * 4u);
		else
		{
			const int32_t Gains[4] = {m_lLeftQ14, m_lRightQ14, m_lLeftQ14, m_lRightQ14};
			ScaleGroups(m_pBuffer, Out, Got * 2u, Gains);
		}
	}
	OutCount = Got;
	return Status;
}

int32_t CreateGainTool(CTool** Holder, const SndFormat& Format) { return SndCreateTool<CGainTool>(Holder, Format); }

void ReleaseGainTool(CTool** Holder)
{
	if (Holder)
		SND_fn_vReleaseTool(*Holder);
}
