// Distance, intersection, overlap, clipping and push-out tests.
#include "core/Math/Geometry.h"
#include "core/Math/Box.h"
#include "core/Math/Coords.h"
#include "core/Math/MathFunctions.h"

#include <cmath>

namespace
{
	FLOAT Clamp01(FLOAT V) { return V < 0.f ? 0.f : V > 1.f ? 1.f : V; }

	// Closest points of two segments A0 + s D1, B0 + t D2 (s, t in 0..1); segments whose
	// determinant is below Threshold count as parallel. Returns the squared distance.
	FLOAT ClosestSegmentParams(const FVector& A0, const FVector& A1, const FVector& B0, const FVector& B1,
		FLOAT Threshold, FLOAT& S, FLOAT& T)
	{
		const FVector D1 = A1 - A0, D2 = B1 - B0, R = A0 - B0;
		const FLOAT A = D1 | D1, E = D2 | D2, F = D2 | R;
		// A and E are squared lengths, so zero marks a segment shrunk to a point. These cases come
		// first because the general formulas divide by both.
		if (A == 0.f && E == 0.f) { S = T = 0.f; }
		else if (A == 0.f) { S = 0.f; T = Clamp01(F / E); }
		else
		{
			const FLOAT C = D1 | R;
			if (E == 0.f) { T = 0.f; S = Clamp01(-C / A); }
			else
			{
				const FLOAT B = D1 | D2;
				const FLOAT Denom = A * E - B * B;
				// Parallel segments: one end of the first, the other parameter clamped.
				S = std::fabs(Denom) >= Threshold ? Clamp01((B * F - C * E) / Denom) : 0.f;
				// T is the nearest point on the second line for this S. If it leaves 0..1 it is
				// clamped and S is solved again for that end. For (0,0,0)-(10,0,0) against
				// (12,5,0)-(20,5,0), S starts at 0 and T is -96/64 = -1.5; T becomes 0, S becomes
				// 120/100 clamped to 1, and the result is 4 + 25 = 29.
				T = (B * S + F) / E;
				if (T < 0.f) { T = 0.f; S = Clamp01(-C / A); }
				else if (T > 1.f) { T = 1.f; S = Clamp01((B - C) / A); }
			}
		}
		return ((A0 + D1 * S) - (B0 + D2 * T)).SizeSquared();
	}

	// P[0] seeds the range, so N must be at least 1. Axis need not be a unit vector, because
	// ranges are compared only with values projected on the same axis.
	void Interval(const FVector* P, INT N, const FVector& Axis, FLOAT& Lo, FLOAT& Hi)
	{
		Lo = Hi = P[0] | Axis;
		for (INT i = 1; i < N; i++)
		{
			const FLOAT D = P[i] | Axis;
			Lo = Min(Lo, D);
			Hi = Max(Hi, D);
		}
	}

	bool ApartOn(const FVector* P1, INT N1, const FVector* P2, INT N2, const FVector& Axis)
	{
		FLOAT Lo1, Hi1, Lo2, Hi2;
		Interval(P1, N1, Axis, Lo1, Hi1);
		Interval(P2, N2, Axis, Lo2, Hi2);
		// The comparisons are strict, so ranges that merely touch are not apart and touching
		// polygons count as intersecting.
		return Hi1 < Lo2 || Hi2 < Lo1;
	}

	FVector Edge(const FVector* P, INT N, INT i) { return P[(i + 1) % N] - P[i]; }

	// Separating-axis test of two convex planar polygons.
	UBOOL PolygonsIntersect(const FVector* P1, INT N1, const FVector* P2, INT N2)
	{
		// The first two edges give the normal, so the corners must run around the perimeter and
		// the first three must not lie on one line.
		const FVector Normal1 = Edge(P1, N1, 0) ^ Edge(P1, N1, 1);
		const FVector Normal2 = Edge(P2, N2, 0) ^ Edge(P2, N2, 1);
		FLOAT Lo, Hi;
		// If P2 lies wholly on one side of P1's plane, that plane separates them and no edge test
		// is needed.
		Interval(P2, N2, Normal1, Lo, Hi);
		const FLOAT D1 = Normal1 | P1[0];
		if (D1 < Lo || D1 > Hi) return 0;

		const FVector Cross = Normal1 ^ Normal2;
		// This compares the squared sine of the angle between the normals with 1e-6, about 0.06
		// degrees, whatever the polygon sizes. Edge cross products of such polygons all point
		// along the shared normal and cannot separate them within the plane, so the in-plane
		// perpendiculars of the edges are used.
		if (Cross.SizeSquared() < 1e-6f * Normal1.SizeSquared() * Normal2.SizeSquared())
		{
			for (INT i = 0; i < N1; i++)
				if (ApartOn(P1, N1, P2, N2, Normal1 ^ Edge(P1, N1, i))) return 0;
			for (INT j = 0; j < N2; j++)
				if (ApartOn(P1, N1, P2, N2, Normal2 ^ Edge(P2, N2, j))) return 0;
			return 1;
		}
		Interval(P1, N1, Normal2, Lo, Hi);
		const FLOAT D2 = Normal2 | P2[0];
		if (D2 < Lo || D2 > Hi) return 0;
		for (INT j = 0; j < N2; j++)
			for (INT i = 0; i < N1; i++)
				if (ApartOn(P1, N1, P2, N2, Edge(P2, N2, j) ^ Edge(P1, N1, i))) return 0;
		return 1;
	}
}

