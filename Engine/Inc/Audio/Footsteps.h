// A walking pawn's footsteps: one step each time its feet have carried it a
// step's length over the ground, played from the pawn with the level's
// footstep sound (the sound named "Footstep" in the level's package).
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Vector.h"

class APawn;
class USound;

// Units a pawn walks between two steps.
inline constexpr FLOAT FOOTSTEP_LENGTH = 96.f;

struct FFootsteps
{
	// Ground covered since the last step, and where the pawn was last seen.
	FLOAT Walked = 0.f;
	FVector Last;
	UBOOL Seen = 0;
	USound* Sound = nullptr;
	UBOOL Looked = 0;

	// Adds a move on foot; true when a step falls due (the rest carries over).
	UBOOL Advance(FLOAT Distance);
};

// Once a tick: the ground the pawn covered on foot since the last call is
// counted and each due step is played. True when a step was asked for.
UBOOL appPawnFootsteps(APawn* Pawn, FFootsteps& Steps);
