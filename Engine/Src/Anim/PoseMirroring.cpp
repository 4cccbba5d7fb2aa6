/*
 * Mirrors a skeletal pose left for right by giving each bone that has a valid partner in the
 * mirror table that partner's reflected mesh-space frame. Both entry points build mesh-space
 * frames down the hierarchy, so parents must come before children in the bone list. MirrorInto
 * reflects the frames, makes them parent-relative again and marks the bones to write back; the
 * others keep their local pose and follow their parents.
 */
#include "engine/Anim/PoseMirroring.h"
#include "engine/Anim/SkeletalMeshInstance.h"

namespace
{
	// Bone o may take its partner's mirrored pose.
	INT Partner(const USkeletalMesh* Mesh, const TArray<INT>& Table, UBOOL bLegsOnly, INT o)
	{
		const INT BoneCount = Mesh->Bones.Num();
		if (o < 0 || o >= BoneCount || o >= Table.Num()) return -1;
		const INT p = Table(o);
		if (p < 0 || p >= BoneCount) return -1;
		// In legs-only mode every index from the left thigh up passes, plus the pelvis and the
		// root. With the thigh at 20 and the pelvis at 1, bone 12 is refused and bone 25 passes.
		if (bLegsOnly && !(o >= Mesh->BoneKindIndex[BONE_LeftThigh])
			&& o != Mesh->BoneKindIndex[BONE_Pelvis] && o != 0)
			return -1;
		return p;
	}

	// G: mesh-space frames; Map: the bone that bone i's slot names (identity when none).
	void MirrorInto(const USkeletalMesh* Mesh, const TArray<INT>& Table, UBOOL bLegsOnly, const TArray<INT>* Map,
		const TArray<FCoords>& G, TArray<FCoords>& H, TArray<BYTE>& Changed)
	{
		const INT BoneCount = Mesh->Bones.Num();
		H = G;
		Changed.Empty();
		Changed.AddZeroed(BoneCount);
		// A slot past the end of the map gives -1, which Partner refuses, so that bone is skipped.
		auto Slot = [&](INT i) { return Map ? (i < Map->Num() ? (*Map)(i) : -1) : i; };
		for (INT i = 1; i < BoneCount; ++i)
		{
			const INT o = Slot(i), p = Partner(Mesh, Table, bLegsOnly, o);
			// Reads from the untouched G, never from H, so two bones that name each other can swap
			// without one seeing the other's new frame.
			if (p >= 0) H(o) = appMirrorFrame(G(p));
		}
		// Runs from the last bone down: with the identity map, a child needs its parent's frame
		// still in mesh space, and the parent is made relative only later.
		for (INT i = BoneCount - 1; i >= 1; --i)
		{
			const INT o = Slot(i);
			if (Partner(Mesh, Table, bLegsOnly, o) < 0 || o == 0) continue;
			H(o) = appRelativeFrame(H(o), H(Mesh->Bones(o).ParentIndex));
			Changed(o) = 1;
		}
		for (INT j = 0; j < BoneCount; ++j)
		{
			const INT o = Slot(j);
			if (Partner(Mesh, Table, bLegsOnly, o) >= 0) Changed(o) = 1;
		}
	}
}

FCoords appMirrorFrame(const FCoords& F)
{
	// The four axis signs amount to negating XAxis and then the Z part of all three axes. Two
	// reflections cancel, so a rotation stays a rotation.
	FCoords M = F;
	M.Origin.X = -M.Origin.X;
	M.XAxis.X = -M.XAxis.X;
	M.XAxis.Y = -M.XAxis.Y;
	M.YAxis.Z = -M.YAxis.Z;
	M.ZAxis.Z = -M.ZAxis.Z;
	return M;
}

void appMirrorBoneFrames(const USkeletalMesh* Mesh, const TArray<INT>& Table, UBOOL bLegsOnly, TArray<FCoords>& Frames)
{
	const INT BoneCount = Mesh->Bones.Num();
	if (Frames.Num() != BoneCount || BoneCount == 0) return;
	TArray<FCoords> G = Frames, H;
	for (INT i = 1; i < BoneCount; ++i) G(i) = appComposeWithParent(Frames(i), G(Mesh->Bones(i).ParentIndex));
	TArray<BYTE> Changed;
	MirrorInto(Mesh, Table, bLegsOnly, nullptr, G, H, Changed);
	for (INT i = 0; i < BoneCount; ++i)
		if (Changed(i)) Frames(i) = H(i);
}

void USkeletalMeshInstance::SetMirrorState(INT State, INT Partial)
{
	const UBOOL bOn = State != 0, bLegsOnly = Partial != 0;
	USkeletalMesh* SkelMesh = Cast<USkeletalMesh>(Mesh);
	if (!AnimOwner || AnimOwner->MirrorTable.Num() == 0 || AnimSetBoneMaps.Num() == 0) return;
	// Compared as truth values, so going from state 1 to 2 does not mirror the cached pose a
	// second time.
	if ((bOn != 0) != (bMirrored != 0) && SkelMesh && CachedRotations.Num() == SkelMesh->Bones.Num()
		&& AnimSetBoneMaps(0).Tracks.Num() == SkelMesh->Bones.Num())
	{
		const INT BoneCount = SkelMesh->Bones.Num();
		TArray<FCoords> G;
		for (INT i = 0; i < BoneCount; ++i)
		{
			const FCoords Local = appBoneLocalFrame(CachedRotations(i), CachedPositions(i));
			G.AddItem(i == 0 ? Local : appComposeWithParent(Local, G(SkelMesh->Bones(i).ParentIndex)));
		}
		TArray<FCoords> H;
		TArray<BYTE> Changed;
		MirrorInto(SkelMesh, AnimOwner->MirrorTable, bLegsOnly, &AnimSetBoneMaps(0).Tracks, G, H, Changed);
		for (INT o = 0; o < BoneCount; ++o)
		{
			if (!Changed(o)) continue;
			FQuaternion Q = appFrameQuat(H(o));
			// Q and -Q are the same rotation; the sign nearer the old cached value is kept, so the
			// stored quaternion does not jump.
			if ((Q | CachedRotations(o)) < 0.f) Q = -Q;
			CachedRotations(o) = Q;
			CachedPositions(o) = H(o).Origin;
		}
		MirrorLegsOnly = bLegsOnly;
	}
	bMirrored = static_cast<UBOOL>(State);
	if (!bOn) MirrorLegsOnly = 0;
}
