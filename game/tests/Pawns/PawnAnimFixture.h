// A character with a tiny skeleton and the base animation set, built in code:
// the bones the sight and head code name, and one-second cycles for the
// standing and crouched idle, walk and run (run is half as long as walk).
#pragma once

#include "GameTestSupport.h"
#include "Anim/AnimTestSupport.h"

#include "game/Pawns/EPawn.h"

#include <vector>

namespace pawntest
{
	inline const std::vector<const TCHAR*>& BoneNames()
	{
		static const std::vector<const TCHAR*> Names = {TEXT("B Pelvis"), TEXT("B Spine"), TEXT("B Spine1"), TEXT("B Head"),
			TEXT("B L Forearm"), TEXT("B R Forearm"), TEXT("B L Calf"), TEXT("B R Calf"), TEXT("B L Foot"), TEXT("B R Foot"),
			TEXT("B L Hand"), TEXT("B R Hand"), TEXT("B Neck"), TEXT("BF L UprEyeLid"), TEXT("BF R UprEyeLid"), TEXT("BF L Eye"),
			TEXT("BF R Eye"), TEXT("BF Jaw")};
		return Names;
	}

	struct FSeqSpec
	{
		const TCHAR* Name;
		INT Frames;
		FLOAT Rate;
	};

	inline UMeshAnimation* BaseSet(const std::vector<FSeqSpec>& Specs)
	{
		UMeshAnimation* Set = animtest::OneSequenceSet(FName(Specs[0].Name), {}, {}, 1.f, Specs[0].Frames, 0);
		Set->Sequences(0).SeqRate = Specs[0].Rate;
		for (size_t i = 1; i < Specs.size(); ++i)
		{
			FMeshAnimSeq& S = Set->Sequences(Set->Sequences.AddZeroed());
			new (&S) FMeshAnimSeq();
			S.SeqName = FName(Specs[i].Name);
			S.Words[1] = Specs[i].Frames;
			S.SeqRate = Specs[i].Rate;
		}
		return Set;
	}

	inline std::vector<FSeqSpec> DefaultSpecs()
	{
		return {{TEXT("Idle"), 10, 10.f}, {TEXT("Walk"), 10, 10.f}, {TEXT("Run"), 5, 10.f},
			{TEXT("CrIdle"), 10, 10.f}, {TEXT("CrWalk"), 10, 10.f}, {TEXT("CrRun"), 5, 10.f}};
	}

	// The pawn with its mesh, instance and base set; Bones places each bone in the pawn's frame.
	struct FPawnRig
	{
		AEPawn* Pawn = nullptr;
		USkeletalMesh* Mesh = nullptr;
		UMeshAnimation* Set = nullptr;
		USkeletalMeshInstance* Inst = nullptr;
		FAnimOwner Owner;

		void Build(UClass* Class, const std::vector<FSeqSpec>& Specs = DefaultSpecs())
		{
			gametest::GameScriptPackage();
			Pawn = static_cast<AEPawn*>(UObject::ConstructObject(Class, GTransientPackage));
			Mesh = animtest::ChainMesh(BoneNames());
			Set = BaseSet(Specs);
			Mesh->DefaultAnimation = Set;
			Inst = animtest::New<USkeletalMeshInstance>();
			Inst->SetMesh(Mesh);
			Inst->SetActor(Pawn);
			Inst->AnimOwner = &Owner;
			Inst->EnsureChannel(PAWN_MIN_ANIM_CHANNELS - 1);
			Pawn->Mesh = Mesh;
			Pawn->MeshInstance = Inst;
			Pawn->IdleAnim = FName(TEXT("Idle"));
			Pawn->WalkAnim = FName(TEXT("Walk"));
			Pawn->RunAnim = FName(TEXT("Run"));
			Pawn->CrouchIdleAnim = FName(TEXT("CrIdle"));
			Pawn->CrouchWalkAnim = FName(TEXT("CrWalk"));
			Pawn->CrouchRunAnim = FName(TEXT("CrRun"));
		}

		// Puts each bone at the pawn's location plus its offset, in a frame without turn.
		void PlaceBones(const std::vector<std::pair<const TCHAR*, FVector>>& Offsets)
		{
			Inst->BoneFrames.Empty();
			for (size_t i = 0; i < BoneNames().size(); ++i) Inst->BoneFrames.AddItem(FCoords(FVector(0, 0, 0)));
			for (const auto& O : Offsets)
			{
				const INT Index = Mesh->FindBone(FName(O.first));
				if (Index >= 0) Inst->BoneFrames(Index) = FCoords(O.second);
			}
			Inst->MeshToWorld = FCoords(Pawn->Location);
		}

		// The fading controller of a bone, none when nothing moved it.
		const FBoneFadeController* Fader(const TCHAR* Bone) const
		{
			const INT Index = Mesh->FindBone(FName(Bone));
			for (INT i = 0; i < Inst->BoneControllersB.Num(); ++i)
				if (Inst->BoneControllersB(i).Bone == Index) return &Inst->BoneControllersB(i);
			return nullptr;
		}

		void Walk(FLOAT Speed, FLOAT Blend)
		{
			Pawn->Velocity = FVector(Speed, 0.f, 0.f);
			Pawn->Acceleration = Speed > 0.f ? FVector(1.f, 0.f, 0.f) : FVector(0.f, 0.f, 0.f);
			Pawn->PawnSpeedFraction = Blend;
		}
	};
}
