/*
 * Builds and drives the tool graph that makes contact sounds. OpenSynthVoice makes the fixed chain
 * once, group mixer to mixer to pitch to gain to fader, and the fader is what GetOutput hands out.
 * Excitation tools are made at their first start and stay connected, so later starts only move
 * their group mixer input to another material and trigger again. Each input number is -1 until its
 * connection is made, and the start and update methods rely on that. OpenSynthVoice has to succeed
 * before any excitation can start.
 */
#include "CSynthVoice.h"

#include "CDynamicPitchTool.h"
#include "CFaderTool.h"
#include "CGainTool.h"
#include "CGrainPlayerTool.h"
#include "CGroupMixerTool.h"
#include "CImpactBodyTool.h"
#include "CImpactPulseTool.h"
#include "CLowPassTool.h"
#include "CMixerTool.h"
#include "CVoiceChain.h"
#include "SndSynthTable.h"
#include "managers/CSoundManager.h"

#include "sound/SndMicro.h"
#include "sound/SndProjectData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{
float WordAsFloat(uint32_t Word)
{
	// Request words carry floats as raw bits, so 0x3F800000 reads as 1.0; a copy avoids the
	// aliasing rules that a pointer cast would break.
	float F;
	std::memcpy(&F, &Word, sizeof F);
	return F;
}

// The share of the maximum speed a contact reaches, at most 1; a speed that is
// no number counts as none.
double SpeedShare(float Speed, float MaximumSpeed)
{
	// With a maximum of zero, zero speed gives NaN and a positive speed gives infinity, which the
	// cap turns into 1.
	const double Share = static_cast<double>(Speed) / MaximumSpeed;
	if (std::isnan(Share))
		return 0.0;
	return std::min(Share, 1.0);
}

template <class T> bool Made(T*& Holder, int32_t (*Create)(CTool**, const SndFormat&), const SndFormat& Format)
{
	// A tool already made is kept, so calling this on each start is cheap and leaves its
	// connections valid.
	if (Holder)
		return true;
	CTool* Tool = nullptr;
	if (Create(&Tool, Format) != 0 || !Tool)
		return false;
	Holder = static_cast<T*>(Tool);
	return true;
}
} // namespace

CSynthVoice::~CSynthVoice() { ReleaseTools(); }

void CSynthVoice::ReleaseTools()
{
	// Consumers first, so that no tool is left pointing at a freed input.
	SndReleaseInto(m_pFader);
	SndReleaseInto(m_pGain);
	SndReleaseInto(m_pPitch);
	SndReleaseInto(m_pMixer);
	SndReleaseInto(m_pGroupMixer);
	SndReleaseInto(m_pLowPass);
	SndReleaseInto(m_pRolling);
	SndReleaseInto(m_pScraping);
	SndReleaseInto(m_pImpactBody);
	SndReleaseInto(m_pImpactPulse);
	// The numbers belong to the released tools; left in place, they would make a later start skip
	// connecting.
	m_lImpactInput = m_lBodyInput = m_lLowPassInput = m_lRollingOnLowPass = m_lRollingInput = m_lScrapingInput = -1;
	m_lGroupMixerInput = m_lMixerInput = m_lPitchInput = m_lGainInput = -1;
}

int32_t CSynthVoice::OpenSynthVoice()
{
	if (!m_pOwner || m_pOwner->Type != TYPE_SYNTH)
		return 0;
	const SndSynthArea& S = m_pOwner->Synth;
	m_SynthFormat = {SND_FORMAT_PCM_FRAMES, S.Bits, S.Channels, S.Rate};
	m_pMaterials = S.Materials;
	// The pitch tool takes the output's rate but the synth's channel count, so the rate changes
	// there and the channel count only at the gain.
	const SndFormat PitchFormat = {m_Format.FormatTag, m_Format.Bits, S.Channels, m_Format.Rate};
	// Evaluation stops at the first failure, so a connection is tried only when both its tools
	// exist; whatever was made by then is released below.
	const bool Ok = Made(m_pFader, CreateFaderTool, m_Format) && Made(m_pGain, CreateGainTool, m_Format) &&
		Made(m_pPitch, CreateDynamicPitchTool, PitchFormat) && Made(m_pMixer, CreateMixerTool, m_SynthFormat) &&
		Made(m_pGroupMixer, CreateGroupMixerTool, m_SynthFormat) &&
		(m_lGainInput = m_pFader->ConnectInput(m_pGain)) >= 0 &&
		(m_lPitchInput = m_pGain->ConnectInput(m_pPitch)) >= 0 && (m_lMixerInput = m_pPitch->ConnectInput(m_pMixer)) >= 0 &&
		(m_lGroupMixerInput = m_pMixer->ConnectInput(m_pGroupMixer)) >= 0;
	if (!Ok)
		ReleaseTools();
	return Ok;
}

