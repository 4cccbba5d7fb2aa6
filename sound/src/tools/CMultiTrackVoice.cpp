/*
 * Builds and runs the tool graph that plays all tracks of one resource in step.
 * BuildMultiTrackVoice creates the tools that do not exist yet and connects them from the source
 * towards the final fader, keeping each connection's id. SwitchResource uses those ids to take the
 * graph apart, points the same tools at another resource and builds again, so the build has to
 * work on fresh and on reused tools. A failed open or switch releases everything, which is why the
 * playing methods test their pointers first.
 */
#include "CMultiTrackVoice.h"

#include "CDynamicPitchTool.h"
#include "CFaderTool.h"
#include "CGainTool.h"
#include "CMixerTool.h"
#include "CSourceTool.h"
#include "CVoiceChain.h"
#include "managers/CSoundManager.h"

#include "sound/SndCore.h"
#include "sound/SndMath.h"
#include "sound/SndMicro.h"
#include "sound/SndProjectTables.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace
{
// What the voice plays with until parameters are given: pitch factor one, volume 0 and a pan of
// 64, the value SetVoiceGains also sets to leave a stereo image alone.
constexpr SndPrivParameters MultiTrackStart = {SND_C_REAL_ONE, 0, SND_C_MODE_PAN, 64, 0, 0};

// The upper limit matters as much as the null checks: the voice's per-track arrays have a fixed
// size and are indexed by track without another test.
bool UsableTracks(const SndResource* R)
{
	return R && R->Type == TYPE_MULTITRACK && R->Multitrack.Tracks && R->Multitrack.TrackCount >= 2 &&
		R->Multitrack.TrackCount <= SND_C_MULTITRACK_MAX_TRACKS;
}

// An unchecked cast, valid only because each use follows the factory that makes exactly this type.
template <class T> T* MadeAs(CTool* Tool) { return static_cast<T*>(Tool); }
} // namespace

int32_t CreateMultiTrackVoice(CVoice** Holder, const SndSourceDescriptor* Descriptor, const SndFormat& Format,
	SndResource* Resource, const SndParameters* Params)
{
	if (!Holder || !Descriptor || !UsableTracks(Resource))
		return -1;
	CMultiTrackVoice* V = new CMultiTrackVoice;
	if (!V)
		return -1;
	// The source, format and resource must be in place before the open, which reads m_Source,
	// m_Format, the track count and the highest rate while it builds.
	V->m_Source = *Descriptor;
	if (!V->SetFormat(Format) || !V->TakeResource(Resource) || !V->OpenMultiTrackVoice(Params))
	{
		delete V;
		return -1;
	}
	*Holder = V;
	return 0;
}

CMultiTrackVoice::~CMultiTrackVoice() { ReleaseAll(); }

bool CMultiTrackVoice::TakeResource(SndResource* Resource)
{
	if (!UsableTracks(Resource))
		return false;
	m_pOwner = Resource;
	m_ulChannel = Resource->Multitrack.Channel;
	// All tracks are brought to the fastest track's rate before mixing: tracks at 22050 and 44100
	// are both mixed at 44100.
	m_ulHighestRate = 0;
	for (uint32_t i = 0; i < Resource->Multitrack.TrackCount; ++i)
		m_ulHighestRate = std::max(m_ulHighestRate, Resource->Multitrack.Tracks[i].Rate);
	SizeTracks(Resource->Multitrack.TrackCount);
	return true;
}

// Only tracks beyond the current count are marked as new. Going from 3 to 5 tracks marks 3 and 4,
// so tracks 0 to 2 keep the fader levels they have reached.
void CMultiTrackVoice::SizeTracks(uint32_t Tracks)
{
	// Tracks past the new count keep their chains, to be released with the voice.
	for (uint32_t i = m_ulTracks; i < Tracks; ++i)
	{
		m_bLevelPending[i] = true;
		m_lMixerInputs[i] = m_lChannelFaderInputs[i] = m_lChainInputs[i] = -1;
	}
	m_ulTracks = Tracks;
}

int32_t CMultiTrackVoice::OpenMultiTrackVoice(const SndParameters* Params)
{
	m_Private = MultiTrackStart;
	if (!BuildMultiTrackVoice())
	{
		ReleaseAll();
		return 0;
	}
	if (Params)
	{
		SND_fn_vBestConvertionForSndParToPrivSndPar(Params, &m_Private, SND_fn_rGetSoundManager().GetConversionMode(),
			m_pOwner);
		if (m_Private.Pitch > SND_C_REAL_ONE)
		{
			SND_fn_vDisplayErrorEx(SND_ERR_DYNAMIC_PARAMS,
				"Pitch factor cannot be greater than 1.0 for MultiTrack resources.\nPitch ratio will be clamp to 1.0)", 0);
			m_Private.Pitch = SND_C_REAL_ONE;
		}
	}
	SetFadeLevel(0);
	return 1;
}

