// Movement of a pawn whose physics volume was destroyed under it: the level's
// cleanup leaves it with none, and every mode must still move it safely and
// give it the level's default volume back.
#include "PhysicsTestWorld.h"

#include "engine/Level/PhysicsConstants.h"

namespace
{
	// Each case goes through the same steps in a fresh world: put the pawn in a second volume,
	// destroy that volume, let the cleanup null the pawn's pointer, then tick.
	TEST(PhysicsNoVolume, APawnWhoseVolumeWasDestroyedMovesOnInTheDefaultVolume)
	{
		struct FCase
		{
			const char* What;
			BYTE Physics;
			FVector Start;
			FVector Acceleration;
		};
		const FCase Cases[] = {
			{"walking", PM_Walking, FVector(0.f, 0.f, FPhysicsWorld::StandZ), FVector(2048.f, 0.f, 0.f)},
			{"standing", PM_Walking, FVector(0.f, 0.f, FPhysicsWorld::StandZ), FVector(0.f, 0.f, 0.f)},
			{"falling from rest", PM_Falling, FVector(0.f, 0.f, 500.f), FVector(0.f, 0.f, 0.f)},
			{"flying", PM_Flying, FVector(0.f, 0.f, 500.f), FVector(2048.f, 0.f, 0.f)},
			{"moving directly", PM_DirectMove, FVector(0.f, 0.f, FPhysicsWorld::StandZ), FVector(2048.f, 0.f, 0.f)},
		};
		for (const FCase& C : Cases)
		{
			FPhysicsWorld W;
			W.Volume->Gravity = FVector(0.f, 0.f, -950.f);
			W.Volume->TerminalVelocity = 4000.f;
			W.Volume->GroundFriction = 8.f;
			APhysicsVolume* Pool = W.Spawn<APhysicsVolume>(FVector(0.f, 0.f, 0.f));
			Pool->Gravity = FVector(0.f, 0.f, -950.f);
			ATestEventPawn* Pawn = W.AddPawn(C.Start);
			W.AddController(Pawn);
			Pawn->AirSpeed = 300.f;
			Pawn->Physics = C.Physics;
			// The pawn must refer to the pool before it is destroyed, or the cleanup would have no
			// reference to clear.
			Pawn->PhysicsVolume = Pool;
			ASSERT_TRUE(W.Level->DestroyActor(Pool)) << C.What;
			W.Level->CleanupDestroyed(1);
			ASSERT_EQ(nullptr, Pawn->PhysicsVolume) << C.What << ": the cleanup clears the reference";

			for (INT i = 0; i < 10; ++i)
			{
				// Set again before each tick, so every step starts from the case's input whatever
				// the last one left there.
				Pawn->Acceleration = C.Acceleration;
				W.Tick(Pawn, 0.05f);
			}
			EXPECT_EQ(W.Volume, Pawn->PhysicsVolume) << C.What;
			if (C.Acceleration.X > 0.f) { EXPECT_GT(Pawn->Location.X, C.Start.X + 10.f) << C.What; }
			// Ten ticks make 0.5 s, so a free fall at 950 covers about 0.5 * 950 * 0.25 = 119
			// units, far past the 10 asked for. Every other mode, flying included, must hold its
			// height.
			if (C.Physics == PM_Falling) EXPECT_LT(Pawn->Location.Z, C.Start.Z - 10.f) << C.What << ": it falls";
			else EXPECT_NEAR(C.Start.Z, Pawn->Location.Z, 1.f) << C.What;
		}
	}
}
