// The player pawn's body: a small skeletal mesh of boxes on a skeleton named
// as the character code expects, with an idle sequence that breathes and
// sways its arms.
#pragma once

#include "core/Base/Strings.h"

class UObject;
class USkeletalMesh;

// The idle sequence's name.
#define PAWN_BODY_IDLE TEXT("Idle")

// The body and its animation set, made in Outer; none, with Error, when it cannot be built.
USkeletalMesh* appBuildPawnBody(UObject* Outer, FString& Error);
