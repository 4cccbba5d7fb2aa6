// The skinning frames of a pose and the bone matrices a section draws with.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "engine/Render/RenderInterface.h"

#include <cstring>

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

INT USkeletalMeshInstance::GetSkinnedPoints(UObject* Owner, FVector* Result, INT Stride, INT Count)
{
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	if (!SkelMesh || !Result || Count <= 0 || Stride < static_cast<INT>(sizeof(FVector))) return 0;
	BuildPose(Owner, nullptr, nullptr, 0, 0, 0);
	TArray<FCoords> Frames;
	ComputeSkinningFrames(SkelMesh, Frames);
	const TArray<FVector>& Points = SkelMesh->RefPoints;
	// Influences are made per reference point; a mesh without them keeps its reference shape.
	const UBOOL bInfluenced = SkelMesh->VertexInfluences.Num() == Points.Num();
	const INT Written = Count < Points.Num() ? Count : Points.Num();
	BYTE* Out = reinterpret_cast<BYTE*>(Result);
	for (INT i = 0; i < Written; ++i)
	{
		const FVector& P = Points(i);
		FVector Posed = P;
		if (bInfluenced)
		{
			const FVertexInfluence& I = SkelMesh->VertexInfluences(i);
			FVector Sum(0, 0, 0);
			FLOAT Total = 0.f;
			for (INT k = 0; k < 4; ++k)
			{
				if (I.Weights[k] <= 0.f || I.Bones[k] < 0 || I.Bones[k] >= Frames.Num()) continue;
				const FCoords& F = Frames(I.Bones[k]);
				Sum += (F.Origin + FVector(F.XAxis | P, F.YAxis | P, F.ZAxis | P)) * I.Weights[k];
				Total += I.Weights[k];
			}
			if (Total > 0.f) Posed = Sum * (1.f / Total);
		}
		// The caller's stride need not keep its points aligned.
		const FVector World = appFramePoint(MeshToWorld, Posed);
		std::memcpy(Out + static_cast<SIZE_T>(i) * static_cast<SIZE_T>(Stride), &World, sizeof(FVector));
	}
	return Written;
}
