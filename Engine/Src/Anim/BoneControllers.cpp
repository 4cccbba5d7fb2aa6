// The controllers script and game code put on single bones: fading
// location and rotation requests, holds, and scale slots, each found or
// added by bone name.
#include "engine/Anim/SkeletalMeshInstance.h"

namespace
{
	// A controller's bone is one byte: bones past it cannot be named.
	constexpr INT MaxControlledBone = 255;
}

// The pointer leads into BoneControllersB, so use it before another add can move the list. Null
// means an unknown bone, an index above 255 or a full list.
FBoneFadeController* USkeletalMeshInstance::FindOrAddFadeController(FName BoneName)
{
	const INT Bone = FindBone(BoneName);
	if (Bone < 0 || Bone > MaxControlledBone) return nullptr;
	// An existing bone's controller is found before the list's limit is asked.
	for (INT i = 0; i < BoneControllersB.Num(); ++i)
		if (BoneControllersB(i).BoneName == BoneName) return &BoneControllersB(i);
	if (BoneControllersB.Num() >= MAX_CONTROLLERS) return nullptr;
	FBoneFadeController& Made = BoneControllersB(BoneControllersB.AddZeroed());
	// The zeroed slot still needs its constructor run, or the member defaults would be lost.
	new (&Made) FBoneFadeController();
	Made.Bone = static_cast<BYTE>(Bone);
	Made.BoneName = BoneName;
	return &Made;
}

UBOOL USkeletalMeshInstance::SetBoneLocation(FName BoneName, const FVector& Location, FLOAT InRate, FLOAT OutRate, FLOAT Weight)
{
	FBoneFadeController* C = FindOrAddFadeController(BoneName);
	if (!C) return 0;
	C->LocationWeight = Weight;
	C->LocationFadeOut = OutRate;
	C->LocationFadeIn = InRate;
	// A fade-in rate of 0 or less stores the request but leaves it disabled.
	C->bLocationEnabled = InRate > 0.f;
	C->Location = Location;
	return 1;
}

UBOOL USkeletalMeshInstance::SetBoneRotation(FName BoneName, const FRotator& Rotation, INT Space, FLOAT InRate, FLOAT OutRate, FLOAT Weight)
{
	FBoneFadeController* C = FindOrAddFadeController(BoneName);
	if (!C) return 0;
	C->Space = static_cast<DWORD>(Space);
	C->RotationWeight = Weight;
	C->RotationFadeOut = OutRate;
	C->RotationFadeIn = InRate;
	C->bRotationEnabled = InRate > 0.f;
	C->Rotation = Rotation;
	return 1;
}

UBOOL USkeletalMeshInstance::IsBoneRotationDone(FName BoneName)
{
	if (FindBone(BoneName) < 0) return 1;
	for (INT i = 0; i < BoneControllersB.Num(); ++i)
	{
		const FBoneFadeController& C = BoneControllersB(i);
		if (C.BoneName != BoneName) continue;
		// A weight of exactly 0 is ambiguous: with the request enabled it has yet to fade in, so
		// it is not done; disabled, it has faded out.
		return !(C.RotationWeight > 0.f || (C.RotationWeight == 0.f && C.bRotationEnabled));
	}
	return 1;
}

UBOOL USkeletalMeshInstance::FreezeBone(FName BoneName, FLOAT Weight)
{
	const INT Bone = FindBone(BoneName);
	if (Bone < 0 || Bone > MaxControlledBone || Bone >= LocalFrames.Num()) return 0;
	// Copied before SetBoneDirection is called, so the held frame is the one from the last built
	// pose.
	const FCoords Held = LocalFrames(Bone);
	if (!SetBoneDirection(BoneName, BCF_WholeFrame, FRotator(0, 0, 0), FVector(0, 0, 0), Weight)) return 0;
	for (INT i = 0; i < BoneControllersA.Num(); ++i)
		if (BoneControllersA(i).BoneName == BoneName)
		{
			// SetBoneDirection was given a zero turn and location; the frame to hold and the mesh
			// placement it belongs to are filled in here.
			BoneControllersA(i).TargetFrame = Held;
			BoneControllersA(i).HoldMeshToWorld = MeshToWorld;
		}
	return 1;
}

FLOAT USkeletalMeshInstance::GetBoneDirectionWeight(FName BoneName)
{
	if (FindBone(BoneName) < 0) return 0.f;
	for (INT i = 0; i < BoneControllersA.Num(); ++i)
		if (BoneControllersA(i).BoneName == BoneName) return BoneControllersA(i).RotationAlpha;
	return 0.f;
}

UBOOL USkeletalMeshInstance::SetBoneScale(INT Slot, FLOAT Scale, FName BoneName)
{
	// BONESCALE_MaxSlot itself is a valid slot. The list grows up to the one asked for: slot 5 on
	// an empty list adds six entries.
	if (Slot < 0 || Slot > BONESCALE_MaxSlot) return 0;
	while (BoneScales.Num() <= Slot) BoneScales.AddItem(FBoneScale());
	FBoneScale& S = BoneScales(Slot);
	if (Scale != 1.f && BoneName != NAME_None)
	{
		const INT Bone = FindBone(BoneName);
		// An unknown bone still reports success and leaves the slot's earlier content alone.
		if (Bone < 0) return 1;
		S.Bone = Bone;
		S.BoneName = BoneName;
		S.Scale = Scale;
		return 1;
	}
	// A scale of 1 or no bone name releases the slot. S.Scale keeps its old value, so a slot's use
	// must be judged by its bone.
	S.Bone = -1;
	S.BoneName = NAME_None;
	return 1;
}
