/*
 * Finds the nearest ledge a pawn can grab around a point. The level's geometry elements near the
 * point are filtered by height, facing and direction, with appClassifySide deciding which way a
 * ledge runs. If none passes, Out is the point itself.
 */
#include "gameplay/Interactions/PlayerLedges.h"

#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"
#include "engine/Level/Controller.h"
#include "engine/Level/GeometryElements.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"

#include <algorithm>
#include <cmath>

namespace
{
	constexpr FLOAT LEDGE_MinDrop = 55.f;
	constexpr FLOAT LEDGE_MaxDrop = 90.f;
	constexpr FLOAT LEDGE_Reach = 250.f;
	constexpr FLOAT LEDGE_AcrossLimit = 0.7f;
	constexpr FLOAT LEDGE_AcrossLimitRelaxed = 0.1f;
}

void appClassifySide(const FVector& Offset, const FRotator& Rotation, INT& Side, FLOAT& Cosine)
{
	// With no rotation, an offset along +Y gives cosine 1 and side 0, and one along -Y gives -1
	// and side 1. A zero offset has cosine 0 and so falls to side 1.
	const FCoords Axes = GMath.IdentityCoords / Rotation;
	Cosine = std::clamp(Offset.SafeNormal() | Axes.YAxis.SafeNormal(), -1.f, 1.f);
	Side = Cosine > 0.f ? 0 : 1;
}

void appFindLedgeNear(AController* C, const FVector& Point, const FRotator& Rotation, FVector& Out, UBOOL bRelaxed)
{
	Out = Point;
	APawn* P = C ? C->Pawn : nullptr;
	ULevel* Level = P ? P->Level : nullptr;
	if (!Level) return;
	const FVector Half(2.f * P->CollisionHeight, 2.f * P->CollisionHeight, 2.f * P->CollisionHeight);
	const FVector Along = Rotation.Vector();
	const FVector Facing = P->Rotation.Vector();
	const FLOAT AcrossLimit = bRelaxed ? LEDGE_AcrossLimitRelaxed : LEDGE_AcrossLimit;
	// Starts as the search limit and shrinks with each find, so a ledge 250 away or farther is not
	// taken.
	FLOAT Best = LEDGE_Reach;
	// The query answers a list the level reuses: copy before anything else asks it.
	TArray<FCollisionElement*> Elements = Level->QueryGeometryTree(Point - Half, Point + Half);
	for (INT i = 0; i < Elements.Num(); ++i)
	{
		FCollisionElement* E = Elements(i);
		if (!E || E->GetKind() != GEK_LedgeGrab || E->IsFlagged40()) continue;
		FVector Closest, Direction;
		if (!E->GetClosestPoint(Point, Closest, Direction)) continue;
		// Positive when the ledge lies below the pawn's centre: a pawn at height 200 accepts
		// ledges from 110 to 145.
		const FLOAT Drop = P->Location.Z - Closest.Z;
		if (Drop < LEDGE_MinDrop || Drop > LEDGE_MaxDrop) continue;
		const FVector FromPawn = Closest - P->Location;
		if (!bRelaxed && (FromPawn | Facing) <= 0.f) continue;
		// A ledge runs one way: its drop lies on one side of it. One that suits the
		// rotation runs towards the rotation's right (side 0 of its direction).
		INT Side = 0;
		FLOAT Cosine = 0.f;
		appClassifySide(Direction, Rotation, Side, Cosine);
		if (Side != 0) continue;
		// The relaxed search skips the facing test above but wants the ledge nearer to square with
		// the rotation, 0.1 against 0.7.
		if (std::fabs(Direction.SafeNormal() | Along) > AcrossLimit) continue;
		const FLOAT Distance = (Closest - Point).Size();
		if (Distance >= Best) continue;
		Best = Distance;
		Out = Closest;
	}
}
