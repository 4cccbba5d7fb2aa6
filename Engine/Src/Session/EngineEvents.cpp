#include "engine/Session/EngineEvents.h"

#define ENGINE_EVENT(Name) FName ENGINE_##Name;
#include "engine/Session/EngineEventNames.inc"
#undef ENGINE_EVENT

namespace
{
	struct FEventSlot
	{
		FName* Name;
		const TCHAR* Text;
	};

	const FEventSlot EventSlots[] = {
#define ENGINE_EVENT(Name) {&ENGINE_##Name, TEXT(#Name)},
#include "engine/Session/EngineEventNames.inc"
#undef ENGINE_EVENT
	};
	static_assert(sizeof(EventSlots) / sizeof(EventSlots[0]) == ENGINE_EVENT_COUNT, "the engine interns 133 event names");
}

void appInitEngineEventNames()
{
	for (const FEventSlot& Slot : EventSlots)
		*Slot.Name = FName(Slot.Text, NameAddPermanent);
}

const FName* appEngineEventName(INT Index)
{
	return Index >= 0 && Index < ENGINE_EVENT_COUNT ? EventSlots[Index].Name : nullptr;
}
