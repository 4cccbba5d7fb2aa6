/*
 * Keeps every excitation request in one list and, by object key, in groups, and passes the work on
 * to the sound manager's synth voices. Callers hold plain pointers as handles, so the methods that
 * take one look it up in the list before reading it. A request holds its voice until it is
 * released; it then stays listed, with a null voice, until a later call on its handle or a bulk
 * clean-up destroys it. When a voice is stopped or reported gone, all requests of the key are
 * released together, because they share it.
 */
#include "CSynthRequestManager.h"

#include "SndSynthTable.h"

#include "sound/SndCore.h"
#include "sound/SndLocks.h"
#include "sound/SndPlay.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{
// Takes a node out of a doubly linked list given by its ends and the node's links.
template <class Node> void Unlink(Node*& Head, Node*& Tail, Node* N, Node* Node::*Next, Node* Node::*Previous)
{
	// N's own links are left as they were, so N must be freed or linked anew afterwards. The same
	// code serves the request list, a group's members and the group list.
	if (N->*Previous)
		(N->*Previous)->*Next = N->*Next;
	else
		Head = N->*Next;
	if (N->*Next)
		(N->*Next)->*Previous = N->*Previous;
	else
		Tail = N->*Previous;
}
} // namespace

CSynthRequestManager& GetSynthRequestManager()
{
	// Built on the first call. The class has no destructor of its own, so remaining requests are
	// freed through DestroyAllRequests.
	static CSynthRequestManager Manager;
	return Manager;
}

bool CSynthRequestManager::IsKnown(const SndSynthRequest* Request) const
{
	// Compares addresses only and never reads through Request, so a null or already destroyed
	// handle can be asked about.
	for (const SndSynthRequest* R = m_pHead; R; R = R->Next)
		if (R == Request)
			return true;
	return false;
}

SndSynthRequest* CSynthRequestManager::Request(intptr_t Key, SndResource* Resource, const SndParameters* Params,
	uint32_t Kind, const uint32_t* Words, int32_t Priority, uint32_t Cut)
{
	if (!Words)
		return nullptr;
	// The kind goes first and the caller's words after it: a rolling contact's five words land in
	// Data[1] to Data[5]. Words the kind does not use stay zero.
	uint32_t Data[1 + SND_C_EXCITATION_MAX_WORDS] = {Kind};
	std::memcpy(Data + 1, Words, SND_C_EXCITATION_WORDS[Kind] * sizeof(uint32_t));
	return StartRequest(Key, Resource, Params, Data, Priority, Cut);
}

SndSynthRequest* CSynthRequestManager::RequestImpact(intptr_t Key, SndResource* Resource, const SndParameters* Params,
	const uint32_t* Words, int32_t Priority, uint32_t Cut)
{
	return Request(Key, Resource, Params, SND_EXCITATION_IMPACT, Words, Priority, Cut);
}

SndSynthRequest* CSynthRequestManager::RequestRolling(intptr_t Key, SndResource* Resource, const SndParameters* Params,
	const uint32_t* Words, int32_t Priority, uint32_t Cut)
{
	return Request(Key, Resource, Params, SND_EXCITATION_ROLLING, Words, Priority, Cut);
}

SndSynthRequest* CSynthRequestManager::RequestScraping(intptr_t Key, SndResource* Resource, const SndParameters* Params,
	const uint32_t* Words, int32_t Priority, uint32_t Cut)
{
	return Request(Key, Resource, Params, SND_EXCITATION_SCRAPING, Words, Priority, Cut);
}

