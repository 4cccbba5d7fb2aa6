/*
 * Runs a silence resource as a voice by passing its calls to one silence tool that it owns. The
 * tool exists only after OpenSilenceVoice has succeeded, which needs the owner and the format set
 * first, so the other methods check for null.
 */
#include "CSilenceVoice.h"

#include "sound/SndMath.h"

CSilenceVoice::~CSilenceVoice() { SndReleaseInto(m_pSilence); }

void CSilenceVoice::Pause()
{
	if (m_pSilence && m_pSilence->GetState() != SND_TOOL_STATE_FINISHED)
		m_pSilence->m_lState = SND_TOOL_STATE_PAUSED;
}

void CSilenceVoice::Resume()
{
	m_lResumeResult = 0;
	if (!m_pSilence || m_pSilence->GetState() == SND_TOOL_STATE_FINISHED)
		return;
	m_pSilence->m_lState = SND_TOOL_RUNNING;
	m_lResumeResult = 1;
}

void CSilenceVoice::SetPosition(SndReal Seconds)
{
	if (m_pSilence)
		m_pSilence->SetPosition(Seconds);
}

// Silence has no level to change, so just the duration is handed on for the tool to count down.
void CSilenceVoice::Fade(SndReal Duration, int32_t, SndReal, SndFadeCallback, void*)
{
	if (m_pSilence)
		m_pSilence->SetFadeTime(Duration);
}

void CSilenceVoice::SetFadeLevel(SndReal)
{
	if (m_pSilence)
		m_pSilence->SetFadeTime(0);
}

SndReal CSilenceVoice::GetPosition() { return m_pSilence ? m_pSilence->GetPosition() : SND_C_REAL_UNKNOWN; }

int32_t CSilenceVoice::OpenSilenceVoice()
{
	if (!m_pOwner)
		return 0;
	const SndReal Frames = SND_fn_rMulRealRealSnd(m_pOwner->Silence.Duration, static_cast<SndReal>(m_Format.Rate));
	CTool* Tool = nullptr;
	if (CreateSilenceTool(&Tool, m_Format, Frames < 0 ? 0u : static_cast<uint32_t>(Frames), m_Format.Rate) != 0)
		return 0;
	m_pSilence = static_cast<CSilenceTool*>(Tool);
	return 1;
}

int32_t CSilenceVoice::SwitchResource(const SndSourceDescriptor& Descriptor, SndResource* Resource)
{
	// The old tool is released before the new one is made, so fetch GetOutput again afterwards.
	SndReleaseInto(m_pSilence);
	m_pOwner = Resource;
	m_Source = Descriptor;
	return OpenSilenceVoice();
}
