// The corridor as a path of points: pulled tight around the corners it
// turns (a funnel over its portals), cached while the corridor and the
// pawn's first leg hold, and measured flat.
#include "ai/Movement/NpcMover.h"
#include "ai/Movement/PathSmoothing.h"

#include "ai/NavMesh/NavMesh.h"
#include "core/Math/Geometry.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr FLOAT StrayedSq = 2500.f;

	// Positive when C lies to the left of A -> B, seen from above.
	FLOAT Turn(const FVector& A, const FVector& B, const FVector& C) { return (B.X - A.X) * (C.Y - A.Y) - (B.Y - A.Y) * (C.X - A.X); }

	UBOOL SameFlat(const FVector& A, const FVector& B) { return A.X == B.X && A.Y == B.Y; }

	FLOAT FlatLength(const TArray<FVector>& Points, INT From)
	{
		FLOAT Sum = 0.f;
		for (INT i = From + 1; i < Points.Num(); ++i) Sum += (Points(i) - Points(i - 1)).Size2D();
		return Sum;
	}
}

void appSmoothCorridor(const UENavMesh& NavMesh, const FVector& From, const FVector& To, const TArray<INT>& Corridor, TArray<FVector>& Out)
{
	Out.Empty();
	Out.AddItem(From);
	// Each portal with its left and right end as seen walking from triangle k into k + 1.
	TArray<FVector> Left, Right;
	for (INT k = 0; k + 1 < Corridor.Num(); ++k)
	{
		INT Shared[2];
		if (!NavMesh.GetSharedEdge(Corridor(k), Corridor(k + 1), Shared)) break;
		const FVector P = NavMesh.Vertices(Shared[0]), Q = NavMesh.Vertices(Shared[1]);
		const FVector Inside = NavMesh.Triangles(Corridor(k)).Centroid;
		const UBOOL bQLeft = Turn(P, Q, Inside) > 0.f;
		Left.AddItem(bQLeft ? Q : P);
		Right.AddItem(bQLeft ? P : Q);
	}
	Left.AddItem(To);
	Right.AddItem(To);

	FVector Apex = From, L = Left(0), R = Right(0);
	INT ApexAt = 0, LeftAt = 0, RightAt = 0;
	for (INT i = 1; i < Left.Num(); ++i)
	{
		const FVector& NL = Left(i);
		const FVector& NR = Right(i);
		if (Turn(Apex, R, NR) >= 0.f)
		{
			if (SameFlat(Apex, R) || Turn(Apex, L, NR) < 0.f)
			{
				R = NR;
				RightAt = i;
			}
			else
			{
				// The right side crossed the left: the left end is a corner.
				if (!SameFlat(Out(Out.Num() - 1), L)) Out.AddItem(L);
				Apex = L;
				ApexAt = LeftAt;
				L = R = Apex;
				LeftAt = RightAt = ApexAt;
				i = ApexAt;
				continue;
			}
		}
		if (Turn(Apex, L, NL) <= 0.f)
		{
			if (SameFlat(Apex, L) || Turn(Apex, R, NL) > 0.f)
			{
				L = NL;
				LeftAt = i;
			}
			else
			{
				if (!SameFlat(Out(Out.Num() - 1), R)) Out.AddItem(R);
				Apex = R;
				ApexAt = RightAt;
				L = R = Apex;
				LeftAt = RightAt = ApexAt;
				i = ApexAt;
				continue;
			}
		}
	}
	if (!SameFlat(Out(Out.Num() - 1), To)) Out.AddItem(To);
}

void FNpcMover::SmoothCorridor(const FVector& From, const FVector& To, const TArray<INT>& Corridor, TArray<FVector>& Out) const
{
	appSmoothCorridor(*NavMesh, From, To, Corridor, Out);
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
	const UBOOL bStrayed = PathPoints.Num() >= 2 &&
		appPointDistToSegment(FVector(From.X, From.Y, 0.f), FVector(PathPoints(0).X, PathPoints(0).Y, 0.f),
			FVector(PathPoints(1).X, PathPoints(1).Y, 0.f)) * appPointDistToSegment(FVector(From.X, From.Y, 0.f),
			FVector(PathPoints(0).X, PathPoints(0).Y, 0.f), FVector(PathPoints(1).X, PathPoints(1).Y, 0.f)) > StrayedSq;
	if (Corridor(0) != PathFirstTriangle || Corridor(Corridor.Num() - 1) != PathLastTriangle || PathPoints.Num() < 2 || bStrayed)
	{
		SmoothCorridor(From, To, Corridor, PathPoints);
		PathFirstTriangle = Corridor(0);
		PathLastTriangle = Corridor(Corridor.Num() - 1);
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
