#include "CSourceTool.h"

#include "SMemory.h"

// Sources from files are not part of this engine yet: only memory sources open.
int32_t CreateSourceTool(CSourceTool** Holder, const SndSourceDescriptor& Descriptor, SndResource* Owner)
{
	if (!Holder || Descriptor.IsFile)
		return -1;
	SMemory* Source = new SMemory;
	if (!Source)
		return -1;
	if (!Source->OpenOwned(Descriptor, Owner))
	{
		delete Source;
		return -1;
	}
	*Holder = Source;
	return 0;
}

int32_t StartSources(int32_t, int32_t) { return 1; }
void StopSources() {}
