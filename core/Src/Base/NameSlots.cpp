/*
 * Fills a table's name slots with permanent names and finds a slot's name by checked index.
 */
#include "core/Base/NameSlots.h"

void appInternNameSlots(const FNameSlot* Slots, INT Count)
{
	for (INT i = 0; i < Count; ++i) *Slots[i].Name = FName(Slots[i].Text, NameAddPermanent);
}

const FName* appNameSlotAt(const FNameSlot* Slots, INT Count, INT Index)
{
	return Index >= 0 && Index < Count ? Slots[Index].Name : nullptr;
}
