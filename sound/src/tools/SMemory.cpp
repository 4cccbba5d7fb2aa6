/*
 * Serves byte requests by copying from a block of memory at a moving read position, and reports
 * when the block is nearly and when it is fully used up. OpenOwned sets the descriptor, position
 * and threshold that the other methods rely on. The block itself is not copied, so it has to stay
 * in place while it is read.
 */
#include "SMemory.h"

#include "sound/SndCore.h"
#include "sound/SndMath.h"

#include <cstring>

int32_t SMemory::OpenOwned(const SndSourceDescriptor& Descriptor, SndResource* Owner)
{
	// A block without an address cannot be read, whatever its size says.
	if (!Descriptor.Location && Descriptor.Size)
		return 0;
	ResetState();
	m_pOwner = Owner;
	m_Descriptor = Descriptor;
	m_Format = {SND_FORMAT_RAW_BYTES, 16, 1, Descriptor.BytesPerSecond};
	m_ulPosition = 0;
	m_lNearReported = 0;
	// 0x8000 is 0.5 in 16.16, which makes the threshold half a second of bytes: 48000 at 96000
	// bytes per second.
	m_ulNearThreshold = static_cast<uint32_t>(SND_fn_rMulRealRealSnd(0x8000, static_cast<SndReal>(Descriptor.BytesPerSecond)));
	return 1;
}

void SMemory::SetPosByte(uint32_t Offset)
{
	// A small overshoot is pulled back to the end: with a size of 1000, offset 1500 lands on 1000,
	// while 1501 is an error that leaves the position alone.
	const uint32_t Size = m_Descriptor.Size;
	if (Offset <= Size)
	{
		m_ulPosition = Offset;
		// Seeking inside the block also revives a source that had finished.
		m_lState = SND_TOOL_RUNNING;
	}
	else if (Offset - Size <= 500)
		m_ulPosition = Size;
	else
		SND_fn_vDisplayErrorEx(SND_ERR_FATAL,
			"SMemory::SetPosByte() -> A position is requested that is out of memory resource range.", 0);
}

SndReal SMemory::GetPosByte()
{
	return m_lState == SND_TOOL_STATE_FINISHED ? SND_C_REAL_FINISHED : static_cast<SndReal>(m_ulPosition);
}

int32_t SMemory::ReadBytes(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_PAUSED)
		return SND_TOOL_PAUSED;
	if (m_lState == SND_TOOL_STATE_FINISHED)
		return SND_TOOL_FINISHED;
	if (m_lState != SND_TOOL_RUNNING)
		return SND_TOOL_ERROR;
	const uint32_t Size = m_Descriptor.Size;
	const uint32_t Left = m_ulPosition < Size ? Size - m_ulPosition : 0;
	const uint32_t Count = Request.Count < Left ? Request.Count : Left;
	if (Count)
		std::memcpy(Request.Buffer, static_cast<const uint8_t*>(m_Descriptor.Location) + m_ulPosition, Count);
	m_ulPosition += Count;
	OutCount = Count;
	// A read that takes exactly the last bytes ends the segment together with them; an empty block
	// ends on its first read with 0 bytes.
	if (Count < Request.Count || m_ulPosition >= Size)
	{
		m_lState = SND_TOOL_STATE_FINISHED;
		return SND_TOOL_SEGMENT_END;
	}
	if (!m_lNearReported && Size - m_ulPosition <= m_ulNearThreshold)
	{
		m_lNearReported = 1;
		return SND_TOOL_SEGMENT_NEAR;
	}
	return SND_TOOL_DATA;
}
