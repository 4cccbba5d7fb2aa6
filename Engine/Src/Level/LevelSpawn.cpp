// Bringing actors into the level and taking them out: the spawn in its steps
// (placement, construction, the begin-play events, the encroachment test) and
// the destruction that detaches, untouches and queues the actor for cleanup.
#include "engine/Level/Level.h"
#include "LevelActorBits.h"

#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/World/TraceFlags.h"

using namespace LevelActorBits;

namespace
{
	constexpr DWORD ObjectTransactional = 0x1;

	// Outside the editor such an actor can be neither spawned nor destroyed, as both methods below
	// ask this.
	UBOOL IsUndeletable(const AActor* A) { return A->HasFlag1(AF1_Static) || A->HasFlag3(Flag3NoDelete); }

	DWORD PlacementFlags(const AActor* Template)
	{
		if (Template->IsPlayerPawn()) return TF_Level | TF_Channel1;
		if (Template->HasFlag2(Flag2IsAIPawn)) return TF_Level | TF_Channel2;
		if (Template->HasFlag2(Flag2Channel3Mover)) return TF_Level | TF_Channel3;
		return TF_Level;
	}
}

// Returns null for an abstract or non-actor class, for a place without room, for a failed
// encroachment test and for an actor that its own begin-play events destroyed. Those events run
// before the encroachment test, so script may already have acted for an actor that is then taken
// back.
AActor* ULevel::SpawnActor(UClass* Class, FName InName, const FVector& InLocation, const FRotator& Rotation,
	AActor* Template, UBOOL bNoCollisionFail, UBOOL bRemoteOwned, AActor* Owner, APawn* Instigator)
{
	(void)bRemoteOwned;
	if (!Class || (Class->ClassFlags & CLASS_Abstract) || !Class->IsChildOf(AActor::StaticClass())) return nullptr;
	AActor* Defaults = reinterpret_cast<AActor*>(Class->GetDefaultObject());
	const UBOOL bEditor = IsEditorLevel(this);
	if (!bEditor && Defaults && IsUndeletable(Defaults)) return nullptr;
	// The undeletable test above looks at the class defaults even if the caller brings a template;
	// size, placement flags and initial values come from the template.
	if (!Template) Template = Defaults;

	FVector Location = InLocation;
	if (Template && (Template->HasFlag3(AF3_CollideWorld) || Template->HasFlag3(Flag3CollideWhenPlacing)) && !bNoCollisionFail)
	{
		const FVector Extent(Template->CollisionRadius, Template->CollisionRadius, Template->CollisionHeight);
		// May shift Location to a free spot nearby. Failing here, before construction, leaves
		// nothing to clean up.
		if (!FindSpot(nullptr, Extent, Location, PlacementFlags(Template))) return nullptr;
	}

	AActor* Actor = Cast<AActor>(UObject::ConstructObject(Class, GetOuter() ? GetOuter() : this, InName, 0,
		reinterpret_cast<const BYTE*>(Template)));
	if (!Actor) return nullptr;
	// New actors go to the end; emptied slots are not filled. The first actor spawned thus gets
	// index 0, where GetLevelInfo looks, and finds itself there if it is the level information.
	const INT Slot = Actors.Add(1);
	Actors(Slot) = Actor;
	Actor->SetFlags(ObjectTransactional);

	ALevelInfo* Info = GetLevelInfo();
	Actor->Tag = Class->GetFName();
	Actor->Region = FPointRegion(Info, INDEX_NONE, 0);
	Actor->LevelInfo = Info;
	Actor->Level = this;
	// The opposite of the level's parity means "not ticked yet": with TickParity at 1 the bit
	// becomes 0, so an actor spawned during a frame can still tick in it.
	AActor::SetBit(Actor->ActorFlags1, AF1_TickParity, !TickParity);
	Actor->Brush = nullptr;
	// A copy of a live actor does not inherit its place among the others: each
	// of these is two-sided, and the other side never heard of the copy.
	Actor->Touching.Empty();
	Actor->Attached.Empty();
	Actor->Base = nullptr;
	Actor->Owner = nullptr;
	Actor->Location = Location;
	Actor->Rotation = Rotation;
	if (Actor->IsCollidingActors() && CollisionHash) CollisionHash->AddActor(Actor);
	Actor->Region = FPointRegion(Info, INDEX_NONE, 0);
	Actor->PhysicsVolume = Info ? Info->PhysicsVolume : nullptr;

	Actor->SetOwner(Owner);
	Actor->Instigator = Instigator;
	Actor->CreateStateFrame();
	Actor->RaiseEvent(FName(TEXT("PreBeginPlay")));
	if (!bEditor) Actor->BeginPlayHook();
	Actor->RaiseEvent(FName(TEXT("BeginPlay")));
	if (Actor->IsPendingDestroy()) return nullptr;

	Actor->SetZone(Slot == 0, 1);
	Actor->ResetRenderData();

	if (!bNoCollisionFail)
	{
		// Out of the hash for the test, as in FarMoveActor, and back in only once the place is
		// accepted.
		const UBOOL bHashed = Actor->IsCollidingActors() && CollisionHash;
		if (bHashed) CollisionHash->RemoveActor(Actor);
		if (CheckEncroachment(Actor, Actor->Location, Actor->Rotation, 1))
		{
			DestroyActor(Actor);
			return nullptr;
		}
		if (bHashed) CollisionHash->AddActor(Actor);
	}

	Actor->RaiseEvent(FName(TEXT("PostBeginPlay")));
	if (!bEditor) Actor->PostBeginPlay();
	Actor->RaiseEvent(FName(TEXT("SetInitialState")));

	if (!Actor->Base && Actor->HasFlag3(AF3_CollideWorld) && Actor->IsPawnActor()
		&& (Actor->Physics == PM_None || Actor->Physics == PM_Mode4))
		Actor->FindBase();
	// The parity bit keeps the deferred pass from ticking the actor again if the main pass has
	// already reached it.
	if (bInTick) QueueDeferredTick(Actor);
	return Actor;
}

