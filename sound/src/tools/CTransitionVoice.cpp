/*
 * Plays resources one after another as a single voice, keeping up to three in a row: current, next
 * and after next. The event tool takes the current software voice's output as its input and drives
 * the rest by callbacks: OnNearEnd prepares what follows and tells the user, OnEnd moves the row
 * up and reconnects the output, and OnPosition ends everything when a fade's time is up.
 * QueueResource fills the row, and m_bNearEndSeen decides which place a resource takes.
 */
#include "CTransitionVoice.h"

#include "managers/CSoundManager.h"

#include <initializer_list>

namespace
{
// One pair serves all transition voices; the m_lUserHandle passed to it tells the user which voice
// is calling.
SndTransitionCallback GTransitionNearEnd = nullptr;
SndTransitionCallback GTransitionEndHeard = nullptr;

// The data of a resource for these voices; six zero words for one without.
const SndSourceDescriptor& TransitionDescriptor(const SndResource* Resource)
{
	static const SndSourceDescriptor None = {};
	const SndSourceDescriptor* D = Resource ? SND_fn_pSourceDescriptor(Resource) : nullptr;
	return D ? *D : None;
}
} // namespace

void CTransitionVoice::SetNearEndCallback(SndTransitionCallback Callback) { GTransitionNearEnd = Callback; }
void CTransitionVoice::SetEndHeardCallback(SndTransitionCallback Callback) { GTransitionEndHeard = Callback; }

int32_t CreateTransitionVoice(CVoice** Holder, const SndFormat& Format, SndResource* Current, SndResource* Next,
	const SndParameters* Params)
{
	if (!Holder || !Current)
		return -1;
	CTransitionVoice* V = new CTransitionVoice;
	if (!V)
		return -1;
	// The resources and the format must be in place before the voice is opened, since opening
	// creates the event tool in m_Format and starts m_pCurrent. The holder is written only on
	// success.
	V->m_pNext = Next;
	V->m_pCurrent = V->m_pOwner = Current;
	if (!V->SetFormat(Format) || !V->OpenTransitionVoice(Params ? *Params : SND_fn_stNeutralParameters()))
	{
		delete V;
		return -1;
	}
	*Holder = V;
	return 0;
}

CTransitionVoice::~CTransitionVoice()
{
	ReleaseVoices();
	SndReleaseEventTool(m_pEvents, m_lEventInput);
}

void CTransitionVoice::ReleaseVoices()
{
	// The event tool must let go of the output before the voice that owns it is released, or it
	// would keep a dangling input. The slots and the input id are reset, so calling this twice
	// does no harm.
	if (m_pEvents && m_lEventInput >= 0)
		m_pEvents->DisconnectInput(m_lEventInput);
	m_lEventInput = -1;
	for (CSoftwareVoice** Slot : {&m_pCurrentVoice, &m_pNextVoice})
	{
		CVoice* V = *Slot;
		ReleaseSoftwareVoice(&V);
		*Slot = nullptr;
	}
}

int32_t CTransitionVoice::OpenTransitionVoice(const SndParameters& Params)
{
	// The event tool keeps this object's address as its callback argument, so it must not outlive
	// the voice; the destructor releases it.
	m_pEvents = SndCreateEventTool(m_Format, reinterpret_cast<intptr_t>(this), OnNearEnd, OnEnd);
	if (!m_pEvents)
		return 0;
	m_pEvents->SetPositionCallback(OnPosition, reinterpret_cast<intptr_t>(this));
	m_pEvents->SetEndHeardCallback(OnEndHeard, reinterpret_cast<intptr_t>(this));
	// Stored before StartCurrent, which creates the software voice with m_Params.
	m_Params = Params;
	if (!StartCurrent(m_pCurrent))
	{
		SndReleaseEventTool(m_pEvents, m_lEventInput);
		return 0;
	}
	SetParams(Params);
	return 1;
}

