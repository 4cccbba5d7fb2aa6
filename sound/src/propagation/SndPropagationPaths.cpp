// Paths on the floor plan: what sees what inside a zone, the shortest in-zone
// paths between nodes, the portal table, and the point-to-point query with
// the obstruction of a path's bends and the doors it crosses.
#include "SndPropagationZone.h"

#include <algorithm>
#include <cmath>

namespace
{
	constexpr float ON_WALL = 1e-4f;

	float Distance(float XA, float YA, float XB, float YB) { return std::sqrt((XB - XA) * (XB - XA) + (YB - YA) * (YB - YA)); }
	double Orient(double AX, double AY, double BX, double BY, double CX, double CY) { return (BX - AX) * (CY - AY) - (BY - AY) * (CX - AX); }

	// The two segments cross at a point inside both (touching does not count).
	bool Crosses(float PX, float PY, float QX, float QY, float EX, float EY, float FX, float FY)
	{
		const double O1 = Orient(PX, PY, QX, QY, EX, EY), O2 = Orient(PX, PY, QX, QY, FX, FY);
		const double O3 = Orient(EX, EY, FX, FY, PX, PY), O4 = Orient(EX, EY, FX, FY, QX, QY);
		const double Eps = 1e-9;
		return ((O1 > Eps && O2 < -Eps) || (O1 < -Eps && O2 > Eps)) && ((O3 > Eps && O4 < -Eps) || (O3 < -Eps && O4 > Eps));
	}
	template <typename Visit>
	void ForEachEdge(const SNDZone& Zone, Visit&& V)
	{
		for (const SNDPolygon& P : Zone.Polygons)
		{
			const int32_t Edges = P.Closed ? P.NodeCount : P.NodeCount - 1;
			for (int32_t k = 0; k < Edges; ++k)
			{
				const SNDNode& A = Zone.Nodes[static_cast<size_t>(P.FirstNode + k)];
				const SNDNode& B = Zone.Nodes[static_cast<size_t>(P.FirstNode + (k + 1) % P.NodeCount)];
				V(A, B);
			}
		}
	}

	float SegmentDistance(float X, float Y, const SNDNode& A, const SNDNode& B)
	{
		const float DX = B.X - A.X, DY = B.Y - A.Y, L = DX * DX + DY * DY;
		float T = L > 0.f ? ((X - A.X) * DX + (Y - A.Y) * DY) / L : 0.f;
		T = T < 0.f ? 0.f : (T > 1.f ? 1.f : T);
		return Distance(X, Y, A.X + T * DX, A.Y + T * DY);
	}

	bool Inside(const SNDZone& Zone, const SNDPolygon& P, float X, float Y)
	{
		bool In = false;
		for (int32_t i = 0, j = P.NodeCount - 1; i < P.NodeCount; j = i++)
		{
			const SNDNode& A = Zone.Nodes[static_cast<size_t>(P.FirstNode + i)];
			const SNDNode& B = Zone.Nodes[static_cast<size_t>(P.FirstNode + j)];
			if ((A.Y > Y) != (B.Y > Y) && X < (B.X - A.X) * (Y - A.Y) / (B.Y - A.Y) + A.X) In = !In;
		}
		return In;
	}

	// Sound can be at the point: inside every enclosing wall, outside every
	// pillar; a point on a wall counts as open.
	bool IsOpen(const SNDZone& Zone, float X, float Y)
	{
		bool OnWall = false;
		ForEachEdge(Zone, [&](const SNDNode& A, const SNDNode& B) { OnWall = OnWall || SegmentDistance(X, Y, A, B) < ON_WALL; });
		if (OnWall) return true;
		for (const SNDPolygon& P : Zone.Polygons)
		{
			if (!P.Closed) continue;
			if (X < P.MinX || X > P.MaxX || Y < P.MinY || Y > P.MaxY)
			{
				if (P.Encloses) return false;
				continue;
			}
			if (Inside(Zone, P, X, Y) != P.Encloses) return false;
		}
		return true;
	}

