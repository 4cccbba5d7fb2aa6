// Mass properties of a body from its shape tree: the mass spread over every
// primitive of the tree with one density, so each weighs by its volume.
#pragma once

#include "platform/physicskit/KitMassProperties.h"

class KitShape;
struct KitBodyRecord;

// Fills the record's mass, centre of mass and inertia; leaves it as it is when the tree has no volume.
void ComputeBodyMassProperties(const KitShape* Shape, float Mass, KitBodyRecord& Record);
// Adds the primitives of Shape, placed by Transform, to Accumulated.
void ComputeShapeMassProperties(const KitShape* Shape, const KitTransform& Transform, KitMassProperties& Accumulated);
