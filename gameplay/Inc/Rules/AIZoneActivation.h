// The game's rules raising AI zones' alarms on their own, as a mission step
// does: only zones that let the game activate them answer.
#pragma once

#include "core/Base/CoreTypes.h"

class ALevelInfo;
class APawn;

// On a co-operative map a zone answers only when Key is one of its keys;
// elsewhere every zone the game may activate does.
void appActivateAIZones(ALevelInfo* Info, APawn* Instigator, INT Key);
