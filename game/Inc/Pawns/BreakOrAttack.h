// The close action's choice: what lies directly ahead is broken, else a pawn
// close beside or ahead is struck.
#pragma once

#include "core/Math/Vector.h"

#include <functional>

class AActor;
class AEPawn;

// An extent trace of the close action: the actor hit between Start and End, or none.
using FCloseActionTrace = std::function<AActor*(const FVector& End, const FVector& Start, const FVector& Extent)>;

struct FCloseActionChoice
{
	AActor* BreakTarget = nullptr;
	AActor* AttackTarget = nullptr;
};

// What the pawn's close action acts on (at most one of the two), given its
// unit forward and right directions; bRefuseAttack stands for a level that
// forbids attacks (only breaking works then).
FCloseActionChoice appChooseCloseAction(AEPawn* Pawn, const FVector& Forward, const FVector& Right, UBOOL bRefuseAttack,
	const FCloseActionTrace& Trace);