	size_t Cell(const SNDZone& Z, size_t I, size_t J) { return SndZoneCellIndex(Z.Nodes.size(), I, J); }
	int32_t NextNode(const SNDZone& Z, size_t From, size_t To)
	{
		const SNDPathCell& C = Z.Table[Cell(Z, From, To)];
		return From <= To ? C.NextFromFirst : C.NextFromSecond;
	}

	SNDPathPoint NodePoint(const SNDZone& Z, size_t I)
	{
		const SNDNode& N = Z.Nodes[I];
		return {N.X, N.Y, &Z, nullptr, N.DoorId};
	}
}

SNDPathPoint SndPortalMidpoint(const SNDPortal& P) { return {P.MidX, P.MidY, SndOnPortal(), &P, P.DoorId}; }

float SndPointPath(const SNDZone& Z, const SNDPathPoint& A, const SNDPathPoint& B, std::vector<SNDPathPoint>* Out)
{
	if (SndIsVisible(Z, A.X, A.Y, B.X, B.Y)) return SndDistance(A, B);
	const size_t N = Z.Nodes.size();
	std::vector<float> FromA(N, APSP_NO_PATH), FromB(N, APSP_NO_PATH);
	for (size_t i = 0; i < N; ++i)
	{
		const SNDNode& Node = Z.Nodes[i];
		if (SndIsVisible(Z, A.X, A.Y, Node.X, Node.Y)) FromA[i] = Distance(A.X, A.Y, Node.X, Node.Y);
		if (SndIsVisible(Z, B.X, B.Y, Node.X, Node.Y)) FromB[i] = Distance(B.X, B.Y, Node.X, Node.Y);
	}
	float Best = APSP_NO_PATH;
	size_t BestU = 0, BestV = 0;
	for (size_t u = 0; u < N; ++u)
	{
		if (FromA[u] == APSP_NO_PATH) continue;
		for (size_t v = 0; v < N; ++v)
		{
			if (FromB[v] == APSP_NO_PATH) continue;
			const float Between = u == v ? 0.f : Z.Table[Cell(Z, u, v)].Length;
			if (Between == APSP_NO_PATH) continue;
			const float Cost = FromA[u] + Between + FromB[v];
			if (Cost < Best) Best = Cost, BestU = u, BestV = v;
		}
	}
	if (Best == APSP_NO_PATH || !Out) return Best;
	size_t At = BestU;
	Out->push_back(NodePoint(Z, At));
	// A table from a file may hold any next nodes: the walk is bounded by the node count.
	for (size_t Steps = 0; At != BestV && Steps < N; ++Steps)
	{
		const int32_t Next = NextNode(Z, At, BestV);
		if (Next < 0) break;
		At = static_cast<size_t>(Next);
		Out->push_back(NodePoint(Z, At));
	}
	return Best;
}

const SNDZone* SndSharedZone(const SNDPortal& A, const SNDPortal& B)
{
	if (A.ZoneA == B.ZoneA || A.ZoneA == B.ZoneB) return A.ZoneA;
	if (A.ZoneB == B.ZoneA || A.ZoneB == B.ZoneB) return A.ZoneB;
	return nullptr;
}

bool SndIsVisible(const SNDZone& Zone, float XA, float YA, float XB, float YB)
{
	bool Blocked = false;
	ForEachEdge(Zone, [&](const SNDNode& E, const SNDNode& F) { Blocked = Blocked || Crosses(XA, YA, XB, YB, E.X, E.Y, F.X, F.Y); });
	if (Blocked) return false;
	// A line through corners may pass outside between them: every stretch
	// between the corners it touches must lie where sound can be.
	std::vector<float> Cuts = {0.f, 1.f};
	const float DX = XB - XA, DY = YB - YA, L = DX * DX + DY * DY;
	if (L > 0.f)
		for (const SNDNode& N : Zone.Nodes)
		{
			const float T = ((N.X - XA) * DX + (N.Y - YA) * DY) / L;
			if (T > 0.f && T < 1.f && Distance(N.X, N.Y, XA + T * DX, YA + T * DY) < ON_WALL)
			{
				// A line grazing a corner that is not one of its own ends is blocked there.
				if (Distance(N.X, N.Y, XA, YA) >= ON_WALL && Distance(N.X, N.Y, XB, YB) >= ON_WALL) return false;
				Cuts.push_back(T);
			}
		}
	std::sort(Cuts.begin(), Cuts.end());
	for (size_t i = 1; i < Cuts.size(); ++i)
	{
		const float T = (Cuts[i - 1] + Cuts[i]) * 0.5f;
		if (!IsOpen(Zone, XA + T * DX, YA + T * DY)) return false;
	}
	return true;
}

