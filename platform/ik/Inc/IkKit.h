// The full-body IK kit: solver nodes of a character definition, their current
// transforms in a character state, one effector set shared by the characters,
// and a deterministic solver. Transforms are 4x4 float matrices whose upper
// 3x3 holds the three axes as columns and whose row 3 holds the translation,
// in the kit's Y-up space.
// Every kit object is made and freed through the caller's two callbacks.
#pragma once

#include <cstddef>

struct IkMatrix
{
	float M[4][4];
};

typedef void* (*IkAllocFn)(size_t Size);
typedef void (*IkFreeFn)(void* Block);

struct IkDefinition;
struct IkState;
struct IkEffectorSet;

enum
{
	IK_MAX_NODES = 171,
	IK_MAX_NODE_LIST = 170,
	IK_EFFECTOR_COUNT = 44,
};

// Effector ids the solver drives; the other ids of 0..43 are kept and ignored.
enum EIkEffector
{
	IKE_Hips = 0,
	IKE_LeftAnkle = 1,
	IKE_RightAnkle = 2,
	IKE_LeftWrist = 3,
	IKE_RightWrist = 4,
	IKE_ChestEnd = 10,
	IKE_LeftFoot = 11,
	IKE_RightFoot = 12,
	IKE_Head = 15,
	IKE_LeftHip = 16,
	IKE_RightHip = 17,
};

// Solver nodes the effectors act on.
enum EIkNode
{
	IKN_Hips = 0,
	IKN_LeftUpLeg = 1, IKN_LeftLeg = 2, IKN_LeftFoot = 3, IKN_LeftToe = 4,
	IKN_RightUpLeg = 5, IKN_RightLeg = 6, IKN_RightFoot = 7, IKN_RightToe = 8,
	IKN_Spine = 9,
	IKN_LeftArm = 12, IKN_LeftForeArm = 13, IKN_LeftHand = 14,
	IKN_RightArm = 16, IKN_RightForeArm = 17, IKN_RightHand = 18,
	IKN_Head = 20,
	IKN_Chest = 29,
};

// Definitions: the node list (up to 170 ids below IK_MAX_NODES; others are
// dropped), then a reference transform per node, then finalising.
IkDefinition* IkCreateDefinition(const int* NodeIds, int Count, IkAllocFn Alloc);
void IkDestroyDefinition(IkDefinition* Definition, IkFreeFn Free);
bool IkDefinitionHasNode(const IkDefinition* Definition, int Node);
void IkSetReferenceTransform(IkDefinition* Definition, int Node, const IkMatrix& M);
void IkFinalizeDefinition(IkDefinition* Definition);

// States: the current transform of each node of a definition.
IkState* IkCreateState(const IkDefinition* Definition, IkAllocFn Alloc);
void IkDestroyState(IkState* State, IkFreeFn Free);
void IkSetNodeState(IkState* State, int Node, const IkMatrix& M);
void IkGetNodeState(const IkState* State, int Node, IkMatrix& Out);

// Effector sets. Reach and pull are clamped to 0..1.
IkEffectorSet* IkCreateEffectorSet(IkAllocFn Alloc);
void IkDestroyEffectorSet(IkEffectorSet* Set, IkFreeFn Free);
void IkSetTranslationReach(IkEffectorSet* Set, int Id, float Value);
void IkSetRotationReach(IkEffectorSet* Set, int Id, float Value);
void IkSetPull(IkEffectorSet* Set, int Id, float Value);
float IkGetTranslationReach(const IkEffectorSet* Set, int Id);
float IkGetRotationReach(const IkEffectorSet* Set, int Id);
float IkGetPull(const IkEffectorSet* Set, int Id);
// Each effector's matrix becomes the current transform of the node it drives.
void IkInitEffectorSet(IkEffectorSet* Set, const IkDefinition* Definition, const IkState* State);
void IkGetEffectorMatrix(const IkEffectorSet* Set, int Id, IkMatrix& Out);
void IkSetEffectorTarget(IkEffectorSet* Set, int Id, const IkMatrix& M);
void IkSetSolveOptions(IkEffectorSet* Set, unsigned Options);
unsigned IkGetSolveOptions(const IkEffectorSet* Set);

// Moves the nodes of State toward the effector targets: hips first, then the
// four limbs (two-bone, a target out of reach straightens the limb toward it),
// then the rotation-only effectors. Reach 0 leaves a node as it was.
void IkSolve(const IkDefinition* Definition, IkState* State, const IkEffectorSet* Set);

// The two-bone step on its own: joint positions A (root), B (middle), C (end),
// a target and a pole-side hint for the bend when the limb is straight.
// Writes the new middle and end positions; returns false when the target was
// out of reach (the limb is then straight, pointing at it).
bool IkSolveTwoBone(const float A[3], const float B[3], const float C[3], const float Target[3],
	const float BendHint[3], float OutB[3], float OutC[3]);

// The turns that bend one limb (root, middle, end joint) so that its end
// reaches Target: the upper bone turns by UpperAngle about UpperAxis, the
// lower bone by LowerAngle about LowerAxis (right-handed turns), and the
// middle joint comes to Middle. The joint bends to the side it bends to in
// the given pose; a straight limb keeps the plane it lies in when the target
// lies almost along the upper bone. Without a solution (a target on the root,
// an upper bone of no length) both angles are 0 and both axes (1, 0, 0).
struct IkLimbTurns
{
	float UpperAxis[3];
	float UpperAngle;
	float LowerAxis[3];
	float LowerAngle;
	float Middle[3];
};
void IkSolveLimbTurns(const float Root[3], const float Middle[3], const float End[3], const float Target[3],
	float UpperLength, float LowerLength, IkLimbTurns& Out);
