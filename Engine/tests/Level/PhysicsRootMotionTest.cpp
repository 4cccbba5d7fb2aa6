// Root motion: the skeletal instance's root motion of the frame moves and
// turns the actor or pawn; a pawn without a skeletal mesh stops.
#include "PhysicsTestWorld.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include <gtest/gtest.h>

namespace
{
	// Gives the actor a skeletal mesh whose instance has this frame's root motion ready.
	void GiveRootMotion(AActor* Actor, const FVector& Delta, const FRotator& Turn)
	{
		appInstallActorLinks();
		USkeletalMesh* Mesh = worldtest::NewObject<USkeletalMesh>();
		Actor->Mesh = Mesh;
		USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(Mesh->MeshGetInstance(Actor));
		ASSERT_NE(Instance, nullptr);
		ASSERT_EQ(Actor->MeshInstance, Instance);
		Instance->bRootTrackLocked = 1;
		Instance->CachedRootTranslation = Delta;
		Instance->CachedRootRotation = Turn;
		// The pose of this frame is built: the root motion stands as computed.
		Instance->LastFrameStamp = static_cast<SQWORD>(appEngineFrameCounter());
	}
}

TEST(PhysicsRootMotion, MovesAndTurnsActorsAndPawns)
{
	for (UBOOL bPawn : {UBOOL(0), UBOOL(1)})
	{
		FPhysicsWorld W;
		AActor* A = bPawn ? static_cast<AActor*>(W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ)))
			: W.Spawn<ATestEventActor>(FVector(0.f, 0.f, 500.f));
		const FVector Start = A->Location;
		GiveRootMotion(A, FVector(12.f, -3.f, 0.f), FRotator(0, 1000, 0));
		A->Physics = PM_RootMotion;
		A->PerformPhysics(0.05f);
		EXPECT_NEAR(A->Location.X, Start.X + 12.f, 1e-3f) << (bPawn ? "pawn" : "actor");
		EXPECT_NEAR(A->Location.Y, Start.Y - 3.f, 1e-3f);
		EXPECT_FLOAT_EQ(A->Location.Z, Start.Z);
		EXPECT_EQ(A->Rotation, FRotator(0, 1000, 0));
		if (bPawn)
		{
			EXPECT_NEAR(A->Velocity.X, 12.f / 0.05f, 1e-2f);
			EXPECT_NEAR(A->Velocity.Y, -3.f / 0.05f, 1e-2f);
		}
	}
}

TEST(PhysicsRootMotion, PawnWithoutASkeletalMeshStops)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
	Pawn->Physics = PM_RootMotion;
	Pawn->Velocity = FVector(100.f, 0.f, 0.f);
	Pawn->Acceleration = FVector(500.f, 0.f, 0.f);
	const FVector Start = Pawn->Location;
	W.Tick(Pawn, 0.05f);
	EXPECT_TRUE(Pawn->Velocity.IsZero());
	EXPECT_TRUE(Pawn->Acceleration.IsZero());
	EXPECT_TRUE(SameBits(Pawn->Location, Start));
}