void SndComputeNodePathTable(SNDZone& Zone)
{
	const size_t N = Zone.Nodes.size();
	Zone.Table.assign(SndZoneTableCells(N), SNDPathCell());
	if (!N) return;
	// Full matrices while computing, folded into the triangle at the end.
	std::vector<float> Length(N * N, APSP_NO_PATH);
	std::vector<int32_t> Next(N * N, APSP_NO_DOOR);
	for (size_t i = 0; i < N; ++i)
	{
		Length[i * N + i] = 0.f;
		Next[i * N + i] = static_cast<int32_t>(i);
		for (size_t j = i + 1; j < N; ++j)
		{
			const SNDNode &A = Zone.Nodes[i], &B = Zone.Nodes[j];
			if (!SndIsVisible(Zone, A.X, A.Y, B.X, B.Y)) continue;
			Length[i * N + j] = Length[j * N + i] = Distance(A.X, A.Y, B.X, B.Y);
			Next[i * N + j] = static_cast<int32_t>(j);
			Next[j * N + i] = static_cast<int32_t>(i);
		}
	}
	for (size_t k = 0; k < N; ++k)
		for (size_t i = 0; i < N; ++i)
		{
			if (Length[i * N + k] == APSP_NO_PATH) continue;
			for (size_t j = 0; j < N; ++j)
			{
				const float Through = Length[i * N + k] + Length[k * N + j];
				if (Length[k * N + j] != APSP_NO_PATH && Through < Length[i * N + j])
				{
					Length[i * N + j] = Through;
					Next[i * N + j] = Next[i * N + k];
				}
			}
		}
	for (size_t i = 0; i < N; ++i)
		for (size_t j = i; j < N; ++j)
		{
			SNDPathCell& C = Zone.Table[SndZoneCellIndex(N, i, j)];
			C.Length = Length[i * N + j];
			C.NextFromFirst = Next[i * N + j];
			C.NextFromSecond = Next[j * N + i];
		}
}

int32_t APSP_bBuildPortalPaths()
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return 0;
	SndZoneLocks Guard(*M);
	const size_t N = M->Portals.size();
	M->PortalTableSide = N;
	M->PortalTable.assign(N * N, SNDPortalCell());
	for (size_t a = 0; a < N; ++a)
	{
		M->Portals[a]->Number = static_cast<int32_t>(a);
		M->PortalTable[a * N + a] = {0.f, static_cast<int32_t>(a)};
		for (size_t b = 0; b < N; ++b)
		{
			if (a == b) continue;
			const SNDPortal &A = *M->Portals[a], &B = *M->Portals[b];
			const SNDZone* Z = SndSharedZone(A, B);
			if (!Z) continue;
			const float D = SndPointPath(*Z, SndPortalMidpoint(A), SndPortalMidpoint(B), nullptr);
			// Two portals at one place are not linked: a zero step adds nothing.
			if (D == APSP_NO_PATH || D == 0.f) continue;
			M->PortalTable[a * N + b] = {D, static_cast<int32_t>(b)};
		}
	}
	for (size_t k = 0; k < N; ++k)
		for (size_t i = 0; i < N; ++i)
			for (size_t j = 0; j < N; ++j)
			{
				const SNDPortalCell &IK = M->PortalTable[i * N + k], &KJ = M->PortalTable[k * N + j];
				if (IK.Cost == APSP_NO_PATH || KJ.Cost == APSP_NO_PATH) continue;
				if (IK.Cost + KJ.Cost < M->PortalTable[i * N + j].Cost) M->PortalTable[i * N + j] = {IK.Cost + KJ.Cost, IK.Next};
			}
	return 1;
}

