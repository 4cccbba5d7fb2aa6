#include "engine/Render/DeviceResource.h"

namespace
{
	// Each counter takes one value per construction; 32 bits wrap, the id keeps 64.
	DWORD GEngineCacheCounter = 0;
	DWORD GMeshCacheCounter = 0;
}

QWORD appNextEngineCacheId(BYTE Type) { return appMakeCacheId(GEngineCacheCounter++, Type); }
QWORD appNextMeshCacheId(BYTE Type) { return appMakeCacheId(GMeshCacheCounter++, Type); }

void appResetCacheIdCounters()
{
	GEngineCacheCounter = 0;
	GMeshCacheCounter = 0;
}