// Returns 1 if the actor is destroyed, also when an earlier or nested call did it, and 0 for null
// or, in play, an undeletable actor. The links to other actors are undone first, and only then is
// the slot emptied and the actor marked.
UBOOL ULevel::DestroyActor(AActor* Actor, UBOOL bNetForce)
{
	(void)bNetForce;
	if (!Actor) return 0;
	const UBOOL bEditor = IsEditorLevel(this);
	if (!bEditor)
	{
		if (IsUndeletable(Actor)) return 0;
		if (Actor->IsPendingDestroy()) return 1;
	}
	// Found before the events but used after them to empty the slot, so Actors must not be
	// compacted in between.
	const INT Index = FindActorIndex(Actor);
	Actor->ActorFlags1 |= Flag1BeingDestroyed;

	// Script may destroy the actor again from any of these events; the first pass to finish wins.
	if (Actor->GetStateFrame() && Actor->GetStateFrame()->CurrentState)
	{
		Actor->RaiseEvent(FName(TEXT("EndState")));
		if (Actor->IsPendingDestroy()) return 1;
	}
	if (Actor->Base)
	{
		Actor->SetBase(nullptr, FVector(0, 0, 1), 1);
		if (Actor->IsPendingDestroy()) return 1;
	}
	// SetBase takes the child out of this list, hence the backward walk with a second look at the
	// index.
	for (INT i = Actor->Attached.Num() - 1; i >= 0; --i)
		if (i < Actor->Attached.Num() && Actor->Attached(i)) Actor->Attached(i)->SetBase(nullptr, FVector(0, 0, 1), 1);
	Actor->RaiseEvent(FName(TEXT("Destroyed")));
	Actor->OnDestroyActor();
	if (Actor->IsPendingDestroy()) return 1;
	// The list links through the actors themselves: none may point at one that is deleted.
	Actor->RemoveFromPriorityList(1);

	// Owner and touch links are searched for in the whole level, so no remaining actor keeps such
	// a pointer to this one.
	for (INT i = 0; i < Actors.Num(); ++i)
	{
		AActor* Other = Actors(i);
		if (!Other || Other == Actor) continue;
		if (Other->Owner == Actor)
		{
			Other->SetOwner(nullptr);
			if (Actor->IsPendingDestroy()) return 1;
		}
		if (Other->Touching.FindItemIndex(Actor) != INDEX_NONE)
		{
			Actor->EndTouch(Other, 1);
			if (Actor->IsPendingDestroy()) return 1;
		}
	}
	if (Actor->Owner)
	{
		struct { AActor* Other; } Parms{Actor};
		Actor->Owner->RaiseEvent(FName(TEXT("LostChild")), &Parms);
		if (Actor->IsPendingDestroy()) return 1;
	}

	if (Actor->IsCollidingActors() && CollisionHash) CollisionHash->RemoveActor(Actor);
	if (Index != INDEX_NONE) Actors(Index) = nullptr;
	// The rain queries walk this list after the actor is gone.
	RainVolumes.RemoveItem(Actor);
	// Set only at this point, which is what lets the checks above recognise a nested call that ran
	// to its end.
	Actor->ActorFlags1 |= AF1_PendingDestroy;
	if (Services) Services->StopActorSounds(Actor);
	Actor->DestroyOnce();

	if (bEditor)
	{
		CleanupDestroyed(1);
		return 1;
	}
	// In play the actor is only queued; the cleanup at the end of ULevel::Tick follows once the
	// passes over the actors are done.
	Actor->NextDeleted = FirstDeleted;
	FirstDeleted = Actor;
	return 1;
}
