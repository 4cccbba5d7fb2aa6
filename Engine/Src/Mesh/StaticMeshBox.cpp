/*
 * Appends the twelve triangles of an origin-centred cube to Out, keeping what it already holds.
 * For a positive HalfSize, (V1 - V0) x (V2 - V0) points out of the cube.
 */
#include "engine/Mesh/StaticMeshBox.h"

#include <utility>

void appAddStaticMeshBox(TArray<FStaticMeshTriangle>& Out, FLOAT HalfSize, UMaterial* const* Materials, INT Count)
{
	static const FLOAT Walk[4][2] = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
	static const FLOAT UV[4][2] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
	static const INT Split[2][3] = {{0, 1, 2}, {0, 2, 3}};
	INT Face = 0;
	for (INT Axis = 0; Axis < 3; ++Axis)
	{
		for (const FLOAT Side : {-1.f, 1.f})
		{
			const INT U = (Axis + 1) % 3, V = (Axis + 2) % 3;
			FVector Corners[4];
			for (INT c = 0; c < 4; ++c)
			{
				FLOAT P[3];
				P[Axis] = Side * HalfSize;
				P[U] = Walk[c][0] * HalfSize;
				P[V] = Walk[c][1] * HalfSize;
				Corners[c] = FVector(P[0], P[1], P[2]);
			}
			FLOAT N[3] = {0.f, 0.f, 0.f};
			N[Axis] = Side;
			const FVector Outward(N[0], N[1], N[2]);
			// With Count 2 the negative sides take material 0 and the positive ones material 1; a
			// null list or a Count of zero gives null.
			UMaterial* Material = Materials && Count > 0 ? Materials[Face % Count] : nullptr;
			++Face;
			for (const auto& Corner : Split)
			{
				INT Order[3] = {Corner[0], Corner[1], Corner[2]};
				const FVector Normal = (Corners[Order[1]] - Corners[Order[0]]) ^ (Corners[Order[2]] - Corners[Order[0]]);
				// Walk turns counter-clockwise about +Axis, so triangles on the negative side
				// start out facing inward and are reversed here.
				if ((Normal | Outward) < 0.f) std::swap(Order[1], Order[2]);
				FStaticMeshTriangle& T = Out(Out.Add());
				for (INT v = 0; v < 3; ++v)
				{
					T.Vertices[v] = Corners[Order[v]];
					T.UVs[v][0] = UV[Order[v]][0];
					T.UVs[v][1] = UV[Order[v]][1];
				}
				T.Material = Material;
			}
		}
	}
}
