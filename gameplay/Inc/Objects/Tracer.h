// AETracer: a tracer bullet's streak, flying straight from the muzzle until
// it touches anything or leaves the level's zones.
#pragma once

#include "engine/Level/Actor.h"

class AETracer : public AActor
{
	DECLARE_CLASS(AETracer, AActor, 0x100000, TesseraGameplay)

	void PerformPhysics(FLOAT DeltaSeconds) override;
};
