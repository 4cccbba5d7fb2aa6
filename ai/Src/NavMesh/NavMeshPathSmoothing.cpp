// A corridor of triangles turned into the points an NPC walks: pulled tight
// around the corners it cannot see past, or along one of its walls.
#include "ai/NavMesh/NavMesh.h"

#include <cmath>
#include <utility>

namespace
{
	FLOAT Cross2D(const FVector& A, const FVector& B) { return A.X * B.Y - A.Y * B.X; }

	FLOAT PathLength(const TArray<FVector>& Points)
	{
		FLOAT Sum = 0.f;
		for (INT i = 1; i < Points.Num(); ++i) Sum += (Points(i) - Points(i - 1)).Size();
		return Sum;
	}

	// Positive when C lies to the left of A -> B, seen from above.
	FLOAT Turn(const FVector& A, const FVector& B, const FVector& C) { return (B.X - A.X) * (C.Y - A.Y) - (B.Y - A.Y) * (C.X - A.X); }

	UBOOL SameFlat(const FVector& A, const FVector& B) { return A.X == B.X && A.Y == B.Y; }

	UBOOL OnPortal(const FVector& P, const FVector& Q, const FVector& X)
	{
		const FLOAT Length = (Q - P).Size2D();
		if (Length <= 0.f) return 0;
		const FLOAT Along = ((X.X - P.X) * (Q.X - P.X) + (X.Y - P.Y) * (Q.Y - P.Y)) / Length;
		return std::fabs(Turn(P, Q, X)) <= 1e-3f * Length && Along >= 0.f && Along <= Length;
	}

	// Appends the corners between From and To that the tight line through the
	// corridor's portals turns at: a funnel of the portal ends seen from the
	// last corner, narrowed portal by portal until one side crosses the other.
	void PullTight(const UENavMesh& Mesh, const FVector& From, const FVector& To, const TArray<INT>& Corridor, TArray<FVector>& Out)
	{
		TArray<FVector> Left, Right;
		for (INT k = 0; k + 1 < Corridor.Num(); ++k)
		{
			INT Shared[2];
			if (!Mesh.GetSharedEdge(Corridor(k), Corridor(k + 1), Shared)) break;
			const FVector P = Mesh.Vertices(Shared[0]), Q = Mesh.Vertices(Shared[1]);
			// A start standing on the first portals has already passed them; left
			// in, they would open the funnel to a straight angle it cannot narrow.
			if (Left.Num() == 0 && OnPortal(P, Q, From)) continue;
			const UBOOL bQLeft = Turn(P, Q, Mesh.Triangles(Corridor(k)).Centroid) > 0.f;
			Left.AddItem(bQLeft ? Q : P);
			Right.AddItem(bQLeft ? P : Q);
		}
		Left.AddItem(To);
		Right.AddItem(To);
		FVector Apex = From, L = Left(0), R = Right(0);
		INT LeftAt = 0, RightAt = 0;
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
					if (!SameFlat(Out.Last(), L)) Out.AddItem(L);
					Apex = R = L;
					i = RightAt = LeftAt;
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
					if (!SameFlat(Out.Last(), R)) Out.AddItem(R);
					Apex = L = R;
					i = LeftAt = RightAt;
					continue;
				}
			}
		}
	}

	FVector WallNormal(const FVector& P, const FVector& Q)
	{
		FVector N(-(Q.Y - P.Y), Q.X - P.X, 0.f);
		const FLOAT SizeSq = N.X * N.X + N.Y * N.Y;
		if (SizeSq >= 1e-8f) N = N * (1.f / std::sqrt(SizeSq));
		return N;
	}
}

FLOAT UENavMesh::SmoothPath(const FVector& Start, const FVector& End, const TArray<INT>& Corridor, TArray<FVector>& Points) const
{
	Points.Empty();
	const INT NT = Triangles.Num();
	UBOOL bValid = Corridor.Num() > 0;
	for (INT i = 0; i < Corridor.Num(); ++i) bValid = bValid && Corridor(i) >= 0 && Corridor(i) < NT;
	// A corridor that names no triangle of this mesh has nothing to pull tight.
	if (!bValid)
	{
		Points.AddItem(Start);
		Points.AddItem(End);
		return (End - Start).Size();
	}
	const INT FirstT = Corridor(0), LastT = Corridor(Corridor.Num() - 1);
	FVector StartOn, EndOn;
	const UBOOL bStartBeside = !ProjectToTriangle(Start, FirstT, StartOn);
	const UBOOL bEndBeside = !ProjectToTriangle(End, LastT, EndOn);

	// Pulled through the portals rather than by sighting corner to corner
	// along the wall chain: a sight test over one side's walls lets the line
	// cut through the other side, and a corner out of sight would still be
	// walked to; the portals keep every leg over the corridor.
	Points.AddItem(StartOn);
	PullTight(*this, StartOn, EndOn, Corridor, Points);
	if (!SameFlat(Points.Last(), EndOn)) Points.AddItem(EndOn);
	if (bStartBeside) Points.InsertItem(Start, 0);
	if (bEndBeside) Points.AddItem(End);
	return PathLength(Points);
}

