/*
 * Registers the muzzle flash class by name and publishes its native fields, five floats and one
 * integer word, to the object system.
 */
#include "gameplay/Inventory/EMuzzleFlash.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(AEMuzzleFlash)

namespace
{
	const UBOOL GMuzzleFlashInstalled = appInstallStaticClassAccessor(TEXT("AEMuzzleFlash"), &AEMuzzleFlash::StaticClass);
}

// The property name is the member's own spelling, so renaming a field also renames the property.
#define FLASH_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEMuzzleFlash::StaticConstructor()
{
	const FNativeMember Members[] = {
		{FLASH_MEMBER(FlashTuning1), NMK_Float},
		{FLASH_MEMBER(LengthFraction), NMK_Float},
		{FLASH_MEMBER(FlashTuning2), NMK_Float},
		{FLASH_MEMBER(FlashTuning3), NMK_Float},
		{FLASH_MEMBER(FlashTuning4), NMK_Float},
		{FLASH_MEMBER(FlashFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}