/*----------------------------------------------------------------------------
	Distances.
----------------------------------------------------------------------------*/

FLOAT appPointDistToSegmentAlpha(const FVector& A, const FVector& B, const FVector& P, FLOAT& Alpha)
{
	const FVector E = B - A;
	const FLOAT M = (P - A) | E;
	// M is the projection on the segment times its length. Testing it before the division also
	// covers A equal to B, where M and EE are both 0.
	if (M <= 0.f) { Alpha = 0.f; return (P - A).Size(); }
	const FLOAT EE = E | E;
	if (M >= EE) { Alpha = 1.f; return (P - B).Size(); }
	Alpha = M / EE;
	return (P - (A + E * Alpha)).Size();
}

FLOAT appPointDistToSegment(const FVector& P, const FVector& A, const FVector& B)
{
	FLOAT Alpha;
	return appPointDistToSegmentAlpha(A, B, P, Alpha);
}

FLOAT appClosestPointOnSegment(FVector& Closest, const FVector& P, const FVector& A, const FVector& B)
{
	const FVector E = B - A;
	const FLOAT M = (P - A) | E;
	const FLOAT EE = E | E;
	if (M <= 0.f) Closest = A;
	else if (M >= EE) Closest = B;
	else Closest = A + E * (M / EE);
	return (P - Closest).Size();
}

FLOAT appSegmentSegmentDistSq(const FVector& A0, const FVector& A1, const FVector& B0, const FVector& B1, FLOAT& S, FLOAT& T)
{
	// The parallel cutoff here is ten times smaller than in appSegmentSegmentDist, so the two can
	// take different branches for nearly parallel segments.
	return ClosestSegmentParams(A0, A1, B0, B1, 0.00001f, S, T);
}

FLOAT appSegmentSegmentDist(const FVector& A0, const FVector& A1, const FVector& B0, const FVector& B1)
{
	FLOAT S, T;
	return std::sqrt(std::fabs(ClosestSegmentParams(A0, A1, B0, B1, 0.0001f, S, T)));
}

FLOAT appPointTriangleDist(const FVector& P, const FVector& A, const FVector& B, const FVector& C)
{
	const FVector AB = B - A, AC = C - A;
	// A triangle without area is its edges.
	if ((AB ^ AC).SizeSquared() == 0.f)
		return Min(appPointDistToSegment(P, A, B), Min(appPointDistToSegment(P, B, C), appPointDistToSegment(P, C, A)));

	// Voronoi regions of the vertices, then the edges, then the face.
	const FVector AP = P - A;
	const FLOAT D1 = AB | AP, D2 = AC | AP;
	if (D1 <= 0.f && D2 <= 0.f) return (P - A).Size();
	const FVector BP = P - B;
	const FLOAT D3 = AB | BP, D4 = AC | BP;
	if (D3 >= 0.f && D4 <= D3) return (P - B).Size();
	const FLOAT VC = D1 * D4 - D3 * D2;
	// D1 - D3 equals the squared length of AB, which cannot be zero once triangles without area
	// are handled above. The AC and BC branches divide by their own squared lengths in the same
	// way.
	if (VC <= 0.f && D1 >= 0.f && D3 <= 0.f) return (P - (A + AB * (D1 / (D1 - D3)))).Size();
	const FVector CP = P - C;
	const FLOAT D5 = AB | CP, D6 = AC | CP;
	if (D6 >= 0.f && D5 <= D6) return (P - C).Size();
	const FLOAT VB = D5 * D2 - D1 * D6;
	if (VB <= 0.f && D2 >= 0.f && D6 <= 0.f) return (P - (A + AC * (D2 / (D2 - D6)))).Size();
	const FLOAT VA = D3 * D6 - D5 * D4;
	if (VA <= 0.f && (D4 - D3) >= 0.f && (D5 - D6) >= 0.f)
		return (P - (B + (C - B) * ((D4 - D3) / ((D4 - D3) + (D5 - D6))))).Size();
	const FLOAT Denom = VA + VB + VC;
	if (Denom == 0.f)
		return Min(appPointDistToSegment(P, A, B), Min(appPointDistToSegment(P, B, C), appPointDistToSegment(P, C, A)));
	// The face weights of B and C. For A (0,0,0), B (4,0,0), C (0,4,0) and P (1,1,3), VA is 128
	// and VB and VC are 64, so both weights are 0.25, the foot is (1,1,0) and the distance 3.
	const FLOAT V = VB / Denom, W = VC / Denom;
	return std::sqrt(std::fabs((P - (A + AB * V + AC * W)).SizeSquared()));
}