// Returns 0 at the first step that fails and leaves the graph half connected; both callers then
// run ReleaseAll. Inputs are set up before the tools that take them, because a tool such as the
// mixer reads its input's format when connecting.
int32_t CMultiTrackVoice::BuildMultiTrackVoice()
{
	const SndMultitrackArea& M = m_pOwner->Multitrack;
	if (!m_pSource && CreateSourceTool(&m_pSource, m_Source, m_pOwner) != 0)
		return 0;
	if (!m_pReader && !(m_pReader = CMultitrackReader::Create(m_ulTracks)))
		return 0;
	m_pReader->m_pOwner = m_pOwner;
	if ((m_lReaderInput = m_pReader->ConnectInput(m_pSource)) < 0)
		return 0;
	// The mixer refuses inputs whose tag, bits or rate differ from its own and fails on another
	// channel count, so all chains are asked for one common output format.
	const SndFormat TrackOut = {SND_FORMAT_PCM_FRAMES, m_Format.Bits, m_Format.Channels, m_ulHighestRate};
	for (uint32_t i = 0; i < m_ulTracks; ++i)
	{
		const SndMultitrackTrack& T = M.Tracks[i];
		const SndFormat Source = {SND_FORMAT_PCM_FRAMES, T.Bits, T.Channels, T.Rate};
		// The two calls signal success in opposite ways: initialising an existing chain gives
		// non-zero, creating one gives 0.
		const bool Made = m_pChains[i] ? m_pChains[i]->InitVoiceChain(Source, TrackOut, T.DecoderType, m_pOwner) != 0
									   : CreateVoiceChain(&m_pChains[i], Source, TrackOut, T.DecoderType, m_pOwner) == 0;
		if (!Made || (m_lChainInputs[i] = m_pChains[i]->ConnectSource(m_pReader)) != 0)
			return 0;
	}
	for (uint32_t i = 0; i < m_ulTracks; ++i)
	{
		CTool* ChainOut = m_pChains[i]->GetOutput();
		SndFormat F;
		ChainOut->GetFormat(F);
		F.FormatTag = SND_FORMAT_PCM_FRAMES;
		if (m_pChannelFaders[i])
		{
			if (!m_pChannelFaders[i]->SetFormat(F))
				return 0;
		}
		else
		{
			CTool* Made = nullptr;
			if (CreateFaderTool(&Made, F) != 0)
				return 0;
			m_pChannelFaders[i] = MadeAs<CFaderTool>(Made);
		}
		m_pChannelFaders[i]->m_pOwner = m_pOwner;
		if ((m_lChannelFaderInputs[i] = m_pChannelFaders[i]->ConnectInput(ChainOut)) != 0)
			return 0;
	}
	const SndFormat MixFormat = {m_Format.FormatTag, m_Format.Bits, m_Format.Channels, m_ulHighestRate};
	// Here too SetFormat succeeds with non-zero and the factory with 0, hence the differing tests.
	if (m_pMixer ? !m_pMixer->SetFormat(MixFormat) : CreateMixerTool(&m_pMixer, MixFormat) != 0)
		return 0;
	m_pMixer->m_pOwner = m_pOwner;
	// Mixer ids count up from 1, unlike the chain and fader connections that must give 0, so only
	// a negative id is a failure.
	for (uint32_t i = 0; i < m_ulTracks; ++i)
		if ((m_lMixerInputs[i] = m_pMixer->ConnectInput(m_pChannelFaders[i])) < 0)
			return 0;
	if (!m_pPitch && CreateDynamicPitchTool(&m_pPitch, m_Format) != 0)
		return 0;
	if ((m_lPitchInput = m_pPitch->ConnectInput(m_pMixer)) < 0)
		return 0;
	if (!m_pGain)
	{
		CTool* Made = nullptr;
		if (CreateGainTool(&Made, m_Format) != 0)
			return 0;
		m_pGain = MadeAs<CGainTool>(Made);
	}
	if ((m_lGainInput = m_pGain->ConnectInput(m_pPitch)) < 0)
		return 0;
	if (!m_pFader)
	{
		CTool* Made = nullptr;
		if (CreateFaderTool(&Made, m_Format) != 0)
			return 0;
		m_pFader = MadeAs<CFaderTool>(Made);
	}
	if ((m_lFaderInput = m_pFader->ConnectInput(m_pGain)) < 0)
		return 0;
	for (CTool* T : {static_cast<CTool*>(m_pPitch), static_cast<CTool*>(m_pGain), static_cast<CTool*>(m_pFader)})
		T->m_pOwner = m_pOwner;
	// The reader knows a track only by the tool that calls it. It refuses a track that already has
	// a caller, so a switch has to unregister the old decoders first.
	for (uint32_t i = 0; i < m_ulTracks; ++i)
		if (!m_pReader->RegisterReader(m_pChains[i]->GetDecoder(), i))
			return 0;
	SetVoiceGains();
	const SndChannelTable* Table = SND_fn_pGetMTTChannel(m_ulChannel);
	const SndReal* Levels = Table ? Table->Levels : nullptr;
	const uint32_t LevelCount = Table ? Table->Count : 0;
	for (uint32_t i = 0; i < m_ulTracks; ++i)
	{
		// Starting levels go to new tracks only. A table of two levels with three tracks gives the
		// third level 0, as does a missing table. The track's level sits in the chain's own output
		// fader and the channel fader starts at 0, so the two can be faded apart.
		if (m_bLevelPending[i])
		{
			static_cast<CFaderTool*>(m_pChains[i]->GetOutput())->SetLevel(Levels && i < LevelCount ? Levels[i] : 0);
			m_pChannelFaders[i]->SetLevel(0);
		}
		m_pChains[i]->SetChainParams({SND_C_REAL_ONE, M.Tracks[i].Volume, SND_C_MODE_PAN, 64, 0, 0});
		m_bLevelPending[i] = false;
	}
	return 1;
}

