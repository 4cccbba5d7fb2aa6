// The per-actor state that animates one skeletal mesh: channels, controllers,
// cached poses, root motion, mirroring, pelvis offset, secondary bones and
// the full-body IK links, and the once-per-frame pose build.
#pragma once

#include "engine/Anim/IkGlue.h"
#include "engine/Anim/PoseRequests.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Render/RawIndexBuffer.h"

#include "core/Base/SafeArith.h"
#include "core/Math/Rotator.h"

class UMeshAnimation;
// The physics kit's bodies and joints a ragdoll holds; only the physics library reaches into them.
class KitRigidBody;
class KitConstraint;
class UAnimNotify;
struct FMeshAnimSeq;
struct FSequenceStartEntry;
struct FMotionChunk;
struct FNoise1D;
class FSceneNode;
class FRenderInterface;
struct FPrimitiveLightInfo;

// The engine's frame counter that caches the pose build; the engine tick advances it.
QWORD appEngineFrameCounter();
void appSetEngineFrameCounter(QWORD Frame);

// Channel flags.
enum EAnimChannelFlags
{
	// Cleared together with looping; nothing here sets it.
	ANIMF_Bit1 = 0x1,
	ANIMF_Looping = 0x2,
	ANIMF_HasNotifies = 0x4,
	ANIMF_Reversed = 0x10,
	// Neither notifies nor the end-of-animation event are sent.
	ANIMF_NoEndNotify = 0x20,
	// The position is set from outside and not advanced by the rate.
	ANIMF_ManualFrame = 0x40,
	// Stopped at StopFrame: the channel does not advance at all.
	ANIMF_Frozen = 0x80,
	ANIMF_MovesHeadChildren = 0x100,
	// CarryTime is added once at the next advance.
	ANIMF_AddCarry = 0x200,
	ANIMF_AlphaTween = 0x400,
};

// A blend weight of the pose blender: Fraction (held to 0..1) scaled, or, while
// fading, what is left of the full weight or of WeightBase.
FLOAT ComputeFadeWeight(UBOOL bFading, UBOOL bFromFull, FLOAT Fraction, FLOAT WeightBase, FLOAT WeightScale);

// The "no stop position" value of FAnimChannel::StopFrame.
constexpr FLOAT ANIM_NoStopFrame = -1.f;
// The most channels an instance holds: indices 0 to 256.
constexpr INT ANIM_MaxChannel = 256;

struct FAnimChannel
{
	FName AnimSequence;
	FName StoredName;
	FLOAT AnimRate = 0.f;
	FLOAT AnimFrame = 0.f;
	FLOAT AnimLast = 0.f;
	FLOAT TweenRate = 0.f;
	FLOAT TweenTarget = 0.f;
	FLOAT CarryTime = 0.f;
	FLOAT PrevRate = 0.f;
	// Sequence rate over its frame count: AnimRate is the requested rate times this.
	FLOAT RateScale = 0.f;
	DWORD AnimFlags = 0;
	FLOAT StopFrame = 0.f;
	FLOAT BlendAlpha = 0.f;
	FLOAT BlendInLength = 0.f;
	FLOAT BlendParamC = 0.f;
	FLOAT AlphaTweenTime = 0.f;
	FLOAT AlphaTarget = 0.f;
	BYTE AnimSetIndex = 0;
	// 2: the channel adds to the pose instead of blending over it.
	BYTE ChannelKind = 0;
	BYTE StartBone = 0;
	BYTE Byte3 = 0;
	FLOAT TweenBase = 0.f;
	FName TweenSequence;
	FVector RootLastLocation;
	FVector RootLocationBlend;
	FRotator RootLastRotation;
	FRotator RootRotationBlend;
};
static_assert(sizeof(FAnimChannel) == 128, "a channel record is 32 words");

// A channel as a load makes it before its stored fields are read: half
// weight, no animation set, no stop position.
FAnimChannel appLoadedAnimChannel();
// The stored form of one channel, by the archive's licensee version.
FArchive& operator<<(FArchive& Ar, FAnimChannel& Ch);
// The channel list: a compact count, then each channel. A load refuses a
// count above the channel limit or beyond the bytes left, and a list cut
// short, with the archive's error set and Channels left as they were.
UBOOL appSerializeAnimChannels(FArchive& Ar, TArray<FAnimChannel>& Channels);

struct FAnimSetBoneMap
{
	TArray<INT> Tracks;
	UMeshAnimation* AnimSet = nullptr;
	USkeletalMesh* Mesh = nullptr;
};

struct FBoneScale
{
	// -1: the slot is empty.
	INT Bone = -1;
	FName BoneName;
	FLOAT Scale = 1.f;
	// Stored with the slot; nothing reads it.
	FCoords ScaleFrame{ FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0) };
};
// The scale slots an instance has: 0 to 256.
constexpr INT BONESCALE_MaxSlot = 256;
// The most timed bone blends an instance keeps.
constexpr INT BONEBLEND_MaxBlends = 256;

// Controller kinds of the skeleton pass.
enum EBoneControlFlags
{
	BCF_Rotation = 0x1,
	BCF_Location = 0x2,
	BCF_WholeFrame = 0x4,
	BCF_Blended = 0x8,
};

struct FBoneController
{
	BYTE Bone = 0;
	FName BoneName;
	DWORD ControlFlags = 0;
	FRotator Rotation;
	FVector Location;
	FLOAT RotationAlpha = 0.f;
	FLOAT LocationAlpha = 0.f;
	FCoords TargetFrame;
	FCoords HoldMeshToWorld;
};

// Location and rotation requests applied by the pose build with fading weights.
struct FBoneFadeController
{
	BYTE Bone = 0;
	// The key: one controller per bone name.
	FName BoneName;
	// Kept with the rotation request for whoever reads it; the pose build does not.
	DWORD Space = 0;
	BYTE bRotationEnabled = 0;
	BYTE bLocationEnabled = 0;
	FLOAT RotationWeight = 0.f, LocationWeight = 0.f;
	FLOAT RotationFadeIn = 0.f, RotationFadeOut = 0.f, LocationFadeIn = 0.f, LocationFadeOut = 0.f;
	FRotator Rotation;
	FVector Location;
};

