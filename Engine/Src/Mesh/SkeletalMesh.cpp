/*
 * Loads, saves and checks skeletal meshes, and builds the lookup data that is not stored with
 * them. Serialize goes through the fields in stored order and decides by the archive's licensee
 * version which ones exist; vertices that older forms keep per section are merged into one stream
 * by JoinSectionVertices. After a load FindFault checks the indices that tie the lists together,
 * and only then are vertex slots clamped. A refused mesh is emptied and leaves the archive in
 * error. Bone kinds are rebuilt last, followed by the optional stripping of sections.
 */
#include "engine/Mesh/SkeletalMesh.h"
#include "core/Base/SafeArith.h"
#include "engine/Mesh/StripifyIndices.h"
#include "engine/Render/DeviceResource.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Hashes.h"
#include "core/Base/OutputDevice.h"
#include "core/Math/MathSerialization.h"
#include "core/Package/StaticClassRegistry.h"

#include <cstring>
#include <initializer_list>
#include <new>

IMPLEMENT_CLASS(USkeletalMesh)

INT USkeletalMesh::StripSwitch = 0;

namespace
{
	const UBOOL InstalledSkeletalMesh = appInstallStaticClassAccessor(TEXT("USkeletalMesh"), &USkeletalMesh::StaticClass);

	// Stored-form versions (the archive's licensee version) at which fields changed.
	enum
	{
		// From here on a section carries its bone map.
		VER_SECTION_BONE_MAP = 59,
		// Older meshes store no vertices at all: they are rebuilt from the
		// wedges and the influences at load.
		VER_SECTION_VERTICES = 60,
		// The oldest form whose layout is known: the one just before the ragdoll lists.
		VER_OLDEST_READ = 22,
		// From here on the ragdoll bodies and both joint lists are stored.
		VER_RAGDOLL = 23,
		// Before this each joint record lacks six limits, which load as defaults.
		VER_JOINT_LIMITS = 24,
		// Before this one pose table of no use is stored after the sections.
		VER_DROPPED_POSE_TABLE = 31,
		VER_RAGDOLL_PAIRS = 34,
		VER_SECONDARY_BONES = 35,
		// Before this each joint record lacks its final word, which loads as 0.
		VER_JOINT_FINAL_WORD = 36,
		VER_BONE_COPIES = 37,
		// Before this each section holds its own vertices (after its nine
		// words), joined into the one stream at load; from it the whole
		// mesh's stream and indices are stored.
		VER_SKIN_STREAM = 67,
		// From here on word 15 of a secondary bone is stored.
		VER_SECONDARY_WORD15 = 79,
		// From here on a section stores its primitive count and strip flag, and the mesh its own
		// stripped flag.
		VER_SECTION_STRIPS = 80,
		VER_POSE_TABLE = 81,
		VER_SECTION_EXTRAS = 91,
		// Forms below this get one more zeroed entry at the end of SectionExtras when loaded.
		VER_SECTION_EXTRAS_COMPLETE = 105,
	};

	// Legacy holds the section's own vertices of a form before the shared stream.
	void SerializeSection(FArchive& Ar, FSkinSection& S, TArray<FSkinVertex>& Legacy)
	{
		Ar << S.MaterialIndex << S.FirstIndex << S.MinWedge << S.MaxWedge << S.Words[0] << S.Words[1] << S.Words[2]
		   << S.FirstFace << S.FaceCount;
		const INT V = Ar.LicenseeVer();
		// Forms 59 to 66 hold the section's vertices here, then a word that is read only to step
		// past it.
		if (V >= VER_SECTION_BONE_MAP && V < VER_SKIN_STREAM)
		{
			INT LegacyWord = 0;
			Ar << Legacy << LegacyWord;
		}
		// Forms without a bone map must leave it empty rather than keep a former one.
		if (Ar.IsLoading()) S.BoneMap.Empty();
		if (V >= VER_SECTION_BONE_MAP)
		{
			INT Count = S.BoneMap.Num();
			Ar << AR_INDEX(Count);
			if (Ar.IsLoading())
			{
				if (!Ar.CheckLoadCount(Count, 2)) return;
				// The entries are made first so that the loop below serves loading and saving
				// alike.
				S.BoneMap.AddZeroed(Count);
			}
			for (INT i = 0; i < S.BoneMap.Num(); ++i) Ar << S.BoneMap(i).Bone << S.BoneMap(i).Slot;
		}
		if (V >= VER_SECTION_STRIPS)
			Ar << S.PrimitiveCount << S.bStrip;
		else if (Ar.IsLoading())
		{
			// Older sections are plain triangle lists with three indices per face: a first face of
			// 10 starts at index 30. JoinSectionVertices lays the indices out the same way.
			S.PrimitiveCount = S.FaceCount;
			S.bStrip = 0;
			S.FirstIndex = static_cast<_WORD>(S.FirstFace * 3u);
		}
	}

