// The fixed records of a skeletal mesh: skeleton, skin vertices, sections,
// influences, bone points and collision shapes, ragdoll tables, secondary
// bones, poses and morphs. Each stored record travels field by field.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Names.h"
#include "core/Base/Strings.h"
#include "core/Math/Coords.h"
#include "core/Math/Quaternion.h"
#include "engine/Render/DeviceResource.h"

class FArchive;

struct FSkelBone
{
	FName Name;
	DWORD Flags = 0;
	FQuaternion Orientation{ 0.f, 0.f, 0.f, 1.f };
	FVector Position;
	FLOAT ExtraFloats[4] = { 0.f, 0.f, 0.f, 0.f };
	INT ParentIndex = 0;
	INT ExtraWord = 0;
	friend FArchive& operator<<(FArchive& Ar, FSkelBone& B);
};

// The vertex of the mesh's render stream, handed to the device as it lies in memory.
struct FSkinVertex
{
	FVector Position;
	// Texture coordinates x 2048, clamped to 16 bits.
	SWORD U = 0, V = 0;
	DWORD PackedTangent = 0;
	DWORD PackedBinormal = 0;
	// Components as c x 127.5 + 128: X in bits 16-23, Y in 8-15, Z in 0-7.
	DWORD PackedNormal = 0;
	BYTE BoneSlots[4] = { 0, 0, 0, 0 };
	BYTE BoneWeights[4] = { 0, 0, 0, 0 };
	friend FArchive& operator<<(FArchive& Ar, FSkinVertex& V);
};
static_assert(sizeof(FSkinVertex) == 36, "the skin vertex is a 36-byte device stream element");

// Mesh bone to the section's bone slot.
struct FSectionBoneMapping
{
	BYTE Bone = 0;
	BYTE Slot = 0;
};

struct FSkinSection
{
	// A section draws at most this many bones (one matrix each).
	enum { MAX_SECTION_BONES = 20 };

	_WORD MaterialIndex = 0;
	_WORD FirstIndex = 0;
	_WORD MinWedge = 0, MaxWedge = 0;
	_WORD Words[3] = { 0, 0, 0 };
	_WORD FirstFace = 0;
	_WORD FaceCount = 0;
	_WORD PrimitiveCount = 0;
	INT bStrip = 0;
	TArray<FSectionBoneMapping> BoneMap;

	// The section's slot of a mesh bone, -1 when the section does not use it.
	INT FindBoneSlot(INT Bone) const;
	// Indices the section draws from FirstIndex.
	INT IndexCount() const { return PrimitiveCount == 0 ? 0 : bStrip ? PrimitiveCount + 2 : PrimitiveCount * 3; }
};

struct FInfluenceGroup
{
	TArray<_WORD> Vertices;
	INT FirstEntry = 0;
	friend FArchive& operator<<(FArchive& Ar, FInfluenceGroup& G);
};

struct FPackedInfluence
{
	_WORD Weight = 0;
	_WORD Bone = 0;
	friend FArchive& operator<<(FArchive& Ar, FPackedInfluence& P) { return Ar << P.Weight << P.Bone; }
};

struct FVertexInfluence
{
	INT Bones[4] = { 0, 0, 0, 0 };
	DWORD Slots[4] = { 0, 0, 0, 0 };
	FLOAT Weights[4] = { 0.f, 0.f, 0.f, 0.f };
};

struct FBonePoint
{
	INT Bone = 0;
	FVector Offset;
	friend FArchive& operator<<(FArchive& Ar, FBonePoint& P);
};
static_assert(sizeof(FBonePoint) == 16, "bone point record");

struct FCollisionCapsule
{
	INT PointA = 0, PointB = 0;
	FLOAT Radius = 0.f;
	INT HitItem = 0;
	INT Priority = 0;
	friend FArchive& operator<<(FArchive& Ar, FCollisionCapsule& C);
};
static_assert(sizeof(FCollisionCapsule) == 20, "collision capsule record");

struct FCollisionSphere
{
	INT Point = 0;
	FLOAT Radius = 0.f;
	INT HitItem = 0;
	INT Priority = 0;
	friend FArchive& operator<<(FArchive& Ar, FCollisionSphere& S);
};
static_assert(sizeof(FCollisionSphere) == 16, "collision sphere record");

// Records of N 32-bit words stored in memory order; word 0 of the body and
// the secondary bone is a bone index.
template <INT N> struct TWordRecord
{
	DWORD Words[N] = {};
	friend FArchive& operator<<(FArchive& Ar, TWordRecord& R)
	{
		for (DWORD& W : R.Words) Ar << W;
		return Ar;
	}
};
typedef TWordRecord<7> FRagdollBody;
typedef TWordRecord<30> FRagdollJointA;
typedef TWordRecord<34> FRagdollJointB;
typedef TWordRecord<2> FRagdollPair;
typedef TWordRecord<4> FSectionExtra;
static_assert(sizeof(FRagdollBody) == 28 && sizeof(FRagdollJointA) == 120 && sizeof(FRagdollJointB) == 136, "ragdoll records");

