// Which corners of two triangles stand on the same spot: the shared-edge
// query and the path search's step both read it, the search for every
// neighbour of every triangle it leaves, so the nine comparisons are made at
// once (four lanes at a time where the machine has them) and without branches.
#pragma once

#include "core/Math/Vector.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
// A triangle whose corners are matched against other triangles' (the one
// being left by the search): each corner's coordinates in every lane.
struct FCornersEach
{
	__m128 X[3], Y[3], Z[3];
};

// A triangle whose corners are matched: corner k's coordinates in lane k.
struct FCornersLaned
{
	__m128 X, Y, Z;
};

inline FCornersEach appCornersEach(const FVector& A, const FVector& B, const FVector& C)
{
	FCornersEach R;
	const FVector* const P[3] = {&A, &B, &C};
	for (INT j = 0; j < 3; ++j)
	{
		R.X[j] = _mm_set1_ps(P[j]->X);
		R.Y[j] = _mm_set1_ps(P[j]->Y);
		R.Z[j] = _mm_set1_ps(P[j]->Z);
	}
	return R;
}

inline FCornersLaned appCornersLaned(const FVector& A, const FVector& B, const FVector& C)
{
	return {_mm_setr_ps(A.X, B.X, C.X, 0.f), _mm_setr_ps(A.Y, B.Y, C.Y, 0.f), _mm_setr_ps(A.Z, B.Z, C.Z, 0.f)};
}
#else
struct FCornersEach
{
	FVector P[3];
};
using FCornersLaned = FCornersEach;

inline FCornersEach appCornersEach(const FVector& A, const FVector& B, const FVector& C) { return {{A, B, C}}; }
inline FCornersLaned appCornersLaned(const FVector& A, const FVector& B, const FVector& C) { return appCornersEach(A, B, C); }
#endif

// Bit 3 * j + k is set when corner j of the first triangle stands exactly
// where corner k of the second does (the coordinates compare equal as
// numbers: -0 meets 0, a coordinate with no number meets nothing); the bits
// in rising order are the matches in the order corner j, then corner k, is tried.
inline DWORD appCornerMatches(const FCornersEach& A, const FCornersLaned& B)
{
	DWORD Bits = 0;
#if defined(__SSE2__)
	for (INT j = 0; j < 3; ++j)
	{
		const __m128 Same = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(A.X[j], B.X), _mm_cmpeq_ps(A.Y[j], B.Y)), _mm_cmpeq_ps(A.Z[j], B.Z));
		Bits |= (static_cast<DWORD>(_mm_movemask_ps(Same)) & 7u) << (3 * j);
	}
#else
	for (INT j = 0; j < 3; ++j)
		for (INT k = 0; k < 3; ++k)
		{
			const FVector& P = A.P[j];
			const FVector& Q = B.P[k];
			const DWORD Same = static_cast<DWORD>(P.X == Q.X) & static_cast<DWORD>(P.Y == Q.Y) & static_cast<DWORD>(P.Z == Q.Z);
			Bits |= Same << (3 * j + k);
		}
#endif
	return Bits;
}

// Two matches make a shared edge.
inline UBOOL appIsSharedEdge(DWORD Bits) { return (Bits & (Bits - 1)) != 0; }

// The first triangle's corner of the lowest match, and of the next one.
inline INT appFirstMatchCorner(DWORD Bits) { return std::countr_zero(Bits) / 3; }
inline INT appSecondMatchCorner(DWORD Bits) { return std::countr_zero(Bits & (Bits - 1)) / 3; }