// A linear fade of a blend record: Current goes from Start to Target in Duration.
struct FBlendTween
{
	FLOAT Current = 0.f, Start = 0.f, Target = 0.f, Duration = 0.f, Elapsed = 0.f;
};
// A timed linear fade one step on: when its time is up it lands on its
// target and stops (start = current = target, no time left).
void appStepLinearFade(FLOAT& Current, FLOAT& Start, FLOAT Target, FLOAT& Duration, FLOAT& Elapsed, FLOAT Delta);

// A timed blend of a bone, by key: its parameter runs from start to target in
// Duration, and turns and moves the bone that share of the way.
struct FBoneBlend
{
	FName BlendKey;
	FLOAT BlendT = 0.f, BlendTStart = 0.f, BlendTTarget = 0.f, BlendDuration = 0.f, BlendElapsed = 0.f;
	FRotator RotStart, RotTarget, RotCurrent;
	FVector OffsetStart, OffsetTarget, OffsetCurrent;
};

// Bits of a blend record's first byte and of its word 17.
enum EBlendRecordFlags : DWORD
{
	// The record is active (for a foot record: the foot is on the ground).
	BLENDREC_Active = 0x4,
	BLENDREC_Word17Bit40 = 0x40,
};

// A blend or foot record. Stored, it is thirty words: the word numbers below
// are those of the stored form, whose words 3-5 are the record's bone chain,
// kept apart in the instance's BlendChains.
struct FBlendRecord
{
	// Word 0. Bit 2 of the first byte: the foot is on the ground.
	BYTE Flags = 0;
	BYTE SecondFlags = 0;
	BYTE Pad[2] = { 0, 0 };
	DWORD Words1To2[2] = {};
	// Words 6-12.
	FVector ContactPoint;
	FVector GroundNormal;
	FLOAT FootHeight = 0.f;
	DWORD Words13To16[4] = {};
	DWORD Word17 = 0;
	// Words 18-27. The first fade drives the record's activity.
	FBlendTween Tweens[2];
	DWORD Words28To29[2] = {};
};
static_assert(sizeof(FBlendRecord) == 108, "a blend record is thirty words less the three of its bone chain");

// A collision cylinder that secondary bones are pushed out of.
struct FSecondaryCollider
{
	FVector Location;
	FLOAT CollisionRadius = 0.f;
	FLOAT CollisionHeight = 0.f;
};

struct FWindParams
{
	FVector WindMin, WindMax, WindFrequency, WindPhaseRate, WindConstant;
};

// What the channel advance tells its owner actor.
class FAnimEventSink
{
public:
	virtual ~FAnimEventSink() = default;
	virtual void NotifyAnimEnd(INT Channel) = 0;
	// Around a change of the instance's bounds (bBegin first, then not): an
	// owner in its level's collision hash leaves it and comes back.
	virtual void BoundsChanging(UBOOL bBegin) { (void)bBegin; }
	// The owner's own timed blend, advanced after the channels of a character.
	virtual void TickTimedBlend(FLOAT DeltaTime) { (void)DeltaTime; }
	// The shown animation no longer holds the hand: the owner's hand IK notification.
	virtual void NotifyHandIK(INT First, FLOAT Value) { (void)First; (void)Value; }
	// The owner stops driving its hand and hips by IK.
	virtual void StopHandAndHipsIk() {}
	// How fast the mesh's step damping fades back to the pawn, units a second.
	virtual FLOAT StepDampingFadeRate() { return 100.f; }
};

// What the pose build reads of its owner actor, until the actor family
// provides it: placement, the character switches, IK requests, the level's
// mirror tables, noise and time, foot placement and wind.
struct FAnimOwner
{
	FVector Location;
	FRotator Rotation;
	FVector PrePivot;
	FLOAT DrawScale = 1.f;
	FVector DrawScale3D{ 1.f, 1.f, 1.f };
	// The game's character kind (bit 0x10 of flag word B).
	UBOOL bCharacter = 0;
	// Bit 0x1: full-body IK on, with the owner's own timed blend; bit 0x2: the
	// blend records advance; bit 0x4: the IK effectors were seeded.
	DWORD CharacterFlags = 0;
	// The switch that freezes characters' ragdoll and blend steps.
	UBOOL bRagdollFrozen = 0;
	INT PhysicsMode = 0;
	UBOOL bAnimationPaused = 0;
	// Requests of this frame; their weights are scaled by the master weight.
	FIkInput IkRequest;
	FLOAT IkMasterWeight = 1.f;
	// Two extra wrist requests (kinds 6 and 7), made when their weight is above 0.
	FLOAT ExtraIkWeights[2] = { 0.f, 0.f };
	FCoords ExtraIkTargets[2];
	FLOAT LimbLengths[4] = { 0.f, 0.f, 0.f, 0.f };
	INT ArmPassIndex = -1;
	UBOOL bArmPass = 0;
	// Mirror partner of each bone, -1 for none; empty: no mirroring.
	TArray<INT> MirrorTable;
	// Secondary bones.
	UBOOL bCollideActors = 0;
	TArray<FSecondaryCollider> Touching;
	const FWindParams* Wind = nullptr;
	const FNoise1D* Noise = nullptr;
	FLOAT LevelTime = 0.f;
	// Pelvis offset of pawns.
	UBOOL bPawn = 0;
	// Bit 0: foot placement active; bit 4: suspended.
	DWORD FootPlacementFlags = 0;
	UBOOL bSlowFootParameters = 0;
	INT LeftFootRecord = -1;
	INT RightFootRecord = -1;
	FLOAT ReturnRate = 100.f;
	// The channel advance: speed-driven rates, notifies (only with a mesh),
	// the end-of-animation event, and pawns that start without tweens.
	FVector Velocity;
	UBOOL bHasMesh = 1;
	UBOOL bNoAnimTween = 0;
	FAnimEventSink* Events = nullptr;
	// The bounds: the collision cylinder, and a character's wish for extra height.
	FLOAT CollisionRadius = 0.f;
	FLOAT CollisionHeight = 0.f;
	UBOOL bWideBounds = 0;
	// The hand-over: while on, controllers and animation sets are parked here
	// when the instance is replaced and taken back by the next one.
	UBOOL bAnimHandOver = 0;
	TArray<FBoneController> ParkedControllers;
	TArray<UMeshAnimation*> ParkedAnimSets;
	// The limb IK records that serve the two feet, the hips and the hand, -1 for none.
	INT IKFootTargetA = -1;
	INT IKFootTargetB = -1;
	INT IKHipsTarget = -1;
	INT IKHandTarget = -1;
};

