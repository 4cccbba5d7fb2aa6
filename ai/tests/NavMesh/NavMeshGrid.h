// Navigation meshes made by hand for the tests and the benchmarks: single
// triangles and grid floors of 100-unit squares.
#pragma once

#include "ai/NavMesh/NavMesh.h"

namespace navtest
{
	inline FNavTriangle MakeTriangle(const UENavMesh& Mesh, INT A, INT B, INT C, INT NA, INT NB, INT NC)
	{
		FNavTriangle T;
		T.V[0] = A; T.V[1] = B; T.V[2] = C;
		T.N[0] = NA; T.N[1] = NB; T.N[2] = NC;
		T.Centroid = (Mesh.Vertices(A) + Mesh.Vertices(B) + Mesh.Vertices(C)) * (1.f / 3.f);
		return T;
	}

	// A floor of GX x GY squares of 100 units, each cut along its rising
	// diagonal: square (i, j) holds the lower triangle 2s and the upper 2s + 1,
	// s = j * GX + i.
	inline void FillGrid(UENavMesh& Mesh, INT GX, INT GY)
	{
		for (INT y = 0; y <= GY; ++y)
			for (INT x = 0; x <= GX; ++x)
				Mesh.Vertices.AddItem(FVector(100.f * x, 100.f * y, 0.f));
		auto Vertex = [&](INT x, INT y) { return y * (GX + 1) + x; };
		auto Lower = [&](INT i, INT j) { return 2 * (j * GX + i); };
		auto Upper = [&](INT i, INT j) { return 2 * (j * GX + i) + 1; };
		for (INT j = 0; j < GY; ++j)
			for (INT i = 0; i < GX; ++i)
			{
				const INT A = Vertex(i, j), B = Vertex(i + 1, j), C = Vertex(i + 1, j + 1), D = Vertex(i, j + 1);
				Mesh.Triangles.AddItem(MakeTriangle(Mesh, A, B, C, j > 0 ? Upper(i, j - 1) : -1, i + 1 < GX ? Upper(i + 1, j) : -1, Upper(i, j)));
				Mesh.Triangles.AddItem(MakeTriangle(Mesh, A, C, D, Lower(i, j), j + 1 < GY ? Lower(i, j + 1) : -1, i > 0 ? Lower(i - 1, j) : -1));
			}
		Mesh.TableSize = UENavMesh::TableBytesFor(Mesh.Triangles.Num());
	}
}
