// Root-bone poses of sequences and channels, and root motion.
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Anim/MeshAnimation.h"

#include "core/Math/MathFunctions.h"

namespace
{
	FRotator QuatRotator(const FQuaternion& Q)
	{
		return appFrameRotator(appBoneLocalFrame(Q, FVector(0, 0, 0)));
	}
	// Strips scale from the axes, so that a rotation can be read from them.
	FCoords UnitAxes(FCoords F)
	{
		F.XAxis.Normalize();
		F.YAxis.Normalize();
		F.ZAxis.Normalize();
		return F;
	}
}

// Samples the sequence's first track and carries it into the world through MeshToWorld. On failure
// the outputs stay at zero location and identity rotation.
UBOOL USkeletalMeshInstance::GetRootBonePose(FName Sequence, FLOAT Fraction, FVector& OutLocation, FQuaternion& OutRotation)
{
	OutLocation = FVector(0, 0, 0);
	OutRotation = FQuaternion(0, 0, 0, 1);
	FMeshAnimSeq* Seq = FindSequence(Sequence);
	UMeshAnimation* Set = FindAnimObject(Sequence);
	if (!Seq || !Set || AnimSets.FindItemIndex(Set) == INDEX_NONE) return 0;
	FMotionChunk* Motion = Set->FindMotion(Sequence);
	if (!Motion || Motion->AnimTracks.Num() == 0) return 0;
	const FLOAT N = static_cast<FLOAT>(Seq->NumFrames());
	// Must come before the division by N below.
	if (!(N > 0.f)) return 0;
	// Scales the fraction so that 1 lands on the start of the last frame, not on the end of the
	// track: with 30 frames, Fraction 1 gives 29/30 of the track time. A one-frame sequence is
	// sampled at 0 whatever the fraction.
	const FLOAT F = appClamp((1.f - 1.f / N) * Fraction, 0.f, 1.f);
	FQuaternion Q;
	FVector P;
	SampleAnalogTrack(Motion->AnimTracks(0), Motion->TrackTime, Motion->TrackTime * F, Q, P, Motion->TrackEncoding());
	const FCoords World = appComposeWithParent(appBoneLocalFrame(Q, P), MeshToWorld);
	OutLocation = World.Origin;
	OutRotation = appFrameQuat(UnitAxes(World));
	return 1;
}

// Samples a channel's root track at its current position, or at track time 0 when bStart is set. A
// false return leaves both outputs zero, which LockRootTrack relies on when it ignores the result.
UBOOL USkeletalMeshInstance::ChannelRootPose(INT Channel, UBOOL bStart, FVector& OutLocation, FRotator& OutRotation)
{
	OutLocation = FVector(0, 0, 0);
	OutRotation = FRotator(0, 0, 0);
	if (Channels.Num() == 0 || AnimSets.Num() == 0 || Channel < 0 || Channel >= Channels.Num()) return 0;
	const FAnimChannel& Ch = Channels(Channel);
	if (Ch.AnimSetIndex >= AnimSets.Num() || !AnimSets(Ch.AnimSetIndex)) return 0;
	FMotionChunk* Motion = AnimSets(Ch.AnimSetIndex)->FindMotion(Ch.AnimSequence);
	if (!Motion || Motion->RootTrack.KeyTimesSize == 0) return 0;
	const FLOAT Time = bStart ? 0.f
		: ChannelTrackTime((Ch.AnimFlags & ANIMF_Reversed) != 0, (Ch.AnimFlags & ANIMF_Looping) != 0, Ch.AnimFrame, Ch.AnimLast, Motion->TrackTime);
	FQuaternion Q;
	SampleAnalogTrack(Motion->RootTrack, Motion->TrackTime, Time, Q, OutLocation, Motion->FixedEncoding());
	OutRotation = QuatRotator(Q);
	// Mirroring flips sideways movement and yaw; pitch and roll are left as sampled.
	if (bMirrored)
	{
		OutLocation.X = -OutLocation.X;
		OutRotation.Yaw = appWrapNeg(OutRotation.Yaw);
	}
	return 1;
}

UBOOL USkeletalMeshInstance::GetChannelRootPose(FVector& OutLocation, FRotator& OutRotation, INT Channel)
{
	return ChannelRootPose(Channel, 0, OutLocation, OutRotation);
}

UBOOL USkeletalMeshInstance::GetChannelRootStartPose(FVector& OutLocation, FRotator& OutRotation, INT Channel)
{
	return ChannelRootPose(Channel, 1, OutLocation, OutRotation);
}