// What the socket transfer reads and moves of a carried actor, until the
// actor family provides it. Socket names are bone or alias names of the
// carrier's mesh; None means no socket.
struct FSocketCarried
{
	FName CurrentSocket, StartSocket, EndSocket, HoldSocket;
	INT TrackedBone = 0;
	INT TrackChannel = 0;
	FVector SocketOffset;
	FVector Location;
	virtual ~FSocketCarried() = default;
	// The level's move of the actor by Delta, turned to Rotation; bHold as the placement asks.
	virtual void MoveBy(const FVector& Delta, const FRotator& Rotation, UBOOL bHold) = 0;
};

// A link of a blend record's bone chain: the bone and the length to the next one.
struct FBlendChainLink
{
	INT Bone = 0;
	FLOAT Length = 0.f;
};

// Bits of a limb IK record's flag byte.
enum EIKTargetFlags : BYTE
{
	// Script asked for the limb's IK.
	IKF_Enabled = 0x1,
	// A switch waits for the next IK tick.
	IKF_Changed = 0x2,
	// The weight is large enough for the limb to be solved.
	IKF_Active = 0x4,
};
// Bit of a limb IK record's value word: the target vectors survive a switch
// on, and the hand is not released.
constexpr DWORD IKVALUE_KeepVectors = 0x40;
// The solver's modes: solve, aim at the end bone plus the offset, or lift
// the end bone by the height offset (never above the root less 5).
enum ELimbIkMode
{
	LIMBIK_Solve = 0x8,
	LIMBIK_OffsetTarget = 0x10,
	LIMBIK_VerticalTarget = 0x20,
	LIMBIK_HandOrHips = LIMBIK_Solve | LIMBIK_OffsetTarget,
	LIMBIK_Foot = LIMBIK_Solve | LIMBIK_VerticalTarget,
};
// A push the ragdoll code gives one physics body, then forgets.
struct FBodyImpulse
{
	BYTE Body = 0;
	FVector Impulse;
};
// A pair of look angles: yaw-like first, pitch-like second, in radians.
struct FLookPair
{
	FLOAT First = 0.f;
	FLOAT Second = 0.f;
};

// What a look request asks this frame.
enum ELookModeBits : DWORD
{
	// Aim TurnPairB (at 0.7 of the angles).
	LOOK_AimB = 0x1,
	// Pitch TurnHalf (at 0.9).
	LOOK_PitchHalf = 0x2,
	// Lean to look past a side: TurnPairC.
	LOOK_Side = 0x4,
	// Aim TurnPairE (at 0.9).
	LOOK_AimE = 0x8,
	// Aim TurnPairA (at 0.85).
	LOOK_AimA = 0x10,
	// TurnPairD back to zero at once.
	LOOK_ResetD = 0x200,
};

// The limbs a switched-on record marks for the per-bone pass; they stay in
// the look request for the rest of the frame.
enum ELimbIkMarks : DWORD
{
	LIMBMARK_FootA = 0x20,
	LIMBMARK_FootB = 0x40,
	LIMBMARK_Hips = 0x80,
	LIMBMARK_Hand = 0x100,
};
// The most limb IK records an instance keeps: a record's index is one byte.
constexpr INT LIMBIK_MaxTargets = 256;

class USkeletalMeshInstance;

// One limb that IK bends toward a target: its bone chain (root, middle, end,
// each link's length that of the bone from it to the next), the target
// vectors, and two fades, the first of which is the solution's weight.
struct FIKTarget
{
	BYTE IKFlags = 0;
	BYTE IKIndex = 0;
	FLOAT IKSwitchTime = 0.f;
	FLOAT IKSlack = 0.f;
	TArray<FBlendChainLink> IKChain;
	FVector IKOffset;
	FVector IKPosition;
	FVector IKNormal;
	INT IKRefPair[2] = { 0, 0 };
	DWORD IKValue = 0;
	FBlendTween IKWeight;
	FBlendTween IKFadeB;
	FLOAT IKHeightOffset = 0.f;

	void SetVectors(const FVector& Offset, const FVector& Position, const FVector& Normal);
	void StartFadeA(FLOAT Target, FLOAT Duration, UBOOL bForce);
	void StartFadeB(FLOAT Target, FLOAT Duration, UBOOL bForce);
	// Marks a switch that the next IK tick applies.
	void SetSwitch(UBOOL bEnable, INT Index, FLOAT SwitchTime);
	void ApplySwitch(USkeletalMeshInstance* Instance);
	// Both fades one step; the weight decides whether the record stays active.
	void StepFades(FLOAT DeltaTime);
};

// The per-section record the first draw makes: two words and an index
// buffer of the section's own.
struct FSkelSectionIndexBuffer
{
	DWORD Words[2] = { 0, 0 };
	FRawIndexBuffer Indices;
};

// Bits of the dynamic-actor record's flag word that a skeletal draw reads and sets.
enum ESkeletalDrawRecordFlags : DWORD
{
	SKDRAW_SkipDepthPrePass = 0x08,
	SKDRAW_ShadowDepthDrawn = 0x10,
};

// The render modes a skeletal instance draws in: the lit ones, thermal vision and remote view.
enum ESkeletalRenderModes
{
	SKMODE_Lit = 5,
	SKMODE_LitB = 9,
	SKMODE_Thermal = 10,
	SKMODE_LitC = 37,
	SKMODE_LitD = 38,
	SKMODE_RemoteView = 42,
};

class USkeletalMeshInstance : public ULodMeshInstance
{
	DECLARE_BASE_CLASS(USkeletalMeshInstance, ULodMeshInstance, 0x10008, Engine)

	enum { MAX_CONTROLLERS = 256 };

