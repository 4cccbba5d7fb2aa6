// Bone traces of a skeletal mesh: the capsules and spheres between its bone
// points, placed on the owner's pose once a frame, and the best hit by
// priority, then by distance.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "engine/Mesh/BoneFrames.h"
#include "engine/World/TraceFlags.h"

#include "core/Base/CoreGlobals.h"
#include "core/Math/CheckResult.h"
#include "core/Math/Geometry.h"

namespace
{
	// A hit at the very end of the trace still counts.
	constexpr FLOAT NoHitTime = 1.001f;

	struct FBoneHit
	{
		FLOAT Time = NoHitTime;
		INT Priority = 0;
		INT Bone = 0;
		FVector Location{ 0.f, 0.f, 0.f };
		FVector Normal{ 0.f, 0.f, 0.f };

		// A higher priority wins wherever it lies; an equal one when nearer.
		UBOOL Takes(INT InPriority, FLOAT T) const { return InPriority > Priority || (InPriority == Priority && T < Time); }
	};
}

void USkeletalMesh::UpdateCollisionPoints(USkeletalMeshInstance* Instance)
{
	if (!Instance) return;
	const SQWORD Frame = static_cast<SQWORD>(appEngineFrameCounter());
	if (Instance->CollisionPointStamp >= Frame) return;
	Instance->CollisionPointStamp = Frame;
	Instance->CollisionPointPositions.Empty(BonePoints.Num());
	Instance->GetBoneCoords(0, 1);
	const FCoords& MeshToWorld = Instance->MeshToWorld;
	const FCoords Turn(FVector(0.f, 0.f, 0.f), MeshToWorld.XAxis, MeshToWorld.YAxis, MeshToWorld.ZAxis);
	for (INT i = 0; i < BonePoints.Num(); ++i)
	{
		const FBonePoint& P = BonePoints(i);
		// Checked at load; a pose of another skeleton leaves the point at the mesh's origin.
		if (P.Bone < 0 || P.Bone >= Instance->LocalFrames.Num())
		{
			Instance->CollisionPointPositions.AddItem(appFramePoint(MeshToWorld, FVector(0.f, 0.f, 0.f)));
			continue;
		}
		const FCoords& Bone = Instance->LocalFrames(P.Bone);
		const FVector Offset = Bone.XAxis * P.Offset.X + Bone.YAxis * P.Offset.Y + Bone.ZAxis * P.Offset.Z;
		Instance->CollisionPointPositions.AddItem(appFramePoint(MeshToWorld, Bone.Origin) + appFramePoint(Turn, Offset));
	}
}

UBOOL USkeletalMesh::LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent,
	DWORD TraceFlags)
{
	if (!(TraceFlags & (TF_Bones | TF_Channel3)) || (CollisionCapsules.Num() == 0 && CollisionSpheres.Num() == 0))
		return UPrimitive::LineCheck(Result, Owner, End, Start, Extent, TraceFlags);
	USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(MeshGetInstance(reinterpret_cast<UObject*>(Owner)));
	if (!Instance) return 1;
	UpdateCollisionPoints(Instance);
	const FVector Dir = End - Start;
	const FLOAT Length = Dir.Size();
	if (Length <= 0.f) return 1;
	const FLOAT Grow = (Extent.X + Extent.Y) * 0.5f;
	const TArray<FVector>& Points = Instance->CollisionPointPositions;
	const auto HasPoint = [&Points](INT Index) { return Index >= 0 && Index < Points.Num(); };
	FBoneHit Best;
	for (INT i = 0; i < CollisionCapsules.Num(); ++i)
	{
		const FCollisionCapsule& C = CollisionCapsules(i);
		if (!HasPoint(C.PointA) || !HasPoint(C.PointB)) continue;
		const FLOAT R = Grow + C.Radius;
		const FVector& A = Points(C.PointA);
		const FVector& B = Points(C.PointB);
		if (!(appSegmentSegmentDist(Start, End, A, B) < R)) continue;
		FLOAT T = 0.f;
		if (!appSegmentCapsuleIntersect(Start, End, A, B, R, T) || !Best.Takes(C.Priority, T)) continue;
		Best.Time = T;
		Best.Priority = C.Priority;
		Best.Location = Start + Dir * T;
		FVector Closest;
		appClosestPointOnSegment(Closest, Best.Location, A, B);
		Best.Normal = (Best.Location - Closest).SafeNormal();
		Best.Bone = C.HitItem;
	}
	for (INT i = 0; i < CollisionSpheres.Num(); ++i)
	{
		const FCollisionSphere& S = CollisionSpheres(i);
		if (!HasPoint(S.Point)) continue;
		const FLOAT R = Grow + S.Radius;
		const FVector& Centre = Points(S.Point);
		if (!(appPointDistToSegment(Centre, Start, End) < R)) continue;
		FLOAT Distance = 0.f;
		if (!appLineSphereIntersect(Start, Dir, Centre, R, Distance)) continue;
		const FLOAT T = Distance / Length;
		if (!Best.Takes(S.Priority, T)) continue;
		Best.Time = T;
		Best.Priority = S.Priority;
		Best.Location = Start + Dir * T;
		Best.Normal = (Best.Location - Centre).SafeNormal();
		Best.Bone = S.HitItem;
	}
	if (Best.Time >= NoHitTime) return 1;
	Result.Time = Best.Time;
	Result.Location = Best.Location;
	Result.Normal = Best.Normal;
	Result.HitBone = Best.Bone;
	Result.Actor = Owner;
	Result.Primitive = nullptr;
	for (INT i = 0; i < Materials.Num(); ++i)
		if (Materials(i))
		{
			Result.Material = Materials(i);
			break;
		}
	return 0;
}

