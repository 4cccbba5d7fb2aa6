// Sound bends round walls from corner to corner: the corners a point sees, the
// corners joined to one another by lines both are tangent to, and the
// shortest corner-to-corner paths kept in the zone's node path table.
#include "SndPropagationZone.h"

#include <cmath>

namespace
{
	struct FCorner
	{
		const SNDPolygon* Polygon;
		int32_t Position;
	};

	const SNDNode& NodeOf(const SNDZone& Z, const SNDPolygon& P, int32_t Position)
	{
		return Z.Nodes[static_cast<size_t>(P.FirstNode + Position)];
	}
	bool IsOpenEnd(const FCorner& C) { return !C.Polygon->Closed && (C.Position == 0 || C.Position == C.Polygon->NodeCount - 1); }
	const SNDNode& Previous(const SNDZone& Z, const FCorner& C)
	{
		return NodeOf(Z, *C.Polygon, (C.Position + C.Polygon->NodeCount - 1) % C.Polygon->NodeCount);
	}
	const SNDNode& Next(const SNDZone& Z, const FCorner& C) { return NodeOf(Z, *C.Polygon, (C.Position + 1) % C.Polygon->NodeCount); }

	// Which way the polygon turns at the corner.
	float Turn(const SNDZone& Z, const FCorner& C)
	{
		const SNDNode &P = Previous(Z, C), &V = NodeOf(Z, *C.Polygon, C.Position), &N = Next(Z, C);
		return SndCross(V.X - P.X, V.Y - P.Y, N.X - V.X, N.Y - V.Y);
	}

	// The corner is on the outline of its polygon as seen from (X, Y): the line
	// from there leaves both neighbours on one side, or meets the corner from
	// the side the polygon turns away from. The neighbour form refuses a corner
	// on a straight run unless the point lies to its right.
	bool Silhouette(const SNDZone& Z, const FCorner& C, float X, float Y, bool NeighbourForm)
	{
		if (IsOpenEnd(C)) return true;
		const SNDNode &P = Previous(Z, C), &V = NodeOf(Z, *C.Polygon, C.Position), &N = Next(Z, C);
		const float A = SndCross(V.X - X, V.Y - Y, V.X - P.X, V.Y - P.Y);
		const float B = SndCross(V.X - X, V.Y - Y, N.X - V.X, N.Y - V.Y);
		const float T = SndCross(V.X - P.X, V.Y - P.Y, N.X - V.X, N.Y - V.Y);
		if (NeighbourForm && T == 0.f) return A < 0.f;
		return A * B <= 0.f || A * T <= 0.f;
	}

	void Neighbours(const SNDZone& Z, const FCorner& From, std::vector<int32_t>& Out)
	{
		const int32_t FromNode = From.Polygon->FirstNode + From.Position;
		const SNDNode& F = Z.Nodes[static_cast<size_t>(FromNode)];
		const SNDPathPoint FP = SndNodePoint(Z, static_cast<size_t>(FromNode));
		for (const SNDPolygon& P : Z.Polygons)
			for (int32_t k = 0; k < P.NodeCount; ++k)
			{
				const FCorner To = {&P, k};
				const SNDNode& V = NodeOf(Z, P, k);
				if (!Silhouette(Z, To, F.X, F.Y, true) || !Silhouette(Z, From, V.X, V.Y, true)) continue;
				// A side whose ends turn opposite ways is no way round either.
				if (&P == From.Polygon)
				{
					const bool Follows = k == From.Position + 1 && k >= 2 && k <= P.NodeCount - 2;
					const bool Precedes = From.Position == k + 1 && k >= 1 && k <= P.NodeCount - 3;
					if ((Follows || Precedes) && (Turn(Z, From) < 0.f) != (Turn(Z, To) < 0.f)) continue;
				}
				const SNDPathPoint VP = SndNodePoint(Z, static_cast<size_t>(P.FirstNode + k));
				bool Crossed = false;
				for (const SNDPolygon& Q : Z.Polygons)
					if ((Crossed = SndPolygonCrossesSegment(Z, Q, FP, VP))) break;
				if (!Crossed) Out.push_back(P.FirstNode + k);
			}
	}

	struct FRecord
	{
		int32_t Previous; // place in the closed list, -1 for the start
		int32_t Node;
		float Cost;
	};

