/*
 * Registers the class AEHandCuffs and makes its LockValues, an array of PICK_LOCK_VALUE_COUNT
 * integers, known to the object system as a native member.
 */
#include "gameplay/Objects/HandCuffs.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(AEHandCuffs)

namespace
{
	const UBOOL GHandCuffsInstalled = appInstallStaticClassAccessor(TEXT("AEHandCuffs"), &AEHandCuffs::StaticClass);
}

void AEHandCuffs::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("LockValues"), CPP_PROPERTY_OFFSET(LockValues), NMK_Int, PICK_LOCK_VALUE_COUNT},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}
