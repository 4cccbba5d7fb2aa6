/*
 * Logs each feature that is not available once per run and counts the different names, ignoring
 * case.
 */
#include "engine/Client/StandIn.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Strings.h"

namespace
{
	TArray<FString>& StandInsLogged()
	{
		// A local static is built on first use, so calls during static initialisation work too.
		static TArray<FString> Logged;
		return Logged;
	}
}

UBOOL appLogNotAvailable(const TCHAR* What)
{
	TArray<FString>& Logged = StandInsLogged();
	for (INT i = 0; i < Logged.Num(); ++i)
		if (appStricmp(*Logged(i), What) == 0) return 0;
	// The name is kept even when GLog is null, so it will not be logged later.
	Logged.AddItem(FString(What));
	if (GLog) GLog->Logf(NAME_Init, TEXT("%s is not available yet"), What);
	return 1;
}

INT appNotAvailableCount()
{
	return StandInsLogged().Num();
}
