/*
 * Shares a limited number of voices among competing sound requests. Requests sit in one doubly
 * linked list sorted best first, which AddRequest and UpdateRequest keep in order through Insert.
 * Arbitrate walks that list twice against the total and group limits, first stopping or
 * virtualising what no longer fits, then starting what does, through the callbacks given to Init.
 * AddRequest arbitrates at once, whereas UpdateRequest, Stop and Resume leave the redistribution
 * to the next Arbitrate call. UpdateRequest and IsPlaying free a request they find finished or
 * dead, so the caller's pointer ends there.
 */
#include "CVoiceArbiter.h"

#include "sound/SndCore.h"
#include "sound/SndMicro.h"

#include <new>

namespace
{
// Sequences are renormalised before the counter could come near overflow.
constexpr int32_t SND_C_SEQUENCE_LIMIT = 0x10000000;
// Subtracted from the numbers at renormalisation: 0xFFFFFFF becomes 0x7FFFFFF, still below the
// counter's restart at 0x8000000, while numbers under 0x8000000 collapse to 0.
constexpr int32_t SND_C_SEQUENCE_LOWER = 0x8000000;

// True when A belongs before B: higher priority, then louder, then newer.
bool Precedes(const VoiceRequest* A, const VoiceRequest* B)
{
	// Priority 5 at audibility -100 goes before priority 4 at 0; audibility decides just between
	// equal priorities.
	if (A->Priority != B->Priority)
		return A->Priority > B->Priority;
	if (A->Audibility != B->Audibility)
		return A->Audibility > B->Audibility;
	return A->Sequence > B->Sequence;
}
} // namespace

uint32_t SND_fn_ulVoicesNeeded(const SndResource* Resource)
{
	if (!Resource)
		return 0;
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
	case TYPE_MULTITRACK:
	case TYPE_SYNTH:
		return 1;
	default:
		return 0;
	}
}

CVoiceArbiter::~CVoiceArbiter()
{
	// Releases the records without a Stop callback; Unlink moves m_pHead on, which ends the loop.
	while (m_pHead)
	{
		VoiceRequest* Request = m_pHead;
		Unlink(Request);
		Free(Request);
	}
	Shutdown();
}

// Keeps the pointer and not a copy, so the callback table must outlive its use here. GetGroup is
// the one callback that may be null.
bool CVoiceArbiter::Init(const VoiceCallbacks* Callbacks, uint32_t TotalLimit, const uint32_t* GroupLimits, uint32_t GroupCount)
{
	if (!Callbacks || !Callbacks->Start || !Callbacks->Stop || !Callbacks->Update || !Callbacks->Pause ||
		!Callbacks->Resume || !Callbacks->GetPosition || !Callbacks->IsPlaying || !Callbacks->CanVirtualize)
		return false;
	m_pCallbacks = Callbacks;
	m_bInitialised = true;
	return SetLimits(TotalLimit, GroupLimits, GroupCount);
}

bool CVoiceArbiter::InitSingleGroup(const VoiceCallbacks* Callbacks, uint32_t TotalLimit)
{
	// The single group's limit equals the total, so the group adds no tighter bound.
	return Init(Callbacks, TotalLimit, &TotalLimit, 1);
}

bool CVoiceArbiter::SetLimits(uint32_t TotalLimit, const uint32_t* GroupLimits, uint32_t GroupCount)
{
	// Refused while requests are linked, since their Group values index the table replaced below.
	if (m_ulCount != 0)
		return false;
	SND_fn_vFreeSnd(m_pGroups);
	m_pGroups = nullptr;
	m_ulGroupCount = 0;
	if (GroupCount)
	{
		m_pGroups = static_cast<Group*>(SND_fn_pvMallocSnd(sizeof(Group) * GroupCount));
		if (!m_pGroups)
			return false;
		for (uint32_t i = 0; i < GroupCount; ++i)
			m_pGroups[i] = {GroupLimits ? GroupLimits[i] : 0, 0};
		m_ulGroupCount = GroupCount;
	}
	m_ulTotalLimit = TotalLimit;
	return true;
}

void CVoiceArbiter::Shutdown()
{
	if (!m_bInitialised)
		return;
	SND_fn_vFreeSnd(m_pGroups);
	m_pGroups = nullptr;
	m_ulGroupCount = 0;
	m_bInitialised = false;
}