	TArray<UMeshAnimation*> AnimSets;
	TArray<FAnimSetBoneMap> AnimSetBoneMaps;
	INT LodState;
	TArray<FAnimChannel> Channels;
	TArray<FBoneScale> BoneScales;
	TArray<FBoneFadeController> BoneControllersB;
	TArray<FBoneController> BoneControllersA;
	TArray<FQuaternion> CachedRotations, AddRotations;
	TArray<FVector> CachedPositions, AddPositions;
	TArray<FBlendRecord> BlendRecords;
	FCoords LockedMeshToWorld;
	UBOOL bForceRefPose;
	UBOOL bMirrored, MirrorLegsOnly;
	TArray<FCoords> BoneFrames;
	TArray<FCoords> LocalFrames;
	TArray<FVector> JointPositions;
	FCoords MeshToWorld;
	// The mesh-to-world frame when a sequence started or an actor was attached by bone index.
	FCoords PrevMeshToWorld;
	FLOAT PelvisOffset, PelvisTarget;
	TArray<FLOAT> SlopeHistory;
	FLOAT GroundHeights[3];
	INT SkipFrame;
	INT ControllersApplied;
	TArray<DWORD> BoneOverrides;
	TArray<FSecondaryBoneState> SecondaryStates;
	TArray<const FSecondaryCollider*> Colliders;
	TArray<BYTE> BoneFlags;
	FIkCharacter* IkCharacter;
	FIkCharacterInstance* IkCharacterState;
	FIkInput* IkInput;
	FLOAT LastDelta;
	UBOOL bRootTrackLocked;
	FCoords RootMotionFrame;
	FVector CachedRootTranslation;
	FRotator CachedRootRotation;
	// The owner's state the pose build reads; none for a mesh's shared instance.
	FAnimOwner* AnimOwner;
	// True once a pose was built that a tween can start from.
	UBOOL bHavePose;
	// Root motion ended because the actor went over to ragdoll physics.
	UBOOL bRootMotionToRagdoll = 0;
	// Height added to the pivot so that a step the pawn just took shows smoothly.
	FLOAT StepDampingOffset = 0.f;
	// Every carried time the channel advance added.
	FLOAT CarryAccumulator = 0.f;
	// The channel and sequence of the notify being fired, and the channel that ended last.
	INT NotifyChannel = 0;
	FName NotifySequence;
	INT EndedChannel = 0;
	// The weight of the character solver's pose over the animated one, the
	// weight it fades to, and the count of the solver's targets.
	FLOAT SolverWeight = 0.f;
	FLOAT SolverWeightTarget = 0.f;
	INT SolverTargetCount = 0;
	// Points other code adds to the bounds of an owner that is no character.
	TArray<FVector> ExtraBoundPoints;
	// A weight per bone, made with the per-bone caches.
	TArray<FLOAT> BoneWeights;
	// The base channel's sequence the owner's animation step last reported.
	FName LoggedBaseSequence;
	// Each blend record's bone chain, by record index.
	TArray<TArray<FBlendChainLink>> BlendChains;
	// One record per section, made by the first draw.
	TArray<FSkelSectionIndexBuffer> SectionIndexBuffers;
	// The pose override game code set: its mode and the flag that goes with it.
	INT PoseOverrideMode = 0;
	INT PoseOverrideFlag = 0;
	// How often the pose is brought up to date, as the NPC's behaviour asks (both rates alike today).
	FLOAT UpdateRates[2] = {0.f, 0.f};
	void SetUpdateRates(FLOAT RateA, FLOAT RateB)
	{
		UpdateRates[0] = RateA;
		UpdateRates[1] = RateB;
	}
	// The face a spoken line asks for, one request per pose-table bone, and
	// the weight it is laid over the animated pose with, fading toward
	// PoseWeightTarget at POSE_FADE_RATE a second as the frames are built.
	enum { POSE_FADE_RATE = 4 };
	TArray<FPoseRequest> PoseRequests;
	FLOAT PoseWeight = 0.f;
	FLOAT PoseWeightTarget = 0.f;
	void SetPoseFade(FLOAT From, FLOAT To)
	{
		PoseWeight = From;
		PoseWeightTarget = To;
	}
	// The frame build's step that lays the requests over the bones' local turns.
	void ApplyPoseRequests(const USkeletalMesh& SkelMesh);
	// How fast the look angles turn toward their aim and back, in radians a second.
	FLOAT LookTurnSpeed = 8.f;
	FLOAT LookReturnSpeed = 8.f;
	// The look request of this frame (LOOK_* and LIMBMARK_* bits), its limits
	// in radians, the direction to look at and the one yaw is measured from.
	DWORD LookMode = 0;
	FLOAT LookYawMin = 0.f, LookYawMax = 0.f, LookPitchMin = 0.f, LookPitchMax = 0.f;
	FVector LookTarget;
	FVector LookFacing;
	// The look angles, yaw-like first, pitch-like second, in radians; TurnHalf
	// is turned halved. The turn axes come with each pose.
	FLookPair TurnPairA, TurnPairB, TurnPairC, TurnPairD, TurnPairE;
	FLOAT TurnHalf = 0.f;
	FVector TurnAxisMain{ 1.f, 0.f, 0.f };
	FVector TurnAxisSide{ 0.f, 1.f, 0.f };
	// The timed bone blends, advanced before the channels.
	TArray<FBoneBlend> TweenRecords;
	// The world places of the mesh's bone points, and the engine frame they are of.
	TArray<FVector> CollisionPointPositions;
	SQWORD CollisionPointStamp = -1;
	// Limb IK: the records, and the last solution: the turns of the upper and
	// lower bone, the middle joint and the end's target, in mesh space like
	// the bone frames.
	TArray<FIKTarget> IKTargets;
	FLOAT IKBendAngle = 0.f;
	FVector IKUpperAxis{ 1.f, 0.f, 0.f };
	FLOAT IKLowerAngle = 0.f;
	FVector IKLowerAxis{ 1.f, 0.f, 0.f };
	FVector IKMiddlePos;
	FVector IKEndPos;
	// The ragdoll in the level's physics world, made by the physics library when the owner goes
	// limp: a body per physical bone (one counted reference each), the joints of the mesh's two
	// joint tables in order, and the body pairs whose contact it switched off.
	struct FRagdollBodyEntry
	{
		INT Bone = 0;
		KitRigidBody* Body = nullptr;
	};
	struct FRagdollPairEntry
	{
		INT BodyA = 0;
		INT BodyB = 0;
	};
	TArray<FRagdollBodyEntry> RagdollBodyList;
	TArray<KitConstraint*> RagdollConstraints;
	TArray<KitConstraint*> RagdollBodyMotors;
	TArray<FRagdollPairEntry> NoCollidePairs;
	// The pushes waiting for the ragdoll's bodies.
	TArray<FBodyImpulse> PendingBodyImpulses;
	// The offsets waiting for the ragdoll's bodies (the same shape: body part and vector).
	TArray<FBodyImpulse> PendingBodyOffsets;
	// The group each channel belongs to (-1 for none), as the character registers them.
	TArray<INT> ChannelGroups;
	// The character's per-instance weight list, one entry at least once set.
	TArray<FLOAT> InstanceWeights;

