// What the soldier's grenade check asks of the inventory, which lives above
// the behaviour patterns: the inventory's library answers it once it is linked.
#pragma once

#include "core/Object/UnObject.h"

class APawn;

// Whether Holder carries an item whose class, or one of its super classes, is named ClassName.
using FHeldItemQuery = UBOOL (*)(APawn* Holder, FName ClassName);

// The last query set is the one asked; none makes every pawn empty-handed.
void appSetHeldItemQuery(FHeldItemQuery Query);
UBOOL appHoldsItemOfClass(APawn* Holder, FName ClassName);
