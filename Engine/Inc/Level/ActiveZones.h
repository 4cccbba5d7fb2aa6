// Zones that keep actors awake: the set forced active by game code, the flag
// that asks the level to recompute dormancy, and the switch of zone-based
// dormancy as a whole.
#pragma once

#include "engine/World/ZoneMask.h"

class AActor;

extern FZoneMask GForcedActiveZones;
extern UBOOL GActiveZonesDirty;
extern UBOOL GZoneActivation;

void appMarkActiveZonesDirty();
void appResetForcedActiveZones();
// Zone is a zone actor; its zone number picks the bit. A null zone is ignored.
void appAddForcedActiveZone(AActor* Zone);
void appRemoveForcedActiveZone(AActor* Zone);
