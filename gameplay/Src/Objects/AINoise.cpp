/*
 * Tells the AI controllers of a level about a noise by raising HearNoise on those whose pawn is
 * within its radius, the instigator's own excepted.
 */
#include "gameplay/Objects/AINoise.h"

#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"

namespace
{
	// Raw parameter block for HearNoise: field order and types must match the event's.
	struct FHearNoiseParms
	{
		FLOAT Radius;
		BYTE Kind;
		FVector Location;
		AActor* Instigator;
	};
}

UBOOL appHearsAINoise(const FAINoise& Noise, const FVector& Listener)
{
	return (Listener - Noise.Location).SizeSquared() <= Noise.Radius * Noise.Radius;
}

void appMakeAINoise(ULevel* Level, const FAINoise& Noise)
{
	// Written as a negated test so that a NaN radius is refused along with zero and negative ones.
	if (!Level || !(Noise.Radius > 0.f)) return;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AAIController* C = Cast<AAIController>(Level->Actors(i));
		if (!C || !C->Pawn || C->Pawn == Noise.Instigator || !appHearsAINoise(Noise, C->Pawn->Location)) continue;
		FHearNoiseParms P{Noise.Radius, Noise.Kind, Noise.Location, Noise.Instigator};
		C->RaiseEvent(FName(TEXT("HearNoise")), &P);
	}
}
