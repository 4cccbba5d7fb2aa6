// The script event "TakeDamage" raised on an actor, with the parameter block
// the game's damage handlers read.
#pragma once

#include "core/Math/Vector.h"

class AActor;
class APawn;
class UObject;

struct FTakeDamageParms
{
	INT Damage = 0;
	APawn* Instigator = nullptr;
	FVector HitLocation;
	FVector HitNormal;
	FVector Momentum;
	INT DamageType = 0;
	// The pawn's knocks pass 1 or 0 here; explosions pass no object.
	UObject* Extra = nullptr;
	INT ExtraFlag = 0;
};

void appRaiseTakeDamage(AActor* Target, const FTakeDamageParms& Parms);