	void SerializeSecondaryBone(FArchive& Ar, FSecondaryBone& B)
	{
		// The record is copied into words so that each can be stored or skipped by number; its
		// size and field order must match these nineteen words.
		DWORD W[19];
		std::memcpy(W, &B, sizeof(W));
		const INT V = Ar.LicenseeVer();
		// The version from which each word is stored; the rest load as 0.
		static const INT Since[19] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 53, 53, 54, VER_SECONDARY_WORD15, 55, 55, 56 };
		for (INT i = 0; i < 19; ++i)
		{
			// Version 54, for example, reads words 0 to 14 and loads 15 to 18 as 0.
			const bool Stored = V >= Since[i];
			if (Stored) Ar << W[i];
			else if (Ar.IsLoading()) W[i] = 0;
		}
		std::memcpy(&B, W, sizeof(W));
	}

	// A joint record of an old form stores fewer words: the missing limits take
	// the values that make the joint behave as an unlimited one did.
	template <INT N> bool JointWordStored(INT Word, INT V)
	{
		// The last word and the six before it came later. In a record of 30 words, words 23 to 28
		// are the limits and word 29 is the final one.
		if (Word == N - 1) return V >= VER_JOINT_FINAL_WORD;
		if (Word >= N - 7) return V >= VER_JOINT_LIMITS;
		return true;
	}
	template <INT N> INT StoredJointWords(INT V)
	{
		// For a record of 30 words this gives 23 in version 23, 29 in versions 24 to 35 and 30
		// from version 36 on.
		INT Count = 0;
		for (INT i = 0; i < N; ++i) Count += JointWordStored<N>(i, V) ? 1 : 0;
		return Count;
	}
	template <INT N> void SerializeRagdollJoint(FArchive& Ar, TWordRecord<N>& J)
	{
		// Defaults in the order of the six missing words: in a record of 30, word 23 takes the
		// first and word 28 the last.
		static const FLOAT Limits[6] = { 7500.f, 100000.f, 7500.f, 100000.f, 1.f, 1.f };
		const INT V = Ar.LicenseeVer();
		for (INT i = 0; i < N; ++i)
		{
			if (JointWordStored<N>(i, V)) Ar << J.Words[i];
			else if (Ar.IsLoading())
			{
				// The words hold raw bits. Assigning the float would store the integer 7500
				// instead of the bit pattern of 7500.0.
				if (i == N - 1) J.Words[i] = 0;
				else std::memcpy(&J.Words[i], &Limits[i - (N - 7)], sizeof(DWORD));
			}
		}
	}

	// Serializes a counted list with a function of its own for each element. MinBytes is the least
	// an element can take in the archive, which differs between versions, so the caller supplies
	// it for the count check.
	template <typename T, typename F> void SerializeEach(FArchive& Ar, TArray<T>& A, SIZE_T MinBytes, F Element)
	{
		INT Count = A.Num();
		Ar.CountBytes(static_cast<SIZE_T>(A.Num()) * sizeof(T), static_cast<SIZE_T>(A.Num()) * sizeof(T));
		Ar << AR_INDEX(Count);
		if (Ar.IsLoading())
		{
			A.Empty();
			if (!Ar.CheckLoadCount(Count, MinBytes, sizeof(T))) return;
			// Elements are constructed before they are read, so members that are arrays
			// themselves, such as a section's bone map, start out valid.
			for (INT i = 0; i < Count; ++i) new (&A(A.Add())) T();
		}
		// An archive error ends the loop early; elements not reached keep their constructed
		// values.
		for (INT i = 0; i < A.Num() && !Ar.IsError(); ++i) Element(Ar, A(i));
	}

	void SerializeMorphTarget(FArchive& Ar, FMorphTarget& T)
	{
		Ar << T.Words[0] << T.Words[1] << T.Words[2];
		SerializeEach(Ar, T.Deltas, 16, [](FArchive& A, FMorphDelta& D) { A << D.Words[0] << D.Words[1] << D.Words[2] << D.Words[3]; });
	}

	void SerializePoseTable(FArchive& Ar, FBonePoseTable& P)
	{
		Ar << P.PoseCount << P.BoneCount << P.BoneNames << P.ReferenceBoneName;
		if (Ar.IsLoading())
		{
			P.Poses.Empty();
			// Multiplied in 64 bits: 65536 poses of 65536 bones would wrap to 0 in 32 bits and
			// pass as an empty table. A stored pose is seven floats, 28 bytes.
			const SQWORD Total = static_cast<SQWORD>(P.PoseCount) * P.BoneCount;
			if (P.PoseCount < 0 || P.BoneCount < 0 || Total > 0x7FFFFFFF || !Ar.CheckLoadCount(static_cast<INT>(Total), 28))
			{
				Ar.SetError();
				// The counts go back to 0 to agree with the pose list, which was emptied above.
				P.PoseCount = P.BoneCount = 0;
				return;
			}
			P.Poses.AddZeroed(static_cast<INT>(Total));
		}
		for (INT i = 0; i < P.Poses.Num() && !Ar.IsError(); ++i)
			Ar << P.Poses(i).Orientation << P.Poses(i).Position;
	}

	FSkelMorphData* NewMorphData()
	{
		// Raw memory with the object constructed in it; FreeMorphData must undo both steps,
		// destructor first and then appFree.
		void* Memory = appMalloc(sizeof(FSkelMorphData), TEXT("MorpherAllocation"));
		return Memory ? new (Memory) FSkelMorphData() : nullptr;
	}
	void FreeMorphData(FSkelMorphData*& Data)
	{
		if (!Data) return;
		Data->~FSkelMorphData();
		appFree(Data);
		// Cleared so that a later call, such as the destructor's after a reload, does not free the
		// same block again.
		Data = nullptr;
	}
}

