// AEMuzzleFlash: the flash at a weapon's muzzle. Script draws and times it;
// the weapons set how long the visible flash is and their tuning values.
#pragma once

#include "engine/Level/Actor.h"

class AEMuzzleFlash : public AActor
{
	DECLARE_CLASS(AEMuzzleFlash, AActor, 0, Tessera)
	void StaticConstructor();

	FLOAT FlashTuning1 = 0.f;
	// The visible length as a fraction of the full one: a shot that lands closer shortens it.
	FLOAT LengthFraction = 1.f;
	FLOAT FlashTuning2 = 0.f;
	FLOAT FlashTuning3 = 0.f;
	FLOAT FlashTuning4 = 0.f;
	DWORD FlashFlags = 0;

	// The flash's full length along the shot.
	FLOAT FullLength() const { return 60.f * DrawScale * DrawScale3D.X; }
};
