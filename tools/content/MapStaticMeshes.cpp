// Crates are the first map's static meshes. One mesh serves every crate; the
// actors differ only in placement. Their collision comes from the mesh's own
// triangles, so a pawn meets the cube's faces rather than a cylinder.
#include "MapStaticMeshes.h"
#include "MapLayout.h"

#include "engine/Level/Level.h"
#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/CollisionChannels.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/MaterialClasses.h"
#include "core/Object/UnObject.h"

#include <utility>

namespace
{
	// The drawing kind of an actor drawn with its static mesh.
	constexpr BYTE DrawAsStaticMesh = 8;
	// The collision preset that answers every channel with the actor's primitive.
	constexpr BYTE BlocksEveryChannel = 4;

	void AddQuad(TArray<FStaticMeshTriangle>& Tris, const FVector Corners[4], const FVector& Outward, UMaterial* Material)
	{
		static const FLOAT UV[4][2] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
		static const INT Split[2][3] = {{0, 1, 2}, {0, 2, 3}};
		for (const auto& Corner : Split)
		{
			INT Order[3] = {Corner[0], Corner[1], Corner[2]};
			const FVector Normal = (Corners[Order[1]] - Corners[Order[0]]) ^ (Corners[Order[2]] - Corners[Order[0]]);
			if ((Normal | Outward) < 0.f) std::swap(Order[1], Order[2]);
			FStaticMeshTriangle& T = Tris(Tris.Add());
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

UStaticMesh* appBuildCrateMesh(UObject* Outer, const TCHAR* Name, FLOAT HalfSize, FString& Error)
{
	if (!(HalfSize > 0.f))
	{
		Error = TEXT("a crate needs a size above 0");
		return nullptr;
	}
	UConstantColor* Paint = ConstructObject<UConstantColor>(UConstantColor::StaticClass(), Outer,
		FName(*(FString(Name) + TEXT("Paint"))));
	UStaticMesh* Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Outer, FName(Name));
	if (!Paint || !Mesh)
	{
		Error = TEXT("the crate mesh could not be made");
		return nullptr;
	}
	Paint->Color = FColor(140, 100, 60);

	const FLOAT S = HalfSize;
	TArray<FStaticMeshTriangle> Tris;
	// Each face: the axis it faces along and the sign of its side.
	for (INT Axis = 0; Axis < 3; ++Axis)
	{
		for (const FLOAT Side : {-1.f, 1.f})
		{
			const INT U = (Axis + 1) % 3, V = (Axis + 2) % 3;
			FVector Corners[4];
			static const FLOAT Walk[4][2] = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
			for (INT c = 0; c < 4; ++c)
			{
				FLOAT P[3];
				P[Axis] = Side * S;
				P[U] = Walk[c][0] * S;
				P[V] = Walk[c][1] * S;
				Corners[c] = FVector(P[0], P[1], P[2]);
			}
			FLOAT N[3] = {0.f, 0.f, 0.f};
			N[Axis] = Side;
			AddQuad(Tris, Corners, FVector(N[0], N[1], N[2]), Paint);
		}
	}
	Mesh->Rebuild(Tris);
	if (Mesh->GetCollisionTriangleCount() != Tris.Num() || Mesh->CollisionNodes.Num() == 0 || !Mesh->ValidateData())
	{
		Error = TEXT("the crate mesh's collision data did not build");
		return nullptr;
	}
	return Mesh;
}

bool appPlaceFirstMapCrates(UObject* Package, ULevel* Level, FString& Error)
{
	UStaticMesh* Mesh = appBuildCrateMesh(Package, TEXT("Crate"), FirstMap::CrateHalfSize, Error);
	if (!Mesh) return false;
	for (const FirstMap::FCrate& Placed : FirstMap::Crates())
	{
		AActor* Crate = Level->SpawnActor(AActor::StaticClass(), NAME_None, Placed.Centre, FRotator(0, Placed.Yaw, 0));
		if (!Crate)
		{
			Error = FString::Printf(TEXT("a crate at %g, %g, %g found no room"), Placed.Centre.X, Placed.Centre.Y, Placed.Centre.Z);
			return false;
		}
		Crate->ActorFlags1 |= AF1_Static;
		Crate->StaticMesh = Mesh;
		Crate->SetDrawType(DrawAsStaticMesh);
		Crate->ColType = BlocksEveryChannel;
		appApplyCollisionPreset(Crate->ColType, Crate->ChannelResponse);
		Crate->SetCollision(1);
	}
	return true;
}