// S and T are clamped independently, which gives the nearest point only when E0 and E1 are
// perpendicular. An edge of zero length gets parameter 0.
FLOAT appPointRectangleDistSq(const FVector& P, const FVector& Corner, const FVector& E0, const FVector& E1, FLOAT& S, FLOAT& T)
{
	const FVector D = P - Corner;
	const FLOAT L0 = E0 | E0, L1 = E1 | E1;
	S = L0 > 0.f ? Clamp01((D | E0) / L0) : 0.f;
	T = L1 > 0.f ? Clamp01((D | E1) / L1) : 0.f;
	return (P - (Corner + E0 * S + E1 * T)).SizeSquared();
}

FLOAT appSegmentRectangleDistSq(const FVector& A0, const FVector& A1, const FVector& Corner, const FVector& E0, const FVector& E1)
{
	const FVector D = A1 - A0;
	const FVector N = E0 ^ E1;
	const FLOAT Det = D | N;
	// Det near zero means the segment runs along the plane or the rectangle has no area. The
	// division is skipped then and the edge and end point distances decide.
	if (std::fabs(Det) >= 0.00001f)
	{
		// Where the segment's line meets the rectangle's plane, in the three parameters.
		const FVector R = Corner - A0;
		const FLOAT U = (R | N) / Det;
		const FVector Hit = A0 + D * U - Corner;
		const FLOAT L0 = E0 | E0, L1 = E1 | E1;
		if (L0 > 0.f && L1 > 0.f)
		{
			const FLOAT S = (Hit | E0) / L0, T = (Hit | E1) / L1;
			if (U >= 0.f && U <= 1.f && S >= 0.f && S <= 1.f && T >= 0.f && T <= 1.f) return 0.f;
		}
	}
	FLOAT S, T, Best;
	const FVector C1 = Corner + E0, C2 = Corner + E0 + E1, C3 = Corner + E1;
	// Without a crossing, the nearest pair involves either a rectangle edge or an end of the
	// segment, so four edges and two ends suffice. S and T are only scratch here.
	Best = appSegmentSegmentDistSq(A0, A1, Corner, C1, S, T);
	Best = Min(Best, appSegmentSegmentDistSq(A0, A1, C1, C2, S, T));
	Best = Min(Best, appSegmentSegmentDistSq(A0, A1, C2, C3, S, T));
	Best = Min(Best, appSegmentSegmentDistSq(A0, A1, C3, Corner, S, T));
	Best = Min(Best, appPointRectangleDistSq(A0, Corner, E0, E1, S, T));
	Best = Min(Best, appPointRectangleDistSq(A1, Corner, E0, E1, S, T));
	return Best;
}

/*----------------------------------------------------------------------------
	Intersections.
----------------------------------------------------------------------------*/

UBOOL appLineIntersect2D(const FVector& P, const FVector& D1, const FVector& Q, const FVector& D2,
	FVector& W, FLOAT& Len2, INT& Kind, FLOAT Params[2])
{
	W = Q - P;
	Len2 = D1.X * D1.X + D1.Y * D1.Y;
	const FLOAT U = D2.X * D1.Y - D1.X * D2.Y;
	// U is the 2D cross product of the directions, compared relative to both lengths, so the
	// cutoff is an angle of about 0.001 radians. A zero direction makes U 0 and never reaches the
	// division.
	if ((D2.X * D2.X + D2.Y * D2.Y) * Len2 * 1e-6f < U * U)
	{
		Kind = LINES_Crossing;
		// Params solve P + D1 * s = Q + D2 * t and are written only in this case. For P (0,0), D1
		// (2,0), Q (1,-1), D2 (0,2), U is -4 and both parameters are 0.5, meeting at (1,0).
		Params[0] = (W.Y * D2.X - D2.Y * W.X) / U;
		Params[1] = (D1.X * W.Y - W.X * D1.Y) / U;
		return 1;
	}
	const FLOAT V = W.Y * D1.X - W.X * D1.Y;
	if (Len2 * (W.X * W.X + W.Y * W.Y) * 1e-6f < V * V)
	{
		Kind = LINES_Parallel;
		return 0;
	}
	Kind = LINES_Collinear;
	return 1;
}

// Collinear segments return 0 even where they overlap, since they have no single meeting point.
// Only X and Y decide the crossing; the Z of Point is taken along the first segment.
UBOOL appSegmentsIntersect(const FVector& A0, const FVector& A1, const FVector& B0, const FVector& B1, FVector& Point)
{
	FVector W;
	FLOAT Len2, Params[2] = { 0.f, 0.f };
	INT Kind;
	const FVector DA = A1 - A0;
	if (!appLineIntersect2D(A0, DA, B0, B1 - B0, W, Len2, Kind, Params) || Kind != LINES_Crossing) return 0;
	if (Params[0] < 0.f || Params[0] > 1.f || Params[1] < 0.f || Params[1] > 1.f) return 0;
	Point = A0 + DA * Params[0];
	return 1;
}

UBOOL appRaysIntersect2D(const FVector& P, const FVector& D1, const FVector& Q, const FVector& D2)
{
	FVector W;
	FLOAT Len2, Params[2] = { 0.f, 0.f };
	INT Kind;
	appLineIntersect2D(P, D1, Q, D2, W, Len2, Kind, Params);
	if (Kind == LINES_Crossing) return Params[0] >= 0.f && Params[1] >= 0.f;
	// Collinear rays with the same heading always overlap; opposed ones meet only if Q lies ahead
	// of P.
	if (Kind == LINES_Collinear) return (D1 | D2) > 0.f || (W | D1) >= 0.f;
	return 0;
}

