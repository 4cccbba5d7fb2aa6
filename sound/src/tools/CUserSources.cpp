/*
 * Feeds the game's own bytes to a voice, either by calling the game for each request or by copying
 * from a queue of pushed buffers. Data and reset markers share one list, read from the front, and
 * a used-up buffer is handed back through the release callback. Reads follow a phase: 0 is
 * ordinary, 1 means the near end was announced, 2 that the end was; ClearReset brings it back to
 * 0.
 */
#include "CUserSources.h"

#include "sound/SndCore.h"

#include <algorithm>
#include <cstring>

int32_t CUserSourceTool::AcceptsInputFormat(const SndFormat& F)
{
	return F.FormatTag == m_Format.FormatTag && F.Bits == m_Format.Bits && F.Channels == m_Format.Channels &&
		F.Rate == m_Format.Rate;
}

int32_t CUserSourceTool::SetFormat(const SndFormat& Format)
{
	if (!CTool::SetFormat(Format))
		return 0;
	// A source yields the stream's bytes, whatever they decode to.
	m_Format.FormatTag = SND_FORMAT_RAW_BYTES;
	return 1;
}

int32_t CCallbackSourceTool::ReadBytes(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_PAUSED)
		return SND_TOOL_PAUSED;
	if (!m_pGameCallback || !Request.Buffer)
		return SND_TOOL_STARVED;
	// No count is read back, so the callback must fill the whole request.
	reinterpret_cast<SndUserFillCallback>(m_pGameCallback)(m_lStream, Request.Count, Request.Buffer);
	OutCount = Request.Count;
	m_ulDelivered += Request.Count;
	return SND_TOOL_DATA;
}

CPushBufferTool::Node* CPushBufferTool::Append(int32_t Kind)
{
	Node* N = static_cast<Node*>(SND_fn_pvMallocSnd(sizeof(Node)));
	if (!N)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Could not push buffer, not enough memory.");
		return nullptr;
	}
	std::memset(N, 0, sizeof *N);
	N->Kind = Kind;
	// Buffers and markers draw on one counter: a first buffer pushed with ResetAfter gets 0, its
	// marker 1 and the next buffer 2.
	N->Id = m_lNextId++;
	(m_pLast ? m_pLast->Next : m_pFirst) = N;
	m_pLast = N;
	++m_lQueued;
	return N;
}

void CPushBufferTool::PopFront()
{
	Node* N = m_pFirst;
	m_pFirst = N->Next;
	if (!m_pFirst)
		m_pLast = nullptr;
	--m_lQueued;
	SND_fn_vFreeSnd(N);
}

void CPushBufferTool::Release(const Node* N) const
{
	if (N->Kind == 0 && m_pGameCallback)
		reinterpret_cast<SndUserReleaseCallback>(m_pGameCallback)(m_lStream, N->Id, N->Value);
}

int32_t CPushBufferTool::PushBuffer(const SndUserBuffer& Buffer, intptr_t Value, bool ResetAfter)
{
	// A buffer without bytes to read would never be handed back by a read.
	if (!Buffer.Data && Buffer.Size)
		return -1;
	Node* N = Append(0);
	if (!N)
		return -1;
	// Only the pointer is kept, so the game's memory must stay valid until the release callback
	// names it.
	N->Size = Buffer.Size;
	N->Data = static_cast<const uint8_t*>(Buffer.Data);
	N->Value = Value;
	const int32_t Id = N->Id;
	if (ResetAfter)
		PushReset();
	return Id;
}

int32_t CPushBufferTool::PushReset()
{
	Node* N = Append(1);
	return N ? N->Id : -1;
}

void CPushBufferTool::FlushBuffers()
{
	while (m_pFirst)
	{
		Release(m_pFirst);
		PopFront();
	}
}

