// The shot an NPC controller works out before its pawn fires: where it goes
// and, unless it is to be traced again, what it hits; the weapon that fires
// next uses it once and clears the ready flag.
#pragma once

#include "core/Math/Vector.h"
#include "core/Base/Names.h"

class AActor;
class UMaterial;

struct FNpcPreparedShot
{
	UBOOL bReady = 0;
	FVector End;
	FVector Start;
	AActor* HitActor = nullptr;
	FName HitBone;
	FVector HitLocation;
	FVector HitNormal;
	UMaterial* HitMaterial = nullptr;
	// A shot at the player that is to hurt whatever the damage says (a fixed 20).
	UBOOL bForcedDamage = 0;
	FLOAT Damage = 0.f;
	UBOOL bTraceAgain = 0;
};