// Value is the fraction along B0 to B1, not the distance along the ray.
UBOOL appRaySegmentIntersect2D(const FVector& P, const FVector& Dir, const FVector& B0, const FVector& B1, FLOAT& Value)
{
	Value = 0.f;
	FVector W;
	FLOAT Len2, Params[2] = { 0.f, 0.f };
	INT Kind;
	const FVector E = B1 - B0;
	appLineIntersect2D(P, Dir, B0, E, W, Len2, Kind, Params);
	if (Kind == LINES_Parallel) return 0;
	if (Kind == LINES_Crossing)
	{
		if (Params[0] < 0.f || Params[1] < 0.f || Params[1] > 1.f) return 0;
		Value = Params[1];
		return 1;
	}
	// Collinear: project both ends on the ray.
	const FLOAT Dot1 = E | Dir, Dot2 = (B0 - P) | Dir;
	// Dot2 places B0 along the ray and Dot1 + Dot2 places B1. With P (0,0), Dir (1,0), B0 (5,0)
	// and B1 (3,0), Near is 3 and Far is 5, so B1 is reached first and Value is 1.
	const FLOAT Near = Dot1 > 0.f ? Dot2 : Dot1 + Dot2;
	const FLOAT Far = Dot1 > 0.f ? Dot1 + Dot2 : Dot2;
	if (Near >= 0.f)
	{
		// The ray reaches the nearer end first.
		Value = Dot1 > 0.f ? 0.f : 1.f;
		return 1;
	}
	if (Far >= 0.f)
	{
		// The ray starts on the segment.
		const FLOAT EE = E | E;
		Value = EE > 0.f ? Clamp01(((P - B0) | E) / EE) : 0.f;
		return 1;
	}
	return 0;
}

UBOOL appLineTriangleIntersect(const FVector& Origin, const FVector& Dir, const FVector& A, const FVector& B, const FVector& C,
	const FVector& Normal, FLOAT& T)
{
	const FLOAT D = Normal | Dir;
	if (D > -1e-8f && D < 1e-8f) return 0;
	// T counts in lengths of Dir and has no upper limit, so a caller with a finite segment must
	// check it against 1. Normal need not be a unit vector, as its length cancels out.
	T = ((Normal | A) - (Normal | Origin)) / D;
	if (T < 0.f) return 0;

	// Drop the normal's dominant axis.
	const FLOAT NX = std::fabs(Normal.X), NY = std::fabs(Normal.Y), NZ = std::fabs(Normal.Z);
	INT I, J;
	if (NX > NY && NX > NZ) { I = 1; J = 2; }
	else if (NY > NZ) { I = 2; J = 0; }
	else { I = 0; J = 1; }

	const FVector H = Origin + Dir * T;
	// Solves Hp = G * U + E * V in the two kept axes, so U weighs C and V weighs B. For A (0,0,0),
	// B (4,0,0), C (0,4,0) and a hit at (1,2,0), U is 8/16 = 0.5 and V is 0.25; their sum is below
	// 1, so the hit is inside.
	const FVector E = B - A, G = C - A, Hp = H - A;
	FLOAT U, V;
	if (std::fabs(E[I]) > 1e-8f)
	{
		const FLOAT Denom = E[I] * G[J] - E[J] * G[I];
		if (Denom == 0.f) return 0; // no area in the projection
		U = (E[I] * Hp[J] - E[J] * Hp[I]) / Denom;
		V = (Hp[I] - G[I] * U) / E[I];
	}
	else
	{
		// With E[I] close to zero, Hp[I] depends on U alone, so U is found first and V from the
		// other axis.
		if (G[I] == 0.f || E[J] == 0.f) return 0;
		U = Hp[I] / G[I];
		V = (Hp[J] - U * G[J]) / E[J];
	}
	return U >= 0.f && U <= 1.f && V >= 0.f && U + V <= 1.f;
}

UBOOL appLineSphereIntersect(const FVector& Start, const FVector& InDir, const FVector& Center, FLOAT Radius, FLOAT& Dist)
{
	FVector Dir = InDir;
	if (!Dir.Normalize()) return 0;
	const FVector L = Center - Start;
	const FLOAT L2 = L | L, R2 = Radius * Radius, M = L | Dir;
	// Rejects a sphere behind an outside start, and a line whose squared distance from the center
	// exceeds R2.
	if ((M < 0.f && L2 > R2) || R2 < L2 - M * M) return 0;
	const FLOAT H = std::sqrt(R2 - (L2 - M * M));
	// From outside this is the entry point; from inside the entry lies behind the start, so the
	// exit is returned.
	Dist = L2 > R2 ? M - H : M + H;
	return 1;
}