namespace
{
	// The cost from a free point to a portal's midpoint in the point's zone,
	// with the nodes on the way.
	float ToPortal(const SNDPathPoint& P, const SNDPortal& Portal, std::vector<SNDPathPoint>& Nodes)
	{
		return SndPointPath(*P.Zone, P, SndPortalMidpoint(Portal), &Nodes);
	}

	// The chain from C to E by the table's next portals, with the in-zone
	// points between them (each midpoint once, E's left out); false when the
	// chain goes through the zone it started from.
	bool BuildChain(const SNDPropagationManager& M, const SNDPortal* C, const SNDPortal* E, const SNDZone* SourceZone, SNDRoute& R)
	{
		const size_t N = M.PortalTableSide;
		R.Chain = {C};
		for (size_t Steps = 0; R.Chain.back() != E && Steps < N; ++Steps)
		{
			const int32_t Next = M.PortalTable[static_cast<size_t>(R.Chain.back()->Number) * N + static_cast<size_t>(E->Number)].Next;
			if (Next < 0 || static_cast<size_t>(Next) >= M.Portals.size()) break;
			R.Chain.push_back(M.Portals[static_cast<size_t>(Next)]);
		}
		if (R.Chain.back() != E) R.Chain.push_back(E);
		R.Between.clear();
		if (R.Chain.size() < 2) return true;
		bool Valid = true;
		for (size_t i = 1; i < R.Chain.size(); ++i)
		{
			const SNDPortal &U = *R.Chain[i - 1], &V = *R.Chain[i];
			const SNDZone* Z = SndSharedZone(U, V);
			if (Z == SourceZone) Valid = false;
			R.Between.push_back(SndPortalMidpoint(U));
			if (Z) SndPointPath(*Z, SndPortalMidpoint(U), SndPortalMidpoint(V), &R.Between);
		}
		return Valid;
	}
}

bool SndFindPortalRoutes(const SNDPropagationManager& M, const SNDPathPoint& A, const SNDPathPoint& B, SNDRoute& Best, SNDRoute* Second)
{
	Best = SNDRoute();
	if (Second) *Second = SNDRoute();
	if (!SndInZone(A.Zone) || !SndInZone(B.Zone) || M.PortalTableSide != M.Portals.size()) return false;
	const size_t N = M.PortalTableSide;
	struct FEnd
	{
		float Cost;
		std::vector<SNDPathPoint> Nodes;
	};
	std::vector<FEnd> ListenerEnds;
	for (const SNDPortal* E : B.Zone->Portals)
	{
		FEnd End;
		// Found from the portal towards the listener, in the order the path goes.
		End.Cost = SndPointPath(*B.Zone, SndPortalMidpoint(*E), B, &End.Nodes);
		ListenerEnds.push_back(std::move(End));
	}
	struct FPair
	{
		float Cost = APSP_NO_PATH;
		const SNDPortal *C = nullptr, *E = nullptr;
		const std::vector<SNDPathPoint>*SourceNodes = nullptr, *ListenerNodes = nullptr;
	};
	FPair First, Next;
	std::vector<std::vector<SNDPathPoint>> SourceNodes(A.Zone->Portals.size());
	for (size_t c = 0; c < A.Zone->Portals.size(); ++c)
	{
		const SNDPortal* C = A.Zone->Portals[c];
		const float D1 = ToPortal(A, *C, SourceNodes[c]);
		if (D1 == APSP_NO_PATH) continue;
		for (size_t e = 0; e < B.Zone->Portals.size(); ++e)
		{
			const SNDPortal* E = B.Zone->Portals[e];
			const float Between = M.PortalTable[static_cast<size_t>(C->Number) * N + static_cast<size_t>(E->Number)].Cost;
			const float D2 = ListenerEnds[e].Cost;
			if (Between == APSP_NO_PATH || D2 == APSP_NO_PATH) continue;
			// A pair that meets in the source's zone would take the sound back into it.
			if (C != E && SndSharedZone(*C, *E) == A.Zone) continue;
			const float G = D1 + (D2 + Between);
			const FPair Pair = {G, C, E, &SourceNodes[c], &ListenerEnds[e].Nodes};
			if (G < First.Cost)
			{
				if (First.C) Next = First;
				First = Pair;
			}
			else if (G < Next.Cost)
				Next = Pair;
		}
	}
	if (!First.C) return false;
	Best.Cost = First.Cost;
	Best.SourceSide = *First.SourceNodes;
	Best.ListenerSide = *First.ListenerNodes;
	BuildChain(M, First.C, First.E, nullptr, Best);
	if (Second && Next.C && Next.Cost * 0.8f < First.Cost)
	{
		Second->Cost = Next.Cost;
		Second->SourceSide = *Next.SourceNodes;
		Second->ListenerSide = *Next.ListenerNodes;
		bool Valid = BuildChain(M, Next.C, Next.E, A.Zone, *Second);
		// A second way that reaches the last portal from inside the listener's
		// zone is the first way entered twice.
		if (Valid && Second->Chain.size() >= 2 && !Second->Between.empty() && Second->Between.back().Zone == B.Zone) Valid = false;
		if (!Valid) *Second = SNDRoute();
	}
	return !Best.Chain.empty();
}

