// Shared pieces of the scene tests: a scene stack per test, box hulls as a
// brush would give them, and independent geometry (ray through polygon,
// segment through box) to check the volumes against.
#pragma once

#include "engine/Scene/PlaneVolume.h"
#include "engine/Scene/VisibilityVolumes.h"
#include "engine/World/Poly.h"
#include "core/Base/ChunkStack.h"
#include "core/Math/Box.h"
#include "core/Math/Matrix.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace scenetest
{
	// A stack of its own, emptied when the test ends.
	struct FSceneStack
	{
		FSceneStack() { Stack.Init(65536); Mark = new FChunkMark(Stack); }
		~FSceneStack() { Mark->Pop(); delete Mark; }
		FChunkStack Stack;
		FChunkMark* Mark;
	};

	inline FPoly Quad(const FVector& A, const FVector& B, const FVector& C, const FVector& D)
	{
		FPoly P;
		P.Init();
		P.Vertices[0] = A;
		P.Vertices[1] = B;
		P.Vertices[2] = C;
		P.Vertices[3] = D;
		P.VertexCount = 4;
		P.CalcNormal();
		P.Base = A;
		return P;
	}

	// The six faces of a box, each normal pointing out of it.
	inline std::vector<FPoly> BoxPolys(const FBox& B)
	{
		const FVector& L = B.Min;
		const FVector& H = B.Max;
		auto V = [&](INT x, INT y, INT z) { return FVector(x ? H.X : L.X, y ? H.Y : L.Y, z ? H.Z : L.Z); };
		std::vector<FPoly> Out = {
			Quad(V(0, 0, 0), V(0, 0, 1), V(0, 1, 1), V(0, 1, 0)), // -X
			Quad(V(1, 0, 0), V(1, 1, 0), V(1, 1, 1), V(1, 0, 1)), // +X
			Quad(V(0, 0, 0), V(1, 0, 0), V(1, 0, 1), V(0, 0, 1)), // -Y
			Quad(V(0, 1, 0), V(0, 1, 1), V(1, 1, 1), V(1, 1, 0)), // +Y
			Quad(V(0, 0, 0), V(0, 1, 0), V(1, 1, 0), V(1, 0, 0)), // -Z
			Quad(V(0, 0, 1), V(1, 0, 1), V(1, 1, 1), V(0, 1, 1)), // +Z
		};
		// Whatever winding the corners gave, each face looks out of the box.
		for (FPoly& P : Out)
			if (((P.Vertices[0] - B.GetCenter()) | P.Normal) < 0.f) P.Reverse();
		return Out;
	}

	// The segment from A to B passes through the open box (slab test).
	inline bool SegmentHitsBox(const FVector& A, const FVector& B, const FBox& Box)
	{
		FLOAT T0 = 0.f, T1 = 1.f;
		for (INT a = 0; a < 3; ++a)
		{
			const FLOAT D = B[a] - A[a];
			if (std::fabs(D) < 1e-9f)
			{
				if (A[a] <= Box.Min[a] || A[a] >= Box.Max[a]) return false;
				continue;
			}
			FLOAT Lo = (Box.Min[a] - A[a]) / D, Hi = (Box.Max[a] - A[a]) / D;
			if (Lo > Hi) std::swap(Lo, Hi);
			T0 = std::max(T0, Lo);
			T1 = std::min(T1, Hi);
			if (T0 >= T1) return false;
		}
		return true;
	}

	// The ray from Eye through P crosses the convex polygon before reaching P.
	inline bool SeenThrough(const FVector& Eye, const FVector& P, const std::vector<FVector>& Polygon)
	{
		const FVector N = ((Polygon[1] - Polygon[0]) ^ (Polygon[2] - Polygon[0])).SafeNormal();
		const FLOAT DE = (Eye - Polygon[0]) | N, DP = (P - Polygon[0]) | N;
		if (!(DE * DP < 0.f)) return false;
		const FVector Hit = Eye + (P - Eye) * (DE / (DE - DP));
		// Inside when on the same side of every edge as the polygon's winding.
		for (size_t i = 0; i < Polygon.size(); ++i)
		{
			const FVector& A = Polygon[i];
			const FVector& B = Polygon[(i + 1) % Polygon.size()];
			if ((((B - A) ^ (Hit - A)) | N) < 0.f) return false;
		}
		return true;
	}

	inline FScenePolygon ScenePolygon(const std::vector<FVector>& Points)
	{
		FScenePolygon P;
		for (const FVector& V : Points) P.AddVertex(V);
		P.Normal = ((Points[1] - Points[0]) ^ (Points[2] - Points[0])).SafeNormal();
		return P;
	}

	// A perspective view down +X from the origin, 90 degrees, square, near 2 and far 32765.
	inline FMatrix ViewDownXMatrix()
	{
		const FLOAT N = 2.f, F = 32765.f;
		const FMatrix Axes(0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
		const FMatrix Projection(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, F / (F - N), 1, 0, 0, -N * F / (F - N), 0);
		return Axes * Projection;
	}

	inline FLOAT Uniform(std::mt19937& Rng, FLOAT Lo, FLOAT Hi)
	{
		return std::uniform_real_distribution<FLOAT>(Lo, Hi)(Rng);
	}
}
