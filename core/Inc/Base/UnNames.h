// The hard-coded names: each has a fixed index in the name table, which
// compiled script, the probe mask and the log-event code rely on. The list
// itself is data (NameList.inc), shared by this enumeration and the table.
#pragma once

#include "core/Base/CoreTypes.h"

enum EName : INT
{
#define GH_NAME(Index, Name, Kind) NAME_##Name = Index,
#include "core/Base/NameList.inc"
#undef GH_NAME
};

// The highest fixed index; names added at run time come after it.
enum { NAME_MaxHardcoded = 840 };

// Services of the name table that the output devices use. Before the table is
// up, no event is suppressed and every event is named "Uninitialized".
UBOOL appIsEventSuppressed(EName Event);
const TCHAR* appEventName(EName Event);
