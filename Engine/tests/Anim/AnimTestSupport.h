// Small skeletons, tracks and animation sets built in code for the animation tests.
#pragma once

#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/PackedKeys.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "EngineTestSupport.h"

#include <cmath>
#include <vector>

namespace animtest
{
	struct FKey
	{
		INT Time;
		FQuaternion Rotation;
		FVector Position;
	};

	// A track in the given encoding from whole keys.
	inline AnalogTrack MakeTrack(const std::vector<FKey>& Keys, DWORD Enc)
	{
		std::vector<BYTE> Times, Quats, Pos;
		for (const FKey& K : Keys)
		{
			Times.push_back(static_cast<BYTE>(K.Time & 0xFF));
			if (Enc & TRACK_Times16) Times.push_back(static_cast<BYTE>(K.Time >> 8));
			if (Enc & TRACK_QuatPacked32)
			{
				const DWORD W = FQuatPacked32::Pack(K.Rotation).Word;
				for (INT i = 0; i < 4; ++i) Quats.push_back(static_cast<BYTE>(W >> (8 * i)));
			}
			else
			{
				const FQuatPacked48 P = FQuatPacked48::Pack(K.Rotation);
				for (INT i = 0; i < 3; ++i) { Quats.push_back(static_cast<BYTE>(P.Words[i])); Quats.push_back(static_cast<BYTE>(P.Words[i] >> 8)); }
			}
			if (Enc & TRACK_PosFloat)
			{
				const BYTE* B = reinterpret_cast<const BYTE*>(&K.Position.X);
				Pos.insert(Pos.end(), B, B + 12);
			}
			else
				for (INT c = 0; c < 3; ++c)
				{
					const SWORD V = static_cast<SWORD>(std::lround(K.Position[c] * 100.f));
					Pos.push_back(static_cast<BYTE>(V));
					Pos.push_back(static_cast<BYTE>(static_cast<_WORD>(V) >> 8));
				}
		}
		AnalogTrack T;
		T.Set(Times.data(), static_cast<INT>(Times.size()), Quats.data(), static_cast<INT>(Quats.size()), Pos.data(), static_cast<INT>(Pos.size()));
		return T;
	}

	inline FQuaternion AboutZ(FLOAT Radians)
	{
		return FQuaternion(0.f, 0.f, std::sin(Radians * 0.5f), std::cos(Radians * 0.5f));
	}

	template <class T> T* New()
	{
		enginetest::StartObjectSystem();
		return static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage));
	}

	// A chain of bones along X, each Length from its parent; bone i is named Names[i].
	inline USkeletalMesh* ChainMesh(const std::vector<const TCHAR*>& Names, FLOAT Length = 10.f)
	{
		USkeletalMesh* M = New<USkeletalMesh>();
		for (size_t i = 0; i < Names.size(); ++i)
		{
			FSkelBone B;
			B.Name = FName(Names[i]);
			B.ParentIndex = i == 0 ? 0 : static_cast<INT>(i - 1);
			B.Position = i == 0 ? FVector(0, 0, 0) : FVector(Length, 0, 0);
			M->Bones.AddItem(B);
		}
		M->RebuildBoneKinds();
		return M;
	}

	// One leg standing on the mesh's origin: a root, the hip 90 above, the
	// knee bent forward, the ankle at the origin and the toe ahead; both foot
	// chains are the leg.
	inline USkeletalMesh* LegMesh()
	{
		USkeletalMesh* M = New<USkeletalMesh>();
		struct FBoneAt
		{
			const TCHAR* Name;
			INT Parent;
			FVector Position;
		} const Bones[] = { { TEXT("Root"), 0, FVector(0, 0, 0) }, { TEXT("Hip"), 0, FVector(0, 0, 90) },
			{ TEXT("Knee"), 1, FVector(5, 0, -45) }, { TEXT("Ankle"), 2, FVector(-5, 0, -45) }, { TEXT("Toe"), 3, FVector(10, 0, 0) } };
		for (const FBoneAt& B : Bones)
		{
			FSkelBone S;
			S.Name = FName(B.Name);
			S.ParentIndex = B.Parent;
			S.Position = B.Position;
			M->Bones.AddItem(S);
		}
		for (INT i = 0; i < 4; ++i) M->FootChainA[i] = M->FootChainB[i] = i + 1;
		return M;
	}

	// A chain mesh (see ChainMesh), an instance showing it (the mesh's own
	// with bMeshOwn, the one its traces use) and the owner it answers to.
	struct FChainRig
	{
		USkeletalMesh* Mesh = nullptr;
		USkeletalMeshInstance* Inst = nullptr;
		FAnimOwner Owner;
		void Rig(const std::vector<const TCHAR*>& Names, UBOOL bMeshOwn = 0)
		{
			Mesh = ChainMesh(Names);
			if (bMeshOwn)
				Inst = static_cast<USkeletalMeshInstance*>(Mesh->MeshGetInstance(nullptr));
			else
			{
				Inst = New<USkeletalMeshInstance>();
				Inst->SetMesh(Mesh);
			}
			Inst->SetActor(Mesh);
			Inst->AnimOwner = &Owner;
		}
	};

	// An animation set with one sequence over the named bones, each bone's track given.
	inline UMeshAnimation* OneSequenceSet(FName Sequence, const std::vector<const TCHAR*>& Bones,
		const std::vector<AnalogTrack>& Tracks, FLOAT TrackTime, INT Frames, DWORD Enc)
	{
		UMeshAnimation* A = New<UMeshAnimation>();
		for (const TCHAR* Name : Bones)
		{
			FAnimBone B;
			B.Name = FName(Name);
			A->AnimBones.AddItem(B);
		}
		FMotionChunk& M = A->Motions(A->Motions.AddZeroed());
		new (&M) FMotionChunk();
		M.TrackTime = TrackTime;
		M.Flags = Enc;
		for (const AnalogTrack& T : Tracks) M.AnimTracks.AddItem(T);
		FMeshAnimSeq& S = A->Sequences(A->Sequences.AddZeroed());
		new (&S) FMeshAnimSeq();
		S.SeqName = Sequence;
		S.Words[1] = Frames;
		return A;
	}

	// Keys pack with about 4e-5 per component, which three bones of 10 make a few thousandths.
	inline bool Near(const FVector& A, const FVector& B, FLOAT Tol = 6e-3f) { return A.Equals(B, Tol); }
	inline bool NearRotation(FQuaternion A, const FQuaternion& B, FLOAT Tol = 2e-3f)
	{
		if ((A | B) < 0.f) A = -A;
		return std::fabs(A.X - B.X) < Tol && std::fabs(A.Y - B.Y) < Tol && std::fabs(A.Z - B.Z) < Tol && std::fabs(A.W - B.W) < Tol;
	}
}
