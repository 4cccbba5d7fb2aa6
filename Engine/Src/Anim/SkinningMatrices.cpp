// The skinning frames of a pose and the bone matrices a section draws with.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "engine/Render/RenderInterface.h"

namespace
{
	// One block for every section draw of the process, so no draw allocates.
	FLOAT GBoneMatrices[FSkinSection::MAX_SECTION_BONES][12];

	void IdentityRows(FLOAT* Rows)
	{
		for (INT i = 0; i < 12; ++i) Rows[i] = (i % 5 == 0) ? 1.f : 0.f;
	}
}

void USkeletalMeshInstance::ComputeSkinningFrames(USkeletalMesh* InMesh, TArray<FCoords>& Out)
{
	if (!InMesh) return;
	InMesh->EnsureInvRefFrames();
	const INT Count = InMesh->Bones.Num();
	if (Out.Num() < Count) Out.AddZeroed(Count - Out.Num());
	for (INT b = 0; b < Count; ++b)
	{
		// A bone the pose has not built yet stays in its reference place.
		if (b >= BoneFrames.Num() || b >= InMesh->InvRefFrames.Num())
		{
			Out(b) = appUnitFrame();
			continue;
		}
		// The pose frame after the inverse reference frame, written as rows.
		const FCoords S = appComposeWithParent(InMesh->InvRefFrames(b), BoneFrames(b));
		Out(b) = FCoords(S.Origin, FVector(S.XAxis.X, S.YAxis.X, S.ZAxis.X), FVector(S.XAxis.Y, S.YAxis.Y, S.ZAxis.Y),
			FVector(S.XAxis.Z, S.YAxis.Z, S.ZAxis.Z));
	}
}

INT USkeletalMeshInstance::SetSectionBoneMatrices(FRenderInterface* RI, USkeletalMesh* InMesh, INT Section, const TArray<FCoords>& Frames)
{
	if (!RI || !InMesh || Section < 0 || Section >= InMesh->Sections.Num()) return 0;
	const FSkinSection& S = InMesh->Sections(Section);
	const INT Count = S.BoneMap.Num() < FSkinSection::MAX_SECTION_BONES ? S.BoneMap.Num() : FSkinSection::MAX_SECTION_BONES;
	for (INT i = 0; i < Count; ++i)
	{
		FLOAT* Rows = GBoneMatrices[i];
		const INT Bone = S.BoneMap(i).Bone;
		if (Bone >= Frames.Num())
		{
			IdentityRows(Rows);
			continue;
		}
		const FCoords& K = Frames(Bone);
		const FVector* Axes[3] = { &K.XAxis, &K.YAxis, &K.ZAxis };
		for (INT r = 0; r < 3; ++r)
		{
			Rows[r * 4 + 0] = Axes[r]->X;
			Rows[r * 4 + 1] = Axes[r]->Y;
			Rows[r * 4 + 2] = Axes[r]->Z;
			Rows[r * 4 + 3] = K.Origin[r];
		}
	}
	// A section without bones still draws: its vertices stand where they were made.
	const INT Uploaded = Count > 0 ? Count : 1;
	if (Count == 0) IdentityRows(GBoneMatrices[0]);
	RI->SetBoneMatrices(&GBoneMatrices[0][0], Uploaded);
	return Uploaded;
}
