/*
 * Builds plane volumes for visibility tests from two sources: a single polygon seen from an eye,
 * and a closed hull that hides what lies behind it. Both builders place their volume on the
 * caller's FChunkStack and return null when they cannot make one. A hull is prepared beforehand:
 * BuildFromPolys turns polygons into faces and pairs neighbouring faces into edges, and
 * IsConsistent checks the indices those edges hold. appBuildAntiPortalVolume then combines the
 * hull with the eye and a transform to find the outline for one view.
 */
#include "engine/Scene/VisibilityVolumes.h"

#include "engine/Scene/Frustum.h"
#include "engine/World/Poly.h"
#include "core/Base/ChunkStack.h"

#include <algorithm>
#include <new>

namespace
{
	FPlaneVolume* NewVolume(FChunkStack& Stack)
	{
		// The volume lives in the stack's memory: it must not be deleted, and its pointer is good
		// only as long as those bytes are.
		void* Memory = Stack.PushBytes(sizeof(FPlaneVolume));
		return Memory ? new (Memory) FPlaneVolume : nullptr;
	}

	// Planes of the polygon volume: the polygon's own and the edges', one short of the volume's cap.
	constexpr INT PolygonVolumePlanes = FPlaneVolume::MAX_PLANES - 1;

	UBOOL FailWith(FString* Why, const FString& Text)
	{
		if (Why) *Why = Text;
		return 0;
	}
}

FPlaneVolume* appBuildPolygonVolume(FChunkStack& Stack, const FScenePolygon& Polygon, const FVolumeEye& Eye)
{
	const INT N = Polygon.NumVertices;
	if (N < 3) return nullptr;
	FPlaneVolume* Volume = NewVolume(Stack);
	if (!Volume) return nullptr;
	Volume->AddPlane(FPlane(Polygon.Normal, Polygon.Normal | Polygon.Vertices[0]));
	for (INT i = 1; i <= N && Volume->NumPlanes < PolygonVolumePlanes; ++i)
	{
		const FVector& Prev = Polygon.Vertices[i - 1];
		// The wrap closes the polygon: with N = 4 the edges are 0-1, 1-2, 2-3 and 3-0.
		const FVector& Cur = Polygon.Vertices[i % N];
		if (Eye.Orthographic)
		{
			// Parallel rays share no eye point, so a third point is made by stepping back from
			// Prev against the view direction, by the edge's own length.
			const FLOAT D = (Cur - Prev).Size();
			Volume->AddPlane(FPlane(Prev - Eye.Direction * D, Prev, Cur));
		}
		else
		{
			// Edges shorter than one unit get no plane: two nearly equal points and the eye give
			// no dependable normal.
			if ((Cur - Prev).SizeSquared() < 1.f) continue;
			Volume->AddPlane(FPlane(Eye.Origin, Prev, Cur));
		}
	}
	return Volume;
}