	explicit USkeletalMeshInstance(EInternal X);
	~USkeletalMeshInstance() override;

	void Serialize(FArchive& Ar) override;
	// Binds the owner: the mesh's bounds, and the owner's saved snapshot when it holds one.
	void SetActor(UObject* InActor) override;
	void SetMesh(UMesh* InMesh) override;
	USkeletalMesh* GetSkeletalMesh() { return static_cast<USkeletalMesh*>(Mesh); }

	// Animation sets.
	UBOOL LinkAnimSet(UMeshAnimation* Set);
	INT GetAnimCount() override;
	FMeshAnimSeq* GetAnimIndexed(INT Index) override;
	FMeshAnimSeq* GetChannelSequenceRecord(INT Channel) override;
	UBOOL IsSequenceInGroup(FMeshAnimSeq* Seq, FName Group);
	FMeshAnimSeq* FindSequence(FName Name);
	UMeshAnimation* FindAnimObject(FName Name);
	void UpdateAnimSetBoneMaps();

	// The pose build, at most once per engine frame.
	void GetFrame(UObject* Owner, FSceneNode* Node, FVector* Result = nullptr, INT Stride = 0, INT LodRequest = 0, DWORD TaskFlag = 0);
	void ComputeMeshToWorld();

	// The skeleton pass: mode 0 every bone but List, 1 the range of List, else every bone.
	void UpdateBoneFrames(const TArray<INT>& List, BYTE Mode);
	UBOOL SetBoneDirection(FName BoneName, DWORD Kind, const FRotator& Rotation, const FVector& Location, FLOAT Alpha);
	// The fading location and rotation controllers, one per bone name: false
	// (nothing changed) for a bone the mesh lacks, one past the 256 a
	// controller can name, or a new bone when 256 controllers exist. InRate
	// above 0 blends the weight in from Weight; otherwise it fades from it.
	UBOOL SetBoneLocation(FName BoneName, const FVector& Location, FLOAT InRate, FLOAT OutRate, FLOAT Weight);
	UBOOL SetBoneRotation(FName BoneName, const FRotator& Rotation, INT Space, FLOAT InRate, FLOAT OutRate, FLOAT Weight);
	// True unless the bone's rotation still has weight or is blending in.
	UBOOL IsBoneRotationDone(FName BoneName);
	// Holds the bone where the last pose put it, by Weight.
	UBOOL FreezeBone(FName BoneName, FLOAT Weight);
	FLOAT GetBoneDirectionWeight(FName BoneName);
	// Scale slot Slot (0 to 256) scales the named bone; a scale of 1 or no name empties it.
	UBOOL SetBoneScale(INT Slot, FLOAT Scale, FName BoneName);

	// Secondary bones.
	void SimulateSecondaryBone(INT Bone, USkeletalMesh* InMesh);
	void GatherSecondaryColliders(USkeletalMesh* InMesh);

	// Root motion.
	UBOOL GetRootBonePose(FName Sequence, FLOAT Fraction, FVector& OutLocation, FQuaternion& OutRotation);
	UBOOL GetChannelRootPose(FVector& OutLocation, FRotator& OutRotation, INT Channel);
	UBOOL GetChannelRootStartPose(FVector& OutLocation, FRotator& OutRotation, INT Channel);
	UBOOL GetChannelBonePose(INT Which, INT TrackedBone, FVector& OutLocation, FRotator& OutRotator,
		FQuaternion& OutRotation, FLOAT& OutFraction, UBOOL& OutReversed, INT Channel);
	UBOOL LockRootTrack(UBOOL bLock);

	UBOOL GetRootMotion(FVector& OutTranslation, FRotator& OutRotation, UBOOL bRecompute, UBOOL bWorldSpace);
	UBOOL GetRootOffsetSinceStart(FVector& OutTranslation, FRotator& OutRotation);

	// Mirroring and pelvis.
	// Mirrors the pose when the state changes and stores it; Partial mirrors the legs only.
	void SetMirrorState(INT State, INT Partial) override;
	INT GetMirrorState() override { return static_cast<INT>(bMirrored); }
	void ResetSlopeHistory(INT Count);
	void PushSlopeSample(FLOAT Value);
	FLOAT AverageSlope();
	void UpdatePelvisOffset(FLOAT DeltaTime);
	// The time at which the pawn code may interrupt or switch Sequence played
	// at T: T itself inside a free stretch between pause zones (or with no
	// sequence or no tags), else the time of the next tag.
	void GetTagStopTime(const FMeshAnimSeq* Sequence, FLOAT T, FLOAT& OutTime) const;
	// The blend records' fades, their activity, then the pelvis offset.
	void AdvanceBlendRecords(FLOAT DeltaTime);