void appPerpendicularBasis(FVector& U, FVector& V, const FVector& Axis)
{
	FLOAT Len;
	// Swapping Axis.Z with the larger of X and Y gives a perpendicular that has zero length only
	// when Axis itself is zero. V is a unit vector only if Axis is.
	if (std::fabs(Axis.X) >= std::fabs(Axis.Y))
	{
		Len = std::sqrt(Axis.X * Axis.X + Axis.Z * Axis.Z);
		U = FVector(-Axis.Z, 0.f, Axis.X);
	}
	else
	{
		Len = std::sqrt(Axis.Y * Axis.Y + Axis.Z * Axis.Z);
		U = FVector(0.f, Axis.Z, -Axis.Y);
	}
	if (Len == 0.f)
	{
		U = V = FVector(0.f, 0.f, 0.f);
		return;
	}
	U *= 1.f / Len;
	V = Axis ^ U;
}

// Axis runs from Base to the other end of the core segment, and the hits are fractions of Delta.
// The line is unbounded, so values may lie outside 0..1, and they are not sorted.
INT appLineCapsuleIntersect(const FVector& Start, const FVector& Delta, const FVector& Base, const FVector& Axis, FLOAT Radius, FLOAT T[2])
{
	const FLOAT Height = Axis.Size();
	FVector Az = Axis.SafeNormal();
	// A capsule without height is a sphere: any axis serves.
	if (Az.IsZero()) Az = FVector(0.f, 0.f, 1.f);
	FVector U, V;
	appPerpendicularBasis(U, V, Az);

	const FVector Dl(U | Delta, V | Delta, Az | Delta);
	const FLOAT L = Dl.Size();
	const FVector Dn = Dl.SafeNormal();
	// A line without direction meets nothing.
	if (Dn.IsZero() || L == 0.f) return 0;
	const FLOAT W = Dn.Z, Inv = 1.f / L;
	const FVector Rel = Start - Base;
	const FVector Pl(Rel | U, Rel | V, Rel | Az);
	const FLOAT R2 = Radius * Radius;

	if (std::fabs(W) >= 1.f)
	{
		const FLOAT B = R2 - Pl.X * Pl.X - Pl.Y * Pl.Y;
		if (B < 0.f) return 0;
		const FLOAT H = std::sqrt(B);
		// Parallel to the axis, the line meets just the two caps. For height 4, radius 1, a start
		// on the axis at Z -10 and Delta (0,0,20), the hits are 9/20 = 0.45 and 15/20 = 0.75. T[0]
		// belongs to the bottom cap even when the line runs downward.
		T[0] = (-Pl.Z - H) * W * Inv;
		T[1] = (Height - Pl.Z + H) * W * Inv;
		return 2;
	}

	INT Count = 0;
	const auto Accept = [&](FLOAT Tau) { if (Count < 2) T[Count++] = Tau * Inv; };

	// The side of the cylinder.
	const FLOAT A = Dn.X * Dn.X + Dn.Y * Dn.Y;
	const FLOAT Bh = Dn.X * Pl.X + Dn.Y * Pl.Y;
	const FLOAT C = Pl.X * Pl.X + Pl.Y * Pl.Y - R2;
	const FLOAT SideDisc = Bh * Bh - C * A;
	// The endless cylinder encloses the caps too, so a line that misses it misses the whole
	// capsule.
	if (SideDisc < 0.f) return 0;
	if (A > 0.f)
	{
		if (SideDisc > 0.f)
		{
			const FLOAT Root = std::sqrt(SideDisc);
			const FLOAT Taus[2] = { (-Bh - Root) / A, (-Bh + Root) / A };
			for (const FLOAT Tau : Taus)
			{
				// A hit counts for the side only between the two ends; beyond them the caps take
				// over.
				const FLOAT Z = Tau * W + Pl.Z;
				if (Z >= 0.f && Z <= Height) Accept(Tau);
			}
			if (Count == 2) return 2;
		}
		else
		{
			const FLOAT Tau = -Bh / A;
			const FLOAT Z = Tau * W + Pl.Z;
			if (Z >= 0.f && Z <= Height) { Accept(Tau); return Count; }
		}
	}

	// The caps: spheres around both ends, each taking only its own half.
	const FLOAT M = Dn | Pl;
	const FLOAT N = (Pl | Pl) - R2;
	const auto Cap = [&](FLOAT CapM, FLOAT CapN, bool Bottom)
	{
		const FLOAT Disc = CapM * CapM - CapN;
		if (Disc < 0.f) return;
		const auto Try = [&](FLOAT Tau)
		{
			const FLOAT Z = Tau * W + Pl.Z;
			if (Bottom ? Z <= 0.f : Z >= Height) Accept(Tau);
		};
		if (Disc == 0.f) { Try(-CapM); return; }
		const FLOAT Root = std::sqrt(Disc);
		Try(-CapM - Root);
		if (Count < 2) Try(-CapM + Root);
	};
	Cap(M, N, true);
	if (Count == 2) return 2;
	// Moves the sphere equation to the top center without rebuilding the start point: the linear
	// term loses W * Height, and the constant becomes the squared distance from that center minus
	// R2.
	Cap(M - W * Height, N + Height * (Height - 2.f * Pl.Z), false);
	return Count;
}

