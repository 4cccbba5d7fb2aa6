/*
 * Registers the vial's class and its single native member, the BloodType byte, under the name and
 * offset by which the script class reaches it.
 */
#include "gameplay/Inventory/CryoBloodVial.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(AECryoBloodVial)

namespace
{
	const UBOOL GCryoBloodVialInstalled = appInstallStaticClassAccessor(TEXT("AECryoBloodVial"), &AECryoBloodVial::StaticClass);
}

void AECryoBloodVial::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("BloodType"), CPP_PROPERTY_OFFSET(BloodType), NMK_Byte},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}