int32_t CPushBufferTool::ReadBytes(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_PAUSED)
		return SND_TOOL_PAUSED;
	if (!m_pFirst)
		return SND_TOOL_STARVED;
	const uint32_t N = Request.Buffer ? Request.Count : 0;
	uint64_t Unread = 0;
	bool Marker = false;
	for (const Node* At = m_pFirst; At; At = At->Next)
	{
		if (At->Kind == 1)
			Marker = true;
		else
			Unread += At->Size - At->Consumed;
	}
	// Without a marker a read is all or nothing: 3000 unread bytes against a request of 4096 leave
	// the queue untouched. A marker anywhere in the queue allows a short read, since the piece
	// before it may end there.
	if (!Marker && Unread < N)
		return SND_TOOL_STARVED;
	uint8_t* Out = static_cast<uint8_t*>(Request.Buffer);
	uint32_t Total = 0;
	// Bytes copied into a request are always reported with it: they were taken
	// from the game's buffers (and possibly handed back) and exist nowhere else.
	auto Answer = [&](int32_t Status) {
		OutCount = Total;
		m_ulDelivered += Total;
		return Status;
	};
	while (Total < N)
	{
		if (m_bResetPending)
		{
			if (m_bNoDataYet)
			{
				m_bResetPending = false;
				return Answer(SND_TOOL_STARVED);
			}
			// A marker met in phase 0 takes two answers: NEAR, with the bytes copied so far, then
			// END from a later read. No data behind the marker is read in between.
			switch (m_lPhase)
			{
			case 0:
				m_lPhase = 1;
				return Answer(SND_TOOL_SEGMENT_NEAR);
			case 1:
				m_bResetPending = false;
				m_lPhase = 2;
				return Answer(SND_TOOL_SEGMENT_END);
			default:
				return Answer(SND_TOOL_STARVED);
			}
		}
		if (!m_pFirst)
			return Answer(SND_TOOL_STARVED);
		if (m_pFirst->Kind == 1)
		{
			PopFront();
			// This flag starts out true, so a marker ahead of the first data is dropped too,
			// without the warning.
			if (m_bLastWasReset)
			{
				if (!m_bNoDataYet)
					SND_fn_vDisplayError(SND_ERR_WARNING, "Warning: 2 Queued resets in a row, second one ignored.");
				continue;
			}
			m_bLastWasReset = true;
			if (m_lPhase == 2)
				SND_fn_vDisplayError(SND_ERR_WARNING, "Time between 2 resets is smaller than audio renderer latency : This is "
													  "not supported yet. Reset is ignored.");
			else if (m_lPhase == 0)
				m_bResetPending = true;
			else
			{
				// The near end is already announced, so the end can go out at once with the bytes
				// copied so far.
				m_lPhase = 2;
				return Answer(SND_TOOL_SEGMENT_END);
			}
			continue;
		}
		Node* D = m_pFirst;
		m_bNoDataYet = false;
		m_bLastWasReset = false;
		const uint32_t Take = std::min(N - Total, D->Size - D->Consumed);
		if (Take)
			std::memcpy(Out + Total, D->Data + D->Consumed, Take);
		Total += Take;
		D->Consumed += Take;
		if (D->Consumed == D->Size)
		{
			Release(D);
			PopFront();
		}
	}
	OutCount = N;
	m_ulDelivered += N;
	if (m_lPhase != 0)
		return SND_TOOL_DATA;
	// The third filled request in phase 0 announces a near end although no marker was met. A later
	// marker then finds phase 1 and ends its piece in a single answer.
	if (++m_lIdleReads < 3)
		return SND_TOOL_DATA;
	m_lIdleReads = 0;
	m_lPhase = 1;
	return SND_TOOL_SEGMENT_NEAR;
}

namespace
{
template <class T> CUserSourceTool* Make() { return new T; }
} // namespace

int32_t CreateUserSource(CUserSourceTool** Holder, const SndFormat& Format, const SndUserStreamSettings& Settings,
	intptr_t Stream)
{
	if (!Holder)
		return -1;
	CUserSourceTool* S = nullptr;
	switch (Settings.Kind)
	{
	case SND_USER_EMPTY:
		S = Make<CEmptySourceTool>();
		break;
	case SND_USER_CALLBACK:
		S = Make<CCallbackSourceTool>();
		break;
	case SND_USER_PUSH:
		S = Make<CPushBufferTool>();
		break;
	default:
		return -1;
	}
	if (!S)
		return -1;
	if (!S->SetFormat(Format))
	{
		delete S;
		return -1;
	}
	S->m_lStream = Stream;
	// The kind decides the type this pointer is cast to: a fill function for callback sources, a
	// release function for push sources.
	S->m_pGameCallback = Settings.GameCallback;
	*Holder = S;
	return 0;
}