SndSynthRequest* CSynthRequestManager::StartRequest(intptr_t Key, SndResource* Resource, const SndParameters* Params,
	const uint32_t* Data, int32_t Priority, uint32_t Cut)
{
	// Checked before anything changes, so a refused call leaves the key's present requests and
	// voice alone.
	if (!Data || Data[0] >= SND_C_EXCITATION_KINDS)
		return nullptr;
	const uint32_t Kind = Data[0];
	SndVoice* Voice = nullptr;
	// A live request of the same key and kind is looked for first; only without one is the voice
	// of another kind on that key taken. With neither, Voice stays null and PlaySynth makes a new
	// one.
	for (SndSynthRequest* R = m_pHead; R && !Voice; R = R->Next)
		if (!R->Released && R->Key == Key && R->Kind == Kind)
			Voice = R->Voice;
	if (Voice)
	{
		for (SndSynthRequest* R = m_pHead; R; R = R->Next)
			if (!R->Released && R->Key == Key && R->Kind == Kind)
			{
				// Released but not freed, since the caller still holds the handle. It also still
				// counts as a member of its group.
				R->Released = 1;
				R->Voice = nullptr;
			}
	}
	else
		for (SndSynthRequest* R = m_pHead; R && !Voice; R = R->Next)
			if (!R->Released && R->Key == Key)
				Voice = R->Voice;
	CSoundManager& Manager = SND_fn_rGetSoundManager();
	SndVoice* Played = Manager.PlaySynth(Voice, Resource, Priority, Params, Data, Cut);
	void* Block = Played ? SND_fn_pvMallocSnd(sizeof(SndSynthRequest)) : nullptr;
	// Previous is filled in already, but the list's ends change only once the request has joined
	// its group, so until then it can be freed without unlinking.
	SndSynthRequest* Made = Block ? new (Block) SndSynthRequest{0, 0, Kind, Key, Played, nullptr, Resource, nullptr,
										m_pTail, nullptr, nullptr}
								  : nullptr;
	if (Made && !JoinGroup(Made))
	{
		SND_fn_vFreeSnd(Made);
		Made = nullptr;
	}
	if (!Made)
	{
		// The superseded requests let go of the voice above: with no request left
		// on it, nothing would ever stop it.
		SndVoice* Orphan = Played ? Played : Voice;
		// If a key had rolling and impact and a new impact fails, the rolling request still holds
		// the voice and it plays on. If the failed request had superseded the only one, nobody
		// holds it and it is stopped.
		if (Orphan && !VoiceHeld(Orphan))
			Manager.StopVoice(Orphan);
		return nullptr;
	}
	if (m_pTail)
		m_pTail->Next = Made;
	else
		m_pHead = Made;
	m_pTail = Made;
	++m_ulCount;
	return Made;
}

bool CSynthRequestManager::VoiceHeld(const SndVoice* Voice) const
{
	for (const SndSynthRequest* R = m_pHead; R; R = R->Next)
		if (!R->Released && R->Voice == Voice)
			return true;
	return false;
}

bool CSynthRequestManager::JoinGroup(SndSynthRequest* Request)
{
	if (Request->Group)
		return true;
	SndSynthGroup* G = m_pFirstGroup;
	while (G && G->Key != Request->Key)
		G = G->Next;
	if (!G)
	{
		void* Block = SND_fn_pvMallocSnd(sizeof(SndSynthGroup));
		if (!Block)
			return false;
		// Fails only before this point, so a false answer means that neither the groups nor the
		// request were changed.
		G = new (Block) SndSynthGroup{nullptr, nullptr, 0, Request->Key, nullptr, m_pLastGroup};
		if (m_pLastGroup)
			m_pLastGroup->Next = G;
		else
			m_pFirstGroup = G;
		m_pLastGroup = G;
		++m_ulGroups;
	}
	Request->Group = G;
	Request->PreviousMember = nullptr;
	Request->NextMember = G->Head;
	if (G->Head)
		G->Head->PreviousMember = Request;
	else
		G->Tail = Request;
	// New members go to the front; IsGroupLead relies on Head being the newest.
	G->Head = Request;
	++G->Count;
	return true;
}

bool CSynthRequestManager::IsGroupLead(const SndSynthRequest* Request) const
{
	if (!Request->Group)
		return false;
	// An impact leads only while alone in its group, other kinds while they are the newest. Impact
	// then rolling gives a count of 2: the impact no longer leads, the rolling does. Released
	// members count until destroyed.
	if (Request->Kind == SND_EXCITATION_IMPACT)
		return Request->Group->Count < 2;
	return Request->Group->Head == Request;
}

