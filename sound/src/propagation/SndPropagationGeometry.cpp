// Floor-plan primitives: point identity, the two segment tests and the node
// path table's cell layout.
#include "SndPropagationGeometry.h"

#include <cmath>
#include <utility>

namespace
{
	constexpr float PARALLEL = 0.00001f;

	struct FTerms
	{
		float Den, NS, NT;
	};
	// Both lines are solved at once by cross products: NS / Den is how far along S1-S2 they cross,
	// NT / Den how far along T1-T2, and Den is 0 for parallel lines.
	FTerms Terms(const SNDPathPoint& S1, const SNDPathPoint& S2, const SNDPathPoint& T1, const SNDPathPoint& T2)
	{
		return {(S2.X - S1.X) * (T2.Y - T1.Y) - (S2.Y - S1.Y) * (T2.X - T1.X),
			(S1.Y - T1.Y) * (T2.X - T1.X) - (S1.X - T1.X) * (T2.Y - T1.Y),
			(S2.X - S1.X) * (S1.Y - T1.Y) - (S2.Y - S1.Y) * (S1.X - T1.X)};
	}
	// The parameter numerator N over Den lies in [0, 1].
	bool InUnit(float N, float Den) { return (N > 0.f && Den >= 0.f && Den >= N) || (N < 0.f && Den <= 0.f && Den <= N) || N == 0.f; }
}

const SNDZone* SndOnPortal()
{
	// Only its address is used: it tags points and is never read.
	static const char Marker = 0;
	return reinterpret_cast<const SNDZone*>(&Marker);
}

bool SndSamePoint(const SNDPathPoint& A, const SNDPathPoint& B)
{
	// The null wildcard makes this no true equality: one zoneless point matches points of two
	// zones that do not match each other.
	return A.X == B.X && A.Y == B.Y && (A.Zone == B.Zone || !A.Zone || !B.Zone);
}

float SndSquaredDistance(const SNDPathPoint& A, const SNDPathPoint& B) { return (B.X - A.X) * (B.X - A.X) + (B.Y - A.Y) * (B.Y - A.Y); }
float SndDistance(const SNDPathPoint& A, const SNDPathPoint& B) { return std::sqrt(SndSquaredDistance(A, B)); }

bool SndSegmentsIntersect(const SNDPathPoint& S1, const SNDPathPoint& S2, const SNDPathPoint& T1, const SNDPathPoint& T2)
{
	if (S1.X < T1.X && S1.X < T2.X && S2.X < T1.X && S2.X < T2.X) return false;
	if (SndSamePoint(S1, T1) || SndSamePoint(S1, T2) || SndSamePoint(S2, T2) || SndSamePoint(S2, T1)) return true;
	const FTerms F = Terms(S1, S2, T1, T2);
	// Comparing NT with Den sign by sign avoids a division; a Den nearer zero than PARALLEL fails
	// every branch.
	const bool TInside = (F.NT > 0.f && F.Den >= PARALLEL && F.NT <= F.Den) || (F.NT < 0.f && F.Den <= -PARALLEL && F.NT >= F.Den) ||
		(F.NT == 0.f && std::fabs(F.Den) > PARALLEL);
	return TInside && InUnit(F.NS, F.Den);
}

bool SndSegmentIntersection(const SNDPathPoint& S1, const SNDPathPoint& S2, const SNDPathPoint& T1, const SNDPathPoint& T2, SNDPathPoint& Out)
{
	if (SndSamePoint(S1, T1) || SndSamePoint(S1, T2))
	{
		Out = S1;
		return true;
	}
	if (SndSamePoint(S2, T2) || SndSamePoint(S2, T1))
	{
		Out = S2;
		return true;
	}
	const FTerms F = Terms(S1, S2, T1, T2);
	Out = S1;
	if (std::fabs(F.Den) < PARALLEL) return false;
	const float T = F.NS / F.Den;
	// For (0,0)-(4,0) against (1,-1)-(1,1), Den is 8 and NS is 2, so T is 0.25 and X is 1.
	Out.X = S1.X + T * (S2.X - S1.X);
	Out.Y = S1.Y + T * (S2.Y - S1.Y);
	Out.Owner = nullptr;
	Out.DoorId = -2;
	return InUnit(F.NT, F.Den) && T >= 0.f && T <= 1.f;
}

bool SndPointReached(const SNDPathPoint& P, const SNDPathPoint& A, const SNDPathPoint& B, const SNDPathPoint& C)
{
	SNDPathPoint At;
	// The second test relies on At being written even when the first returns false.
	return SndSegmentIntersection(A, C, B, P, At) || SndSamePoint(At, P);
}

// The last 1 makes up for both halves rounding down: 3 nodes give 4 + 1 + 1 = 6, exactly the cells
// needed, while 4 give 11 for 10.
size_t SndZoneTableCells(size_t NodeCount) { return NodeCount * NodeCount / 2 + NodeCount / 2 + 1; }

size_t SndZoneCellIndex(size_t NodeCount, size_t I, size_t J)
{
	if (I > J) std::swap(I, J);
	return I * NodeCount - I * (I - 1) / 2 + (J - I);
}