UBOOL appSegmentCapsuleIntersect(const FVector& Start, const FVector& End, const FVector& Base, const FVector& Top, FLOAT Radius, FLOAT& T)
{
	FLOAT Hits[2] = { 0.f, 0.f };
	const INT Count = appLineCapsuleIntersect(Start, End - Start, Base, Top - Base, Radius, Hits);
	// 2 lies outside the accepted range and marks no hit. Both hits are scanned because they come
	// unsorted. Only the surface counts, so a segment wholly inside the capsule returns 0.
	T = 2.f;
	for (INT i = 0; i < Count; i++)
		if (Hits[i] >= 0.f && Hits[i] <= 1.f && Hits[i] < T) T = Hits[i];
	return T < 2.f;
}

// Separating-axis test with the segment as midpoint and half vector. Box supplies only its
// extents; Center and Coords place it, and the axes are expected to be perpendicular unit vectors.
UBOOL appSegmentBoxIntersect(const FVector& Start, const FVector& End, const FBox& Box, const FVector& Center, const FCoords& Coords)
{
	const FVector E = Box.GetExtent();
	const FVector H = (End - Start) * 0.5f;
	const FVector D = Start + H - Center;
	const FVector* Axes[3] = { &Coords.XAxis, &Coords.YAxis, &Coords.ZAxis };
	FLOAT HA[3];
	for (INT i = 0; i < 3; i++)
	{
		HA[i] = std::fabs(H | *Axes[i]);
		if (std::fabs(D | *Axes[i]) > E[i] + HA[i]) return 0;
	}
	// The box axes did not separate them, so the cross products of the segment with each box axis
	// remain. Dotting C with an axis gives the same value as projecting D on that cross product.
	const FVector C = H ^ D;
	if (std::fabs(C | Coords.XAxis) > E.Y * HA[2] + E.Z * HA[1]) return 0;
	if (std::fabs(C | Coords.YAxis) > E.X * HA[2] + E.Z * HA[0]) return 0;
	if (std::fabs(C | Coords.ZAxis) > E.X * HA[1] + E.Y * HA[0]) return 0;
	return 1;
}

UBOOL appTrianglesIntersect(const FVector T1[3], const FVector T2[3])
{
	return PolygonsIntersect(T1, 3, T2, 3);
}

UBOOL appTrianglesIntersect(const FVector& A0, const FVector& A1, const FVector& A2, const FVector& B0, const FVector& B1, const FVector& B2)
{
	const FVector T1[3] = { A0, A1, A2 };
	const FVector T2[3] = { B0, B1, B2 };
	return PolygonsIntersect(T1, 3, T2, 3);
}

UBOOL appQuadsIntersect(const FVector Q1[4], const FVector Q2[4])
{
	return PolygonsIntersect(Q1, 4, Q2, 4);
}

UBOOL appQuadsIntersect(const FVector& A0, const FVector& A1, const FVector& A2, const FVector& A3,
	const FVector& B0, const FVector& B1, const FVector& B2, const FVector& B3)
{
	const FVector Q1[4] = { A0, A1, A2, A3 };
	const FVector Q2[4] = { B0, B1, B2, B3 };
	return PolygonsIntersect(Q1, 4, Q2, 4);
}

namespace
{
	// Corner indices of the six faces, each in perimeter order. The polygon test builds edges from
	// neighboring entries, so reordering them would turn edges into diagonals.
	const INT HullFaces[6][4] = { { 0, 1, 3, 2 }, { 6, 0, 2, 4 }, { 6, 7, 1, 0 }, { 5, 7, 6, 4 }, { 5, 4, 2, 3 }, { 5, 3, 1, 7 } };

	// 0: separated by one of A's planes, 1: some corner of B lies inside A, 2: undecided.
	INT PlanesAgainstCorners(const FConvexHull& A, const FConvexHull& B)
	{
		// Counts per corner how many planes it is outside of. The plane normals point inward, and
		// a corner exactly on a plane counts as outside.
		INT OutsideCount[8] = {};
		for (INT p = 0; p < 6; p++)
		{
			INT Behind = 0;
			for (INT c = 0; c < 8; c++)
				if (A.Planes[p].PlaneDot(B.Corners[c]) <= 0.f) { Behind++; OutsideCount[c]++; }
			if (Behind == 8) return 0;
		}
		for (INT c = 0; c < 8; c++)
			if (OutsideCount[c] == 0) return 1;
		return 2;
	}
}

UBOOL appConvexHullsIntersect(const FConvexHull& H1, const FConvexHull& H2)
{
	for (INT Pass = 0; Pass < 2; Pass++)
	{
		const INT Verdict = Pass == 0 ? PlanesAgainstCorners(H1, H2) : PlanesAgainstCorners(H2, H1);
		if (Verdict != 2) return Verdict;
	}
	// Neither hull has a corner inside the other and no face plane separates them, yet edges may
	// still pass through faces, so the face pairs are tested.
	for (INT i = 0; i < 6; i++)
	{
		const FVector Q1[4] = { H1.Corners[HullFaces[i][0]], H1.Corners[HullFaces[i][1]], H1.Corners[HullFaces[i][2]], H1.Corners[HullFaces[i][3]] };
		for (INT j = 0; j < 6; j++)
		{
			const FVector Q2[4] = { H2.Corners[HullFaces[j][0]], H2.Corners[HullFaces[j][1]], H2.Corners[HullFaces[j][2]], H2.Corners[HullFaces[j][3]] };
			if (appQuadsIntersect(Q1, Q2)) return 1;
		}
	}
	return 0;
}

