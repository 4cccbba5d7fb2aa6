/*
 * Plays a resource as an attack followed by a repeating loop, using one inner software voice whose
 * output passes through an event tool. SplitResource cuts the source into two descriptors, and
 * OpenLoopingVoice starts the inner voice on the first part that has data. From then on the event
 * tool's callbacks drive the voice: near the end of a pass the loop is queued, and at the end the
 * inner voice is switched to it. Positions are converted between the whole sound and the part now
 * playing.
 */
#include "CLoopingVoice.h"

#include "managers/CSoundManager.h"

#include "sound/SndCore.h"
#include "sound/SndMath.h"
#include "sound/SndPlay.h"

#include <cstdio>

int32_t CreateLoopingVoice(CVoice** Holder, const SndFormat& Format, SndResource* Resource, const SndParameters* Params)
{
	if (!Holder || !Resource)
		return -1;
	CLoopingVoice* V = new CLoopingVoice;
	if (!V)
		return -1;
	if (!V->SetFormat(Format))
	{
		delete V;
		return -1;
	}
	// The order matters: opening reads the format, both parts and the owner, and SetParams can
	// reach the inner voice only once it is open.
	V->SplitResource(Resource);
	V->m_pOwner = Resource;
	if (!V->OpenLoopingVoice())
	{
		delete V;
		return -1;
	}
	V->SetParams(Params ? *Params : SND_fn_stNeutralParameters());
	*Holder = V;
	return 0;
}

CLoopingVoice::~CLoopingVoice() { ReleaseParts(); }

void CLoopingVoice::ReleaseParts()
{
	// The event tool goes first, as it reads from the inner voice and its callbacks hold a pointer
	// to this object.
	SndReleaseEventTool(m_pEvents, m_lEventInput);
	CVoice* Inner = m_pInner;
	ReleaseSoftwareVoice(&Inner);
	// Clearing the pointer matters because a failed opening releases the parts and the destructor
	// then comes through here again.
	m_pInner = nullptr;
}

void CLoopingVoice::SplitResource(SndResource* Resource)
{
	const SndSourceDescriptor* D = SND_fn_pSourceDescriptor(Resource);
	const SndSourceDescriptor Whole = D ? *D : SndSourceDescriptor{};
	m_Attack = Whole;
	m_Loop = Whole;
	m_rAttackDuration = 0;
	if (Resource->Type != TYPE_SAMPLE)
	{
		// Other types have no attack: the loop keeps the whole source, and the voice is in its
		// loop from the start.
		m_Attack.Size = m_Attack.Extra = 0;
		return;
	}
	const SndSampleArea& S = Resource->Sample;
	// The loop start comes from the bank: one past the data loops the whole sound.
	const uint32_t Bytes = S.AttackBytes <= Whole.Size ? S.AttackBytes : 0;
	const uint32_t Frames = Bytes && S.AttackFrames <= Whole.Extra ? S.AttackFrames : 0;
	m_Attack.Size = Bytes;
	m_Attack.Extra = Frames;
	if (Whole.IsFile)
		m_Loop.FileOffset = Whole.FileOffset + Bytes;
	else if (Whole.Location)
		m_Loop.Location = static_cast<const uint8_t*>(Whole.Location) + Bytes;
	// Example: 96000 bytes of 2-byte frames at 48000 a second with an attack of 9600 bytes (4800
	// frames) leave a loop of 86400 bytes and an attack duration of 0.1 s.
	m_Loop.Size = Whole.Size - Bytes;
	m_Loop.Extra = Whole.Extra - Frames;
	if (S.Rate)
		m_rAttackDuration = SND_fn_rDivRealRealSnd(SndRealFromInt(static_cast<int32_t>(Frames)), SndRealFromInt(static_cast<int32_t>(S.Rate)));
}

int32_t CLoopingVoice::OpenLoopingVoice()
{
	m_pEvents = SndCreateEventTool(m_Format, reinterpret_cast<intptr_t>(this), OnNearEnd, OnEnd);
	if (!m_pEvents)
		return 0;
	CVoice* Inner = nullptr;
	const SndSourceDescriptor& First = m_Attack.Size ? m_Attack : m_Loop;
	m_bInLoop = m_Attack.Size == 0;
	if (CreateSoftwareVoice(&Inner, &First, m_Format, m_pOwner, &m_Params) != 0)
	{
		ReleaseParts();
		return 0;
	}
	m_pInner = static_cast<CSoftwareVoice*>(Inner);
	m_lEventInput = m_pEvents->ConnectInput(m_pInner->GetOutput());
	if (m_lEventInput < 0)
	{
		ReleaseParts();
		return 0;
	}
	m_pEvents->SetUntracked(true);
	return 1;
}

