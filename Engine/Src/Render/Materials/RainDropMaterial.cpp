/*
 * Registers the rain drop material class under its name during static initialisation, for lookup
 * by name.
 */
#include "engine/Render/Materials/RainDropMaterial.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(URainDropMaterial)

namespace
{
	const UBOOL InstalledRainDropMaterial = appInstallStaticClassAccessor(TEXT("URainDropMaterial"), &URainDropMaterial::StaticClass);
}
