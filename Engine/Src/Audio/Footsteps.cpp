#include "engine/Audio/Footsteps.h"

#include "engine/Audio/ActorSound.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"
#include "core/Package/UnLinker.h"

UBOOL FFootsteps::Advance(FLOAT Distance)
{
	if (!(Distance > 0.f)) return 0;
	Walked += Distance;
	if (Walked < FOOTSTEP_LENGTH) return 0;
	// A teleport or a long frame makes one step, not many.
	Walked = Walked - FOOTSTEP_LENGTH < FOOTSTEP_LENGTH ? Walked - FOOTSTEP_LENGTH : 0.f;
	return 1;
}

UBOOL appPawnFootsteps(APawn* Pawn, FFootsteps& Steps)
{
	if (!Pawn) return 0;
	const FVector From = Steps.Seen ? Steps.Last : Pawn->Location;
	Steps.Last = Pawn->Location;
	Steps.Seen = 1;
	// Falling, swimming or carried: no steps.
	if (Pawn->Physics != PM_Walking) return 0;
	if (!Steps.Advance((Pawn->Location - From).Size2D())) return 0;
	if (!Steps.Looked)
	{
		Steps.Looked = 1;
		UObject* Package = Pawn->Level ? Pawn->Level->GetOuter() : nullptr;
		// A map package loads what its actors refer to; the footstep is loaded on first use.
		UObject* Found = Package ? UObject::FindObject(USound::StaticClass(), Package, TEXT("Footstep")) : nullptr;
		if (!Found && Package) Found = appLoadObjectByPath(USound::StaticClass(), Package, TEXT("Footstep"), nullptr, LOAD_QuietMissing);
		Steps.Sound = static_cast<USound*>(Found);
	}
	return Steps.Sound && appActorPlaySound(Pawn, Steps.Sound, 0);
}
