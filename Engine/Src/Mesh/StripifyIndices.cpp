/*
 * Turns a triangle list into one triangle strip that reuses recently sent vertices.
 * StripifyIndices links triangles across shared edges once, then tries three rule sets over those
 * links and keeps the cheapest result. For each rule set, greedy walks claim triangles until none
 * is left, the walks are cut into short pieces, and a simulated vertex cache decides the order in
 * which the pieces are joined. The walks and the claims share Marks, so it must be zeroed before
 * each rule set.
 */
#include "engine/Mesh/StripifyIndices.h"

#include "core/Base/Malloc.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

FVertexCacheSim::FVertexCacheSim() : HitCount(0), Next(0)
{
	for (INT i = 0; i < CACHE_SIZE; ++i)
	{
		Keys[i] = EMPTY_KEY;
		Tags[i] = 0;
		HitFlags[i] = 0;
	}
}

// First in, first out: a hit leaves its slot in place, and only a miss, which returns 1,
// overwrites the oldest slot. HitCount rises only when the stored tag differs from Tag, so a
// vertex repeated under one tag counts once. EMPTY_KEY never matches and is stored as a miss.
INT FVertexCacheSim::Push(INT Tag, _WORD Vertex)
{
	if (Vertex != EMPTY_KEY)
	{
		for (INT s = 0; s < CACHE_SIZE; ++s)
		{
			if (Keys[s] != Vertex) continue;
			if (Tags[s] != Tag)
			{
				++HitCount;
				Tags[s] = Tag;
				HitFlags[s] = 1;
			}
			return 0;
		}
	}
	Keys[Next] = Vertex;
	Tags[Next] = Tag;
	HitFlags[Next] = 0;
	Next = (Next + 1) % CACHE_SIZE;
	return 1;
}

namespace
{
	enum
	{
		MAX_WALK_LENGTH = 1024,
		PIECE_TRIANGLES = 18,
	};

	struct FStripRecord
	{
		INT Parity = 1;
		std::vector<INT> Triangles;
		std::vector<_WORD> StripIndices;
		INT NeighbourLinks = 0;
	};

	struct FTriAdjacency
	{
		INT TriangleCount;
		const _WORD* Indices;
		std::vector<INT> Neighbour;
		std::vector<INT> NeighbourEdge;
		// One bit per linked edge during construction; afterwards nonzero for a triangle taken by
		// a walk or a finished strip.
		std::vector<INT> Marks;

		_WORD V(INT T, INT Corner) const { return Indices[T * 3 + Corner]; }
		INT Nb(INT T, INT E) const { return Neighbour[T * 3 + E]; }
		INT NbEdge(INT T, INT E) const { return NeighbourEdge[T * 3 + E]; }
		bool Free(INT T) const { return T != -1 && !Marks[T]; }

		FTriAdjacency(INT Count, const _WORD* InIndices)
			: TriangleCount(Count), Indices(InIndices), Neighbour(Count * 3, -1), NeighbourEdge(Count * 3, 0), Marks(Count, 0)
		{
			// Directed edges by their two corners, each list in triangle and edge
			// order, so that the first partner found is the first one a scan of
			// the later triangles would meet.
			std::unordered_map<DWORD, std::vector<INT>> Edges;
			Edges.reserve(static_cast<size_t>(Count) * 3);
			for (INT U = 0; U < Count; ++U)
				for (INT F = 0; F < 3; ++F)
					Edges[Key(V(U, F), V(U, (F + 1) % 3))].push_back(U * 3 + F);
			for (INT T = 0; T < Count; ++T)
			{
				for (INT E = 0; E < 3; ++E)
				{
					if (Marks[T] & (1 << E)) continue;
					// Neighbours of the same winding run along their shared edge in opposite
					// directions, so the key swaps the corners: edge 4 to 7 looks for 7 to 4.
					auto It = Edges.find(Key(V(T, (E + 1) % 3), V(T, E)));
					if (It == Edges.end()) continue;
					for (INT Entry : It->second)
					{
						const INT U = Entry / 3, F = Entry % 3;
						if (U <= T || Marks[U] == 7) continue;
						Neighbour[T * 3 + E] = U;
						NeighbourEdge[T * 3 + E] = F;
						Marks[T] |= 1 << E;
						Neighbour[U * 3 + F] = T;
						NeighbourEdge[U * 3 + F] = E;
						Marks[U] |= 1 << F;
						break;
					}
				}
			}
			std::fill(Marks.begin(), Marks.end(), 0);
		}

