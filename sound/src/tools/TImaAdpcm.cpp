/*
 * Turns an IMA ADPCM byte stream into 16-bit frames, asking the source for just the bytes that the
 * requested frames need. Process reads the header on the first successful read, then copies raw
 * frames, then expands codes, starting from the predictors and step indices the header supplied.
 * Those states, the count of raw frames left and a held-over mono sample carry from one call to
 * the next, so the stream has to be consumed in order. When the source ends while output is still
 * owed, a further call delivers the rest without reading.
 */
#include "TImaAdpcm.h"

#include "sound/SndCore.h"
#include "sound/SndMath.h"

#include <cstdio>
#include <cstring>

namespace
{
const int16_t StepTable[89] = {7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60,
	66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598,
	658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026,
	4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385,
	24623, 27086, 29794, 32767};
const int8_t IndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr uint8_t SND_C_IMA_VERSION = 5;

int16_t ReadLe16(const uint8_t* P) { return static_cast<int16_t>(P[0] | (P[1] << 8)); }

// Headers come from outside: an index past the table is brought into it.
uint8_t ClampIndex(int32_t Index) { return static_cast<uint8_t>(Index < 0 ? 0 : (Index > 88 ? 88 : Index)); }
} // namespace

// The step is taken before the index moves, so a code affects the step of the next one. The low
// three bits give the size, bit 3 the sign. From predictor 0 and index 0, code 7 uses step 7: 7 *
// 15 >> 3 = 13 is the new sample and the index becomes 8; code 15 would give -13.
int16_t SND_fn_wImaDecodeNibble(SndImaChannel& Channel, uint8_t Nibble)
{
	const int32_t Step = StepTable[ClampIndex(Channel.Index)];
	Channel.Index = ClampIndex(Channel.Index + IndexTable[Nibble & 7]);
	const int32_t Diff = (Step * (2 * (Nibble & 7) + 1)) >> 3;
	int32_t P = (Nibble & 8) ? Channel.Predictor - Diff : Channel.Predictor + Diff;
	P = P < -32768 ? -32768 : (P > 32767 ? 32767 : P);
	Channel.Predictor = static_cast<int16_t>(P);
	return Channel.Predictor;
}

TImaAdpcm::~TImaAdpcm() { SND_fn_vFreeSnd(m_pBuffer); }

int32_t TImaAdpcm::SetFormat(const SndFormat& Format)
{
	if (!CTool::SetFormat(Format) || Format.Bits != 16)
		return 0;
	m_ulChannels = Format.Channels;
	m_bStereo = m_ulChannels != 1;
	return 1;
}

// Room for the codes of 1024 frames: 512 bytes in mono, 1024 in stereo. Process grows it when a
// request needs more.
bool TImaAdpcm::AllocateInput() { return GrowInput((1024u << m_ulChannels) / 4); }

bool TImaAdpcm::GrowInput(uint32_t Bytes)
{
	if (Bytes <= m_ulBufferBytes && m_pBuffer)
		return true;
	// Size 0 still asks for one byte, because Process takes a null buffer as an error. On failure
	// the old pointer and size stay in place for the destructor to free.
	void* Grown = SND_fn_pvReAllocSnd(m_pBuffer, Bytes ? Bytes : 1);
	if (!Grown)
		return false;
	m_pBuffer = static_cast<uint8_t*>(Grown);
	m_ulBufferBytes = Bytes;
	return true;
}

SndReal TImaAdpcm::GetPosition()
{
	if (m_lState == SND_TOOL_STATE_FINISHED)
		return SND_C_REAL_FINISHED;
	if (m_Format.Rate == 0)
		return SND_C_REAL_UNKNOWN;
	return SND_fn_rDivRealRealSnd(static_cast<SndReal>(m_ulDelivered), static_cast<SndReal>(m_Format.Rate));
}

void TImaAdpcm::ResetState()
{
	CTool::ResetState();
	m_Left = m_Right = {};
	CSingleInputTool::DisconnectInput(0);
	// With the channel count at 0, Process refuses to run until SetFormat is called again. The
	// buffer is kept for reuse.
	m_ulChannels = 0;
	m_ulDelivered = 0;
	m_bPending = m_bHeaderRead = m_bEndPending = false;
	m_ulRawLeft = SND_C_IMA_RAW_FRAMES;
}

