// A byte source over a block of memory.
#pragma once

#include "CSourceTool.h"

class SMemory : public CSourceTool
{
public:
	// Accepts the descriptor without taking it over; OpenOwned alone sets the block that is read.
	int32_t Open(const SndSourceDescriptor&) override { return 1; }
	int32_t OpenOwned(const SndSourceDescriptor& Descriptor, SndResource* Owner) override;
	void SetPosByte(uint32_t Offset) override;
	SndReal GetPosByte() override;
	int32_t ReadBytes(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

private:
	uint32_t m_ulPosition = 0;
	SndSourceDescriptor m_Descriptor = {};
	// Set once the near end was reported, until the next OpenOwned.
	int32_t m_lNearReported = 0;
	// The near end is reported when this many bytes or fewer are left.
	uint32_t m_ulNearThreshold = 0;
};
