/*
 * Plays themes, which are lists of parts, on channels that each hold one voice. Parts are given
 * one ahead: when a part nears its end, PartEnded asks Decide for the next and hands it to the
 * voice, and when a part has been heard, OnPartHeard moves positions and undoes fades. So
 * m_pCurrent and m_pCurrentPart describe what was handed over last, while the front of m_Queued is
 * what sounds. Playing, stopping, the frame step and both callbacks take one named lock. The
 * manager's Frame has to be called regularly to start pending fades and remove silent channels.
 */
#include "CThemeManager.h"

#include "CMultitrackReader.h"
#include "CTransitionVoice.h"
#include "CVoice.h"
#include "CSoundManager.h"

#include "sound/SndCore.h"
#include "sound/SndLocks.h"
#include "sound/SndPlay.h"

#include <algorithm>

void CThemeChannel::InstallCallbacks()
{
	// Without these no channel would learn that a part is ending. They hand back the user handle
	// that Start sets, which is the channel's address.
	CTransitionVoice::SetNearEndCallback(OnPartNearEnd);
	CTransitionVoice::SetEndHeardCallback(OnPartHeard);
}

CThemeChannel::~CThemeChannel() { Stop(); }

// The instance stays in m_Instances, because queued parts and callers may still point to it.
void CThemeChannel::Retire(CThemeInstance* Instance)
{
	if (Instance)
		Instance->Retired = true;
	if (Instance == m_pCurrent)
		m_pCurrent = nullptr;
	if (Instance == m_pNext)
		m_pNext = nullptr;
}

CThemeInstance* CThemeChannel::Play(const SndTheme& Theme, const SndParameters& Params, uint32_t ForcedEntry)
{
	auto Made = std::make_unique<CThemeInstance>();
	Made->Theme = &Theme;
	Made->List = SND_fn_vThemePlayList(Theme);
	Made->EndPart = Theme.HasEndPart && Theme.EndPart.Resource && Theme.EndPart.Resource->Loaded ? Theme.EndPart.Resource
																								 : nullptr;
	Made->Forced = ForcedEntry;
	// Refused before it is stored, so m_Instances holds no empty list and Decide may read entry 0.
	if (Made->List.empty())
		return nullptr;
	CThemeInstance* I = Made.get();
	m_Instances.push_back(std::move(Made));
	if (!m_pCurrent)
		m_pCurrent = I;
	else
	{
		Retire(m_pNext);
		m_pNext = I;
		if (m_pCurrent->Theme->TransitionMode == SND_C_THEME_TRANSITION_FOLLOW)
			StartFadeOut();
	}
	if ((m_lState == SND_THEME_NEW || m_lState == SND_THEME_ENDED) && !Start(Params))
		return nullptr;
	return I;
}

bool CThemeChannel::Start(const SndParameters& Params)
{
	if (!m_pCurrent)
		return false;
	CThemeInstance* I = m_pCurrent;
	uint32_t First = 0;
	if (I->Forced != SND_C_THEME_NO_ENTRY && I->Forced < I->List.size())
		First = I->Forced;
	I->Entry = First;
	I->Handed = static_cast<int32_t>(First);
	SndResource* Part = I->List[First];
	SndParameters P = Params;
	if (I->Theme->Volume < 0)
	{
		const int64_t V = static_cast<int64_t>(P.Volume) + I->Theme->Volume;
		P.Volume = V < SND_C_MIN_VOLUME ? SND_C_MIN_VOLUME : static_cast<SndReal>(V);
	}
	if (!m_pVoice && m_bMixed)
	{
		m_pRecord = SND_fn_rGetSoundManager().PlayTransition(Part, nullptr, &P);
		m_pVoice = m_pRecord ? m_pRecord->Voice : nullptr;
		if (!m_pVoice)
			return false;
		// The voice keeps a bare address of this channel, so it must be stopped before the channel
		// goes, which the destructor's Stop sees to.
		static_cast<CTransitionVoice*>(m_pVoice)->SetUserHandle(reinterpret_cast<intptr_t>(this));
	}
	else if (!m_pVoice)
	{
		if (CreateTransitionVoice(&m_pVoice, m_Format, Part, nullptr, &P) != 0)
		{
			m_pVoice = nullptr;
			return false;
		}
		static_cast<CTransitionVoice*>(m_pVoice)->SetUserHandle(reinterpret_cast<intptr_t>(this));
	}
	else
	{
		// A voice left over from an ended theme is used again, so the new part follows on it
		// without a new voice.
		m_pVoice->SetParams(P);
		const bool Queued = m_pRecord ? SND_fn_rGetSoundManager().QueueThemePart(m_pRecord, Part)
									  : static_cast<CTransitionVoice*>(m_pVoice)->QueueResource(Part) != 0;
		if (!Queued)
		{
			Retire(m_pCurrent);
			m_lState = SND_THEME_ENDED;
			return false;
		}
	}
	m_lState = SND_THEME_NEXT_PART;
	// m_Queued mirrors what the voice was given, in the same order, since OnPartHeard takes its
	// front as the part just heard.
	m_Queued.push_back({Part, I, First});
	m_pCurrentPart = m_pPreviousPart = Part;
	return true;
}

