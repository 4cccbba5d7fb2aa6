/*
 * Reads byte ranges of files through asynchronous streams and limits how many sources may be
 * reading from disk at once. Open starts a range as the current segment and takes a slot. Once the
 * last file read of that range is done, ReadBytes moves it to the draining place, which frees the
 * slot and lets Open start the next range behind it. The draining segment is always read out
 * first, which keeps the bytes in order.
 */
#include "SStream.h"

#include "sound/SndCore.h"
#include "sound/SndDirectories.h"

#include <cstdio>
#include <initializer_list>

namespace
{
int32_t GSlotsInUse = 0;

const char* ResourceName(const SndResource* Owner)
{
	return Owner && Owner->FileName ? Owner->FileName : "";
}
} // namespace

int32_t SND_fn_lStreamSlotsInUse() { return GSlotsInUse; }

SStream::~SStream()
{
	for (SndStreamHandle* Segment : {&m_hCurrent, &m_hDraining})
		if (*Segment != SND_C_INVALID_STREAM)
		{
			// A read may still be under way, so it is aborted before its stream goes.
			SND_fn_vAbortLastStreamAsyncSnd(*Segment);
			SND_fn_vDestroyStreamAsyncSnd(*Segment);
			*Segment = SND_C_INVALID_STREAM;
		}
	FreeSlot();
}

// The flag makes repeated calls harmless: handover, segment end and destructor all come here, yet
// the shared count drops once per slot taken.
void SStream::FreeSlot()
{
	if (m_lHoldsSlot)
	{
		--GSlotsInUse;
		m_lHoldsSlot = 0;
	}
}

int32_t SStream::Open(const SndSourceDescriptor& Descriptor)
{
	if (GSlotsInUse >= SND_fn_lGetMaxStreams())
	{
		SND_fn_vDisplayErrorEx(SND_ERR_WARNING, "Too Many Streaming ::SStream", 0);
		return 0;
	}
	// Only a source without a current segment opens another.
	if (m_hCurrent != SND_C_INVALID_STREAM || !Descriptor.Location)
		return 0;
	char Path[256];
	SND_fn_vResolveFileName(static_cast<const char*>(Descriptor.Location), Path, 255);
	const SndStreamHandle Stream = SND_fn_hCreateStreamAsyncSnd(Path, Descriptor.BytesPerSecond);
	if (Stream == SND_C_INVALID_STREAM)
		return 0;
	SND_fn_vStartStreamAsyncSnd(Stream, Descriptor.FileOffset, Descriptor.Size);
	m_hCurrent = Stream;
	// Size stays as opened, while Left counts down to what is still to be delivered.
	m_ulCurrentSize = m_ulCurrentLeft = Descriptor.Size;
	++GSlotsInUse;
	m_lHoldsSlot = 1;
	m_Format = {SND_FORMAT_RAW_BYTES, 16, 1, Descriptor.BytesPerSecond};
	return 1;
}

// Opens nothing: it records the owner and answers whether an earlier Open left a current segment.
int32_t SStream::OpenOwned(const SndSourceDescriptor&, SndResource* Owner)
{
	m_pOwner = Owner;
	return m_hCurrent != SND_C_INVALID_STREAM;
}

SndReal SStream::GetPosByte()
{
	return m_lState == SND_TOOL_STATE_FINISHED ? SND_C_REAL_FINISHED : static_cast<SndReal>(m_ulDelivered);
}

void SStream::ReportPull(int32_t Status) const
{
	char Text[400];
	// The range ended before its promised size was delivered, so the file is shorter than its
	// descriptor says.
	if (Status == SND_STREAM_RANGE_END)
		std::snprintf(Text, sizeof Text, "End of file %s occured too soon (file is probably corrupted).", ResourceName(m_pOwner));
	else
		std::snprintf(Text, sizeof Text, "Unexpected error %d while streaming %s.", Status, ResourceName(m_pOwner));
	SND_fn_vDisplayErrorEx(SND_ERR_READ_FILE, Text, 0);
}