// On failure only OutFraction is written, as -1; the other outputs keep what the caller put in
// them.
UBOOL USkeletalMeshInstance::GetChannelBonePose(INT Which, INT TrackedBone, FVector& OutLocation, FRotator& OutRotator,
	FQuaternion& OutRotation, FLOAT& OutFraction, UBOOL& OutReversed, INT Channel)
{
	OutFraction = -1.f;
	if (Channels.Num() == 0 || AnimSets.Num() == 0 || Channel < 0 || Channel >= Channels.Num()) return 0;
	const FAnimChannel& Ch = Channels(Channel);
	if (Ch.AnimSetIndex >= AnimSets.Num() || !AnimSets(Ch.AnimSetIndex)) return 0;
	FMotionChunk* Motion = AnimSets(Ch.AnimSetIndex)->FindMotion(Ch.AnimSequence);
	if (!Motion || TrackedBone < 0 || TrackedBone >= Motion->BoneTracks.Num() || Motion->BoneTracks(TrackedBone).KeyTimesSize == 0) return 0;
	const UBOOL bReversed = (Ch.AnimFlags & ANIMF_Reversed) != 0, bLooping = (Ch.AnimFlags & ANIMF_Looping) != 0;
	FLOAT Position;
	// Which picks the sampled position: 2 the end, 1 the start, any other value the current frame.
	// A channel whose AnimLast is 0 reports fraction 0 for the current frame instead of dividing
	// by it.
	if (Which == 2) { Position = Ch.AnimLast; OutFraction = 1.f; }
	else if (Which == 1) { Position = 0.f; OutFraction = 0.f; }
	else { Position = Ch.AnimFrame; OutFraction = Ch.AnimLast != 0.f ? Ch.AnimFrame / Ch.AnimLast : 0.f; }
	const FLOAT Time = ChannelTrackTime(bReversed, bLooping, Position, Ch.AnimLast, Motion->TrackTime);
	SampleAnalogTrack(Motion->BoneTracks(TrackedBone), Motion->TrackTime, Time, OutRotation, OutLocation, Motion->FixedEncoding());
	OutRotator = QuatRotator(OutRotation);
	OutReversed = bReversed;
	// For a reversed channel the fraction is turned round: frame 5 of 20 gives 0.25, reported as
	// 0.75.
	if (bReversed) OutFraction = 1.f - OutFraction;
	if (bMirrored)
	{
		OutLocation.X = -OutLocation.X;
		OutRotator.Yaw = appWrapNeg(OutRotator.Yaw);
	}
	return 1;
}

// Unlocking works in any state and clears the cached motion. Locking fails when already locked or
// without an owner, so a second lock cannot reset the baseline.
UBOOL USkeletalMeshInstance::LockRootTrack(UBOOL bLock)
{
	if (!bLock)
	{
		CachedRootTranslation = FVector(0, 0, 0);
		CachedRootRotation = FRotator(0, 0, 0);
		bRootTrackLocked = 0;
		return 1;
	}
	if (bRootTrackLocked || !AnimOwner) return 0;
	if (Channels.Num() > 0)
	{
		FAnimChannel& Ch = Channels(0);
		FVector L;
		FRotator R;
		// Takes channel 0's present pose as the baseline, so the next recompute measures only
		// movement made after the lock. If the channel has no root pose, the baseline is zero and
		// GetRootMotion treats the channel as fresh.
		ChannelRootPose(0, 0, L, R);
		Ch.RootLastLocation = L;
		Ch.RootLastRotation = R;
		Ch.RootLocationBlend = FVector(0, 0, 0);
		Ch.RootRotationBlend = FRotator(0, 0, 0);
	}
	// The mesh's placement in the world, without its origin: root motion is
	// measured in mesh space and turned into the world through it.
	const FAnimOwner& O = *AnimOwner;
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	FCoords F = appRotatorFrame(O.Rotation, O.Location);
	if (SkelMesh && !bWorldSpaceFrame) F = appComposeWithParent(appRotatorFrame(SkelMesh->RotationOrigin, FVector(0, 0, 0)), F);
	const FVector MeshScale = SkelMesh ? SkelMesh->MeshScale : FVector(1, 1, 1);
	// The three scales multiply per axis: DrawScale 2, mesh scale 1 and DrawScale3D (1, 1, 0.5)
	// give (2, 2, 1).
	const FVector Scale = O.DrawScale3D * (MeshScale * O.DrawScale);
	F.XAxis *= Scale.X;
	F.YAxis *= Scale.Y;
	F.ZAxis *= Scale.Z;
	// Taken once at lock time, so an owner that turns or is rescaled later does not change this
	// frame until it is locked again. GetRootMotion reads only its axes.
	RootMotionFrame = F;
	bRootTrackLocked = 1;
	return 1;
}