namespace
{
constexpr SndReal SND_C_THEME_SILENT = -96 * SND_C_REAL_ONE;
} // namespace

SndReal CThemeChannel::TimeLeft() const
{
	if (m_Queued.empty() || !m_pVoice)
		return 0;
	// The parts are given one ahead: the outgoing theme sounds until the first
	// queued part of another instance, which is where its fade has to end.
	int64_t Left = 0;
	// With parts of 8 and 4 seconds queued from the outgoing theme and 3 seconds played, 9 are
	// left.
	for (const Queued& Q : m_Queued)
	{
		if (Q.Instance != m_Queued.front().Instance)
			break;
		Left += SND_fn_rGetResDuration(Q.Part);
	}
	const SndReal Within = m_pVoice->GetPosition();
	Left -= Within > 0 ? Within : 0;
	return Left > 0 ? static_cast<SndReal>(Left) : 0;
}

void CThemeChannel::FadeTrack(SndReal Level, SndReal Duration, int32_t Curve, uint32_t Track)
{
	const int32_t T = static_cast<int32_t>(Track), Channel = static_cast<int32_t>(m_ulFadedChannel);
	// A mixed channel's voice is one of the sound manager's; a voice of the channel's own is told directly.
	SND_fn_rGetSoundManager().FadeChannel(Level, Duration, Curve, T, Channel);
	if (!m_pRecord && m_pVoice)
		m_pVoice->FadeTrackChannel(Level, Duration, Curve, T, Channel);
}

void CThemeChannel::FadeMaskedTracks(SndReal Duration)
{
	for (uint32_t Track = 0; Track < SND_C_MULTITRACK_MAX_TRACKS; ++Track)
		if (m_pFadedTheme->ChannelMask & (1u << Track))
			FadeTrack(SND_C_THEME_SILENT, Duration, m_pFadedTheme->FadeCurve, Track);
	m_bFadesApplied = true;
	m_bFadePending = false;
}

void CThemeChannel::StartFadeOut()
{
	// Only a sounding multitrack part has tracks to fade.
	const SndResource* Sounding = m_Queued.empty() ? nullptr : m_Queued.front().Part;
	if (!m_pCurrent || !Sounding || Sounding->Type != TYPE_MULTITRACK)
		return;
	m_pFadedTheme = m_pCurrent->Theme;
	m_ulFadedChannel = Sounding->Multitrack.Channel;
	if (m_pFadedTheme->FadeNow)
		return FadeMaskedTracks(m_pFadedTheme->FadeOut);
	const SndReal Left = TimeLeft();
	m_bFadePending = true;
	// A fade longer than the time left starts now and is shortened to fit. Otherwise Frame waits:
	// with 5 seconds left and a fade of 2, until 2 or fewer remain.
	if (m_pFadedTheme->FadeOut >= Left)
		FadeMaskedTracks(Left);
}

