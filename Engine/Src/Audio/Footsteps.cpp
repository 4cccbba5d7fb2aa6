#include "engine/Audio/Footsteps.h"

#include "engine/Audio/ActorSound.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"

UBOOL FFootsteps::Advance(FLOAT Distance)
{
	if (!(Distance > 0.f)) return 0;
	Walked += Distance;
	if (Walked < FOOTSTEP_LENGTH) return 0;
	// A teleport or a long frame makes one step, not many.
	Walked = Walked - FOOTSTEP_LENGTH < FOOTSTEP_LENGTH ? Walked - FOOTSTEP_LENGTH : 0.f;
	return 1;
}

UBOOL appPawnFootsteps(APawn* Pawn, FFootsteps& Steps, const FVector& From)
{
	if (!Pawn || Pawn->Physics != PM_Walking) return 0;
	if (!Steps.Advance((Pawn->Location - From).Size2D())) return 0;
	if (!Steps.Looked)
	{
		Steps.Looked = 1;
		UObject* Package = Pawn->Level ? Pawn->Level->GetOuter() : nullptr;
		Steps.Sound = Package ? static_cast<USound*>(UObject::FindObject(USound::StaticClass(), Package, TEXT("Footstep"))) : nullptr;
	}
	return Steps.Sound && appActorPlaySound(Pawn, Steps.Sound, 0);
}
