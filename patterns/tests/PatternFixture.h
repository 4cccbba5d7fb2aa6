// NPCs with behaviour patterns for the pattern tests: the AI test world's
// manager and controllers, a pattern of a chosen class owned by each, and a
// clock of the patterns' own that the tests move by hand.
#pragma once

#include "Events/AIEventFixture.h"

#include "Anim/AnimTestSupport.h"
#include "NavMesh/NavMeshGrid.h"

#include "ai/NavMesh/NavMesh.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "game/Pawns/EPawn.h"
#include "patterns/Base/EPattern.h"

#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"

#include <new>
#include <vector>

namespace patterntest
{
	constexpr FLOAT Dt = 1.f / 30.f;

	// Two mesh areas side by side: x 0-100 is area 0 (triangles 0 and 1), x 100-200 area 1 (2 and 3).
	inline UENavMesh* MakeTwoAreaMesh()
	{
		UENavMesh* Mesh = static_cast<UENavMesh*>(UObject::ConstructObject(UENavMesh::StaticClass(), GTransientPackage));
		navtest::FillGrid(*Mesh, 2, 1);
		Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
		FNavArea Left, Right;
		for (INT t : {0, 1}) Left.Triangles.AddItem(t);
		for (INT t : {2, 3}) Right.Triangles.AddItem(t);
		Mesh->Areas.AddItem(Left);
		Mesh->Areas.AddItem(Right);
		return Mesh;
	}

	// A one-bone body for Pawn with animations of ten frames each (Sequence, or the names given),
	// whose root first stands still.
	struct FSkeletalBody
	{
		UMeshAnimation* Set = nullptr;
		USkeletalMeshInstance* Instance = nullptr;

		FSkeletalBody(AEPawn* Pawn, FName Sequence) : FSkeletalBody(Pawn, std::vector<FName>{Sequence}) {}
		FSkeletalBody(AEPawn* Pawn, const std::vector<FName>& Sequences)
		{
			USkeletalMesh* Skeleton = ::ConstructObject<USkeletalMesh>(USkeletalMesh::StaticClass(), GTransientPackage);
			FSkelBone Root;
			Root.Name = FName(TEXT("B Pelvis"));
			Skeleton->Bones.AddItem(Root);
			Skeleton->RebuildBoneKinds();
			Set = ::ConstructObject<UMeshAnimation>(UMeshAnimation::StaticClass(), GTransientPackage);
			for (const FName Sequence : Sequences)
			{
				FMotionChunk& M = Set->Motions(Set->Motions.AddZeroed());
				new (&M) FMotionChunk();
				M.TrackTime = 10.f;
				M.Flags = TRACK_PosFloat;
				FMeshAnimSeq& S = Set->Sequences(Set->Sequences.AddZeroed());
				new (&S) FMeshAnimSeq();
				S.SeqName = Sequence;
				S.Words[1] = 10;
				S.SeqRate = 10.f;
			}
			Skeleton->DefaultAnimation = Set;
			Instance = ::ConstructObject<USkeletalMeshInstance>(USkeletalMeshInstance::StaticClass(), GTransientPackage);
			Instance->SetMesh(Skeleton);
			Instance->SetActor(Pawn);
			Instance->EnsureChannel(PAWN_MIN_ANIM_CHANNELS - 1);
			Pawn->Mesh = Skeleton;
			Pawn->MeshInstance = Instance;
			Instance->MeshToWorld = FCoords(Pawn->Location);
			SetTravel(FVector(0.f, 0.f, 0.f));
		}
		// Every animation carries the root from where the pawn stands by Travel.
		void SetTravel(const FVector& Travel) const
		{
			const FQuaternion Still(0, 0, 0, 1);
			for (INT i = 0; i < Set->Motions.Num(); ++i)
			{
				FMotionChunk& M = Set->Motions(i);
				M.AnimTracks.Empty();
				M.AnimTracks.AddItem(animtest::MakeTrack({{0, Still, FVector(0, 0, 0)}, {9, Still, Travel}}, TRACK_PosFloat));
			}
		}
	};

	class PatternTest : public aitest::AIWorldTest
	{
	protected:
		void TearDown() override
		{
			for (AEPattern* P : OwnPatterns) P->Destroy();
			aitest::AIWorldTest::TearDown();
		}

		template <class T> T* AddPatternNpc(FLOAT X)
		{
			AEAIController* C = AddNpc(X, 0);
			T* P = ::ConstructObject<T>(T::StaticClass(), GTransientPackage);
			P->Owner = C;
			P->Controller = C;
			P->TimeOutsideLevel = Now;
			C->Pattern = P;
			OwnPatterns.push_back(P);
			return P;
		}

		void SetTime(DOUBLE Time)
		{
			Now = Time;
			for (AEPattern* P : OwnPatterns) P->TimeOutsideLevel = Now;
		}

		// One frame: every pattern ticks, then the manager's delivery pass.
		void PatternFrame(FLOAT DeltaSeconds = Dt)
		{
			for (AEPattern* P : OwnPatterns) P->Tick(DeltaSeconds, 0);
			EndFrame();
			SetTime(Now + DeltaSeconds);
		}

		static FAIEvent Event(BYTE Code, const FVector& Where = FVector(0, 0, 0), AActor* Subject = nullptr)
		{
			FAIEvent E;
			E.Code = Code;
			E.Location = Where;
			E.Subject = Subject;
			return E;
		}

		DOUBLE Now = 100.0;
		std::vector<AEPattern*> OwnPatterns;
	};

	// NPCs of one active group pattern the manager knows.
	class GroupPatternTest : public PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			Group = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
			Group->GroupFlags = PGF_Active;
			Manager->GroupPatterns.AddItem(Group);
		}
		void TearDown() override
		{
			Manager->GroupPatterns.Empty();
			Group->Destroy();
			PatternTest::TearDown();
		}
		AEPattern* Group = nullptr;
	};

	// A level of placed actors around a pattern of its own, for natives that find actors by
	// tag; TInfo is the level information the test listens to.
	template <class TInfo> class PatternLevelWorld : public PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
			Level->AddToRootSet();
			Info = ::ConstructObject<TInfo>(TInfo::StaticClass(), GTransientPackage);
			Info->SetBegunPlay(1);
			Pattern = AddPatternNpc<AEPattern>(0.f);
			Place(Pattern, NAME_None);
		}
		void TearDown() override
		{
			// Patterns and NPCs are the base fixture's to destroy.
			for (AActor* A : Placed)
				if (!Cast<AEPattern>(A) && !Cast<AEAIPawn>(A)) A->Destroy();
			Info->Destroy();
			Level->RemoveFromRootSet();
			PatternTest::TearDown();
		}
		void Place(AActor* A, FName Tag)
		{
			A->Tag = Tag;
			A->Level = Level;
			A->LevelInfo = Info;
			Level->Actors.AddItem(A);
			Placed.push_back(A);
		}
		// Runs one native call of a pattern's script, the fixture's own unless another is named.
		void Run(FScriptAssembler& Code, AEPattern* On = nullptr)
		{
			AEPattern* Self = On ? On : Pattern;
			Code.Token(EX_Stop);
			FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
			appRunScriptStatements(Self, Frame, nullptr, 0);
		}

		ULevel* Level = nullptr;
		TInfo* Info = nullptr;
		AEPattern* Pattern = nullptr;
		std::vector<AActor*> Placed;
	};
}
