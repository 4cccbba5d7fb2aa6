// One level frame: time, the level information, the main or paused pass with
// its deferred passes, the post-tick pass, then the batched cleanup.
#include "engine/Level/Level.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/LevelPhysics.h"

#include "engine/Level/Actor.h"
#include "engine/Level/ActiveZones.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/LevelStacks.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/World/Model.h"
#include "engine/Client/UnViewport.h"
#include "core/Script/ScriptEvents.h"
#include "core/System/Clock.h"

#include <algorithm>
#include <new>
#include <vector>

FChunkStack GFrameStack;
FZoneMask GForcedActiveZones;
UBOOL GActiveZonesDirty = 1;
UBOOL GZoneActivation = 1;

void appMarkActiveZonesDirty() { GActiveZonesDirty = 1; }
void appResetForcedActiveZones() { GForcedActiveZones.Clear(); }
void appAddForcedActiveZone(AActor* Zone)
{
	if (Zone) GForcedActiveZones.Add(Zone->Region.ZoneNumber);
}
void appRemoveForcedActiveZone(AActor* Zone)
{
	if (!Zone) return;
	const INT N = Zone->Region.ZoneNumber;
	GForcedActiveZones.Words[N >> 5] &= ~(1u << (N & 31));
}

namespace
{
	UBOOL TickedThisFrame(const AActor* Actor, const ULevel* Level)
	{
		return Actor->HasFlag1(AF1_TickParity) == (Level->TickParity != 0);
	}
	void MarkTicked(AActor* Actor, const ULevel* Level) { AActor::SetBit(Actor->ActorFlags1, AF1_TickParity, Level->TickParity); }
}

ALevelInfo* ULevel::GetLevelInfo() const
{
	return Actors.Num() ? Cast<ALevelInfo>(reinterpret_cast<UObject*>(Actors(0))) : nullptr;
}

void ULevel::QueueDeferredTick(AActor* Actor)
{
	FDeferredTick* Memory = GFrameStack.Push<FDeferredTick>();
	if (Memory) DeferredTicks = new (Memory) FDeferredTick{Actor, DeferredTicks};
}

void ULevel::UpdateActiveZones()
{
	if (!GActiveZonesDirty) return;
	const UBOOL bEditor = Services && Services->IsEditor();
	if (GZoneActivation && !bEditor)
	{
		for (INT i = FirstDynamicActor; i < Actors.Num(); ++i)
			if (AActor* A = Actors(i))
				if (!A->HasFlag3(AF3_NeverDormant)) A->ActorFlags1 |= AF1_DormantWhenUnseen;
		FZoneMask M = GForcedActiveZones;
		// A pawn's own zone stays awake whatever its zone record holds, and with
		// it the zones the record names.
		auto KeepAwake = [this, &M](const APawn* Pawn, FZoneMask FZoneProperties::*Mask)
		{
			const INT Zone = Pawn->Region.ZoneNumber;
			M.Add(Zone);
			if (Model && Model->Zones.IsValidIndex(Zone)) M |= Model->Zones(Zone).*Mask;
		};
		// Players keep their pawn's zone and the zones that wake with it awake.
		// The game keeps no player list yet, so the level's player controllers
		// stand in for it.
		for (INT i = FirstDynamicActor; i < Actors.Num(); ++i)
		{
			APlayerController* Player = Cast<APlayerController>(Actors(i));
			if (Player && Player->Pawn) KeepAwake(Player->Pawn, &FZoneProperties::ActivationMask);
		}
		// An alerted AI group keeps its members' zones and what they open onto
		// awake, except for members out of play for now.
		if (ALevelInfo* Info = GetLevelInfo())
			for (const FLevelAIGroup& Group : Info->AIGroups)
			{
				if (!(Group.GroupFlags & AIGF_Alerted)) continue;
				for (APawn* Member : Group.Members)
				{
					if (!Member || Member->IsPendingDestroy()) continue;
					if ((Member->ZoneFlags & PZF_ZonePlayerAbsent) && Member->IsInactive()) continue;
					KeepAwake(Member, &FZoneProperties::Connectivity);
				}
			}
		// While a player is inside an AI zone, its NPCs' zones stay awake unless
		// the NPC has been told no player is near and says it may rest.
		if (ALevelInfo* Info = GetLevelInfo())
			for (AEAIZone* Zone : Info->AIZones)
			{
				if (!Zone || !Zone->IsPlayerInside()) continue;
				for (APawn* Member : Zone->Pawns)
				{
					if (!Member || Member->IsPendingDestroy()) continue;
					if ((Member->ZoneFlags & PZF_ZonePlayerAbsent) && Member->IsAvailableForAI()) continue;
					M.Add(Member->Region.ZoneNumber);
				}
			}
		if (!(M == FZoneMask()))
			for (INT i = FirstDynamicActor; i < Actors.Num(); ++i)
			{
				AActor* A = Actors(i);
				if (!A) continue;
				UBOOL bActive = M.Contains(A->Region.ZoneNumber);
				// Leaves name their zone through the model's leaf records.
				for (INT k = 0; !bActive && Model && k < A->Leaves.Num(); ++k)
				{
					const INT Leaf = A->Leaves(k);
					if (Leaf >= 0 && Leaf < Model->Leaves.Num()) bActive = M.Contains(Model->Leaves(Leaf).Zone);
				}
				if (bActive) A->ActorFlags1 &= ~AF1_DormantWhenUnseen;
			}
	}
	GActiveZonesDirty = 0;
}

