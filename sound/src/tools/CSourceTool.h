// Base of data sources: tools without inputs that yield raw bytes.
#pragma once

#include "CTool.h"

class CSourceTool : public CTool
{
public:
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }

	// The two open operations; each source says which one opens it.
	virtual int32_t Open(const SndSourceDescriptor& Descriptor) = 0;
	virtual int32_t OpenOwned(const SndSourceDescriptor& Descriptor, SndResource* Owner) = 0;
};

// Creates the source for a descriptor into the holder: 0, or -1 with the holder untouched.
int32_t CreateSourceTool(CSourceTool** Holder, const SndSourceDescriptor& Descriptor, SndResource* Owner);
// Start and stop of the stream sources with the sound manager.
int32_t StartSources(int32_t MaxStreams, int32_t Prefetch);
void StopSources();

// Queues the data that follows on a voice's source: opened on the source itself
// when it lies where the current data lies (file or memory), else on a next
// source made for it (one at most). 1 when queued.
int32_t SndQueueSegment(CSourceTool* Source, CSourceTool*& Next, const SndSourceDescriptor& Current,
	const SndSourceDescriptor& Descriptor, SndResource* Resource);