void CMultiTrackVoice::SetVoiceGains()
{
	if (!m_pGain)
		return;
	SndPrivParameters P = m_Private;
	// Added in 64 bits because two 32-bit volumes can pass the limit: 2147483000 + 1000 is held at
	// 2147483647 instead of wrapping to a negative value.
	const int64_t Volume = static_cast<int64_t>(m_pOwner ? m_pOwner->Volume : 0) + m_Private.Volume;
	P.Volume = Volume < SND_C_MIN_VOLUME ? SND_C_MIN_VOLUME : Volume > INT32_MAX ? INT32_MAX : static_cast<SndReal>(Volume);
	uint32_t Channels = 0;
	// One stereo track is enough to fix the pan for the whole voice, since the gain tool works on
	// the finished mix.
	for (uint32_t i = 0; m_pOwner && i < m_ulTracks; ++i)
		Channels = std::max(Channels, m_pOwner->Multitrack.Tracks[i].Channels);
	// A multitrack of stereo tracks keeps its own image.
	if (Channels >= 2)
		P.Pan = 64;
	SndReal Left = 0, Right = 0;
	SndVoiceGains(P, m_Format.Channels, m_lSurroundAngle, Left, Right);
	m_pGain->SetGains(Left, Right);
}

void CMultiTrackVoice::SetParams(const SndParameters& Params)
{
	SND_fn_vBestConvertionForSndParToPrivSndPar(&Params, &m_Private, SND_fn_rGetSoundManager().GetConversionMode(),
		m_pOwner);
	if (m_Private.Pitch > SND_C_REAL_ONE)
	{
		SND_fn_vDisplayErrorEx(SND_ERR_DYNAMIC_PARAMS,
			"Pitch factor cannot be greater than 1.0 for MultiTrack resources.\nPitch ratio will be clamp to 1.0)", 0);
		m_Private.Pitch = SND_C_REAL_ONE;
	}
	if (m_pPitch)
		static_cast<CDynamicPitchTool*>(m_pPitch)->SetPitch(m_Private.Pitch);
	SetVoiceGains();
}

// Releases each tool before the one it reads from, ending with the sources. After a failed open
// this runs a second time from the destructor, with the track count already 0.
void CMultiTrackVoice::ReleaseAll()
{
	const uint32_t Tracks = m_ulTracks;
	// Done first, while the chains still exist to name their decoders.
	if (m_pReader)
		for (uint32_t i = 0; i < Tracks; ++i)
			if (m_pChains[i])
				m_pReader->UnregisterReader(m_pChains[i]->GetDecoder());
	SndReleaseInto(m_pFader);
	SndReleaseInto(m_pGain);
	SndReleaseInto(m_pPitch);
	SndReleaseInto(m_pMixer);
	// Runs over the whole array rather than m_ulTracks, because a switch to fewer tracks leaves
	// chains and faders in the higher slots.
	for (uint32_t i = 0; i < SND_C_MULTITRACK_MAX_TRACKS; ++i)
	{
		SndReleaseInto(m_pChannelFaders[i]);
		ReleaseVoiceChain(&m_pChains[i]);
	}
	SndReleaseInto(m_pReader);
	SndReleaseInto(m_pNextSource);
	SndReleaseInto(m_pSource);
	m_ulTracks = 0;
}

