// The polygon of a zone portal in the world: the brush polygon its surface
// was made from, placed where the brush that owns the surface stands.
#pragma once

#include "engine/Scene/PlaneVolume.h"

class UModel;

// False when the node, its surface, the owning brush or its polygon is not
// there, or the polygon has fewer than three vertices.
UBOOL appPortalWorldPolygon(const UModel& Model, INT NodeIndex, FScenePolygon& Out);
