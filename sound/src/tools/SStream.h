// A byte source over ranges of a file read by the asynchronous stream files:
// a current segment and the previous one still draining its buffered bytes.
#pragma once

#include "CSourceTool.h"
#include "sound/SndFile.h"

class SStream : public CSourceTool
{
public:
	~SStream() override;

	int32_t Open(const SndSourceDescriptor& Descriptor) override;
	int32_t OpenOwned(const SndSourceDescriptor& Descriptor, SndResource* Owner) override;
	SndReal GetPosByte() override;
	int32_t ReadBytes(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	bool HasCurrentSegment() const { return m_hCurrent != SND_C_INVALID_STREAM; }
	bool HasDrainingSegment() const { return m_hDraining != SND_C_INVALID_STREAM; }
	SndStreamHandle GetCurrentSegment() const { return m_hCurrent; }

private:
	int32_t EndSegment(SndStreamHandle& Segment, uint32_t& Size, uint32_t& Left, bool Current);
	void ReportPull(int32_t Status) const;
	void FreeSlot();

	SndStreamHandle m_hCurrent = SND_C_INVALID_STREAM;
	SndStreamHandle m_hDraining = SND_C_INVALID_STREAM;
	uint32_t m_ulDelivered = 0;
	int32_t m_lClearDelivered = 0;
	uint32_t m_ulCurrentSize = 0;
	uint32_t m_ulDrainingSize = 0;
	uint32_t m_ulCurrentLeft = 0;
	uint32_t m_ulDrainingLeft = 0;
	int32_t m_lHoldsSlot = 0;
};

// Stream sources in use that still read their file.
int32_t SND_fn_lStreamSlotsInUse();
