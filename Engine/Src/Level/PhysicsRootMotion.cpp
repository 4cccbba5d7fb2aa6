// Root motion: the skeletal animation's root bone moves the actor (and the
// pawn, which then keeps its velocity from the displacement).
#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include "PhysicsSkeletalInstance.h"

using namespace Physics;

// Null when the mesh or its instance is not skeletal, so callers must test the result. The
// instance is read from the actor only after MeshGetInstance has run for it.
USkeletalMeshInstance* appPhysicsSkeletalInstance(AActor* Actor)
{
	USkeletalMesh* SkelMesh = Cast<USkeletalMesh>(Actor->Mesh);
	if (!SkelMesh) return nullptr;
	SkelMesh->MeshGetInstance(Actor);
	return Cast<USkeletalMeshInstance>(Actor->MeshInstance);
}

namespace
{
	// This frame's root motion in world space; recomputed unless the pose of this frame is built.
	UBOOL FrameRootMotion(USkeletalMeshInstance* Instance, FVector& OutDelta, FRotator& OutTurn)
	{
		const UBOOL bRecompute = Instance->LastFrameStamp != static_cast<SQWORD>(appEngineFrameCounter());
		return Instance->GetRootMotion(OutDelta, OutTurn, bRecompute, 1);
	}
}

void AActor::PhysRootMotion(FLOAT DeltaTime)
{
	(void)DeltaTime;
	USkeletalMeshInstance* Instance = appPhysicsSkeletalInstance(this);
	if (!Instance || !Level) return;
	FVector Delta;
	FRotator Turn;
	if (!FrameRootMotion(Instance, Delta, Turn) || (Delta.IsZero() && Turn == FRotator(0, 0, 0))) return;
	FCheckResult Hit = NewHit();
	// Turn and displacement go in one move. The sixth argument makes this move ignore pawns, while
	// the pawn version decides that by its flag.
	Level->MoveActor(this, Delta, Rotation + Turn, Hit, 0, 1, 0, 0);
}

void APawn::PhysRootMotion(FLOAT DeltaTime)
{
	USkeletalMeshInstance* Instance = appPhysicsSkeletalInstance(this);
	if (!Instance || !Level)
	{
		// With no skeleton to drive it, the pawn is stopped rather than left with the speed of an
		// earlier frame. A frame that merely has no root motion returns below and leaves the
		// velocity alone.
		Velocity = FVector(0.f, 0.f, 0.f);
		Acceleration = FVector(0.f, 0.f, 0.f);
		return;
	}
	FVector Delta;
	FRotator Turn;
	if (!FrameRootMotion(Instance, Delta, Turn) || (Delta.IsZero() && Turn == FRotator(0, 0, 0))) return;
	const FVector OldLocation = Location;
	FCheckResult Hit = NewHit();
	Level->MoveActor(this, Delta, Rotation + Turn, Hit, 0, HasPawnFlag(PF_RootMotionIgnoresPawns), 0, 0);
	KeepFreeMoveClean(Hit);
	ProcessDirectMoveHit(Hit, KeepsOnGround(), Delta);
	// Measured after the hit is processed, from the distance really covered: 10 units in 0.05
	// seconds give a speed of 200, even if the animation asked for more. A teleport's jump in
	// location is not taken as speed.
	if (!bJustTeleported && DeltaTime > 0.f) Velocity = (Location - OldLocation) / DeltaTime;
}
