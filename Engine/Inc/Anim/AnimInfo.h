// A snapshot of a skeletal mesh instance's animation state. Instances are
// never stored; a saved game gives each animated actor one of these, and the
// actor's next instance takes the state over and lets the snapshot go.
#pragma once

#include "engine/Anim/SkeletalMeshInstance.h"

class UAnimInfo : public UObject
{
	DECLARE_BASE_CLASS(UAnimInfo, UObject, 0x10040, Engine)

	TArray<UMeshAnimation*> AnimSets;
	TArray<FAnimSetBoneMap> AnimSetBoneMaps;
	INT LodState = 0;
	TArray<FAnimChannel> Channels;
	TArray<FBoneScale> BoneScales;
	TArray<FBoneFadeController> BoneControllersB;
	TArray<FBoneController> BoneControllersA;
	INT NotifyChannel = 0;
	INT EndedChannel = 0;
	FName NotifySequence;
	TArray<FQuaternion> CachedRotations, AddRotations;
	TArray<FVector> CachedPositions, AddPositions;
	TArray<FBlendRecord> BlendRecords;
	TArray<TArray<FBlendChainLink>> BlendChains;
	UBOOL bForceRefPose = 0;
	UBOOL bMirrored = 0, MirrorLegsOnly = 0;
	TArray<FCoords> BoneFrames;
	// The face a spoken line held: its requests and the weight they were laid on with.
	FLOAT PoseWeight = 0.f, PoseWeightTarget = 0.f;
	TArray<FPoseRequest> PoseRequests;
	TArray<FCoords> LocalFrames;
	TArray<FVector> JointPositions;
	FCoords MeshToWorld;
	FLOAT PelvisOffset = 0.f, PelvisTarget = 0.f;
	TArray<FLOAT> SlopeHistory;
	INT SkipFrame = 0;
	FLOAT LastDelta = 0.f;
	FLOAT CarryAccumulator = 0.f;
	FLOAT StepDampingOffset = 0.f;
	FLOAT SolverWeight = 0.f, SolverWeightTarget = 0.f;
	UBOOL bRootTrackLocked = 0;
	FCoords RootMotionFrame;
	FVector CachedRootTranslation;
	FRotator CachedRootRotation;
	INT PoseOverrideMode = 0, PoseOverrideFlag = 0;
	FLOAT LookTurnSpeed = 0.f, LookReturnSpeed = 0.f;
	// What the ragdoll had waiting and switched off; its bodies come back with the physics world.
	TArray<FBodyImpulse> PendingBodyImpulses, PendingBodyOffsets;
	TArray<USkeletalMeshInstance::FRagdollPairEntry> NoCollidePairs;
	TArray<FSecondaryBoneState> SecondaryStates;
	TArray<BYTE> BoneFlags;

	explicit UAnimInfo(EInternal X) : UObject(X) {}
	~UAnimInfo() override { DestroyOnce(); }

	// The stored form, as a saved game keeps it; a damaged one is refused
	// with the archive's error set and the snapshot left as it was.
	void Serialize(FArchive& Ar) override;
	// Copies the instance's animation state into the snapshot, and back.
	void CaptureSnapshot(const USkeletalMeshInstance& Instance);
	void RestoreSnapshot(USkeletalMeshInstance& Instance) const;
	void CopySnapshot(const UAnimInfo& From);
};