FArchive& operator<<(FArchive& Ar, FSkelBone& B)
{
	Ar << B.Name << B.Flags << B.Orientation << B.Position;
	for (FLOAT& F : B.ExtraFloats) Ar << F;
	return Ar << B.ExtraWord << B.ParentIndex;
}

namespace
{
	// The last version whose vertices keep a float normal and float texture coordinates.
	constexpr INT VER_FLOAT_SKIN_VERTEX = 56;

	// Texture coordinates are kept in steps of 1/2048, so 1.5 becomes 3072. The clamp holds values
	// from -16 to just under 16; beyond that they would wrap to the other sign.
	SWORD PackTexCoord(FLOAT C)
	{
		const INT Packed = appTruncToInt(C * 2048.f);
		return static_cast<SWORD>(Packed < -32768 ? -32768 : Packed > 32767 ? 32767 : Packed);
	}

	// A component above 1 would pack to 256 and carry into the next component's byte.
	DWORD PackNormalComponent(FLOAT C)
	{
		// -1 packs to 0, 0 to 128 and 1 to 255 after truncation.
		const INT Packed = appTruncToInt(C * 127.5f + 128.f);
		return static_cast<DWORD>(Packed < 0 ? 0 : Packed > 255 ? 255 : Packed);
	}

	// 128 gives back exactly 0, while 255 gives about 0.996, so a round trip is close but not
	// exact.
	FLOAT UnpackNormalComponent(DWORD Packed) { return (static_cast<FLOAT>(Packed & 0xFF) - 128.f) / 127.5f; }

	void SerializeFloatSkinVertex(FArchive& Ar, FSkinVertex& V)
	{
		// X lies in bits 16 to 23, Y in bits 8 to 15 and Z in the lowest byte, the same order in
		// which it is packed below.
		FVector Normal(UnpackNormalComponent(V.PackedNormal >> 16), UnpackNormalComponent(V.PackedNormal >> 8),
			UnpackNormalComponent(V.PackedNormal));
		// Unpacked before the archive call so that one line serves both directions; a load
		// overwrites these values.
		FLOAT U = V.U / 2048.f, TexV = V.V / 2048.f;
		Ar << V.Position << Normal.X << Normal.Y << Normal.Z << U << TexV;
		if (!Ar.IsLoading()) return;
		V.U = PackTexCoord(U);
		V.V = PackTexCoord(TexV);
		// The float form stores neither tangents nor bone slots and weights, so they are set to
		// zero rather than left over.
		V.PackedTangent = V.PackedBinormal = 0;
		V.PackedNormal = (PackNormalComponent(Normal.X) << 16) | (PackNormalComponent(Normal.Y) << 8) | PackNormalComponent(Normal.Z);
		for (BYTE& S : V.BoneSlots) S = 0;
		for (BYTE& W : V.BoneWeights) W = 0;
	}
}

FArchive& operator<<(FArchive& Ar, FSkinVertex& V)
{
	if (Ar.LicenseeVer() <= VER_FLOAT_SKIN_VERTEX)
	{
		SerializeFloatSkinVertex(Ar, V);
		return Ar;
	}
	Ar << V.Position << V.U << V.V << V.PackedTangent << V.PackedBinormal << V.PackedNormal;
	for (BYTE& S : V.BoneSlots) Ar << S;
	for (BYTE& W : V.BoneWeights) Ar << W;
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FInfluenceGroup& G)
{
	return Ar << G.Vertices << G.FirstEntry;
}

FArchive& operator<<(FArchive& Ar, FBonePoint& P)
{
	return Ar << P.Bone << P.Offset;
}

FArchive& operator<<(FArchive& Ar, FCollisionCapsule& C)
{
	return Ar << C.PointA << C.PointB << C.Radius << C.HitItem << C.Priority;
}

FArchive& operator<<(FArchive& Ar, FCollisionSphere& S)
{
	return Ar << S.Point << S.Radius << S.HitItem << S.Priority;
}

FArchive& operator<<(FArchive& Ar, FSkinIndexBuffer& B)
{
	return Ar << B.Indices << B.Revision;
}

INT FSkinSection::FindBoneSlot(INT Bone) const
{
	// The result is the slot kept in the entry, which need not be the entry's position in the map.
	// A bone the section does not map gives -1.
	for (INT i = 0; i < BoneMap.Num(); ++i)
		if (BoneMap(i).Bone == Bone) return BoneMap(i).Slot;
	return -1;
}