void CThemeChannel::UndoFades(const SndTheme& Incoming)
{
	// All tracks go back to level 0, since any may have been faded: the incoming theme's over its
	// fade-in, the others at once.
	for (uint32_t Track = 0; Track < SND_C_MULTITRACK_MAX_TRACKS; ++Track)
		FadeTrack(0, Incoming.ChannelMask & (1u << Track) ? Incoming.FadeIn : 0, Incoming.FadeCurve, Track);
	m_bFadesApplied = false;
}

void CThemeChannel::Frame()
{
	if (!m_bFadePending || !m_pFadedTheme)
		return;
	// Measured anew on each call, so a fade started a little late still ends with the outgoing
	// theme.
	const SndReal Left = TimeLeft();
	if (Left <= m_pFadedTheme->FadeOut)
		FadeMaskedTracks(Left);
}

// Chooses the part to hand over next without changing the channel. Null means that nothing
// follows. A waiting theme comes before the current one's own parts.
SndResource* CThemeChannel::Decide(int32_t& Code, uint32_t& Index)
{
	Code = SND_THEME_ENDED;
	if (m_lState == SND_THEME_ENDED || !m_pCurrent)
		return nullptr;
	CThemeInstance* C = m_pCurrent;
	const bool Follow = C->Theme->TransitionMode == SND_C_THEME_TRANSITION_FOLLOW;
	const bool EndPartDue = C->EndPart && C->EndPart != m_pCurrentPart;
	if (CThemeInstance* N = m_pNext)
	{
		// The end part is played once before the next theme; when it was the last part given, it
		// is no longer due.
		if (EndPartDue && !(Follow))
		{
			Code = SND_THEME_END_PART;
			return C->EndPart;
		}
		// A forced entry wins, then in follow mode the entry after the one sounding, else the
		// first. In follow mode with entry 2 sounding, a list of 4 starts at 3 and a list of 3 at
		// 0.
		uint32_t At = 0;
		if (N->Forced != SND_C_THEME_NO_ENTRY)
			At = N->Forced;
		else if (Follow)
			At = C->Entry + 1;
		if (At >= N->List.size())
			At = 0;
		Code = Follow ? SND_THEME_FOLLOWING_ENTRY : SND_THEME_NEXT_THEME;
		Index = At;
		return N->List[At];
	}
	Code = SND_THEME_NEXT_PART;
	if (C->Handed < 0)
	{
		Index = 0;
		return C->List[0];
	}
	if (m_pCurrentPart == C->EndPart && C->EndPart)
		return Code = SND_THEME_ENDED, nullptr;
	// After entry 2 of 3, a play count of 0 loops to LoopStart; otherwise an end part follows with
	// index 3, the list's size, which marks it as outside the list.
	size_t At = static_cast<size_t>(C->Handed) + 1;
	if (At >= C->List.size())
	{
		if (C->Theme->PlayCount == 0)
			At = C->Theme->LoopStart < C->List.size() ? C->Theme->LoopStart : 0;
		else if (C->EndPart)
		{
			Index = static_cast<uint32_t>(C->List.size());
			return C->EndPart;
		}
		else
			return Code = SND_THEME_ENDED, nullptr;
	}
	Index = static_cast<uint32_t>(At);
	return C->List[At];
}

void CThemeChannel::PartEnded()
{
	int32_t Code = 0;
	uint32_t Index = 0;
	SndResource* Part = Decide(Code, Index);
	if (!Part)
	{
		// The channel still sounds here: the last part stays queued until OnPartHeard takes it
		// out.
		Retire(m_pCurrent);
		m_lState = SND_THEME_ENDED;
		return;
	}
	m_lState = Code;
	if (Code == SND_THEME_NEXT_THEME || Code == SND_THEME_FOLLOWING_ENTRY)
	{
		Retire(m_pCurrent);
		m_pCurrent = m_pNext;
		m_pNext = nullptr;
		m_pCurrent->Forced = SND_C_THEME_NO_ENTRY;
	}
	if (Code != SND_THEME_END_PART)
		m_pCurrent->Handed = static_cast<int32_t>(Index);
	m_pPreviousPart = m_pCurrentPart;
	m_pCurrentPart = Part;
	CTransitionVoice* V = static_cast<CTransitionVoice*>(m_pVoice);
	const bool Queued = m_pRecord ? SND_fn_rGetSoundManager().QueueThemePart(m_pRecord, Part) : V && V->QueueResource(Part);
	if (Queued)
	{
		m_Queued.push_back({Part, m_pCurrent, Code == SND_THEME_END_PART ? static_cast<uint32_t>(m_pCurrent->List.size()) : Index});
	}
	else
	{
		Retire(m_pCurrent);
		m_lState = SND_THEME_ENDED;
	}
}

