// What NPCs read of the actors they use: the interaction record of an
// interactive object and the (value, flags) pairs of a list actor.
#pragma once

#include "core/Math/Vector.h"

// Where a user stands and faces to use an object, in the object's own space;
// a two-sided object is also used from the mirrored side, which the side bit
// marks as the one chosen.
struct FInteractionRecord
{
	FVector LocalPoint = FVector(0, 0, 0);
	FVector LocalDirection = FVector(1, 0, 0);
	BYTE bTwoSided = 0;
	BYTE bOtherSide = 0;
};

// One entry of a list actor: a value and its flags (bit 0 for the script).
struct FListPair
{
	INT Value = 0;
	DWORD Flags = 0;
};