USkeletalMesh::USkeletalMesh(EInternal X)
	: ULodMesh(X), MorphData(nullptr), SkinWord(0), bSectionsStripped(0), DefaultAnimation(nullptr),
	  MeshStampA(static_cast<FLOAT>(appRand())), MeshStampB(appRand()), MeshStampC(1)
{
	// -1 marks a kind without a bone, so lookups before the first load find none.
	for (INT& K : BoneKindIndex) K = -1;
	// The stream is a vertex stream of the engine's counter, the indices a raw index buffer of the mesh counter.
	SkinStream.CacheId = appNextEngineCacheId(CACHE_VertexStream);
	SkinIndices.CacheId = appNextMeshCacheId(CACHE_RawIndexBuffer);
}

USkeletalMesh::~USkeletalMesh()
{
	FreeMorphData(MorphData);
	DestroyOnce();
}

UClass* USkeletalMesh::MeshGetInstanceClass()
{
	return appSkeletalMeshInstanceClass();
}

INT USkeletalMesh::FindBone(FName BoneName) const
{
	// An alias is replaced once: its target is then sought among the bones and not among the
	// aliases again. The double bound keeps lists of unequal length from being overrun.
	for (INT i = 0; i < BoneAliasNames.Num() && i < BoneAliasTargets.Num(); ++i)
		if (BoneAliasNames(i) == BoneName)
		{
			BoneName = BoneAliasTargets(i);
			break;
		}
	for (INT i = 0; i < Bones.Num(); ++i)
		if (Bones(i).Name == BoneName) return i;
	return -1;
}

void USkeletalMesh::CollectBoneSubtree(INT Bone, TArray<INT>& List) const
{
	// An unknown bone adds nothing to the list.
	if (Bone < 0 || Bone >= Bones.Num()) return;
	TArray<INT> Below;
	appCollectDescendants(Bones, Bone, Below);
	// Entry 0 is the bone itself and is left out. The rest is appended, so the caller's earlier
	// entries stay.
	for (INT i = 1; i < Below.Num(); ++i) List.AddItem(Below(i));
}

void USkeletalMesh::RebuildBoneKinds()
{
	// The kind index comes first, because the arm chains and the marks below are read from it.
	appBuildBoneKinds(Bones, BoneKindIndex);
	appBuildArmChains(Bones, BoneKindIndex, LeftArmChain, RightArmChain, ArmChains);
	// The marks are not stored: a loaded mesh of the shared naming finds them
	// again by kind, as the bone kinds are found.
	const auto MarkChain = [this](INT* Chain, std::initializer_list<INT> Kinds) {
		INT i = 0;
		// All or nothing: if one kind of a chain is missing, the chain keeps its present values
		// instead of being half replaced.
		for (const INT Kind : Kinds)
			if (BoneKindIndex[Kind] < 0) return;
		for (const INT Kind : Kinds) Chain[i++] = BoneKindIndex[Kind];
	};
	MarkChain(&TurnBoneA, { BONE_Head });
	MarkChain(&TurnBoneB, { BONE_Neck });
	MarkChain(&TurnBoneC, { BONE_Spine2 });
	MarkChain(&TurnBoneD, { BONE_Spine1 });
	MarkChain(FootChainA, { BONE_LeftThigh, BONE_LeftCalf, BONE_LeftFoot, BONE_LeftToe });
	MarkChain(FootChainB, { BONE_RightThigh, BONE_RightCalf, BONE_RightFoot, BONE_RightToe });
	MarkChain(HandChain, { BONE_RightUpperArm, BONE_RightForeArm, BONE_RightHand });
}

// Builds, for each bone, the transform from mesh space in the reference pose into the bone's own
// space. Bones must have passed the parent order check in FindFault.
void USkeletalMesh::EnsureInvRefFrames()
{
	// A matching count is taken to mean that the frames are built, so code that changes bone poses
	// without changing their number must empty this list.
	if (InvRefFrames.Num() == Bones.Num()) return;
	InvRefFrames.Empty(Bones.Num());
	TArray<FCoords> Frames;
	Frames.AddZeroed(Bones.Num());
	for (INT i = 0; i < Bones.Num(); ++i)
	{
		const FCoords Local = appBoneLocalFrame(Bones(i).Orientation, Bones(i).Position);
		// The parent's frame is already done because parents come first. Bone 0 is the root and
		// its ParentIndex is not used.
		Frames(i) = i == 0 ? Local : appComposeWithParent(Local, Frames(Bones(i).ParentIndex));
		InvRefFrames.AddItem(appInvertFrame(Frames(i)));
	}
}

