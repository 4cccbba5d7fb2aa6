// The skeletal mesh: reference skeleton, skin, sections, ragdoll tables, bone
// aliases, secondary bones, poses and morphs, with its stored form. A loaded
// mesh has been checked: every index it holds points inside its own arrays.
#pragma once

#include "engine/Mesh/LodMesh.h"
#include "engine/Mesh/SkeletalMeshRecords.h"
#include "engine/Mesh/BoneKinds.h"
#include "engine/Mesh/BoneFrames.h"
#include "engine/Mesh/EmotionAnimTable.h"

class UMeshAnimation;

// What a mesh is built from by the tools: points with up to four weighted
// bones, wedges (a point with texture coordinates) and faces of three wedges.
struct FSkinBuildPoint
{
	FVector Position;
	INT Bones[4] = { 0, 0, 0, 0 };
	FLOAT Weights[4] = { 0.f, 0.f, 0.f, 0.f };
};
struct FSkinBuildWedge
{
	INT Point = 0;
	FLOAT U = 0.f, V = 0.f;
};
struct FSkinBuildFace
{
	INT Wedges[3] = { 0, 0, 0 };
	INT Material = 0;
};

// The skeletal instance's class; the animation layer, which holds the
// instance, defines it.
UClass* appSkeletalMeshInstanceClass();

class USkeletalMesh : public ULodMesh
{
	DECLARE_BASE_CLASS(USkeletalMesh, ULodMesh, 0x40, Engine)

	enum
	{
		SKELETAL_MESH_VERSION = 4,
		// The same form followed by the emotion animation table; written only for a mesh that has one.
		SKELETAL_MESH_EMOTION_VERSION = 5,
		// Bones are addressed by bytes in controllers, bone maps and flags.
		MAX_BONES = 256,
	};

	TArray<FVector> RefPoints;
	TArray<FVector> PointNormals;
	TArray<FVector> PointTangents;
	TArray<FVector> PointBinormals;
	TArray<FSkelBone> Bones;
	TArray<INT> LeftArmChain;
	TArray<INT> RightArmChain;
	TArray<INT> ArmChains;
	FSkelMorphData* MorphData;
	INT SkinWord;
	TArray<FSkinSection> Sections;
	FSkinVertexStream SkinStream;
	FSkinIndexBuffer SkinIndices;
	INT bSectionsStripped;
	TArray<FInfluenceGroup> InfluenceGroups;
	TArray<FPackedInfluence> PackedInfluences;
	TArray<FVertexInfluence> VertexInfluences;
	UMeshAnimation* DefaultAnimation;
	// The animations an NPC of this mesh shows its emotions with (emotion ids 0..27).
	FEmotionAnimTable EmotionAnims;
	INT BoneKindIndex[BONE_KIND_COUNT];
	// The bones the look controller and limb IK turn, -1 for none: the turn
	// bones of the look angles, two bones the special-bone pass never
	// adjusts, and the limbs (upper, middle, lower and end of a leg; upper,
	// lower and end of the hand and the hips).
	INT TurnBoneA = -1, TurnBoneB = -1, TurnBoneC = -1, TurnBoneD = -1;
	INT FixedBoneA = -1, FixedBoneB = -1;
	INT FootChainA[4] = { -1, -1, -1, -1 };
	INT FootChainB[4] = { -1, -1, -1, -1 };
	INT HandChain[3] = { -1, -1, -1 };
	INT HipsChain[3] = { -1, -1, -1 };
	TArray<FBonePoint> BonePoints;
	TArray<FCollisionCapsule> CollisionCapsules;
	TArray<FCollisionSphere> CollisionSpheres;
	TArray<FRagdollBody> RagdollBodies;
	TArray<FRagdollJointA> RagdollJointsA;
	TArray<FRagdollJointB> RagdollJointsB;
	TArray<FRagdollPair> RagdollPairs;
	TArray<FBoneCopy> BoneCopies;
	FBonePoseTable PoseTable;
	TArray<FSecondaryBone> SecondaryBones;
	TArray<TArray<FSectionExtra>> SectionExtras;
	TArray<FCoords> InvRefFrames;
	TArray<FExtraWordRecord> ExtraWords;
	TArray<FName> BoneAliasNames;
	TArray<FName> BoneAliasTargets;
	TArray<FCoords> AliasFrames;
	FLOAT MeshStampA;
	INT MeshStampB;
	INT MeshStampC;

