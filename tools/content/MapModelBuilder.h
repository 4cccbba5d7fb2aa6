// Builds a level's BSP model from a map layout: an axis-aligned partition
// whose leaves are either open (in the zone of the space holding them) or
// solid (zone 0, each with a convex hull so that cylinder checks meet it).
// The same layout always gives the same model, record for record.
#pragma once

#include "MapLayout.h"

#include "engine/World/Poly.h"
#include "core/Base/Strings.h"

#include <vector>

class UModel;

// Where two zones' spaces meet, the node between them is a zone portal: its
// surface is flagged so, and it stands in both zones' portal lists. The
// portal's polygon is the node's; a brush of the level holds it for the views.
struct FMapPortal
{
	INT Surface = INDEX_NONE;
	FPoly Polygon;
};

// Fills an empty Model; false with Error when the layout is unusable
// (no space, a space without volume, a zone outside 1..ZoneCount - 1).
// The zone portals it made go to Portals when given.
bool appBuildMapModel(const FMapLayout& Layout, UModel& Model, FString& Error, std::vector<FMapPortal>* Portals = nullptr);