namespace
{
	UBOOL WaitsInList(const FDeferredTick* Node, const AActor* Actor, const ULevel* Level)
	{
		if (!Actor || TickedThisFrame(Actor, Level) || Actor->IsPendingDestroy()) return 0;
		for (; Node; Node = Node->Next)
			if (Node->Actor == Actor) return 1;
		return 0;
	}

	// The deferred actor at which the waits are broken: following what each
	// waits for from the first one left, either an actor met twice (one of a
	// cycle, so that its followers still tick after it) or the last one whose
	// awaited actor never ticks this frame (dormant, static or gone).
	AActor* OwnerWaitToBreak(FDeferredTick* List, ULevel* Level)
	{
		AActor* At = nullptr;
		for (FDeferredTick* Node = List; Node && !At; Node = Node->Next)
			if (WaitsInList(List, Node->Actor, Level)) At = Node->Actor;
		std::vector<AActor*> Walked;
		while (At && std::find(Walked.begin(), Walked.end(), At) == Walked.end())
		{
			Walked.push_back(At);
			AActor* Awaited = At->TickAwaited();
			if (!WaitsInList(List, Awaited, Level)) return At;
			At = Awaited;
		}
		return At;
	}
}

INT ULevel::TickDeferred(INT TickType, FLOAT DeltaSeconds, UBOOL bPaused)
{
	INT Ticked = 1;
	while (DeferredTicks && Ticked > 0)
	{
		FDeferredTick* Node = DeferredTicks;
		DeferredTicks = nullptr;
		Ticked = 0;
		for (; Node; Node = Node->Next)
		{
			AActor* A = Node->Actor;
			if (!A || TickedThisFrame(A, this) || A->IsPendingDestroy()) continue;
			if (bPaused && !A->HasFlag1(AF1_TickWhilePaused))
				MarkTicked(A, this);
			else
				Ticked += A->Tick(DeltaSeconds, TickType) ? 1 : 0;
		}
		// A pass in which nobody ticked leaves only actors whose owners wait too
		// (a cycle) or never tick this frame: without a break they would never
		// tick at all. One of them ticks without waiting, and the passes go on,
		// so those that follow it still tick after it.
		if (Ticked == 0)
			if (AActor* Break = OwnerWaitToBreak(DeferredTicks, this))
			{
				OwnerWaitBreak = Break;
				Ticked = Break->Tick(DeltaSeconds, TickType) ? 1 : 0;
				OwnerWaitBreak = nullptr;
			}
	}
	return Ticked;
}

namespace
{
	// Caches older than this many seconds of level time since the actor was last drawn are freed.
	constexpr FLOAT LightingCacheLife = 5.f;

	void FreeCache(void*& Cache)
	{
		appFree(Cache);
		Cache = nullptr;
	}
}

// Static actors' lighting is built when they are drawn; one not drawn for a
// while gives its memory back (checked once every hundred frames).
void ULevel::PurgeStaticLightingCache()
{
	if (Services && Services->IsEditor()) return;
	const QWORD Frame = Services ? Services->FrameCounter() : 0;
	ALevelInfo* Info = GetLevelInfo();
	if (Frame % 100 != 0 || !Info) return;
	const INT End = std::min(FirstDynamicActor, Actors.Num());
	for (INT i = 0; i < End; ++i)
	{
		AActor* A = Actors(i);
		if (A && A->RenderCache && Info->LevelTime - LightingCacheLife > A->LastRenderTime) FreeCache(A->RenderCache);
	}
}

