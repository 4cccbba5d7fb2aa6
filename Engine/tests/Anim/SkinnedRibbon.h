// A skinned ribbon for the drawing tests: a chain of bones up the Z axis and
// a strip two points wide along it, each row of points on its own bone, with
// an idle sequence that bends every bone about Y.
#pragma once

#include "AnimTestSupport.h"



namespace animtest
{
	struct FSkinnedRibbon
	{
		USkeletalMesh* Mesh = nullptr;
		UMeshAnimation* Set = nullptr;

		// Bones Spacing apart; the idle turns each bone by Bend radians at its last key.
		FSkinnedRibbon(INT BoneCount, FLOAT Spacing, FLOAT Bend, FLOAT HalfWidth = 4.f)
		{
			Mesh = New<USkeletalMesh>();
			Set = New<UMeshAnimation>();
			FMotionChunk& Motion = Set->Motions(Set->Motions.AddZeroed());
			new (&Motion) FMotionChunk();
			Motion.TrackTime = 20.f;
			Motion.Flags = TRACK_PosFloat;
			for (INT b = 0; b < BoneCount; ++b)
			{
				FSkelBone Bone;
				Bone.Name = FName(*FString::Printf(TEXT("Bone%02d"), b));
				Bone.ParentIndex = b == 0 ? 0 : b - 1;
				Bone.Position = b == 0 ? FVector(0, 0, 0) : FVector(0, 0, Spacing);
				Mesh->Bones.AddItem(Bone);
				FAnimBone Track;
				Track.Name = Bone.Name;
				Set->AnimBones.AddItem(Track);
				const FQuaternion Bent(0.f, std::sin(Bend * 0.5f), 0.f, std::cos(Bend * 0.5f));
				Motion.AnimTracks.AddItem(MakeTrack({ FKey{ 0, FQuaternion(0, 0, 0, 1), Bone.Position }, FKey{ 10, Bent, Bone.Position },
					FKey{ 20, FQuaternion(0, 0, 0, 1), Bone.Position } }, TRACK_PosFloat));
			}
			FMeshAnimSeq& Idle = Set->Sequences(Set->Sequences.AddZeroed());
			new (&Idle) FMeshAnimSeq();
			Idle.SeqName = FName(TEXT("Idle"));
			Idle.Words[1] = 20;
			Mesh->DefaultAnimation = Set;
			// Row r of the strip stands at the origin of bone min(r, last), two points a row.
			TArray<FSkinBuildPoint> Points;
			TArray<FSkinBuildWedge> Wedges;
			TArray<FSkinBuildFace> Faces;
			for (INT r = 0; r <= BoneCount; ++r)
				for (INT s = 0; s < 2; ++s)
				{
					FSkinBuildPoint P;
					P.Position = FVector(s ? HalfWidth : -HalfWidth, 0.f, r * Spacing);
					P.Bones[0] = r < BoneCount ? r : BoneCount - 1;
					P.Weights[0] = 1.f;
					Points.AddItem(P);
					Wedges.AddItem(FSkinBuildWedge{ Points.Num() - 1, static_cast<FLOAT>(s), static_cast<FLOAT>(r) / BoneCount });
				}
			for (INT r = 0; r < BoneCount; ++r)
			{
				const INT A = 2 * r, B = 2 * r + 1, C = 2 * r + 2, D = 2 * r + 3;
				Faces.AddItem(FSkinBuildFace{ { A, B, D }, 0 });
				Faces.AddItem(FSkinBuildFace{ { A, D, C }, 0 });
			}
			FLodMaterialSlot TwoSided{ { 0x100, 0 } };
			Mesh->MeshMaterials.AddItem(TwoSided);
			Mesh->Materials.AddItem(nullptr);
			Fault = Mesh->BuildSkin(Points, Wedges, Faces);
		}
		const TCHAR* Fault = nullptr;
	};
}