const SndSynthMaterial* CSynthVoice::Material(uint32_t Key) const
{
	return SND_fn_pstFindSynthMaterial(m_pMaterials, static_cast<int32_t>(Key));
}

// The words are material key, texture id, a factor for the speed share and the contact speed, the
// last two as float bits. Every refusal comes before the triggers, so a failed start rings
// nothing.
int32_t CSynthVoice::StartImpact(const uint32_t* Words)
{
	if (!Words || !m_pGroupMixer || !m_pMixer)
		return 0;
	const SndSynthArea& S = m_pOwner->Synth;
	const SndSynthMaterial* M = Material(Words[0]);
	if (!M)
		return 0;
	const SndSoundTexture* Texture = SND_fn_pstFindSoundTexture(Words[1]);
	const double Period = static_cast<double>(Texture ? Texture->ImpactPeriod : 0.f) + S.ImpactPeriodOffset;
	// Written as a negation so that a NaN period is refused as well as zero and negative ones,
	// before the division below.
	if (!(Period > 0))
		return 0;
	if (!Made(m_pImpactPulse, CreateImpactPulseTool, m_SynthFormat) ||
		(S.ImpactBody && !Made(m_pImpactBody, CreateImpactBodyTool, m_SynthFormat)))
		return 0;
	if (m_lImpactInput < 0 && (m_lImpactInput = m_pGroupMixer->AddInput(m_pImpactPulse, M->Resonators)) < 0)
		return 0;
	if (m_pImpactBody && m_lBodyInput < 0 && (m_lBodyInput = m_pMixer->ConnectInput(m_pImpactBody)) < 0)
		return 0;
	// The input may date from an impact on another material, so it is moved on each start.
	m_pGroupMixer->MoveInput(m_lImpactInput, S.GroupFilterGain, M->Resonators);
	// Half the maximum speed with a factor of 0.5 gives the square root of 0.25, an amplitude of
	// 0.5.
	const double Amplitude = std::sqrt(SpeedShare(WordAsFloat(Words[3]), S.MaximumSpeed) * WordAsFloat(Words[2]));
	// A negative or undefined product rings nothing, rather than a level that no sample can hold.
	const float A = std::isfinite(Amplitude) ? static_cast<float>(Amplitude) : 0.f;
	const float Frequency = static_cast<float>(1.0 / Period);
	m_pImpactPulse->Trigger(A, Frequency);
	// ImpactBodyGain is in decibels: -20 scales the amplitude by 0.1.
	if (m_pImpactBody)
		m_pImpactBody->Trigger(A * std::pow(10.f, S.ImpactBodyGain / 20.f), S.NoiseDecay, Frequency, S.BodyOutputGain,
			M->Poles, M->PoleCount);
	return 1;
}

bool CSynthVoice::MakeContact(uint32_t Kind, uint32_t Texture, const SndSynthMaterial& M)
{
	const SndSynthArea& S = m_pOwner->Synth;
	CGrainPlayerTool*& Player = Kind == SND_EXCITATION_ROLLING ? m_pRolling : m_pScraping;
	if (!Player)
	{
		CTool* Tool = nullptr;
		if (CreateGrainPlayerTool(&Tool, m_SynthFormat, Texture, S.MaximumSpeed) != 0 || !Tool)
			return false;
		Player = static_cast<CGrainPlayerTool*>(Tool);
	}
	if (Kind == SND_EXCITATION_SCRAPING)
		return m_lScrapingInput >= 0 || (m_lScrapingInput = m_pGroupMixer->AddInput(m_pScraping, M.Resonators)) >= 0;
	if (!S.RollingFilter)
		return m_lRollingInput >= 0 || (m_lRollingInput = m_pGroupMixer->AddInput(m_pRolling, M.Resonators)) >= 0;
	// With a filter the player feeds the low-pass, and the low-pass alone enters the group mixer.
	if (!Made(m_pLowPass, CreateLowPassTool, m_SynthFormat))
		return false;
	if (m_lRollingOnLowPass < 0 && (m_lRollingOnLowPass = m_pLowPass->ConnectInput(m_pRolling)) < 0)
		return false;
	return m_lLowPassInput >= 0 || (m_lLowPassInput = m_pGroupMixer->AddInput(m_pLowPass, M.Resonators)) >= 0;
}

int32_t CSynthVoice::StartRolling(const uint32_t* Words)
{
	if (!Words || !m_pGroupMixer)
		return 0;
	const SndSynthMaterial* M = Material(Words[1]);
	if (!M || !MakeContact(SND_EXCITATION_ROLLING, Words[2], *M))
		return 0;
	// Rolling words have one extra word in front; from the second on they match the layout that
	// scraping uses.
	m_pRolling->Start(m_pOwner->Synth.RollingGain, Words + 1);
	return UpdateRolling(Words);
}

