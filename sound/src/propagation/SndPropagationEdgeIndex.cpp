// The zone's edge index: every polygon side sorted into slabs along x, and the
// questions asked of it: does a segment cross a wall, do two points see each
// other, does a polygon stand across a segment.
#include "SndPropagationZone.h"

#include "sound/SndCore.h"

#include <algorithm>
#include <utility>

namespace
{
	// Edges present over all slabs, past which a zone is refused rather than
	// indexed: a zone file could otherwise ask for gigabytes with long walls
	// across many corners.
	constexpr size_t MAX_INDEX_ENTRIES = size_t(1) << 22;

	std::vector<SNDEdge> CollectEdges(const SNDZone& Zone)
	{
		std::vector<SNDEdge> Edges;
		for (const SNDPolygon& P : Zone.Polygons)
		{
			const int32_t Sides = P.Closed ? P.NodeCount : P.NodeCount - 1;
			for (int32_t k = 0; k < Sides; ++k)
			{
				const SNDNode& A = Zone.Nodes[static_cast<size_t>(P.FirstNode + k)];
				const SNDNode& B = Zone.Nodes[static_cast<size_t>(P.FirstNode + (k + 1) % P.NodeCount)];
				SNDEdge E = {A.X, A.Y, B.X, B.Y, 0.f, 0.f};
				if (E.X1 > E.X2) std::swap(E.X1, E.X2), std::swap(E.Y1, E.Y2);
				Edges.push_back(E);
			}
		}
		std::stable_sort(Edges.begin(), Edges.end(), [](const SNDEdge& L, const SNDEdge& R) { return L.X1 < R.X1 || (L.X1 == R.X1 && L.Y1 < R.Y1); });
		for (SNDEdge& E : Edges)
		{
			E.Slope = (E.Y2 - E.Y1) / (E.X2 - E.X1);
			E.Intercept = E.Y1 - E.X1 * E.Slope;
		}
		return Edges;
	}

	size_t SlabAt(const std::vector<SNDEdgeSlab>& Slabs, float X)
	{
		return static_cast<size_t>(
			std::lower_bound(Slabs.begin(), Slabs.end(), X, [](const SNDEdgeSlab& S, float V) { return S.X < V; }) - Slabs.begin());
	}

	bool ByHeight(const SNDEdgeEntry& L, const SNDEdgeEntry& R) { return L.Y < R.Y; }

	// The edge has an end at one of the segment's ends.
	bool SharesEnd(const SNDEdge& E, float X1, float Y1, float X2, float Y2)
	{
		return (E.X1 == X1 && E.Y1 == Y1) || (E.X1 == X2 && E.Y1 == Y2) || (E.X2 == X1 && E.Y2 == Y1) || (E.X2 == X2 && E.Y2 == Y2);
	}

	float HeightAt(const SNDEdge& E, float X) { return E.Slope * X + E.Intercept; }
}

