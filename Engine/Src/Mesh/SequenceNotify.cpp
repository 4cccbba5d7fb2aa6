#include "engine/Mesh/SequenceNotify.h"

#include "core/Base/Archive.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UAnimNotify)
IMPLEMENT_CLASS(UAnimNotify_Script)

namespace
{
	const UBOOL InstalledNotify = appInstallStaticClassAccessor(TEXT("UAnimNotify"), &UAnimNotify::StaticClass);
	const UBOOL InstalledScriptNotify = appInstallStaticClassAccessor(TEXT("UAnimNotify_Script"), &UAnimNotify_Script::StaticClass);
	// Notify records carry their notify object from this licensee version on.
	const INT VER_NOTIFY_OBJECT = 78;
}

FArchive& operator<<(FArchive& Ar, FSequenceNotify& N)
{
	Ar << N.NotifyTime << N.NotifyFunction << N.NotifyTag;
	if (Ar.LicenseeVer() >= VER_NOTIFY_OBJECT)
		Ar << N.NotifyObject;
	else if (Ar.IsLoading())
		N.NotifyObject = nullptr;
	return Ar;
}

void ConvertLegacyNotifies(TArray<FSequenceNotify>& Notifies, UObject* NotifyOuter)
{
	for (INT i = 0; i < Notifies.Num(); ++i)
	{
		FSequenceNotify& N = Notifies(i);
		if (N.NotifyFunction == FName(NAME_None)) continue;
		UAnimNotify_Script* Script = static_cast<UAnimNotify_Script*>(UObject::ConstructObject(
			UAnimNotify_Script::StaticClass(), NotifyOuter, FName(NAME_None), 0x4));
		if (!Script) continue;
		Script->NotifyName = N.NotifyFunction;
		if (N.NotifyTag != FName(NAME_None)) Script->bNotifyController |= 1;
		N.NotifyObject = Script;
		N.NotifyFunction = FName(NAME_None);
	}
}