		static DWORD Key(_WORD A, _WORD B) { return (static_cast<DWORD>(A) << 16) | B; }

		INT FreeNeighbours(INT T) const
		{
			INT N = 0;
			for (INT E = 0; E < 3; ++E)
				if (Free(Nb(T, E))) ++N;
			return N;
		}
	};

	struct FWalk
	{
		std::vector<INT> Triangles;
		INT Swaps = 0;
	};

	// Grows one strip from Start and unmarks its triangles before returning, so the caller must
	// mark those it keeps. Length counts indices: three for the first triangle, one for each
	// further one and one more per swap. It is tested before each step, so a limit of 1024 can end
	// at 1025 when the step from 1023 swaps.
	void Walk(FTriAdjacency& A, INT Start, INT StartEdge, INT MaxLength, UBOOL LookAhead, UBOOL AllowSwap, INT Parity, FWalk& Out)
	{
		Out.Triangles.clear();
		Out.Swaps = 0;
		if (A.Marks[Start]) return;
		A.Marks[Start] = 1;
		Out.Triangles.push_back(Start);
		INT Length = 3;
		bool R = !Parity;
		const INT Exit = (StartEdge + (R ? 2 : 1)) % 3;
		INT Next = A.Nb(Start, Exit);
		INT Enter = A.NbEdge(Start, Exit);
		while (Length < MaxLength && A.Free(Next))
		{
			const INT T = Next, C = Enter;
			R = !R;
			const INT GEdge = (C + (R ? 2 : 1)) % 3, HEdge = (C + (R ? 1 : 2)) % 3;
			const INT G = A.Nb(T, GEdge), F = A.NbEdge(T, GEdge);
			const INT H = A.Nb(T, HEdge), FH = A.NbEdge(T, HEdge);
			bool Swap = false;
			// G continues the strip at no extra cost, while H needs one more index. H is chosen
			// when G is taken or, with LookAhead, when H has fewer free neighbours; a tie is
			// settled one triangle further on.
			if (!A.Free(G))
				Swap = true;
			else if (LookAhead && A.Free(H))
			{
				const INT FreeG = A.FreeNeighbours(G), FreeH = A.FreeNeighbours(H);
				if (FreeH < FreeG)
					Swap = true;
				else if (FreeH == FreeG)
				{
					const INT Y = A.Nb(G, (F + (R ? 1 : 2)) % 3);
					const INT X = A.Nb(H, (FH + (R ? 2 : 1)) % 3);
					if (!A.Free(Y)) Swap = true;
					else if (!A.Free(X)) Swap = false;
					else Swap = A.FreeNeighbours(X) < A.FreeNeighbours(Y);
				}
			}
			if (Swap && AllowSwap)
			{
				Next = H;
				Enter = FH;
				++Length;
				++Out.Swaps;
				R = !R;
			}
			else
			{
				Next = G;
				Enter = F;
			}
			A.Marks[T] = 1;
			Out.Triangles.push_back(T);
			++Length;
		}
		for (INT T : Out.Triangles) A.Marks[T] = 0;
	}

	void ToStripIndices(const FTriAdjacency& A, const std::vector<INT>& Tris, INT Parity, std::vector<_WORD>& Out)
	{
		Out.clear();
		bool Par = Parity != 0;
		INT B = -1;
		const INT M = static_cast<INT>(Tris.size());
		for (INT i = 0; i < M; ++i)
		{
			const INT T = Tris[i];
			INT K = -1;
			if (i + 1 < M)
			{
				for (INT E = 0; E < 3 && K < 0; ++E)
					if (A.Nb(T, E) == Tris[i + 1]) K = E;
			}
			// The last triangle has no exit to find and takes the edge that needs no swap. For a
			// lone triangle of parity 1, B is -1 and K becomes 0, giving corners 2, 0, 1, which
			// keeps the winding.
			if (K < 0) K = (B + (Par ? 1 : 2) + 3) % 3;
			if (i == 0)
			{
				Out.push_back(A.V(T, (K + 2) % 3));
				Out.push_back(A.V(T, Par ? K : (K + 1) % 3));
				Out.push_back(A.V(T, Par ? (K + 1) % 3 : K));
			}
			else if (K == (B + (Par ? 1 : 2)) % 3)
				Out.push_back(A.V(T, (B + 2) % 3));
			else
			{
				// Leaving by the other edge repeats a corner: this adds a triangle without area,
				// flips the parity and makes the exit edge the last two indices.
				Out.push_back(A.V(T, (Par ? B : B + 1) % 3));
				Out.push_back(A.V(T, (B + 2) % 3));
				Par = !Par;
			}
			B = A.NbEdge(T, K);
			Par = !Par;
		}
	}