int32_t APSP_bQueryPath(float XA, float YA, SNDZone* ZoneA, float XB, float YB, SNDZone* ZoneB, float* Length, float* Obstruction,
	SNDDoorItem* Items, int32_t ItemCount)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (Length) *Length = APSP_NO_PATH;
	if (Obstruction) *Obstruction = 0.f;
	for (int32_t i = 0; Items && i < ItemCount; ++i) Items[i] = {0, 0.f};
	if (!M || !ZoneA || !ZoneB) return 0;
	SndZoneLocks Guard(*M);
	const auto Known = [M](const SNDZone* Z) { return std::find(M->Zones.begin(), M->Zones.end(), Z) != M->Zones.end(); };
	if (!Known(ZoneA) || !Known(ZoneB)) return 0;
	const SNDPathPoint A = {XA, YA, ZoneA, nullptr, APSP_NO_DOOR}, B = {XB, YB, ZoneB, nullptr, APSP_NO_DOOR};
	std::vector<SNDPathPoint> Points = {A};
	float Total = APSP_NO_PATH;
	if (ZoneA == ZoneB)
		Total = SndPointPath(*ZoneA, A, B, &Points);
	else
	{
		// The ends keep their in-zone nodes, so that corners near either end count in the bends.
		SNDRoute Route;
		if (SndFindPortalRoutes(*M, A, B, Route, nullptr))
		{
			Total = Route.Cost;
			Points.insert(Points.end(), Route.SourceSide.begin(), Route.SourceSide.end());
			Points.insert(Points.end(), Route.Between.begin(), Route.Between.end());
			Points.push_back(SndPortalMidpoint(*Route.Chain.back()));
			Points.insert(Points.end(), Route.ListenerSide.begin(), Route.ListenerSide.end());
		}
	}
	if (Total == APSP_NO_PATH) return 0;
	Points.push_back(B);
	std::vector<SNDDoorRef> Crossed;
	float Obstructed = 0.f;
	if (Points.size() == 2)
	{
		for (size_t d = 0; d < ZoneA->Doors.size(); ++d)
		{
			const SNDDoor& D = ZoneA->Doors[d];
			if (SndSegmentsIntersect(A, B, NodePoint(*ZoneA, static_cast<size_t>(D.NodeA)), NodePoint(*ZoneA, static_cast<size_t>(D.NodeB))))
				Crossed.push_back({ZoneA, static_cast<int32_t>(d)});
		}
	}
	else
		Obstructed = SndPathObstruction(*M, Points, Crossed);
	if (Length) *Length = Total;
	if (Obstruction) *Obstruction = Obstructed;
	for (size_t i = 0; Items && i < Crossed.size() && i < static_cast<size_t>(ItemCount); ++i)
		if (const SNDDoor* D = SndFindDoor(*M, Crossed[i])) Items[i] = {D->SecondValue, D->State};
	return 1;
}
