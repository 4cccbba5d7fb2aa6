#include "CFaderTool.h"

#include "sound/SndFade.h"
#include "sound/SndMath.h"

void CFaderTool::StartFade(SndReal Duration, int32_t Curve, SndReal Target)
{
	if (Duration == 0)
	{
		m_rTarget = Target;
		m_lRunning = 0;
		return;
	}
	m_lCurve = Curve;
	m_rDuration = Duration;
	if (!m_lRunning)
		m_rCurrent = m_rTarget;
	m_rStart = m_rCurrent;
	m_lRemaining = SND_fn_rMulRealRealSnd(Duration, static_cast<SndReal>(m_Format.Rate));
	m_rTarget = Target;
	m_lRunning = 1;
}

void CFaderTool::SetLevel(SndReal Level)
{
	m_rTarget = Level;
	m_lRunning = 0;
}

void CFaderTool::GetFadeState(SndFadeState& Out) const
{
	Out.RemainingFrames = static_cast<uint32_t>(m_lRemaining);
	Out.Target = m_rTarget;
	Out.Running = static_cast<uint32_t>(m_lRunning);
	Out.Current = m_rCurrent;
}

void CFaderTool::SetFadeState(const SndFadeState& State)
{
	m_lRemaining = static_cast<int32_t>(State.RemainingFrames);
	m_rTarget = State.Target;
	m_lRunning = static_cast<int32_t>(State.Running);
	m_rCurrent = State.Current;
}

int32_t CFaderTool::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	SndReal Level = m_rTarget;
	if (m_lRunning)
	{
		const SndReal Total = SND_fn_rMulRealRealSnd(static_cast<SndReal>(m_Format.Rate), m_rDuration);
		const SndReal Elapsed =
			Total > 0 ? SND_C_REAL_ONE - SND_fn_rDivRealRealSnd(m_lRemaining, Total) : SND_C_REAL_ONE;
		Level = SND_fn_rFadeInterpolate(Elapsed < 0 ? 0 : Elapsed, m_lCurve, m_rStart, m_rTarget);
		m_rCurrent = Level;
		const int64_t Remaining = static_cast<int64_t>(m_lRemaining) - Request.Count;
		m_lRemaining = Remaining < 0 ? -1 : static_cast<int32_t>(Remaining);
		if (Remaining < 0)
			m_lRunning = 0;
	}
	if (!m_pInput)
		return SND_TOOL_ERROR;
	m_pInput->SetVolume(Level + m_rBaseVolume);
	const int32_t Status = m_pInput->Process(Request, OutCount, this);
	if (Status == SND_TOOL_SEGMENT_END || Status == SND_TOOL_FINISHED)
		m_lState = SND_TOOL_STATE_FINISHED;
	return Status;
}

int32_t CreateFaderTool(CTool** Holder, const SndFormat& Format) { return SndCreateTool<CFaderTool>(Holder, Format); }
