// The player pawn's body: a small skeletal mesh of boxes on a skeleton named
// as the character code expects, with an idle sequence that breathes and
// sways its arms, a walk and a run that swing the legs, their crouched
// forms on bent knees, the upper body turned to each side, and the ragdoll tables the body falls by: a box body
// per limb, joined at its bones.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Quaternion.h"

class UMeshAnimation;
class UObject;
class USkeletalMesh;

// The sequences' names.
#define PAWN_BODY_IDLE TEXT("Idle")
#define PAWN_BODY_WALK TEXT("Walk")
#define PAWN_BODY_RUN TEXT("Run")
#define PAWN_BODY_CROUCH_IDLE TEXT("CrouchIdle")
#define PAWN_BODY_CROUCH_WALK TEXT("CrouchWalk")
// The head and upper body turned a quarter toward growing yaw and away from it:
// the names the NPC's head-turn table looks for.
#define PAWN_BODY_HEAD_TURN_AWAY TEXT("HeadStNmLt0")
#define PAWN_BODY_HEAD_TURN_TOWARD TEXT("HeadStNmRt0")

// Appends a sequence of Frames frames to the body's animation set: Turn gives
// each bone's turn at the start, middle and end key (0, 1, 2), bones keeping
// their reference offsets.
void appAddPawnBodySequence(UMeshAnimation* Anim, const TCHAR* Name, INT Frames, FQuaternion (*Turn)(INT Bone, INT Key));
// A turn by Radians about the unit Axis, as the body's sequences key their bones.
FQuaternion appPawnBodyTurn(const FVector& Axis, FLOAT Radians);
// The body's bone of a name, -1 when it has none.
INT appPawnBodyBone(const TCHAR* Name);

// The body and its animation set, made in Outer; none, with Error, when it cannot be built.
USkeletalMesh* appBuildPawnBody(UObject* Outer, FString& Error);
