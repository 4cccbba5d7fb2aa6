/*
 * Hands log text for an event to Serialize, testing for suppressed events first so that they cost
 * no formatting work.
 */
#include "core/Base/OutputDevice.h"

void FOutputDevice::Log(EName Event, const TCHAR* Text)
{
	if (appIsEventSuppressed(Event)) return;
	Serialize(Text, Event);
}

void FOutputDevice::LogfArgs(EName Event, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs)
{
	if (appIsEventSuppressed(Event)) return;
	TCHAR Buffer[4096];
	appFormatArgs(Buffer, ARRAY_COUNT(Buffer), Fmt, Args, NumArgs);
	Serialize(Buffer, Event);
}