void CLoopingVoice::OnNearEnd(intptr_t Argument)
{
	CLoopingVoice* V = reinterpret_cast<CLoopingVoice*>(Argument);
	// The flag keeps a second near-end call in the same pass from queueing the loop twice; OnEnd
	// clears it for the next pass.
	if (V->m_pInner && !V->m_bLoopQueued)
	{
		V->m_pInner->QueueSegment(V->m_Loop, nullptr);
		V->m_bLoopQueued = true;
	}
}

void CLoopingVoice::OnEnd(intptr_t Argument)
{
	CLoopingVoice* V = reinterpret_cast<CLoopingVoice*>(Argument);
	if (V->m_pInner)
	{
		// The input is detached before the switch and the output fetched again after it, so the
		// event tool does not hold on to an output of the old chain.
		V->m_pEvents->DisconnectInput(V->m_lEventInput);
		V->m_pInner->SwitchResource(V->m_Loop, V->m_pOwner);
		V->m_pEvents->ResetState();
		V->m_lEventInput = V->m_pInner->GetOutput() ? V->m_pEvents->ConnectInput(V->m_pInner->GetOutput()) : -1;
		// The switch set the chain up anew: the sound's parameters go to it again.
		V->m_pInner->SetParams(V->m_Params);
	}
	V->m_bLoopQueued = false;
	V->m_bInLoop = true;
}

void CLoopingVoice::Pause()
{
	if (m_pEvents)
		m_pEvents->Pause();
	if (m_pInner)
		m_pInner->Pause();
}

void CLoopingVoice::Resume()
{
	// The reverse of the order in Pause, so the event tool is not left running over a paused inner
	// voice.
	if (m_pInner)
		m_pInner->Resume();
	if (m_pEvents)
		m_pEvents->Resume();
}

void CLoopingVoice::SetPosition(SndReal Seconds)
{
	// Once in the loop, the inner voice counts from the loop start: after a 0.1 s attack, 0.5 s
	// becomes 0.4 s.
	if (m_pInner)
		m_pInner->SetPosition(m_bInLoop ? Seconds - m_rAttackDuration : Seconds);
}

SndReal CLoopingVoice::GetPosition()
{
	if (!m_pInner)
		return SND_C_REAL_UNKNOWN;
	const SndReal P = m_pInner->GetPosition();
	// The two special values pass through unchanged; adding the attack duration would turn them
	// into ordinary positions.
	if (!m_bInLoop || P == SND_C_REAL_UNKNOWN || P == SND_C_REAL_FINISHED)
		return P;
	return P + m_rAttackDuration;
}

void CLoopingVoice::GetGains(SndReal& Left, SndReal& Right)
{
	if (m_pInner)
		m_pInner->GetGains(Left, Right);
	else
		Left = Right = 0;
}

// The inner voice is not asked, since the end of one pass is not the end of the sound.
int32_t CLoopingVoice::IsFinished() { return !m_pEvents || m_pEvents->GetState() == SND_TOOL_STATE_FINISHED; }

void CLoopingVoice::SetParams(const SndParameters& Params)
{
	m_Params = Params;
	if (m_Loop.IsFile && m_Params.Pitch > SND_C_REAL_ONE)
	{
		char Text[160];
		std::snprintf(Text, sizeof Text,
			"Pitch factor cannot be greater than 1.0 for streamed resources 0x%x.\nPitch ratio will be clamp to 1.0)",
			m_pOwner ? m_pOwner->EditorId : 0u);
		SND_fn_vDisplayErrorEx(SND_ERR_DYNAMIC_PARAMS, Text, 0);
		// The limit is applied to the stored copy, so OnEnd hands the limited pitch on after each
		// switch.
		m_Params.Pitch = SND_C_REAL_ONE;
	}
	if (m_pInner)
		m_pInner->SetParams(m_Params);
}

void CLoopingVoice::FadeTrack(SndReal Duration, SndReal Target, int32_t Curve, int32_t Track, int32_t Flags)
{
	if (m_pInner && m_pOwner && m_pOwner->Type == TYPE_MULTITRACK)
		m_pInner->FadeTrack(Duration, Target, Curve, Track, Flags);
}

void CLoopingVoice::FadeTrackChannel(SndReal Duration, SndReal Target, int32_t Curve, int32_t Channel, int32_t Flags)
{
	if (m_pInner && m_pOwner && m_pOwner->Type == TYPE_MULTITRACK)
		m_pInner->FadeTrackChannel(Duration, Target, Curve, Channel, Flags);
}