bool SndBuildEdgeIndex(SNDZone& Zone)
{
	SNDEdgeIndex& Index = Zone.EdgeIndex;
	Index = SNDEdgeIndex();
	if (Zone.Polygons.empty()) return true;
	std::vector<SNDEdge> Edges = CollectEdges(Zone);
	std::vector<float> Xs;
	for (const SNDEdge& E : Edges) Xs.push_back(E.X1), Xs.push_back(E.X2);
	std::sort(Xs.begin(), Xs.end());
	Xs.erase(std::unique(Xs.begin(), Xs.end()), Xs.end());
	if (Xs.empty())
	{
		SND_fn_vDisplayError(SND_ERR_FATAL, "The zone's polygons give no wall to index");
		return false;
	}
	std::vector<SNDEdgeSlab> Slabs(Xs.size());
	for (size_t s = 0; s < Xs.size(); ++s) Slabs[s].X = Xs[s];
	size_t Total = 0;
	for (size_t e = 0; e < Edges.size(); ++e)
	{
		const SNDEdge& E = Edges[e];
		const size_t First = SlabAt(Slabs, E.X1);
		if (E.X1 == E.X2)
		{
			Slabs[First].Verticals.push_back({static_cast<int32_t>(e), std::min(E.Y1, E.Y2), std::max(E.Y1, E.Y2)});
			continue;
		}
		const size_t Last = SlabAt(Slabs, E.X2);
		Total += Last - First + 1;
		if (Total > MAX_INDEX_ENTRIES)
		{
			SND_fn_vDisplayError(SND_ERR_FATAL, "The zone has too many walls across its corners to index");
			return false;
		}
		Slabs[First].Entries.push_back({-1, static_cast<int32_t>(e), SND_EDGE_STARTS, E.Y1});
		Slabs[Last].Entries.push_back({-1, static_cast<int32_t>(e), SND_EDGE_ENDS, E.Y2});
	}
	// Ties keep the order the edges came in, as an insertion before the first
	// higher entry would.
	for (SNDEdgeSlab& S : Slabs)
	{
		std::stable_sort(S.Entries.begin(), S.Entries.end(), ByHeight);
		std::stable_sort(S.Verticals.begin(), S.Verticals.end(), [](const SNDVerticalEdge& L, const SNDVerticalEdge& R) { return L.Low < R.Low; });
	}
	std::vector<std::vector<SNDEdgeEntry>> Passing(Slabs.size());
	for (size_t s = 0; s < Slabs.size(); ++s)
		for (const SNDEdgeEntry& Start : Slabs[s].Entries)
		{
			if (Start.Kind != SND_EDGE_STARTS) continue;
			const SNDEdge& E = Edges[static_cast<size_t>(Start.Edge)];
			for (size_t t = s + 1; t < Slabs.size() && Slabs[t].X < E.X2; ++t)
				Passing[t].push_back({-1, Start.Edge, SND_EDGE_PASSES, HeightAt(E, Slabs[t].X)});
		}
	std::vector<int32_t> Place(Edges.size(), -1);
	for (size_t s = 0; s < Slabs.size(); ++s)
	{
		std::vector<SNDEdgeEntry>& Entries = Slabs[s].Entries;
		Entries.insert(Entries.end(), Passing[s].begin(), Passing[s].end());
		std::stable_sort(Entries.begin(), Entries.end(), ByHeight);
	}
	for (size_t s = 0; s + 1 < Slabs.size(); ++s)
	{
		const std::vector<SNDEdgeEntry>& Next = Slabs[s + 1].Entries;
		for (size_t k = 0; k < Next.size(); ++k) Place[static_cast<size_t>(Next[k].Edge)] = static_cast<int32_t>(k);
		for (SNDEdgeEntry& Entry : Slabs[s].Entries)
			if (Entry.Kind != SND_EDGE_ENDS) Entry.Link = Place[static_cast<size_t>(Entry.Edge)];
	}
	Index.Edges = std::move(Edges);
	Index.Slabs = std::move(Slabs);
	return true;
}

