/*
 * Implements AEFireVolume and installs its static class accessor, adding no behaviour of its own.
 */
#include "gameplay/Objects/FireVolume.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(AEFireVolume)

namespace
{
	const UBOOL GFireVolumeInstalled = appInstallStaticClassAccessor(TEXT("AEFireVolume"), &AEFireVolume::StaticClass);
}
