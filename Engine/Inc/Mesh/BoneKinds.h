// The 57 bone kinds of the game's shared skeleton naming: each fixed bone name
// stands for a body part that code finds by kind instead of by name.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Names.h"

struct FSkelBone;

enum EBoneKind
{
	BONE_Pelvis = 0,
	BONE_Spine1 = 2,
	BONE_Spine2 = 3,
	BONE_Neck = 4,
	BONE_Head = 5,
	BONE_LeftThigh = 7,
	BONE_LeftCalf = 8,
	BONE_LeftFoot = 9,
	BONE_LeftToe = 10,
	BONE_RightThigh = 11,
	BONE_RightCalf = 12,
	BONE_RightFoot = 13,
	BONE_RightToe = 14,
	BONE_RightUpperArm = 16,
	BONE_RightForeArm = 17,
	BONE_RightHand = 18,
	BONE_LeftUpperArm = 30,
	BONE_KIND_COUNT = 57,
};

// The bone name of a kind (its table entry), or null outside 0..56.
const TCHAR* appBoneKindName(INT Kind);

// Fills BoneKindIndex (57 entries) from the bone names; a later bone of a name wins.
void appBuildBoneKinds(const TArray<FSkelBone>& Bones, INT* BoneKindIndex);
// Start followed by every bone below it (parents precede their children).
void appCollectDescendants(const TArray<FSkelBone>& Bones, INT Start, TArray<INT>& Out);
// Both arm subtrees, when both upper arms exist; else all three lists empty.
void appBuildArmChains(const TArray<FSkelBone>& Bones, const INT* BoneKindIndex,
	TArray<INT>& Left, TArray<INT>& Right, TArray<INT>& Both);
// Kinds that a mirrored pose leaves to its mirror partner (wrists, shoulders, knees).
UBOOL appIsMirrorExcludedKind(INT Kind);
