// The actor's side of its skeleton: actors seated at its bones and moved
// with them, and a pawn's feet, hand and hips fed to their limb IK records
// from the floor under them.
#include "ActorMeshAccess.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/BoneFrames.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/World/Primitive.h"

#include "core/Math/CheckResult.h"
#include "core/Math/MathFunctions.h"

namespace
{
	// A foot's floor is looked for this far below the start, with a flat box of this size.
	constexpr FLOAT FootTraceDepth = 100.f;
	const FVector FootTraceExtent(10.f, 10.f, 1.f);
	// A foot point out past the cylinder is traced from this far inside its edge.
	constexpr FLOAT FootInsideEdge = 10.f;
	// The point under a foot starts this far below the pawn's centre.
	constexpr FLOAT FootPointDrop = 25.f;

	FIKTarget* ActiveTarget(USkeletalMeshInstance* Instance, INT Index)
	{
		if (!Instance || Index < 0 || Index >= Instance->IKTargets.Num()) return nullptr;
		FIKTarget& T = Instance->IKTargets(Index);
		return (T.IKFlags & IKF_Active) ? &T : nullptr;
	}

	UBOOL IsBone(const USkeletalMesh* Mesh, INT Bone) { return Mesh && Bone >= 0 && Bone < Mesh->Bones.Num(); }

	// The bone's offset from a world point, in the mesh's own frame.
	FVector MeshOffsetTo(USkeletalMeshInstance* Instance, INT Bone, const FVector& WorldPoint)
	{
		return appFrameLocalPointScaled(Instance->MeshToWorld, WorldPoint) - Instance->GetBoneMeshCoords(Bone, 0).Origin;
	}
}

UBOOL AActor::AttachToBone(AActor* Attachment, FName Bone, INT BoneIndex, INT Flag, FLOAT O1, FLOAT O2, FLOAT O3,
	const FVector& O4, const FVector& O5)
{
	USkeletalMeshInstance* Instance = appActorSkeletalInstance(this);
	USkeletalMesh* SkelMesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
	if (!SkelMesh) return 0;
	const INT Found = Instance->FindBone(Bone);
	if (!Attachment || Attachment == this || Attachment->IsPendingDestroy()) return 0;
	if (Found < 0 && BoneIndex == INDEX_NONE) return 0;
	// An index from script is seated only at a bone the skeleton has.
	if (Found < 0 && !IsBone(SkelMesh, BoneIndex)) return 0;
	Attachment->AttachBoneName = Bone;
	const FLOAT Offsets[9] = { O1, O2, O3, O4.X, O4.Y, O4.Z, O5.X, O5.Y, O5.Z };
	for (INT i = 0; i < 9; ++i) Attachment->AttachBoneOffsets[i] = Offsets[i];
	if (Found >= 0)
	{
		Attachment->AttachBoneIndex = INDEX_NONE;
		Attachment->AttachBoneFlag = 0;
	}
	else
	{
		Attachment->AttachBoneIndex = BoneIndex;
		Attachment->AttachBoneFlag = Flag;
		Instance->SavePrevMeshToWorld();
	}
	Attachment->SetBase(this, FVector(0, 0, 1), 1);
	return 1;
}

UBOOL AActor::DetachFromBone(AActor* Attachment)
{
	if (!appActorSkeletalInstance(this) || !Attachment) return 0;
	Attachment->SetBase(nullptr, FVector(0, 0, 1), 1);
	Attachment->AttachBoneName = NAME_None;
	Attachment->AttachBoneIndex = INDEX_NONE;
	return 1;
}

UBOOL AActor::UpdateBoneAttachment(AActor* AttachedActor, FName AttachName, UBOOL bAltRelative)
{
	// Actors keep one relative place; the alternative pair is the same.
	(void)bAltRelative;
	USkeletalMeshInstance* Instance = appActorSkeletalInstance(this);
	if (!Instance || !AttachedActor || AttachName == FName(NAME_None)) return 0;
	FCoords First;
	if (!Instance->ComputeAttachedFrame(AttachName, AttachedActor->RelativeLocation, AttachedActor->RelativeRotation, First))
		return Instance->LocalFrames.Num() == 0;
	FVector Place = First.Origin;
	FRotator Turn = appFrameRotator(First);
	FName Second = NAME_None;
	FLOAT Weight = 0.f, FadeRate = 0.f;
	FCoords Other;
	if (AttachedActor->GetSecondaryAttachment(Second, Weight, FadeRate) && Weight > 0.f && Second != FName(NAME_None)
		&& Instance->ComputeAttachedFrame(Second, AttachedActor->RelativeLocation, AttachedActor->RelativeRotation, Other))
	{
		Place = Place * (1.f - Weight) + Other.Origin * Weight;
		Turn = appSlerpRotator(Weight, appFrameRotator(Other), Turn);
		AttachedActor->SetSecondaryAttachWeight(Weight - FadeRate * Instance->LastDelta);
	}
	FCheckResult Hit(1.f);
	if (AttachedActor->Level) AttachedActor->Level->MoveActor(AttachedActor, Place - AttachedActor->Location, Turn, Hit, 0, 1, 1, 1);
	return 1;
}