void USkeletalMesh::ClampVertexBoneSlots()
{
	// A draw uploads one matrix per bone-map entry: a slot past them would
	// skin with whatever the previous section left in the device's registers.
	for (INT s = 0; s < Sections.Num(); ++s)
	{
		const FSkinSection& S = Sections(s);
		// With no bone map the limit is 0, and each slot in the section's range becomes 0.
		const INT Slots = S.BoneMap.Num() < FSkinSection::MAX_SECTION_BONES ? S.BoneMap.Num() : FSkinSection::MAX_SECTION_BONES;
		// The vertex range includes MaxWedge. By this point it counts vertices of the shared
		// stream, also for meshes joined from older forms.
		for (INT v = S.MinWedge; v <= S.MaxWedge && v < SkinStream.Vertices.Num(); ++v)
			for (BYTE& Slot : SkinStream.Vertices(v).BoneSlots)
				if (Slot >= Slots) Slot = 0;
	}
}

// Returns the text of the first fault found, or null. It changes nothing, and the order matters:
// later checks and later code index lists by values tested earlier.
const TCHAR* USkeletalMesh::FindFault() const
{
	const INT BoneCount = Bones.Num();
	if (BoneCount > MAX_BONES) return TEXT("more than 256 bones");
	// The root is not tested. Parents before children is what lets EnsureInvRefFrames and
	// appCollectDescendants work in a single pass.
	for (INT i = 1; i < BoneCount; ++i)
		if (Bones(i).ParentIndex < 0 || Bones(i).ParentIndex >= i) return TEXT("a bone's parent does not precede it");
	for (INT i = 0; i < PackedInfluences.Num(); ++i)
		if (PackedInfluences(i).Bone >= BoneCount) return TEXT("an influence names a missing bone");
	for (INT g = 0; g < InfluenceGroups.Num(); ++g)
	{
		const FInfluenceGroup& G = InfluenceGroups(g);
		// Points of group g have g + 1 influences each, so 10 points in group 2 take 30 entries
		// from FirstEntry on. The sum is made in 64 bits so that a huge FirstEntry cannot wrap to
		// a small end.
		const SQWORD End = static_cast<SQWORD>(G.FirstEntry) + static_cast<SQWORD>(G.Vertices.Num()) * (g + 1);
		if (G.FirstEntry < 0 || End > PackedInfluences.Num()) return TEXT("an influence group runs past the influences");
		for (INT v = 0; v < G.Vertices.Num(); ++v)
			if (G.Vertices(v) >= RefPoints.Num()) return TEXT("an influence group names a missing point");
	}
	const INT VertexCount = SkinStream.Vertices.Num();
	for (INT i = 0; i < SkinIndices.Indices.Num(); ++i)
		if (SkinIndices.Indices(i) >= VertexCount) return TEXT("an index names a missing vertex");
	for (INT s = 0; s < Sections.Num(); ++s)
	{
		const FSkinSection& S = Sections(s);
		if (S.MaterialIndex >= Materials.Num()) return TEXT("a section names a missing material");
		if (static_cast<INT>(S.FirstIndex) + S.IndexCount() > SkinIndices.Indices.Num()) return TEXT("a section runs past the indices");
		// A mesh without stream vertices passes as long as the range is in order.
		if (S.MinWedge > S.MaxWedge || (S.MaxWedge >= VertexCount && VertexCount > 0)) return TEXT("a section's vertex range is outside the stream");
		if (S.BoneMap.Num() > FSkinSection::MAX_SECTION_BONES) return TEXT("a section maps more than 20 bones");
		for (INT m = 0; m < S.BoneMap.Num(); ++m)
		{
			if (S.BoneMap(m).Bone >= BoneCount || S.BoneMap(m).Slot >= FSkinSection::MAX_SECTION_BONES)
				return TEXT("a section's bone map names a missing bone or slot");
			// FindBoneSlot stops at the first entry for a bone, so a second one could never be
			// reached.
			for (INT n = 0; n < m; ++n)
				if (S.BoneMap(n).Bone == S.BoneMap(m).Bone) return TEXT("a section's bone map repeats a bone");
		}
	}
	// The three alias lists are parallel: entry i of each describes the same alias.
	if (BoneAliasNames.Num() != BoneAliasTargets.Num() || AliasFrames.Num() != BoneAliasNames.Num())
		return TEXT("the bone alias lists differ in length");
	for (INT i = 0; i < BonePoints.Num(); ++i)
		if (BonePoints(i).Bone < 0 || BonePoints(i).Bone >= BoneCount) return TEXT("a bone point names a missing bone");
	for (INT i = 0; i < CollisionCapsules.Num(); ++i)
	{
		const FCollisionCapsule& C = CollisionCapsules(i);
		if (C.PointA < 0 || C.PointA >= BonePoints.Num() || C.PointB < 0 || C.PointB >= BonePoints.Num())
			return TEXT("a capsule names a missing bone point");
	}
	for (INT i = 0; i < CollisionSpheres.Num(); ++i)
		if (CollisionSpheres(i).Point < 0 || CollisionSpheres(i).Point >= BonePoints.Num()) return TEXT("a sphere names a missing bone point");
	// The first word of a body is its bone. Compared unsigned, a stored negative number is huge
	// and refused as well.
	for (INT i = 0; i < RagdollBodies.Num(); ++i)
		if (RagdollBodies(i).Words[0] >= static_cast<DWORD>(BoneCount)) return TEXT("a ragdoll body names a missing bone");
	for (INT i = 0; i < BoneCopies.Num(); ++i)
	{
		const FBoneCopy& C = BoneCopies(i);
		if (C.Bone < 0 || C.Bone >= BoneCount || C.SourceBone < 0 || C.SourceBone >= BoneCount) return TEXT("a bone copy names a missing bone");
	}
	// The root, bone 0, is refused here along with missing bones.
	for (INT i = 0; i < SecondaryBones.Num(); ++i)
		if (SecondaryBones(i).Bone < 1 || SecondaryBones(i).Bone >= BoneCount) return TEXT("a secondary bone names a missing or root bone");
	// An empty list is allowed, because EnsureInvRefFrames can build it later.
	if (InvRefFrames.Num() != 0 && InvRefFrames.Num() != BoneCount) return TEXT("the inverse reference frames do not match the bones");
	return nullptr;
}

