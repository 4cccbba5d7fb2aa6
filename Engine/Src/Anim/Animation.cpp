/*
 * Makes the UAnimation class known through its static registration and its class accessor.
 */
#include "engine/Anim/Animation.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UAnimation)

namespace
{
	const UBOOL InstalledAnimation = appInstallStaticClassAccessor(TEXT("UAnimation"), &UAnimation::StaticClass);
}
