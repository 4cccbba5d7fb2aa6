/*
 * Flies a tracer in a straight or accelerated path and destroys it at its first hit or once it is
 * in zone 0.
 */
#include "gameplay/Objects/Tracer.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "core/Math/CheckResult.h"

IMPLEMENT_CLASS(AETracer)

namespace
{
	const UBOOL GTracerInstalled = appInstallStaticClassAccessor(TEXT("AETracer"), &AETracer::StaticClass);

	// Cleared each step, before the move (second flag word).
	constexpr DWORD TracerClearedBitB = 0x2000000;
}

void AETracer::PerformPhysics(FLOAT DeltaSeconds)
{
	if (!Level) return;
	if (Region.ZoneNumber == 0)
	{
		Level->DestroyActor(this);
		return;
	}
	ActorFlags2 &= ~TracerClearedBitB;
	if (!(DeltaSeconds > 0.f)) return;
	// Velocity is updated before the move, so this step already uses it. At 5000 units a second, a
	// step of 0.02 covers 100 units.
	if (!Acceleration.IsZero()) Velocity = Velocity + Acceleration * DeltaSeconds;
	FCheckResult Hit;
	// A move that reports nothing hit nothing.
	Hit.Time = 1.f;
	Level->MoveActor(this, Velocity * DeltaSeconds, Rotation, Hit);
	// The move itself may have led to the tracer's deletion, so it is not destroyed twice.
	if (Hit.Time < 1.f && !IsPendingDelete()) Level->DestroyActor(this);
}
