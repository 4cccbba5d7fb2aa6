// The one bounded walk over material trees. Materials name one another, and a
// tree read from a package or edited at run time may loop or run very deep, so
// every walk steps onto each material through this guard: it refuses a
// material already on the walk's path (a loop), a path deeper than MAX_DEPTH
// and a walk of more than MAX_STEPS materials in all. A walk that starts
// inside another (a slot answering through its sub-materials) is part of it.
#pragma once

#include "core/Base/CoreTypes.h"

class UMaterial;

class FMaterialWalk
{
public:
	enum { MAX_DEPTH = 256, MAX_STEPS = 16384 };

	FMaterialWalk() = default;
	FMaterialWalk(const FMaterialWalk&) = delete;
	FMaterialWalk& operator=(const FMaterialWalk&) = delete;
	// Leaves every material this guard stepped onto.
	~FMaterialWalk();

	// Steps onto Material; false for none, a loop, a path too deep or a walk too long.
	UBOOL Enter(UMaterial* Material);

private:
	INT Entered = 0;
};

// Runs every walk of the material slots from Root and drops each reference
// that closes a loop one of them meets, with a warning naming it: a tree that
// loops is refused where it is loaded, not met again by every later walk.
// The number of references dropped.
INT appCutMaterialLoops(UMaterial* Root);