struct FBoneCopy
{
	INT Bone = 0;
	INT SourceBone = 0;
	friend FArchive& operator<<(FArchive& Ar, FBoneCopy& C) { return Ar << C.Bone << C.SourceBone; }
};

struct FSecondaryBone
{
	INT Bone = 0;
	FLOAT Radius = 0.f;
	FLOAT StepWeight = 0.f;
	FLOAT Stiffness = 0.f;
	FVector LocalMin;
	FVector LocalMax;
	UBOOL bCollideSkeletons = 0;
	UBOOL bCollide = 0;
	FLOAT Wobble = 0.f;
	FLOAT WobbleRate = 0.f;
	UBOOL bNoAlign = 0;
	UBOOL bFixed = 0;
	FLOAT SlipDistance = 0.f;
	FLOAT MaxSpeed = 0.f;
	FLOAT HitWobble = 0.f;
};
static_assert(sizeof(FSecondaryBone) == 76, "secondary bone record of nineteen words");

struct FSecondaryBoneState
{
	FVector RestTip;
	FVector RestParent;
	FLOAT Length = 0.f;
	FLOAT ExtraWobble = 0.f;
	FVector Tip;
	FVector LastTip;
	FVector WindPhase;
	UBOOL bInitialized = 0;
};
static_assert(sizeof(FSecondaryBoneState) == 72, "secondary bone state of eighteen words");

struct FExtraWordRecord
{
	_WORD Words[8] = {};
	friend FArchive& operator<<(FArchive& Ar, FExtraWordRecord& R)
	{
		for (_WORD& W : R.Words) Ar << W;
		return Ar;
	}
};
static_assert(sizeof(FExtraWordRecord) == 16, "extra word record");

struct FBonePosition
{
	FQuaternion Orientation;
	FVector Position;
};
static_assert(sizeof(FBonePosition) == 28, "pose bone record of seven floats");

// The face poses of a mesh: PoseCount poses of BoneCount bones each, pose
// after pose; pose 0 is the neutral face. The reference bone (the head) is
// turned by a spoken line's head track rather than by the poses.
struct FBonePoseTable
{
	INT BoneCount = 0;
	INT PoseCount = 0;
	TArray<FString> BoneNames;
	FString ReferenceBoneName;
	// The table bone named ReferenceBoneName, -1 for none; found when a line starts, never stored.
	INT ReferenceBoneIndex = -1;
	TArray<FBonePosition> Poses;

	UBOOL HasPoses() const { return BoneCount > 0 && PoseCount > 0 && static_cast<SQWORD>(BoneCount) * PoseCount == Poses.Num(); }
	// Bone Bone of pose Pose; callers keep both in range.
	const FBonePosition& Pose(INT PoseIndex, INT Bone) const { return Poses(PoseIndex * BoneCount + Bone); }
};

struct FMorphDelta
{
	DWORD Words[4] = {};
};
struct FMorphTarget
{
	DWORD Words[3] = {};
	TArray<FMorphDelta> Deltas;
};
struct FSkelMorphData
{
	TArray<FMorphTarget> Targets;
	TArray<FVector> Scratch;
	TArray<DWORD> ScratchA;
	TArray<DWORD> ScratchB;
};

// The whole mesh's vertices as one device stream, with its cache id; a
// vertex limit, while set, shortens what the device sees.
struct FSkinVertexStream : FDeviceVertexStream
{
	TArray<FSkinVertex> Vertices;
	INT StreamWord = 0;
	INT Revision = 0;
	UBOOL bVertexLimit = 0;
	INT VertexLimit = 0;

	INT GetRevision() override { return Revision; }
	INT GetStride() override { return sizeof(FSkinVertex); }
	INT GetSize() override { return GetVertexCount() * static_cast<INT>(sizeof(FSkinVertex)); }
	// Copies Count vertices from First, never past the stream; the bytes copied.
	INT CopyVertices(void* Dest, INT First, INT Count);
	void CopyData(void* Dest, INT First, INT Count) override { CopyVertices(Dest, First, Count); }
	void GetDataPointer(void*& Out, INT First) override;
	INT GetVertexCount() const;
	// n < 0 removes the limit and answers the vertex count; otherwise the
	// limit becomes min(vertex count, n) and is answered.
	INT SetVertexLimit(INT Count);
};

// The whole mesh's 16-bit indices as one device index buffer, with its cache id.
struct FSkinIndexBuffer : FDeviceIndexBuffer
{
	TArray<_WORD> Indices;
	INT Revision = 0;

	INT GetRevision() override { return Revision; }
	INT GetSize() override { return Indices.Num() * static_cast<INT>(sizeof(_WORD)); }
	INT CopyData(void* Dest) override;
	friend FArchive& operator<<(FArchive& Ar, FSkinIndexBuffer& B);
};
