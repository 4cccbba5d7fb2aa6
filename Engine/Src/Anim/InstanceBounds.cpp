// The bounds of a skeletal instance around its owner's current pose: a
// character's collision cylinder grown by its bound bones, its ragdoll
// bodies and the reach of its root track; other owners' cylinder grown by a
// few extra points.
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Anim/AnalogTrack.h"
#include "engine/Anim/MeshAnimation.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Math/MathFunctions.h"

#include <cmath>

namespace
{
	constexpr INT PhysicsRagdoll = 11;
	// Room around every box, and the extra height of a character that ragdolls or asks for it.
	constexpr FLOAT BoundsMargin = 10.f;
	constexpr FLOAT WideBoundsHeight = 50.f;
	// A root track swings the body this far out from the cylinder's radius.
	constexpr FLOAT RootReach = 1.25f;
	// Owners that are no characters keep their bounds once they have this many points.
	constexpr INT MaxExtraBoundPoints = 4;

	void AddBoneOrigin(FBox& Box, const TArray<FCoords>& Frames, INT Bone)
	{
		// Bone numbers come with the mesh's stored data: one outside the pose is skipped.
		if (Bone >= 0 && Bone < Frames.Num()) Box += Frames(Bone).Origin;
	}

	FBox GrownBy(const FBox& Box, FLOAT Margin)
	{
		return FBox(Box.Min - FVector(Margin, Margin, Margin), Box.Max + FVector(Margin, Margin, Margin));
	}
}

UBOOL USkeletalMeshInstance::RootTrackPosition(FVector& OutPosition)
{
	if (Channels.Num() == 0 || AnimSets.Num() == 0) return 0;
	const FAnimChannel& Ch = Channels(0);
	UMeshAnimation* Set = Ch.AnimSetIndex < AnimSets.Num() ? AnimSets(Ch.AnimSetIndex) : nullptr;
	FMotionChunk* Motion = Set ? Set->FindMotion(Ch.AnimSequence) : nullptr;
	if (!Motion || Motion->AnimTracks.Num() == 0) return 0;
	const FLOAT Time = ChannelTrackTime((Ch.AnimFlags & ANIMF_Reversed) != 0, (Ch.AnimFlags & ANIMF_Looping) != 0, Ch.AnimFrame,
		Ch.AnimLast, Motion->TrackTime);
	FQuaternion Turn;
	SampleAnalogTrack(Motion->AnimTracks(0), Motion->TrackTime, Time, Turn, OutPosition, Motion->TrackEncoding());
	return 1;
}

void USkeletalMeshInstance::UpdateBounds()
{
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	const FAnimOwner* O = AnimOwner;
	if (!Actor || !O || LastFrameStamp <= 0 || !SkelMesh || SkelMesh->Bones.Num() == 0) return;
	const FVector Cylinder(O->CollisionRadius, O->CollisionRadius, O->CollisionHeight);
	const UBOOL bRagdoll = O->PhysicsMode == PhysicsRagdoll;
	if (O->bPawn || bRagdoll)
	{
		if (O->Events) O->Events->BoundsChanging(1);
		FBox Box(-Cylinder, Cylinder);
		for (INT i = 0; i < SkelMesh->BonePoints.Num(); ++i) AddBoneOrigin(Box, BoneFrames, SkelMesh->BonePoints(i).Bone);
		if (bRagdoll)
			for (INT i = 0; i < SkelMesh->RagdollBodies.Num(); ++i)
				AddBoneOrigin(Box, BoneFrames, static_cast<INT>(SkelMesh->RagdollBodies(i).Words[0]));
		FVector Root;
		if (RootTrackPosition(Root))
		{
			const FVector Centre = Root + O->PrePivot + FVector(0.f, 0.f, PelvisOffset);
			const FVector Reach(RootReach * O->CollisionRadius, RootReach * O->CollisionRadius, O->CollisionHeight);
			Box += Centre + Reach;
			Box += Centre - Reach;
		}
		Box = GrownBy(Box, BoundsMargin);
		if (O->bPawn && (bRagdoll || O->bWideBounds))
		{
			Box.Max.Z += WideBoundsHeight;
			Box.Min.Z -= WideBoundsHeight;
		}
		BoundingBox = Box;
		BoundingSphere = FSphere(Box.GetCenter(), 0.5f * (Box.Max - Box.Min).Size());
		if (O->Events) O->Events->BoundsChanging(0);
		return;
	}
	if (!IsAnimating(0) || ExtraBoundPoints.Num() >= MaxExtraBoundPoints) return;
	if (O->Events) O->Events->BoundsChanging(1);
	FBox Box(-Cylinder, Cylinder);
	for (INT i = 0; i < ExtraBoundPoints.Num(); ++i) Box += ExtraBoundPoints(i);
	Box = GrownBy(Box, BoundsMargin);
	BoundingBox = Box;
	BoundingSphere = FSphere(Box.GetCenter(), (0.5f * (Box.Max - Box.Min)).Size());
	if (O->Events) O->Events->BoundsChanging(0);
}

void USkeletalMeshInstance::SetMeshScale(FLOAT X, FLOAT Y, FLOAT Z)
{
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	if (!SkelMesh) return;
	SkelMesh->MeshScale = FVector(X, Y, Z);
	const FLOAT Largest = Max(std::fabs(X), Max(std::fabs(Y), std::fabs(Z)));
	SkelMesh->ScaledBoundRadius = SkelMesh->BoundingSphere.W * Largest * 0.0390625f;
}

void USkeletalMeshInstance::ComputeMeshBounds()
{
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	if (!SkelMesh) return;
	if (GWarn) GWarn->StatusUpdatef(0, 0, TEXT("Bounding skeletal mesh"));
	const TArray<FVector>& Points = SkelMesh->RefPoints;
	const FBox Box(Points.GetData(), Points.Num());
	SkelMesh->BoundingSphere = FSphere(Points.GetData(), Points.Num());
	// The reference pose is one of many: the box widens by half its size
	// around and above, and hardly below the feet.
	const FVector Centre = (Box.Min + Box.Max) * 0.5f;
	const FVector Half = Box.Max - Centre;
	FBox Grown = Box;
	Grown.Min = FVector(Box.Min.X - Half.X, Box.Min.Y - Half.Y, Box.Min.Z - 0.1f * Half.Z);
	Grown.Max = Box.Max + Half;
	SkelMesh->BoundingBox = Grown;
	SkelMesh->BoundingSphere.W *= 1.4f;
}
