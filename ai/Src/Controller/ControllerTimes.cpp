// The NPC's time dump: how long its pattern, its controller and its pawn took
// in their last update, for the developer's profiling console.
#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"

#include "game/Pawns/EPawn.h"

void AEAIController::DumpTimes(FString& Out)
{
	Out = FString();
	if (Pawn) Out += FString::Printf(TEXT("%s\n"), Pawn->GetName());
	if (Pattern) Out += FString::Printf(TEXT(" PatternTime = %f\n"), Pattern->GetTickMilliseconds());
	Out += FString::Printf(TEXT(" ControllerTime = %f\n"), LastTickMs);
	if (Pawn)
	{
		const AEPawn* Body = Cast<AEPawn>(Pawn);
		Out += FString::Printf(TEXT(" PawnTime = %f\n"), Body ? Body->TickMilliseconds : 0.f);
	}
}
