// Crates are the first map's static meshes. One mesh serves every crate; the
// actors differ only in placement. Their collision comes from the mesh's own
// triangles, so a pawn meets the cube's faces rather than a cylinder.
#include "MapStaticMeshes.h"
#include "MapLayout.h"

#include "engine/Level/Level.h"
#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Level/CollisionChannels.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Mesh/StaticMeshBox.h"
#include "engine/Render/MaterialClasses.h"
#include "core/Object/UnObject.h"

namespace
{
	// The drawing kind of an actor drawn with its static mesh.
	constexpr BYTE DrawAsStaticMesh = 8;
	// The collision preset that answers every channel with the actor's primitive.
	constexpr BYTE BlocksEveryChannel = 4;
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

	TArray<FStaticMeshTriangle> Tris;
	UMaterial* Faces[] = {Paint};
	appAddStaticMeshBox(Tris, HalfSize, Faces, 1);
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
		// Placed crates never move: static mesh actors, each with its own instance data.
		AStaticMeshActor* Crate = Cast<AStaticMeshActor>(
			Level->SpawnActor(AStaticMeshActor::StaticClass(), NAME_None, Placed.Centre, FRotator(0, Placed.Yaw, 0)));
		if (!Crate)
		{
			Error = FString::Printf(TEXT("a crate at %g, %g, %g found no room"), Placed.Centre.X, Placed.Centre.Y, Placed.Centre.Z);
			return false;
		}
		Crate->ActorFlags1 |= AF1_Static;
		Crate->SetStaticMesh(Mesh);
		Crate->SetDrawType(DrawAsStaticMesh);
		Crate->ColType = BlocksEveryChannel;
		appApplyCollisionPreset(Crate->ColType, Crate->ChannelResponse);
		Crate->SetCollision(1);
	}
	return true;
}