int32_t CTransitionVoice::StartCurrent(SndResource* Resource)
{
	CVoice* Made = nullptr;
	if (CreateSoftwareVoice(&Made, &TransitionDescriptor(Resource), m_Format, Resource, &m_Params) != 0)
		return 0;
	m_pCurrentVoice = static_cast<CSoftwareVoice*>(Made);
	m_lEventInput = m_pEvents->ConnectInput(m_pCurrentVoice->GetOutput());
	if (m_lEventInput < 0)
	{
		ReleaseSoftwareVoice(&Made);
		m_pCurrentVoice = nullptr;
		return 0;
	}
	// Set only once the voice is connected, so a failed start leaves m_pCurrent unchanged.
	m_pCurrent = m_pOwner = Resource;
	return 1;
}

void CTransitionVoice::PrepareNext()
{
	if (!m_pNext || !m_pCurrentVoice)
		return;
	// A resource of the same type, or one that comes after the near end was seen, is queued on the
	// current voice. Otherwise a second voice is made ahead, for OnEnd to swap in.
	if ((m_pCurrent && m_pNext->Type == m_pCurrent->Type) || m_bNearEndSeen)
	{
		m_pCurrentVoice->QueueSegment(TransitionDescriptor(m_pNext), m_pNext);
		return;
	}
	CVoice* Made = nullptr;
	// Without a voice of its own the next resource is switched to on the current voice.
	if (CreateSoftwareVoice(&Made, &TransitionDescriptor(m_pNext), m_Format, m_pNext, &m_Params) == 0)
		m_pNextVoice = static_cast<CSoftwareVoice*>(Made);
}

void CTransitionVoice::OnNearEnd(intptr_t Argument)
{
	CTransitionVoice* V = reinterpret_cast<CTransitionVoice*>(Argument);
	V->PrepareNext();
	if (GTransitionNearEnd && !V->m_bNearEndSeen)
		GTransitionNearEnd(V->m_lUserHandle);
	// Raised after the callback, so that further near-end events do not call the user again until
	// OnEnd or OnPosition lowers it.
	V->m_bNearEndSeen = true;
}

void CTransitionVoice::OnEnd(intptr_t Argument)
{
	CTransitionVoice* V = reinterpret_cast<CTransitionVoice*>(Argument);
	V->m_bNearEndSeen = false;
	// With nothing to follow, the row is emptied; a null m_pCurrent makes the next QueueResource
	// start afresh.
	if (!V->m_pNext)
	{
		V->m_pCurrent = V->m_pAfterNext = nullptr;
		V->ReleaseVoices();
		return;
	}
	// Disconnected first because the voice behind this input may be released just below.
	if (V->m_lEventInput >= 0)
		V->m_pEvents->DisconnectInput(V->m_lEventInput);
	V->m_lEventInput = -1;
	if (V->m_pNextVoice)
	{
		// A fade in progress is handed to the new voice, so that it carries on across the change
		// instead of starting over.
		if (V->m_bFadeActive && V->m_pCurrentVoice)
		{
			SndFadeState State;
			V->m_pCurrentVoice->GetFadeState(State);
			V->m_pNextVoice->SetFadeState(State);
		}
		CVoice* Old = V->m_pCurrentVoice;
		ReleaseSoftwareVoice(&Old);
		V->m_pCurrentVoice = V->m_pNextVoice;
		V->m_pNextVoice = nullptr;
	}
	// The row moves up by one: with A sounding, B next and C after it, B becomes current, C next,
	// and the last place is empty.
	V->m_pCurrent = V->m_pOwner = V->m_pNext;
	V->m_pNext = V->m_pAfterNext;
	V->m_pAfterNext = nullptr;
	if (!V->m_pCurrentVoice)
		return;
	if (!V->m_pCurrentVoice->SwitchResource(TransitionDescriptor(V->m_pCurrent), V->m_pCurrent))
	{
		// The voice gave up its tools: nothing more can play.
		V->m_pCurrent = V->m_pNext = nullptr;
		V->ReleaseVoices();
		return;
	}
	// The event tool is reset before it gets the new part's output; the output is fetched again
	// because the voice may be another one or have changed its tools in SwitchResource.
	V->m_pEvents->ResetState();
	CTool* Output = V->m_pCurrentVoice->GetOutput();
	V->m_lEventInput = Output ? V->m_pEvents->ConnectInput(Output) : -1;
	V->m_pCurrentVoice->SetParams(V->m_Params);
}

