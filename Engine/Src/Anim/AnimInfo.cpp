/*
 * Copies the animation state of a skeletal mesh instance into a snapshot object, back again, or
 * from one snapshot to another. All three methods run the same template, which assigns members by
 * name, so both types must carry each listed member under the same name. Serialize relies on the
 * snapshot-to-snapshot copy: a load fills a scratch object, which is copied over this one only
 * once it was read whole.
 */
#include "engine/Anim/AnimInfo.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UAnimInfo)

namespace
{
	// Nothing reads this constant; its initialiser is what registers the class accessor while
	// static objects are set up.
	const UBOOL InstalledAnimInfo = appInstallStaticClassAccessor(TEXT("UAnimInfo"), &UAnimInfo::StaticClass);

	// One list of members for both directions, so the two copies cannot drift apart.
	template <class TFrom, class TTo> void CopyAnimationState(TFrom& From, TTo& To)
	{
		// Channels hold byte indices into AnimSets, so sets, bone maps and channels have to travel
		// together, or a channel would point at the wrong set.
		To.AnimSets = From.AnimSets;
		To.AnimSetBoneMaps = From.AnimSetBoneMaps;
		To.LodState = From.LodState;
		To.Channels = From.Channels;
		To.BoneScales = From.BoneScales;
		To.BoneControllersB = From.BoneControllersB;
		To.BoneControllersA = From.BoneControllersA;
		To.NotifyChannel = From.NotifyChannel;
		To.EndedChannel = From.EndedChannel;
		To.NotifySequence = From.NotifySequence;
		To.CachedRotations = From.CachedRotations;
		To.AddRotations = From.AddRotations;
		To.CachedPositions = From.CachedPositions;
		To.AddPositions = From.AddPositions;
		To.BlendRecords = From.BlendRecords;
		To.BlendChains = From.BlendChains;
		To.bForceRefPose = From.bForceRefPose;
		To.bMirrored = From.bMirrored;
		To.MirrorLegsOnly = From.MirrorLegsOnly;
		To.BoneFrames = From.BoneFrames;
		To.PoseWeight = From.PoseWeight;
		To.PoseWeightTarget = From.PoseWeightTarget;
		To.PoseRequests = From.PoseRequests;
		To.LocalFrames = From.LocalFrames;
		To.JointPositions = From.JointPositions;
		To.MeshToWorld = From.MeshToWorld;
		To.PelvisOffset = From.PelvisOffset;
		To.PelvisTarget = From.PelvisTarget;
		// Serialize does not store this member, so after a load it holds what a newly constructed
		// snapshot has.
		To.SlopeHistory = From.SlopeHistory;
		To.SkipFrame = From.SkipFrame;
		To.LastDelta = From.LastDelta;
		To.CarryAccumulator = From.CarryAccumulator;
		To.StepDampingOffset = From.StepDampingOffset;
		To.SolverWeight = From.SolverWeight;
		To.SolverWeightTarget = From.SolverWeightTarget;
		To.bRootTrackLocked = From.bRootTrackLocked;
		To.RootMotionFrame = From.RootMotionFrame;
		To.CachedRootTranslation = From.CachedRootTranslation;
		To.CachedRootRotation = From.CachedRootRotation;
		To.PoseOverrideMode = From.PoseOverrideMode;
		To.PoseOverrideFlag = From.PoseOverrideFlag;
		To.LookTurnSpeed = From.LookTurnSpeed;
		To.LookReturnSpeed = From.LookReturnSpeed;
		To.PendingBodyImpulses = From.PendingBodyImpulses;
		To.PendingBodyOffsets = From.PendingBodyOffsets;
		To.NoCollidePairs = From.NoCollidePairs;
		To.SecondaryStates = From.SecondaryStates;
		To.BoneFlags = From.BoneFlags;
	}
}

void UAnimInfo::CaptureSnapshot(const USkeletalMeshInstance& Instance)
{
	CopyAnimationState(Instance, *this);
}

void UAnimInfo::RestoreSnapshot(USkeletalMeshInstance& Instance) const
{
	CopyAnimationState(*this, Instance);
}

void UAnimInfo::CopySnapshot(const UAnimInfo& From)
{
	CopyAnimationState(From, *this);
}
