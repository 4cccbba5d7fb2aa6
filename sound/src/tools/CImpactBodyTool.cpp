/*
 * Synthesises an impact from a small private graph of tools: noise runs through two filters in
 * series and a gain into a mixer, where a pulse joins it. Build makes and connects the graph once,
 * Trigger loads the parameters of one impact and starts both sources, and Process pulls the
 * finished frames from the mixer. The tool takes no outside input, and it counts as finished when
 * both sources have ended.
 */
#include "CImpactBodyTool.h"

#include "CGainTool.h"
#include "CIirFilterTool.h"
#include "CImpactPulseTool.h"
#include "CMixerTool.h"
#include "CNoiseTool.h"
#include "sound/SndMath.h"

#include <cstdint>
#include <initializer_list>

CImpactBodyTool::~CImpactBodyTool() { ReleaseParts(); }

int32_t CImpactBodyTool::IsFormatSupported(const SndFormat& Format)
{
	return Format.FormatTag == SND_FORMAT_PCM_FRAMES && Format.Bits == 16 && Format.Channels == 1;
}

int32_t CImpactBodyTool::AcceptsInputFormat(const SndFormat& Format)
{
	return Format.FormatTag == m_Format.FormatTag && Format.Bits == m_Format.Bits && Format.Rate == m_Format.Rate;
}

void CImpactBodyTool::ReleaseParts()
{
	// The consumers go first: none may keep a pointer to a freed input.
	SND_fn_vReleaseTool(m_pMixer);
	SND_fn_vReleaseTool(m_pGain);
	SND_fn_vReleaseTool(m_pFilter2);
	SND_fn_vReleaseTool(m_pFilter1);
	SND_fn_vReleaseTool(m_pNoise);
	SND_fn_vReleaseTool(m_pPulse);
}

bool CImpactBodyTool::Build()
{
	const SndFormat& F = m_Format;
	// The chain stops at the first tool that cannot be made. The mixer comes last, so a mixer
	// pointer means that the other parts were made too; Trigger and Process rely on this.
	const bool Made = CreateNoiseTool(&m_pNoise, F) == 0 && CreateIirFilterTool(&m_pFilter1, F) == 0 &&
		CreateIirFilterTool(&m_pFilter2, F) == 0 && CreateGainTool(&m_pGain, F) == 0 &&
		CreateImpactPulseTool(&m_pPulse, F) == 0 && CreateMixerTool(&m_pMixer, F) == 0;
	// The filters and the gain report a good connection with 0, the mixer with a positive value,
	// hence the two kinds of test.
	const bool Connected = Made && m_pFilter1->ConnectInput(m_pNoise) == 0 && m_pFilter2->ConnectInput(m_pFilter1) == 0 &&
		m_pGain->ConnectInput(m_pFilter2) == 0 && m_pMixer->ConnectInput(m_pGain) > 0 && m_pMixer->ConnectInput(m_pPulse) > 0;
	if (!Connected)
		ReleaseParts();
	return Connected;
}

void CImpactBodyTool::Trigger(float A, float NoiseDecay, float Frequency, float OutputGain, const float* Poles, uint32_t Order)
{
	if (!Poles || A <= 0.001f || !m_pMixer)
		return;
	// 16.16, with the float-to-int range kept.
	const float Scaled = OutputGain * 65536.0f;
	// The negated comparison also catches a NaN, which lands on INT32_MIN instead of reaching a
	// cast with no defined result. A gain of 0.5 gives 32768.
	const SndReal G = !(Scaled > -2147483648.0f) ? INT32_MIN : (Scaled >= 2147483647.0f ? INT32_MAX : static_cast<SndReal>(Scaled));
	static_cast<CGainTool*>(m_pGain)->SetGains(G, G);
	// Both filters get the same poles, so the shaping is applied twice. Loading them also clears
	// the histories: the ring of the previous impact is cut off here.
	static_cast<CIirFilterTool*>(m_pFilter1)->SetPoles(Order, Poles);
	static_cast<CIirFilterTool*>(m_pFilter2)->SetPoles(Order, Poles);
	static_cast<CNoiseTool*>(m_pNoise)->Trigger(A, NoiseDecay);
	static_cast<CImpactPulseTool*>(m_pPulse)->Trigger(A, Frequency);
}

void CImpactBodyTool::Stop()
{
	if (m_pPulse)
		static_cast<CImpactPulseTool*>(m_pPulse)->Stop();
	if (m_pNoise)
		static_cast<CNoiseTool*>(m_pNoise)->Stop();
}

void CImpactBodyTool::PauseAll()
{
	Pause();
	for (CTool* Part : {m_pMixer, m_pFilter1, m_pFilter2, m_pNoise, m_pPulse})
		if (Part)
			Part->Pause();
}

void CImpactBodyTool::ResumeAll()
{
	Resume();
	for (CTool* Part : {m_pMixer, m_pFilter1, m_pFilter2, m_pNoise, m_pPulse})
		if (Part)
			Part->Resume();
}

int32_t CImpactBodyTool::IsFinished()
{
	// The noise needs no test of its own, since Build makes it before the pulse.
	return !m_pPulse || (m_pPulse->IsFinished() && m_pNoise->IsFinished());
}

SndReal CImpactBodyTool::GetPosition() { return m_pMixer ? m_pMixer->GetPosition() : SND_C_REAL_UNKNOWN; }

int32_t CImpactBodyTool::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	if (!m_pMixer)
		return SND_TOOL_ERROR;
	return m_pMixer->Process(Request, OutCount, Caller ? Caller : this);
}

int32_t CreateImpactBodyTool(CTool** Holder, const SndFormat& Format)
{
	CTool* Made = nullptr;
	if (SndCreateTool<CImpactBodyTool>(&Made, Format) != 0)
		return -1;
	if (!static_cast<CImpactBodyTool*>(Made)->Build())
	{
		SND_fn_vReleaseTool(Made);
		return -1;
	}
	*Holder = Made;
	return 0;
}
