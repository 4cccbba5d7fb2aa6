// Cover groups: which runs of a mesh's outline stand between a threat and the
// mesh. A run is kept edge by edge (the wall behind an edge hides whoever
// stands inside it), joined into polylines, and each polyline is told by its
// two ends, which is what the patterns that look for cover read.
#include "ai/Manager/CoverGroups.h"

#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/ReferenceWalk.h"

#include <cmath>
#include <vector>

namespace
{
	// How far behind an edge its wall is probed, and how far inside a corner its offset point lies.
	constexpr FLOAT WallDepth = 35.f;
	// Open edges and drops hide nothing.
	constexpr INT OpenEdgeKind = 1;
	constexpr INT DropEdgeKind = 16;
	// A side edge folding back beyond this (against the end edge's inward normal) makes a sharp corner.
	constexpr FLOAT SharpSide = -0.2f;
	// A low wall keeps its side vertex unless it is also blocked, high or overhanging.
	constexpr INT LowWallBit = 0x2;
	constexpr INT TallKinds = 0x64;
	// Directions closer than this are one straight line.
	constexpr FLOAT Straight = 0.99f;
	// An edge within 45 degrees of the threat's line of sight is the side of
	// what hides, seen edge-on: nobody is hidden along it.
	constexpr FLOAT AlongSight = 0.7071f;

	struct FRunEdge
	{
		INT A, B, Kind;
	};

	FVector InwardNormal(const FVector& From, const FVector& To)
	{
		const FVector D = To - From;
		return FVector(-D.Y, D.X, 0.f).SafeNormal();
	}

	// Of the two horizontal perpendiculars of Dir, the one on Toward's side.
	FVector PerpendicularToward(const FVector& Dir, const FVector& Toward)
	{
		const FVector Left(-Dir.Y, Dir.X, 0.f);
		return (Left | Toward) > 0.f ? Left : FVector(Dir.Y, -Dir.X, 0.f);
	}

	class FRunCover
	{
	public:
		FRunCover(const TArray<FVector>& InVertices, const std::vector<FRunEdge>& InRun, const FVector& InThreat)
			: V(InVertices), Run(InRun), Threat(InThreat)
		{
		}

		const FRunEdge* EdgeJoining(INT X, INT N) const
		{
			for (const FRunEdge& E : Run)
				if ((E.A == X && E.B == N) || (E.A == N && E.B == X)) return &E;
			return nullptr;
		}

		// Fills one end of R from corner X with neighbour N.
		void BuildEnd(INT X, INT N, INT& Corner, INT& Next, INT& Side, FVector& Point, FVector& ThreatDir, INT& SideFlag,
			INT& EndKind) const
		{
			Corner = X;
			Next = N;
			Point = V(X);
			ThreatDir = (V(X) - Threat).SafeNormal();
			Side = -1;
			for (const FRunEdge& E : Run)
			{
				if (E.A != X && E.B != X) continue;
				const INT Other = E.A == X ? E.B : E.A;
				if (Other == N || Other == X) continue;
				Side = Other;
				break;
			}
			const FRunEdge* End = EdgeJoining(X, N);
			EndKind = End ? End->Kind : 0;
			if (Side < 0)
			{
				SideFlag = 1;
				return;
			}
			const FVector S = (V(Side) - V(X)).SafeNormal();
			const FVector M = End ? InwardNormal(V(End->A), V(End->B)) : FVector(0.f, 0.f, 0.f);
			if ((S | M) > SharpSide)
			{
				SideFlag = 0;
				if (!((EndKind & LowWallBit) && !(EndKind & TallKinds))) Side = -1;
			}
			else
				SideFlag = 1;
		}

		// Cuts a polyline back from a sharp corner at its front, over the edges
		// the threat sees edge-on, to the first vertex where it bends, which
		// becomes the new end; Offset is then the point inside the corner. A
		// run whose first edge lies across the threat's sight stays whole.
		void CutBackFromCorner(std::vector<INT>& Line, INT& Corner, INT& Next, INT& Side, FVector& Point, FVector& ThreatDir,
			INT& SideFlag, INT& EndKind, FVector& SideNormal, FVector& Offset) const
		{
			if (Line.size() <= 2 || Side < 0 || SideFlag != 1) return;
			const FVector Inside =
				V(Corner) + (V(Next) - V(Corner)).SafeNormal() * WallDepth + (V(Side) - V(Corner)).SafeNormal() * WallDepth;
			// The walk stays on interior vertices, so the cut keeps at least one edge.
			for (size_t k = 1; k + 1 < Line.size(); ++k)
			{
				const FVector Before = (V(Line[k]) - V(Line[k - 1])).SafeNormal();
				const FVector Sight = (V(Line[k - 1]) - Threat).SafeNormal();
				if (std::fabs(Before | Sight) < AlongSight) return;
				const FVector After = (V(Line[k + 1]) - V(Line[k])).SafeNormal();
				if ((Before | After) >= Straight) continue;
				Line.erase(Line.begin(), Line.begin() + static_cast<std::ptrdiff_t>(k));
				const FVector Previous = SideNormal;
				BuildEnd(Line[0], Line[1], Corner, Next, Side, Point, ThreatDir, SideFlag, EndKind);
				SideNormal = PerpendicularToward(ThreatDir, Previous);
				Offset = Inside;
				return;
			}
		}

