/*
 * An audio subsystem that keeps its viewport as the listener, logs its silence and reports
 * success.
 */
#include "engine/Audio/NullAudioSubsystem.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"

IMPLEMENT_CLASS(UNullAudioSubsystem)

UBOOL UNullAudioSubsystem::Init(UViewport* Viewport)
{
	Listener = Viewport;
	if (GLog) GLog->Log(NAME_Init, TEXT("Audio: the null audio subsystem plays no sound"));
	return 1;
}