UBOOL appHullStraddlesPlane(const FVector Corners[8], const FPlane& Plane)
{
	// A first corner exactly on the plane counts as in front; a later corner on the plane never
	// decides the result.
	const bool FirstBehind = Plane.PlaneDot(Corners[0]) < 0.f;
	for (INT i = 1; i < 8; i++)
	{
		const FLOAT D = Plane.PlaneDot(Corners[i]);
		if (FirstBehind ? D > 0.f : D < 0.f) return 1;
	}
	return 0;
}

// Returns 2 for two points, 1 for a touch, -1 for identical circles, -2 for one inside the other
// and -3 for circles too far apart. P1 and P2 are written only for positive results.
INT appCirclesIntersect2D(const FSphere& C1, const FSphere& C2, FVector& P1, FVector& P2)
{
	const FVector D = C2.Center - C1.Center;
	const FLOAT G = D.X * D.X + D.Y * D.Y;
	const FLOAT R1 = C1.W, R2 = C2.W;
	const FLOAT Sum2 = (R1 + R2) * (R1 + R2), Diff2 = (R1 - R2) * (R1 - R2);
	if (G == 0.f && R1 == R2) return -1;
	if (G > Sum2) return -3;
	if (G < Diff2) return -2;
	if (G < Sum2 && G > Diff2)
	{
		// L is the fraction of D at which the common chord crosses it, and U is half the chord in
		// units of D. Centers 6 apart with radii 5 give L 0.5 and U 2/3, so the points lie 3 along
		// and 4 to either side.
		const FLOAT L = ((R1 * R1 - R2 * R2) / G + 1.f) / 2.f;
		const FLOAT U = std::sqrt(Max(R1 * R1 / G - L * L, 0.f));
		const FVector M = C1.Center + D * L;
		P1 = FVector(M.X - U * D.Y, M.Y + U * D.X, M.Z);
		P2 = FVector(M.X + U * D.Y, M.Y - U * D.X, M.Z);
		return 2;
	}
	// Inner and outer contact need different ratios. Radii 5 and 2 with centers 3 apart touch
	// inside at 5/3 of D, which is 5 from the first center.
	P1 = G == Diff2 ? C1.Center + D * (R1 / (R1 - R2)) : C1.Center + D * (R1 / (R1 + R2));
	P2 = P1;
	return 1;
}

INT appSpheresIntersect(const FSphere& S1, const FSphere& S2, FSphere& Circle, FVector& Normal)
{
	const FVector D = S2.Center - S1.Center;
	const FLOAT D2 = D.SizeSquared();
	const FLOAT R1 = S1.W, R2 = S2.W;
	if (D2 > (R1 + R2) * (R1 + R2)) return -3;
	// Concentric spheres share no single circle.
	if (D2 == 0.f) return -2;
	// H is the fraction of D where the circle's plane lies. Centers 6 apart with radii 5 give H
	// 0.5 and Rest 25 - 9 = 16, a circle of radius 4.
	const FLOAT H = ((R1 * R1 - R2 * R2) / D2 + 1.f) / 2.f;
	const FLOAT Rest = R1 * R1 - D2 * H * H;
	if (H < 0.f || H > 1.f || Rest < 0.f) return -2;
	Circle = FSphere(S1.Center + D * H, std::sqrt(Rest));
	Normal = D.SafeNormal();
	return 1;
}

UBOOL appPlanesIntersect(const FPlane& P1, const FPlane& P2, FVector& Point, FVector& Dir)
{
	const FVector N1(P1.X, P1.Y, P1.Z), N2(P2.X, P2.Y, P2.Z);
	const FLOAT L1 = N1 | N1, L2 = N2 | N2, N12 = N1 | N2;
	const FLOAT Det = L1 * L2 - N12 * N12;
	if (std::fabs(Det) < 0.00001f) return 0;
	Dir = N1 ^ N2;
	// Finds the point on both planes as a mix of the two normals, which is the line's point
	// nearest the origin. The planes x = 2 and y = 3 give weights 2 and 3, so Point is (2,3,0).
	// Dir is not normalized.
	const FLOAT C1 = (P1.W * L2 - P2.W * N12) / Det;
	const FLOAT C2 = (P2.W * L1 - P1.W * N12) / Det;
	Point = N1 * C1 + N2 * C2;
	return 1;
}

FVector appLinePlaneIntersection(const FVector& A, const FVector& B, const FPlane& Plane)
{
	// Denom is the plane distance of A minus that of B. With distances 3 and -1 it is 4, and the
	// point lies 3/4 of the way to B. The fraction is not clamped, so it may fall beyond either
	// end.
	const FLOAT Denom = (A - B) | Plane;
	// A line in or parallel to the plane has no single meeting point; keep A.
	if (Denom == 0.f) return A;
	return A + (B - A) * (Plane.PlaneDot(A) / Denom);
}

/*----------------------------------------------------------------------------
	Planes and clipping.
----------------------------------------------------------------------------*/