	// Channels.
	UBOOL EnsureChannel(INT Channel);
	UBOOL IsValidChannel(INT Channel) const { return Channel >= 0 && Channel < Channels.Num(); }
	void CopyChannel(INT From, INT To);
	UBOOL SetBlendParams(INT Channel, FLOAT Alpha, FLOAT B, FLOAT C, FName Bone);
	UBOOL SetStartBone(INT Channel, FName Bone);
	void SetBlendAlpha(INT Channel, FLOAT Alpha);
	FLOAT GetBlendAlpha(INT Channel);
	void StepBlendAlpha(INT Channel, FLOAT Target, FLOAT Step);
	void SetChannelTween(INT Channel, FLOAT Target, FLOAT Time, UBOOL bForce);
	FLOAT GetAlphaTweenTarget(INT Channel);
	FLOAT GetAlphaTweenTime(INT Channel);
	void SetChannelSequence(INT Channel, FName Sequence);
	void SetAnimRate(INT Channel, FLOAT Rate);
	void SetAnimFrame(INT Channel, FLOAT Frame, UBOOL bManual);
	// Stores the position as it is, tween or not.
	void SetAnimFrameValue(INT Channel, FLOAT Frame);
	void SetChannelReverse(INT Channel, UBOOL bOn);
	// Stops the channel where it is (ANIMF_Frozen), or lets it go on.
	void SetChannelFlag80(INT Channel, UBOOL bOn);
	void SetChannelFlag100(INT Channel, UBOOL bOn);
	// The carried time is played at the next advance.
	void SetChannelAddCarry(INT Channel);
	FLOAT GetTweenTargetFrame(INT Channel);
	void SetTweenTargetFrame(INT Channel, FLOAT Frame);
	FLOAT GetLastFrame(INT Channel);
	// The channel's animation set, else the mesh's own.
	UMeshAnimation* GetChannelAnimSet(INT Channel);
	void SetStopFrame(INT Channel, FLOAT Frame);
	FLOAT PredictFrame(INT Channel, FLOAT Frame);
	UBOOL IsPastFrame(INT Channel, FLOAT Frame);
	FLOAT GetChannelFrameCount(INT Channel);
	FLOAT GetChannelSeqRate(INT Channel);
	UBOOL EnableChannelNotify(INT Channel, UBOOL bEnable);

	// Channel queries of the mesh instance interface.
	UBOOL IsAnimating(INT Channel) override;
	UBOOL StopAllChannels() override;
	UBOOL IsTweening(INT Channel) override;
	UBOOL IsLooping(INT Channel) override;
	UBOOL IsReversed(INT Channel) override;
	UBOOL IsAnimAtEnd(INT Channel) override;
	UBOOL StopLooping(INT Channel) override;
	FName GetChannelSequence(INT Channel) override;
	FLOAT GetChannelRate(INT Channel) override;
	FLOAT GetChannelFrame(INT Channel) override;
	FLOAT GetChannelLastFrame(INT Channel) override;
	FLOAT GetSequenceFrames(FMeshAnimSeq* Seq) override;
	FLOAT GetSequenceRate(FMeshAnimSeq* Seq) override;
	INT GetNotifyCount(FMeshAnimSeq* Seq) override;
	// A notify's time as the channel meets it: mirrored about the last key while the channel plays backwards.
	FLOAT GetNotifyTimeForChannel(const FAnimChannel& Channel, FMeshAnimSeq* Seq, INT Index);
	FLOAT GetNotifyTime(FMeshAnimSeq* Seq, INT Index) override;
	FName GetSequenceName(FMeshAnimSeq* Seq) override;
	DWORD GetSequenceFlags(FMeshAnimSeq* Seq) override;
	FName GetSequenceGroup(FMeshAnimSeq* Seq) override;
	FName GetNotifyName(FMeshAnimSeq* Seq, INT Index) override;
	const TCHAR* GetNotifyText(FMeshAnimSeq* Seq, INT Index) override;
	// The kind bytes of a sequence: kind 2 never hides the channels below.
	FLOAT GetSequenceKind(FMeshAnimSeq* Seq);
	BYTE GetSequenceKind2(FMeshAnimSeq* Seq);
	// The sequence's start events and start sounds; false (outputs untouched) without a record or an output.
	UBOOL GetSequenceStartLists(FMeshAnimSeq* Seq, const TArray<FSequenceStartEntry>** OutEvents,
		const TArray<FSequenceStartEntry>** OutSounds);
	// The compact tracks of the named sequence's motion; 0 when no linked set has it.
	INT GetSequenceTrackCount(FName Sequence);

	// What the shown animation allows: the wanted bits of the flag words of the
	// sequences the visible channels play, from the top channel down to the
	// first that hides all below it.
	DWORD GetVisibleSeqFlags(DWORD Wanted);
	DWORD GetVisibleSeqFlags600() { return GetVisibleSeqFlags(0x600); }
	DWORD GetVisibleSeqFlag2000() { return GetVisibleSeqFlags(0x2000); }
	DWORD GetVisibleSeqFlag4000() { return GetVisibleSeqFlags(0x4000); }
	// 1 for a sequence flagged 0x800, 2 for one flagged 0x1000, else 0.
	INT GetSequenceCategory(FName Sequence);

	// Starting a sequence on a channel, and the per-tick advance of every channel.
	UBOOL PlayAnim(INT Channel, FName Sequence, FLOAT Rate, FLOAT TweenTime, UBOOL bLoop, UBOOL bBackward,
		UBOOL bKeepPosition, UBOOL bForceRestart, UBOOL bNoTweenAdvance) override;
	INT UpdateAnimation(FLOAT DeltaTime) override;
	// Moves the channel to NewFrame of Sequence without playing the way there;
	// the index of the nearest notify passed, -1 for none or a refusal.
	INT SetAnimPosition(FName Sequence, FLOAT NewFrame, INT Channel, UBOOL bLoop) override;
	INT GetNotifyChannel() override { return NotifyChannel; }
	// The solver's weight steps toward its target, once per advance.
	void TickSolverWeight(FLOAT DeltaTime);
	// The bounding box and sphere around the owner's current pose, once a pose was built.
	void UpdateBounds();

	// Drawing. A skinning frame holds the rows of a bone's reference-to-pose
	// transform: a reference point p is drawn at Origin + (X.p, Y.p, Z.p).
	void ComputeSkinningFrames(USkeletalMesh* InMesh, TArray<FCoords>& Out);
	// Hands the section's bone matrices (at most 20, in bone-map order) to RI.
	INT SetSectionBoneMatrices(FRenderInterface* RI, USkeletalMesh* InMesh, INT Section, const TArray<FCoords>& Frames);
	// Draws the mesh for node N through RI in the viewer's render mode: the
	// sections one by one, each with its bone matrices. RecordFlags is the
	// actor record's flag word; LightSets, when given, are the lights the
	// record gathered; with bDefer only the first-draw records are made.
	void Render(FSceneNode* N, FRenderInterface* RI, INT ViewerMode, DWORD& RecordFlags, const FPrimitiveLightInfo* LightSets,
		UBOOL bDefer) override;
	// The actor's own skin for the entry when it has one, else the mesh's material.
	UMaterial* GetMaterial(INT Index, UObject* InActor) override;
	// The material a section draws with; a two-sided section's callback stops culling.
	UMaterial* SectionMaterial(USkeletalMesh* InMesh, const FSkinSection& Section, struct FMaterialPassCallback& Callback);
	// Up to Count points of the reference skin, posed and placed in the world.
	INT GetSkinnedPoints(UObject* Owner, FVector* Result, INT Stride, INT Count) override;

