#include "CGrainPlayerTool.h"

#include "CLoopingVoice.h"
#include "CNoiseTool.h"
#include "sound/SndMath.h"
#include "sound/SndProjectData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float LOWEST_PITCH = 0.009000001f;
constexpr uint8_t CENTRE_PAN = 64;

float WordAsFloat(uint32_t Word)
{
	float F;
	std::memcpy(&F, &Word, sizeof F);
	return F;
}

// Float to 16.16 within the word: a huge or undefined value is pinned, never wrapped.
SndReal ToReal(double Value)
{
	if (!(Value == Value))
		return 0;
	const double Scaled = std::clamp(Value * 65536.0, -2147483648.0, 2147483647.0);
	return static_cast<SndReal>(Scaled);
}

const SndSoundTexture* PlayableTexture(uint32_t Id)
{
	const SndSoundTexture* T = SND_fn_pstFindSoundTexture(Id);
	return T && T->Resource && T->Resource->Type == TYPE_SAMPLE && T->ReferenceSpeed != 0.f ? T : nullptr;
}
} // namespace

CGrainPlayerTool::~CGrainPlayerTool() { delete m_pVoice; }

int32_t CGrainPlayerTool::AcceptsInputFormat(const SndFormat& Format)
{
	return Format.FormatTag == m_Format.FormatTag && Format.Bits == m_Format.Bits && Format.Rate == m_Format.Rate;
}

int32_t CGrainPlayerTool::Open(uint32_t Texture, float MaximumSpeed)
{
	const SndSoundTexture* T = PlayableTexture(Texture);
	if (!T)
		return 0;
	m_fSpeedFactor = 1.f / T->ReferenceSpeed;
	m_fMaximumSpeed = MaximumSpeed;
	m_Params = SND_fn_stNeutralParameters();
	m_Params.Volume = SND_C_MIN_VOLUME;
	m_Params.Pitch = SND_C_REAL_ONE;
	m_Params.Pan = CENTRE_PAN;
	if (!UseTexture(Texture))
		return 0;
	// Stopped until started: the texture is remembered only by Update.
	m_lTexture = -2;
	return 1;
}

bool CGrainPlayerTool::UseTexture(uint32_t Texture)
{
	const SndSoundTexture* T = PlayableTexture(Texture);
	delete m_pVoice;
	m_pVoice = nullptr;
	m_pVoiceOutput = nullptr;
	if (!T || CreateLoopingVoice(&m_pVoice, m_Format, T->Resource, &m_Params) != 0)
		return false;
	m_pVoiceOutput = m_pVoice->GetOutput();
	return true;
}

void CGrainPlayerTool::Start(float GainDb, const uint32_t* Excitation)
{
	m_lPosition = 0;
	m_lPlaying = 1;
	Update(GainDb, Excitation);
}

void CGrainPlayerTool::Update(float GainDb, const uint32_t* Excitation)
{
	if (!Excitation)
		return;
	const int32_t Texture = static_cast<int32_t>(Excitation[1]);
	const bool Changed = Texture != m_lTexture;
	if (Changed)
	{
		const SndSoundTexture* T = PlayableTexture(static_cast<uint32_t>(Texture));
		if (!T)
			return;
		m_fSpeedFactor = 1.f / T->ReferenceSpeed;
	}
	const float Speed = WordAsFloat(Excitation[3]);
	const float Contact = std::isfinite(Speed) ? std::min(Speed, m_fMaximumSpeed) : 0.f;
	const double U = SndNoiseFraction();
	const double Pitch = std::max(static_cast<double>(Contact) * m_fSpeedFactor * (1.0 + 0.05 * (2.0 * U - 1.0)), static_cast<double>(LOWEST_PITCH));
	SndReal Volume = SND_C_MIN_VOLUME;
	if (m_fMaximumSpeed > 0.f)
	{
		const SndReal Db = SND_fn_rPercentToDb(ToReal(std::max(0.0, static_cast<double>(Contact) / m_fMaximumSpeed * 100.0)));
		// Halving the floor would leave a standing contact audible at -48 dB: no speed stays silence.
		const double Level = Db / 65536.0 * 0.5 + GainDb;
		Volume = Db <= SND_C_MIN_VOLUME || Level <= -96.0 ? SND_C_MIN_VOLUME : ToReal(Level);
	}
	m_lSilent = Volume == SND_C_MIN_VOLUME;
	m_Params.Volume = Volume;
	m_Params.Pitch = ToReal(Pitch);
	m_Params.Pan = CENTRE_PAN;
	m_Params.Flags |= SND_C_PARAM_NOT_3D;
	if (Changed)
	{
		if (!UseTexture(static_cast<uint32_t>(Texture)))
			return;
		m_lTexture = Texture;
	}
	if (m_pVoice)
		m_pVoice->SetParams(m_Params);
}

void CGrainPlayerTool::Stop()
{
	m_lTexture = -2;
	m_lPlaying = 0;
	m_lPosition = 0;
}

void CGrainPlayerTool::PauseAll()
{
	Pause();
	if (m_pVoice)
		m_pVoice->Pause();
}

void CGrainPlayerTool::ResumeAll()
{
	Resume();
	if (m_pVoice)
		m_pVoice->Resume();
}

SndReal CGrainPlayerTool::GetPosition()
{
	if (!m_lPlaying || m_Format.Rate == 0)
		return SND_C_REAL_UNKNOWN;
	return SND_fn_rDivRealRealSnd(m_lPosition, static_cast<SndReal>(m_Format.Rate));
}

int32_t CGrainPlayerTool::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	if (!m_lPlaying || m_lSilent || !m_pVoiceOutput)
	{
		OutCount = Request.Count;
		return SND_TOOL_SILENCE;
	}
	uint32_t Count = 0;
	m_pVoiceOutput->Process(Request, Count, this);
	OutCount = Request.Count;
	// A request the loop did not fill ends in silence rather than stale frames.
	if (Count < Request.Count && Request.Buffer)
		std::memset(static_cast<int16_t*>(Request.Buffer) + Count, 0, (Request.Count - Count) * sizeof(int16_t));
	return SND_TOOL_DATA;
}

int32_t CreateGrainPlayerTool(CTool** Holder, const SndFormat& Format, uint32_t Texture, float MaximumSpeed)
{
	CTool* Made = nullptr;
	if (SndCreateTool<CGrainPlayerTool>(&Made, Format) != 0)
		return -1;
	if (!static_cast<CGrainPlayerTool*>(Made)->Open(Texture, MaximumSpeed))
	{
		delete Made;
		return -1;
	}
	*Holder = Made;
	return 0;
}
