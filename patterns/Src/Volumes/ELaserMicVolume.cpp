/*
 * Makes AELaserMicVolume known to the object system, handing over its class accessor during static
 * initialisation and describing its two native members by name, offset and kind from the static
 * constructor.
 */
#include "patterns/Volumes/ELaserMicVolume.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(AELaserMicVolume)

namespace
{
	const UBOOL GELaserMicVolumeInstalled = appInstallStaticClassAccessor(TEXT("AELaserMicVolume"), &AELaserMicVolume::StaticClass);
}

void AELaserMicVolume::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("ScriptWord"), CPP_PROPERTY_OFFSET(ScriptWord), NMK_Int},
		{TEXT("ScriptReferences"), CPP_PROPERTY_OFFSET(ScriptReferences), NMK_ObjectArray, 1, UObject::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}
