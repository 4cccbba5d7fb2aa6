// The scene's look-up of the cube-map sample an actor reflects.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;
class ACubemapSampleInfo;

// The sample of Actor's level nearest to Actor (with bSameZoneOnly, only those
// in Actor's zone); the first of equally near ones; none when there is none.
ACubemapSampleInfo* appFindNearestCubemapSample(const AActor* Actor, UBOOL bSameZoneOnly);