	int32_t NextFrom(const SNDZone& Z, size_t From, size_t To)
	{
		const SNDPathCell& C = Z.Table[SndZoneCellIndex(Z.Nodes.size(), From, To)];
		return From <= To ? C.NextFromFirst : C.NextFromSecond;
	}
}

SNDPathPoint SndNodePoint(const SNDZone& Zone, size_t Node)
{
	const SNDNode& N = Zone.Nodes[Node];
	return {N.X, N.Y, &Zone, nullptr, N.DoorId};
}

void SndCollectVisibleNodes(const SNDZone& Zone, float X, float Y, std::vector<SNDVisibleNode>& Out)
{
	for (const SNDPolygon& P : Zone.Polygons)
		for (int32_t k = 0; k < P.NodeCount; ++k)
		{
			const SNDNode& V = NodeOf(Zone, P, k);
			if (!Silhouette(Zone, {&P, k}, X, Y, false) || SndIsBlocked(Zone.EdgeIndex, X, Y, V.X, V.Y)) continue;
			Out.push_back({P.FirstNode + k, std::sqrt((V.X - X) * (V.X - X) + (V.Y - Y) * (V.Y - Y))});
		}
}

const std::vector<SNDVisibleNode>& SndSeenFrom(SNDSeenCache& Cache, const SNDZone& Zone, float X, float Y)
{
	// Exactly the place and zone looked from: a list from half a metre away
	// may miss a corner seen from here, and its distances would be off.
	if (Cache.Valid && Cache.ZoneSerial == Zone.Serial && Cache.X == X && Cache.Y == Y) return Cache.Nodes;
	Cache.Nodes.clear();
	SndCollectVisibleNodes(Zone, X, Y, Cache.Nodes);
	Cache.ZoneSerial = Zone.Serial, Cache.X = X, Cache.Y = Y, Cache.Valid = true;
	++Cache.Fills;
	return Cache.Nodes;
}

void SndNodeNeighbours(const SNDZone& Zone, int32_t Node, std::vector<int32_t>& Out)
{
	for (const SNDPolygon& P : Zone.Polygons)
		if (Node >= P.FirstNode && Node < P.FirstNode + P.NodeCount)
		{
			Neighbours(Zone, {&P, Node - P.FirstNode}, Out);
			return;
		}
}

void SndComputeNodePathTable(SNDZone& Zone)
{
	const size_t N = Zone.Nodes.size();
	Zone.Table.assign(SndZoneTableCells(N), SNDPathCell());
	for (size_t i = 0; i < N; ++i) Zone.Table[SndZoneCellIndex(N, i, i)].Length = 0.f;
	// A corner's neighbours do not change while the searches run: found once each.
	std::vector<std::vector<int32_t>> Graph(N);
	std::vector<bool> Found(N, false);
	for (const SNDPolygon& P : Zone.Polygons)
		for (int32_t k = 0; k < P.NodeCount; ++k)
		{
			const size_t Node = static_cast<size_t>(P.FirstNode + k);
			if (!Found[Node]) Neighbours(Zone, {&P, k}, Graph[Node]), Found[Node] = true;
		}
	std::vector<FRecord> Open, Closed;
	std::vector<bool> IsClosed(N);
	for (const SNDPolygon& P : Zone.Polygons)
		for (int32_t k = 0; k < P.NodeCount; ++k)
		{
			const int32_t Start = P.FirstNode + k;
			Open.assign(1, {-1, Start, 0.f});
			Closed.clear();
			IsClosed.assign(N, false);
			while (!Open.empty())
			{
				size_t Best = 0;
				for (size_t o = 1; o < Open.size(); ++o)
					if (Open[o].Cost < Open[Best].Cost) Best = o;
				const FRecord R = Open[Best];
				Open.erase(Open.begin() + static_cast<std::ptrdiff_t>(Best));
				Closed.push_back(R);
				IsClosed[static_cast<size_t>(R.Node)] = true;
				const int32_t At = static_cast<int32_t>(Closed.size() - 1);
				const SNDNode& From = Zone.Nodes[static_cast<size_t>(R.Node)];
				for (int32_t M : Graph[static_cast<size_t>(R.Node)])
				{
					const SNDNode& To = Zone.Nodes[static_cast<size_t>(M)];
					const float D = std::sqrt((To.X - From.X) * (To.X - From.X) + (To.Y - From.Y) * (To.Y - From.Y));
					const float C = D + R.Cost;
					// Two corners at one place add nothing, and cannot be told apart.
					if (D == 0.f || C == 0.f || IsClosed[static_cast<size_t>(M)]) continue;
					bool Keep = true;
					for (size_t o = 0; o < Open.size(); ++o)
						if (Open[o].Node == M)
						{
							if (Open[o].Cost <= C)
								Keep = false;
							else
								Open.erase(Open.begin() + static_cast<std::ptrdiff_t>(o));
							break;
						}
					if (Keep) Open.push_back({At, M, C});
				}
			}
			for (const FRecord& R : Closed)
			{
				if (R.Previous < 0) continue;
				// The first hop: the record whose predecessor is the start.
				const FRecord* Hop = &R;
				while (Closed[static_cast<size_t>(Hop->Previous)].Previous >= 0) Hop = &Closed[static_cast<size_t>(Hop->Previous)];
				const size_t S = static_cast<size_t>(Start), T = static_cast<size_t>(R.Node);
				SNDPathCell& Cell = Zone.Table[SndZoneCellIndex(N, S, T)];
				(S <= T ? Cell.NextFromFirst : Cell.NextFromSecond) = Hop->Node;
				Cell.Length = R.Cost;
			}
		}
}

