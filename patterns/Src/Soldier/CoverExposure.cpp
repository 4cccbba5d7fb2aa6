// From where a soldier standing at a cover spot can fire at a target: over
// the wall when the way is open, else past one end of the outline edge that
// stands in it. A shot that only grazes the target's zone must reach far
// enough, and the level's volumes must not part the spot from the enemy.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavWorld.h"
#include "ai/Perception/KnownActor.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/World/Model.h"

#include <cmath>
#include <utility>

namespace
{
	constexpr DWORD ExposureTriangleMask = 4097;
	constexpr FLOAT ExposureWallGap = 35.f;
	constexpr FLOAT HighRaise = 135.f;
	constexpr FLOAT LowRaise = 100.f;
	constexpr FLOAT LocatedReach = 100.f;
	constexpr FLOAT LocatedSnap = 35.f;
	constexpr FLOAT LowShotReach = 250.f;
	// Least share of the line to the target that a stopped shot must cover. The demand is higher
	// when it stops in another zone than the target's.
	constexpr FLOAT SameZoneFraction = 0.6f;
	constexpr FLOAT OtherZoneFraction = 0.75f;
	constexpr FLOAT PastEndReach = 30.f;
	constexpr DWORD OverWallTraceFlags = 0x40008;
	constexpr DWORD WallTraceFlags = 0x40028;
	constexpr INT ExposureLowEdgeKind = 2;
	constexpr INT ExposureLowEdgeBits = 0x20 | 0x40;

	FVector GroundVector(const FVector& V) { return FVector(V.X, V.Y, 0.f); }

}

INT ABaseSoldier::ZoneOfPoint(ULevel& Level, const FVector& P)
{
	return Level.Model ? Level.Model->PointRegion(Level.GetLevelInfo(), P).ZoneNumber : 0;
}

// Returns the triangle holding P, else the nearest one, else -1. Out is usable in each case: it
// falls back to P when there is no mesh or no triangle.
INT ABaseSoldier::LocateOnMesh(const UENavMesh* Mesh, FName MeshBase, const FVector& P, FVector& Out)
{
	Out = P;
	if (!Mesh) return -1;
	INT Triangle = -1;
	if (Mesh->FindTriangle(MeshBase, P, Triangle, Out, -1, 0, 0, ExposureTriangleMask) && Triangle >= 0) return Triangle;
	Triangle = -1;
	if (Mesh->FindNearestTriangle(MeshBase, P, Triangle, &Out, ExposureTriangleMask, -1, 0, 0) && Triangle >= 0) return Triangle;
	Out = P;
	return -1;
}

// Compares the point with the enemy's last known location and sight point, volume by volume. It
// fails when the known location alone is inside a volume, or alone is outside one that holds the
// other two. Without an enemy record or a level there is nothing to compare and the point passes.
UBOOL ABaseSoldier::MatchesEnemyVolumes(const FVector& Point) const
{
	const FKnownActor* Enemy = EnemyRecord();
	if (!Enemy || !Level) return 1;
	for (AActor* A : Level->Actors)
	{
		AVolume* Volume = Cast<AVolume>(A);
		if (!Volume || Volume->IsPendingDestroy()) continue;
		const UBOOL bPoint = Volume->EncompassesPoint(Point);
		const UBOOL bKnown = Volume->EncompassesPoint(Enemy->LastKnownLocation);
		const UBOOL bSight = Volume->EncompassesPoint(Enemy->SightPoint);
		if (!bPoint && !bSight && bKnown) return 0;
		if (bPoint && bSight && !bKnown) return 0;
	}
	return 1;
}