	// The interface's pose build is the once-per-frame GetFrame.
	void BuildPose(UObject* Owner, FSceneNode* Node, FVector* Result, INT Stride, INT LodRequest, DWORD TaskFlag) override
	{
		GetFrame(Owner, Node, Result, Stride, LodRequest, TaskFlag);
	}
	void BuildFrame(UObject* Owner, FSceneNode* Node, INT LodRequest) override;
	// Scale, mesh rotation, the owner's turn and place (its pivot lifted by the
	// step damping unless bNoPivot), less the mesh origin.
	FMatrix GetMeshToWorldMatrix(UBOOL bNoPivot) override;
	// The mesh's scale, and its scaled bounding radius.
	void SetMeshScale(FLOAT X, FLOAT Y, FLOAT Z) override;
	// The mesh's bounds from its reference points, widened for the poses it takes.
	void ComputeMeshBounds() override;

	// States this frame's look: Mode's LOOK_* and LIMBMARK_* bits, the
	// direction to look at and the facing yaw is measured from, and the
	// limits in degrees; marks the bones the special-bone pass turns.
	void SetLookTarget(INT Mode, const FVector& Target, const FVector& Facing, FLOAT YawMin, FLOAT YawMax, FLOAT PitchMin, FLOAT PitchMax);
	// Moves the look angles toward this frame's request, or back to zero,
	// at their speeds; then the request is spent.
	void UpdateLook();
	void DecayLookAngle(FLOAT& Value);
	void DecayLookPair(FLOAT& A, FLOAT& B);
	void AimLookPitch(FLOAT Factor, FLOAT& Value);
	void AimLookPair(FLOAT Factor, FLOAT& Yaw, FLOAT& Pitch);
	// The side look: TurnPairC leans toward the side of the target.
	void LeanToSide();
	// Turns the bone's axes in the working frames about Axis by Angle radians,
	// clockwise seen along the axis (the frame taken transposed): a turn by
	// minus a limb solution's angle swings the limb by it.
	void TurnBoneAbout(INT Bone, const FVector& Axis, FLOAT Angle);
	void TurnBone(INT Bone, FLOAT Angle) { TurnBoneAbout(Bone, TurnAxisMain, Angle); }
	void TurnBoneTwice(INT Bone, FLOAT AngleMain, FLOAT AngleUp);
	void TurnBoneSide(INT Bone, FLOAT AngleSide, FLOAT AngleCross);

	void SetLookSpeeds(FLOAT TurnSpeed, FLOAT ReturnSpeed)
	{
		LookTurnSpeed = TurnSpeed;
		LookReturnSpeed = ReturnSpeed;
	}
	// Timed bone blends by key. A new key, or Restart, starts from no turn and
	// no offset (true); otherwise the blend goes on from where it is (false).
	UBOOL SetBoneBlend(FName Key, const FRotator& RotTarget, const FVector& OffsetTarget, FLOAT Duration, FLOAT TTarget, UBOOL bRestart);
	void TickBoneBlends(FLOAT DeltaTime);
	// Turns and moves Coords by the key's blend; unchanged without one.
	void ApplyBoneBlend(FName Key, FCoords& Coords);

	// Sockets (attachment points): a bone or alias of the mesh, its bone's last
	// built frame and the alias's offset turned and moved by the alias's timed
	// blend (the unit frame for a plain bone); false when neither has the
	// name, or the alias's bone is not in the skeleton or the pose.
	UBOOL GetSocketFrame(FName Socket, FCoords& OutBoneFrame, FCoords& OutOffset);
	// The socket's world frame, from a pose rebuilt when there is none or
	// bForce finds it stale; the unit frame for an unknown socket.
	FCoords GetAttachPointCoords(FName Name, UBOOL bForce);
	// The world frame of something held at the socket: the socket's frame
	// moved by RelLocation along its own axes and turned by RelRotation;
	// false (Out untouched) for an unknown socket.
	UBOOL ComputeAttachedFrame(FName Socket, const FVector& RelLocation, const FRotator& RelRotation, FCoords& Out);
	// Drops the first timed bone blend of the key.
	void RemoveBoneBlend(FName Key);
	// The pushes are dropped; their storage stays for the next ones.
	void ClearPendingBodyImpulses() { PendingBodyImpulses.Reset(); }
	// Hits and kicks wait here for the ragdoll's next step (engine units), unless the owner
	// is a ragdoll of a level whose physics settings refuse them.
	void QueueRagdollImpulse(BYTE Body, const FVector& Impulse);
	void QueueRagdollPush(BYTE Body, const FVector& Push);
	// Moves Carried to the socket's world place; false when the socket is unknown.
	UBOOL PlaceAtSocket(FSocketCarried& Carried, FName Socket, UBOOL bHold);
	// Moves Carried along the tracked bone of its channel from its start socket
	// to its end socket, and keeps it at the end socket once the channel ends.
	UBOOL UpdateSocketTransfer(FSocketCarried& Carried);

	// The pose override: a change of mode makes the next draw build the pose again.
	void SetPoseOverride(INT Mode, INT Flag) override;
	INT GetPoseOverride() override { return PoseOverrideMode; }

	// The steps of the advance that belong to the game's characters: before the
	// channels of a character; after them, whoever owns the instance; each
	// blend record before its fades; and after the records' pelvis update. A
	// character's instance fills in those it needs; here they change nothing
	// but the solver's weight.
	virtual void CharacterPreStep(FLOAT DeltaTime) { (void)DeltaTime; }
	virtual void PostAdvanceStep(FLOAT DeltaTime) { TickSolverWeight(DeltaTime); }
	virtual void ActivateBlendRecord(INT Record, FLOAT DeltaTime) { (void)Record; (void)DeltaTime; }
	virtual void FinishBlendRecord(FLOAT DeltaTime) { (void)DeltaTime; }

