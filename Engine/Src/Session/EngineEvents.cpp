/*
 * Defines a global FName per event and a table pairing each with its text; both expand the same
 * list, so they cannot drift apart, and appInitEngineEventNames passes the table on for interning.
 */
#include "engine/Session/EngineEvents.h"
#include "core/Base/NameSlots.h"

#define ENGINE_EVENT(Name) FName ENGINE_##Name;
#include "engine/Session/EngineEventNames.inc"
#undef ENGINE_EVENT

namespace
{
	const FNameSlot EventSlots[] = {
#define ENGINE_EVENT(Name) {&ENGINE_##Name, TEXT(#Name)},
#include "engine/Session/EngineEventNames.inc"
#undef ENGINE_EVENT
	};
	static_assert(sizeof(EventSlots) / sizeof(EventSlots[0]) == ENGINE_EVENT_COUNT, "the engine interns 133 event names");
}

void appInitEngineEventNames()
{
	appInternNameSlots(EventSlots, ENGINE_EVENT_COUNT);
}

const FName* appEngineEventName(INT Index)
{
	return appNameSlotAt(EventSlots, ENGINE_EVENT_COUNT, Index);
}
