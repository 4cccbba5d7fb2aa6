// The NPC's feet follow the floor only while a player is near enough to see
// them; each near player's pawn may switch it off (a pawn that says nothing
// leaves it off).
#include "ai/Controller/EAIController.h"

#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"

namespace
{
	constexpr FLOAT FeetIKDistanceSquared = 1500000.f;

	void RaiseSetFeetIK(AEAIController& C, UBOOL bOn)
	{
		static const FName SetFeetIK(TEXT("SetFeetIK"), NameAddPermanent);
		struct { UBOOL bOn; } Parms{bOn};
		C.RaiseEvent(SetFeetIK, &Parms);
	}
}

void AEAIController::UpdateFeetIK()
{
	RaiseSetFeetIK(*this, 0);
	const ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (!Info || !Pawn) return;
	static const FName CheckOff(TEXT("CheckForSettingOffFeetIK"), NameAddPermanent);
	// The list is walked a bounded number of steps: a chain relinked into a loop must not hang the frame.
	INT Budget = 1024;
	for (AController* C = Info->FirstController; C && Budget-- > 0; C = C->NextController)
	{
		if (!C->IsA(APlayerController::StaticClass()) || !C->Pawn || C->IsPendingDestroy()) continue;
		if ((C->Pawn->Location - Pawn->Location).SizeSquared() < FeetIKDistanceSquared)
		{
			struct { UBOOL ReturnValue; } Parms{1};
			C->Pawn->RaiseEvent(CheckOff, &Parms);
			RaiseSetFeetIK(*this, !Parms.ReturnValue);
		}
		else
			RaiseSetFeetIK(*this, 0);
	}
}