bool TImaAdpcm::ReadHeader(const uint8_t* Header)
{
	// The whole header is kept because its trailing-sample fields at bytes 24 and 26 are needed at
	// the end of the stream, usually several calls later.
	std::memcpy(m_Header, Header, SND_C_IMA_HEADER_BYTES);
	const uint32_t Id = m_pOwner ? m_pOwner->EditorId : 0;
	char Text[128];
	if (Header[0] != SND_C_IMA_VERSION)
	{
		std::snprintf(Text, sizeof(Text), "TImaAdpcm: IMA-ADPCM version seems to be too old (res id 0x%x).", Id);
		SND_fn_vDisplayError(SND_ERR_WARNING, Text);
		return false;
	}
	if (static_cast<int8_t>(Header[12]) != (m_bStereo ? 1 : 0))
	{
		std::snprintf(Text, sizeof(Text), "TImaAdpcm: Incoherency in IMA-ADPCM resource header (res id 0x%x).", Id);
		SND_fn_vDisplayError(SND_ERR_WARNING, Text);
		return false;
	}
	m_Left = {ReadLe16(Header + 16), ClampIndex(Header[18])};
	m_Right = {ReadLe16(Header + 20), ClampIndex(Header[22])};
	m_bHeaderRead = true;
	return true;
}

// Out advances by samples but Written by frames. In mono the high nibble comes first in time, and
// both nibbles are decoded at once since each builds on the previous one; KeepSecond merely delays
// delivery of the second.
void TImaAdpcm::DecodeByte(uint8_t Byte, int16_t*& Out, uint32_t& Written, bool KeepSecond)
{
	if (m_bStereo)
	{
		*Out++ = SND_fn_wImaDecodeNibble(m_Left, Byte >> 4);
		*Out++ = SND_fn_wImaDecodeNibble(m_Right, Byte & 0xF);
		++Written;
		return;
	}
	*Out++ = SND_fn_wImaDecodeNibble(m_Left, Byte >> 4);
	++Written;
	const int16_t Second = SND_fn_wImaDecodeNibble(m_Left, Byte & 0xF);
	if (KeepSecond)
	{
		m_wPending = Second;
		m_bPending = true;
		return;
	}
	*Out++ = Second;
	++Written;
}

