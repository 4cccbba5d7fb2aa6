/*
 * Pulls frames from one input until a request is full and turns the statuses that come back into
 * callbacks for the near end, the end, the heard end and a position. Process does this work and
 * calls the owner from inside the request. Two frame countdowns, one for the start and one for a
 * pending end, hold back the heard position and the end-heard callback by the output latency.
 * SetFormat has to come before ConnectInput, because the frame size, the accepted input format and
 * the latency in frames all follow from the format.
 */
#include "CVoiceEventTool.h"

#include "managers/CSoundManager.h"

#include <algorithm>
#include <cstring>

int32_t CreateVoiceEventTool(CTool** Holder, const SndFormat& Format)
{
	if (!Holder)
		return -1;
	CVoiceEventTool* Tool = new CVoiceEventTool(SND_fn_rGetSoundManager().GetLatency());
	if (!Tool)
		return -1;
	if (!Tool->SetFormat(Format))
	{
		delete Tool;
		return -1;
	}
	*Holder = Tool;
	return 0;
}

int32_t CVoiceEventTool::LatencyFrames() const
{
	if (m_bUntracked)
		return 0;
	// 16.16 seconds times the rate gives frames: 32768 (half a second) at 48000 is 24000. The
	// product needs 64 bits, since a full second at that rate, 65536 * 48000, already exceeds a
	// signed 32-bit value.
	return static_cast<int32_t>(static_cast<int64_t>(m_rLatency) * m_Format.Rate / 65536);
}

int32_t CVoiceEventTool::SetFormat(const SndFormat& Format)
{
	if (!CTool::SetFormat(Format))
		return 0;
	// Bytes of one frame, 2 channels * 16 bits / 8 = 4; Process uses it to step through the
	// buffer.
	m_ulFrameSize = Format.Channels * Format.Bits / 8;
	return 1;
}

int32_t CVoiceEventTool::AcceptsInputFormat(const SndFormat& F)
{
	return F.FormatTag == m_Format.FormatTag && F.Bits == m_Format.Bits && F.Channels == m_Format.Channels &&
		F.Rate == m_Format.Rate;
}

int32_t CVoiceEventTool::ConnectInput(CTool* Input)
{
	if (!Input)
		return -1;
	SndFormat F;
	Input->GetFormat(F);
	// Frames pass through unconverted, so an input in another format cannot be taken.
	if (F.FormatTag != SND_FORMAT_PCM_FRAMES || !AcceptsInputFormat(F))
		return -1;
	m_pInput = Input;
	// The countdown matters only while m_bStarting is set.
	m_lStartCountdown = LatencyFrames();
	return 0;
}

int32_t CVoiceEventTool::DisconnectInput(int32_t)
{
	if (!m_pInput)
		return 0;
	m_pInput = nullptr;
	return 1;
}

SndReal CVoiceEventTool::GetPosition()
{
	if (m_bUntracked || m_Format.Rate == 0)
		return SND_C_REAL_UNKNOWN;
	// Capped because 16.16 seconds in 32 bits end just below 32768 seconds.
	return static_cast<SndReal>(std::min<int64_t>(m_lHeard * 65536 / m_Format.Rate, INT32_MAX));
}

// Arming again restarts the count. Process counts requested frames, not delivered ones, so the
// event also falls due while the input starves.
void CVoiceEventTool::ArmPositionEvent(SndReal Duration, uint32_t Value)
{
	m_bArmed = true;
	m_lCounted = 0;
	m_lTarget = static_cast<int32_t>(static_cast<int64_t>(Duration) * m_Format.Rate / 65536);
	m_ulValue = Value;
}

void CVoiceEventTool::NearEnd()
{
	m_NearEnd();
	// Keeps the segment's end from reporting the near end a second time.
	m_bNearReported = true;
}

