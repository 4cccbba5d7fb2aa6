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

UStaticMesh* appBuildBoxMesh(UObject* Outer, const TCHAR* Name, const FVector& HalfSize, FColor Color, FString& Error)
{
	UConstantColor* Paint = ConstructObject<UConstantColor>(UConstantColor::StaticClass(), Outer,
		FName(*(FString(Name) + TEXT("Paint"))), OF_Public);
	if (!Paint)
	{
		Error = FString::Printf(TEXT("the %s mesh's paint could not be made"), Name);
		return nullptr;
	}
	Paint->Color = Color;
	return appBuildBoxMeshOf(Outer, Name, HalfSize, Paint, Error);
}

UStaticMesh* appBuildBoxMeshOf(UObject* Outer, const TCHAR* Name, const FVector& HalfSize, UMaterial* Material, FString& Error)
{
	if (!(HalfSize.X > 0.f) || !(HalfSize.Y > 0.f) || !(HalfSize.Z > 0.f))
	{
		Error = FString::Printf(TEXT("the %s mesh needs a size above 0"), Name);
		return nullptr;
	}
	// Public: a class's default in the game's package draws with it, so a
	// saved level's actors refer to it from their own package.
	UStaticMesh* Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Outer, FName(Name), OF_Public);
	if (!Mesh || !Material)
	{
		Error = FString::Printf(TEXT("the %s mesh could not be made"), Name);
		return nullptr;
	}

	TArray<FStaticMeshTriangle> Tris;
	UMaterial* Faces[] = {Material};
	// A unit cube stretched to the half size.
	appAddStaticMeshBox(Tris, 1.f, Faces, 1);
	for (INT t = 0; t < Tris.Num(); ++t)
		for (FVector& V : Tris(t).Vertices) V = FVector(V.X * HalfSize.X, V.Y * HalfSize.Y, V.Z * HalfSize.Z);
	Mesh->Rebuild(Tris);
	if (Mesh->GetCollisionTriangleCount() != Tris.Num() || Mesh->CollisionNodes.Num() == 0 || !Mesh->ValidateData())
	{
		Error = FString::Printf(TEXT("the %s mesh's collision data did not build"), Name);
		return nullptr;
	}
	return Mesh;
}

UStaticMesh* appBuildCrateMesh(UObject* Outer, const TCHAR* Name, FLOAT HalfSize, FString& Error)
{
	return appBuildBoxMesh(Outer, Name, FVector(HalfSize, HalfSize, HalfSize), FColor(140, 100, 60), Error);
}

AStaticMeshActor* appPlaceBlockingBox(UObject* Package, ULevel* Level, const TCHAR* Name, const FVector& At, const FVector& HalfSize,
	FColor Color, FString& Error)
{
	UStaticMesh* Mesh = appBuildBoxMesh(Package, Name, HalfSize, Color, Error);
	if (!Mesh) return nullptr;
	AStaticMeshActor* Box = Cast<AStaticMeshActor>(Level->SpawnActor(AStaticMeshActor::StaticClass(), NAME_None, At, FRotator(0, 0, 0)));
	if (!Box)
	{
		Error = FString::Printf(TEXT("the %s at %g, %g, %g found no room"), Name, At.X, At.Y, At.Z);
		return nullptr;
	}
	Box->ActorFlags1 |= AF1_Static;
	Box->SetStaticMesh(Mesh);
	Box->SetDrawType(DrawAsStaticMesh);
	Box->ColType = BlocksEveryChannel;
	appApplyCollisionPreset(Box->ColType, Box->ChannelResponse);
	Box->SetCollision(1);
	return Box;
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
