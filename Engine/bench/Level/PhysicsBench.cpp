// Pawn physics ticks per second with 1, 50 and 500 pawns walking on a flat
// floor. The level answers from a plane, so the time measured is the walking
// code's own (velocity, sub-steps, floor follow), not the collision queries'.
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Brush.h"
#include "engine/Level/PhysicsConstants.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
	// A floor plane at Z 0: sweeps stop on it, line checks find it.
	class UPlaneLevel : public ULevel
	{
		DECLARE_CLASS(UPlaneLevel, ULevel, 0, EngineBench)

		ALevelInfo* Info = nullptr;

		// Finds where a box's underside meets Z 0 and gives the time as a fraction of the move.
		// From Z 42 with half height 40 and a fall of 4, the bottom is at 2, so the time is 2 / 4
		// = 0.5 and the box stops at Z 40.
		static UBOOL SweepToFloor(const FVector& Start, const FVector& Delta, FLOAT HalfHeight, FCheckResult& Hit)
		{
			const FLOAT Bottom = Start.Z - HalfHeight;
			// Level and upward moves never hit, which also keeps the division below away from
			// zero.
			if (Delta.Z >= 0.f || Bottom + Delta.Z > 0.f) return 0;
			// A box already touching or below the floor stops at time 0; it isn't pushed back up.
			Hit.Time = Bottom <= 0.f ? 0.f : Bottom / -Delta.Z;
			Hit.Normal = FVector(0.f, 0.f, 1.f);
			Hit.Location = Start + Delta * Hit.Time;
			return 1;
		}
		// Applies the rotation in full and the move up to the floor. It returns 1 even when
		// blocked, so the caller learns of the floor from Hit.
		UBOOL MoveActor(AActor* Actor, const FVector& Delta, const FRotator& NewRotation, FCheckResult& Hit,
			UBOOL, UBOOL, UBOOL, UBOOL) override
		{
			Hit = Physics::NewHit();
			Actor->Rotation = NewRotation;
			if (SweepToFloor(Actor->Location, Delta, Actor->CollisionHeight, Hit))
			{
				Hit.Actor = Info;
				Actor->Location = Actor->Location + Delta * Hit.Time;
			}
			else
				Actor->Location = Actor->Location + Delta;
			return 1;
		}
		UBOOL FarMoveActor(AActor* Actor, const FVector& Dest, UBOOL, UBOOL, UBOOL) override
		{
			Actor->Location = Dest;
			return 1;
		}
		// Returns 1 for a clear line and 0 for a hit, the reverse of SweepToFloor. The Z extent
		// acts as the half height, so a line with zero extent stops at the plane itself.
		UBOOL SingleLineCheck(FCheckResult& Hit, AActor*, const FVector& End, const FVector& Start, DWORD, FVector Extent,
			UBOOL, UBOOL) override
		{
			Hit = Physics::NewHit();
			if (!SweepToFloor(Start, End - Start, Extent.Z, Hit)) return 1;
			Hit.Actor = Info;
			return 0;
		}
		UBOOL SinglePointCheck(const FVector& Location, const FVector& Extent, DWORD, AActor*, FCheckResult*) override
		{
			// Touching the plane counts as blocked: a centre at Z 40 with extent 40 does not fit.
			return Location.Z - Extent.Z > 0.f;
		}
	};
	IMPLEMENT_CLASS(UPlaneLevel)

	struct FPawnField
	{
		UPlaneLevel* Level;
		ALevelInfo* Info;
		APhysicsVolume* Volume;
		std::vector<APawn*> Pawns;

		explicit FPawnField(INT Count)
		{
			appInitCRCTable();
			if (!FName::GetInitialized()) FName::StaticInit();
			if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
			Level = static_cast<UPlaneLevel*>(UObject::ConstructObject(UPlaneLevel::StaticClass(), GTransientPackage));
			Info = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), Level));
			// Floor hits report this actor, so it is set before any pawn moves.
			Level->Info = Info;
			// The same step that the timed loop passes to PerformPhysics.
			Info->FrameDeltaTime = 1.f / 60.f;
			Volume = static_cast<APhysicsVolume*>(UObject::ConstructObject(APhysicsVolume::StaticClass(), Level));
			Volume->ZoneVelocity = FVector(0.f, 0.f, 0.f);
			for (INT i = 0; i < Count; ++i)
			{
				APawn* Pawn = static_cast<APawn*>(UObject::ConstructObject(APawn::StaticClass(), Level));
				Pawn->Level = Level;
				Pawn->LevelInfo = Info;
				Pawn->Region.ZoneNumber = 1;
				Pawn->PhysicsVolume = Volume;
				Pawn->CollisionRadius = 20.f;
				Pawn->CollisionHeight = 40.f;
				Pawn->GroundSpeed = 440.f;
				Pawn->AccelRate = 2048.f;
				Pawn->SpeedFactor = 1.f;
				Pawn->Health = 100;
				Pawn->ActorFlags2 |= AF2_IsPawn;
				Pawn->ActorFlags3 |= AF3_CollideWorld;
				// Rows of 32 pawns, 100 units apart: pawn 33 stands at (100, 100). With half
				// height 40 the underside starts 2.15 above the floor.
				Pawn->Location = FVector(static_cast<FLOAT>(i % 32) * 100.f, static_cast<FLOAT>(i / 32) * 100.f, 42.15f);
				Pawn->Velocity = FVector(0.f, 0.f, 0.f);
				// Each pawn heads its own way so speeds and sub-steps differ.
				Pawn->Acceleration = FRotator(0, i * 2731, 0).Vector() * 2048.f;
				// The pawn starts in the walking state with its base on the actor that the level
				// reports as the floor.
				Pawn->Base = Info;
				Pawn->Physics = PM_Walking;
				Pawns.push_back(Pawn);
			}
		}
	};
}

// Setup stays outside the timed loop. Position and velocity carry over from one iteration to the
// next, and the floor has no edge for a pawn to walk off.
static void BM_WalkingPawnTicks(benchmark::State& State)
{
	FPawnField Field(static_cast<INT>(State.range(0)));
	for (auto _ : State)
	{
		for (APawn* Pawn : Field.Pawns) Pawn->PerformPhysics(1.f / 60.f);
		benchmark::ClobberMemory();
	}
	// Counted per pawn, so 1,000 iterations with 50 pawns are 50,000 ticks.
	State.SetItemsProcessed(State.iterations() * State.range(0));
	State.SetLabel("pawn ticks");
}
BENCHMARK(BM_WalkingPawnTicks)->Arg(1)->Arg(50)->Arg(500);
