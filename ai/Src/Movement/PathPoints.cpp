// The corridor as a path of points: the mesh's smoothing, cached while the
// corridor and the pawn's first leg hold, and measured flat.
#include "ai/Movement/NpcMover.h"

#include "ai/NavMesh/NavMesh.h"
#include "core/Math/Geometry.h"
#include "engine/Level/Pawn.h"

namespace
{
	// Turns a corridor of triangles into points to walk and a flat length, smoothing again only
	// when the cached points no longer fit. BuildPathPoints keeps that cache, and GetPathLength
	// goes through it too, so asking for the length can refresh it.
	constexpr FLOAT StrayedSq = 2500.f;

	FLOAT FlatLength(const TArray<FVector>& Points, INT From)
	{
		FLOAT Sum = 0.f;
		for (INT i = From + 1; i < Points.Num(); ++i) Sum += (Points(i) - Points(i - 1)).Size2D();
		return Sum;
	}
}

void FNpcMover::SmoothCorridor(const FVector& From, const FVector& To, const TArray<INT>& Corridor, TArray<FVector>& Out) const
{
	NavMesh->SmoothPath(From, To, Corridor, Out);
}

FLOAT FNpcMover::BuildPathPoints(const FVector& From, const FVector& To, const TArray<INT>& Corridor, TArray<FVector>& Points)
{
	if (!NavMesh || Corridor.Num() <= 1)
	{
		Points.Empty();
		Points.AddItem(From);
		Points.AddItem(To);
		return (To - From).Size2D();
	}
	// The distance is squared to match the limit: more than 50 units off the cached first leg
	// counts as strayed.
	const UBOOL bStrayed = PathPoints.Num() >= 2 &&
		appPointDistToSegment(FVector(From.X, From.Y, 0.f), FVector(PathPoints(0).X, PathPoints(0).Y, 0.f),
			FVector(PathPoints(1).X, PathPoints(1).Y, 0.f)) * appPointDistToSegment(FVector(From.X, From.Y, 0.f),
			FVector(PathPoints(0).X, PathPoints(0).Y, 0.f), FVector(PathPoints(1).X, PathPoints(1).Y, 0.f)) > StrayedSq;
	if (Corridor(0) != PathFirstTriangle || Corridor(Corridor.Num() - 1) != PathLastTriangle || PathPoints.Num() < 2 || bStrayed)
	{
		SmoothCorridor(From, To, Corridor, PathPoints);
		PathFirstTriangle = Corridor(0);
		PathLastTriangle = Corridor(Corridor.Num() - 1);
		// Leaves out the first leg, which is measured afresh from the caller's position: for
		// cached points (0, 0), (30, 40), (30, 140) this is 100, and a pawn at (30, 0) gets 100 +
		// 40.
		PathLength = FlatLength(PathPoints, 1);
	}
	Points = PathPoints;
	Points(0) = From;
	return PathLength + (Points(1) - From).Size2D();
}

FLOAT FNpcMover::GetPathLength()
{
	TArray<FVector> Points;
	return Pawn ? BuildPathPoints(Pawn->Location, MoveDestination, PathTriangles, Points) : 0.f;
}

UBOOL FNpcMover::IsOnCrouchTriangle() const
{
	return NavMesh && PawnTriangle >= 0 && PawnTriangle < NavMesh->Triangles.Num() && NavMesh->Triangles(PawnTriangle).bCrouch != 0;
}