	// The hand-over of controllers and animation sets through the owner.
	void ParkAnimationState() override;
	void RestoreAnimationState() override;
	// Adds the named bone (aliases first) to the chain of blend record Record;
	// the previous link's length becomes the new bone's distance from its parent.
	UBOOL AddChainBone(INT Record, FName BoneName);

	// Bone queries. FindBone resolves an alias first and gives -1 for None.
	// The frame queries answer from the last built pose, rebuilt for the
	// owner when there is none yet, or when bForce asks and the pose is of an
	// earlier engine frame; a bad index gives the unit frame, the zero
	// vector or the zero rotator.
	INT FindBone(FName Name);
	FCoords GetBoneMeshCoords(INT Bone, UBOOL bForce);
	FVector GetBoneLocation(INT Bone, UBOOL bForce);
	// The bone's world frame with unit axes, the pivot included.
	FCoords GetBoneCoords(INT Bone, UBOOL bForce);
	// The bone's world rotation, from a pose of this engine frame.
	FRotator GetBoneRotation(INT Bone);
	FRotator GetBoneRotationByName(FName Name);
	void SavePrevMeshToWorld() { PrevMeshToWorld = MeshToWorld; }
	// The root bone keeps its place in the world while the owner's frame
	// changes under it: its local pose is made again against where the owner
	// stands now (scale and mesh origin aside), from the last pose's frame.
	void RebaseRootToActor();
	// Every bone's weight back to 1, the weights made first when there are none.
	void ResetBoneWeights();
	static void MirrorYaw(FLOAT& Value, FRotator& Rot)
	{
		Value = -Value;
		Rot.Yaw = appWrapNeg(Rot.Yaw);
	}

	// The per-bone pass's adjustment of a marked bone: the look turns of the
	// turn bones, and the limb IK of a pawn's feet, hand and hips at their end bones.
	void ApplySpecialBoneAdjustments(INT PassBone);

	// Limb IK. A new record is disabled with weight 0; -1 once the instance holds the most it keeps.
	INT AddIKTarget();
	// The turns that bring the record's limb to its target in this pose; zero
	// turns for an inactive record, a chain of fewer than three bones or one
	// outside the pose, or a target inside the limb's inner reach.
	void SolveLimbIK(FIKTarget& Target, INT Mode);
	// The record's chain: the end bone, its parent and the parent's parent,
	// each link as long as the reference pose's bone below it; nothing for a
	// bone the mesh lacks or one too near the root for a limb.
	UBOOL SetIKTargetChain(FIKTarget& Target, FName EndBone);
	// Once per advance: every record's pending switch, then its fades.
	void TickLimbIk(FLOAT DeltaTime);
	// Both feet are solved and their placements differ in height by more than 2.
	UBOOL FeetHeightsDiffer();
	// The end of the IK tick: a pawn whose hand and hips records are gone, or
	// whose shown animation no longer holds the hand and whose two records
	// are inactive, stops driving those limbs.
	void CheckHandIKRelease(FLOAT DeltaTime);

	// The character solver's pose over the animated one: fades in from none,
	// or out from full; the share each of the mesh's twelve solver bones takes.
	void StartSolverFadeIn()
	{
		SolverWeight = 0.f;
		SolverWeightTarget = 1.f;
	}
	void StartSolverFadeOut()
	{
		SolverWeight = 1.f;
		SolverWeightTarget = 0.f;
	}
	FLOAT GetSolverBoneWeight(INT Bone);
	// Moves both displacement sums of the character glue; nothing without one.
	void AddMeshDisplacement(const FVector& Delta);

	// The IK character of the mesh's skeleton.
	void DefineIkCharacter(FIkCharacter* Character, const TArray<FSkelBone>& Bones);

private:
	void LinkDefaultAnimation();
	void SetChannelFlag(INT Channel, DWORD Flag, UBOOL bOn);
	// Hands the owner the started sequence's start events, or else its start sounds.
	void RunStartHooks(const FMeshAnimSeq& Seq, FName Sequence);
	void AdvanceChannel(INT Channel, FLOAT DeltaTime);
	// The mesh-to-world frame with the owner's pivot at Pivot.
	FCoords MeshToWorldFrame(const FVector& Pivot);
	// A character's steps after its channels: blend records or the pelvis's return, and its timed blend.
	void AdvanceCharacter(FLOAT DeltaTime);
	void CarryUnplayedTime(INT Channel, INT Passes, FLOAT Remaining, FLOAT DeltaTime);
	UBOOL NotifiesAllowed(INT Channel);
	void FireNotify(INT Channel, UAnimNotify* Notify);
	void SendAnimEnd(INT Channel);
	// Where channel 0's root bone track puts the root now.
	UBOOL RootTrackPosition(FVector& OutPosition);
	UBOOL ChannelRootPose(INT Channel, UBOOL bStart, FVector& OutLocation, FRotator& OutRotation);
	void ReleaseIk();
	void RunIk(USkeletalMesh* SkelMesh);
	FBoneFadeController* FindOrAddFadeController(FName BoneName);
	// Builds the pose for the owner when Stale says so and there is an owner.
	void RefreshPose(UBOOL bStale);
	UBOOL PoseOlderThanFrame() const;
};

// While it lives, an instance asked about its pose outside its actor's tick
// and draw reads the actor's placement, so that it answers where the actor
// stands rather than at the world's origin. An instance already lent an
// owner keeps it. The second form lends the placement given, for callers that
// hold the actor themselves.
class FOwnerLoan
{
public:
	explicit FOwnerLoan(USkeletalMeshInstance* InInstance);
	FOwnerLoan(USkeletalMeshInstance* InInstance, const FAnimOwner& Placement);
	~FOwnerLoan();
	FOwnerLoan(const FOwnerLoan&) = delete;
	FOwnerLoan& operator=(const FOwnerLoan&) = delete;

private:
	USkeletalMeshInstance* Instance = nullptr;
	FAnimOwner Owner;
};