void CVoiceArbiter::Unlink(VoiceRequest* Request)
{
	// A null Previous means either the head or a request outside the list; the comparison with
	// m_pHead tells them apart, so a second Unlink changes nothing.
	if (Request->Previous)
		Request->Previous->Next = Request->Next;
	else if (m_pHead == Request)
		m_pHead = Request->Next;
	else
		return; // not linked
	if (Request->Next)
		Request->Next->Previous = Request->Previous;
	else
		m_pTail = Request->Previous;
	Request->Next = Request->Previous = nullptr;
	--m_ulCount;
}

void CVoiceArbiter::Insert(VoiceRequest* Request)
{
	// Lets the same method place a new request and re-sort a linked one; the decrement in Unlink
	// balances the increment at the end.
	Unlink(Request);
	VoiceRequest* Before = m_pHead;
	while (Before && Precedes(Before, Request))
		Before = Before->Next;
	Request->Next = Before;
	Request->Previous = Before ? Before->Previous : m_pTail;
	if (Request->Previous)
		Request->Previous->Next = Request;
	else
		m_pHead = Request;
	if (Before)
		Before->Previous = Request;
	else
		m_pTail = Request;
	++m_ulCount;
}

void CVoiceArbiter::Free(VoiceRequest* Request)
{
	Request->~VoiceRequest();
	SND_fn_vFreeSnd(Request);
}

void CVoiceArbiter::ClearGroups()
{
	for (uint32_t i = 0; i < m_ulGroupCount; ++i)
		m_pGroups[i].Counted = 0;
}

bool CVoiceArbiter::IsOver(const VoiceRequest* Request, uint32_t Total, bool& GroupFull, bool& Cut) const
{
	// A request in a group the table does not have can never sound.
	GroupFull = Request->Group >= m_ulGroupCount ||
		m_pGroups[Request->Group].Counted + Request->VoicesNeeded > m_pGroups[Request->Group].Limit;
	Cut = Request->Cut && Request->Audibility <= SND_C_CUT_LEVEL;
	// Summed in 64 bits so that a large total cannot wrap and seem to fit.
	return static_cast<uint64_t>(Total) + Request->VoicesNeeded > m_ulTotalLimit;
}

VoiceRequest* CVoiceArbiter::AddRequest(SndResource* Resource, void* User, const SndParameters* Params, int32_t Priority,
	uint32_t Cut)
{
	if (!m_bInitialised || !Params)
		return nullptr;
	void* Block = SND_fn_pvMallocSnd(sizeof(VoiceRequest));
	if (!Block)
		return nullptr;
	VoiceRequest* Request = new (Block) VoiceRequest{};
	// Linked at the tail for now; Insert moves it to its sorted place once the fields it is
	// compared by are set.
	Request->Previous = m_pTail;
	if (m_pTail)
		m_pTail->Next = Request;
	else
		m_pHead = Request;
	m_pTail = Request;
	++m_ulCount;
	Request->State = VR_NEW;
	Request->Handle = SND_C_HANDLE_NOT_STARTED;
	Request->User = User;
	Request->VoicesNeeded = SND_fn_ulVoicesNeeded(Resource);
	Request->Audibility = SND_fn_rGetNormSxd(Params);
	if (m_lSequence >= SND_C_SEQUENCE_LIMIT)
	{
		for (VoiceRequest* R = m_pHead; R; R = R->Next)
			R->Sequence = R->Sequence - SND_C_SEQUENCE_LOWER < 0 ? 0 : R->Sequence - SND_C_SEQUENCE_LOWER;
		m_lSequence = SND_C_SEQUENCE_LOWER;
	}
	Request->Sequence = m_lSequence++;
	Request->Priority = Priority;
	Request->Cut = Cut;
	Request->Resource = Resource;
	Request->Params = *Params;
	if (m_pCallbacks->GetGroup)
	{
		const VoiceRequestArguments Arguments = {Resource, User, Params, Priority, Cut};
		Request->Group = m_pCallbacks->GetGroup(&Arguments, User);
	}
	Insert(Request);
	Arbitrate();
	// Start failed, so the caller gets null. A request turned down for want of room still has
	// SND_C_HANDLE_NOT_STARTED and is returned, virtual or dead.
	if (Request->Handle == SND_C_HANDLE_FAILED)
	{
		Unlink(Request);
		Free(Request);
		return nullptr;
	}
	return Request;
}