namespace
{
	USkeletalMeshInstance* OwnerInstance(const USkeletalMesh* Mesh, const AActor* Owner)
	{
		if (!Owner) return nullptr;
		// Asking for bounds changes nothing in the mesh.
		USkeletalMesh* M = const_cast<USkeletalMesh*>(Mesh);
		return Cast<USkeletalMeshInstance>(M->MeshGetInstance(reinterpret_cast<UObject*>(const_cast<AActor*>(Owner))));
	}

	// The instance's own box and sphere stand for the mesh's while the game
	// runs, once a pose has bounded them.
	USkeletalMeshInstance* BoundingInstance(const USkeletalMesh* Mesh, const AActor* Owner)
	{
		if (GIsEditor) return nullptr;
		USkeletalMeshInstance* Instance = OwnerInstance(Mesh, Owner);
		return Instance && Instance->BoundingBox.IsValid ? Instance : nullptr;
	}

	UBOOL IsCharacter(const USkeletalMeshInstance* Instance) { return Instance->AnimOwner && Instance->AnimOwner->bPawn; }

	// Owners that are no characters but animate their first channel on a
	// skeleton of few bound points take the instance's box too.
	constexpr INT FewBoundPoints = 4;
}

FBox USkeletalMesh::GetRenderBoundingBox(const AActor* Owner)
{
	FBox Box = BoundingBox;
	USkeletalMeshInstance* Instance = BoundingInstance(this, Owner);
	FOwnerLoan Loan(Instance);
	const UBOOL bOwnBox = Instance && (IsCharacter(Instance) || (Instance->IsAnimating(0) && Instance->ExtraBoundPoints.Num() < FewBoundPoints));
	if (bOwnBox) Box = Instance->BoundingBox;
	if (!Owner || !appGetMeshActorLink().BoneAttachmentsBox) return Box;
	if (bOwnBox)
	{
		// The instance's box lies in mesh space: the carried meshes join it there.
		const FMatrix ToMesh = appFrameMatrix(Instance->MeshToWorld).Inverse();
		appGetMeshActorLink().BoneAttachmentsBox(Owner, &ToMesh, Box);
	}
	else
		appGetMeshActorLink().BoneAttachmentsBox(Owner, nullptr, Box);
	return Box;
}

FSphere USkeletalMesh::GetRenderBoundingSphere(const AActor* Owner)
{
	USkeletalMeshInstance* Instance = BoundingInstance(this, Owner);
	FOwnerLoan Loan(Instance);
	if (Instance && IsCharacter(Instance)) return Instance->BoundingSphere;
	FSphere Sphere = BoundingSphere;
	if (Owner && appGetMeshActorLink().BoneAttachmentsSphere) appGetMeshActorLink().BoneAttachmentsSphere(Owner, Sphere);
	return Sphere;
}

FBox USkeletalMesh::GetCollisionBoundingBox(const AActor* Owner) const
{
	USkeletalMeshInstance* Instance = OwnerInstance(this, Owner);
	if (!Instance) return BoundingBox;
	FOwnerLoan Loan(Instance);
	const FBox& Box = IsCharacter(Instance) && Instance->BoundingBox.IsValid ? Instance->BoundingBox : BoundingBox;
	return Box.TransformBy(Instance->GetMeshToWorldMatrix(1));
}
