/*
 * Registers the class AEGameplayObjectPickup under its name while the program's static objects are
 * initialised.
 */
#include "gameplay/Objects/GameplayObjectPickup.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(AEGameplayObjectPickup)

namespace
{
	const UBOOL GGameplayObjectPickupInstalled = appInstallStaticClassAccessor(TEXT("AEGameplayObjectPickup"), &AEGameplayObjectPickup::StaticClass);
}
