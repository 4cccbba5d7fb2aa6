// Generated floors with holes for the path tests, and the brute-force answer
// to "does this segment stay on the mesh": every enabled triangle tried for
// the points along it, every outline edge tried for a crossing, in doubles.
#pragma once

#include "NavMeshGrid.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace navtest
{
	// A GX x GY grid whose inner vertices are shaken by up to 30 units, with
	// about one square in HoleOdds left out, linked as the build links it.
	inline void GenerateHoledFloor(UENavMesh& M, std::mt19937& Random, INT GX, INT GY, INT HoleOdds)
	{
		FillGrid(M, GX, GY);
		std::uniform_real_distribution<FLOAT> Shake(-30.f, 30.f);
		for (INT y = 1; y < GY; ++y)
			for (INT x = 1; x < GX; ++x)
			{
				FVector& V = M.Vertices(y * (GX + 1) + x);
				V.X += Shake(Random);
				V.Y += Shake(Random);
			}
		for (INT s = 0; s < GX * GY; ++s)
			if (static_cast<INT>(Random() % HoleOdds) == 0)
			{
				M.Triangles(2 * s).bEnabled = 0;
				M.Triangles(2 * s + 1).bEnabled = 0;
			}
		for (INT t = 0; t < M.Triangles.Num(); ++t)
		{
			FNavTriangle& T = M.Triangles(t);
			T.Centroid = (M.Vertices(T.V[0]) + M.Vertices(T.V[1]) + M.Vertices(T.V[2])) * (1.f / 3.f);
		}
		M.LinkTriangles(M.Triangles, 1, 0, 0);
		M.BuildFlagBoundaryEdges();
		M.TableSize = UENavMesh::TableBytesFor(M.Triangles.Num());
	}

	struct FFlat
	{
		double X, Y;
	};
	inline FFlat Flat(const FVector& V) { return {V.X, V.Y}; }
	inline double Cross(FFlat O, FFlat A, FFlat B) { return (A.X - O.X) * (B.Y - O.Y) - (A.Y - O.Y) * (B.X - O.X); }

	class FMeshOutline
	{
	public:
		explicit FMeshOutline(const UENavMesh& InMesh) : Mesh(InMesh)
		{
			for (INT t = 0; t < Mesh.Triangles.Num(); ++t)
			{
				const FNavTriangle& T = Mesh.Triangles(t);
				if (!T.bEnabled) continue;
				for (INT k = 0; k < 3; ++k)
				{
					const INT N = T.N[k];
					if (N >= 0 && Mesh.Triangles(N).bEnabled) continue;
					Edges.push_back({Flat(Mesh.Vertices(T.V[k])), Flat(Mesh.Vertices(T.V[(k + 1) % 3]))});
				}
			}
		}

		// Over an enabled triangle, its edges included (within Slack).
		bool OnMesh(FFlat P, double Slack = 1e-3) const
		{
			for (INT t = 0; t < Mesh.Triangles.Num(); ++t)
			{
				const FNavTriangle& T = Mesh.Triangles(t);
				if (!T.bEnabled) continue;
				const FFlat A = Flat(Mesh.Vertices(T.V[0])), B = Flat(Mesh.Vertices(T.V[1])), C = Flat(Mesh.Vertices(T.V[2]));
				const double Area = Cross(A, B, C);
				if (Area <= 0.0) continue;
				const double Scale = Slack * std::sqrt(Area);
				if (Cross(A, B, P) >= -Scale && Cross(B, C, P) >= -Scale && Cross(C, A, P) >= -Scale) return true;
			}
			return false;
		}

		// Every point of the segment lies on the mesh: no outline edge is
		// crossed inside both, and points every 2 units lie over a triangle.
		bool SegmentOnMesh(FFlat A, FFlat B) const
		{
			for (const auto& E : Edges)
			{
				const double D1 = Cross(A, B, E.first), D2 = Cross(A, B, E.second);
				const double D3 = Cross(E.first, E.second, A), D4 = Cross(E.first, E.second, B);
				const double Eps = 1e-6 * (1.0 + std::fabs(D1) + std::fabs(D2) + std::fabs(D3) + std::fabs(D4));
				if (((D1 > Eps && D2 < -Eps) || (D1 < -Eps && D2 > Eps)) && ((D3 > Eps && D4 < -Eps) || (D3 < -Eps && D4 > Eps)))
					return false;
			}
			const double Length = std::hypot(B.X - A.X, B.Y - A.Y);
			const INT Steps = std::max(1, static_cast<INT>(Length / 2.0));
			for (INT i = 0; i <= Steps; ++i)
			{
				const double F = static_cast<double>(i) / Steps;
				if (!OnMesh({A.X + (B.X - A.X) * F, A.Y + (B.Y - A.Y) * F})) return false;
			}
			return true;
		}

		// How close the segment comes to an outline edge's end (or the ends
		// to an outline edge): below a unit or so the answer hangs on rounding.
		double Clearance(FFlat A, FFlat B) const
		{
			double Best = 1e30;
			auto PointSegment = [](FFlat P, FFlat S0, FFlat S1) {
				const double DX = S1.X - S0.X, DY = S1.Y - S0.Y;
				const double L2 = DX * DX + DY * DY;
				double F = L2 > 0.0 ? ((P.X - S0.X) * DX + (P.Y - S0.Y) * DY) / L2 : 0.0;
				F = std::clamp(F, 0.0, 1.0);
				return std::hypot(P.X - (S0.X + F * DX), P.Y - (S0.Y + F * DY));
			};
			for (const auto& E : Edges)
			{
				Best = std::min({Best, PointSegment(E.first, A, B), PointSegment(E.second, A, B), PointSegment(A, E.first, E.second),
					PointSegment(B, E.first, E.second)});
			}
			return Best;
		}

	private:
		const UENavMesh& Mesh;
		std::vector<std::pair<FFlat, FFlat>> Edges;
	};

	// A point inside a random enabled triangle, Rise above it; one time in
	// four on one of its edges, where the walk and the smoothing meet ties.
	inline FVector RandomPointOnMesh(const UENavMesh& M, std::mt19937& Random, FLOAT Rise, INT* OutTriangle = nullptr)
	{
		const UBOOL bOnEdge = Random() % 4 == 0;
		std::uniform_int_distribution<INT> Pick(0, M.Triangles.Num() - 1);
		std::uniform_real_distribution<FLOAT> Unit(0.f, 1.f);
		for (;;)
		{
			const INT t = Pick(Random);
			const FNavTriangle& T = M.Triangles(t);
			if (!T.bEnabled) continue;
			FLOAT U = Unit(Random), V = Unit(Random);
			if (bOnEdge) V = 1.f - U;
			else if (U + V > 1.f)
			{
				U = 1.f - U;
				V = 1.f - V;
			}
			const FVector& P0 = M.Vertices(T.V[0]);
			FVector P = P0 + (M.Vertices(T.V[1]) - P0) * U + (M.Vertices(T.V[2]) - P0) * V;
			P.Z += Rise;
			if (OutTriangle) *OutTriangle = t;
			return P;
		}
	}
}
