// PM_FollowOwner for actors: effects and sprites glued to their owner.
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"

using namespace Physics;

namespace
{
	constexpr BYTE DrawTypeSprite = 1;
	// Straight up: what a follower faces when its owner stands still.
	constexpr INT PitchStraightUp = 16384;
}

void AActor::PhysFollowOwner(FLOAT DeltaTime)
{
	(void)DeltaTime;
	if (!Owner || !Level) return;
	if (DrawType == DrawTypeSprite)
	{
		FVector Place = Owner->Location;
		if (HasFlag1(FollowWithPivotFlag1))
			Place = Owner->Location + PrePivot;
		else if (HasFlag1(FollowRotationFlag1))
			Place = Owner->Location - Owner->Rotation.Vector() * FollowDistance;
		Level->FarMoveActor(this, Place, 0, 1, 0);
		return;
	}
	Level->FarMoveActor(this, Owner->Location, 0, 1, 0);
	FRotator Facing(PitchStraightUp, 0, 0);
	if (HasFlag1(FollowRotationFlag1))
		Facing = Owner->Rotation;
	else if (!IsNearlyZero(Owner->Velocity))
		Facing = (-Owner->Velocity).Rotation();
	FCheckResult Hit = NewHit();
	Level->MoveActor(this, FVector(0.f, 0.f, 0.f), Facing, Hit, 0, 0, 0, 0);
}
