/*
 * Finds which bone of a skeleton plays each of a fixed set of kinds, by exact bone name, and
 * gathers the bones that hang below a given one. The kind index filled by appBuildBoneKinds is the
 * input of appBuildArmChains, so it must be built first. A kind without a bone holds -1. Gathering
 * takes a single pass and so depends on parents standing before their children in the bone list.
 */
#include "engine/Mesh/BoneKinds.h"
#include "engine/Mesh/SkeletalMeshRecords.h"

namespace
{
	// Kinds 6 and 16 share a name: both receive the right upper arm.
	const TCHAR* const KindNames[BONE_KIND_COUNT] = {
		TEXT("B Pelvis"), TEXT("B Spine"), TEXT("B Spine1"), TEXT("B Spine2"), TEXT("B Neck"), TEXT("B Head"),
		TEXT("B R UpperArm"), TEXT("B L Thigh"), TEXT("B L Calf"), TEXT("B L Foot"), TEXT("B L Toe0"),
		TEXT("B R Thigh"), TEXT("B R Calf"), TEXT("B R Foot"), TEXT("B R Toe0"), TEXT("B R Clavicle"),
		TEXT("B R UpperArm"), TEXT("B R ForeArm"), TEXT("B R Hand"), TEXT("B R Finger0"), TEXT("B R Finger01"),
		TEXT("B R Finger1"), TEXT("B R Finger11"), TEXT("B R Finger2"), TEXT("B R Finger21"), TEXT("B R Finger3"),
		TEXT("B R Finger31"), TEXT("BR R Wrist"), TEXT("BR R Shoulder"), TEXT("B L Clavicle"), TEXT("B L UpperArm"),
		TEXT("B L ForeArm"), TEXT("B L Hand"), TEXT("B L Finger0"), TEXT("B L Finger01"), TEXT("B L Finger1"),
		TEXT("B L Finger11"), TEXT("B L Finger2"), TEXT("B L Finger21"), TEXT("B L Finger3"), TEXT("B L Finger31"),
		TEXT("BR L Wrist"), TEXT("BR L Shoulder"), TEXT("BF L Eye"), TEXT("BF R Eye"), TEXT("BF L Brow"),
		TEXT("BF R Brow"), TEXT("BF L Cheeks"), TEXT("BF R Cheeks"), TEXT("BF L UprEyeLid"), TEXT("BF R UprEyeLid"),
		TEXT("BF L UprMouth"), TEXT("BF R UprMouth"), TEXT("BF L Mouth"), TEXT("BF R Mouth"), TEXT("BR L Knee"),
		TEXT("BR R Knee"),
	};

	// Made into names once, on first use, and kept for the program's lifetime:
	// permanent, since no object refers to them and the collector's purge of
	// unreferenced names would otherwise free them and hand their slots to others.
	const FName* KindFNames()
	{
		static FName Names[BONE_KIND_COUNT];
		static bool Made = false;
		if (!Made)
		{
			for (INT k = 0; k < BONE_KIND_COUNT; ++k) Names[k] = FName(KindNames[k], NameAddPermanent);
			Made = true;
		}
		return Names;
	}
}

const TCHAR* appBoneKindName(INT Kind)
{
	// Out of range kinds give null, so callers may pass an unchecked number but must test the
	// result.
	return Kind >= 0 && Kind < BONE_KIND_COUNT ? KindNames[Kind] : nullptr;
}

void appBuildBoneKinds(const TArray<FSkelBone>& Bones, INT* BoneKindIndex)
{
	const FName* Names = KindFNames();
	// The caller's array must have room for BONE_KIND_COUNT entries; clearing them first keeps a
	// former skeleton's indices from surviving.
	for (INT k = 0; k < BONE_KIND_COUNT; ++k) BoneKindIndex[k] = -1;
	// The inner loop does not stop at a match, since one bone can fill two kinds. If two bones
	// share a name, the later one wins.
	for (INT i = 0; i < Bones.Num(); ++i)
		for (INT k = 0; k < BONE_KIND_COUNT; ++k)
			if (Bones(i).Name == Names[k]) BoneKindIndex[k] = i;
}

void appCollectDescendants(const TArray<FSkelBone>& Bones, INT Start, TArray<INT>& Out)
{
	Out.Empty();
	// The start bone is always entry 0; CollectBoneSubtree relies on this to leave it out.
	Out.AddItem(Start);
	// With parents 0, 1, 1, 0 for bones 1 to 4 and Start 1, bones 2 and 3 join and bone 4 does
	// not, giving 1, 2, 3. A child listed before its parent would be missed.
	for (INT i = 1; i < Bones.Num(); ++i)
	{
		const INT Parent = Bones(i).ParentIndex;
		if (Parent == Start || Out.ContainsItem(Parent)) Out.AddItem(i);
	}
}

void appBuildArmChains(const TArray<FSkelBone>& Bones, const INT* BoneKindIndex,
	TArray<INT>& Left, TArray<INT>& Right, TArray<INT>& Both)
{
	Left.Empty();
	Right.Empty();
	Both.Empty();
	const INT LeftArm = BoneKindIndex[BONE_LeftUpperArm], RightArm = BoneKindIndex[BONE_RightUpperArm];
	// One missing arm leaves all three lists empty, including that of the arm that was found.
	if (LeftArm < 0 || RightArm < 0) return;
	appCollectDescendants(Bones, LeftArm, Left);
	appCollectDescendants(Bones, RightArm, Right);
	for (INT i = 0; i < Left.Num(); ++i) Both.AddItem(Left(i));
	for (INT i = 0; i < Right.Num(); ++i) Both.AddItem(Right(i));
}

UBOOL appIsMirrorExcludedKind(INT Kind)
{
	// These are the six kinds whose names begin with "BR": wrists, shoulders and knees. The
	// numbers are positions in KindNames and must move with it.
	return Kind == 27 || Kind == 28 || Kind == 41 || Kind == 42 || Kind == 55 || Kind == 56;
}