// A source tool left in m_pNextSource is the one SwitchResource takes over in place of m_pSource.
int32_t CMultiTrackVoice::QueueSegment(const SndSourceDescriptor& Descriptor, SndResource* Resource)
{
	return SndQueueSegment(m_pSource, m_pNextSource, m_Source, Descriptor, Resource);
}

// Returns 1, or 0 with all tools released, so a failed switch also ends the sound that was
// playing. Disconnecting and unregistering run over the old track count and must come before
// TakeResource changes it.
int32_t CMultiTrackVoice::SwitchResource(const SndSourceDescriptor& Descriptor, SndResource* Resource)
{
	bool Ok = UsableTracks(Resource) && m_pReader && m_pMixer && m_pPitch && m_pGain && m_pFader;
	if (Ok)
	{
		Ok = m_pReader->DisconnectInput(m_lReaderInput) != 0;
		for (uint32_t i = 0; Ok && i < m_ulTracks; ++i)
			Ok = m_pChains[i] && m_pChains[i]->DisconnectSource(m_lChainInputs[i]) != 0 &&
				m_pChannelFaders[i] && m_pChannelFaders[i]->DisconnectInput(m_lChannelFaderInputs[i]) != 0 &&
				m_pMixer->DisconnectInput(m_lMixerInputs[i]) != 0;
		Ok = Ok && m_pPitch->DisconnectInput(m_lPitchInput) != 0 && m_pGain->DisconnectInput(m_lGainInput) != 0 &&
			m_pFader->DisconnectInput(m_lFaderInput) != 0;
	}
	if (Ok)
	{
		m_lReaderInput = m_lPitchInput = m_lGainInput = m_lFaderInput = -1;
		for (uint32_t i = 0; i < m_ulTracks; ++i)
			m_lMixerInputs[i] = m_lChannelFaderInputs[i] = m_lChainInputs[i] = -1;
		for (CTool* T : {static_cast<CTool*>(m_pReader), m_pMixer, m_pPitch, static_cast<CTool*>(m_pGain),
				 static_cast<CTool*>(m_pFader)})
		{
			T->ResetState();
			T->m_pOwner = Resource;
		}
		for (uint32_t i = 0; i < m_ulTracks; ++i)
			m_pReader->UnregisterReader(m_pChains[i]->GetDecoder());
		// A queued source replaces the current one; without it the current source tool is opened
		// again on the new descriptor.
		if (m_pNextSource)
		{
			SndReleaseInto(m_pSource);
			m_pSource = m_pNextSource;
			m_pNextSource = nullptr;
		}
		Ok = m_pSource && m_pSource->OpenOwned(Descriptor, Resource) != 0 &&
			m_pReader->SetTrackCount(Resource->Multitrack.TrackCount) && TakeResource(Resource);
	}
	if (Ok)
	{
		m_Source = Descriptor;
		const SndFormat TrackOut = {SND_FORMAT_PCM_FRAMES, m_Format.Bits, m_Format.Channels, m_ulHighestRate};
		for (uint32_t i = 0; Ok && i < m_ulTracks; ++i)
		{
			// A switch from 2 to 4 tracks has no chains 2 and 3 yet; the build below creates them.
			if (!m_pChains[i])
				continue;
			const SndMultitrackTrack& T = Resource->Multitrack.Tracks[i];
			Ok = m_pChains[i]->ResetVoiceChain({SND_FORMAT_PCM_FRAMES, T.Bits, T.Channels, T.Rate}, TrackOut,
					 T.DecoderType, Resource) != 0;
			if (Ok && m_pChannelFaders[i])
				m_pChannelFaders[i]->ResetState();
		}
		Ok = Ok && BuildMultiTrackVoice() != 0;
	}
	if (!Ok)
	{
		ReleaseAll();
		return 0;
	}
	return 1;
}