void CVoiceArbiter::Arbitrate()
{
	if (!m_bInitialised)
		return;
	ClearGroups();
	uint32_t Total = 0;
	for (VoiceRequest* R = m_pHead; R; R = R->Next)
	{
		if (R->State == VR_DEAD)
			continue;
		bool GroupFull = false, Cut = false;
		const bool Over = IsOver(R, Total, GroupFull, Cut) || GroupFull || Cut;
		if (!Over)
		{
			// Group is a valid index here, because IsOver reports GroupFull for one beyond the
			// table.
			m_pGroups[R->Group].Counted += R->VoicesNeeded;
			Total += R->VoicesNeeded;
			continue;
		}
		const bool Virtualise = m_pCallbacks->CanVirtualize(R->User, R->Resource) != 0;
		// A virtual request has no voice left to stop. The last argument is 0 when the request
		// lives on as virtual and 1 when it ends.
		if (R->State != VR_VIRTUAL)
			m_pCallbacks->Stop(R->Handle, R->User, Virtualise ? 0 : 1);
		R->State = Virtualise ? VR_VIRTUAL : VR_DEAD;
	}

	// Counting starts afresh, and voices are started only after the first pass has released those
	// that lost their place.
	ClearGroups();
	Total = 0;
	for (VoiceRequest* R = m_pHead; R; R = R->Next)
	{
		if (R->State == VR_DEAD)
			continue;
		bool GroupFull = false, Cut = false;
		// A full total ends the pass, so nothing lower in the list overtakes this request; a full
		// group or a cut skips just the one request.
		if (IsOver(R, Total, GroupFull, Cut))
			break;
		if (GroupFull || Cut)
			continue;
		if (R->State != VR_REAL && !R->Paused)
		{
			R->Handle = m_pCallbacks->Start(R->User, R->Resource, &R->Params, R->Priority, R->Cut);
			R->State = R->Handle == SND_C_HANDLE_FAILED ? VR_DEAD : VR_REAL;
		}
		// A request that is paused before starting, or whose Start failed, takes nothing from the
		// limits in this pass.
		if (R->State == VR_REAL)
		{
			m_pGroups[R->Group].Counted += R->VoicesNeeded;
			Total += R->VoicesNeeded;
		}
	}
}

// False has two outcomes: null arguments and VR_NEW leave the request alive, while a refused
// Update or a dead state frees it.
bool CVoiceArbiter::UpdateRequest(VoiceRequest* Request, const SndParameters* Params)
{
	if (!Request || !Params)
		return false;
	switch (Request->State)
	{
	case VR_REAL:
		if (!m_pCallbacks->Update(Request->Handle, Request->User, Params))
		{
			Request->State = VR_DEAD;
			Unlink(Request);
			Free(Request);
			return false;
		}
		break;
	case VR_VIRTUAL:
		break;
	case VR_NEW:
		return false;
	default:
		Unlink(Request);
		Free(Request);
		return false;
	}
	Request->Params = *Params;
	Request->Audibility = SND_fn_rGetNormSxd(Params);
	// Audibility may have changed, so the request is sorted again; its Sequence stays, and with it
	// its age among equals.
	Insert(Request);
	return true;
}

bool CVoiceArbiter::IsPlaying(VoiceRequest* Request)
{
	if (!Request)
		return false;
	switch (Request->State)
	{
	case VR_REAL:
		if (m_pCallbacks->IsPlaying(Request->Handle, Request->User))
			return true;
		Request->State = VR_DEAD;
		Unlink(Request);
		Free(Request);
		return false;
	// A virtual request counts as playing although no voice sounds, so its owner keeps it until it
	// gets a voice back.
	case VR_VIRTUAL:
		return true;
	case VR_NEW:
		return false;
	default:
		Unlink(Request);
		Free(Request);
		return false;
	}
}

void CVoiceArbiter::Stop(VoiceRequest* Request)
{
	if (!Request)
		return;
	if (Request->State == VR_REAL)
		m_pCallbacks->Stop(Request->Handle, Request->User, 1);
	Request->State = VR_DEAD;
	Unlink(Request);
	Free(Request);
}

void CVoiceArbiter::Pause(VoiceRequest* Request)
{
	if (!Request)
		return;
	// Kept for a virtual request too: Arbitrate will not start it until Resume clears the flag.
	Request->Paused = 1;
	if (Request->State == VR_REAL)
		m_pCallbacks->Pause(Request->Handle, Request->User);
}

void CVoiceArbiter::Resume(VoiceRequest* Request)
{
	if (!Request)
		return;
	Request->Paused = 0;
	if (Request->State == VR_REAL)
		m_pCallbacks->Resume(Request->Handle, Request->User);
}

SndReal CVoiceArbiter::GetPosition(VoiceRequest* Request)
{
	if (!Request || Request->State != VR_REAL)
		return SND_C_REAL_UNKNOWN;
	return m_pCallbacks->GetPosition(Request->Handle, Request->User);
}
