// What a co-operative move asks of a player controller's surroundings: which
// side of a placed thing its pawn is on, and the ledge of the level's special
// geometry near a point that a rappel or a hacking rope starts from.
#pragma once

#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

class AController;

// Side 0 when Offset points along Rotation's Y axis (a positive cosine), else
// side 1; Cosine is the one between the two, clamped to -1 .. 1.
void appClassifySide(const FVector& Offset, const FRotator& Rotation, INT& Side, FLOAT& Cosine);

// The nearest ledge (within 250 units of Point, in a box of twice the pawn's
// collision height around it) lying 55 to 90 units below the controller's
// pawn, in front of it unless relaxed, running towards Rotation's right (side 0)
// and across Rotation's direction (|cosine| at most 0.7, or 0.1 when relaxed).
// Out is the ledge's point, or Point itself when there is none.
void appFindLedgeNear(AController* C, const FVector& Point, const FRotator& Rotation, FVector& Out, UBOOL bRelaxed);
