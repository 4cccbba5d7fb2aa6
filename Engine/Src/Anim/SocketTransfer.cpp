// Actors carried by another actor's animation: they follow a tracked bone of
// the carrier's channel, corrected so that the move starts exactly at one
// socket and ends exactly at another, and sit at the end socket afterwards.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "core/Math/Rotator.h"

namespace
{
	// The channel is at its end: the last key going forward, the first going back.
	UBOOL AtEnd(FLOAT Fraction, UBOOL bReversed)
	{
		return Fraction < 0.f || (!bReversed && Fraction >= 0.999f) || (bReversed && Fraction <= 0.001f);
	}

	void Pull(FVector& A, const FVector& Target, FLOAT Weight) { A = A + (Target - A) * Weight; }
}

UBOOL USkeletalMeshInstance::GetSocketFrame(FName Socket, FCoords& OutBoneFrame, FCoords& OutOffset)
{
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	if (!SkelMesh || Socket == FName(NAME_None)) return 0;
	OutOffset = appUnitFrame();
	INT Bone = -1;
	UBOOL bAlias = 0;
	for (INT i = 0; i < SkelMesh->BoneAliasNames.Num() && i < SkelMesh->BoneAliasTargets.Num(); ++i)
		if (SkelMesh->BoneAliasNames(i) == Socket)
		{
			// An alias stands for its bone alone: a bone that carries the alias's own name is not asked.
			bAlias = 1;
			for (INT b = 0; b < SkelMesh->Bones.Num() && Bone < 0; ++b)
				if (SkelMesh->Bones(b).Name == SkelMesh->BoneAliasTargets(i)) Bone = b;
			if (i < SkelMesh->AliasFrames.Num()) OutOffset = SkelMesh->AliasFrames(i);
			break;
		}
	if (!bAlias)
		for (INT b = 0; b < SkelMesh->Bones.Num() && Bone < 0; ++b)
			if (SkelMesh->Bones(b).Name == Socket) Bone = b;
	if (Bone < 0 || Bone >= LocalFrames.Num())
	{
		OutOffset = appUnitFrame();
		return 0;
	}
	if (bAlias) ApplyBoneBlend(Socket, OutOffset);
	OutBoneFrame = LocalFrames(Bone);
	return 1;
}

UBOOL USkeletalMeshInstance::PlaceAtSocket(FSocketCarried& Carried, FName Socket, UBOOL bHold)
{
	FCoords Bone, Offset;
	if (!GetSocketFrame(Socket, Bone, Offset)) return 0;
	const FCoords World = appComposeWithParent(appComposeWithParent(Offset, Bone), bRootTrackLocked ? LockedMeshToWorld : MeshToWorld);
	Carried.MoveBy(World.Origin - Carried.Location, appFrameRotator(World), bHold);
	return 1;
}

UBOOL USkeletalMeshInstance::UpdateSocketTransfer(FSocketCarried& Carried)
{
	if (Carried.CurrentSocket != FName(NAME_None)) return PlaceAtSocket(Carried, Carried.CurrentSocket, 0);
	FVector P;
	FRotator R;
	FQuaternion Q;
	FLOAT Fraction = -1.f;
	UBOOL bReversed = 0;
	GetChannelBonePose(0, Carried.TrackedBone, P, R, Q, Fraction, bReversed, Carried.TrackChannel);
	FCoords F = appBoneLocalFrame(Q, P);
	if (Carried.HoldSocket != FName(NAME_None))
	{
		if (AtEnd(Fraction, bReversed))
		{
			Carried.CurrentSocket = Carried.EndSocket;
			PlaceAtSocket(Carried, Carried.EndSocket, 0);
		}
		PlaceAtSocket(Carried, Carried.HoldSocket, 1);
		return 1;
	}
	// Pulls the track toward a socket with the given weight, measured from the tracked bone's pose of Which (1 start, 2 end).
	auto Correct = [&](FName Socket, INT Which, FLOAT Weight) {
		FCoords Bone, Offset, Target;
		if (GetSocketFrame(Socket, Bone, Offset))
		{
			Target = appComposeWithParent(Offset, Bone);
			Target.Origin = Target.Origin + Carried.SocketOffset;
		}
		else
		{
			const INT Found = GetSkeletalMesh() ? GetSkeletalMesh()->FindBone(Socket) : -1;
			Target = Found >= 0 && Found < BoneFrames.Num() ? BoneFrames(Found) : appUnitFrame();
		}
		if (Target.Origin.IsZero()) return;
		FVector S;
		FRotator SR;
		FQuaternion SQ;
		FLOAT SF;
		UBOOL SRev;
		GetChannelBonePose(Which, Carried.TrackedBone, S, SR, SQ, SF, SRev, Carried.TrackChannel);
		F.Origin = F.Origin + (Target.Origin - S) * Weight;
		Pull(F.XAxis, Target.XAxis, Weight);
		Pull(F.YAxis, Target.YAxis, Weight);
		Pull(F.ZAxis, Target.ZAxis, Weight);
	};
	if (Carried.StartSocket != FName(NAME_None)) Correct(Carried.StartSocket, 1, 1.f - Fraction);
	if (Carried.EndSocket != FName(NAME_None))
	{
		Correct(Carried.EndSocket, 2, Fraction);
		if (AtEnd(Fraction, bReversed)) Carried.CurrentSocket = Carried.EndSocket;
	}
	const FCoords World = appComposeWithParent(F, bRootTrackLocked ? LockedMeshToWorld : MeshToWorld);
	Carried.MoveBy(World.Origin - Carried.Location, appFrameRotator(World), 0);
	return 1;
}

FCoords USkeletalMeshInstance::GetAttachPointCoords(FName Name, UBOOL bForce)
{
	if (!GetSkeletalMesh()) return appUnitFrame();
	RefreshPose(BoneFrames.Num() == 0 || (bForce && PoseOlderThanFrame()));
	FCoords Bone, Offset;
	if (BoneFrames.Num() == 0 || !GetSocketFrame(Name, Bone, Offset)) return appUnitFrame();
	return appComposeWithParent(appComposeWithParent(Offset, Bone), MeshToWorld);
}

UBOOL USkeletalMeshInstance::ComputeAttachedFrame(FName Socket, const FVector& RelLocation, const FRotator& RelRotation, FCoords& Out)
{
	FCoords Bone, Offset;
	if (!GetSocketFrame(Socket, Bone, Offset)) return 0;
	// The held thing's own place and turn, seen from the socket.
	const FCoords Held = appRotatorFrame(RelRotation, RelLocation);
	Out = appComposeWithParent(appComposeWithParent(Held, appComposeWithParent(Offset, Bone)), bRootTrackLocked ? LockedMeshToWorld : MeshToWorld);
	return 1;
}

void USkeletalMeshInstance::RemoveBoneBlend(FName Key)
{
	for (INT i = 0; i < TweenRecords.Num(); ++i)
		if (TweenRecords(i).BlendKey == Key)
		{
			TweenRecords.Remove(i);
			return;
		}
}
