#include "audio/EMusic.h"

#include "core/Object/NativeMembers.h"
#include "core/Object/ScriptMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/MusicLink.h"
#include "engine/Level/LevelInfo.h"

IMPLEMENT_CLASS(AEMusic)

namespace
{
	const UBOOL GMusicInstalled = appInstallStaticClassAccessor(TEXT("AEMusic"), &AEMusic::StaticClass);

	UBOOL ReadMusicFlags(const AActor* Actor, DWORD& Flags)
	{
		const AEMusic* Music = Cast<AEMusic>(const_cast<AActor*>(Actor));
		if (!Music) return 0;
		Flags = Music->MusicFlags;
		return 1;
	}

	const FMusicFlagsReader GMusicReaderInstalled = appInstallMusicFlagsReader(&ReadMusicFlags);
}

void AEMusic::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("MusicFlags"), CPP_PROPERTY_OFFSET(MusicFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

AEMusic* appLevelMusicActor(ALevelInfo* Info)
{
	UObject* const* Slot = appScriptMemberSlot<UObject*>(Info, TEXT("MusicActor"), UObjectProperty::StaticClass());
	return Slot ? Cast<AEMusic>(*Slot) : nullptr;
}