void SndAppendNodeChain(const SNDZone& Zone, int32_t A, int32_t B, std::vector<SNDPathPoint>& Out)
{
	Out.push_back(SndNodePoint(Zone, static_cast<size_t>(A)));
	int32_t At = A;
	// A table from a file may hold any next nodes: the walk is bounded by the node count.
	for (size_t Steps = 0; Steps < Zone.Nodes.size(); ++Steps)
	{
		const int32_t Next = NextFrom(Zone, static_cast<size_t>(At), static_cast<size_t>(B));
		if (Next == B || Next < 0 || static_cast<size_t>(Next) >= Zone.Nodes.size()) break;
		Out.push_back(SndNodePoint(Zone, static_cast<size_t>(Next)));
		At = Next;
	}
	if (At != B) Out.push_back(SndNodePoint(Zone, static_cast<size_t>(B)));
}

float SndInZonePath(const SNDZone& Zone, const std::vector<SNDVisibleNode>& FromA, const std::vector<SNDVisibleNode>& FromB,
	std::vector<SNDPathPoint>* Out, std::vector<SNDPathPoint>* Second, float* SecondLength)
{
	struct FPair
	{
		float Cost = APSP_NO_PATH;
		int32_t A = -1, B = -1;
	};
	FPair Best, Next;
	const size_t N = Zone.Nodes.size();
	for (const SNDVisibleNode& U : FromA)
		for (const SNDVisibleNode& V : FromB)
		{
			const float Cost = V.Distance + Zone.Table[SndZoneCellIndex(N, static_cast<size_t>(U.Node), static_cast<size_t>(V.Node))].Length + U.Distance;
			// A pair that beats the best leaves the old best as the second.
			if (Cost < Best.Cost)
				Next = Best, Best = {Cost, U.Node, V.Node};
			else if (Cost < Next.Cost)
				Next = {Cost, U.Node, V.Node};
		}
	if (SecondLength) *SecondLength = APSP_NO_PATH;
	if (Best.Cost >= APSP_NO_PATH) return APSP_NO_PATH;
	if (Out) SndAppendNodeChain(Zone, Best.A, Best.B, *Out);
	if (Second && Next.Cost < APSP_NO_PATH)
	{
		SndAppendNodeChain(Zone, Next.A, Next.B, *Second);
		if (SecondLength) *SecondLength = Next.Cost;
	}
	return Best.Cost;
}

float SndCornerPath(const SNDZone& Zone, const SNDPathPoint& A, const SNDPathPoint& B, std::vector<SNDPathPoint>* Out,
	std::vector<SNDPathPoint>* Second, float* SecondLength)
{
	std::vector<SNDVisibleNode> FromA, FromB;
	SndCollectVisibleNodes(Zone, A.X, A.Y, FromA);
	SndCollectVisibleNodes(Zone, B.X, B.Y, FromB);
	return SndInZonePath(Zone, FromA, FromB, Out, Second, SecondLength);
}