// Dynamic actors' cached render data, half-way between the static purges;
// an actor never drawn keeps its data.
void ULevel::PurgeDynamicLightingCache()
{
	if (Services && Services->IsEditor()) return;
	const QWORD Frame = Services ? Services->FrameCounter() : 0;
	ALevelInfo* Info = GetLevelInfo();
	if (Frame % 100 != 50 || !Info) return;
	for (INT i = 0; i < Actors.Num(); ++i)
	{
		AActor* A = Actors(i);
		if (A && A->RenderBlock1 && A->LastRenderTime != 0.f && A->LastRenderTime < Info->LevelTime - LightingCacheLife)
			FreeCache(A->RenderBlock1);
	}
}

UBOOL ULevel::Tick(INT TickType, FLOAT DeltaSeconds)
{
	const UBOOL bEditor = Services && Services->IsEditor();
	if (!bEditor)
	{
		PurgeStaticLightingCache();
		PurgeDynamicLightingCache();
	}
	UpdateActiveZones();
	FChunkMark ScratchMark(GScratchStack);
	FChunkMark FrameMark(GFrameStack);
	bInTick = 1;
	if (CollisionHash) CollisionHash->Tick();

	ALevelInfo* Info = GetLevelInfo();
	const UBOOL bPaused = Info && Info->Pauser != 0;
	const UBOOL bPauseTicks = Info && (Info->LevelFlags & LIF_PauseTicks);
	if (!bPaused) TimeSeconds += DeltaSeconds;
	if (Info)
	{
		Info->LevelTime = static_cast<FLOAT>(TimeSeconds);
		UpdateTime(Info);
		if (Info->LevelFlags & LIF_RestrictedTicks) TickType = 1;
		Info->FrameDeltaTime = DeltaSeconds;
		if (!bPaused || bPauseTicks) Info->Tick(DeltaSeconds, TickType);
	}

	if (TickType != 0 && (!bPaused || bPauseTicks))
	{
		FrameZoneMask.Clear();
		DeferredTicks = nullptr;
		if (Info) MarkTicked(Info, this);
		// The physics world steps before any actor ticks.
		if (GLevelPhysics && !bEditor) GLevelPhysics->StepLevel(this, DeltaSeconds);
		for (INT i = FirstDynamicActor; i < Actors.Num(); ++i)
		{
			AActor* A = Actors(i);
			if (A && !A->IsPendingDestroy() && (bEditor || !A->HasFlag1(AF1_DormantWhenUnseen)))
				A->Tick(DeltaSeconds, TickType);
		}
		// Even when every actor of the pass waited (all of them in owner cycles), the deferred passes run and break the cycles.
		TickDeferred(TickType, DeltaSeconds, 0);
		for (INT i = FirstDynamicActor; i < Actors.Num(); ++i)
			if (AActor* A = Actors(i))
				if (!A->IsPendingDestroy()) A->PostTickAll();
		if (Info && TickType != 1) Info->UpdateNextPawnVisibility();
	}
	else if (bPaused)
	{
		DeferredTicks = nullptr;
		for (INT i = FirstDynamicActor; i < Actors.Num(); ++i)
		{
			AActor* A = Actors(i);
			if (!A) continue;
			APlayerController* PC = Cast<APlayerController>(A);
			if (PC && PC->Player)
			{
				// A paused player still reads input (to unpause) and feels its rumble run out.
				UViewport* Viewport = Cast<UViewport>(PC->Player);
				if (Services && Viewport) Services->ReadViewportInput(Viewport, DeltaSeconds);
				if (PC->PlayerInput)
				{
					struct { FLOAT DeltaTime; } Parms{DeltaSeconds};
					appProcessEvent(PC->PlayerInput, FName(NAME_PlayerInput), &Parms);
				}
				PC->UpdateForceFeedback(DeltaSeconds);
				MarkTicked(A, this);
			}
			else if (A->HasFlag1(AF1_TickWhilePaused) && !A->IsPendingDestroy())
				A->Tick(DeltaSeconds, TickType);
			else
				MarkTicked(A, this);
		}
		TickDeferred(TickType, DeltaSeconds, 1);
		for (INT i = 0; Services && i < Services->NumViewports(); ++i)
			if (UViewport* Viewport = Services->GetViewport(i))
				if (APlayerController* PC = Cast<APlayerController>(Viewport->Actor)) PC->PauseFlags |= 0x1;
	}
	if (Services) Services->TickInteractionMaster(DeltaSeconds);
	bInTick = 0;
	TickParity = 1 - TickParity;
	DeferredTicks = nullptr;
	FrameMark.Pop();
	ScratchMark.Pop();
	return CleanupDestroyed(0);
}

void ULevel::UpdateTime(ALevelInfo* Info)
{
	if (!Info) return;
	appSystemTime(Info->Year, Info->Month, Info->DayOfWeek, Info->Day, Info->Hour, Info->Minute, Info->Second, Info->Millisecond);
}