void CSynthRequestManager::MarkKeyReleased(intptr_t Key)
{
	// Without this the key's other requests would keep pointing at a voice record that may have
	// been freed.
	for (SndSynthRequest* R = m_pHead; R; R = R->Next)
		if (!R->Released && R->Key == Key)
		{
			R->Released = 1;
			R->Voice = nullptr;
		}
}

void CSynthRequestManager::Destroy(SndSynthRequest* Request)
{
	// The request must be in the list, which callers ensure through IsKnown or by taking it from
	// there. Its group is freed with its last member.
	Unlink(m_pHead, m_pTail, Request, &SndSynthRequest::Next, &SndSynthRequest::Previous);
	--m_ulCount;
	if (SndSynthGroup* G = Request->Group)
	{
		Unlink(G->Head, G->Tail, Request, &SndSynthRequest::NextMember, &SndSynthRequest::PreviousMember);
		if (--G->Count == 0)
		{
			Unlink(m_pFirstGroup, m_pLastGroup, G, &SndSynthGroup::Next, &SndSynthGroup::Previous);
			--m_ulGroups;
			SND_fn_vFreeSnd(G);
		}
	}
	SND_fn_vFreeSnd(Request);
}

int32_t CSynthRequestManager::IsActive(SndSynthRequest* Request, uint32_t Kind)
{
	if (!IsKnown(Request))
		return 0;
	// A lead stays active even after its excitation has ended. A request alone in its group is a
	// lead of either sort, so while unreleased it is not dropped here.
	if (!Request->Released &&
		(SND_fn_rGetSoundManager().IsExcitationPlaying(Request->Voice, Kind) || IsGroupLead(Request)))
		return 1;
	Destroy(Request);
	return 0;
}

int32_t CSynthRequestManager::UpdateRequest(SndSynthRequest* Request, const SndParameters* Params)
{
	if (!IsKnown(Request))
		return 0;
	if (!Request->Released)
	{
		// The parameters act on the shared voice, and so on every kind the key plays. False is
		// taken to mean the voice is gone.
		if (SND_fn_rGetSoundManager().UpdateVoice(Request->Voice, Params))
			return 1;
		MarkKeyReleased(Request->Key);
	}
	Destroy(Request);
	return 0;
}

int32_t CSynthRequestManager::UpdateContact(SndSynthRequest* Request, const uint32_t* Words, uint32_t Kind)
{
	if (!IsKnown(Request))
		return 0;
	CSoundManager& Manager = SND_fn_rGetSoundManager();
	if (Words && !Request->Released && (Manager.IsExcitationPlaying(Request->Voice, Kind) || IsGroupLead(Request)))
	{
		uint32_t Data[1 + SND_C_EXCITATION_MAX_WORDS] = {Kind};
		std::memcpy(Data + 1, Words, SND_C_EXCITATION_WORDS[Kind] * sizeof(uint32_t));
		// Kind is rolling or scraping here, as the two public wrappers pass nothing else.
		const bool Alive = Kind == SND_EXCITATION_ROLLING ? Manager.UpdateRolling(Request->Voice, Data)
														  : Manager.UpdateScraping(Request->Voice, Data);
		if (Alive)
			return 1;
		MarkKeyReleased(Request->Key);
	}
	Destroy(Request);
	return 0;
}

void CSynthRequestManager::StopRequest(SndSynthRequest* Request)
{
	if (!IsKnown(Request))
		return;
	if (!Request->Released)
	{
		CSoundManager& Manager = SND_fn_rGetSoundManager();
		// Stops the whole voice, ending the key's other kinds too; StopExcitation ends just one
		// kind.
		if (Manager.IsVoicePlaying(Request->Voice))
			Manager.StopVoice(Request->Voice);
		MarkKeyReleased(Request->Key);
	}
	Destroy(Request);
}