void USkeletalMesh::Serialize(FArchive& Ar)
{
	// The base part comes first and also reads LodMeshVersion, which decides whether the second
	// version number follows.
	ULodMesh::Serialize(Ar);
	const INT V = Ar.LicenseeVer();
	// In-memory archives are always of the current form; only files are older.
	if (Ar.IsLoading() && (V < VER_OLDEST_READ || (V < VER_SKIN_STREAM && !Ar.IsPersistent())))
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Skeletal mesh %s refused: stored form of version %i is older than this reader reads"), GetName(), V);
		Ar.SetError();
		return;
	}
	if (LodMeshVersion >= 2)
	{
		// On saving, the base class has just stamped its own version into this field; here it is
		// replaced by the skeletal one. The emotion version is used only when there are rows to
		// store, and it decides below whether the table is written.
		if (Ar.IsSaving()) LodMeshVersion = EmotionAnims.Rows.Num() ? SKELETAL_MESH_EMOTION_VERSION : SKELETAL_MESH_VERSION;
		Ar << LodMeshVersion;
		if (Ar.IsLoading() && LodMeshVersion > SKELETAL_MESH_EMOTION_VERSION)
		{
			if (GLog) GLog->Logf(NAME_Warning, TEXT("Skeletal mesh %s refused: its second version %i is newer than this reader reads"), GetName(), LodMeshVersion);
			Ar.SetError();
			return;
		}
	}
	// Cleared up front, since the table is absent in lower versions and would otherwise keep its
	// former rows.
	if (Ar.IsLoading()) EmotionAnims.Rows.Empty();
	Ar << RefPoints;
	// Existing data has a second point list here. It is read and dropped, and saved as an empty
	// list so that the fields after it stay in place.
	TArray<FVector> DroppedPoints;
	Ar << DroppedPoints;
	Ar << MeshStampA << BoneAliasNames << BoneAliasTargets << AliasFrames;
	// The animation set's class lives above this layer: the reference passes as an object.
	UObject* Animation = reinterpret_cast<UObject*>(DefaultAnimation);
	Ar << MeshStampB << SkinWord << Animation;
	// The reference is not yet known to be an animation; its class is checked after the load, and
	// nothing before that may use it.
	DefaultAnimation = reinterpret_cast<UMeshAnimation*>(Animation);
	Ar << PackedInfluences << InfluenceGroups << Bones;
	if (Ar.IsLoading())
	{
		// Lists an old form does not store stay empty.
		RagdollBodies.Empty();
		RagdollJointsA.Empty();
		RagdollJointsB.Empty();
		RagdollPairs.Empty();
		BoneCopies.Empty();
		SecondaryBones.Empty();
	}
	if (V >= VER_RAGDOLL)
	{
		Ar << RagdollBodies;
		// The least size follows the version: a joint of 30 words takes 92 bytes in version 23 and
		// 120 from version 36 on.
		SerializeEach(Ar, RagdollJointsA, 4 * StoredJointWords<30>(V), SerializeRagdollJoint<30>);
		SerializeEach(Ar, RagdollJointsB, 4 * StoredJointWords<34>(V), SerializeRagdollJoint<34>);
	}
	if (V >= VER_RAGDOLL_PAIRS) Ar << RagdollPairs;
	if (V >= VER_BONE_COPIES) Ar << BoneCopies;
	// 48 bytes are the twelve words that are stored in each version.
	if (V >= VER_SECONDARY_BONES) SerializeEach(Ar, SecondaryBones, 48, SerializeSecondaryBone);
	Ar << CollisionSpheres << BonePoints << CollisionCapsules;
	// The sections' own vertices of the forms before the shared stream, in section order.
	TArray<TArray<FSkinVertex>> LegacyVertices;
	SerializeEach(Ar, Sections, 19, [&](FArchive& A, FSkinSection& S) {
		// One list is added per section even if it stays empty, so that list s belongs to section
		// s when the vertices are joined.
		SerializeSection(A, S, LegacyVertices(LegacyVertices.Add()));
	});
	if (V < VER_DROPPED_POSE_TABLE)
	{
		FBonePoseTable Dropped;
		// Read only to move past it; the result is thrown away.
		SerializePoseTable(Ar, Dropped);
	}
	if (V >= VER_POSE_TABLE) SerializePoseTable(Ar, PoseTable);
	// Derived data that files do not hold. For a mesh from a file, EnsureInvRefFrames makes the
	// frames when they are needed.
	if (!Ar.IsPersistent()) Ar << ExtraWords << PointNormals << InvRefFrames << ExtraWords;
	if (LodMeshVersion >= 2)
	{
		// A flag says whether morph data follows, so meshes without it store only this word.
		INT HasMorph = MorphData ? 1 : 0;
		Ar << HasMorph;
		if (Ar.IsLoading())
		{
			// Former data is freed first, which keeps a second load into the same mesh from
			// leaking it.
			FreeMorphData(MorphData);
			if (HasMorph) MorphData = NewMorphData();
		}
		if (HasMorph && MorphData) SerializeEach(Ar, MorphData->Targets, 4, SerializeMorphTarget);
	}
	Ar << MeshStampC;
	const TCHAR* JoinFault = nullptr;
	if (V >= VER_SKIN_STREAM)
		Ar << SkinStream.Vertices << SkinStream.StreamWord << SkinIndices;
	else if (Ar.IsLoading() && !Ar.IsError())
	{
		// Internal version 3 keeps a further array here whose form is unknown to this reader.
		if (V < VER_SECTION_VERTICES && LodMeshVersion == 3)
			JoinFault = TEXT("internal version 3 of a form without vertices keeps a list this reader cannot skip");
		else if (V < VER_SECTION_VERTICES)
			JoinFault = RebuildSectionVertices(LegacyVertices);
		// Joining needs the vertex lists complete, so it is skipped once an earlier step has
		// reported a fault.
		if (!JoinFault) JoinFault = JoinSectionVertices(LegacyVertices);
	}
	if (V >= VER_SECTION_STRIPS) Ar << bSectionsStripped;
	if (V >= VER_SECTION_EXTRAS) Ar << SectionExtras;
	const TCHAR* TableFault = nullptr;
	// After an error the position in the archive means nothing, so the table is not tried.
	if (LodMeshVersion >= SKELETAL_MESH_EMOTION_VERSION && !Ar.IsError()) TableFault = EmotionAnims.Serialize(Ar);
	// Everything below checks or derives data after a load; saving ends here.
	if (!Ar.IsLoading()) return;
	// The first fault wins, as later ones may only follow from it.
	if (!JoinFault) JoinFault = TableFault;
	if (V < VER_SECTION_EXTRAS_COMPLETE) SectionExtras.AddZeroed();
	if (JoinFault)
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Skeletal mesh %s refused: %s"), GetName(), JoinFault);
		Ar.SetError();
	}
	appDropReferenceUnlessOfClassNamed(Animation, TEXT("MeshAnimation"));
	DefaultAnimation = reinterpret_cast<UMeshAnimation*>(Animation);
	// FindFault runs only on data that was read to the end, and the clamp only on section ranges
	// that have passed it.
	if (!Ar.IsError())
	{
		if (const TCHAR* Fault = FindFault())
		{
			if (GLog) GLog->Logf(NAME_Warning, TEXT("Skeletal mesh %s refused: %s"), GetName(), Fault);
			Ar.SetError();
		}
		else
			ClampVertexBoneSlots();
	}
	if (Ar.IsError())
	{
		// Nothing of a refused mesh may reach the pose build or the renderer.
		Bones.Empty();
		Sections.Empty();
		SkinStream.Vertices.Empty();
		SkinIndices.Indices.Empty();
		PackedInfluences.Empty();
		InfluenceGroups.Empty();
		BonePoints.Empty();
		CollisionCapsules.Empty();
		CollisionSpheres.Empty();
		RagdollBodies.Empty();
		BoneCopies.Empty();
		SecondaryBones.Empty();
		InvRefFrames.Empty();
		VertexInfluences.Empty();
		PointNormals.Empty();
		PointTangents.Empty();
		PointBinormals.Empty();
		BoneAliasNames.Empty();
		BoneAliasTargets.Empty();
		AliasFrames.Empty();
		EmotionAnims.Rows.Empty();
	}
	// Run for a refused mesh too: with no bones left, the kinds return to -1 and the arm chains
	// empty.
	RebuildBoneKinds();
	// A switch of 1 strips meshes not yet marked as stripped; 2 or 3 goes over marked ones again,
	// where sections that are already strips are copied as they are.
	if (!Ar.IsError() && ((StripSwitch == 1 && !bSectionsStripped) || (StripSwitch & 2))) StripSections();
}

