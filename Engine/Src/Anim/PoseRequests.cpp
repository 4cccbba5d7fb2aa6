// Pose requests laid over the animated pose: the face of a spoken line.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "core/Math/MathFunctions.h"

void USkeletalMeshInstance::ApplyPoseRequests(const USkeletalMesh& SkelMesh)
{
	const FBonePoseTable& Table = SkelMesh.PoseTable;
	if (!Table.HasPoses() || PoseRequests.Num() == 0) return;
	PoseWeight = appStepToward(PoseWeight, PoseWeightTarget, static_cast<FLOAT>(POSE_FADE_RATE), LastDelta);
	// Requests no longer seen leave the bones as the channels made them.
	const FLOAT W = appClamp(PoseWeight, 0.f, 1.f);
	if (W <= 0.f) return;
	const FQuaternion Identity(0.f, 0.f, 0.f, 1.f);
	const INT BoneCount = Min(SkelMesh.Bones.Num(), CachedRotations.Num());
	for (INT r = 0; r < PoseRequests.Num(); ++r)
	{
		const FPoseRequest& Request = PoseRequests(r);
		if (Request.BoneName == NAME_None) continue;
		INT Bone = INDEX_NONE;
		for (INT b = 0; b < BoneCount && Bone == INDEX_NONE; ++b)
			if (SkelMesh.Bones(b).Name == Request.BoneName) Bone = b;
		if (Bone == INDEX_NONE) continue;
		++ControllersApplied;
		FQuaternion Target = Request.Rotation;
		if (r == Table.ReferenceBoneIndex)
		{
			// The head's turn goes on top of what the channels gave it, faded in as the face is.
			if (W < 0.9999f)
			{
				Target.AlignTo(Identity);
				FQuaternion::Slerp(Target, Identity, Target, W);
				Target.Normalize();
			}
			CachedRotations(Bone) = CachedRotations(Bone) * Target;
			continue;
		}
		if (W >= 0.9999f)
		{
			CachedRotations(Bone) = Target;
			continue;
		}
		Target.AlignTo(CachedRotations(Bone));
		FQuaternion Blended;
		FQuaternion::Slerp(Blended, CachedRotations(Bone), Target, W);
		Blended.Normalize();
		CachedRotations(Bone) = Blended;
	}
}