FLOAT UENavMesh::SmoothPathAlongWall(const FVector& Start, const FVector& End, const TArray<INT>& Corridor, TArray<FVector>& OutPoints,
	TArray<INT>& OutFlags, INT& Side) const
{
	OutPoints.Empty();
	OutFlags.Empty();
	Side = 1;
	const INT NT = Triangles.Num();
	UBOOL bValid = Corridor.Num() > 0;
	for (INT i = 0; i < Corridor.Num(); ++i) bValid = bValid && Corridor(i) >= 0 && Corridor(i) < NT;
	if (!bValid)
	{
		OutPoints.AddItem(Start);
		OutPoints.AddItem(End);
		OutFlags.AddItem(0);
		OutFlags.AddItem(0);
		return (End - Start).Size();
	}

	TArray<INT> Chain;
	TArray<FNavCorridorEdge> Walls;
	CollectCorridorWalls(Corridor, Chain, Walls);
	// An outline edge with nothing beside it that stops a walker is hugged like an inner wall.
	for (INT w = 0; w < Walls.Num(); ++w)
	{
		FNavCorridorEdge& W = Walls(w);
		if (!W.bBorder) continue;
		for (INT e = 0; e + 2 < Edges.Num(); e += 3)
			if (((Edges(e) == W.V0 && Edges(e + 1) == W.V1) || (Edges(e) == W.V1 && Edges(e + 1) == W.V0)) && !(Edges(e + 2) & (0x4 | 0x8)))
			{
				W.bBorder = 0;
				break;
			}
	}

	const INT F = Corridor(0), L = Corridor(Corridor.Num() - 1);
	TArray<INT> Forward, Backward;
	for (INT i = 0; i < Chain.Num(); ++i)
	{
		const FNavCorridorEdge& W = Walls(Chain(i));
		if (W.Triangle == F) continue;
		Forward.AddItem(Chain(i));
		if (W.Triangle == L) break;
	}
	for (INT i = Chain.Num() - 1; i >= 0; --i)
	{
		const FNavCorridorEdge& W = Walls(Chain(i));
		if (W.Triangle == F) continue;
		Backward.AddItem(Chain(i));
		if (W.Triangle == L) break;
	}
	// The backward side is walked against the chain: its walls are turned round.
	TArray<FNavCorridorEdge> Turned = Walls;
	for (INT i = 0; i < Backward.Num(); ++i)
	{
		FNavCorridorEdge& W = Turned(Backward(i));
		std::swap(W.V0, W.V1);
	}

	const UBOOL bForward = GetBorderWallLength(Forward, Walls) > GetBorderWallLength(Backward, Turned);
	const TArray<INT>& Chosen = bForward ? Forward : Backward;
	const TArray<FNavCorridorEdge>& From = bForward ? Walls : Turned;
	const FLOAT Sign = bForward ? 1.f : -1.f;
	Side = bForward ? 0 : 1;

	TArray<FVector> Points;
	TArray<INT> Flags;
	Points.AddItem(Start);
	Flags.AddItem(0);
	for (INT k = 0; k < Chosen.Num(); ++k)
	{
		const FNavCorridorEdge& W = From(Chosen(k));
		const FVector& P = Vertices(W.V0);
		FVector Point = P;
		const UBOOL bDoor = (Triangles(W.Triangle).Flags & 0x4) || (k > 0 && (Triangles(From(Chosen(k - 1)).Triangle).Flags & 0x4));
		if (bDoor)
		{
			// Through a door the walker keeps to the middle of the doorway.
			const INT At = Corridor.FindItemIndex(W.Triangle);
			INT Partner = -1;
			if (At > 0 && !(Triangles(Corridor(At - 1)).Flags & 0x4)) Partner = Corridor(At - 1);
			else if (At >= 0 && At + 1 < Corridor.Num() && !(Triangles(Corridor(At + 1)).Flags & 0x4)) Partner = Corridor(At + 1);
			INT Shared[2];
			if (Partner >= 0 && GetSharedEdge(W.Triangle, Partner, Shared)) Point = (Vertices(Shared[0]) + Vertices(Shared[1])) * 0.5f;
		}
		else
		{
			Point = Point + WallNormal(P, Vertices(W.V1)) * (Sign * 2.f);
			if (k > 0)
			{
				const FNavCorridorEdge& Prev = From(Chosen(k - 1));
				Point = Point + WallNormal(Vertices(Prev.V0), Vertices(Prev.V1)) * (Sign * 2.f);
			}
		}
		Points.AddItem(Point);
		Flags.AddItem(W.bBorder ? 1 : 0);
	}
	Points.AddItem(End);
	Flags.AddItem(0);

	constexpr FLOAT CornerCut = 35.f;
	for (INT k = 1; k < Points.Num() - 1;)
	{
		const FVector In = Points(k) - Points(k - 1);
		const FVector Out = Points(k + 1) - Points(k);
		const FLOAT Turn = Cross2D(In, Out) * Sign;
		if (Out.Size2D() < 70.f)
		{
			if (Turn > 0.f)
			{
				Points.Remove(k);
				Flags.Remove(k);
			}
			else ++k;
			continue;
		}
		const FLOAT InLength = In.Size(), OutLength = Out.Size();
		if (Turn > 0.f && InLength > CornerCut && OutLength > CornerCut && (In | Out) / (InLength * OutLength) < 0.5f)
		{
			const FVector Corner = Points(k);
			Points(k) = Corner - In * (CornerCut / InLength);
			Points.InsertItem(Corner + Out * (CornerCut / OutLength), k + 1);
			const INT Flag = (Flags(k) && Flags(k - 1)) ? 1 : 0;
			Flags.InsertItem(Flag, bForward ? k + 1 : k);
			k += 2;
		}
		else ++k;
	}
	OutPoints = Points;
	OutFlags = Flags;
	return PathLength(Points);
}