void AActor::UpdateBoneAttachments()
{
	USkeletalMeshInstance* Instance = appActorSkeletalInstance(this);
	USkeletalMesh* SkelMesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
	if (!SkelMesh || Attached.Num() == 0) return;
	// A move may change the list walked.
	const TArray<AActor*> Children = Attached;
	UBOOL bPosed = 0;
	for (INT i = 0; i < Children.Num(); ++i)
	{
		AActor* Child = Children(i);
		if (!Child || Child == this || Child->Base != this || Child->IsPendingDestroy() || !Child->IsOnBone()) continue;
		if (!bPosed)
		{
			// The pose of this frame, built once for all of them.
			Instance->GetBoneCoords(0, 1);
			bPosed = 1;
		}
		PlaceOnBone(Child);
	}
}

UBOOL AActor::PlaceOnBone(AActor* Child)
{
	USkeletalMeshInstance* Instance = appActorSkeletalInstance(this);
	USkeletalMesh* SkelMesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
	if (!SkelMesh || !Child) return 0;
	// An index is kept only for a name the skeleton did not know.
	const FName Point = Child->AttachBoneIndex == INDEX_NONE ? Child->AttachBoneName
		: (IsBone(SkelMesh, Child->AttachBoneIndex) ? SkelMesh->Bones(Child->AttachBoneIndex).Name : FName(NAME_None));
	return UpdateBoneAttachment(Child, Point, 0);
}

namespace
{
	// The static meshes seated at Owner's bones that bound its drawing.
	template <class F>
	void ForEachBoundingAttachment(const AActor& Owner, F&& Visit)
	{
		for (INT i = 0; i < Owner.Attached.Num(); ++i)
		{
			AActor* Child = Owner.Attached(i);
			if (!Child || Child == &Owner || Child->IsPendingDestroy() || Child->HasFlag3(AF3_Hidden)
				|| Child->DrawType != ACTOR_DrawTypeStaticMesh || !Child->IsOnBone())
				continue;
			if (UPrimitive* Primitive = Child->GetPrimitive()) Visit(*Child, *Primitive);
		}
	}

	// The smallest sphere holding both.
	FSphere MergeSpheres(const FSphere& A, const FSphere& B)
	{
		const FVector Between = B.Center - A.Center;
		const FLOAT Distance = Between.Size();
		if (Distance + B.W <= A.W) return A;
		if (Distance + A.W <= B.W) return B;
		const FLOAT Radius = (Distance + A.W + B.W) * 0.5f;
		// Midway between the far sides: A's far side lies at -A.W along the
		// line, B's at Distance + B.W.
		return FSphere(A.Center + Between * ((Radius - A.W) / Distance), Radius);
	}
}

void AActor::GrowByBoneAttachments(FBox& Box, const FMatrix* ToSpace) const
{
	if (Attached.Num() == 0) return;
	const FMatrix ToLocal = ToSpace ? *ToSpace : GetWorldToLocalMatrix();
	ForEachBoundingAttachment(*this, [&](AActor& Child, UPrimitive& Primitive) {
		const FBox Part = Primitive.GetRenderBoundingBox(&Child).TransformBy(Child.GetLocalToWorldMatrix()).TransformBy(ToLocal);
		// An empty box of a part never empties the box it is added to.
		if (!Part.IsValid) return;
		if (Box.IsValid) Box += Part;
		else Box = Part;
	});
}

void AActor::GrowByBoneAttachments(FSphere& Sphere) const
{
	if (Attached.Num() == 0) return;
	const FMatrix ToLocal = GetWorldToLocalMatrix();
	ForEachBoundingAttachment(*this, [&](AActor& Child, UPrimitive& Primitive) {
		const FMatrix ChildToLocal = Child.GetLocalToWorldMatrix() * ToLocal;
		Sphere = MergeSpheres(Sphere, appTransformSphere(Primitive.GetRenderBoundingSphere(&Child), ChildToLocal));
	});
}