int32_t CSynthRequestManager::StopExcitation(SndSynthRequest* Request, uint32_t Kind)
{
	if (!IsKnown(Request))
		return 0;
	if (!Request->Released)
	{
		CSoundManager& Manager = SND_fn_rGetSoundManager();
		if (Manager.IsVoicePlaying(Request->Voice))
		{
			Request->Stopping = 1;
			// While the voice lives on, the request stays listed and unreleased, so the caller
			// must keep the handle and ask again later.
			if (Manager.StopExcitation(Request->Voice, Kind))
				return 1;
		}
		MarkKeyReleased(Request->Key);
	}
	Destroy(Request);
	return 0;
}

int32_t CSynthRequestManager::ReleaseIfSilent(SndSynthRequest* Request)
{
	// An unknown handle answers 1, so a caller that polls until the request is gone also finishes.
	if (!IsKnown(Request))
		return 1;
	if (!Request->Released)
	{
		if (SND_fn_rGetSoundManager().IsVoicePlaying(Request->Voice))
			return 0;
		MarkKeyReleased(Request->Key);
	}
	Destroy(Request);
	return 1;
}

void CSynthRequestManager::PauseRequest(SndSynthRequest* Request)
{
	// The voice is shared, so pausing one request silences all kinds of its key.
	if (IsKnown(Request) && !Request->Released)
		SND_fn_rGetSoundManager().PauseVoice(Request->Voice);
}

void CSynthRequestManager::ResumeRequest(SndSynthRequest* Request)
{
	if (IsKnown(Request) && !Request->Released)
		SND_fn_rGetSoundManager().ResumeVoice(Request->Voice);
}

SndReal CSynthRequestManager::GetRequestPosition(SndSynthRequest* Request, uint32_t Kind)
{
	if (!IsKnown(Request) || Request->Released)
		return SND_C_REAL_UNKNOWN;
	return SND_fn_rGetSoundManager().SynthStatus(Request->Voice, Kind);
}

void CSynthRequestManager::StopRequestsOfResource(const SndResource* Resource)
{
	if (!Resource)
		return;
	for (SndSynthRequest *R = m_pHead, *Next = nullptr; R; R = Next)
	{
		Next = R->Next;
		// Resource is kept after release, so superseded requests are found here as well and none
		// is left pointing at the resource.
		if (R->Resource != Resource)
			continue;
		SND_fn_vWarnStopBeforeUnload(Resource);
		if (R->Kind < SND_C_EXCITATION_KINDS)
		{
			// Stopping it may release others of its key, but destroys only this one: Next stays valid.
			StopRequest(R);
		}
		else
		{
			R->Released = 1;
			R->Voice = nullptr;
		}
	}
}

void CSynthRequestManager::DestroyAllRequests()
{
	CSoundManager& Manager = SND_fn_rGetSoundManager();
	while (SndSynthRequest* R = m_pHead)
	{
		if (!R->Released)
		{
			if (Manager.IsVoicePlaying(R->Voice))
				Manager.StopVoice(R->Voice);
			// Later requests of the same key are then found released, so a shared voice is stopped
			// once.
			MarkKeyReleased(R->Key);
		}
		Destroy(R);
	}
}

void CSynthRequestManager::SetValueOnAll(uint32_t Value)
{
	// A voice shared by two live requests is given the same value twice.
	for (SndSynthRequest* R = m_pHead; R; R = R->Next)
		if (!R->Released)
			SND_fn_rGetSoundManager().SetSynthValue(R->Voice, Value);
}

bool CSynthRequestManager::LoadSynthResource(const SndBankSample* FileRecord, SndResource* Resource, const uint8_t* Extra,
	uint32_t ExtraSize)
{
	// Held until return, so it covers the whole descriptor copy.
	SndToolLock Lock("tools\\managers\\sndmanager", __LINE__);
	return SND_fn_bCopySynthDescriptor(reinterpret_cast<const uint8_t*>(FileRecord), Resource, Extra, ExtraSize);
}

int32_t CSynthRequestManager::GetSynthLoopMode(const SndResource* Resource)
{
	return SND_fn_bIsLooping(Resource) ? SND_C_LOOP_ENDLESS : SND_C_LOOP_ENDS;
}

void CSynthRequestManager::GetSynthRequirements(const SndResource* Resource, uint32_t* Requirements)
{
	SND_fn_vRequirements(Resource, Requirements);
}
