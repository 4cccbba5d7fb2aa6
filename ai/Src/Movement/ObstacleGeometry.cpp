// The shapes the bypass walks around: an obstacle's box grown by the pawn's
// radius, its corners seen from the segment the pawn walks, the two tangent
// points around a pawn, and the choice between two ways past.
#include "ai/Movement/NpcMover.h"

#include "core/Math/Geometry.h"
#include "core/Math/Rotator.h"
#include "engine/Level/Pawn.h"

#include <cmath>

namespace
{
	// Gives steering the places to aim for when something blocks the way, working in the ground
	// plane. For a box-shaped obstacle, the box is grown in the actor's own space, its corners are
	// turned into the world and sorted to either side of the walked direction, and one corner a
	// side is kept. For a pawn, two tangent points come from the radii alone. ChooseBypassPoint
	// compares two candidate points and can remember the side taken in BypassSide.
	constexpr FLOAT FarAway = 1e10f;

	FVector FlatUnit(const FVector& V) { return FVector(V.X, V.Y, 0.f).SafeNormal(); }

	FVector LocalToWorld(const AActor* Actor, const FVector& Local) { return Actor->Location + Local.RotateBy(Actor->Rotation); }

	// 0.9 is the cosine of about 26 degrees: an actor tilted less than that counts as upright,
	// whatever its yaw.
	UBOOL IsUpright(const AActor* Actor) { return FVector(0.f, 0.f, 1.f).RotateBy(Actor->Rotation).Z > 0.9f; }
}

FBox FNpcMover::ObstacleBox(AActor* Actor) const
{
	const FBox Local = Host.GetCollisionBox(Actor);
	const FVector Grow(Pawn->CollisionRadius, Pawn->CollisionRadius, Pawn->CollisionRadius);
	return FBox(Local.Min - Grow, Local.Max + Grow);
}

FLOAT FNpcMover::ObstacleRadius(const FBox& Box, AActor* Actor) const
{
	const FVector Extent = Box.GetExtent();
	return IsUpright(Actor) ? Extent.Size2D() : Extent.Size();
}

// With both radii at 70, R is 150; at D 250 the tangent is 200 long, so for U along X the points
// lie at (160, 120) and (160, -120) from the mover, each 150 from the blocker. Within R no tangent
// exists, and the length of 1 gives points almost straight to the sides.
void FNpcMover::TangentPoints(AActor* Blocker, AActor* Mover, FVector& First, FVector& Second) const
{
	const FLOAT R = Blocker->CollisionRadius + Mover->CollisionRadius + 10.f;
	const FVector From(Mover->Location.X, Mover->Location.Y, 0.f);
	const FVector To = FVector(Blocker->Location.X, Blocker->Location.Y, 0.f) - From;
	const FLOAT D = To.Size2D();
	const FLOAT Length = D > R ? std::sqrt(D * D - R * R) : 1.f;
	const FLOAT Angle = std::atan2(R, Length);
	const FVector U = To.SafeNormal();
	const FLOAT C = std::cos(Angle), S = std::sin(Angle);
	First = From + FVector(U.X * C - U.Y * S, U.X * S + U.Y * C, 0.f) * Length;
	Second = From + FVector(U.X * C + U.Y * S, -U.X * S + U.Y * C, 0.f) * Length;
}

FVector FNpcMover::ChooseBypassPoint(const FVector& Start, const FVector& Goal, const FVector& Left, const FVector& Right, UBOOL bUseVelocity)
{
	FVector Reference = FlatUnit(Goal - Start);
	// Velocity weighs three to one, so a moving pawn tends to keep its side; a standing one adds
	// nothing and the goal alone decides.
	if (bUseVelocity) Reference = FlatUnit(Pawn->Velocity) * 0.75f + Reference * 0.25f;
	const UBOOL bSecond = (FlatUnit(Right - Start) | Reference) > (FlatUnit(Left - Start) | Reference);
	if (bUseVelocity) BypassSide = bSecond ? (BypassSide | 1u) : (BypassSide & ~1u);
	return bSecond ? Right : Left;
}

