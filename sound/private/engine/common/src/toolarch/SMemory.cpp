/*
 * Hands out a caller's block of memory as a stream of bytes. OpenOwned must accept a descriptor
 * before bytes can be read; after that ReadBytes and SetPosByte share one position that never
 * passes the block's size. Reaching the end marks the source finished, and SetPosByte sets it
 * running again when it moves back before the end.
 */
#include "SMemory.h"

#include <cstring>

int32_t SMemory::OpenOwned(const SndSourceDescriptor& Descriptor, SndResource* Owner)
{
	if (Descriptor.IsFile || (!Descriptor.Location && Descriptor.Size))
		return 0;
	m_pOwner = Owner;
	m_pData = static_cast<const uint8_t*>(Descriptor.Location);
	m_ulSize = Descriptor.Size;
	m_ulPosition = 0;
	m_Format = {SND_FORMAT_RAW_BYTES, 16, 1, Descriptor.BytesPerSecond};
	return 1;
}

void SMemory::SetPosByte(uint32_t Offset)
{
	m_ulPosition = Offset > m_ulSize ? m_ulSize : Offset;
	if (m_lState == SND_TOOL_STATE_FINISHED && m_ulPosition < m_ulSize)
		m_lState = SND_TOOL_RUNNING;
}

SndReal SMemory::GetPosByte() { return static_cast<SndReal>(m_ulPosition); }

// The block's end reached in a read answers "segment end"; a read after it "finished".
int32_t SMemory::ReadBytes(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_PAUSED)
		return SND_TOOL_PAUSED;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_ulPosition >= m_ulSize)
	{
		m_lState = SND_TOOL_STATE_FINISHED;
		return SND_TOOL_FINISHED;
	}
	const uint32_t Left = m_ulSize - m_ulPosition;
	// With 20 bytes left and 32 asked for, 20 are copied and segment end is answered.
	const uint32_t Count = Request.Count < Left ? Request.Count : Left;
	if (Count)
		std::memcpy(Request.Buffer, m_pData + m_ulPosition, Count);
	m_ulPosition += Count;
	OutCount = Count;
	if (m_ulPosition >= m_ulSize)
	{
		m_lState = SND_TOOL_STATE_FINISHED;
		return SND_TOOL_SEGMENT_END;
	}
	return SND_TOOL_DATA;
}
