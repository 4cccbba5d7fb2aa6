/*
 * Builds a window class name from the application's name, a fixed word and an optional suffix, in
 * the caller's buffer.
 */
#include "launch/LaunchWindowClass.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Format.h"

TCHAR* appWindowClassName(TCHAR* Buffer, INT Count, const TCHAR* Suffix)
{
	if (!Buffer || Count <= 0) return Buffer;
	appSnprintf(Buffer, Count, TEXT("%sVortan%s"), appGetAppName(), Suffix ? Suffix : TEXT(""));
	return Buffer;
}