	void BuildStrips(FTriAdjacency& A, INT MaxLength, UBOOL LookAhead, UBOOL AllowSwap, std::vector<FStripRecord>& Strips)
	{
		FWalk Trial;
		for (;;)
		{
			INT BestTri = -1, BestEdge = 0, BestKey = 5;
			FLOAT BestRatio = 2.0f;
			for (INT i = 0; i < A.TriangleCount; ++i)
			{
				if (A.Marks[i]) continue;
				INT Key = A.FreeNeighbours(i);
				// Triangles with few free neighbours start first, before those are used up.
				// Isolated ones count as 4 and wait until last; the initial BestKey of 5 still
				// lets them in.
				if (Key == 0) Key = 4;
				if (Key > BestKey) continue;
				for (INT j = 0; j < 3; ++j)
				{
					Walk(A, i, j, MaxLength, LookAhead, AllowSwap, 1, Trial);
					const INT Tris = static_cast<INT>(Trial.Triangles.size());
					const FLOAT Ratio = Tris == 1 ? 1.0f
						: static_cast<FLOAT>(Trial.Swaps) / static_cast<FLOAT>(Tris + Trial.Swaps + 2);
					if (Key < BestKey || (Key == BestKey && Ratio < BestRatio))
					{
						BestTri = i;
						BestEdge = j;
						BestKey = Key;
						BestRatio = Ratio;
					}
				}
			}
			if (BestTri < 0) return;
			Walk(A, BestTri, BestEdge, MaxLength, LookAhead, AllowSwap, 1, Trial);
			for (INT T : Trial.Triangles) A.Marks[T] = 1;
			FStripRecord Strip;
			Strip.Parity = 1;
			Strip.Triangles = Trial.Triangles;
			ToStripIndices(A, Strip.Triangles, 1, Strip.StripIndices);
			Strips.push_back(std::move(Strip));
		}
	}

	void CutPieces(const FTriAdjacency& A, const std::vector<FStripRecord>& Strips, std::vector<FStripRecord>& Pieces)
	{
		for (const FStripRecord& S : Strips)
		{
			const INT Count = static_cast<INT>(S.Triangles.size());
			for (INT First = 0; First < Count; First += PIECE_TRIANGLES)
			{
				FStripRecord P;
				P.Parity = S.Parity;
				P.Triangles.assign(S.Triangles.begin() + First, S.Triangles.begin() + std::min(Count, First + PIECE_TRIANGLES));
				// Rebuilt rather than sliced, so each piece starts with the strip's parity
				// whatever its place; 40 triangles give pieces of 18, 18 and 4.
				ToStripIndices(A, P.Triangles, P.Parity, P.StripIndices);
				for (INT T : P.Triangles)
					for (INT E = 0; E < 3; ++E)
						if (A.Nb(T, E) != -1) ++P.NeighbourLinks;
				Pieces.push_back(std::move(P));
			}
		}
	}

	bool ParityFits(INT Parity, size_t Position) { return Parity == ((Position & 1) == 0 ? 1 : 0); }

