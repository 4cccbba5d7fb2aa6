// What the build does to the owner's static mesh: its bounds follow the
// triangles, its collision vertices are the triangles' corners in the
// owner's frame, and its drawn lines lose the outline edges.
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavWorld.h"

#include "core/Base/Strings.h"
#include "core/Math/Box.h"
#include "core/Math/Matrix.h"
#include "core/Math/Plane.h"
#include "engine/Level/Actor.h"
#include "engine/Mesh/StaticMesh.h"

#include <map>
#include <tuple>

namespace
{
	UStaticMesh* OwnerStaticMesh(AActor* Owner) { return Owner ? Owner->StaticMesh : nullptr; }

	UBOOL IsOutlinePair(const TArray<INT>& Pairs, INT A, INT B)
	{
		for (INT e = 0; e + 1 < Pairs.Num(); e += 2)
			if ((Pairs(e) == A && Pairs(e + 1) == B) || (Pairs(e) == B && Pairs(e + 1) == A)) return 1;
		return 0;
	}
}

FVector UENavMesh::OwnerLocalVertex(INT Index) const
{
	const UStaticMesh* Mesh = OwnerStaticMesh(Owner);
	if (Mesh && Index >= 0 && Index < Mesh->VertexStream.Vertices.Num()) return Mesh->VertexStream.Vertices(Index).Position;
	return Vertices(Index);
}

void UENavMesh::BuildOwnerCollision()
{
	UStaticMesh* Mesh = OwnerStaticMesh(Owner);
	if (!Mesh) return;
	const FMatrix LocalToWorld = UStaticMesh::OwnerMatrix(Owner);
	const FMatrix WorldToLocal = LocalToWorld.Inverse();

	FBox Bounds;
	for (INT t = 0; t < Triangles.Num(); ++t)
		for (INT V : Triangles(t).V) Bounds += Vertices(V);
	Mesh->BoundingBox = Bounds.TransformBy(WorldToLocal);
	const FVector Corners[2] = {Mesh->BoundingBox.Min, Mesh->BoundingBox.Max};
	Mesh->BoundingSphere = FSphere(Corners, 2);

	Mesh->CollisionTriangleData.Empty();
	Mesh->CollisionNodes.Empty();
	Mesh->LegacyCollisionTriangles.Empty();
	Mesh->CollisionVertices.Empty();
	Mesh->CollisionMaterials.Empty();

	const FString Name = UObject::ClassAndPathOf(Mesh);
	const INT N = Triangles.Num();
	// Equal vectors share one collision vertex; the lookup keeps that linear.
	std::map<std::tuple<FLOAT, FLOAT, FLOAT>, INT> Known;
	TArray<FStaticMeshCollisionTriangle> Collision;
	for (INT i = 0; i < N; ++i)
	{
		if (World) World->Progress(FString::Printf(TEXT("(%s) Building collision triangles..."), *Name), i, N);
		FStaticMeshCollisionTriangle C;
		for (INT k = 0; k < 3; ++k)
		{
			const FVector Local = WorldToLocal.TransformFVector(Vertices(Triangles(i).V[k]));
			const auto Key = std::make_tuple(Local.X, Local.Y, Local.Z);
			auto It = Known.find(Key);
			if (It == Known.end()) It = Known.emplace(Key, Mesh->CollisionVertices.AddItem(Local)).first;
			C.Vertex[k] = static_cast<_WORD>(It->second);
		}
		INT Slot = Mesh->CollisionMaterials.FindItemIndex(nullptr);
		if (Slot == INDEX_NONE) Slot = Mesh->CollisionMaterials.AddItem(nullptr);
		C.Material = Slot;
		Collision.AddItem(C);
	}
	// The octree step takes the triangles and builds nothing from them, so
	// the packed collision data stays empty.
	if (World) World->Progress(FString::Printf(TEXT("(%s) Building collision octree..."), *Name), 0, 1);
	Collision.Empty();
}

void UENavMesh::DropOwnerOutlineLines()
{
	UStaticMesh* Mesh = OwnerStaticMesh(Owner);
	if (!Mesh) return;
	TArray<_WORD>& Lines = Mesh->LineIndexBuffer.Indices;
	for (INT i = 0; i + 1 < Lines.Num();)
	{
		if (IsOutlinePair(BorderEdgesCopy, Lines(i), Lines(i + 1))) Lines.Remove(i, 2);
		else i += 2;
	}
	Mesh->LineCount = Lines.Num() / 2;
}
