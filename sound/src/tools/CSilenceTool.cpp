/*
 * Reports a stretch of silence by count alone: a pull gives a frame count and a status, and no
 * samples are written here. Init sets the length, Process moves the elapsed seconds and the
 * delivered frames on together, and SetPosition sets both again. Times are 16.16 seconds, while
 * frames and rates are plain integers.
 */
#include "CSilenceTool.h"

#include "sound/SndMath.h"

void CSilenceTool::SetPosition(SndReal Seconds)
{
	m_rElapsed = Seconds;
	const SndReal Frames = SND_fn_rMulRealRealSnd(Seconds, static_cast<SndReal>(m_ulRate));
	m_ulDelivered = Frames < 0 ? 0 : static_cast<uint32_t>(Frames);
}

void CSilenceTool::Init(uint32_t Frames, uint32_t Rate)
{
	m_ulFrames = Frames;
	m_ulRate = Rate;
	// Two plain integers divide to 16.16 seconds: 24000 frames at 48000 give 0x8000, half a
	// second.
	m_rLength = Rate ? SND_fn_rDivRealRealSnd(static_cast<SndReal>(Frames), static_cast<SndReal>(Rate)) : 0;
	m_rElapsed = 0;
	m_lNearReported = 0;
	m_ulDelivered = 0;
}

SndReal CSilenceTool::GetPosition() { return m_lState == SND_TOOL_STATE_FINISHED ? SND_C_REAL_FINISHED : m_rElapsed; }

int32_t CSilenceTool::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	const SndReal Step = m_ulRate ? SND_fn_rDivRealRealSnd(static_cast<SndReal>(Request.Count), static_cast<SndReal>(m_ulRate))
								  : m_rLength;
	if (m_rFadeLeft > 0)
		m_rFadeLeft = m_rFadeLeft > Step ? m_rFadeLeft - Step : 0;
	// Widened so that the sum cannot overflow. Reaching the length exactly is not yet the end:
	// with one second and pulls of half a second, the second pull reports near and the third ends
	// with 0 frames.
	if (static_cast<int64_t>(m_rElapsed) + Step > m_rLength)
	{
		const SndReal Left = m_rLength > m_rElapsed ? m_rLength - m_rElapsed : 0;
		const SndReal Frames = SND_fn_rMulRealRealSnd(Left, static_cast<SndReal>(m_ulRate));
		// The 16.16 times round: never report more frames than the length has left.
		const uint32_t Remaining = m_ulFrames > m_ulDelivered ? m_ulFrames - m_ulDelivered : 0;
		uint32_t Count = Frames < 0 ? 0 : static_cast<uint32_t>(Frames);
		Count = Count > Request.Count ? Request.Count : Count;
		OutCount = Count > Remaining ? Remaining : Count;
		m_lState = SND_TOOL_STATE_FINISHED;
		m_rElapsed = SND_C_REAL_FINISHED;
		m_lNearReported = 0;
		return SND_TOOL_SILENT_SEGMENT_END;
	}
	m_rElapsed += Step;
	OutCount = Request.Count;
	m_ulDelivered += Request.Count;
	if (!m_lNearReported && m_rLength - m_rElapsed < m_rNearThreshold)
	{
		m_lNearReported = 1;
		return SND_TOOL_SILENT_SEGMENT_NEAR;
	}
	return SND_TOOL_SILENCE;
}

int32_t CreateSilenceTool(CTool** Holder, const SndFormat& Format, uint32_t Frames, uint32_t Rate)
{
	if (SndCreateTool<CSilenceTool>(Holder, Format) != 0)
		return -1;
	static_cast<CSilenceTool*>(*Holder)->Init(Frames, Rate);
	return 0;
}
