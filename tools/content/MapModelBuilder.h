// Builds a level's BSP model from a map layout: an axis-aligned partition
// whose leaves are either open (in the zone of the space holding them) or
// solid (zone 0, each with a convex hull so that cylinder checks meet it).
// The same layout always gives the same model, record for record.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

class UModel;

// Fills an empty Model; false with Error when the layout is unusable
// (no space, a space without volume, a zone outside 1..ZoneCount - 1).
bool appBuildMapModel(const FMapLayout& Layout, UModel& Model, FString& Error);
