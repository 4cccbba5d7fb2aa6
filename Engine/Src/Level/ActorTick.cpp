// The actor's tick steps: owner-first ordering, script and physics, timers.
#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelStacks.h"
#include "engine/Level/LevelInfo.h"

#include "core/Script/ScriptFrame.h"

#include <cmath>

namespace
{
	UBOOL HasTickedThisFrame(const AActor* Actor, const ULevel* Level)
	{
		return Actor->HasFlag1(AF1_TickParity) == (Level->TickParity != 0);
	}

	// Links Actor in front of the level's deferred list; the level ticks that
	// list after the others, and breaks an owner cycle there (see TickDeferred).
	void Defer(AActor* Actor)
	{
		FDeferredTick* Memory = GFrameStack.Push<FDeferredTick>();
		FDeferredTick* Node = new (Memory) FDeferredTick{Actor, Actor->Level->DeferredTicks};
		Actor->Level->DeferredTicks = Node;
	}
}

AActor* AActor::TickAwaited()
{
	return Owner && Level && !HasTickedThisFrame(Owner, Level) ? Owner : nullptr;
}

AActor* APawn::TickAwaited()
{
	if (AActor* Awaited = AActor::TickAwaited()) return Awaited;
	return Controller && Level && !HasTickedThisFrame(Controller, Level) ? Controller : nullptr;
}

UBOOL AActor::CheckOwnerTicked()
{
	if (!Level || Level->OwnerWaitBreak == this || !TickAwaited()) return 1;
	Defer(this);
	return 0;
}

void AActor::TickScriptAndPhysics(FLOAT DeltaSeconds)
{
	eventTick(DeltaSeconds);
	appRunStateCode(this, DeltaSeconds);
	UpdateTimers(DeltaSeconds);
	if (LifeSpan != 0.f)
	{
		if (LifeSpan <= 0.0001f)
		{
			if (Level) Level->DestroyActor(this);
			return;
		}
		LifeSpan -= DeltaSeconds;
		// Exactly 0 would read as "unlimited"; the next tick must still destroy it.
		if (LifeSpan == 0.f) LifeSpan = -0.001f;
	}
	if (!IsPendingDestroy() && Physics != 0) PerformPhysics(DeltaSeconds);
}

void AActor::UpdateTimers(FLOAT DeltaSeconds)
{
	if (TimerRate <= 0.f) return;
	TimerCounter += DeltaSeconds;
	if (TimerCounter < TimerRate) return;
	// Every elapsed period is taken off; the event fires once however many there were.
	const FLOAT Periods = std::floor(TimerCounter / TimerRate);
	TimerCounter -= Periods * TimerRate;
	if (Periods != 0.f && !HasFlag1(AF1_TimerLoop)) TimerRate = 0.f;
	eventTimer();
}

void AActor::TwoWallAdjust(const FVector& DesiredDir, FVector& Delta, const FVector& HitNormal, const FVector& OldHitNormal, FLOAT HitTime)
{
	const FLOAT Remaining = 1.f - HitTime;
	if ((OldHitNormal | HitNormal) <= 0.f)
	{
		const FVector Crease = (HitNormal ^ OldHitNormal).SafeNormal();
		Delta = Crease * (Delta | Crease) * Remaining;
		if ((Delta | DesiredDir) < 0.f) Delta = -Delta;
	}
	else
	{
		Delta = (Delta - HitNormal * (Delta | HitNormal)) * Remaining;
		if ((Delta | DesiredDir) <= 0.f) Delta = FVector(0, 0, 0);
	}
}

UBOOL AActor::Tick(FLOAT DeltaSeconds, INT TickType)
{
	const DOUBLE Now = Level ? Level->TimeSeconds : 0.0;
	if (HasFlag1(AF1_DormantWhenUnseen) && (Physics == 0 || Physics == 4) && Now - LastRenderTime > 5.0)
	{
		SetBit(ActorFlags1, AF1_TickParity, Level && Level->TickParity);
		return 1;
	}
	SetBit(ActorFlags1, AF1_TickParity, Level && Level->TickParity);
	TickMeshAnimation(DeltaSeconds);
	if (TickType == 1 && !AllowRestrictedTick()) return 1;
	TickScriptAndPhysics(DeltaSeconds);
	if (IsPendingDestroy()) return 1;
	// Pawns, encroaching movers and penetrating actors that can get wet follow the rain volumes.
	const DWORD RainMovers = AF2_IsPawn | 0x80u | 0x8000u;
	if (HasFlag4(AF4_RainAffected) && (ActorFlags2 & RainMovers) && Level)
	{
		AActor* Weather = LevelInfo ? LevelInfo->RainVolume : nullptr;
		const UBOOL bInRainNow = Level->IsActorInRain(this);
		if (bInRainNow && !HasFlag1(AF1_InRain)) EnterRain(Weather);
		else if (!bInRainNow && HasFlag1(AF1_InRain)) LeaveRain(Weather);
		UpdateWetness(DeltaSeconds);
	}
	PostTick(DeltaSeconds);
	return 1;
}
