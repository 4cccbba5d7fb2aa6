// Room at the destination: whether someone stands on a point, and a free
// spot near the pawn when its destination is taken.
#include "ai/Movement/NpcMover.h"

#include "ai/NavMesh/NavMesh.h"
#include "engine/Level/Pawn.h"

#include <cmath>

namespace
{
	constexpr FLOAT NearSpot = 80.f;
	constexpr FLOAT FarSpot = 150.f;
	constexpr FLOAT AtOwnDestination = 105.f;
	constexpr FLOAT HeadRoom = 40.f;

	UBOOL BoxHolds(const AActor* Actor, const FBox& Local, const FVector& Point, const FVector& Grow)
	{
		// Turning the offset back by the actor's yaw lets the box be tested along its own axes;
		// pitch and roll play no part. The comparisons are strict, so a point exactly on a grown
		// face is outside.
		const FVector P = (Point - Actor->Location).RotateBy(FRotator(0, -Actor->Rotation.Yaw, 0));
		return P.X > Local.Min.X - Grow.X && P.X < Local.Max.X + Grow.X && P.Y > Local.Min.Y - Grow.Y && P.Y < Local.Max.Y + Grow.Y &&
			P.Z > Local.Min.Z - Grow.Z && P.Z < Local.Max.Z + Grow.Z;
	}
}

UBOOL FNpcMover::IsPointOccupied(const FVector& Point) const
{
	for (AActor* Other : Host.GetPawnList())
	{
		if (!Other || Other == Pawn) continue;
		if (Other->HasFlag2(AF2_IsPawn))
		{
			if ((Other->Location - Point).Size2D() < Other->CollisionRadius + Pawn->CollisionRadius) return 1;
		}
		else if (BoxHolds(Other, Host.GetCollisionBox(Other), Point, FVector(0.f, 0.f, 0.f)))
			return 1;
	}
	return 0;
}

AActor* FNpcMover::FindPointBlocker(const FVector& Point) const
{
	// Height counts here, unlike in IsPointOccupied's pawn test. With both pawns 80 high, H is 40
	// and the other one blocks while the heights differ by less than 120.
	const FLOAT R = Pawn->CollisionRadius, H = Pawn->CollisionHeight - HeadRoom;
	for (AActor* Other : Host.GetPawnList())
	{
		if (!Other || Other == Pawn) continue;
		if (Other->HasFlag2(AF2_IsPawn))
		{
			if ((Other->Location - Point).Size2D() < Other->CollisionRadius + R && std::fabs(Other->Location.Z - Point.Z) < Other->CollisionHeight + H)
				return Other;
		}
		else if (BoxHolds(Other, Host.GetCollisionBox(Other), Point, FVector(R, R, H)))
			return Other;
	}
	return nullptr;
}

void FNpcMover::ClearDestination(FVector& Destination)
{
	// The destination lies on the floor while actor locations are at mid-body, so points are
	// raised before they are compared.
	const FVector Up(0.f, 0.f, Pawn->CollisionHeight);
	AActor* Blocker = FindPointBlocker(Destination + Up);
	if (!Blocker)
	{
		// Zero means that no substitute spot is remembered.
		DestinationBlocked = FVector(0.f, 0.f, 0.f);
		return;
	}
	if (Blocker->HasFlag2(AF2_IsPlayerPawn)) return;
	if (Host.IsNPCPawn(Blocker))
	{
		// An NPC on its way somewhere, or already making room, will be gone soon.
		if (!Blocker->Velocity.IsZero() || !Blocker->Acceleration.IsZero()) return;
		const FNpcMover* Other = Host.MoverOf(Blocker);
		if (Other && (Other->BypassActor == Pawn || Other->BypassTimer > 0.f)) return;
		if (Other && (Other->MoveDestination - Blocker->Location).Size2D() > AtOwnDestination) return;
	}
	// The spot found earlier is kept while the same destination stays taken and the spot itself is
	// free, so the event is not sent again and the pawn does not change its mind each frame.
	if (!DestinationBlocked.IsZero() && BlockedDestination == Destination && !FindPointBlocker(DestinationBlocked + Up))
	{
		Destination = DestinationBlocked;
		return;
	}
	Host.SendDestinationBlockedEvent(Blocker);
	const FVector Back = FVector(Pawn->Location.X - Destination.X, Pawn->Location.Y - Destination.Y, 0.f).SafeNormal();
	const FVector Eye = Pawn->Location + FVector(0.f, 0.f, Pawn->BaseEyeHeight);
	// The way back to the pawn, then turned by a quarter each time: four near spots, three far ones.
	static const FLOAT Cos[4] = {1.f, 0.f, -1.f, 0.f}, Sin[4] = {0.f, 1.f, 0.f, -1.f};
	// With Back at (1, 0) the spots lie 80 away along +X, +Y, -X and -Y, then 150 away along +X,
	// +Y and -X. If none passes, Destination stays as it was.
	for (INT i = 0; i < 7; ++i)
	{
		const INT Q = i % 4;
		const FVector Turned(Back.X * Cos[Q] - Back.Y * Sin[Q], Back.X * Sin[Q] + Back.Y * Cos[Q], 0.f);
		const FVector Spot = Destination + Turned * (i < 4 ? NearSpot : FarSpot);
		FVector OnMesh;
		// LocatePoint may fall back to the nearest triangle; a result more than one unit aside
		// means the spot itself is off the mesh.
		if (!NavMesh || LocatePoint(Spot + Up, OnMesh, GoalTriangle) < 0 || (OnMesh - Spot).Size2D() > 1.f) continue;
		if (!NavMesh->FindPath(NavMeshBase, Spot, Pawn->Location, Eye, 0, -1, PawnTriangle)) continue;
		if (FindPointBlocker(Spot + Up)) continue;
		BlockedDestination = Destination;
		DestinationBlocked = Spot;
		Destination = Spot;
		return;
	}
}