INT FPlane::Side(const FVector& P) const
{
	const FLOAT D = PlaneDot(P);
	return D < 0.f ? 2 : D > 0.f ? 1 : 0;
}

FVector FPlane::OffsetAlong(const FVector& P, FLOAT Dx, FLOAT Dy, FLOAT Dz) const
{
	return P + FVector(Dx, Dy, Dz) * PlaneDot(P);
}

// Keeps the part in front of the plane by walking the edges in order, so the winding is preserved.
// One corner behind and two in front give four corners. A result of fewer than 3 returns 0, though
// Out may already have been written.
INT FPlane::ClipTriangle(const FVector& A, const FVector& B, const FVector& C, FVector Out[4]) const
{
	const FVector* V[3] = { &A, &B, &C };
	INT Count = 0;
	for (INT i = 0; i < 3; i++)
	{
		const FVector& From = *V[i];
		const FVector& To = *V[(i + 1) % 3];
		const INT FromSide = Side(From), ToSide = Side(To);
		if (FromSide != 2)
		{
			if (Count < 4) Out[Count++] = From;
			if (ToSide == 2 && Count < 4) Out[Count++] = appLinePlaneIntersection(From, To, *this);
		}
		else if (ToSide == 1 && Count < 4)
		{
			// An end exactly on the plane is left out here, since it is stored as a corner on its
			// own turn.
			Out[Count++] = appLinePlaneIntersection(From, To, *this);
		}
	}
	return Count < 3 ? 0 : Count;
}

/*----------------------------------------------------------------------------
	Push-out and bases.
----------------------------------------------------------------------------*/

UBOOL appPushOutOfCylinder(FVector& P, const FVector& Center, FLOAT HalfHeight, FLOAT Radius)
{
	const FLOAT Top = Center.Z + HalfHeight, Bottom = Center.Z - HalfHeight;
	const FVector Flat(P.X - Center.X, P.Y - Center.Y, 0.f);
	const FLOAT H = Flat.Size2D();
	if (!(P.Z > Bottom && P.Z < Top && H < Radius)) return 0;
	const FLOAT DT = Top - P.Z, DS = Radius - H, DB = P.Z - Bottom;
	// Moves P by the shortest way out. With radius 5, half height 10 and a point 2 below the top
	// and 1 from the axis, the distances are 2, 4 and 18, so P rises by 2. Ties go to the side.
	if (DT < DS && DT < DB) P.Z += DT;
	else if (DS > DB && DT > DB) P.Z -= DB;
	else P += Flat.SafeNormal() * DS;
	return 1;
}

UBOOL appPushOutOfCapsule(FVector& P, const FVector& A, const FVector& B, FLOAT Radius)
{
	FLOAT Alpha;
	const FLOAT Dist = appPointDistToSegmentAlpha(A, B, P, Alpha);
	if (!(Dist < Radius)) return 0;
	const FVector C = A + (B - A) * Alpha;
	if (P == C)
	{
		// On the core segment there is no direction to push along, so P is nudged in X and the
		// normalization below never sees a zero vector.
		P.X += 0.1f;
		return 1;
	}
	P = C + (P - C).UnsafeNormal() * Radius;
	return 1;
}

void appOrthonormalBasis(const FVector& N, FVector& U, FVector& V)
{
	const FLOAT AX = std::fabs(N.X), AY = std::fabs(N.Y), AZ = std::fabs(N.Z);
	// The helper must not run along N, or the projection below would shrink to zero. X is used
	// when Z dominates, Z otherwise.
	const FVector H = (AZ > AX && AZ > AY) ? FVector(1.f, 0.f, 0.f) : FVector(0.f, 0.f, 1.f);
	// Removing N's share from H assumes that N is a unit vector. N (0,0,1) gives U (1,0,0) and V
	// (0,-1,0).
	U = (H - N * (H | N)).SafeNormal();
	V = U ^ N;
}

// The signed volume spanned by the three vectors: zero when they lie in one plane, and negated
// when two are swapped.
FLOAT appTripleProduct(const FVector& A, const FVector& B, const FVector& C)
{
	return A | (B ^ C);
}

void appRotateAroundAxis(FVector& Result, const FVector& V, DOUBLE Angle, FVector& Axis)
{
	// Normalizes the caller's Axis in place, as the matrix below holds only for a unit axis.
	Axis.Normalize();
	const DOUBLE C = std::cos(Angle), S = std::sin(Angle), T = 1.0 - C;
	const DOUBLE X = Axis.X, Y = Axis.Y, Z = Axis.Z;
	// Angle is in radians. A quarter turn around Z takes (1,0,0) to (0,1,0). The vector is built
	// in full before it is assigned, so Result may be the same object as V.
	Result = FVector(
		static_cast<FLOAT>((C + T * X * X) * V.X + (T * X * Y - S * Z) * V.Y + (T * X * Z + S * Y) * V.Z),
		static_cast<FLOAT>((T * X * Y + S * Z) * V.X + (C + T * Y * Y) * V.Y + (T * Y * Z - S * X) * V.Z),
		static_cast<FLOAT>((T * X * Z - S * Y) * V.X + (T * Y * Z + S * X) * V.Y + (C + T * Z * Z) * V.Z));
}
