// Controllers and animation sets kept by the owner while its instance is
// replaced, and the bone chains of the blend records.
#include "engine/Anim/SkeletalMeshInstance.h"

void USkeletalMeshInstance::ParkAnimationState()
{
	FAnimOwner* O = AnimOwner;
	if (!O || !O->bAnimHandOver) return;
	if (BoneControllersA.Num() > 0)
	{
		O->ParkedControllers.Empty(BoneControllersA.Num());
		for (INT i = 0; i < BoneControllersA.Num(); ++i) O->ParkedControllers.AddItem(BoneControllersA(i));
	}
	if (AnimSets.Num() > 0)
	{
		O->ParkedAnimSets.Empty(AnimSets.Num());
		for (INT i = 0; i < AnimSets.Num(); ++i) O->ParkedAnimSets.AddItem(AnimSets(i));
	}
}

void USkeletalMeshInstance::RestoreAnimationState()
{
	FAnimOwner* O = AnimOwner;
	if (!O || !O->bAnimHandOver) return;
	if (O->ParkedControllers.Num() > 0)
	{
		BoneControllersA.Empty();
		for (INT i = 0; i < O->ParkedControllers.Num(); ++i) BoneControllersA.AddItem(O->ParkedControllers(i));
		O->ParkedControllers.Empty();
	}
	if (O->ParkedAnimSets.Num() > 0)
	{
		// The bone maps follow the sets at the next pose build.
		AnimSetBoneMaps.Empty();
		AnimSets.Empty();
		for (INT i = 0; i < O->ParkedAnimSets.Num(); ++i) AnimSets.AddItem(O->ParkedAnimSets(i));
		O->ParkedAnimSets.Empty();
	}
}

UBOOL USkeletalMeshInstance::AddChainBone(INT Record, FName BoneName)
{
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	if (!SkelMesh || Record < 0 || Record >= BlendRecords.Num()) return 0;
	const INT Bone = SkelMesh->FindBone(BoneName);
	if (Bone < 0 || Bone >= SkelMesh->Bones.Num()) return 0;
	while (BlendChains.Num() < BlendRecords.Num()) BlendChains.Add();
	TArray<FBlendChainLink>& Chain = BlendChains(Record);
	if (Chain.Num() > 0) Chain.Last().Length = SkelMesh->Bones(Bone).Position.Size();
	Chain.AddItem(FBlendChainLink{ Bone, 0.f });
	return 1;
}