int32_t CSynthVoice::UpdateRolling(const uint32_t* Words)
{
	return Words ? UpdateContact(SND_EXCITATION_ROLLING, Words + 1) : 0;
}

int32_t CSynthVoice::StartScraping(const uint32_t* Words)
{
	if (!Words || !m_pGroupMixer)
		return 0;
	const SndSynthMaterial* M = Material(Words[0]);
	if (!M || !MakeContact(SND_EXCITATION_SCRAPING, Words[1], *M))
		return 0;
	m_pScraping->Start(m_pOwner->Synth.ScrapingGain, Words);
	return UpdateScraping(Words);
}

int32_t CSynthVoice::UpdateScraping(const uint32_t* Words) { return Words ? UpdateContact(SND_EXCITATION_SCRAPING, Words) : 0; }

// The player's words: material key, sound texture id, a word left unread, contact speed.
int32_t CSynthVoice::UpdateContact(uint32_t Kind, const uint32_t* PlayerWords)
{
	CGrainPlayerTool* Player = GetPlayer(Kind);
	const int32_t Input = GetContactInput(Kind);
	const SndSynthMaterial* M = Material(PlayerWords[0]);
	// An update for a contact never started ends here, since its player is null or its input is
	// -1.
	if (!Player || Input < 0 || !M)
		return 0;
	const SndSynthArea& S = m_pOwner->Synth;
	m_pGroupMixer->MoveInput(Input, S.GroupFilterGain, M->Resonators);
	if (Kind == SND_EXCITATION_ROLLING && m_pLowPass && m_lLowPassInput >= 0)
	{
		const double Share = SpeedShare(WordAsFloat(PlayerWords[3]), S.MaximumSpeed);
		// Linear between the two limits: from 200 to 5000, a share of 0.5 gives 2600.
		const double Cutoff = S.MinimumCutoff + (static_cast<double>(S.MaximumCutoff) - S.MinimumCutoff) * Share;
		m_pLowPass->SetCutoff(static_cast<float>(std::min(Cutoff, m_Format.Rate / 2.0)));
	}
	Player->Update(Kind == SND_EXCITATION_ROLLING ? S.RollingGain : S.ScrapingGain, PlayerWords);
	return 1;
}

CGrainPlayerTool* CSynthVoice::GetPlayer(uint32_t Kind) const
{
	return Kind == SND_EXCITATION_ROLLING ? m_pRolling : Kind == SND_EXCITATION_SCRAPING ? m_pScraping : nullptr;
}

int32_t CSynthVoice::GetContactInput(uint32_t Kind) const
{
	// With a filter, the group mixer knows the low-pass and not the player, so that number comes
	// first.
	if (Kind == SND_EXCITATION_ROLLING)
		return m_lLowPassInput >= 0 ? m_lLowPassInput : m_lRollingInput;
	return Kind == SND_EXCITATION_SCRAPING ? m_lScrapingInput : m_lImpactInput;
}

void CSynthVoice::StopExcitation(uint32_t Kind)
{
	if (Kind == SND_EXCITATION_IMPACT)
	{
		if (m_pImpactPulse)
			m_pImpactPulse->Stop();
		if (m_pImpactBody)
			m_pImpactBody->Stop();
	}
	else if (CGrainPlayerTool* Player = GetPlayer(Kind))
		Player->Stop();
}

SndReal CSynthVoice::GetExcitationPosition(uint32_t Kind)
{
	CTool* Tool = Kind == SND_EXCITATION_IMPACT ? static_cast<CTool*>(m_pImpactPulse) : GetPlayer(Kind);
	return Tool ? Tool->GetPosition() : SND_C_REAL_UNKNOWN;
}

int32_t CSynthVoice::IsExcitationPlaying(uint32_t Kind)
{
	if (Kind == SND_EXCITATION_IMPACT)
		return m_pImpactPulse && m_pImpactBody && !m_pImpactPulse->IsFinished() && !m_pImpactBody->IsFinished();
	CGrainPlayerTool* Player = GetPlayer(Kind);
	return Player && !Player->IsFinished();
}

void CSynthVoice::RefreshFilters(uint32_t ResourceId)
{
	if (!m_pOwner || m_pOwner->EditorId != ResourceId)
		return;
	if (m_pGroupMixer)
		m_pGroupMixer->RecomputeFilters();
	if (m_pLowPass)
		m_pLowPass->Recompute();
}

int32_t CSynthVoice::IsFinished()
{
	// The resonators can ring on after their excitations end, so the group mixer is asked too.
	// Once all are silent the voice is finished whatever the fader says; otherwise the fader
	// decides.
	bool Silent = !m_pGroupMixer || m_pGroupMixer->IsFinished();
	for (CTool* Tool : {static_cast<CTool*>(m_pImpactPulse), static_cast<CTool*>(m_pImpactBody),
			 static_cast<CTool*>(m_pRolling), static_cast<CTool*>(m_pScraping)})
		Silent = Silent && (!Tool || Tool->IsFinished());
	if (Silent)
		return 1;
	return m_pFader ? m_pFader->IsFinished() : 1;
}

