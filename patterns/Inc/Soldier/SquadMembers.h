// What the soldier's squad questions ask of a member pawn: its NPC mind and
// whether it is on another pawn's team.
#pragma once

#include "ai/Controller/EAIController.h"
#include "game/Pawns/EAIPawn.h"

namespace soldiersquad
{
	inline AEAIController* MindOf(APawn* Pawn) { return Pawn ? Cast<AEAIController>(Pawn->Controller) : nullptr; }

	inline UBOOL SameTeam(APawn* A, APawn* B)
	{
		const AEAIPawn* BodyA = Cast<AEAIPawn>(A);
		const AEAIPawn* BodyB = Cast<AEAIPawn>(B);
		return BodyA && BodyB && BodyA->TeamByte == BodyB->TeamByte;
	}
}
