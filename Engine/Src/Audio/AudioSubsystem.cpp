#include "engine/Audio/AudioSubsystem.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UAudioSubsystem)

namespace
{
	const UBOOL InstalledAudioSubsystem = appInstallStaticClassAccessor(TEXT("UAudioSubsystem"), &UAudioSubsystem::StaticClass);
}

UBOOL UAudioSubsystem::Init(UViewport* Viewport)
{
	(void)Viewport;
	// An audio device class without code of its own is built as this class: the game stays silent.
	if (GLog) GLog->Logf(NAME_Init, TEXT("Audio device %s has no sound code yet: the game runs silent"), GetClass()->GetPathName());
	return 0;
}
