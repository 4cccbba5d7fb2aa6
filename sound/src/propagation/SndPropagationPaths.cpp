// Paths on the floor plan: what sees what inside a zone, the shortest in-zone
// paths between nodes, the portal table, and the point-to-point query with
// the obstruction of a path's bends and the doors it crosses.
#include "SndPropagationZone.h"

#include <algorithm>
#include <cmath>

namespace
{
	constexpr float ON_WALL = 1e-4f;

	struct FPoint
	{
		float X, Y;
		const SNDZone* Zone; // null for a point on a portal
	};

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
	// The segments meet anywhere, ends included.
	bool Meets(float PX, float PY, float QX, float QY, float EX, float EY, float FX, float FY)
	{
		const double O1 = Orient(PX, PY, QX, QY, EX, EY), O2 = Orient(PX, PY, QX, QY, FX, FY);
		const double O3 = Orient(EX, EY, FX, FY, PX, PY), O4 = Orient(EX, EY, FX, FY, QX, QY);
		return O1 * O2 <= 0.0 && O3 * O4 <= 0.0 && (O1 != 0.0 || O2 != 0.0 || O3 != 0.0 || O4 != 0.0);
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

	// The shortest in-zone path between two free points; the points between them
	// go to Out (without the two ends). The length, or APSP_NO_PATH.
	float PointPath(const SNDZone& Z, float XA, float YA, float XB, float YB, std::vector<FPoint>* Out)
	{
		if (SndIsVisible(Z, XA, YA, XB, YB)) return Distance(XA, YA, XB, YB);
		const size_t N = Z.Nodes.size();
		std::vector<float> FromA(N, APSP_NO_PATH), FromB(N, APSP_NO_PATH);
		for (size_t i = 0; i < N; ++i)
		{
			const SNDNode& Node = Z.Nodes[i];
			if (SndIsVisible(Z, XA, YA, Node.X, Node.Y)) FromA[i] = Distance(XA, YA, Node.X, Node.Y);
			if (SndIsVisible(Z, XB, YB, Node.X, Node.Y)) FromB[i] = Distance(XB, YB, Node.X, Node.Y);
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
		Out->push_back({Z.Nodes[At].X, Z.Nodes[At].Y, &Z});
		for (size_t Steps = 0; At != BestV && Steps < N; ++Steps)
		{
			const int32_t Next = NextNode(Z, At, BestV);
			if (Next < 0) break;
			At = static_cast<size_t>(Next);
			Out->push_back({Z.Nodes[At].X, Z.Nodes[At].Y, &Z});
		}
		return Best;
	}

	const SNDZone* SharedZone(const SNDPortal& A, const SNDPortal& B)
	{
		if (A.ZoneA == B.ZoneA || A.ZoneA == B.ZoneB) return A.ZoneA;
		if (A.ZoneB == B.ZoneA || A.ZoneB == B.ZoneB) return A.ZoneB;
		return nullptr;
	}

	void AddDoorsCrossed(const SNDZone* Zone, const FPoint& P, const FPoint& Q, std::vector<const SNDDoor*>& Crossed)
	{
		if (!Zone) return;
		for (const SNDDoor& D : Zone->Doors)
		{
			const SNDNode& A = Zone->Nodes[static_cast<size_t>(D.NodeA)];
			const SNDNode& B = Zone->Nodes[static_cast<size_t>(D.NodeB)];
			if (Meets(P.X, P.Y, Q.X, Q.Y, A.X, A.Y, B.X, B.Y) && std::find(Crossed.begin(), Crossed.end(), &D) == Crossed.end())
				Crossed.push_back(&D);
		}
	}

	// The bends of a path: each turns by 1 - cos of its angle, a bend whose next
	// leg is shorter than the square root of 2 only by its share; the sum over
	// the normaliser, at most 1.
	float PathObstruction(const std::vector<FPoint>& P, float Normaliser, std::vector<const SNDDoor*>& Crossed)
	{
		for (size_t c = 1; c < P.size(); ++c)
			AddDoorsCrossed(P[c - 1].Zone ? P[c - 1].Zone : P[c].Zone, P[c - 1], P[c], Crossed);
		float Sum = 0.f;
		for (size_t c = 2; c < P.size(); ++c)
		{
			const FPoint &A = P[c - 2], &B = P[c - 1], &C = P[c];
			const float UX = B.X - A.X, UY = B.Y - A.Y, VX = C.X - B.X, VY = C.Y - B.Y;
			const float LU = std::sqrt(UX * UX + UY * UY), LV = std::sqrt(VX * VX + VY * VY);
			const float K = (LU > 0.f && LV > 0.f) ? (UX * VX + UY * VY) / (LU * LV) : 1.f;
			const float W = LV * LV;
			Sum += W < 2.f ? std::fabs(K - 1.f) * (W * 0.5f) : std::fabs(K - 1.f);
		}
		const float Result = Normaliser > 0.f ? Sum / Normaliser : 1.f;
		return Result > 1.f ? 1.f : Result;
	}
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
			if (T > 0.f && T < 1.f && Distance(N.X, N.Y, XA + T * DX, YA + T * DY) < ON_WALL) Cuts.push_back(T);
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
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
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
			const SNDZone* Z = SharedZone(A, B);
			if (!Z) continue;
			const float D = PointPath(*Z, A.MidX, A.MidY, B.MidX, B.MidY, nullptr);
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

int32_t APSP_bQueryPath(float XA, float YA, SNDZone* ZoneA, float XB, float YB, SNDZone* ZoneB, float* Length, float* Obstruction,
	SNDDoorItem* Items, int32_t ItemCount)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (Length) *Length = APSP_NO_PATH;
	if (Obstruction) *Obstruction = 0.f;
	for (int32_t i = 0; Items && i < ItemCount; ++i) Items[i] = {0, 0.f};
	if (!M || !ZoneA || !ZoneB) return 0;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	const auto Known = [M](const SNDZone* Z) { return std::find(M->Zones.begin(), M->Zones.end(), Z) != M->Zones.end(); };
	if (!Known(ZoneA) || !Known(ZoneB)) return 0;
	std::vector<FPoint> Points = {{XA, YA, ZoneA}};
	float Total = APSP_NO_PATH;
	if (ZoneA == ZoneB)
		Total = PointPath(*ZoneA, XA, YA, XB, YB, &Points);
	else if (M->PortalTableSide == M->Portals.size())
	{
		const size_t N = M->PortalTableSide;
		const SNDPortal *BestC = nullptr, *BestE = nullptr;
		for (const SNDPortal* C : ZoneA->Portals)
		{
			const float D1 = PointPath(*ZoneA, XA, YA, C->MidX, C->MidY, nullptr);
			if (D1 == APSP_NO_PATH) continue;
			for (const SNDPortal* E : ZoneB->Portals)
			{
				const float Between = M->PortalTable[static_cast<size_t>(C->Number) * N + static_cast<size_t>(E->Number)].Cost;
				const float D2 = Between == APSP_NO_PATH ? APSP_NO_PATH : PointPath(*ZoneB, E->MidX, E->MidY, XB, YB, nullptr);
				if (D2 == APSP_NO_PATH) continue;
				const float Cost = D1 + (D2 + Between);
				if (Cost < Total) Total = Cost, BestC = C, BestE = E;
			}
		}
		if (BestC)
		{
			PointPath(*ZoneA, XA, YA, BestC->MidX, BestC->MidY, &Points);
			const SNDPortal* At = BestC;
			Points.push_back({At->MidX, At->MidY, nullptr});
			for (size_t Steps = 0; At != BestE && Steps < N; ++Steps)
			{
				const int32_t Next = M->PortalTable[static_cast<size_t>(At->Number) * N + static_cast<size_t>(BestE->Number)].Next;
				if (Next < 0) break;
				const SNDPortal* To = M->Portals[static_cast<size_t>(Next)];
				if (const SNDZone* Z = SharedZone(*At, *To)) PointPath(*Z, At->MidX, At->MidY, To->MidX, To->MidY, &Points);
				Points.push_back({To->MidX, To->MidY, nullptr});
				At = To;
			}
			PointPath(*ZoneB, BestE->MidX, BestE->MidY, XB, YB, &Points);
		}
	}
	if (Total == APSP_NO_PATH) return 0;
	Points.push_back({XB, YB, ZoneB});
	std::vector<const SNDDoor*> Crossed;
	const float Obstructed = PathObstruction(Points, M->BendNormaliser, Crossed);
	if (Length) *Length = Total;
	if (Obstruction) *Obstruction = Obstructed;
	for (size_t i = 0; Items && i < Crossed.size() && i < static_cast<size_t>(ItemCount); ++i)
		Items[i] = {Crossed[i]->SecondValue, Crossed[i]->State};
	return 1;
}