int32_t CVoiceEventTool::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED)
		return SND_TOOL_FINISHED;
	if (m_lState == SND_TOOL_STATE_PAUSED)
		return SND_TOOL_PAUSED;
	const uint32_t N = Request.Count;
	uint8_t* Out = static_cast<uint8_t*>(Request.Buffer);
	uint32_t Total = 0;
	// Stands when nothing is pulled, because the input has ended or is gone.
	int32_t S = SND_TOOL_FINISHED;
	// The callbacks may change the input: it is read again before every pull.
	while (Total < N && !m_bInputEnded && m_pInput)
	{
		uint32_t Got = 0;
		S = m_pInput->Process({N - Total, Out + static_cast<size_t>(Total) * m_ulFrameSize}, Got, this);
		// An input that claims more than was asked must not push Total past the request.
		Got = std::min(Got, N - Total);
		// A span an input left silent is written as silence here: a request may
		// hold both such a span and frames of the data that follows it.
		if (SndIsSilentStatus(S))
		{
			if (Got)
				std::memset(Out + static_cast<size_t>(Total) * m_ulFrameSize, 0, static_cast<size_t>(Got) * m_ulFrameSize);
			// The buffer now holds real zeros, so the status becomes its data counterpart and the
			// switch needs no silent cases.
			S = S == SND_TOOL_SILENCE ? SND_TOOL_DATA : S == SND_TOOL_SILENT_SEGMENT_END ? SND_TOOL_SEGMENT_END
																						  : SND_TOOL_SEGMENT_NEAR;
		}
		switch (S)
		{
		case SND_TOOL_FINISHED:
			m_bInputEnded = true;
			// With an end still unheard the tool keeps running; the countdown below finishes it
			// later.
			if (!m_bEndPending)
				m_lState = SND_TOOL_STATE_FINISHED;
			break;
		case SND_TOOL_SEGMENT_END:
			// A segment too short to announce its near end still gets that callback before its
			// end.
			if (!m_bNearReported)
				m_NearEnd();
			m_bNearReported = false;
			m_End();
			m_bEndPending = true;
			m_lEndCountdown = LatencyFrames();
			break;
		case SND_TOOL_SEGMENT_NEAR:
			if (m_bUntracked)
			{
				m_bEndPending = false;
				NearEnd();
			}
			else if (m_bEndPending)
			{
				// This near end belongs to the next segment while the previous end is not yet
				// heard. It is held back until after m_EndHeard, and the caller sees plain data.
				m_bNearDeferred = true;
				S = SND_TOOL_DATA;
			}
			else
				NearEnd();
			break;
		default:
			break;
		}
		Total += Got;
		if (S == SND_TOOL_ERROR || S == SND_TOOL_STARVED)
			break;
	}

	if (m_bStarting)
	{
		// Once the input gives nothing more, the start latency runs on the output's own pace.
		m_lStartCountdown -= m_bInputEnded || !m_pInput ? N : Total;
		if (m_lStartCountdown <= 0)
		{
			m_bStarting = false;
			// The overshoot is what has been heard. With a latency of 2400 and requests of 1000
			// the countdown goes 1400, 400, -600, so 600 frames are heard.
			m_lHeard = -m_lStartCountdown;
		}
	}
	else if (m_bEndPending)
	{
		// Counts the whole request, as the output moves on even when fewer frames were delivered.
		m_lEndCountdown -= N;
		if (m_lEndCountdown > 0)
			m_lHeard += N;
		else
		{
			m_EndHeard();
			if (m_bNearDeferred)
			{
				m_bNearDeferred = false;
				NearEnd();
			}
			if (m_bInputEnded || !m_pInput)
				m_lState = SND_TOOL_STATE_FINISHED;
			m_bEndPending = false;
			// Frames past the heard end already belong to the next segment, so its position starts
			// with them.
			m_lHeard = -m_lEndCountdown;
		}
	}
	else
		m_lHeard += Total;
	OutCount = Total;

	if (m_bArmed)
	{
		m_lCounted += N;
		// Without an input the event fires at once instead of waiting for its target.
		if (m_lCounted >= m_lTarget || !m_pInput)
		{
			m_Position();
			m_bArmed = false;
			// Starts over as for a new stream: position 0, the start latency ahead, and the input
			// pulled again even if it had ended.
			m_bEndPending = false;
			m_bInputEnded = false;
			m_lHeard = 0;
			m_lStartCountdown = LatencyFrames();
			m_bStarting = true;
		}
	}
	// FINISHED is held back as STARVED until the pending end has been heard.
	return S == SND_TOOL_FINISHED && m_bEndPending ? SND_TOOL_STARVED : S;
}

void SndReleaseEventTool(CVoiceEventTool*& Events, int32_t& Input)
{
	if (Events && Input >= 0)
		Events->DisconnectInput(Input);
	Input = -1;
	SndReleaseInto(Events);
}

CVoiceEventTool* SndCreateEventTool(const SndFormat& Format, intptr_t Owner, SndVoiceEventCallback NearEnd,
	SndVoiceEventCallback End)
{
	CTool* Made = nullptr;
	if (CreateVoiceEventTool(&Made, Format) != 0)
		return nullptr;
	// The cast holds because CreateVoiceEventTool puts nothing but a CVoiceEventTool into the
	// holder.
	CVoiceEventTool* Events = static_cast<CVoiceEventTool*>(Made);
	Events->SetNearEndCallback(NearEnd, Owner);
	Events->SetEndCallback(End, Owner);
	return Events;
}