UBOOL FOccluderHull::BuildFromPolys(const FPoly* Polys, INT Count, FString* Why)
{
	Faces.clear();
	Edges.clear();
	if (!Polys || Count < 4) return FailWith(Why, TEXT("a hull needs at least four faces"));
	for (INT f = 0; f < Count; ++f)
	{
		const FPoly& P = Polys[f];
		if (P.VertexCount < 3 || P.VertexCount > FPOLY_MAX_VERTICES)
			return FailWith(Why, FString::Printf(TEXT("face %i has %i vertices"), f, P.VertexCount));
		FFace Face;
		Face.Vertices.assign(P.Vertices, P.Vertices + P.VertexCount);
		// The cross products of the fan around vertex 0 add up to a vector that shows the winding:
		// (0,0,0), (1,0,0), (1,1,0) gives (0,0,1).
		FVector Sum(0.f, 0.f, 0.f);
		for (size_t i = 2; i < Face.Vertices.size(); ++i)
			Sum += (Face.Vertices[i - 1] - Face.Vertices[0]) ^ (Face.Vertices[i] - Face.Vertices[0]);
		const FVector Normal = P.Normal.SafeNormal();
		if (Normal.IsZero()) return FailWith(Why, FString::Printf(TEXT("face %i has no normal"), f));
		// Edge matching below needs neighbours to run their shared edge in opposite directions, so
		// each winding is made to agree with its normal.
		if ((Sum | Normal) < 0.f) std::reverse(Face.Vertices.begin(), Face.Vertices.end());
		Face.Plane = FPlane(Normal, Normal | Face.Vertices[0]);
		Faces.push_back(Face);
	}
	// Each edge runs one way in one face and the other way in its neighbour.
	size_t FaceEdges = 0;
	// Each shared edge is counted here once per face: a cube has 6 * 4 = 24 sides and must yield
	// 12 edges.
	for (const FFace& Face : Faces) FaceEdges += Face.Vertices.size();
	for (INT f = 0; f < static_cast<INT>(Faces.size()); ++f)
	{
		const std::vector<FVector>& A = Faces[f].Vertices;
		for (INT i = 0; i < static_cast<INT>(A.size()); ++i)
		{
			const INT iEnd = (i + 1) % static_cast<INT>(A.size());
			INT Found = 0;
			// Only later faces are searched, so a pair is recorded once, from its lower-numbered
			// face.
			for (INT g = f + 1; g < static_cast<INT>(Faces.size()) && !Found; ++g)
			{
				const std::vector<FVector>& B = Faces[g].Vertices;
				for (INT j = 0; j < static_cast<INT>(B.size()); ++j)
				{
					const INT jEnd = (j + 1) % static_cast<INT>(B.size());
					if (FPointsAreSame(A[i], B[jEnd]) && FPointsAreSame(A[iEnd], B[j]))
					{
						FEdge Edge;
						Edge.Faces[0] = f;
						Edge.Faces[1] = g;
						// The two indices name opposite ends of the edge, each in its own face's
						// vertex list.
						Edge.Vertices[0] = iEnd;
						Edge.Vertices[1] = jEnd;
						Edges.push_back(Edge);
						Found = 1;
						break;
					}
				}
			}
		}
	}
	// An edge without its neighbour leaves the hull open: its silhouette would hide what it does not cover.
	if (Edges.size() * 2 != FaceEdges)
	{
		Edges.clear();
		return FailWith(Why, TEXT("the faces do not close a hull"));
	}
	return IsConsistent(Why);
}

UBOOL FOccluderHull::IsConsistent(FString* Why) const
{
	const INT NumFaces = static_cast<INT>(Faces.size());
	for (size_t e = 0; e < Edges.size(); ++e)
		for (INT s = 0; s < 2; ++s)
		{
			const INT F = Edges[e].Faces[s];
			if (F < 0 || F >= NumFaces)
				return FailWith(Why, FString::Printf(TEXT("edge %i names face %i of %i"), static_cast<INT>(e), F, NumFaces));
			const INT V = Edges[e].Vertices[s];
			if (V < 0 || V >= static_cast<INT>(Faces[F].Vertices.size()))
				return FailWith(Why, FString::Printf(TEXT("edge %i names vertex %i of face %i"), static_cast<INT>(e), V, F));
		}
	return 1;
}

FPlaneVolume* appBuildAntiPortalVolume(FChunkStack& Stack, const FVector& Eye, const FOccluderHull& Hull, const FMatrix& LocalToWorld)
{
	if (!Hull.IsConsistent()) return nullptr;
	FPlaneVolume* Volume = NewVolume(Stack);
	if (!Volume) return nullptr;
	std::vector<FLOAT> EyeDistance(Hull.Faces.size());
	for (size_t f = 0; f < Hull.Faces.size() && Volume->NumPlanes < FPlaneVolume::MAX_PLANES; ++f)
	{
		const FPlane World = appTransformPlaneByMatrix(Hull.Faces[f].Plane, LocalToWorld);
		EyeDistance[f] = World.PlaneDot(Eye);
		if (EyeDistance[f] > 0.f) Volume->AddPlane(World);
	}
	for (const FOccluderHull::FEdge& Edge : Hull.Edges)
	{
		if (Volume->NumPlanes >= FPlaneVolume::MAX_PLANES) break;
		const FLOAT D0 = EyeDistance[Edge.Faces[0]], D1 = EyeDistance[Edge.Faces[1]];
		// Opposite signs mean that one face looks at the eye and the other away: 3 and -2 give an
		// outline edge, 3 and 4 do not.
		if (!(D0 * D1 < 0.f)) continue;
		// K is the face that looks at the eye. First and Second then follow that face's winding
		// whichever side it is stored on, which keeps the side planes turned the same way.
		const INT K = D1 > 0.f ? 1 : 0;
		const FVector First = LocalToWorld.TransformFVector(Hull.Faces[Edge.Faces[1 - K]].Vertices[Edge.Vertices[1 - K]]);
		const FVector Second = LocalToWorld.TransformFVector(Hull.Faces[Edge.Faces[K]].Vertices[Edge.Vertices[K]]);
		Volume->AddPlane(FPlane(Eye, First, Second));
	}
	return Volume;
}