// Gives the root movement since the last recompute. Recomputing moves each channel's baseline
// forward, so a second recompute at the same animation position yields no movement; further
// readers should pass bRecompute as 0 to get the cached result.
UBOOL USkeletalMeshInstance::GetRootMotion(FVector& OutTranslation, FRotator& OutRotation, UBOOL bRecompute, UBOOL bWorldSpace)
{
	OutTranslation = FVector(0, 0, 0);
	OutRotation = FRotator(0, 0, 0);
	if (!bRootTrackLocked) return 0;
	if (bRecompute)
	{
		FVector Running(0, 0, 0);
		FRotator RunningRot(0, 0, 0);
		for (INT i = 0; i < Channels.Num(); ++i)
		{
			FVector L;
			FRotator R;
			if (!ChannelRootPose(i, 0, L, R)) continue;
			FAnimChannel& Ch = Channels(i);
			// All four values at zero mean no baseline has been recorded yet. The delta is then
			// zero, so that a channel starting away from the origin does not make the root jump by
			// its whole offset.
			const UBOOL bFresh = Ch.RootLastLocation.IsZero() && Ch.RootLocationBlend.IsZero() && Ch.RootLastRotation.IsZero() && Ch.RootRotationBlend.IsZero();
			const FVector Delta = bFresh ? FVector(0, 0, 0) : L - Ch.RootLastLocation;
			const FRotator DeltaRot = bFresh ? FRotator(0, 0, 0) : R - Ch.RootLastRotation;
			// Channel 0 sets the result and higher channels blend onto it by BlendAlpha, so the
			// channels must be walked in ascending order. If channel 0 has no root pose, the blend
			// starts from zero.
			if (i == 0)
			{
				Running = Delta;
				RunningRot = DeltaRot;
			}
			else
			{
				Running = appLerpVector(Ch.BlendAlpha, Running, Delta);
				RunningRot = appSlerpRotator(Ch.BlendAlpha, DeltaRot, RunningRot);
			}
			// Stored even for a fresh channel, which gives the next recompute its baseline.
			Ch.RootLastLocation = L;
			Ch.RootLocationBlend = Running;
			Ch.RootLastRotation = R;
			Ch.RootRotationBlend = RunningRot;
		}
		CachedRootTranslation = Running;
		CachedRootRotation = RunningRot;
	}
	OutTranslation = CachedRootTranslation;
	OutRotation = CachedRootRotation;
	if (bWorldSpace)
	{
		const FCoords& F = RootMotionFrame;
		// The axes still carry the scale, so a mesh-space step of 3 along an X axis of length 2
		// becomes 6 world units.
		OutTranslation = F.XAxis * CachedRootTranslation.X + F.YAxis * CachedRootTranslation.Y + F.ZAxis * CachedRootTranslation.Z;
		const FCoords Axes = UnitAxes(FCoords(FVector(0, 0, 0), F.XAxis, F.YAxis, F.ZAxis));
		// Applies the turn within the unscaled frame and subtracts the frame's own rotation,
		// leaving only the change; a zero turn gives zero.
		OutRotation = appFrameRotator(appComposeWithParent(appRotatorFrame(CachedRootRotation, FVector(0, 0, 0)), Axes)) - appFrameRotator(Axes);
	}
	return 1;
}

// Blends the channels as GetRootMotion does, but measures from the start of each track. It reads
// no baseline and changes neither the baselines nor the cached motion, so it can be called at any
// time while locked. The result stays in mesh space.
UBOOL USkeletalMeshInstance::GetRootOffsetSinceStart(FVector& OutTranslation, FRotator& OutRotation)
{
	OutTranslation = FVector(0, 0, 0);
	OutRotation = FRotator(0, 0, 0);
	if (!bRootTrackLocked) return 0;
	for (INT i = 0; i < Channels.Num(); ++i)
	{
		FVector L, SL;
		FRotator R, SR;
		if (!ChannelRootPose(i, 0, L, R) || !ChannelRootPose(i, 1, SL, SR)) continue;
		const FVector Delta = L - SL;
		const FRotator DeltaRot = R - SR;
		if (i == 0)
		{
			OutTranslation = Delta;
			OutRotation = DeltaRot;
		}
		else
		{
			OutTranslation = appLerpVector(Channels(i).BlendAlpha, OutTranslation, Delta);
			OutRotation = appSlerpRotator(Channels(i).BlendAlpha, DeltaRot, OutRotation);
		}
	}
	return 1;
}