void CTransitionVoice::OnPosition(intptr_t Argument)
{
	CTransitionVoice* V = reinterpret_cast<CTransitionVoice*>(Argument);
	V->m_bFadeActive = false;
	V->m_bNearEndSeen = false;
	V->ReleaseVoices();
	V->m_pCurrent = V->m_pNext = V->m_pAfterNext = nullptr;
	// Called last, when the row is already empty, so a resource queued from the completion
	// callback starts at once as the current one.
	if (V->m_pfnCompletion)
		V->m_pfnCompletion(V->m_pCompletionArgument);
}

void CTransitionVoice::OnEndHeard(intptr_t Argument)
{
	if (GTransitionEndHeard)
		GTransitionEndHeard(reinterpret_cast<CTransitionVoice*>(Argument)->m_lUserHandle);
}

int32_t CTransitionVoice::QueueResource(SndResource* Resource)
{
	if (!Resource)
		return 0;
	// Before the near end, a new resource replaces the one waiting: with A sounding, queueing B
	// and then C leaves only C. After it, B is already prepared and stays next, so C goes behind
	// it, and a further D would replace C.
	if (!m_bNearEndSeen)
	{
		if (!m_pCurrent)
			return StartCurrent(Resource);
		m_pNext = Resource;
		return 1;
	}
	if (m_pNext)
	{
		m_pAfterNext = Resource;
		return 1;
	}
	m_pNext = Resource;
	PrepareNext();
	return 1;
}

void CTransitionVoice::Fade(SndReal Duration, int32_t Curve, SndReal Target, SndFadeCallback Callback, void* Argument)
{
	m_pfnCompletion = Callback;
	m_pCompletionArgument = Argument;
	m_bFadeActive = true;
	// The software voice gets no callback of its own: the position event armed below reports the
	// end of the fade, and OnPosition then releases the voices before calling the completion.
	if (m_pCurrentVoice)
		m_pCurrentVoice->Fade(Duration, Curve, Target, nullptr, nullptr);
	if (m_pEvents)
		m_pEvents->ArmPositionEvent(Duration, 0);
}

void CTransitionVoice::Pause()
{
	if (m_pCurrentVoice)
		m_pCurrentVoice->Pause();
	if (m_pEvents)
		m_pEvents->Pause();
}

void CTransitionVoice::Resume()
{
	if (m_pCurrentVoice)
		m_pCurrentVoice->Resume();
	if (m_pEvents)
		m_pEvents->Resume();
}

void CTransitionVoice::SetPosition(SndReal Seconds)
{
	if (m_pCurrentVoice)
		m_pCurrentVoice->SetPosition(Seconds);
}

// Read from the event tool, whereas SetPosition acts on the current software voice.
SndReal CTransitionVoice::GetPosition() { return m_pEvents ? m_pEvents->GetPosition() : SND_C_REAL_UNKNOWN; }

void CTransitionVoice::GetGains(SndReal& Left, SndReal& Right)
{
	if (m_pCurrentVoice)
		m_pCurrentVoice->GetGains(Left, Right);
	else
		Left = Right = 0;
}

int32_t CTransitionVoice::IsFinished() { return !m_pEvents || m_pEvents->GetState() == SND_TOOL_STATE_FINISHED; }

void CTransitionVoice::SetParams(const SndParameters& Params)
{
	// Kept for the voices still to come: PrepareNext creates them with these parameters and OnEnd
	// applies them again after a change.
	m_Params = Params;
	if (m_pCurrentVoice)
		m_pCurrentVoice->SetParams(Params);
}

void CTransitionVoice::FadeTrack(SndReal Duration, SndReal Target, int32_t Curve, int32_t Track, int32_t Flags)
{
	// The voice prepared for the next part is faded as well, so that the track keeps its fade when
	// that voice takes over.
	for (CSoftwareVoice* V : {m_pCurrentVoice, m_pNextVoice})
		if (V)
			V->FadeTrack(Duration, Target, Curve, Track, Flags);
}

void CTransitionVoice::FadeTrackChannel(SndReal Duration, SndReal Target, int32_t Curve, int32_t Channel,
	int32_t Flags)
{
	for (CSoftwareVoice* V : {m_pCurrentVoice, m_pNextVoice})
		if (V)
			V->FadeTrackChannel(Duration, Target, Curve, Channel, Flags);
}
