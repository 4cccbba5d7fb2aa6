// An AI noise as an actor makes it, and its delivery to the NPCs whose pawns
// stand within its reach: the one road every gameplay noise takes.
#pragma once

#include "core/Math/Vector.h"

class AActor;
class ULevel;

struct FAINoise
{
	FLOAT Radius = 0.f;
	BYTE Kind = 0;
	FVector Location;
	AActor* Instigator = nullptr;
	FVector Direction;
};

// Whether a pawn at Listener is within the noise's reach (its edge included).
UBOOL appHearsAINoise(const FAINoise& Noise, const FVector& Listener);
// Raises "HearNoise" on every NPC controller of Level whose pawn hears the
// noise; the pawn that made it does not hear itself.
void appMakeAINoise(ULevel* Level, const FAINoise& Noise);
