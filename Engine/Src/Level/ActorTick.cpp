// The actor's tick steps: owner-first ordering, script and physics, timers.
#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelStacks.h"

namespace
{
	UBOOL HasTickedThisFrame(const AActor* Actor, const ULevel* Level)
	{
		return Actor->HasFlag1(AF1_TickParity) == (Level->TickParity != 0);
	}

	// Links Actor in front of the level's deferred list; the level ticks that
	// list after the others without asking again, so an owner cycle ends there.
	void Defer(AActor* Actor)
	{
		FDeferredTick* Memory = GFrameStack.Push<FDeferredTick>();
		FDeferredTick* Node = new (Memory) FDeferredTick{Actor, Actor->Level->DeferredTicks};
		Actor->Level->DeferredTicks = Node;
	}
}

UBOOL AActor::CheckOwnerTicked()
{
	if (!Owner || !Level || HasTickedThisFrame(Owner, Level)) return 1;
	Defer(this);
	return 0;
}

UBOOL APawn::CheckOwnerTicked()
{
	if (!Level) return 1;
	if ((Owner && !HasTickedThisFrame(Owner, Level)) || (Controller && !HasTickedThisFrame(Controller, Level)))
	{
		Defer(this);
		return 0;
	}
	return 1;
}

void AActor::TickScriptAndPhysics(FLOAT DeltaSeconds)
{
	eventTick(DeltaSeconds);
	RunStateCode();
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
	TimerCounter -= TimerRate;
	if (!HasFlag1(AF1_TimerLoop)) TimerRate = 0.f;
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
