// Hard-coded name indices that the core's own code refers to. The name table
// owns the full list; these values are fixed by stored data and bytecode.
#pragma once

#include "CoreTypes.h"

enum EName : INT
{
	NAME_None = 0,
	NAME_Log = 760,
	NAME_Critical = 761,
	NAME_Init = 762,
	NAME_Exit = 763,
	NAME_Cmd = 764,
	NAME_Play = 765,
	NAME_Console = 766,
	NAME_Warning = 767,
	NAME_Title = 788,
	NAME_Error = 789,
	NAME_FriendlyError = 792,
	NAME_UserPrompt = 794,
};

// Services of the name table that the output devices use. Before the table is
// up, no event is suppressed and every event is named "Uninitialized".
UBOOL appIsEventSuppressed(EName Event);
const TCHAR* appEventName(EName Event);