int32_t TImaAdpcm::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	const uint32_t F = Request.Count;
	if (F == 0)
		return SND_TOOL_DATA;
	if (!m_pBuffer || !m_pInput || m_ulChannels == 0)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "IMA input buffer is not valid.");
		m_lState = SND_TOOL_STATE_FINISHED;
		return SND_TOOL_ERROR;
	}
	int16_t* Out = static_cast<int16_t*>(Request.Buffer);
	uint32_t Written = 0;
	bool Trailing = m_Header[24] == 1;
	int16_t TrailingSample = ReadLe16(m_Header + 26);

	// The source ended in an earlier call that had no room for everything. What is owed goes out
	// in stream order, the held sample and then the trailing one. If both are owed and F is 1,
	// this takes two calls, and the first still reports data.
	if (m_bEndPending)
	{
		if (m_bPending)
		{
			*Out++ = m_wPending;
			++Written;
			m_bPending = false;
		}
		if (Trailing)
		{
			if (Written >= F)
			{
				OutCount = Written;
				m_ulDelivered += Written;
				return SND_TOOL_DATA;
			}
			for (uint32_t c = 0; c < m_ulChannels; ++c)
				*Out++ = TrailingSample;
			++Written;
		}
		m_lState = SND_TOOL_STATE_FINISHED;
		m_bEndPending = false;
		OutCount = Written;
		m_ulDelivered += Written;
		return SND_TOOL_SEGMENT_END;
	}

	const uint32_t PendingFrames = m_bPending ? 1 : 0;
	const uint32_t Raw = m_ulRawLeft < F ? m_ulRawLeft : F;
	// Signed 64-bit, because a small request can fall below the raw frames left: F = 4 with 10 raw
	// frames left gives -6, which must become 0 codes rather than a huge count.
	const int64_t Remaining = static_cast<int64_t>(F) - PendingFrames - m_ulRawLeft;
	uint32_t Compressed = Remaining > 0 ? static_cast<uint32_t>(Remaining) : 0;
	bool Odd = false;
	// A mono byte holds two samples, so an odd count is rounded up and the surplus sample held.
	// For F = 101 past the raw frames, 102 codes are 51 bytes; the next call then starts with the
	// held sample.
	if (!m_bStereo && (Compressed & 1))
	{
		++Compressed;
		Odd = true;
	}
	const uint32_t FrameBytes = 2 * m_ulChannels;
	const uint32_t HeaderBytes = m_bHeaderRead ? 0 : SND_C_IMA_HEADER_BYTES;
	// For a first mono request of 1024 frames this is 28 + 20 + 507 = 555 bytes.
	const uint32_t Ask = HeaderBytes + Raw * FrameBytes + ((Compressed << m_ulChannels) / 4);
	if (!GrowInput(Ask))
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "IMA input buffer is not valid.");
		m_lState = SND_TOOL_STATE_FINISHED;
		return SND_TOOL_ERROR;
	}
	uint32_t Got = 0;
	const int32_t Status = m_pInput->ReadBytes({Ask, m_pBuffer}, Got, this);
	Got = Got > Ask ? Ask : Got;
	// No decoding state has changed yet, so the same request can be repeated later.
	if (Status == SND_TOOL_STARVED)
		return SND_TOOL_STARVED;
	if (Status != SND_TOOL_DATA && Status != SND_TOOL_SEGMENT_NEAR && Status != SND_TOOL_SEGMENT_END)
	{
		m_lState = SND_TOOL_STATE_FINISHED;
		return Status;
	}
	if (Status == SND_TOOL_SEGMENT_END)
		m_lState = SND_TOOL_STATE_FINISHED;

	// A sound shorter than one request still has its header and raw frames.
	uint32_t Used = 0;
	if (!m_bHeaderRead)
	{
		if (Got < SND_C_IMA_HEADER_BYTES || !ReadHeader(m_pBuffer))
		{
			if (Got < SND_C_IMA_HEADER_BYTES)
				SND_fn_vDisplayError(SND_ERR_READ_FILE, "TImaAdpcm: truncated IMA-ADPCM resource header.");
			m_lState = SND_TOOL_STATE_FINISHED;
			return SND_TOOL_ERROR;
		}
		Used = SND_C_IMA_HEADER_BYTES;
		Trailing = m_Header[24] == 1;
		TrailingSample = ReadLe16(m_Header + 26);
	}
	uint32_t RawBytes = Raw * FrameBytes;
	// Got is at least Used here, so the subtraction cannot wrap. Just whole frames are copied if
	// the data runs short.
	RawBytes = RawBytes > Got - Used ? (Got - Used) / FrameBytes * FrameBytes : RawBytes;
	for (uint32_t i = 0; i < RawBytes / 2; ++i)
		*Out++ = ReadLe16(m_pBuffer + Used + 2 * i);
	Written += RawBytes / FrameBytes;
	m_ulRawLeft -= RawBytes / FrameBytes;
	// Skips a broken raw frame as well, so its bytes are not taken for codes: with 6 stereo bytes
	// left, 4 are copied and all 6 are consumed.
	Used += Raw * FrameBytes > Got - Used ? Got - Used : Raw * FrameBytes;

	// The held sample precedes the codes just read, so it must be written before them.
	if (m_bPending)
	{
		*Out++ = m_wPending;
		++Written;
		m_bPending = false;
	}
	uint32_t Extra = Got - Used;
	if (Odd && Extra == 0)
		Odd = false; // the data ended before the byte that would hold the odd sample
	// The last byte is set apart, as its second sample would overrun a full request.
	const uint32_t Whole = Odd ? Extra - 1 : Extra;
	for (uint32_t i = 0; i < Whole; ++i)
		DecodeByte(m_pBuffer[Used + i], Out, Written, false);
	if (Odd)
		DecodeByte(m_pBuffer[Used + Whole], Out, Written, true);

	int32_t Result = Status;
	if (Status == SND_TOOL_SEGMENT_END)
	{
		// Leftovers are added while the request has room. If one does not fit, the end is hidden
		// from the caller: the result becomes data and the state goes back to running, since a
		// finished state would make the next call return before delivering the rest.
		bool Fits = true;
		if (m_bPending)
		{
			if (Written < F)
			{
				*Out++ = m_wPending;
				++Written;
				m_bPending = false;
			}
			else
				Fits = false;
		}
		if (Fits && Trailing)
		{
			if (Written < F)
			{
				for (uint32_t c = 0; c < m_ulChannels; ++c)
					*Out++ = TrailingSample;
				++Written;
			}
			else
				Fits = false;
		}
		if (!Fits)
		{
			Result = SND_TOOL_DATA;
			m_lState = SND_TOOL_RUNNING;
			m_bEndPending = true;
		}
	}
	OutCount = Written;
	m_ulDelivered += Written;
	return Result;
}
