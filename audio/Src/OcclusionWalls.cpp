// A wall's foot on the floor plan, and the chains the feet of all walls make.
#include "audio/OcclusionZones.h"

#include <algorithm>
#include <cmath>

namespace
{
	constexpr FLOAT NEAR_ENOUGH = 0.01f;

	FLOAT Round(FLOAT V) { return std::floor(V + 0.5f); }
	bool SamePlace(const FVector& A, const FVector& B) { return std::fabs(A.X - B.X) < NEAR_ENOUGH && std::fabs(A.Y - B.Y) < NEAR_ENOUGH; }
	bool Exactly(const FVector& A, const FVector& B) { return A.X == B.X && A.Y == B.Y && A.Z == B.Z; }
	// Whole units of a difference, as the sort compares them.
	INT Whole(FLOAT D) { return static_cast<INT>(D); }

	// Positions along the wall are one number, the key: Y where the corners share one X, otherwise
	// X. Steps that compare or move places along the wall go through it, so they need no second
	// version for walls that run the other way.
	struct FWall
	{
		bool AlongY = false;
		FLOAT Key(const FVector& V) const { return AlongY ? V.Y : V.X; }
		void SetKey(FVector& V, FLOAT K) const { (AlongY ? V.Y : V.X) = K; }
	};

	bool CornersOfOnePolygon(const std::vector<std::vector<FVector>>& Polygons, const FVector& A, const FVector& B)
	{
		for (const std::vector<FVector>& P : Polygons)
		{
			const bool HasA = std::any_of(P.begin(), P.end(), [&](const FVector& V) { return Exactly(V, A); });
			const bool HasB = std::any_of(P.begin(), P.end(), [&](const FVector& V) { return Exactly(V, B); });
			if (HasA && HasB) return true;
		}
		return false;
	}
}