		FCoverEdge Describe(std::vector<INT> Line) const
		{
			FCoverEdge R;
			const INT n = static_cast<INT>(Line.size());
			BuildEnd(Line[0], Line[1], R.CornerA, R.NextA, R.SideA, R.PointA, R.ThreatDirA, R.SideFlagA, R.EndKindA);
			BuildEnd(Line[n - 1], Line[n - 2], R.CornerC, R.NextC, R.SideC, R.PointC, R.ThreatDirC, R.SideFlagC, R.EndKindC);
			R.SideNormalA = PerpendicularToward(R.ThreatDirA, (V(R.NextA) - V(R.CornerA)).SafeNormal());
			R.SideNormalC = PerpendicularToward(R.ThreatDirC, (V(R.NextC) - V(R.CornerC)).SafeNormal());
			CutBackFromCorner(Line, R.CornerA, R.NextA, R.SideA, R.PointA, R.ThreatDirA, R.SideFlagA, R.EndKindA, R.SideNormalA,
				R.OffsetA);
			std::vector<INT> Reversed(Line.rbegin(), Line.rend());
			CutBackFromCorner(Reversed, R.CornerC, R.NextC, R.SideC, R.PointC, R.ThreatDirC, R.SideFlagC, R.EndKindC, R.SideNormalC,
				R.OffsetC);
			for (auto It = Reversed.rbegin(); It != Reversed.rend(); ++It) R.Polyline.AddItem(*It);
			return R;
		}

	private:
		const TArray<FVector>& V;
		const std::vector<FRunEdge>& Run;
		FVector Threat;
	};

	// Joins the hiding edges of a run into polylines in the order the outline runs.
	std::vector<std::vector<INT>> JoinPolylines(std::vector<FRunEdge> Pairs)
	{
		std::vector<std::vector<INT>> Out;
		while (!Pairs.empty())
		{
			std::vector<INT> Line{Pairs.front().A, Pairs.front().B};
			Pairs.erase(Pairs.begin());
			for (UBOOL bGrew = 1; bGrew;)
			{
				bGrew = 0;
				for (INT AtFront = 0; AtFront < 2; ++AtFront)
				{
					const INT End = AtFront ? Line.front() : Line.back();
					const INT Far = AtFront ? Line.back() : Line.front();
					for (auto It = Pairs.begin(); It != Pairs.end(); ++It)
					{
						if (It->A != End && It->B != End) continue;
						const INT Other = It->A == End ? It->B : It->A;
						// A loop hidden all round is left open at its seed: a closed
						// polyline would have no ends to describe it by.
						if (Other == Far) continue;
						if (AtFront) Line.insert(Line.begin(), Other);
						else Line.push_back(Other);
						Pairs.erase(It);
						bGrew = 1;
						break;
					}
				}
			}
			Out.push_back(std::move(Line));
		}
		return Out;
	}
}

FCoverGroup* FCoverGroups::Request(UObject* Pattern, UENavMesh* Mesh, AActor* MeshBase, AActor* Threat, FLOAT ViewDistance,
	FLOAT ViewAngle, UBOOL bFirstFlag, INT Kind)
{
	if (!Threat || !Pattern) return nullptr;
	const INT WantKind = Kind ? 1 : 0;
	for (FCoverGroup& G : Groups)
	{
		if (G.Threat != Threat || G.Kind() != WantKind) continue;
		G.Requesters.AddUniqueItem(Pattern);
		UBOOL bListed = 0;
		for (const FCoverMesh& M : G.Meshes) bListed |= M.Mesh == Mesh;
		if (!bListed)
		{
			FCoverMesh M;
			M.Mesh = Mesh;
			M.MeshBase = MeshBase;
			G.Meshes.AddItem(M);
		}
		return &G;
	}
	if (!Mesh) return nullptr;
	FCoverGroup G;
	G.Threat = Threat;
	G.ViewDistance = ViewDistance;
	G.ViewAngle = ViewAngle;
	G.GroupFlags = (bFirstFlag ? CGF_FirstFlag : 0u) | (WantKind ? CGF_SecondList : 0u);
	FCoverMesh M;
	M.Mesh = Mesh;
	M.MeshBase = MeshBase;
	G.Meshes.AddItem(M);
	G.Requesters.AddItem(Pattern);
	Groups.AddItem(G);
	return nullptr;
}

