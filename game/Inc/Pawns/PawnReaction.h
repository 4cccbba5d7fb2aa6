// An AI reaction handed to an NPC's body: the goal it turns into, the
// navigation hints it brings, and whether a culled body is put where the
// reaction happens.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Vector.h"

class AActor;

struct FPawnReaction
{
	BYTE Kind = 0;
	AActor* Actor = nullptr;
	INT IntA = 0;
	INT IntB = 0;
	// Where the goal is: this actor's location.
	AActor* LocatedActor = nullptr;
	AActor* NavActor = nullptr;
	AActor* NavTarget = nullptr;
	DWORD Flags = 0;
	BYTE ClassByte = 0;
};

// Bits of FPawnReaction::Flags.
enum EPawnReactionFlags : DWORD
{
	// A culled body is moved to the reaction's actor and set on its mesh again.
	PRF_PlaceCulled = 0x1,
};

// The goal a reaction gives the NPC's controller, in place of its default goal.
struct FReactionGoal
{
	BYTE Kind = 0;
	AActor* Actor = nullptr;
	INT IntA = 0;
	BYTE ClassByte = 0;
	FVector Location = FVector(0, 0, 0);
	INT Node = -1;
	INT IntB = 0;
};