void appWallSegments(const std::vector<std::vector<FVector>>& NodePolygons, UBOOL Holes, UBOOL Hanging, INT Material, std::vector<FOcclusionSegment>& Out)
{
	// 1. The distinct corners, on whole units.
	std::vector<std::vector<FVector>> Polygons;
	std::vector<FVector> V;
	for (const std::vector<FVector>& P : NodePolygons)
	{
		if (P.size() <= 2) continue;
		std::vector<FVector> Rounded;
		for (const FVector& C : P)
		{
			const FVector R(Round(C.X), Round(C.Y), Round(C.Z));
			Rounded.push_back(R);
			if (std::none_of(V.begin(), V.end(), [&](const FVector& W) { return Exactly(W, R); })) V.push_back(R);
		}
		Polygons.push_back(std::move(Rounded));
	}
	if (V.empty()) return;
	// 2. The height the foot is taken at.
	FLOAT Reference = Hanging ? -10000000.f : 10000000.f;
	for (const FVector& C : V) Reference = Hanging ? std::max(Reference, C.Z) : std::min(Reference, C.Z);
	// 3. Along the wall, then up; only corners on vertical edges stay.
	FWall Wall;
	Wall.AlongY = std::all_of(V.begin(), V.end(), [&](const FVector& C) { return std::fabs(C.X - V[0].X) <= NEAR_ENOUGH; });
	// Puts the corners of one vertical edge next to each other, lowest first. The pass below and
	// the search for holes both depend on this order.
	std::stable_sort(V.begin(), V.end(), [&](const FVector& A, const FVector& B) {
		const INT D = Whole(Wall.Key(A) - Wall.Key(B));
		return D != 0 ? D < 0 : Whole(A.Z - B.Z) < 0;
	});
	for (size_t i = 0; i < V.size();)
	{
		// A corner stays if a neighbour has the same key. After an erase i stands still, because
		// the next corner has moved into its place.
		const bool Before = i > 0 && Wall.Key(V[i - 1]) == Wall.Key(V[i]);
		const bool After = i + 1 < V.size() && Wall.Key(V[i + 1]) == Wall.Key(V[i]);
		if (!Before && !After)
			V.erase(V.begin() + static_cast<std::ptrdiff_t>(i));
		else
			++i;
	}
	// 4. Holes: between two vertical edges, a stretch no node polygon closes.
	struct FHole
	{
		FVector A, B;
	};
	std::vector<FHole> HoleList;
	const auto Listed = [&](const FVector& P) { return std::find_if(V.begin(), V.end(), [&](const FVector& W) { return Exactly(W, P); }); };
	for (size_t k = 0; Holes && k + 1 < V.size(); ++k)
	{
		if (V[k].X != V[k + 1].X || V[k].Y != V[k + 1].Y) continue;
		size_t Next = k + 2;
		while (Next < V.size() && Wall.Key(V[Next]) == Wall.Key(V[k])) ++Next;
		if (Next >= V.size()) break;
		FVector P1 = V[k], P2 = V[k + 1];
		Wall.SetKey(P1, Wall.Key(V[Next]));
		Wall.SetKey(P2, Wall.Key(V[Next]));
		// P1 and P2 are this pair shifted to the next edge. Both must be corners there with none
		// between them, otherwise the two edges do not bound one rectangle.
		const auto At1 = Listed(P1), At2 = Listed(P2);
		if (At1 == V.end() || At2 == V.end() || At2 != At1 + 1) continue;
		// The diagonals decide: with edges at 100 and 200 and heights 0 and 250, a polygon holding
		// (100, 0) and (200, 250) fills the stretch, so it is no hole.
		if (CornersOfOnePolygon(Polygons, V[k], P2) || CornersOfOnePolygon(Polygons, V[k + 1], P1)) continue;
		if (!HoleList.empty() && SamePlace(HoleList.back().A, V[k]) && SamePlace(HoleList.back().B, P1)) continue;
		HoleList.push_back({V[k], P1});
	}
	// Touching holes join into one.
	std::vector<FVector> Ends;
	for (const FHole& H : HoleList) Ends.push_back(H.A), Ends.push_back(H.B);
	// Ends holds start and end in turn. Holes 100 to 200 and 200 to 300 give 100, 200, 200, 300;
	// dropping the equal pair leaves 100, 300.
	for (size_t i = 1; i + 2 < Ends.size();)
	{
		if (Wall.Key(Ends[i]) == Wall.Key(Ends[i + 1]))
			Ends.erase(Ends.begin() + static_cast<std::ptrdiff_t>(i), Ends.begin() + static_cast<std::ptrdiff_t>(i + 2));
		else
			++i;
	}
	HoleList.clear();
	for (size_t i = 0; i + 1 < Ends.size(); i += 2) HoleList.push_back({Ends[i], Ends[i + 1]});
	// 5. One corner per place on the floor plan: the lowest (the highest for a hanging wall).
	std::vector<FVector> Reference_;
	std::vector<bool> Used(V.size(), false);
	for (size_t i = 0; i < V.size(); ++i)
	{
		if (Used[i]) continue;
		FVector Best = V[i];
		INT Count = 0;
		for (size_t j = i; j < V.size(); ++j)
		{
			if (Used[j] || !SamePlace(V[i], V[j])) continue;
			Used[j] = true;
			++Count;
			if (Hanging ? V[j].Z > Best.Z : V[j].Z < Best.Z) Best = V[j];
		}
		// A single corner makes no vertical edge at this place, so it is left out.
		if (Count > 1) Reference_.push_back(Best);
	}
	// With two places left both stay even at different heights, so a wall with a stepped foot
	// keeps its run.
	if (Reference_.size() > 2)
		Reference_.erase(std::remove_if(Reference_.begin(), Reference_.end(), [&](const FVector& C) { return std::fabs(C.Z - Reference) >= NEAR_ENOUGH; }),
			Reference_.end());
	// 6. Holes wholly outside the wall's run are dropped.
	if (!Reference_.empty())
	{
		const FLOAT First = Wall.Key(Reference_.front()), Last = Wall.Key(Reference_.back());
		std::erase_if(HoleList, [&](const FHole& H) {
			const FLOAT L = std::min(Wall.Key(H.A), Wall.Key(H.B)), R = std::max(Wall.Key(H.A), Wall.Key(H.B));
			return R <= First || L >= Last;
		});
	}
	// 7. Neighbouring corners of one node polygon stand on one stretch of wall.
	std::vector<FOcclusionSegment> S;
	// Z is set to 0, so the exact comparisons in step 8 depend on the floor position alone.
	for (size_t i = 1; i < Reference_.size(); ++i)
		if (CornersOfOnePolygon(Polygons, Reference_[i - 1], Reference_[i]))
			S.push_back({FVector(Reference_[i - 1].X, Reference_[i - 1].Y, 0.f), FVector(Reference_[i].X, Reference_[i].Y, 0.f), Material});
	// 8. Stretches that meet end to end become one, overlapping ones keep the longer.
	for (bool Changed = true; Changed;)
	{
		Changed = false;
		for (size_t s = 0; s < S.size() && !Changed; ++s)
			for (size_t t = s + 1; t < S.size() && !Changed; ++t)
			{
				FVector Shared, A, B;
				if (Exactly(S[s].A, S[t].B)) Shared = S[s].A, A = S[s].B, B = S[t].A;
				else if (Exactly(S[s].A, S[t].A)) Shared = S[s].A, A = S[s].B, B = S[t].B;
				else if (Exactly(S[s].B, S[t].A)) Shared = S[s].B, A = S[s].A, B = S[t].B;
				else if (Exactly(S[s].B, S[t].B)) Shared = S[s].B, A = S[s].A, B = S[t].A;
				else continue;
				const FLOAT K = Wall.Key(Shared), KA = Wall.Key(A), KB = Wall.Key(B);
				// Both far ends lie on one side of the shared point when the stretches overlap: 0
				// to 100 and 0 to 250 leave 0 to 250. With the point between them they join: 0 to
				// 100 and 100 to 250 also give 0 to 250.
				if ((K >= KA && K >= KB) || (K < KA && K < KB))
				{
					const bool DropS = (S[s].B - S[s].A).Size() <= (S[t].B - S[t].A).Size();
					S.erase(S.begin() + static_cast<std::ptrdiff_t>(DropS ? s : t));
				}
				else
				{
					S.erase(S.begin() + static_cast<std::ptrdiff_t>(t));
					S.erase(S.begin() + static_cast<std::ptrdiff_t>(s));
					S.push_back({A, B, Material});
				}
				// The indices are stale after an erase, so the search starts again. Each change
				// leaves one stretch fewer, which is why the loop ends.
				Changed = true;
			}
	}
	// 9. Every stretch runs forward along the wall.
	for (FOcclusionSegment& Seg : S)
		if (Wall.Key(Seg.B) < Wall.Key(Seg.A))
		{
			const FLOAT KA = Wall.Key(Seg.A);
			Wall.SetKey(Seg.A, Wall.Key(Seg.B));
			Wall.SetKey(Seg.B, KA);
		}
	// 10. The holes are cut out of the stretches they cross.
	for (const FHole& H : HoleList)
	{
		FLOAT H1 = Wall.Key(H.A), H2 = Wall.Key(H.B);
		if (H2 < H1) std::swap(H1, H2);
		const size_t Count = S.size();
		for (size_t i = 0; i < Count && i < S.size();)
		{
			FOcclusionSegment& Seg = S[i];
			const FLOAT S1 = Wall.Key(Seg.A), S2 = Wall.Key(Seg.B);
			if (S1 == H1 && S2 == H2)
			{
				++i;
				continue;
			}
			if (S1 < H1 && S2 > H2)
			{
				// A hole from 100 to 200 in a stretch from 0 to 300 leaves 0 to 100 in place and
				// adds 200 to 300. Seg refers into S and must not be used after push_back, which
				// may move the items.
				FOcclusionSegment Rest = Seg;
				Wall.SetKey(Seg.B, H1);
				Wall.SetKey(Rest.A, H2);
				Rest.Material = Material;
				S.push_back(Rest);
			}
			else if (S1 > H1 && S2 < H2)
			{
				S.erase(S.begin() + static_cast<std::ptrdiff_t>(i));
				continue;
			}
			else if (S1 < H1 && H1 < S2 && S2 <= H2)
				Wall.SetKey(Seg.B, H1);
			else if (H1 <= S1 && S1 < H2 && H2 < S2)
				Wall.SetKey(Seg.A, H2);
			++i;
		}
	}
	Out.insert(Out.end(), S.begin(), S.end());
}

