// The cover edges a threat leaves on the mesh outline, and the shadow test
// over them.
#include "patterns/Civilian/CivilianCover.h"

#include "ai/NavMesh/NavMesh.h"

#include <cmath>

namespace
{
	// The outline's kinds that never give cover: open drops and see-through rails.
	constexpr INT OpenEdgeKindA = 1;
	constexpr INT OpenEdgeKindB = 16;
	// How far inside an edge its facing is judged.
	constexpr FLOAT FacingProbe = 35.f;

	// The flat edge direction turned a quarter turn: from (0, 0) to (10, 0) it gives (0, 1).
	// Swapping the ends flips the sign, so callers must keep the outline's order.
	FVector EdgeNormal(const FVector& A, const FVector& B)
	{
		const FVector D = B - A;
		return FVector(-D.Y, D.X, 0.f).SafeNormal();
	}

	// One outline edge as two vertex indices in outline order, plus its kind.
	struct FPair
	{
		INT A;
		INT B;
		INT Kind;
	};

	// The run's edge from X that does not lead to N; -1 when there is none.
	INT SideVertexOf(const TArray<FPair>& Run, INT X, INT N)
	{
		for (const FPair& E : Run)
		{
			if (E.A == X && E.B != N) return E.B;
			if (E.B == X && E.A != N) return E.A;
		}
		return -1;
	}

	// Matches either way round but returns the edge as stored, so its normal keeps its sign. The
	// pointer is into Run and lasts only while Run is unchanged.
	const FPair* FindEdge(const TArray<FPair>& Run, INT X, INT N)
	{
		for (const FPair& E : Run)
			if ((E.A == X && E.B == N) || (E.A == N && E.B == X)) return &E;
		return nullptr;
	}

	// Describes one end of a polyline: X is the corner and N its neighbour within the chain. Side
	// becomes the vertex the outline goes on to past the corner, or -1.
	void FillEnd(const UENavMesh& Mesh, const TArray<FPair>& Run, const FVector& Threat, INT X, INT N, INT& Side, INT& Flag,
		FVector& SideNormal)
	{
		const FVector PX = Mesh.Vertices(X);
		const FVector PN = Mesh.Vertices(N);
		const FPair* End = FindEdge(Run, X, N);
		const INT Kind = End ? End->Kind : 0;
		Side = SideVertexOf(Run, X, N);
		if (Side < 0)
			Flag = 1;
		else
		{
			const FVector S = appFlatVector(Mesh.Vertices(Side) - PX).SafeNormal();
			const FVector M = End ? EdgeNormal(Mesh.Vertices(End->A), Mesh.Vertices(End->B)) : FVector(0.f, 0.f, 0.f);
			// M points away from the threat, so a side must lead back by more than 0.2 to set the
			// flag. With M at (0, 1), a side towards (-0.7, -0.7) does; one towards (-0.7, 0.7)
			// opens out.
			if ((S | M) > -0.2f)
			{
				// A side that opens out gives nothing to hide behind, unless the edge there is a wall.
				Flag = 0;
				// Kind 2 keeps the side; kind 6 also has bit 0x4, one of those in 0x64, and loses
				// it.
				if (!((Kind & 0x2) && !(Kind & 0x64))) Side = -1;
			}
			else
				Flag = 1;
		}
		const FVector Dir = appFlatVector(PX - Threat).SafeNormal();
		const FVector Left(-Dir.Y, Dir.X, 0.f);
		// Of the two normals to the sight line through the corner, takes the one leaning towards
		// N, the covered side.
		SideNormal = (Left | appFlatVector(PN - PX).SafeNormal()) > 0.f ? Left : FVector(Dir.Y, -Dir.X, 0.f);
	}

	// Chains the run's facing pairs into polylines, each grown at both ends from its first pair.
	void BuildPolylines(const UENavMesh& Mesh, const TArray<FPair>& Run, TArray<FPair> Facing, const FVector& Threat,
		TArray<FCoverEdge>& Out)
	{
		while (Facing.Num() > 0)
		{
			TArray<INT> Chain;
			Chain.AddItem(Facing(0).A);
			Chain.AddItem(Facing(0).B);
			Facing.Remove(0);
			// Each join restarts the scan, since a new end may fit a pair already passed over.
			// From 1-2 with 3-4 and 2-3 left, the first pass adds 3 and the second 4. The size
			// bound ends a chain that outgrows the mesh's vertices.
			for (UBOOL bGrew = 1; bGrew && Chain.Num() <= Mesh.Vertices.Num();)
			{
				bGrew = 0;
				for (INT i = 0; i < Facing.Num(); ++i)
				{
					const FPair P = Facing(i);
					const INT Last = Chain(Chain.Num() - 1);
					if (P.A == Last || P.B == Last)
						Chain.AddItem(P.A == Last ? P.B : P.A);
					else if (P.A == Chain(0) || P.B == Chain(0))
					{
						const INT Grown = P.A == Chain(0) ? P.B : P.A;
						Chain.Insert(0);
						Chain(0) = Grown;
					}
					else
						continue;
					Facing.Remove(i);
					bGrew = 1;
					break;
				}
			}
			FCoverEdge E;
			E.Polyline = Chain;
			// A chain holds at least two vertices, so both neighbours exist; for a single pair,
			// each corner is the other's neighbour.
			E.CornerA = Chain(0);
			E.NextA = Chain(1);
			E.CornerC = Chain(Chain.Num() - 1);
			E.NextC = Chain(Chain.Num() - 2);
			FillEnd(Mesh, Run, Threat, E.CornerA, E.NextA, E.SideA, E.SideFlagA, E.SideNormalA);
			FillEnd(Mesh, Run, Threat, E.CornerC, E.NextC, E.SideC, E.SideFlagC, E.SideNormalC);
			Out.AddItem(E);
		}
	}

