// The NPC takes up the pawn script paired it with (its partner-pawn field)
// as the pawn it follows; the first of the two to take the other leads the
// pair, and the partner then follows it back.
#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"

#include "game/Pawns/EAIPawn.h"

APawn* AEAIController::TakeCarriedPawn()
{
	AEAIPawn* Partner = EPawn ? EPawn->PairPartner : nullptr;
	if (!Host || !Partner || !Partner->HasFlag2(AF2_IsAIPawn) || Host->Mover.FollowedPawn) return Partner;
	Host->Mover.FollowedPawn = Partner;
	AEAIController* Other = Cast<AEAIController>(Partner->AIController);
	if (Other && Other->Host && !Other->Host->Mover.bPairInitiator)
	{
		Other->Host->Mover.FollowedPawn = Pawn;
		Host->Mover.bPairInitiator = 1;
	}
	return Partner;
}
