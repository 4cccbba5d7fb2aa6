// Deleting destroyed actors in batches: the list is compacted, references to
// the dying actors are cleared everywhere, then they go (in lock-step play
// only once every peer agreed on the frame).
#include "engine/Level/Level.h"

#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/LevelServices.h"
#include "engine/Mesh/Mesh.h"
#include "core/Base/Archive.h"

namespace
{
	// The synchronisation event of a lock-step cleanup.
	constexpr INT LockStepCleanupSyncEvent = 10;

	UBOOL IsDying(const UObject* Object)
	{
		const AActor* Actor = Cast<AActor>(const_cast<UObject*>(Object));
		return Actor && Actor->IsPendingDestroy();
	}

	// Walks an object's stored references and clears those to destroyed actors.
	class FDeletedReferenceCleaner : public FArchive
	{
	public:
		FArchive& SerializeObject(UObject*& Object) override
		{
			if (Object && IsDying(Object)) Object = nullptr;
			return *this;
		}
	};

	template <class T> void ClearIfDying(T*& Ref)
	{
		if (Ref && IsDying(Ref)) Ref = nullptr;
	}

	// The native links between actors that their stored form does not carry.
	void ClearNativeLinks(AActor* Actor)
	{
		ClearIfDying(Actor->Owner);
		ClearIfDying(Actor->Base);
		ClearIfDying(Actor->Instigator);
		for (INT i = Actor->Touching.Num() - 1; i >= 0; --i)
			if (!Actor->Touching(i) || IsDying(Actor->Touching(i))) Actor->Touching.Remove(i);
		for (INT i = Actor->Attached.Num() - 1; i >= 0; --i)
			if (!Actor->Attached(i) || IsDying(Actor->Attached(i))) Actor->Attached.Remove(i);
		if (APawn* Pawn = Cast<APawn>(Actor)) ClearIfDying(Pawn->Controller);
		if (AController* Controller = Cast<AController>(Actor))
		{
			ClearIfDying(Controller->Pawn);
			ClearIfDying(Controller->MoveTarget);
		}
		if (APlayerController* Player = Cast<APlayerController>(Actor)) ClearIfDying(Player->ViewTarget);
		if (ALevelInfo* Info = Cast<ALevelInfo>(Actor))
		{
			for (FLevelAIGroup& Group : Info->AIGroups)
			{
				for (INT i = Group.Members.Num() - 1; i >= 0; --i)
					if (IsDying(Group.Members(i))) Group.Members.Remove(i);
				for (INT i = Group.Actors.Num() - 1; i >= 0; --i)
					if (!Group.Actors(i).Actor || IsDying(Group.Actors(i).Actor)) Group.Actors.Remove(i);
			}
			for (INT i = Info->LightVolumes.Num() - 1; i >= 0; --i)
			{
				FLevelLightVolume& V = Info->LightVolumes(i);
				ClearIfDying(V.Light);
				if (!V.Volume || IsDying(V.Volume)) Info->LightVolumes.Remove(i);
			}
			for (INT i = Info->AreaVolumes.Num() - 1; i >= 0; --i)
			{
				FLevelAreaVolume& V = Info->AreaVolumes(i);
				for (INT j = V.Entrances.Num() - 1; j >= 0; --j)
					if (!V.Entrances(j).Actor || IsDying(V.Entrances(j).Actor)) V.Entrances.Remove(j);
				if (!V.Volume || IsDying(V.Volume)) Info->AreaVolumes.Remove(i);
			}
		}
	}
}

void ULevel::ClearDeletedReferences()
{
	FDeletedReferenceCleaner Cleaner;
	for (INT i = 0; i < Actors.Num(); ++i)
		if (AActor* Actor = Actors(i))
		{
			Actor->Serialize(Cleaner);
			ClearNativeLinks(Actor);
		}
}

UBOOL ULevel::CleanupDestroyed(UBOOL bForce)
{
	const UBOOL bEditor = Services && Services->IsEditor();
	if (!bEditor && !bForce) CompactActors();
	if (!FirstDeleted) return 0;
	INT Count = 0;
	for (AActor* A = FirstDeleted; A; A = A->NextDeleted) ++Count;
	if (Count < 64 && !bForce) return 0;
	if (Services && Services->InLockStepGame())
	{
		// Every peer must delete the same actors on the same frame: the batch waits for the sync.
		if (!bForce)
		{
			if (Services->LockStepRunning() && !bCleanupSyncPending)
			{
				Services->PostSyncEvent(LockStepCleanupSyncEvent);
				bCleanupSyncPending = 1;
			}
			return 0;
		}
		bCleanupSyncPending = 0;
	}
	ClearDeletedReferences();
	if (bEditor) return 0;
	while (FirstDeleted)
	{
		AActor* A = FirstDeleted;
		FirstDeleted = A->NextDeleted;
		if (A->MeshInstance)
		{
			delete A->MeshInstance;
			A->MeshInstance = nullptr;
		}
		delete A;
	}
	return 1;
}
