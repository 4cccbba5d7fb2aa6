// Paths on the floor plan: the shortest in-zone path between two points, the
// portal table, and the point-to-point query with the obstruction of a path's
// bends and the doors it crosses.
#include "SndPropagationZone.h"

#include "sound/SndCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

SNDPathPoint SndPortalMidpoint(const SNDPortal& P) { return {P.MidX, P.MidY, SndOnPortal(), &P, P.DoorId}; }

float SndPointPath(const SNDZone& Z, const SNDPathPoint& A, const SNDPathPoint& B, std::vector<SNDPathPoint>* Out)
{
	if (SndIsVisible(Z, A.X, A.Y, B.X, B.Y)) return SndDistance(A, B);
	return SndCornerPath(Z, A, B, Out);
}

const std::vector<SNDVisibleNode>& SndPortalSees(const SNDPortal& P, const SNDZone& Z) { return &Z == P.ZoneA ? P.SeenInA : P.SeenInB; }

const SNDZone* SndSharedZone(const SNDPortal& A, const SNDPortal& B)
{
	if (A.ZoneA == B.ZoneA || A.ZoneA == B.ZoneB) return A.ZoneA;
	if (A.ZoneB == B.ZoneA || A.ZoneB == B.ZoneB) return A.ZoneB;
	return nullptr;
}

namespace
{
	// From one portal's midpoint to another's in the zone they share: straight
	// unless the line meets a wall there, else round the corners both see.
	float PortalDistance(const SNDZone& Z, const SNDPortal& A, const SNDPortal& B, std::vector<SNDPathPoint>& Corners)
	{
		const SNDPathPoint From = SndPortalMidpoint(A), To = SndPortalMidpoint(B);
		std::vector<SNDPathPoint> Met;
		SndCrossPolygons(Z, From, To, Met);
		if (Met.empty()) return SndDistance(From, To);
		return SndInZonePath(Z, SndPortalSees(A, Z), SndPortalSees(B, Z), &Corners);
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
	// The corners between two portals of one zone, kept for the cells whose first step it is.
	std::vector<std::vector<SNDPathPoint>> Steps(N * N);
	for (size_t a = 0; a < N; ++a)
	{
		M->Portals[a]->Number = static_cast<int32_t>(a);
		M->PortalTable[a * N + a].Cost = 0.f;
		M->PortalTable[a * N + a].Next = static_cast<int32_t>(a);
		for (size_t b = 0; b < N; ++b)
		{
			if (a == b) continue;
			const SNDPortal &A = *M->Portals[a], &B = *M->Portals[b];
			const SNDZone* Z = SndSharedZone(A, B);
			if (!Z) continue;
			const float D = PortalDistance(*Z, A, B, Steps[a * N + b]);
			if (D == APSP_NO_PATH)
			{
				// Walls shut one off from the other inside the zone: the data's owner is told.
				char Text[96];
				std::snprintf(Text, sizeof Text, "There is no path found between portal %p and %p", static_cast<const void*>(&B),
					static_cast<const void*>(&A));
				SND_fn_vDisplayErrorEx(SND_ERR_WARNING, Text, 1);
				continue;
			}
			// Two portals at one place are not linked: a zero step adds nothing.
			if (D == 0.f) continue;
			M->PortalTable[a * N + b].Cost = D;
			M->PortalTable[a * N + b].Next = static_cast<int32_t>(b);
		}
	}
	for (size_t k = 0; k < N; ++k)
		for (size_t i = 0; i < N; ++i)
			for (size_t j = 0; j < N; ++j)
			{
				const SNDPortalCell &IK = M->PortalTable[i * N + k], &KJ = M->PortalTable[k * N + j];
				if (IK.Cost == APSP_NO_PATH || KJ.Cost == APSP_NO_PATH) continue;
				SNDPortalCell& IJ = M->PortalTable[i * N + j];
				if (IK.Cost + KJ.Cost < IJ.Cost) IJ.Cost = IK.Cost + KJ.Cost, IJ.Next = IK.Next;
			}
	for (size_t s = 0; s < N; ++s)
		for (size_t t = 0; t < N; ++t)
		{
			SNDPortalCell& Cell = M->PortalTable[s * N + t];
			if (s == t || Cell.Next < 0) continue;
			const std::vector<SNDPathPoint>& Corners = Steps[s * N + static_cast<size_t>(Cell.Next)];
			Cell.Points.push_back(SndPortalMidpoint(*M->Portals[s]));
			Cell.Points.insert(Cell.Points.end(), Corners.begin(), Corners.end());
			Cell.Points.push_back(SndPortalMidpoint(*M->Portals[t]));
		}
	return 1;
}

namespace
{
	// One end of a route in its zone: the corners it sees, found once for all
	// the portals of the zone, or kept from an earlier search in its cache.
	struct FRouteEnd
	{
		FRouteEnd(const SNDPathPoint& At, SNDSeenCache* Cache) : Point(At), Seen(Cache ? *Cache : Own) {}
		FRouteEnd(const FRouteEnd&) = delete;
		FRouteEnd& operator=(const FRouteEnd&) = delete;
		const SNDPathPoint& Point;
		SNDSeenCache Own;
		SNDSeenCache& Seen;