const FCoverMesh* FCoverGroups::Find(const UENavMesh* Mesh, const AActor* Threat, INT Kind, INT Frame) const
{
	const INT WantKind = Kind ? 1 : 0;
	for (const FCoverGroup& G : Groups)
	{
		if (G.Threat != Threat || G.Kind() != WantKind) continue;
		if (G.ComputedFrame != Frame && G.ComputedFrame != Frame - 1) continue;
		for (const FCoverMesh& M : G.Meshes)
			if (M.Mesh == Mesh) return &M;
	}
	return nullptr;
}

void FCoverGroups::Step(INT Frame, const std::function<UBOOL(AActor*, FVector&)>& ThreatAt)
{
	for (FCoverGroup& G : Groups) G.Requesters.RemoveItem(nullptr);
	if (Groups.Num() == 1 || Cursor < 0 || Cursor >= Groups.Num()) Cursor = 0;
	for (INT g = Cursor; g < Groups.Num(); ++g)
	{
		FCoverGroup& G = Groups(g);
		if (G.Requesters.Num() == 0) continue;
		FVector Threat;
		const UBOOL bHidden = G.Threat && ThreatAt(G.Threat, Threat);
		for (FCoverMesh& M : G.Meshes)
		{
			if (!M.Mesh) continue;
			if (bHidden) ComputeCoverEdges(M.Mesh->Vertices, G.Kind() ? M.Mesh->AltEdges : M.Mesh->Edges, Threat, M.CoverEdges);
			else M.CoverEdges.Empty();
		}
		G.ComputedFrame = Frame;
		Cursor = g + 1 >= Groups.Num() ? 0 : g + 1;
		break;
	}
	for (INT g = Groups.Num() - 1; g >= 0; --g)
		if (!Groups(g).Threat || Groups(g).Requesters.Num() == 0) Groups.Remove(g);
}

void FCoverGroups::ComputeCoverEdges(const TArray<FVector>& Vertices, const TArray<INT>& Edges, const FVector& Threat,
	TArray<FCoverEdge>& Out)
{
	Out.Empty();
	MeshChains.Empty();
	const INT Count = Vertices.Num();
	// Stored lists are not trusted: a triple naming a vertex the mesh lacks ends the run it would have joined.
	std::vector<std::vector<FRunEdge>> Runs;
	for (INT e = 0; e + 2 < Edges.Num(); e += 3)
	{
		const FRunEdge E{Edges(e), Edges(e + 1), Edges(e + 2)};
		if (E.A < 0 || E.A >= Count || E.B < 0 || E.B >= Count)
		{
			if (!Runs.empty() && !Runs.back().empty()) Runs.emplace_back();
			continue;
		}
		if (Runs.empty() || Runs.back().empty() || Runs.back().back().B != E.A) Runs.emplace_back();
		Runs.back().push_back(E);
	}
	for (const std::vector<FRunEdge>& Run : Runs)
	{
		if (Run.empty()) continue;
		std::vector<FRunEdge> Hiding;
		TArray<INT> Chain;
		for (const FRunEdge& E : Run)
		{
			const FVector N = InwardNormal(Vertices(E.A), Vertices(E.B));
			const FVector Probe = (Vertices(E.A) + Vertices(E.B)) * 0.5f - N * WallDepth;
			if (((Probe - Threat).SafeNormal() | N) > 0.f && E.Kind != OpenEdgeKind && E.Kind != DropEdgeKind) Hiding.push_back(E);
			Chain.AddItem(E.A);
			Chain.AddItem(E.B);
		}
		MeshChains.AddItem(Chain);
		const FRunCover Cover(Vertices, Run, Threat);
		for (const std::vector<INT>& Line : JoinPolylines(Hiding)) Out.AddItem(Cover.Describe(Line));
	}
}

void FCoverGroups::WalkReferences(FArchive& Ar)
{
	for (FCoverGroup& G : Groups)
	{
		appWalkReference(Ar, G.Threat);
		for (UObject*& R : G.Requesters) appWalkReference(Ar, R);
		for (FCoverMesh& M : G.Meshes)
		{
			appWalkReference(Ar, M.Mesh);
			appWalkReference(Ar, M.MeshBase);
		}
	}
}
