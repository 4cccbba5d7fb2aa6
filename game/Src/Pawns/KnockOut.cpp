#include "game/Pawns/KnockOut.h"

#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/NpcControllerLink.h"

void appKnockOut(APawn* Struck)
{
	if (!Struck) return;
	Struck->Velocity = Struck->Acceleration = FVector(0.f, 0.f, 0.f);
	const FName Out(KNOCKED_OUT_STATE);
	if (Struck->Controller) Struck->Controller->GotoState(Out);
	Struck->GotoState(Out);
	// An NPC's goals would walk the body on: its controller lets them go.
	if (AEPawn* Body = Cast<AEPawn>(Struck))
		if (FNpcControllerLink* Mind = Body->GetNpcLink()) Mind->TakeOutOfAction();
}