// Merges the per-section vertices of older forms into one stream and rewrites the faces as indices
// into it. Returns a fault text or null; after a fault the stream may be partly filled, and the
// caller empties it.
const TCHAR* USkeletalMesh::JoinSectionVertices(const TArray<TArray<FSkinVertex>>& SectionVertices)
{
	SkinStream.Vertices.Empty();
	SkinIndices.Indices.Empty();
	// Each face keeps its place (three indices per face of the face list), as
	// a section's first index is three times its first face.
	SkinIndices.Indices.AddZeroed(Faces.Num() * 3);
	for (INT s = 0; s < Sections.Num(); ++s)
	{
		const FSkinSection& S = Sections(s);
		const TArray<FSkinVertex>& Own = SectionVertices(s);
		const INT Base = SkinStream.Vertices.Num();
		// 0x10000 vertices are the most that can be numbered, the last being 65535.
		if (Base + Own.Num() > 0x10000) return TEXT("the sections hold more vertices than 16-bit indices reach");
		for (INT i = 0; i < Own.Num(); ++i) SkinStream.Vertices.AddItem(Own(i));
		if (static_cast<INT>(S.FirstFace) + S.FaceCount > Faces.Num()) return TEXT("a section's faces run past the face list");
		// Vertex i of a section stands for wedge MinWedge + i.
		for (INT f = S.FirstFace; f < S.FirstFace + S.FaceCount; ++f)
			for (INT k = 0; k < 3; ++k)
			{
				// With MinWedge 100, wedge 130 is the section's vertex 30; if 500 vertices came
				// before this section, its index is 530.
				const INT Vertex = static_cast<INT>(Faces(f).WedgeIndex[k]) - S.MinWedge;
				if (Vertex < 0 || Vertex >= Own.Num()) return TEXT("a face names a wedge its section holds no vertex for");
				SkinIndices.Indices(f * 3 + k) = static_cast<_WORD>(Base + Vertex);
			}
	}
	// The sections' vertex ranges were wedge numbers; they now lie in the joined stream.
	INT Base = 0;
	// Done only after the faces are mapped, because the mapping subtracts the old MinWedge.
	// Sections of 100 and 50 vertices get the ranges 0 to 99 and 100 to 149.
	for (INT s = 0; s < Sections.Num(); ++s)
	{
		const INT Count = SectionVertices(s).Num();
		Sections(s).MinWedge = static_cast<_WORD>(Base);
		// An empty section gets the same number at both ends, so its range never runs backwards.
		Sections(s).MaxWedge = static_cast<_WORD>(Count ? Base + Count - 1 : Base);
		Base += Count;
	}
	return nullptr;
}

