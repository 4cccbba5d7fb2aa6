/*
 * Builds a triangle mesh from engine vertices, moved by the matrix if one is given, and wraps it
 * in a bounding volume tree the caller must release.
 */
#include "physics/World/HkMeshShape.h"

#include "physics/World/HkTransforms.h"

#include "platform/physicskit/KitShape.h"

namespace
{
	constexpr float MeshRadius = 0.01f;
}

KitShape* appHkBuildMeshTree(const TArray<FVector>& Vertices, const TArray<INT>& Indices, const FMatrix* Transform, float FitTolerance)
{
	KitShape* Mesh = KitShape::CreateTriangleMesh(MeshRadius, Vertices.Num(), Indices.Num() / 3);
	for (INT i = 0; i < Vertices.Num(); ++i) Mesh->AddVertex(HkToKit(Transform ? Transform->TransformFVector(Vertices(i)) : Vertices(i)));
	// Indices left over after the last whole triangle are ignored: seven make two triangles.
	for (INT i = 0; i + 2 < Indices.Num(); i += 3) Mesh->AddTriangle(Indices(i), Indices(i + 1), Indices(i + 2));
	KitShape* Tree = KitShape::CreateBvTree(Mesh, FitTolerance);
	// Leaves the mesh owned by the tree alone.
	Mesh->RemoveReference();
	return Tree;
}
