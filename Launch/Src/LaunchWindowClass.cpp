#include "LaunchWindowClass.h"

#include "CoreGlobals.h"
#include "Format.h"

TCHAR* appWindowClassName(TCHAR* Buffer, INT Count, const TCHAR* Suffix)
{
	if (!Buffer || Count <= 0) return Buffer;
	appSnprintf(Buffer, Count, TEXT("%sVortan%s"), appGetAppName(), Suffix ? Suffix : TEXT(""));
	return Buffer;
}