void CMultiTrackVoice::Pause()
{
	if (m_pSource)
		m_pSource->Pause();
	if (m_pReader)
		m_pReader->Pause();
	for (uint32_t i = 0; i < m_ulTracks; ++i)
	{
		if (m_pChains[i])
			m_pChains[i]->Pause();
		if (m_pChannelFaders[i])
			m_pChannelFaders[i]->Pause();
	}
	for (CTool* T : {m_pMixer, m_pPitch, static_cast<CTool*>(m_pGain), static_cast<CTool*>(m_pFader)})
		if (T)
			T->Pause();
}

// Covers the same tools as Pause. One left out would stay paused and hold up those that read from
// it.
void CMultiTrackVoice::Resume()
{
	if (m_pSource)
		m_pSource->Resume();
	if (m_pReader)
		m_pReader->Resume();
	for (uint32_t i = 0; i < m_ulTracks; ++i)
	{
		if (m_pChains[i])
			m_pChains[i]->Resume();
		if (m_pChannelFaders[i])
			m_pChannelFaders[i]->Resume();
	}
	for (CTool* T : {m_pMixer, m_pPitch, static_cast<CTool*>(m_pGain), static_cast<CTool*>(m_pFader)})
		if (T)
			T->Resume();
}

// Acts on the last fader alone, so track and channel levels are untouched and still apply
// underneath.
void CMultiTrackVoice::Fade(SndReal Duration, int32_t Curve, SndReal Target, SndFadeCallback, void*)
{
	if (m_pFader)
		m_pFader->StartFade(Duration, Curve, Target);
}

void CMultiTrackVoice::SetFadeLevel(SndReal Level)
{
	if (m_pFader)
		m_pFader->SetLevel(Level);
}

// The first track stands for the whole voice.
SndReal CMultiTrackVoice::GetPosition()
{
	return m_ulTracks && m_pChains[0] ? m_pChains[0]->GetPosition() : SND_C_REAL_UNKNOWN;
}

// Averages the tracks' gains and multiplies by the voice's own. Track gains of 1.0 and 0.5 average
// 0.75, and a voice gain of 0.5 makes 0.375. A missing chain or gain tool gives 0 on both sides.
void CMultiTrackVoice::GetGains(SndReal& Left, SndReal& Right)
{
	Left = Right = 0;
	if (!m_ulTracks)
		return;
	int64_t SumL = 0, SumR = 0;
	for (uint32_t i = 0; i < m_ulTracks; ++i)
	{
		if (!m_pChains[i])
			return;
		SndReal L = 0, R = 0;
		m_pChains[i]->GetGains(L, R);
		SumL += L;
		SumR += R;
	}
	SndReal VoiceL = 0, VoiceR = 0;
	if (m_pGain)
		m_pGain->GetGains(VoiceL, VoiceR);
	Left = SND_fn_rMulRealRealSnd(static_cast<SndReal>(SumL / m_ulTracks), VoiceL);
	Right = SND_fn_rMulRealRealSnd(static_cast<SndReal>(SumR / m_ulTracks), VoiceR);
}

CTool* CMultiTrackVoice::GetOutput() { return m_pFader; }

// Fades the chain's own output fader, and only if the channel is the one this resource belongs to.
// Target comes first here but last in StartFade; both are SndReal, so the compiler would not
// notice a swap.
void CMultiTrackVoice::FadeTrack(SndReal Target, SndReal Duration, int32_t Curve, int32_t Track, int32_t Channel)
{
	if (Track < 0 || static_cast<uint32_t>(Track) >= m_ulTracks || !m_pChains[Track] ||
		static_cast<uint32_t>(Channel) != m_ulChannel)
		return;
	static_cast<CFaderTool*>(m_pChains[Track]->GetOutput())->StartFade(Duration, Curve, Target);
}

// Works on the separate channel fader, so it can run together with a FadeTrack on the same track
// without either replacing the other.
void CMultiTrackVoice::FadeTrackChannel(SndReal Target, SndReal Duration, int32_t Curve, int32_t Track,
	int32_t Channel)
{
	if (Track < 0 || static_cast<uint32_t>(Track) >= m_ulTracks || !m_pChains[Track] || !m_pChannelFaders[Track] ||
		static_cast<uint32_t>(Channel) != m_ulChannel)
		return;
	m_pChannelFaders[Track]->StartFade(Duration, Curve, Target);
}

// Cleared first, so a voice without a fader reports an empty state. Fades of single tracks are not
// part of it.
void CMultiTrackVoice::GetFadeState(SndFadeState& Out)
{
	Out = {};
	if (m_pFader)
		m_pFader->GetFadeState(Out);
}

void CMultiTrackVoice::SetFadeState(const SndFadeState& State)
{
	if (m_pFader)
		m_pFader->SetFadeState(State);
}