		// From the end to the portal, or (Outward false) from the portal to the
		// end: straight when in sight, else round corners, appended to Corners.
		float To(const SNDPortal& Portal, bool Outward, std::vector<SNDPathPoint>& Corners)
		{
			const SNDZone& Z = *Point.Zone;
			if (SndIsVisible(Z, Point.X, Point.Y, Portal.MidX, Portal.MidY)) return SndDistance(Point, SndPortalMidpoint(Portal));
			const std::vector<SNDVisibleNode>& Here = SndSeenFrom(Seen, Z, Point.X, Point.Y);
			const std::vector<SNDVisibleNode>& AtPortal = SndPortalSees(Portal, Z);
			return Outward ? SndInZonePath(Z, Here, AtPortal, &Corners) : SndInZonePath(Z, AtPortal, Here, &Corners);
		}
	};

	// The chain from C to E by the table's next portals, with the points of
	// the table's cells between them (each midpoint once, E's left out);
	// false when the chain goes through the zone it started from.
	bool BuildChain(const SNDPropagationManager& M, const SNDPortal* C, const SNDPortal* E, const SNDZone* SourceZone, SNDRoute& R)
	{
		const size_t N = M.PortalTableSide;
		const auto Cell = [&](const SNDPortal* From, const SNDPortal* To) -> const SNDPortalCell& {
			return M.PortalTable[static_cast<size_t>(From->Number) * N + static_cast<size_t>(To->Number)];
		};
		R.Chain = {C};
		for (size_t Steps = 0; R.Chain.back() != E && Steps < N; ++Steps)
		{
			const int32_t Next = Cell(R.Chain.back(), E).Next;
			if (Next < 0 || static_cast<size_t>(Next) >= M.Portals.size()) break;
			R.Chain.push_back(M.Portals[static_cast<size_t>(Next)]);
		}
		if (R.Chain.back() != E) R.Chain.push_back(E);
		R.Between.clear();
		if (R.Chain.size() < 2) return true;
		bool Valid = true;
		for (size_t i = 1; i < R.Chain.size(); ++i)
		{
			if (SndSharedZone(*R.Chain[i - 1], *R.Chain[i]) == SourceZone) Valid = false;
			// A midpoint where two cells meet is kept once: twice, the bend there
			// would have no length on one side and count for nothing.
			const std::vector<SNDPathPoint>& Points = Cell(R.Chain[i - 1], R.Chain[i]).Points;
			if (Points.empty())
				R.Between.push_back(SndPortalMidpoint(*R.Chain[i - 1]));
			else
				R.Between.insert(R.Between.end(), Points.begin(), Points.end() - 1);
		}
		return Valid;
	}
}

bool SndFindPortalRoutes(const SNDPropagationManager& M, const SNDPathPoint& A, const SNDPathPoint& B, SNDRoute& Best, SNDRoute* Second,
	SNDSeenCache* ASeen, SNDSeenCache* BSeen)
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
	FRouteEnd SourceEnd(A, ASeen), ListenerEnd(B, BSeen);
	std::vector<FEnd> ListenerEnds;
	for (const SNDPortal* E : B.Zone->Portals)
	{
		FEnd End;
		// Found from the portal towards the listener, in the order the path goes.
		End.Cost = ListenerEnd.To(*E, false, End.Nodes);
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
		const float D1 = SourceEnd.To(*C, true, SourceNodes[c]);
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
			if (SndSegmentsIntersect(A, B, SndNodePoint(*ZoneA, static_cast<size_t>(D.NodeA)), SndNodePoint(*ZoneA, static_cast<size_t>(D.NodeB))))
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
