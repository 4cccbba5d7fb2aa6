// The player pawn's body: a small skeletal mesh of boxes on a skeleton named
// as the character code expects, with an idle sequence that breathes and
// sways its arms and a walk that swings the legs.
#pragma once

#include "core/Base/Strings.h"

class UObject;
class USkeletalMesh;

// The idle and walk sequences' names.
#define PAWN_BODY_IDLE TEXT("Idle")
#define PAWN_BODY_WALK TEXT("Walk")

// The body and its animation set, made in Outer; none, with Error, when it cannot be built.
USkeletalMesh* appBuildPawnBody(UObject* Outer, FString& Error);
