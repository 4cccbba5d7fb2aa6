// What the level and its actors ask of the physics world. The physics library
// installs the one implementation at start-up, so the engine never depends on it;
// without one, levels simulate no physics and actors get no bodies.
#pragma once

#include "core/Base/CoreTypes.h"

class ULevel;
class AActor;

class FLevelPhysics
{
public:
	virtual ~FLevelPhysics() = default;
	// Once a frame while the level ticks its actors, before any of them.
	virtual void StepLevel(ULevel* Level, FLOAT DeltaSeconds) = 0;
	virtual void InitBody(AActor* Actor) = 0;
	virtual void SetBodyTransform(AActor* Actor) = 0;
	virtual void TermBody(AActor* Actor) = 0;
};

extern FLevelPhysics* GLevelPhysics;