	explicit USkeletalMesh(EInternal X);
	~USkeletalMesh() override;

	void Serialize(FArchive& Ar) override;
	UClass* MeshGetInstanceClass() override;
	// Traces that ask for bones meet the capsules and spheres hung on the
	// owner's posed skeleton and report the bone; others, and a mesh without
	// such shapes, meet the primitive's box.
	UBOOL LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent,
		DWORD TraceFlags) override;
	// The mesh's box, or a character's own pose box, grown by the static
	// meshes the owner carries at its bones.
	FBox GetRenderBoundingBox(const AActor* Owner) override;
	// A character's own pose sphere; else the mesh's sphere grown to hold
	// the static meshes the owner carries at its bones.
	FSphere GetRenderBoundingSphere(const AActor* Owner) override;
	// A character's own pose box, else the mesh's, carried into the world.
	FBox GetCollisionBoundingBox(const AActor* Owner) const override;
	// Places the bone points of Instance's pose in the world, once an engine frame.
	void UpdateCollisionPoints(class USkeletalMeshInstance* Instance);

	// The bone of a name, aliases first; -1 when absent.
	INT FindBone(FName BoneName) const;
	// Appends every bone below Bone (not Bone itself) to List, parents first.
	void CollectBoneSubtree(INT Bone, TArray<INT>& List) const;
	// Bone kinds and arm chains from the bone names, and the bones the look
	// and limb IK turn for a skeleton of the shared naming: head, neck and
	// upper spine for the look, each leg from thigh to toe, the right arm
	// from upper arm to hand. A limb whose bones are not all there keeps its marks.
	void RebuildBoneKinds();
	// The inverse reference-pose frame of every bone, computed once.
	void EnsureInvRefFrames();
	// Each section's triangle list becomes a strip where that is shorter;
	// the sections are packed from index 0.
	void StripSections();
	// Forms before the shared stream: the sections' own vertices become the
	// stream, and the faces of the face list its indices. A fault, or none.
	const TCHAR* JoinSectionVertices(const TArray<TArray<FSkinVertex>>& SectionVertices);
	// Forms that store no vertices: the per-point influences from the packed
	// groups, then one vertex per wedge of each section with its tangent frame,
	// bone slots and weights. A fault, or none.
	const TCHAR* RebuildSectionVertices(TArray<TArray<FSkinVertex>>& SectionVertices);
	const TCHAR* RebuildInfluences();
	// The section vertices of the wedges, faces and per-point influences. A fault, or none.
	const TCHAR* BuildWedgeVertices(TArray<TArray<FSkinVertex>>& SectionVertices);
	// The whole skin from points, wedges and faces over the mesh's bones:
	// sections per material, each split so that it uses at most 20 bones, and
	// the stream and indices they draw from. A fault, or none.
	const TCHAR* BuildSkin(const TArray<FSkinBuildPoint>& Points, const TArray<FSkinBuildWedge>& InWedges, const TArray<FSkinBuildFace>& InFaces);
	// Per-point normals (into Normals, left alone when not empty), tangents and
	// binormals from the faces, smoothed over coincident points.
	void BuildTangentFrames(TArray<FVector>& Normals);
	// The section's bone slots, most used bone first, from its first VertexCount wedges.
	void BuildSectionBoneMap(INT SectionIndex, INT VertexCount);
	// Fills the section's vertices from their wedges' points, up to the first
	// point at or past PointLimit (when not negative).
	void BuildSectionVertices(INT PointLimit, INT SectionIndex, TArray<FSkinVertex>& Vertices);
	// Vertex bone slots past their section's bone map become slot 0.
	void ClampVertexBoneSlots();
	// Why the mesh's indices do not hold together, or none when they do.
	const TCHAR* FindFault() const;

	// The engine setting that strips sections at load: 1 strips meshes not yet
	// stripped, bit 1 strips every mesh. Off by default.
	static INT StripSwitch;
};