UBOOL FNpcMover::ComputeBypassPoints(const FVector& Start, const FVector& Direction, FVector& PlusPoint, FVector& MinusPoint, FLOAT& Distance,
	AActor* Blocker) const
{
	const FBox Box = ObstacleBox(Blocker);
	Distance = FarAway;
	// A segment of no length has no frame to sort corners in.
	if (Direction.IsZero()) return 0;
	const FRotator Turn = Direction.Rotation();
	const FVector AxisX = FRotator(Turn.Pitch, Turn.Yaw, 0).Vector();
	const FVector AxisY = FRotator(0, Turn.Yaw + 16384, 0).Vector();
	const FVector AxisZ = AxisX ^ AxisY;

	struct FSide
	{
		// A C.Y of 0 marks a side with no corner yet.
		FVector C{FarAway, 0.f, 0.f};
		FLOAT AheadBest = 1.f;
		FLOAT BehindBest = 0.f;
		UBOOL bBehind = 0;
	} Plus, Minus;

	const UBOOL bTopOnly = IsUpright(Blocker);
	const FVector Lo = Box.Min, Hi = Box.Max;
	for (INT ix = 0; ix < 2; ++ix)
		for (INT iy = 0; iy < 2; ++iy)
			for (INT iz = 0; iz < 2; ++iz)
			{
				if (bTopOnly && iz == 0) continue;
				const FVector Corner(ix ? Hi.X : Lo.X, iy ? Hi.Y : Lo.Y, iz ? Hi.Z : Lo.Z);
				const FVector W = LocalToWorld(Blocker, Corner);
				const FLOAT FlatDistance = (W - Start).Size2D();
				Distance = std::min(Distance, FlatDistance);
				if (FlatDistance < 1.f) continue;
				const FVector Rel = W - Start;
				const FVector C(Rel | AxisX, Rel | AxisY, Rel | AxisZ);
				FLOAT U = C.X;
				const FLOAT LenSq = C.X * C.X + C.Y * C.Y;
				if (LenSq >= 1e-8f) U = C.X / std::sqrt(LenSq);
				if (C.X > 0.f)
				{
					FSide* Side = C.Y > 0.f ? &Plus : (C.Y < 0.f ? &Minus : nullptr);
					// The smallest cosine is the widest corner: (30, 40) gives 0.6 and beats (80,
					// 60) with 0.8. Once a side has a corner behind the start, those ahead no
					// longer count.
					if (Side && !Side->bBehind && U < Side->AheadBest)
					{
						Side->AheadBest = U;
						Side->C = C;
					}
				}
				else
				{
					FSide& Side = C.Y > 0.f ? Plus : Minus;
					Side.bBehind = 1;
					if (-U > Side.BehindBest)
					{
						Side.BehindBest = -U;
						Side.C = C;
					}
				}
			}
	if (Plus.C.Y == 0.f || Minus.C.Y == 0.f || (Plus.bBehind && Minus.bBehind)) return 0;
	const FLOAT Reach = std::fabs(Plus.C.X) + std::fabs(Minus.C.X) + 10.f;
	FVector Crossing;
	if (!appSegmentsIntersect(FVector(Plus.C.X, Plus.C.Y, 0.f), FVector(Minus.C.X, Minus.C.Y, 0.f), FVector(-Reach, 0.f, 0.f),
			FVector(Reach, 0.f, 0.f), Crossing))
		return 0;
	// The line between the corners can pass nearer than either of them: (100, 75) and (100, -75)
	// are 125 away, their crossing 100.
	Distance = std::min(Distance, FVector(Crossing.X, Crossing.Y, 0.f).Size2D());
	auto ToWorld = [&](const FVector& C) {
		FVector P = Start + AxisX * C.X + AxisY * C.Y + AxisZ * C.Z;
		P.Z = 0.f;
		return P;
	};
	PlusPoint = ToWorld(Plus.C);
	MinusPoint = ToWorld(Minus.C);
	return 1;
}