// The callbacks are shared by every transition voice: one played through the
// flat layer has no channel behind it.
void CThemeChannel::OnPartNearEnd(intptr_t Channel)
{
	const SndToolLock Lock("sndthememanager", __LINE__);
	if (Channel)
		reinterpret_cast<CThemeChannel*>(Channel)->PartEnded();
}

void CThemeChannel::OnPartHeard(intptr_t Channel)
{
	const SndToolLock Lock("sndthememanager", __LINE__);
	CThemeChannel* C = reinterpret_cast<CThemeChannel*>(Channel);
	if (!C || C->m_Queued.empty())
		return;
	// The oldest part given has been heard to its end: the one after it sounds.
	const Queued Heard = C->m_Queued.front();
	// Heard is a copy, because this destroys the front element.
	C->m_Queued.pop_front();
	if (Heard.Instance && Heard.Instance->Position != SND_C_THEME_NOT_REPORTING)
		Heard.Instance->Position += SND_fn_rGetResDuration(Heard.Part);
	if (C->m_Queued.empty())
		return;
	const Queued& Sounding = C->m_Queued.front();
	CThemeInstance* I = Sounding.Instance;
	if (!I)
		return;
	if (Sounding.Index < I->List.size())
		I->Entry = Sounding.Index;
	// An index that does not rise means a loop. On a plain step forward the sum above is already
	// right.
	const bool Jumped = I != Heard.Instance || Sounding.Index <= Heard.Index;
	if (Sounding.Index >= I->List.size())
		I->Position = SND_C_THEME_NOT_REPORTING; // its end part
	else if (Jumped)
	{
		// A loop, a forced entry or a new theme: its place is the parts before the entry.
		SndReal Before = 0;
		for (uint32_t k = 0; k < Sounding.Index; ++k)
			Before += SND_fn_rGetResDuration(I->List[k]);
		I->Position = Before;
	}
	if (Heard.Instance && Heard.Instance != I)
	{
		// The change of theme is audible only now, so the fades of the old one are undone here and
		// not in PartEnded.
		Heard.Instance->Position = SND_C_THEME_NOT_REPORTING;
		if (C->m_bFadesApplied)
			C->UndoFades(*I->Theme);
		C->m_bFadePending = false;
	}
}

SndReal CThemeChannel::GetPosition(const CThemeInstance* Instance) const
{
	if (!m_pVoice)
		return -SND_C_REAL_ONE;
	const bool Sounding = !m_Queued.empty() && m_Queued.front().Instance == Instance;
	if (!Sounding || Instance->Position == SND_C_THEME_NOT_REPORTING)
		return Instance->Position;
	const SndReal Within = m_pVoice->GetPosition();
	return Instance->Position + (Within > 0 ? Within : 0);
}

void CThemeChannel::Stop()
{
	// A voice with a record came from the sound manager and goes back through it; only a voice
	// made by the channel is released here.
	if (m_pRecord)
		SND_fn_rGetSoundManager().StopVoice(m_pRecord);
	else
		ReleaseSoftwareVoice(&m_pVoice);
	m_pRecord = nullptr;
	m_pVoice = nullptr;
	Retire(m_pCurrent);
	Retire(m_pNext);
	m_Queued.clear();
	m_lState = SND_THEME_ENDED;
	m_bFadePending = m_bFadesApplied = false;
}

