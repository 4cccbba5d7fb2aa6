/*
 * Makes the byte source a descriptor asks for, a file stream or a memory block, and routes a
 * following segment to the right source. StartSources and StopSources set up and shut down the
 * asynchronous streams that the file sources read through.
 */
#include "CSourceTool.h"

#include "SMemory.h"
#include "SStream.h"
#include "sound/SndCore.h"
#include "sound/SndFile.h"

int32_t CreateSourceTool(CSourceTool** Holder, const SndSourceDescriptor& Descriptor, SndResource* Owner)
{
	if (!Holder)
		return -1;
	CSourceTool* Source = nullptr;
	int32_t Opened = 0;
	if (Descriptor.IsFile)
	{
		SStream* Stream = new SStream;
		if (!Stream)
		{
			SND_fn_vDisplayError(SND_ERR_FATAL, "SStream Error: Not enough memory to create streaming source.");
			return -1;
		}
		// SStream::Open takes no owner, so it is set beforehand.
		Stream->m_pOwner = Owner;
		Source = Stream;
		Opened = Stream->Open(Descriptor);
	}
	else
	{
		SMemory* Memory = new SMemory;
		if (!Memory)
			return -1;
		Memory->m_pOwner = Owner;
		Source = Memory;
		Opened = Memory->OpenOwned(Descriptor, Owner);
	}
	if (!Opened)
	{
		delete Source;
		return -1;
	}
	*Holder = Source;
	return 0;
}

int32_t StartSources(int32_t MaxStreams, int32_t Prefetch)
{
	// 16.16 seconds become float seconds with two units added: 32768 gives 32770 / 65536, just
	// over 0.5. The sum is 64-bit, so the largest Prefetch does not overflow.
	const float Length = static_cast<float>((static_cast<int64_t>(Prefetch) + 2) / 65536.0);
	return SND_fn_bInitStreamAsyncSnd(static_cast<uint32_t>(MaxStreams), Length) ? 1 : 0;
}

void StopSources() { SND_fn_vDesInitStreamAsyncSnd(); }

int32_t SndQueueSegment(CSourceTool* Source, CSourceTool*& Next, const SndSourceDescriptor& Current,
	const SndSourceDescriptor& Descriptor, SndResource* Resource)
{
	if (!Source)
		return 0;
	// Comparing both with 0 treats any nonzero flag as a file. A segment of the same kind goes to
	// the playing source's own Open; one of the other kind needs a new source.
	if ((Descriptor.IsFile != 0) == (Current.IsFile != 0))
		return Source->Open(Descriptor);
	// Only one source can wait in Next; a second is refused until it has been taken.
	if (Next)
		return 0;
	return CreateSourceTool(&Next, Descriptor, Resource) == 0 ? 1 : 0;
}