void AActor::ClearBodyImpulses()
{
	if (USkeletalMeshInstance* Instance = appActorSkeletalInstance(this)) Instance->ClearPendingBodyImpulses();
}

void AActor::AddMeshDisplacement(const FVector& Delta)
{
	if (USkeletalMeshInstance* Instance = appActorSkeletalInstance(this)) Instance->AddMeshDisplacement(Delta);
}

void AActor::SetFeetIKFade(UBOOL bOn)
{
	APawn* Pawn = Cast<APawn>(this);
	USkeletalMeshInstance* Instance = appActorSkeletalInstance(this);
	if (!Pawn || !Instance) return;
	for (const INT Index : { Pawn->IKFootTargetA, Pawn->IKFootTargetB })
		if (Index >= 0 && Index < Instance->IKTargets.Num())
			Instance->IKTargets(Index).StartFadeB(bOn ? 1.f : 0.f, bOn ? 0.1f : 0.2f, 0);
}

AActor* AActor::TraceFootPlacement(FVector& HitLocation, FVector& HitNormal, const FVector& Point, UPrimitive** Primitive,
	INT CacheSlot)
{
	FVector Start = Point;
	const FVector Flat(Point.X - Location.X, Point.Y - Location.Y, 0.f);
	const FLOAT Distance = Flat.Size();
	const FVector Along = Distance > 0.f ? Flat * (1.f / Distance) : FVector(0, 0, 0);
	if ((Along * (Distance + FootInsideEdge)).SizeSquared() > CollisionRadius * CollisionRadius)
	{
		Start.X = Location.X + Along.X * (CollisionRadius - FootInsideEdge);
		Start.Y = Location.Y + Along.Y * (CollisionRadius - FootInsideEdge);
	}
	const FVector End = Start - FVector(0, 0, FootTraceDepth);
	return Trace(HitLocation, HitNormal, End, Start, FootTraceExtent, nullptr, IsPlayerPawn() ? 1 : 2, 1, Primitive, CacheSlot);
}

void AActor::UpdateFootPlacement(DWORD Flags)
{
	APawn* Pawn = Cast<APawn>(this);
	USkeletalMeshInstance* Instance = appActorSkeletalInstance(this);
	USkeletalMesh* SkelMesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
	if (!Pawn || !SkelMesh) return;
	const auto PlaceFoot = [&](INT Index, INT Bone, INT CacheSlot) {
		FIKTarget* T = ActiveTarget(Instance, Index);
		if (!T || !IsBone(SkelMesh, Bone)) return;
		const FVector BoneAt = Instance->GetBoneLocation(Bone, 0);
		const FLOAT MeshHeight = Instance->GetBoneMeshCoords(Bone, 0).Origin.Z;
		FVector HitLocation, HitNormal, Offset(0, 0, 0), Position(0, 0, 0), Normal(0, 0, 0);
		if (TraceFootPlacement(HitLocation, HitNormal, FVector(BoneAt.X, BoneAt.Y, Location.Z - FootPointDrop), nullptr, CacheSlot))
		{
			Offset.Z = HitLocation.Z - BoneAt.Z;
			if (Flags & FOOTPLACE_KeepHeight) Offset.Z += T->IKFadeB.Current * (MeshHeight - static_cast<FLOAT>(T->IKRefPair[0]));
			Position = HitLocation;
			Normal = HitNormal;
		}
		T->SetVectors(Offset, Position, Normal);
		// The foot's solve lifts the foot by the offset's height.
		T->IKHeightOffset = Offset.Z;
	};
	if (Flags & FOOTPLACE_FootA) PlaceFoot(Pawn->IKFootTargetA, SkelMesh->FootChainA[2], 1);
	if (Flags & FOOTPLACE_FootB) PlaceFoot(Pawn->IKFootTargetB, SkelMesh->FootChainB[2], 2);
	const auto AimLimb = [&](INT Index, INT Bone) {
		FIKTarget* T = ActiveTarget(Instance, Index);
		if (!T) return;
		const FVector Offset = (Flags & FOOTPLACE_AtPosition) && IsBone(SkelMesh, Bone) ? MeshOffsetTo(Instance, Bone, T->IKPosition)
																						 : FVector(0, 0, 0);
		T->SetVectors(Offset, T->IKPosition, T->IKNormal);
	};
	if (Flags & FOOTPLACE_Hand) AimLimb(Pawn->IKHandTarget, SkelMesh->HandChain[2]);
	// Without a place of its own the hips take the pawn's interaction pose, which no pawn has yet: no offset.
	if (Flags & FOOTPLACE_Hips) AimLimb(Pawn->IKHipsTarget, SkelMesh->HipsChain[2]);
}