// Takes the segments by value because it uses them up: each round starts a chain with the first
// one left and grows it at both ends until nothing touches.
void appChainSegments(std::vector<FOcclusionSegment> Segments, FOcclusionZoneDescription& Zone)
{
	struct FChainPoint
	{
		FVector P;
		INT Material;
	};
	while (!Segments.empty())
	{
		// A point's material belongs to the stretch that leads on from it, which is why additions
		// at the back also rewrite the last point's material.
		std::vector<FChainPoint> Chain = {{Segments[0].A, Segments[0].Material}, {Segments[0].B, Segments[0].Material}};
		Segments.erase(Segments.begin());
		for (size_t i = 0; i < Segments.size();)
		{
			const FOcclusionSegment& S = Segments[i];
			if (SamePlace(S.A, Chain.front().P)) Chain.insert(Chain.begin(), {S.B, S.Material});
			else if (SamePlace(S.B, Chain.front().P)) Chain.insert(Chain.begin(), {S.A, S.Material});
			else if (SamePlace(S.A, Chain.back().P)) Chain.back().Material = S.Material, Chain.push_back({S.B, S.Material});
			else if (SamePlace(S.B, Chain.back().P)) Chain.back().Material = S.Material, Chain.push_back({S.A, S.Material});
			else
			{
				++i;
				continue;
			}
			Segments.erase(Segments.begin() + static_cast<std::ptrdiff_t>(i));
			// A segment passed over earlier may touch the new end, so the scan starts again.
			i = 0;
		}
		INT Kind = 0;
		// Four sides of a square make five points, the last on top of the first; the double goes
		// and Kind 1 marks the outline as closed.
		if (Chain.size() > 2 && SamePlace(Chain.front().P, Chain.back().P))
		{
			Chain.pop_back();
			Kind = 1;
		}
		else
		{
			// An open wall reaches a little past its ends, so sound does not slip round them.
			const auto Lengthen = [](FChainPoint& End, const FVector& Neighbour) {
				// Five units are added: an end at 100 with its neighbour at 0 is scaled by 105 /
				// 100 to 105. An end on top of its neighbour has no direction and stays.
				FVector D = End.P - Neighbour;
				const FLOAT L = D.Size();
				if (L > 0.f) End.P = Neighbour + D * ((L + 5.f) / L);
			};
			Lengthen(Chain.front(), Chain[1].P);
			Lengthen(Chain.back(), Chain[Chain.size() - 2].P);
		}
		Zone.Polygons.push_back({Kind, static_cast<INT>(Zone.Vertices.size()), static_cast<INT>(Chain.size())});
		for (const FChainPoint& C : Chain) Zone.Vertices.push_back({C.P.X, C.P.Y, C.Material});
	}
}
