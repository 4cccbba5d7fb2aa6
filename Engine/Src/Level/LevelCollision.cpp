// The level's collision switch and what its hash and trees read of actors.
#include "engine/Level/Level.h"

#include "engine/Level/Actor.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/LevelServices.h"
#include "engine/Mesh/StaticMesh.h"

namespace
{
	// Static actors (bit 0x1 of the first flag word) and those being destroyed (bit 0x40000000).
	constexpr DWORD ActorStatic = 0x1;
	constexpr DWORD ActorBeingDestroyed = 0x40000000;

	class FLevelActorAccess : public FCollisionActorAccess
	{
	public:
		UBOOL CanBeHashed(AActor* A) override
		{
			if (A->IsPendingDestroy() || A->HasFlag1(ActorBeingDestroyed)) return 0;
			const UBOOL bEditor = A->Level && A->Level->Services && A->Level->Services->IsEditor();
			return bEditor || !(A->HasFlag1(ActorStatic) || A->HasFlag2(AF2_OutsideCollisionHash));
		}
		UBOOL IsPendingDelete(AActor* A) override { return A->IsPendingDestroy(); }
		DWORD& Stamp(AActor* A) override { return A->CollisionStamp; }
		void NoteHashed(AActor* A) override
		{
			A->HashedLocation = A->Location;
			A->HashedRotation = A->Rotation;
		}
		UPrimitive* GetPrimitive(AActor* A, UBOOL bSimple) override { return A->GetPrimitive(bSimple); }
		UPrimitive* GetCollisionPrimitiveFor(AActor* A, AActor* Source, DWORD TraceFlags, INT& OutFlag) override
		{
			UBOOL Flag = 0;
			UPrimitive* P = A->GetCollisionPrimitiveFor(Source, TraceFlags, Flag);
			OutFlag = Flag ? 1 : 0;
			return P;
		}
		UPrimitive* GetCollisionStaticMesh(AActor* A) override { return A->CollisionStaticMesh; }
		UPrimitive* GetSimpleCollisionPrimitive(AActor* A) override
		{
			if (!A->HasFlag3(AF3_UseSimpleCollision) || !A->Level || !A->Level->Services) return nullptr;
			return A->Level->Services->GetDefaultPrimitive();
		}
		FVector GetLocation(AActor* A) override { return A->Location; }
		FRotator GetRotation(AActor* A) override { return A->Rotation; }
		void SetPlacement(AActor* A, const FVector& L, const FRotator& R) override
		{
			A->Location = L;
			A->Rotation = R;
		}
		FVector GetCylinderExtent(AActor* A) override { return FVector(A->CollisionRadius, A->CollisionRadius, A->CollisionHeight); }
		UBOOL IsAIPawn(AActor* A) override { return A->HasFlag2(0x40); }
		UBOOL IsPawn(AActor* A) override { return A->IsPawnActor(); }
		UBOOL IsVolume(AActor* A) override { return A->IsVolume(); }
		// A static mesh that moves as an encroacher (second flag word, bits 0x80 and 0x40000).
		UBOOL IsStaticMeshEncroacher(AActor* A) override { return A->StaticMesh && (A->ActorFlags2 & (0x80u | 0x40000u)); }
		void MarkTraceMetAIChannel(AActor*) override {}
	};
}

FCollisionActorAccess* appLevelActorAccess()
{
	static FLevelActorAccess Access;
	return &Access;
}

// Static colliding actors are never hashed outside the editor; the tree is
// the only way queries meet them, so a level saved without it has walls of
// air wherever a static mesh stands.
void ULevel::BuildStaticActorTree()
{
	StaticActorTree.Empty();
	for (INT i = 0; i < Actors.Num(); ++i)
	{
		AActor* A = Actors(i);
		if (!A || A->IsPendingDestroy() || A->HasFlag1(ActorBeingDestroyed)) continue;
		if (A->HasFlag1(ActorStatic) && A->IsCollidingActors()) StaticActorTree.AddActor(A);
	}
	StaticActorTree.BuildParameter = 20.f;
	// The build reads the actors' collision boxes.
	if (!StaticActorTree.Access) StaticActorTree.Access = appLevelActorAccess();
	StaticActorTree.Build();
}

void ULevel::SetActorCollision(UBOOL bEnable, UBOOL bKeepEntries)
{
	if (bEnable)
	{
		if (CollisionHash) return;
		FCollisionHash* Hash = FCollisionHash::Create(appLevelActorAccess());
		CollisionHash = Hash;
		for (INT i = FirstDynamicActor; i < Actors.Num(); ++i)
			if (AActor* A = Actors(i))
				if (A->IsCollidingActors() && !A->HasFlag2(AF2_OutsideCollisionHash)) Hash->AddActor(A);
		StaticActorTree.Access = appLevelActorAccess();
		Hash->StaticActorTree = &StaticActorTree;
		return;
	}
	StaticActorTree.Empty();
	if (!CollisionHash) return;
	if (!bKeepEntries)
		for (INT i = FirstDynamicActor; i < Actors.Num(); ++i)
			if (AActor* A = Actors(i))
				if (A->IsCollidingActors() && !A->HasFlag2(AF2_OutsideCollisionHash)) CollisionHash->RemoveActor(A);
	delete CollisionHash;
	CollisionHash = nullptr;
}
