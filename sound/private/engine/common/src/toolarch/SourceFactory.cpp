#include "CSourceTool.h"

int32_t CreateSourceTool(CSourceTool** Holder, const SndSourceDescriptor&, SndResource*)
{
	(void)Holder;
	return -1;
}

int32_t StartSources(int32_t, int32_t) { return 1; }
void StopSources() {}
