/*
 * Runs a sample resource as a source tool feeding a voice chain, and moves on to a following
 * resource without building a new voice. OpenSampleVoice creates whichever of the two is absent
 * and connects them; SwitchResource detaches the source, reopens it for the new resource and goes
 * through OpenSampleVoice again. Playback controls are forwarded to the chain and, without one, do
 * nothing or return neutral values.
 */
#include "CSampleVoice.h"

#include "TDecoder.h"
#include "managers/CSoundManager.h"
#include "sound/SndCore.h"
#include "sound/SndMicro.h"

#include <cstdio>

SndFormat SndSampleSourceFormat(const SndResource* Resource)
{
	return {SND_FORMAT_PCM_FRAMES, 16, Resource->Sample.Channels, Resource->Sample.Rate};
}

CSampleVoice::~CSampleVoice() { ReleaseAll(); }

void CSampleVoice::ReleaseAll()
{
	SndReleaseInto(m_pSource);
	SndReleaseInto(m_pNextSource);
	ReleaseVoiceChain(&m_pChain);
	m_lChainInput = -1;
}

void CSampleVoice::Pause()
{
	if (m_pSource)
		m_pSource->Pause();
	if (m_pChain)
		m_pChain->Pause();
}

void CSampleVoice::Resume()
{
	if (m_pSource)
		m_pSource->Resume();
	if (m_pChain)
		m_pChain->Resume();
}

void CSampleVoice::SetPosition(SndReal Seconds)
{
	if (m_pChain)
		m_pChain->SetPosition(Seconds);
}

void CSampleVoice::Fade(SndReal Duration, int32_t Curve, SndReal Target, SndFadeCallback, void*)
{
	if (m_pChain)
		m_pChain->Fade(Duration, Curve, Target);
}

void CSampleVoice::SetFadeLevel(SndReal Level)
{
	if (m_pChain)
		m_pChain->SetFadeLevel(Level);
}

SndReal CSampleVoice::GetPosition() { return m_pChain ? m_pChain->GetPosition() : SND_C_REAL_UNKNOWN; }

void CSampleVoice::GetGains(SndReal& Left, SndReal& Right)
{
	if (m_pChain)
		m_pChain->GetGains(Left, Right);
	else
		Left = Right = SND_C_REAL_ONE;
}

CTool* CSampleVoice::GetOutput() { return m_pChain ? m_pChain->GetOutput() : nullptr; }

void CSampleVoice::GetFadeState(SndFadeState& Out)
{
	if (m_pChain)
		m_pChain->GetFadeState(Out);
	else
		Out = {};
}

void CSampleVoice::SetFadeState(const SndFadeState& State)
{
	if (m_pChain)
		m_pChain->SetFadeState(State);
}

void CSampleVoice::SetParams(const SndParameters& Params)
{
	SndPrivParameters Private = {};
	SND_fn_vBestConvertionForSndParToPrivSndPar(&Params, &Private, SND_fn_rGetSoundManager().GetConversionMode(), m_pOwner);
	if (m_Source.IsFile && Private.Pitch > SND_C_REAL_ONE)
	{
		char Text[160];
		std::snprintf(Text, sizeof Text,
			"Pitch factor cannot be greater than 1.0 for streamed resource 0x%x.\nPitch ratio will be clamp to 1.0)",
			m_pOwner ? m_pOwner->EditorId : 0u);
		SND_fn_vDisplayErrorEx(SND_ERR_DYNAMIC_PARAMS, Text, 0);
		Private.Pitch = SND_C_REAL_ONE;
	}
	// The sum is taken in 64 bits so that two extreme volumes reach the clamp instead of
	// overflowing: -2000000000 twice gives -4000000000, which becomes SND_C_MIN_VOLUME.
	const int64_t Volume = static_cast<int64_t>(Private.Volume) + (m_pOwner ? m_pOwner->Volume : 0);
	Private.Volume = Volume < SND_C_MIN_VOLUME ? SND_C_MIN_VOLUME : Volume > INT32_MAX ? INT32_MAX : static_cast<SndReal>(Volume);
	if (m_pChain)
		m_pChain->SetChainParams(Private);
}

int32_t CSampleVoice::OpenSampleVoice()
{
	bool Ok = m_pOwner != nullptr;
	// m_pOwner, m_Source and m_Format must be set by now. An existing source is kept, which is how
	// one prepared by SwitchResource gets connected.
	if (Ok && !m_pSource)
		Ok = CreateSourceTool(&m_pSource, m_Source, m_pOwner) == 0;
	if (Ok)
	{
		const SndFormat Source = SndSampleSourceFormat(m_pOwner);
		const uint32_t Decoder = static_cast<uint32_t>(SndDecoderTypeOf(m_pOwner->Sample.DataFormat));
		// The success values differ: InitVoiceChain returns nonzero, CreateVoiceChain returns 0.
		Ok = m_pChain ? m_pChain->InitVoiceChain(Source, m_Format, Decoder, m_pOwner) != 0
					  : CreateVoiceChain(&m_pChain, Source, m_Format, Decoder, m_pOwner) == 0;
	}
	if (Ok)
	{
		m_lChainInput = m_pChain->ConnectSource(m_pSource);
		// The source has to land on input 0; any other result undoes the whole opening.
		Ok = m_lChainInput == 0;
	}
	if (!Ok)
	{
		SndReleaseInto(m_pSource);
		ReleaseVoiceChain(&m_pChain);
		m_lChainInput = -1;
		return 0;
	}
	return 1;
}

int32_t CSampleVoice::QueueSegment(const SndSourceDescriptor& Descriptor, SndResource* Resource)
{
	return SndQueueSegment(m_pSource, m_pNextSource, m_Source, Descriptor, Resource);
}

int32_t CSampleVoice::SwitchResource(const SndSourceDescriptor& Descriptor, SndResource* Resource)
{
	bool Ok = Resource != nullptr;
	// The chain must let go of the current source before that source is released or reopened
	// below.
	if (Ok && m_pChain && m_lChainInput >= 0)
		Ok = m_pChain->DisconnectSource(m_lChainInput) != 0;
	m_lChainInput = -1;
	// A queued source replaces the current one, and clearing m_pNextSource leaves it a single
	// owner. With nothing queued, the current source is reopened.
	if (Ok && m_pNextSource)
	{
		SndReleaseInto(m_pSource);
		m_pSource = m_pNextSource;
		m_pNextSource = nullptr;
	}
	if (Ok)
		Ok = m_pSource && m_pSource->OpenOwned(Descriptor, Resource) != 0;
	if (Ok && m_pChain)
		Ok = m_pChain->ResetVoiceChain(SndSampleSourceFormat(Resource), m_Format,
				 static_cast<uint32_t>(SndDecoderTypeOf(Resource->Sample.DataFormat)), Resource) != 0;
	if (Ok)
	{
		// Committed only once source and chain have accepted the resource, and before
		// OpenSampleVoice, which reads both members.
		m_pOwner = Resource;
		m_Source = Descriptor;
		Ok = OpenSampleVoice() != 0;
	}
	if (!Ok)
	{
		// Any failure, a null resource included, empties the voice, so GetOutput returns null
		// afterwards and the previous resource does not resume.
		ReleaseAll();
		return 0;
	}
	return 1;
}