// Returns 1 and fills FirePoint when the target can be fired at from the spot. bInReach is raised
// only for an unobstructed shot of less than LowShotReach with no outline edge in the way. Failure
// may leave a mark in SoldierFlags, so this is not a pure query.
UBOOL ABaseSoldier::TestCoverExposure(UENavMesh* Mesh, FName MeshBase, const FCoverSpot& Spot, const FVector& Target, FVector& FirePoint,
	UBOOL& bInReach, UBOOL bCorner, UBOOL bAtLocation, UBOOL bLowEdge, UBOOL bPreCheck)
{
	FirePoint = FVector(0.f, 0.f, 0.f);
	bInReach = 0;
	APawn* Pawn = GetPawn();
	if (!Mesh || !Level || !Pawn || !Controller) return 0;
	if (!Mesh->Vertices.IsValidIndex(Spot.VertexA) || !Mesh->Vertices.IsValidIndex(Spot.VertexC)) return 0;
	const FVector A = Mesh->Vertices(Spot.VertexA);
	FVector Side(0.f, 0.f, 0.f);
	FLOAT Raise = HighRaise;
	UBOOL bLow = 0;
	if (!bCorner)
	{
		Side = ExposureWallGap * (Mesh->Vertices(Spot.VertexC) - A).SafeNormal();
		// EdgeKind 2 or 0x22 counts as low and is tested from 100 up; kind 6 is not, and is tested
		// from 135. bLowEdge forces low unless the spot carries flag 0x04.
		if ((Spot.SpotFlags & 0x04) || !bLowEdge) bLow = Spot.EdgeKind == ExposureLowEdgeKind || (Spot.EdgeKind & ExposureLowEdgeBits);
		else bLow = 1;
		if (bLow) Raise = LowRaise;
	}

	FVector Located;
	UBOOL bLocated = LocateOnMesh(Mesh, MeshBase, Target, Located) >= 0;
	const FLOAT Off = GroundVector(Located - Target).Size();
	if (Off > LocatedReach) bLocated = 0;
	// Two limits apply. A mesh point 60 away is replaced by the raw target but still counts as
	// located; one 120 away does not count, so no border edge is looked for.
	if (Off > LocatedSnap) Located = Target;

	// The cover's own object never stands in the way; without one the soldier's own body does not either.
	AActor* Ignored = Spot.CoverObject ? Spot.CoverObject : static_cast<AActor*>(Pawn);
	FCheckResult Hit;
	// A trace that stops at the enemy is not blocked. Hit is shared and overwritten by each call,
	// so its values must be read before the next one.
	auto Blocked = [&](const FVector& From, const FVector& To, DWORD Flags) {
		Hit = FreshCheckResult();
		return !Level->SingleLineCheck(Hit, Ignored, To, From, Flags, FVector(0.f, 0.f, 0.f)) && Hit.Actor != Controller->Enemy;
	};
	const UBOOL bSkipTraces = bPreCheck && (Spot.SpotFlags & 0x40);
	const UBOOL bBetweenCorners = !(Spot.SpotFlags & (0x02 | 0x04));
	FVector Base = bAtLocation ? Spot.Location : A;

	INT One = -1, Two = -1;
	const UBOOL bEdgeInWay = bLocated && FindBlockingBorderEdge(Mesh, Base, Target, One, Two, bCorner) && One != Spot.VertexA &&
		Two != Spot.VertexA;
	if (!bEdgeInWay)
	{
		if (!bAtLocation) Base += Side + FVector(0.f, 0.f, Raise);
		UBOOL bShotLow = 1;
		FVector Aim = Target;
		FLOAT Reached = 1.f;
		if (!bSkipTraces && Blocked(Base, Target, OverWallTraceFlags))
		{
			// Stepping one unit back from the hit keeps the zone lookup off the surface that was
			// struck.
			Aim = Hit.Location - (Target - Base).SafeNormal();
			Reached = Hit.Time;
			bShotLow = 0;
		}
		if (bBetweenCorners && Blocked(Base, Spot.Location, WallTraceFlags)) return 0;
		if (bShotLow)
		{
			bInReach = (Base - Target).Size() < LowShotReach;
			FirePoint = Target;
			return 1;
		}
		const INT TargetZone = ZoneOfPoint(*Level, Target);
		const INT AimZone = ZoneOfPoint(*Level, Aim);
		// A shot stopped at 0.7 of the way meets the 0.6 needed within one zone, but not the 0.75
		// needed across two.
		const UBOOL bPasses = TargetZone == AimZone ? Reached >= SameZoneFraction && (bAtLocation || MatchesEnemyVolumes(Base))
			: Reached >= OtherZoneFraction && appZoneSeesZone(Level->Model, TargetZone, AimZone);
		if (!bPasses) return 0;
		FirePoint = Target;
		return 1;
	}

	const FVector Up(0.f, 0.f, Raise);
	Base += Up + (bAtLocation ? FVector(0.f, 0.f, 0.f) : Side);
	UBOOL bOverBlocked = 0;
	if (!bSkipTraces)
	{
		bOverBlocked = Blocked(Base, Target, WallTraceFlags);
		if (!bOverBlocked && !(Spot.SpotFlags & 0x04)) bOverBlocked = Blocked(Base, Spot.Location, WallTraceFlags);
	}
	if (!bOverBlocked)
	{
		FirePoint = Target;
		return 1;
	}
	FVector Ends[2] = {Mesh->Vertices(One) + Up, Mesh->Vertices(Two) + Up};
	// The end nearer to the soldier is tried first.
	if (GroundVector(Ends[1] - Base).Size() < GroundVector(Ends[0] - Base).Size()) std::swap(Ends[0], Ends[1]);
	for (INT k = 0; k < 2; ++k)
	{
		const FVector& End = Ends[k];
		if (!bAtLocation && !IsTargetCovered(Mesh, Spot, End)) continue;
		if (Blocked(End, Located, WallTraceFlags) || Blocked(End, Target, WallTraceFlags)) continue;
		if (bBetweenCorners && Blocked(Spot.Location, End, WallTraceFlags)) continue;
		// The fire point lies beyond the chosen end, away from the other one: for ends at X 0 and
		// 100, choosing 100 gives 130.
		FirePoint = End + PastEndReach * GroundVector(End - Ends[1 - k]).SafeNormal();
		return 1;
	}
	// Only this last failure records how the spot was exposed; the earlier returns leave
	// SoldierFlags alone.
	SoldierFlags |= bLow ? SDF_ExposedLow : SDF_ExposedHigh;
	return 0;
}
