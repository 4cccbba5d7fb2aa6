// A small skeletal body for NPC tests: two bones and the named sequences (one
// second of ten frames each), shown by an instance of its own on Pawn.
#pragma once

#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "game/Pawns/EPawn.h"

#include <initializer_list>

namespace aitest
{
	// Makes the mesh and its animation set first, then an instance tied to both mesh and pawn, and
	// returns that instance. An empty Sequences gives a set without sequences; with a null Owner,
	// AnimOwner is not assigned here.
	inline USkeletalMeshInstance* GiveTestBody(AEPawn* Pawn, std::initializer_list<const TCHAR*> Sequences, FAnimOwner* Owner)
	{
		USkeletalMesh* Body = ::ConstructObject<USkeletalMesh>(USkeletalMesh::StaticClass(), GTransientPackage);
		for (INT i = 0; i < 2; ++i)
		{
			FSkelBone B;
			B.Name = FName(i ? TEXT("B Spine") : TEXT("B Pelvis"));
			// Bone 0 is the root and names itself as parent; bone 1 hangs from it.
			B.ParentIndex = 0;
			B.Position = FVector(i ? 10.f : 0.f, 0.f, 0.f);
			Body->Bones.AddItem(B);
		}
		Body->RebuildBoneKinds();
		UMeshAnimation* Set = ::ConstructObject<UMeshAnimation>(UMeshAnimation::StaticClass(), GTransientPackage);
		for (const TCHAR* Name : Sequences)
		{
			FMotionChunk& M = Set->Motions(Set->Motions.AddZeroed());
			// AddZeroed only clears the memory, so the constructor is run in place to give the
			// members their defaults.
			new (&M) FMotionChunk();
			M.TrackTime = 1.f;
			FMeshAnimSeq& S = Set->Sequences(Set->Sequences.AddZeroed());
			new (&S) FMeshAnimSeq();
			S.SeqName = FName(Name);
			// Ten frames at 10 a second last one second, the same as the motion's TrackTime.
			S.Words[1] = 10;
			S.SeqRate = 10.f;
		}
		Body->DefaultAnimation = Set;
		USkeletalMeshInstance* Inst = ::ConstructObject<USkeletalMeshInstance>(USkeletalMeshInstance::StaticClass(), GTransientPackage);
		Inst->SetMesh(Body);
		Inst->SetActor(Pawn);
		if (Owner) Inst->AnimOwner = Owner;
		// The argument is a channel index, so the last one needed is the count less one.
		Inst->EnsureChannel(PAWN_MIN_ANIM_CHANNELS - 1);
		Pawn->Mesh = Body;
		Pawn->MeshInstance = Inst;
		return Inst;
	}
}
