#include "CDynamicPitchTool.h"

#include "sound/SndCore.h"
#include "sound/SndMath.h"

#include <cstring>

namespace
{
int32_t Clamp16(int32_t V) { return V > 32767 ? 32767 : (V < -32768 ? -32768 : V); }
} // namespace

int32_t CreateDynamicPitchTool(CTool** Holder, const SndFormat& Format)
{
	CDynamicPitchTool* Tool = new CDynamicPitchTool;
	if (!Tool)
		return -1;
	if (!Tool->SetFormat(Format))
	{
		delete Tool;
		return -1;
	}
	*Holder = Tool;
	return 0;
}

void SND_fn_vSetToolPitch(CTool* Pitch, SndReal Factor)
{
	if (Pitch)
		static_cast<CDynamicPitchTool*>(Pitch)->SetPitch(Factor);
}

CDynamicPitchTool::~CDynamicPitchTool() { SND_fn_vFreeSnd(m_pWork); }

int32_t CDynamicPitchTool::SetFormat(const SndFormat& Format)
{
	if (!CTool::SetFormat(Format))
		return 0;
	m_ulChannels = Format.Channels;
	m_ulFrameSize = 2 * Format.Channels;
	return 1;
}

int32_t CDynamicPitchTool::AcceptsInputFormat(const SndFormat& Format)
{
	return Format.FormatTag == m_Format.FormatTag && Format.Bits == m_Format.Bits && Format.Channels == m_Format.Channels;
}

int32_t CDynamicPitchTool::ConnectInput(CTool* Input)
{
	if (CSingleInputTool::ConnectInput(Input) < 0)
		return -1;
	SndFormat In;
	Input->GetFormat(In);
	m_ulRatio = static_cast<uint32_t>(SND_fn_rDivRealRealSnd(static_cast<SndReal>(In.Rate), static_cast<SndReal>(m_Format.Rate)));
	m_lFastKernels = (m_ulRatio == 0x4000 || m_ulRatio == 0x8000 || (m_ulRatio & 0xFFFF) == 0) ? 1 : 0;
	m_ulStep = static_cast<uint32_t>(SND_fn_rMulRealRealSnd(static_cast<SndReal>(m_ulPitch), static_cast<SndReal>(m_ulRatio)));
	return 0;
}

int32_t CDynamicPitchTool::SetFastKernels(int32_t Mode)
{
	if (Mode != 1)
	{
		m_lFastKernels = Mode;
		return 1;
	}
	const uint32_t Effective = static_cast<uint32_t>((static_cast<uint64_t>(m_ulRatio) * m_ulStep) >> 16);
	if (Effective == 1024 || Effective == 2048 || (Effective % 4096) == 0)
	{
		m_lFastKernels = 1;
		return 1;
	}
	m_lFastKernels = 0;
	return 0;
}

int32_t CDynamicPitchTool::SetPitch(SndReal Factor)
{
	float P = static_cast<float>(Factor) / 65536.0f;
	if (P > 128.0f || P < 0.008f)
	{
		SND_fn_vDisplayError(SND_ERR_DYNAMIC_PARAMS, "Dynamic Pitch is too high or too low.");
		P = P > 128.0f ? 128.0f : 0.008f;
	}
	m_ulPitch = static_cast<uint32_t>(P * 4096.0f + 0.5f);
	m_ulStep = static_cast<uint32_t>(SND_fn_rMulRealRealSnd(static_cast<SndReal>(m_ulPitch), static_cast<SndReal>(m_ulRatio)));
	if (m_ulStep != SND_C_STEP_ONE)
		m_lFastKernels = 0;
	return m_ulStep != SND_C_STEP_ONE;
}

void CDynamicPitchTool::SetPosition(SndReal Seconds)
{
	if (m_pInput)
		m_pInput->SetPosition(Seconds);
}

SndReal CDynamicPitchTool::GetPosition() { return m_pInput ? m_pInput->GetPosition() : SND_C_REAL_UNKNOWN; }

void CDynamicPitchTool::KeepHistory(uint32_t ValidFrames)
{
	const uint32_t Copy = m_ulChannels < 2 ? m_ulChannels : 2;
	if (ValidFrames >= 2)
	{
		std::memcpy(m_Last, Frame(ValidFrames - 1), Copy * 2);
		std::memcpy(m_BeforeLast, Frame(ValidFrames - 2), Copy * 2);
	}
	else if (ValidFrames == 1)
	{
		std::memcpy(m_BeforeLast, m_Last, sizeof(m_Last));
		std::memcpy(m_Last, Frame(0), Copy * 2);
	}
	m_lNoHistory = 0;
}

uint32_t CDynamicPitchTool::IntegerKernel(int16_t* Out, uint32_t Frames)
{
	const uint32_t K = m_ulStep >> 12;
	for (uint32_t i = 0; i < Frames; ++i)
		std::memcpy(Out + static_cast<size_t>(i) * m_ulChannels, Frame(K * i), m_ulFrameSize);
	m_ulPhase = 0;
	return Frames;
}