bool CThemeChannel::Holds(const CThemeInstance* Instance) const
{
	// Compares addresses only, so a pointer to an instance already gone can be asked about.
	for (const auto& I : m_Instances)
		if (I.get() == Instance)
			return true;
	return false;
}

bool CThemeChannel::IsSounding() const
{
	if (!m_pVoice)
		return false;
	// A part is given ahead: after the last one the channel sounds until it has been heard.
	return m_lState != SND_THEME_ENDED || !m_Queued.empty();
}

bool CThemeChannel::StillToHear(const CThemeInstance* Instance) const
{
	for (const Queued& Q : m_Queued)
		if (Q.Instance == Instance)
			return true;
	return false;
}

bool CThemeChannel::Uses(const SndResource* Resource) const
{
	if (m_lState == SND_THEME_ENDED)
		return false;
	for (const auto& I : m_Instances)
	{
		if (I->Retired)
			continue;
		if (Resource->Type == TYPE_THEME && I->Theme == Resource->Theme)
			return true;
		if (I->EndPart == Resource)
			return true;
		for (const SndResource* Part : I->List)
			if (Part == Resource)
				return true;
	}
	return false;
}

CThemeChannel* CSndThemeManager::FindChannel(int32_t ChannelId) const
{
	// -1 matches no channel, so each such Play gets a new one.
	if (ChannelId == -1)
		return nullptr;
	for (const Entry& E : m_Channels)
		if (E.Channel->GetId() == ChannelId)
			return E.Channel.get();
	return nullptr;
}

CThemeChannel* CSndThemeManager::ChannelOf(const CThemeInstance* Instance) const
{
	for (const Entry& E : m_Channels)
		if (Instance && E.Channel->Holds(Instance))
			return E.Channel.get();
	return nullptr;
}

CThemeInstance* CSndThemeManager::Play(int32_t ChannelId, const SndTheme& Theme, const SndParameters& Params,
	bool Hardware)
{
	const SndToolLock Lock("sndthememanager", __LINE__);
	CThemeChannel* Channel = FindChannel(ChannelId);
	// Only an existing channel can match. It is refused if either the new theme or the channel is
	// a hardware one.
	for (const Entry& E : m_Channels)
		if (E.Channel.get() == Channel && (Hardware || !E.Linkable))
		{
			SND_fn_vDisplayError(SND_ERR_DYNAMIC_PARAMS, "Hardware Stream Tool Themes are not linkable, new theme will not start");
			return nullptr;
		}
	const bool Made = Channel == nullptr;
	if (Made)
	{
		m_Channels.push_front({std::make_unique<CThemeChannel>(ChannelId, m_Format, m_bMixed), !Hardware});
		Channel = m_Channels.front().Channel.get();
	}
	CThemeInstance* I = Channel->Play(Theme, Params, Params.ForcedPart);
	// The new channel was put at the front, so this removes exactly it; a channel that existed
	// before stays.
	if (!I && Made)
		m_Channels.pop_front();
	return I;
}

void CSndThemeManager::Stop(CThemeInstance* Instance)
{
	const SndToolLock Lock("sndthememanager", __LINE__);
	for (auto It = m_Channels.begin(); It != m_Channels.end(); ++It)
		if (It->Channel->Holds(Instance))
		{
			// Ends the whole channel, with a waiting theme too, and frees its instances, so the
			// caller's pointer is dead afterwards.
			m_Channels.erase(It);
			return;
		}
}

void CSndThemeManager::Frame()
{
	const SndToolLock Lock("sndthememanager", __LINE__);
	// Erasing destroys the channel and returns the next position, so only the other branch steps
	// on.
	for (auto It = m_Channels.begin(); It != m_Channels.end();)
		if (!It->Channel->IsSounding())
			It = m_Channels.erase(It);
		else
		{
			It->Channel->Frame();
			++It;
		}
}

void CSndThemeManager::StopUsing(const SndResource* Resource)
{
	const SndToolLock Lock("sndthememanager", __LINE__);
	for (auto It = m_Channels.begin(); It != m_Channels.end();)
		if (Resource && It->Channel->Uses(Resource))
			It = m_Channels.erase(It);
		else
			++It;
}
