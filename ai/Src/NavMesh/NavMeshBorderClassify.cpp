// What lies beside each outline edge: line checks into the level beside the
// edge, at several heights and three points along it, decide whether the
// edge runs along a wall (and how high and how flat), a low cover, an opening
// or a drop. Searches and the wall-following smoothing read the answer.
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavWorld.h"

#include <cmath>

namespace
{
	constexpr DWORD CLASSIFY_TRACE = 0x201f;
	constexpr FLOAT LOW = 36.666668f;
	constexpr FLOAT WAIST = 110.f;
	constexpr FLOAT CHEST = 125.f;
	constexpr FLOAT SHOULDER = 142.5f;
	constexpr FLOAT HEAD = 175.f;
	constexpr FLOAT FLAT_WALL = 0.4f;

	enum
	{
		EDGE_Open = 1,
		EDGE_LowWall = 2,
		EDGE_ShortBlocked = 4,
		EDGE_Wall = 6,
		EDGE_FlatWall = 14,
		EDGE_Drop = 16,
		EDGE_Overhang = 34,
		EDGE_HighCover = 66,
		EDGE_DoorBit = 0x80,
	};

	// The checks of one outline edge.
	struct FEdgeProbe
	{
		FNavWorld& Level;
		AActor* Source;
		FVector Side; // away from the edge's triangle, not renormalised on slopes

		UBOOL Blocked(const FVector& Start, const FVector& End, FNavLineHit* Out = nullptr) const
		{
			FNavLineHit Hit;
			const UBOOL Result = Level.LineBlocked(Hit, Start, End, FVector(0.f, 0.f, 0.f), CLASSIFY_TRACE, Source);
			if (Out) *Out = Hit;
			return Result;
		}
		UBOOL Out(const FVector& P, FLOAT Height, FLOAT Reach, FLOAT* Time = nullptr) const
		{
			const FVector Up(0.f, 0.f, Height);
			FNavLineHit Hit;
			const UBOOL Result = Blocked(P + Up, P + Side * Reach + Up, &Hit);
			if (Time) *Time = Result ? Hit.Time : 1.f;
			return Result;
		}
		FVector Snap(const FVector& P) const
		{
			FNavLineHit Hit;
			return Blocked(P + FVector(0.f, 0.f, 55.f), P - FVector(0.f, 0.f, 100.f), &Hit) ? Hit.Location : P;
		}
	};

	// The vertex of the outline just before A (Before) or after B; -1 at the
	// loose end of an outline that does not close.
	INT NeighbourVertex(const TArray<INT>& Outline, INT Vertex, UBOOL Before)
	{
		for (INT e = 0; e + 1 < Outline.Num(); e += 2)
		{
			if (Before && Outline(e + 1) == Vertex) return Outline(e);
			if (!Before && Outline(e) == Vertex) return Outline(e + 1);
		}
		return -1;
	}
}

void UENavMesh::ClassifyBorderEdges(FNavWorld& Level)
{
	Edges.Empty();
	const FVector Z(0.f, 0.f, 1.f);
	for (INT e = 0; e + 1 < BorderEdgesCopy.Num(); e += 2)
	{
		const INT VA = BorderEdgesCopy(e), VB = BorderEdgesCopy(e + 1);
		FEdgeProbe Probe{Level, Owner, FVector(0.f, 0.f, 0.f)};
		const FVector A = Probe.Snap(Vertices(VA));
		const FVector B = Probe.Snap(Vertices(VB));
		const FVector D = B - A;
		const FLOAT L = D.Size();
		const FVector Dir = D.SafeNormal();
		Probe.Side = FVector(Dir.Y, -Dir.X, 0.f);
		const FVector M = A + D * 0.5f;

		auto Bent = [&](INT Vertex) { return Vertex >= 0 && ((Vertices(Vertex) - M).SafeNormal() | Probe.Side) > 0.f; };
		const UBOOL StartBent = Bent(NeighbourVertex(BorderEdgesCopy, VA, 1));
		const UBOOL EndBent = Bent(NeighbourVertex(BorderEdgesCopy, VB, 0));
		const FLOAT Margin = (StartBent ? 68.f : 33.f) + (EndBent ? 35.f : 0.f);

		INT Flags = 0;
		if (Margin > L && StartBent != EndBent)
			Flags = Probe.Out(M, HEAD, 65.f) ? EDGE_ShortBlocked : EDGE_Open;
		else
		{
			FVector SpanStart = A, Span = D;
			if (EndBent && !StartBent) Span = Dir * (L - 35.f);
			else if (StartBent && !EndBent)
			{
				SpanStart = B;
				Span = Dir * -(L - 35.f);
			}
			else if (StartBent && EndBent)
			{
				SpanStart = A + Dir * 35.f;
				Span = Dir * (L - 70.f);
			}
			FVector S[3];
			for (INT k = 0; k < 3; ++k) S[k] = Probe.Snap(SpanStart + Span * (0.25f * static_cast<FLOAT>(k + 1)));

			// The times of the twelve wall checks, by height then sample point.
			FLOAT Times[4][3];
			auto AllHit = [&](FLOAT Height, FLOAT Reach, INT Row) {
				for (INT k = 0; k < 3; ++k)
					if (!Probe.Out(S[k], Height, Reach, &Times[Row][k])) return 0;
				return 1;
			};
			if (AllHit(LOW, 100.f, 0) && AllHit(WAIST, 100.f, 1))
			{
				Flags = EDGE_LowWall;
				if (Probe.Blocked(S[1] + Z * HEAD, S[1])) Flags = EDGE_Overhang;
				else if (AllHit(SHOULDER, 65.f, 2) && AllHit(HEAD, 65.f, 3))
				{
					Flags = EDGE_Wall;
					if (!(StartBent && EndBent && L < 140.f))
					{
						UBOOL Flat = 1;
						for (INT r = 0; r < 4 && Flat; ++r)
							for (INT k = 0; k < 3 && Flat; ++k) Flat = std::fabs(Times[r][k] - Times[0][0]) < FLAT_WALL;
						if (Flat) Flags = EDGE_FlatWall;
					}
				}
				else
					for (INT k = 0; k < 3 && Flags == EDGE_LowWall; ++k)
						if (Probe.Out(S[k], CHEST, 65.f)) Flags = EDGE_HighCover;
			}
			else
			{
				UBOOL Something = 0;
				for (FLOAT Height : {55.f, WAIST, SHOULDER, HEAD})
					for (INT k = 0; k < 3 && !Something; ++k) Something = Probe.Out(S[k], Height, 100.f);
				if (Something) Flags = EDGE_Open;
				else
				{
					UBOOL Floor = 0;
					for (INT k = 0; k < 3 && !Floor; ++k)
					{
						const FVector Beyond = S[k] + Probe.Side * 100.f;
						Floor = Probe.Blocked(Beyond + Z * 55.f, Beyond - Z * 120.f);
					}
					Flags = Floor ? EDGE_Open : EDGE_Drop;
				}
			}
		}

		for (INT d = 0; d < DoorLinks.Num() && !(Flags & EDGE_DoorBit); ++d)
			for (INT T : {DoorLinks(d).TriangleA, DoorLinks(d).TriangleB})
			{
				if (T < 0 || T >= Triangles.Num()) continue;
				const INT* V = Triangles(T).V;
				auto Uses = [&](INT X) { return V[0] == X || V[1] == X || V[2] == X; };
				if (Uses(VA) && Uses(VB))
				{
					Flags += EDGE_DoorBit;
					break;
				}
			}
		Edges.AddItem(VA);
		Edges.AddItem(VB);
		Edges.AddItem(Flags);
	}
}