bool SndIsBlocked(const SNDEdgeIndex& Index, float X1, float Y1, float X2, float Y2)
{
	const std::vector<SNDEdgeSlab>& Slabs = Index.Slabs;
	if (Slabs.empty()) return false;
	if (X1 > X2 || (X1 == X2 && Y1 > Y2)) std::swap(X1, X2), std::swap(Y1, Y2);
	if (X1 > Slabs.back().X || X2 < Slabs.front().X) return false;
	const auto Edge = [&Index](int32_t E) -> const SNDEdge& { return Index.Edges[static_cast<size_t>(E)]; };
	const auto Shares = [&](int32_t E) { return SharesEnd(Edge(E), X1, Y1, X2, Y2); };
	const size_t First = SlabAt(Slabs, X1);
	if (X1 == X2)
	{
		if (First < Slabs.size() && Slabs[First].X == X1)
		{
			const SNDEdgeSlab& S = Slabs[First];
			for (const SNDVerticalEdge& V : S.Verticals)
				if (V.Low < Y2 && V.High > Y1 && !Shares(V.Edge)) return true;
			for (const SNDEdgeEntry& Entry : S.Entries)
			{
				// An edge that starts or ends on the segment's ends shares them.
				const bool On = Entry.Kind == SND_EDGE_PASSES ? Entry.Y >= Y1 && Entry.Y <= Y2 : Entry.Y > Y1 && Entry.Y < Y2;
				if (On && !Shares(Entry.Edge)) return true;
			}
			return false;
		}
		// Between two slabs: the edges over the slab before reach this x.
		for (const SNDEdgeEntry& Entry : Slabs[First - 1].Entries)
		{
			if (Entry.Kind == SND_EDGE_ENDS) continue;
			const float Y = HeightAt(Edge(Entry.Edge), X1);
			if (Y >= Y1 && Y <= Y2 && !Shares(Entry.Edge)) return true;
		}
		return false;
	}
	const float Slope = (Y2 - Y1) / (X2 - X1), Intercept = Y1 - X1 * Slope;
	const auto H = [&](float X) { return X == X1 ? Y1 : (X == X2 ? Y2 : Slope * X + Intercept); };
	for (size_t s = First; s < Slabs.size() && Slabs[s].X <= X2; ++s)
		for (const SNDVerticalEdge& V : Slabs[s].Verticals)
		{
			const float Height = H(Slabs[s].X);
			if (Height >= V.Low && Height <= V.High && !Shares(V.Edge)) return true;
		}
	// The stretches between the segment's ends and the slabs inside it: over
	// each, the edges present on its left slab are met when their height less
	// the segment's changes sign or reaches 0 (a grazed corner blocks).
	size_t Left;
	float From;
	if (First < Slabs.size() && Slabs[First].X == X1)
		Left = First, From = X1;
	else if (First > 0)
		Left = First - 1, From = X1;
	else
		Left = 0, From = Slabs[0].X;
	while (From < X2)
	{
		const bool HasRight = Left + 1 < Slabs.size() && Slabs[Left + 1].X <= X2;
		const float To = HasRight ? Slabs[Left + 1].X : X2;
		const SNDEdgeSlab& S = Slabs[Left];
		for (const SNDEdgeEntry& Entry : S.Entries)
		{
			if (Entry.Kind == SND_EDGE_ENDS) continue;
			const SNDEdge& E = Edge(Entry.Edge);
			const float AtFrom = From == S.X ? Entry.Y : HeightAt(E, From);
			const float AtTo = HasRight ? Slabs[Left + 1].Entries[static_cast<size_t>(Entry.Link)].Y : HeightAt(E, To);
			if ((AtFrom - H(From)) * (AtTo - H(To)) <= 0.f && !Shares(Entry.Edge)) return true;
		}
		if (!HasRight) break;
		From = To;
		++Left;
	}
	return false;
}

bool SndIsVisible(const SNDZone& Zone, float XA, float YA, float XB, float YB)
{
	if (Zone.Nodes.empty()) return true;
	return !SndIsBlocked(Zone.EdgeIndex, XA, YA, XB, YB);
}

namespace
{
	// Calls Side(S1, S2) for each side of the polygon in order until it answers true.
	template <typename FSide> bool AnySide(const SNDZone& Zone, const SNDPolygon& P, FSide&& Side)
	{
		const int32_t Sides = P.Closed ? P.NodeCount : P.NodeCount - 1;
		for (int32_t k = 0; k < Sides; ++k)
		{
			const SNDNode& U = Zone.Nodes[static_cast<size_t>(P.FirstNode + k)];
			const SNDNode& V = Zone.Nodes[static_cast<size_t>(P.FirstNode + (k + 1) % P.NodeCount)];
			if (Side(SNDPathPoint{U.X, U.Y, &Zone, nullptr, U.DoorId}, SNDPathPoint{V.X, V.Y, &Zone, nullptr, V.DoorId})) return true;
		}
		return false;
	}
}

bool SndPolygonCrossesSegment(const SNDZone& Zone, const SNDPolygon& P, const SNDPathPoint& A, const SNDPathPoint& B)
{
	if ((A.X > P.MaxX && B.X > P.MaxX) || (A.X < P.MinX && B.X < P.MinX) || (A.Y > P.MaxY && B.Y > P.MaxY) || (A.Y < P.MinY && B.Y < P.MinY))
		return false;
	return AnySide(Zone, P, [&](const SNDPathPoint& S1, const SNDPathPoint& S2) {
		// A side that only touches the segment where the segment itself ends leaves it free.
		if (SndSamePoint(S1, A) || SndSamePoint(S1, B) || SndSamePoint(S2, A) || SndSamePoint(S2, B)) return false;
		return SndSegmentsIntersect(A, B, S1, S2);
	});
}

void SndCrossPolygons(const SNDZone& Zone, const SNDPathPoint& A, const SNDPathPoint& B, std::vector<SNDPathPoint>& Out)
{
	for (const SNDPolygon& P : Zone.Polygons)
		AnySide(Zone, P, [&](const SNDPathPoint& S1, const SNDPathPoint& S2) {
			SNDPathPoint At;
			if (SndSegmentIntersection(A, B, S1, S2, At)) Out.push_back(At);
			return false;
		});
}