// Steps of one half or one quarter: each input frame and the points between
// it and the next, by shifts of the difference.
uint32_t CDynamicPitchTool::FractionKernel(int16_t* Out, uint32_t Frames)
{
	const uint32_t Group = m_ulStep == 2048 ? 2 : 4;
	const bool Saturate = m_ulChannels <= 2;
	uint32_t Position = m_ulPhase;
	uint32_t Written = 0;
	while (Written + Group <= Frames)
	{
		const int16_t* A = Frame(Position >> 12);
		const int16_t* B = Frame((Position >> 12) + 1);
		for (uint32_t g = 0; g < Group; ++g)
		{
			int16_t* O = Out + static_cast<size_t>(Written + g) * m_ulChannels;
			for (uint32_t c = 0; c < m_ulChannels; ++c)
			{
				int32_t D = static_cast<int32_t>(B[c]) - A[c];
				if (Saturate)
					D = Clamp16(D);
				int32_t V = A[c];
				if (Group == 2)
					V += g ? (D >> 1) : 0;
				else
					V += g == 0 ? 0 : (g == 1 ? (D >> 2) : (g == 2 ? (D >> 1) : (D >> 2) + (D >> 1)));
				O[c] = static_cast<int16_t>(Saturate ? Clamp16(V) : V);
			}
		}
		Written += Group;
		Position += Group * m_ulStep;
	}
	const uint32_t Rest = GeneralKernel(Out + static_cast<size_t>(Written) * m_ulChannels, Frames - Written, Position);
	return Written + Rest;
}

uint32_t CDynamicPitchTool::GeneralKernel(int16_t* Out, uint32_t Frames, uint32_t Position)
{
	for (uint32_t i = 0; i < Frames; ++i, Position += m_ulStep)
	{
		int16_t* O = Out + static_cast<size_t>(i) * m_ulChannels;
		if (m_lNearest && m_ulChannels <= 2)
		{
			std::memcpy(O, Frame((Position + 2048) >> 12), m_ulFrameSize);
			continue;
		}
		const int16_t* A = Frame(Position >> 12);
		const int16_t* B = Frame((Position >> 12) + 1);
		const int32_t F = static_cast<int32_t>(Position & 0xFFF);
		for (uint32_t c = 0; c < m_ulChannels; ++c)
			O[c] = static_cast<int16_t>(A[c] + (((static_cast<int32_t>(B[c]) - A[c]) * F) >> 12));
	}
	m_ulPhase = Position & 0xFFF;
	return Frames;
}

uint32_t CDynamicPitchTool::RunKernel(int16_t* Out, uint32_t Frames)
{
	if (m_ulPhase == 0 && (m_ulStep & 0xFFF) == 0 && m_lFastKernels)
		return IntegerKernel(Out, Frames);
	if ((m_ulStep == 2048 || m_ulStep == 1024) && m_lFastKernels && !m_lNearest)
		return FractionKernel(Out, Frames);
	return GeneralKernel(Out, Frames, m_ulPhase);
}

int32_t CDynamicPitchTool::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (!m_pInput)
		return SND_TOOL_SILENCE;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	const uint32_t N = Request.Count;
	if (m_ulStep == SND_C_STEP_ONE)
	{
		m_lNoHistory = 1;
		return m_pInput->Process(Request, OutCount, this);
	}
	const uint64_t X = static_cast<uint64_t>(N) * m_ulStep + m_ulPhase;
	if (X >> 12 >= 0x7FFFFFFF / (m_ulFrameSize ? m_ulFrameSize : 1))
		return SND_TOOL_ERROR;
	const uint32_t M = static_cast<uint32_t>(X >> 12) + 1 + ((X & 0xFFF) ? 1 : 0);
	if (M * m_ulFrameSize > m_ulWorkBytes)
	{
		void* Grown = SND_fn_pvReAllocSnd(m_pWork, static_cast<size_t>(M) * m_ulFrameSize);
		if (!Grown)
			return SND_TOOL_ERROR;
		m_pWork = static_cast<int16_t*>(Grown);
		m_ulWorkBytes = M * m_ulFrameSize;
	}
	uint32_t History = 0;
	if (!m_lNoHistory)
	{
		const uint32_t Copy = (m_ulChannels < 2 ? m_ulChannels : 2) * 2;
		if (m_ulPhase != 0)
		{
			std::memcpy(m_pWork, m_BeforeLast, Copy);
			std::memcpy(m_pWork + m_ulChannels, m_Last, Copy);
			History = 2;
		}
		else
		{
			std::memcpy(m_pWork, m_Last, Copy);
			History = 1;
		}
	}
	uint32_t Got = 0;
	int32_t Status = SND_TOOL_DATA;
	const uint32_t Asked = M > History ? M - History : 0;
	if (M >= 2 || m_lNoHistory)
		Status = m_pInput->Process({Asked, m_pWork + static_cast<size_t>(History) * m_ulChannels}, Got, this);
	else
		Got = Asked;
	Got = Got > Asked ? Asked : Got;
	const bool Complete = Status == SND_TOOL_DATA || Status == SND_TOOL_SEGMENT_NEAR ||
		(Status == SND_TOOL_SEGMENT_END && Got == Asked);
	int16_t* Out = static_cast<int16_t*>(Request.Buffer);
	if (Complete)
	{
		KeepHistory(M);
		OutCount = RunKernel(Out, N);
	}
	else
		OutCount = Got;
	OutCount = OutCount > N ? N : OutCount;
	const bool Partial = ((Status == SND_TOOL_PAUSED || Status == SND_TOOL_FINISHED || Status == SND_TOOL_SEGMENT_END) &&
							 OutCount > 0 && OutCount <= Asked) ||
		(Status == SND_TOOL_STARVED && OutCount > 0);
	if (!Complete && Partial)
	{
		// Only what can be interpolated from the frames that really arrived.
		const uint32_t Valid = History + Got;
		const int64_t Span = static_cast<int64_t>(Valid) * 4096 - m_ulPhase;
		int64_t Frames = Span > 0 ? Span / m_ulStep : 0;
		if (Frames > 0)
			--Frames;
		Frames = Frames > N ? N : Frames;
		KeepHistory(Valid);
		OutCount = RunKernel(Out, static_cast<uint32_t>(Frames));
	}
	return Status;
}
