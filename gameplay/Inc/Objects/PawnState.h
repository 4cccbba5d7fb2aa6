// What the gameplay classes ask of a pawn's state that the pawn does not
// answer itself yet.
#pragma once

#include "core/Base/CoreTypes.h"

class APawn;
class AActor;

// Out of action: the pawn has no incapacitation test of its own yet, so out of health.
UBOOL appPawnIsOutOfAction(const APawn* Pawn);
// Whether an actor in Viewer's zone can see into Target's zone: the same zone,
// or the level model's zone visibility (a level without zones sees everywhere).
UBOOL appZoneSeesZone(const AActor* Viewer, const AActor* Target);
