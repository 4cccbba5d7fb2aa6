// Where an instance's bones are: by name (aliases first), in mesh space and
// in the world, from a pose that forced queries bring up to this engine frame.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "engine/Mesh/BoneFrames.h"

namespace
{
	// Each axis is normalized by itself, which drops any scale, uneven scale included, and leaves
	// the origin alone.
	FCoords WithUnitAxes(FCoords F)
	{
		F.XAxis.Normalize();
		F.YAxis.Normalize();
		F.ZAxis.Normalize();
		return F;
	}
}

INT USkeletalMeshInstance::FindBone(FName Name)
{
	if (Name == NAME_None) return -1;
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	return SkelMesh ? SkelMesh->FindBone(Name) : -1;
}

UBOOL USkeletalMeshInstance::PoseOlderThanFrame() const
{
	// A pose stamped with the current frame is not older, so forced queries rebuild only for an
	// earlier stamp.
	return LastFrameStamp < static_cast<SQWORD>(appEngineFrameCounter());
}

void USkeletalMeshInstance::RefreshPose(UBOOL bStale)
{
	// Without an actor no pose can be built, so callers still have to check the bone index against
	// the list afterwards.
	if (!bStale || !Actor) return;
	FOwnerLoan Loan(this);
	BuildPose(Actor, nullptr, nullptr, 0, 0, 0);
}

FCoords USkeletalMeshInstance::GetBoneMeshCoords(INT Bone, UBOOL bForce)
{
	// Unforced queries accept a pose from an earlier frame and build one only when there is none.
	RefreshPose(BoneFrames.Num() == 0 || (bForce && PoseOlderThanFrame()));
	return Bone >= 0 && Bone < BoneFrames.Num() ? BoneFrames(Bone) : appUnitFrame();
}

FVector USkeletalMeshInstance::GetBoneLocation(INT Bone, UBOOL bForce)
{
	RefreshPose(BoneFrames.Num() == 0 || (bForce && PoseOlderThanFrame()));
	// The zero vector for a bad index looks the same as a bone at the world's origin; check the
	// index first if that matters.
	if (Bone < 0 || Bone >= BoneFrames.Num()) return FVector(0.f, 0.f, 0.f);
	return appFramePoint(MeshToWorld, BoneFrames(Bone).Origin);
}

FCoords USkeletalMeshInstance::GetBoneCoords(INT Bone, UBOOL bForce)
{
	FOwnerLoan Loan(this);
	RefreshPose(BoneFrames.Num() == 0 || (bForce && PoseOlderThanFrame()));
	if (Bone < 0 || Bone >= BoneFrames.Num()) return appUnitFrame();
	const FMatrix MeshToWorldMatrix = GetMeshToWorldMatrix(0);
	// The bone's frame is applied first, then the mesh's placement. The origin goes through as a
	// point and the axes as directions, and the scale they pick up is removed on return.
	const FMatrix M = appFrameMatrix(BoneFrames(Bone)) * MeshToWorldMatrix;
	FCoords Out;
	Out.Origin = MeshToWorldMatrix.TransformFVector(BoneFrames(Bone).Origin);
	Out.XAxis = M.TransformNormal(FVector(1.f, 0.f, 0.f));
	Out.YAxis = M.TransformNormal(FVector(0.f, 1.f, 0.f));
	Out.ZAxis = M.TransformNormal(FVector(0.f, 0.f, 1.f));
	return WithUnitAxes(Out);
}

FRotator USkeletalMeshInstance::GetBoneRotation(INT Bone)
{
	// There is no force argument here: a pose from an earlier frame is always refreshed if an
	// actor exists.
	RefreshPose(LocalFrames.Num() == 0 || PoseOlderThanFrame());
	if (Bone < 0 || Bone >= LocalFrames.Num()) return FRotator(0, 0, 0);
	return WithUnitAxes(appComposeWithParent(LocalFrames(Bone), MeshToWorld)).ToRotator();
}

FRotator USkeletalMeshInstance::GetBoneRotationByName(FName Name)
{
	const INT Bone = FindBone(Name);
	return Bone < 0 ? FRotator(0, 0, 0) : GetBoneRotation(Bone);
}

void USkeletalMeshInstance::RebaseRootToActor()
{
	if (CachedRotations.Num() == 0 || CachedPositions.Num() == 0) return;
	FOwnerLoan Loan(this);
	const FAnimOwner* O = AnimOwner;
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	// Where the root stood in the world, by the cached pose and the last MeshToWorld. This must
	// run before MeshToWorld is rebuilt for the owner's new place, or the old position is lost.
	const FCoords RootInWorld = appComposeWithParent(appBoneLocalFrame(CachedRotations(0), CachedPositions(0)), MeshToWorld);
	const FVector Pivot = O && !bWorldSpaceFrame ? O->PrePivot : FVector(0, 0, 0);
	const FCoords OwnerFrame = appRotatorFrame(O ? O->Rotation : FRotator(0, 0, 0), (O ? O->Location : FVector(0, 0, 0)) + Pivot);
	const FCoords MeshFrame = bWorldSpaceFrame || !SkelMesh
		? OwnerFrame
		: appComposeWithParent(appRotatorFrame(SkelMesh->RotationOrigin, FVector(0, 0, 0)), OwnerFrame);
	// The same world placement expressed against the owner's present frame, so the root stays put
	// in the world while the actor moves or turns under it.
	const FCoords Root = appRelativeFrame(RootInWorld, MeshFrame);
	// A scaled last frame leaves scaled axes: the turn is read from their directions.
	CachedRotations(0) = appFrameQuat(WithUnitAxes(Root));
	CachedPositions(0) = Root.Origin;
}

void USkeletalMeshInstance::ResetBoneWeights()
{
	// The weights get their size from a pose build, so one is run first if there are none. Without
	// an actor the list stays empty and nothing is set.
	if (BoneWeights.Num() == 0 && Actor)
	{
		FOwnerLoan Loan(this);
		BuildPose(Actor, nullptr, nullptr, 0, 0, 0);
	}
	for (INT b = 0; b < BoneWeights.Num(); ++b) BoneWeights(b) = 1.f;
}
