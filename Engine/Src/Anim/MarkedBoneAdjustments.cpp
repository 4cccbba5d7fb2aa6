// The per-bone adjustments of marked bones: the look angles turn the head,
// spine and aim bones, and the limb IK bends a pawn's feet, hand and hips,
// written into the working frames right after each bone was composed.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "engine/Mesh/BoneFrames.h"

namespace
{
	UBOOL IsSet(const FLookPair& P) { return P.First != 0.f || P.Second != 0.f; }

	struct FLimb
	{
		const INT* Chain;
		INT ChainLength;
		INT Target;
		DWORD EnableBit;
		INT Mode;
	};
}

void USkeletalMeshInstance::ApplySpecialBoneAdjustments(INT PassBone)
{
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	if (!SkelMesh || PassBone < 0) return;
	if (PassBone == SkelMesh->TurnBoneA)
	{
		if (IsSet(TurnPairA)) TurnBoneTwice(PassBone, TurnPairA.Second, TurnPairA.First);
		if (TurnHalf != 0.f) TurnBone(PassBone, TurnHalf * 0.5f);
		return;
	}
	if (PassBone == SkelMesh->TurnBoneB)
	{
		if (TurnHalf != 0.f) TurnBone(PassBone, TurnHalf * 0.5f);
		return;
	}
	if (PassBone == SkelMesh->TurnBoneC)
	{
		if (IsSet(TurnPairB)) TurnBoneTwice(PassBone, TurnPairB.Second, TurnPairB.First);
		else if (IsSet(TurnPairC)) TurnBoneSide(PassBone, TurnPairC.First, TurnPairC.Second);
		else if (IsSet(TurnPairD)) TurnBoneSide(PassBone, TurnPairD.First, TurnPairD.Second);
		else if (IsSet(TurnPairE)) TurnBoneTwice(PassBone, TurnPairE.Second * 0.5f, TurnPairE.First * 0.5f);
		return;
	}
	if (PassBone == SkelMesh->FixedBoneA || PassBone == SkelMesh->FixedBoneB) return;
	if (PassBone == SkelMesh->TurnBoneD)
	{
		if (IsSet(TurnPairE)) TurnBoneTwice(PassBone, TurnPairE.Second, TurnPairE.First);
		return;
	}
	const FAnimOwner* O = AnimOwner;
	if (!O) return;
	const FLimb Limbs[] = {
		{ SkelMesh->FootChainA, 4, O->IKFootTargetA, 0x1, LIMBIK_Foot },
		{ SkelMesh->FootChainB, 4, O->IKFootTargetB, 0x1, LIMBIK_Foot },
		{ SkelMesh->HandChain, 3, O->IKHandTarget, 0x2, LIMBIK_HandOrHips },
		{ SkelMesh->HipsChain, 3, O->IKHipsTarget, 0x2, LIMBIK_HandOrHips },
	};
	for (const FLimb& L : Limbs)
	{
		if (PassBone != L.Chain[L.ChainLength - 1]) continue;
		if (!Actor || !O->bPawn || L.Target < 0 || L.Target >= IKTargets.Num() || !(O->CharacterFlags & L.EnableBit)) return;
		for (INT i = 0; i < L.ChainLength; ++i)
			if (L.Chain[i] < 0 || L.Chain[i] >= BoneFrames.Num()) return;
		SolveLimbIK(IKTargets(L.Target), L.Mode);
		if (IKBendAngle == 0.f) return;
		const UBOOL bThreeBones = L.ChainLength == 4;
		const INT End = L.Chain[L.ChainLength - 1];
		const INT EndParent = SkelMesh->Bones.IsValidIndex(End) ? SkelMesh->Bones(End).ParentIndex : -1;
		const UBOOL bCarryEnd = bThreeBones && EndParent >= 0 && EndParent < BoneFrames.Num() && EndParent != End;
		// The foot keeps its pose relative to the bone it hangs from.
		const FCoords EndRelative = bCarryEnd ? appRelativeFrame(BoneFrames(End), BoneFrames(EndParent)) : FCoords();
		TurnBoneAbout(L.Chain[0], IKUpperAxis, -IKBendAngle);
		TurnBoneAbout(L.Chain[1], IKLowerAxis, -IKLowerAngle);
		// A leg's middle and lower bone, or an arm's lower and end bone, take the solved joint and end.
		BoneFrames(L.Chain[1]).Origin = IKMiddlePos;
		BoneFrames(L.Chain[2]).Origin = IKEndPos;
		if (bCarryEnd) BoneFrames(End) = appComposeWithParent(EndRelative, BoneFrames(EndParent));
		return;
	}
}