// Turns sections from triangle lists into strips where that saves indices, and packs the index
// list anew.
void USkeletalMesh::StripSections()
{
	TArray<_WORD> Packed;
	// The work is done on copies and put in place at the end, so giving up halfway leaves the mesh
	// as it was.
	TArray<FSkinSection> Stripped = Sections;
	for (INT s = 0; s < Stripped.Num(); ++s)
	{
		FSkinSection& S = Stripped(s);
		const INT First = S.FirstIndex, Count = S.IndexCount();
		const INT Start = Packed.Num();
		_WORD* Strip = nullptr;
		INT StripCount = 0;
		// Only plain lists are tried: not yet a strip, not empty, and with one primitive per face.
		if (!S.bStrip && S.FaceCount > 0 && S.PrimitiveCount == S.FaceCount)
			StripCount = StripifyIndices(S.FaceCount, &SkinIndices.Indices(First), nullptr, &Strip, 0);
		// A strip is kept only if it is shorter than the list. For 100 faces the list has 300
		// indices; a strip of 140 is taken and draws 138 primitives, two fewer than its indices.
		if (Strip && StripCount < 3 * S.FaceCount)
		{
			for (INT i = 0; i < StripCount; ++i) Packed.AddItem(Strip[i]);
			S.bStrip = 1;
			S.PrimitiveCount = static_cast<_WORD>(StripCount - 2);
		}
		else
		{
			// A section that stays as it is must still be copied, because the packed list replaces
			// the old one entirely.
			for (INT i = 0; i < Count; ++i) Packed.AddItem(SkinIndices.Indices(First + i));
			if (!S.bStrip) S.PrimitiveCount = S.FaceCount;
		}
		// The strip buffer belongs to this function and is freed whether or not it was used.
		if (Strip) appFree(Strip);
		if (Start > 0xFFFF)
		{
			// A first index past 16 bits cannot be kept: the sections stay as loaded.
			if (GLog) GLog->Logf(NAME_Warning, TEXT("Skeletal mesh %s: sections too large to strip"), GetName());
			return;
		}
		// Set only now, since the section's old first index was needed to read from the unpacked
		// list.
		S.FirstIndex = static_cast<_WORD>(Start);
	}
	Sections = Stripped;
	SkinIndices.Indices = Packed;
	// The buffer keeps its cache id, so the revision is what shows that its indices have changed.
	SkinIndices.AdvanceRevision(SkinIndices.Revision);
	// Keeps a switch of 1 from stripping the mesh again, also after a save and reload in forms
	// that store the flag.
	bSectionsStripped = 1;
}
