// The soldier's wait for the pawn it follows: over once that pawn has a mind
// of its own that is not holding back, and, unless the wait ends at once,
// once it stands close with a way between them.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/NavMesh/NavMesh.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr FLOAT FollowReach = 250.f;
}

void ABaseSoldier::StartWaitForFollowedPawn(UBOOL bAtOnce)
{
	SoldierFlags2 = bAtOnce ? (SoldierFlags2 | SDF2_WaitEndsAtOnce) : (SoldierFlags2 & ~SDF2_WaitEndsAtOnce);
	Interrupt();
	LatentAction = SLT_WaitForFollowedPawn;
}

void ABaseSoldier::PollWaitForFollowedPawn()
{
	if (FollowWaitTime < 0.f)
	{
		EndLatent(0);
		return;
	}
	APawn* Followed = Controller && Controller->Host ? Controller->Host->Mover.FollowedPawn : nullptr;
	AEAIController* Other = Followed ? Cast<AEAIController>(Followed->Controller) : nullptr;
	const ABasePattern* OtherPattern = Other ? dynamic_cast<ABasePattern*>(Other->Pattern) : nullptr;
	if (!Other || (OtherPattern && OtherPattern->ActivityCode < 0)) return;
	if (SoldierFlags2 & SDF2_WaitEndsAtOnce)
	{
		EndLatent(1);
		return;
	}
	APawn* Pawn = GetPawn();
	if (!Pawn || !Controller->NavMesh || FDist(Followed->Location, Pawn->Location) >= FollowReach) return;
	if (Controller->NavMesh->FindPath(Controller->GetNavMeshBaseName(), Followed->Location, Pawn->Location, FVector(0.f, 0.f, 0.f), 1, -1, -1)) EndLatent(1);
}

void ABaseSoldier::PollLatent(INT Action)
{
	if (Action == SLT_WaitForFollowedPawn)
		PollWaitForFollowedPawn();
	else if (Action == SLT_CoverSearch)
		PollCoverSearch();
	else if (Action == SLT_Regroup)
		PollRegroup();
	else
		ABaseCivilian::PollLatent(Action);
}
