// Tables of names a library interns once at start-up: each slot is a global
// name and its text, in the table's order, which is also the index the
// library's natives ask by.
#pragma once

#include "core/Base/Names.h"

struct FNameSlot
{
	FName* Name;
	const TCHAR* Text;
};

// Makes each slot's name permanent, in order.
void appInternNameSlots(const FNameSlot* Slots, INT Count);
// The slot's name, or null for an index outside the table.
const FName* appNameSlotAt(const FNameSlot* Slots, INT Count, INT Index);