void CSynthVoice::SetParams(const SndParameters& Params)
{
	SND_fn_vBestConvertionForSndParToPrivSndPar(&Params, &m_Private, SND_fn_rGetSoundManager().GetConversionMode(),
		m_pOwner);
	// The resource's volume goes into a copy, so m_Private keeps the converted values alone. The
	// sum is made in 64 bits, since two 32-bit volumes can overflow before the clamp.
	SndPrivParameters P = m_Private;
	const int64_t Volume = static_cast<int64_t>(m_pOwner ? m_pOwner->Volume : 0) + P.Volume;
	P.Volume = Volume < SND_C_MIN_VOLUME ? SND_C_MIN_VOLUME : Volume > INT32_MAX ? INT32_MAX : static_cast<SndReal>(Volume);
	if (m_pGain)
	{
		SndReal Left = 0, Right = 0;
		SndVoiceGains(P, m_Format.Channels, m_lSurroundAngle, Left, Right);
		m_pGain->SetGains(Left, Right);
	}
	if (m_pPitch)
		static_cast<CDynamicPitchTool*>(m_pPitch)->SetPitch(P.Pitch);
}

void CSynthVoice::Pause()
{
	// Tools made on demand may still be null. The impact body and the players are handled apart
	// because they pause through PauseAll; Resume has to cover the same set, or a tool would stay
	// paused.
	for (CTool* T : {static_cast<CTool*>(m_pFader), static_cast<CTool*>(m_pGain), m_pPitch, m_pMixer,
			 static_cast<CTool*>(m_pGroupMixer), static_cast<CTool*>(m_pLowPass), static_cast<CTool*>(m_pImpactPulse)})
		if (T)
			T->Pause();
	if (m_pImpactBody)
		m_pImpactBody->PauseAll();
	for (CGrainPlayerTool* Player : {m_pRolling, m_pScraping})
		if (Player)
			Player->PauseAll();
}

void CSynthVoice::Resume()
{
	for (CTool* T : {static_cast<CTool*>(m_pFader), static_cast<CTool*>(m_pGain), m_pPitch, m_pMixer,
			 static_cast<CTool*>(m_pGroupMixer), static_cast<CTool*>(m_pLowPass), static_cast<CTool*>(m_pImpactPulse)})
		if (T)
			T->Resume();
	if (m_pImpactBody)
		m_pImpactBody->ResumeAll();
	for (CGrainPlayerTool* Player : {m_pRolling, m_pScraping})
		if (Player)
			Player->ResumeAll();
}

void CSynthVoice::Fade(SndReal Duration, int32_t Curve, SndReal Target, SndFadeCallback, void*)
{
	if (m_pFader)
		m_pFader->StartFade(Duration, Curve, Target);
}

void CSynthVoice::SetFadeLevel(SndReal Level)
{
	if (m_pFader)
		m_pFader->SetLevel(Level);
}

void CSynthVoice::GetGains(SndReal& Left, SndReal& Right)
{
	if (!m_pGain)
	{
		Left = Right = SND_C_REAL_ONE;
		return;
	}
	m_pGain->GetEffectiveGains(Left, Right);
}

CTool* CSynthVoice::GetOutput() { return m_pFader; }

void CSynthVoice::GetFadeState(SndFadeState& Out)
{
	Out = {};
	if (m_pFader)
		m_pFader->GetFadeState(Out);
}

void CSynthVoice::SetFadeState(const SndFadeState& State)
{
	if (m_pFader)
		m_pFader->SetFadeState(State);
}

int32_t CreateSynthVoice(CVoice** Holder, const SndFormat& Output, SndResource* Resource, const SndParameters* Params)
{
	if (!Holder || !Resource || Resource->Type != TYPE_SYNTH)
		return -1;
	CSynthVoice* Voice = new CSynthVoice;
	if (!Voice)
		return -1;
	Voice->m_pOwner = Resource;
	// OpenSynthVoice reads the owner and the format, so both are set before it; on failure the
	// destructor releases the tools.
	if (!Voice->SetFormat(Output) || !Voice->OpenSynthVoice())
	{
		delete Voice;
		return -1;
	}
	// Gains and pitch go straight into the tools, so they can be set only once these exist.
	if (Params)
		Voice->SetParams(*Params);
	*Holder = Voice;
	return 0;
}

void ReleaseSynthVoice(CVoice** Holder)
{
	if (!Holder || !*Holder)
		return;
	delete *Holder;
	*Holder = nullptr;
}