	// Strictly on U's side of the line through From.
	UBOOL Beyond(const FVector& X, const FVector& From, const FVector& U) { return (appFlatVector(X - From).SafeNormal() | U) > 0.f; }

	// The normal of the line from T through V1, turned towards V2.
	FVector ConeSide(const FVector& T, const FVector& V1, const FVector& V2)
	{
		const FVector R = appFlatVector(V1 - T).SafeNormal();
		const FVector U(-R.Y, R.X, 0.f);
		return (U | appFlatVector(V2 - V1).SafeNormal()) > 0.f ? U : FVector(R.Y, -R.X, 0.f);
	}
}

void appComputeCoverEdges(const UENavMesh& Mesh, const FVector& Threat, TArray<FCoverEdge>& Out)
{
	Out.Empty();
	const INT VertexCount = Mesh.Vertices.Num();
	const INT Count = Mesh.Edges.Num() / 3;
	TArray<FPair> Run;
	TArray<FPair> Facing;
	// Must run once a run is complete, because FillEnd seeks side vertices among edges that do not
	// face the threat too.
	auto Flush = [&]() {
		if (Run.Num() > 0) BuildPolylines(Mesh, Run, Facing, Threat, Out);
		Run.Empty();
		Facing.Empty();
	};
	for (INT i = 0; i < Count; ++i)
	{
		// Edges is a flat list of triples: two vertex indices and a kind.
		const FPair E{Mesh.Edges(3 * i), Mesh.Edges(3 * i + 1), Mesh.Edges(3 * i + 2)};
		if (E.A < 0 || E.A >= VertexCount || E.B < 0 || E.B >= VertexCount || E.A == E.B)
		{
			Flush();
			continue;
		}
		// An edge that does not start where the last one ended begins a new run, so polylines
		// never join across a gap.
		if (Run.Num() > 0 && Run(Run.Num() - 1).B != E.A) Flush();
		Run.AddItem(E);
		const FVector PA = Mesh.Vertices(E.A);
		const FVector PB = Mesh.Vertices(E.B);
		const FVector N = EdgeNormal(PA, PB);
		// For the edge (0, 0) to (10, 0) the probe is (5, -35). A threat at (5, -100) makes the
		// edge face it; one at (5, -20) does not.
		const FVector Probe = (PA + PB) * 0.5f - N * FacingProbe;
		if ((appFlatVector(Probe - Threat).SafeNormal() | N) > 0.f && E.Kind != OpenEdgeKindA && E.Kind != OpenEdgeKindB) Facing.AddItem(E);
	}
	Flush();
}

// Collects the indices of the cover edges that hide X from T, each at most once. A null or empty
// Filter admits all; otherwise one of the edge's corners must be in it.
UBOOL appGetShadowEdges(const UENavMesh& Mesh, const FVector& X, const FVector& T, const TArray<FCoverEdge>& Edges,
	TArray<INT>& Found, const TArray<INT>* Filter)
{
	Found.Empty();
	const INT VertexCount = Mesh.Vertices.Num();
	for (INT e = 0; e < Edges.Num(); ++e)
	{
		const FCoverEdge& Edge = Edges(e);
		if (Filter && Filter->Num() > 0 && Filter->FindItemIndex(Edge.CornerA) < 0 && Filter->FindItemIndex(Edge.CornerC) < 0)
			continue;
		for (INT i = 0; i + 1 < Edge.Polyline.Num(); ++i)
		{
			const INT I1 = Edge.Polyline(i), I2 = Edge.Polyline(i + 1);
			if (I1 < 0 || I1 >= VertexCount || I2 < 0 || I2 >= VertexCount) continue;
			const FVector V1 = Mesh.Vertices(I1), V2 = Mesh.Vertices(I2);
			const FVector F = appFlatVector(V2 - V1).SafeNormal();
			// The far side follows from the polyline's vertex order, so a reversed chain would
			// cast its shadow the other way.
			if (!Beyond(X, (V1 + V2) * 0.5f, FVector(-F.Y, F.X, 0.f))) continue;
			// X must also lie between the two rays from T through the segment's ends. With T at
			// (0, -100) and ends at (-10, 0) and (10, 0), (0, 50) is hidden and (40, 50) is not.
			if (!Beyond(X, V1, ConeSide(T, V1, V2)) || !Beyond(X, V2, ConeSide(T, V2, V1))) continue;
			Found.AddItem(e);
			break;
		}
	}
	return Found.Num() > 0;
}

// Expects unit vectors. At a right angle the half angle is 45 degrees and the offset 35 + 35 = 70.
FLOAT appCornerOffset(const FVector& Direction, const FVector& Edge)
{
	constexpr FLOAT Clearance = 35.f;
	constexpr FLOAT Limit = 0.9999f;
	FLOAT C = Direction | Edge;
	// Keeps the half angle off zero, where the division would blow up; the largest offset is about
	// 4985.
	C = C > Limit ? Limit : (C < -Limit ? -Limit : C);
	const FLOAT Half = 0.5f * std::acos(C);
	return Clearance / std::tan(Half) + Clearance;
}
