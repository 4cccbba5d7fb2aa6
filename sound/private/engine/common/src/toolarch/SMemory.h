// A byte source over a block of memory.
#pragma once

#include "CSourceTool.h"

class SMemory : public CSourceTool
{
public:
	// Opening without an owner keeps the one already held in m_pOwner.
	int32_t Open(const SndSourceDescriptor& Descriptor) override { return OpenOwned(Descriptor, m_pOwner); }
	int32_t OpenOwned(const SndSourceDescriptor& Descriptor, SndResource* Owner) override;
	void SetPosByte(uint32_t Offset) override;
	SndReal GetPosByte() override;
	int32_t ReadBytes(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

private:
	// The block is borrowed, neither copied nor freed here, so it must outlive the source's reads.
	const uint8_t* m_pData = nullptr;
	uint32_t m_ulSize = 0;
	uint32_t m_ulPosition = 0;
};