// Current is false for a draining segment, whose slot was already freed at the handover. The state
// stays running, so the next read can go on with the following segment.
int32_t SStream::EndSegment(SndStreamHandle& Segment, uint32_t& Size, uint32_t& Left, bool Current)
{
	SND_fn_vDestroyStreamAsyncSnd(Segment);
	Segment = SND_C_INVALID_STREAM;
	Size = Left = 0;
	m_lClearDelivered = 1;
	if (Current)
		FreeSlot();
	return SND_TOOL_SEGMENT_END;
}

int32_t SStream::ReadBytes(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	// Cleared one read late, so that GetPosByte still answers the ended segment's full count until
	// then.
	if (m_lClearDelivered)
	{
		m_lClearDelivered = 0;
		m_ulDelivered = 0;
	}
	if (m_lState == SND_TOOL_STATE_PAUSED)
		return SND_TOOL_PAUSED;
	if (m_lState == SND_TOOL_STATE_FINISHED)
		return SND_TOOL_FINISHED;
	if (m_lState != SND_TOOL_RUNNING)
		return SND_TOOL_ERROR;

	// With neither segment open the answer is an end with 0 bytes.
	int32_t Status = SND_TOOL_SEGMENT_END;
	uint32_t Got = 0;
	if (m_hDraining != SND_C_INVALID_STREAM)
	{
		const uint32_t Want = Request.Count < m_ulDrainingLeft ? Request.Count : m_ulDrainingLeft;
		const int32_t Pull = SND_fn_eSynchStreamAsyncSnd(m_hDraining, Want, Request.Buffer, &Got);
		m_ulDrainingLeft -= Got;
		if (Pull == SND_STREAM_MORE)
			Status = SND_TOOL_DATA;
		else if (Pull == SND_STREAM_NOT_READY)
			Status = SND_TOOL_STARVED;
		else
		{
			if (Pull != SND_STREAM_LAST)
				ReportPull(Pull);
			Status = EndSegment(m_hDraining, m_ulDrainingSize, m_ulDrainingLeft, false);
		}
	}
	else if (m_hCurrent != SND_C_INVALID_STREAM)
	{
		const uint32_t Want = Request.Count < m_ulCurrentLeft ? Request.Count : m_ulCurrentLeft;
		const int32_t Pull = SND_fn_eSynchStreamAsyncSnd(m_hCurrent, Want, Request.Buffer, &Got);
		m_ulCurrentLeft -= Got;
		if (Pull == SND_STREAM_MORE)
		{
			if (SND_fn_bIsLastStreamAsyncDoneSnd(m_hCurrent))
			{
				// This branch runs only without a draining segment, so its place is free. If 30000
				// of 100000 bytes are left here, those 30000 become m_ulDrainingLeft and the
				// caller learns that the end is near.
				m_hDraining = m_hCurrent;
				m_ulDrainingSize = m_ulCurrentSize;
				m_ulDrainingLeft = m_ulCurrentLeft;
				m_hCurrent = SND_C_INVALID_STREAM;
				m_ulCurrentSize = m_ulCurrentLeft = 0;
				FreeSlot();
				Status = SND_TOOL_SEGMENT_NEAR;
			}
			else
				Status = SND_TOOL_DATA;
		}
		else if (Pull == SND_STREAM_NOT_READY)
			Status = SND_TOOL_STARVED;
		else
		{
			// SND_STREAM_LAST is the regular end. Any other result is reported, but ends the
			// segment just the same.
			if (Pull != SND_STREAM_LAST)
				ReportPull(Pull);
			Status = EndSegment(m_hCurrent, m_ulCurrentSize, m_ulCurrentLeft, true);
		}
	}
	OutCount = Got;
	m_ulDelivered += Got;
	return Status;
}
