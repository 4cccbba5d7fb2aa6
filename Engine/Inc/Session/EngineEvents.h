// The script event names of the engine: one global name each, interned once by
// the engine's Init. Native code raises script events only through these.
#pragma once

#include "core/Base/Names.h"

#define ENGINE_EVENT(Name) extern FName ENGINE_##Name;
#include "engine/Session/EngineEventNames.inc"
#undef ENGINE_EVENT

enum { ENGINE_EVENT_COUNT = 133 };

// Interns every event name as a permanent name, in the fixed order.
void appInitEngineEventNames();
// The event names in their order (tests and diagnostics).
const FName* appEngineEventName(INT Index);
