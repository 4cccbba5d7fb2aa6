// The engine's glue around the full-body IK kit: one process-wide character
// manager with the shared effector set, one IK character per skeletal
// instance bound to its skeleton, the request block the pose build fills,
// and the per-frame feed, requests, solve and read-back.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Coords.h"

struct IkDefinition;
struct IkState;
struct IkEffectorSet;
struct FSkelBone;

// Engine effector kinds 1..11.
enum EIkEffectorKind
{
	IKK_Hips = 1, IKK_LeftHip = 2, IKK_RightHip = 3, IKK_ChestEnd = 4, IKK_Head = 5,
	IKK_LeftWrist = 6, IKK_RightWrist = 7, IKK_LeftAnkle = 8, IKK_RightAnkle = 9,
	IKK_LeftFoot = 10, IKK_RightFoot = 11,
};
// The kit's effector id of a kind, -1 outside 1..11.
INT appIkEffectorId(INT Kind);

// Bones of the game's character skeleton that the foot requests read.
enum
{
	IK_BONE_LEFT_ANKLE = 52, IK_BONE_LEFT_FOOT = 53, IK_BONE_RIGHT_ANKLE = 57, IK_BONE_RIGHT_FOOT = 58,
};

struct FIkBoneLink
{
	SWORD Parent = -1;
	SWORD NodeId = -1;
};
struct FIkRelativeFrame
{
	BYTE KeepFlag = 0;
	FCoords Frame;
};

class FIkCharacter
{
public:
	TArray<FIkBoneLink> BoneLinks;
	INT RefCount = 0;
	TArray<FIkRelativeFrame> RelativeFrames;
	IkState* State = nullptr;
	IkDefinition* Definition = nullptr;

	virtual ~FIkCharacter();
};

struct FIkCharacterInstance
{
	BYTE bNeedsBegin = 1;
	BYTE bDirty = 1;
	BYTE bPoseFed = 0;
	BYTE bSolved = 1;
	FIkCharacter* Character = nullptr;
	// What script moved the mesh by, summed twice: once for the solver's
	// feed and once for the root's own correction.
	FVector Displacement[2];
};

// The request block the pose build fills each frame.
struct FIkInput
{
	FLOAT LeftHipWeight = 0.f, RightHipWeight = 0.f, HipsWeight = 0.f;
	FLOAT ChestWeight = 0.f, HeadWeight = 0.f;
	FLOAT HipsRoll = 0.f, LeftHipRoll = 0.f, RightHipRoll = 0.f;
	FCoords LeftFootTarget, RightFootTarget;
	FLOAT LeftAnkleWeight = 0.f, RightAnkleWeight = 0.f, LeftFootWeight = 0.f, RightFootWeight = 0.f;
	FLOAT LeftAnkleOffsetWeight = 0.f, RightAnkleOffsetWeight = 0.f, LeftFootOffsetWeight = 0.f, RightFootOffsetWeight = 0.f;
	DWORD Further[26] = {};
	FVector LeftAnkleOffset, RightAnkleOffset, LeftFootOffset, RightFootOffset;
};
static_assert(sizeof(FIkInput) == 312, "the IK input block is 312 bytes");

class FIkCharacterManager
{
public:
	IkEffectorSet* EffectorSet = nullptr;
	FLOAT AxisSwap[4][4] = {};
	FLOAT AxisSwapT[4][4] = {};
	BYTE bStarted = 0;
	INT CharacterCount = 0;
	INT InstanceCount = 0;

	UBOOL IsIkStarted() const { return bStarted; }
	void StartIk();
	FIkCharacter* CreateIkCharacter();
	FIkCharacterInstance* CreateIkCharacterInstance(FIkCharacter* Character);
	void ReleaseIkCharacter(FIkCharacter* Character);
	void ReleaseIkCharacterInstance(FIkCharacterInstance* Instance);

	// Instance requests of one frame.
	void FeedIkPose(FIkCharacterInstance* Instance, const TArray<FCoords>& Frames);
	void SetIkRotationReach(FIkCharacterInstance* Instance, INT Kind, FLOAT Weight);
	// Mode 0 absolute, 1 relative to the effector (rotation after, translation added), 2 rotation before.
	void SetIkTarget(FIkCharacterInstance* Instance, INT Kind, INT Mode, const FCoords& Target,
		UBOOL bRotation, FLOAT RotationReach, UBOOL bTranslation, FLOAT TranslationReach);
	void ApplyIkInput(FIkCharacterInstance* Instance, const FIkInput& Input, const TArray<FCoords>& Frames);
	void SolveIkPose(FIkCharacterInstance* Instance, TArray<FCoords>& Frames, UBOOL bSolve);

private:
	void Begin(FIkCharacterInstance* Instance);
	void ShutDownWhenIdle();
};

// The one manager, made on first use.
FIkCharacterManager* GetIkCharacterManager();
// Whether the manager exists now (without making it).
UBOOL appIkManagerExists();
// Set by the engine object's lifetime: the manager shuts down when the last
// character goes while no engine object exists.
void appSetIkEngineAlive(UBOOL bAlive);

// Binds a character (its node ids already chosen) to a skeleton with its
// mesh-space reference frames.
void BindIkCharacter(FIkCharacter* Character, const TArray<FSkelBone>& Bones, const TArray<FCoords>& RefFrames);

// Engine frame <-> kit matrix, exchanging the Y and Z axes.
void appFrameToIkMatrix(const FCoords& Frame, FLOAT Out[4][4]);
FCoords appIkMatrixToFrame(const FLOAT M[4][4]);