	void JoinPieces(std::vector<FStripRecord>& Pieces, std::vector<_WORD>& Out)
	{
		size_t Total = 3 * Pieces.size() + 2;
		for (const FStripRecord& P : Pieces) Total += P.StripIndices.size();
		Out.clear();
		Out.reserve(Total);
		FVertexCacheSim Cache;
		while (!Pieces.empty())
		{
			INT BestScore = -1;
			size_t Best = 0;
			bool BestReversed = false;
			for (size_t p = 0; p < Pieces.size(); ++p)
			{
				// The trial copies use tag 2 against tag 1 for written vertices, so the score
				// counts vertices shared with the output and not repeats within the piece.
				FVertexCacheSim Forward = Cache, Backward = Cache;
				const std::vector<_WORD>& Idx = Pieces[p].StripIndices;
				for (size_t i = 0; i < Idx.size(); ++i) Forward.Push(2, Idx[i]);
				for (size_t i = Idx.size(); i-- > 0;) Backward.Push(2, Idx[i]);
				const bool Reversed = Backward.HitCount > Forward.HitCount;
				const INT Score = (Reversed ? Backward.HitCount : Forward.HitCount) - Cache.HitCount;
				if (Score > BestScore || (Score == BestScore && Pieces[p].NeighbourLinks < Pieces[Best].NeighbourLinks))
				{
					BestScore = Score;
					Best = p;
					BestReversed = Reversed;
				}
			}
			FStripRecord Piece = std::move(Pieces[Best]);
			Pieces.erase(Pieces.begin() + static_cast<std::ptrdiff_t>(Best));
			if (BestReversed)
			{
				std::reverse(Piece.StripIndices.begin(), Piece.StripIndices.end());
				// Reversing an odd number of indices flips the winding, as a, b, c becomes c, b,
				// a; an even number keeps it.
				if (Piece.StripIndices.size() & 1) Piece.Parity = !Piece.Parity;
			}
			const std::vector<_WORD>& Idx = Piece.StripIndices;
			size_t From = 0;
			const size_t I = Out.size();
			if (I > 0 && Idx.size() >= 2 && Out[I - 2] == Idx[0] && Out[I - 1] == Idx[1] && ParityFits(Piece.Parity, I))
				From = 2;
			else
			{
				// Repeated indices bridge the gap with triangles of no area, and one more copy
				// corrects the parity. After 5 indices ending in 7, a piece 9, 4, 2 of parity 1
				// gets 7, 9, 9 in front and starts at position 8.
				if (I > 0 && Idx[0] != Out[I - 1])
				{
					const _WORD Last = Out[I - 1];
					Out.push_back(Last);
					Out.push_back(Idx[0]);
				}
				if (!ParityFits(Piece.Parity, Out.size())) Out.push_back(Idx[0]);
			}
			for (size_t i = From; i < Idx.size(); ++i)
			{
				Out.push_back(Idx[i]);
				Cache.Push(1, Idx[i]);
			}
		}
	}

	DWORD StripCost(const std::vector<_WORD>& Strip, INT TriangleCount)
	{
		// A miss weighs as much as five indices: a lone triangle costs 2 * (5 * 3 + 3 - 1) - 4 =
		// 30.
		FVertexCacheSim Cache;
		DWORD Misses = 0;
		for (_WORD V : Strip)
			if (Cache.Push(1, V)) ++Misses;
		// Unsigned on purpose: the comparison of costs is an unsigned one.
		return 2u * (5u * Misses + static_cast<DWORD>(Strip.size()) - static_cast<DWORD>(TriangleCount)) - 4u;
	}
}

INT StripifyIndices(INT TriangleCount, const _WORD* Indices, INT* OutIndexCount, _WORD** OutStrip, DWORD Options)
{
	(void)Options;
	// Both outputs stay untouched on this return. Otherwise Indices must hold three entries per
	// triangle, and the caller owns the appMalloc block put in OutStrip; with no OutStrip the
	// block is freed here and only the count is reported.
	if (TriangleCount <= 0 || !Indices) return 0;
	FTriAdjacency Adjacency(TriangleCount, Indices);
	static const UBOOL Rules[3][2] = { { 1, 1 }, { 0, 1 }, { 0, 0 } };
	std::vector<_WORD> Best;
	DWORD BestCost = 0;
	bool HaveBest = false;
	for (const auto& Rule : Rules)
	{
		// BuildStrips returns only once every triangle is marked, so the next rule set would find
		// nothing to do without this.
		std::fill(Adjacency.Marks.begin(), Adjacency.Marks.end(), 0);
		std::vector<FStripRecord> Strips, Pieces;
		BuildStrips(Adjacency, MAX_WALK_LENGTH, Rule[0], Rule[1], Strips);
		CutPieces(Adjacency, Strips, Pieces);
		std::vector<_WORD> Strip;
		JoinPieces(Pieces, Strip);
		const DWORD Cost = StripCost(Strip, TriangleCount);
		if (!HaveBest || Cost < BestCost)
		{
			Best = std::move(Strip);
			BestCost = Cost;
			HaveBest = true;
		}
	}
	const INT Count = static_cast<INT>(Best.size());
	_WORD* Block = static_cast<_WORD*>(appMalloc(static_cast<SIZE_T>(Count > 0 ? Count : 1) * sizeof(_WORD), TEXT("new")));
	if (Count > 0) std::memcpy(Block, Best.data(), static_cast<size_t>(Count) * sizeof(_WORD));
	if (OutStrip) *OutStrip = Block;
	else appFree(Block);
	if (OutIndexCount) *OutIndexCount = Count;
	return Count;
}
