// The first map's pick-able crate: a movable static mesh the player's carry finds by its tag.
#include "MapCarryCrate.h"
#include "MapStaticMeshes.h"

#include "engine/Level/CollisionChannels.h"
#include "engine/Level/Level.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Pawns/EPlayerController.h"

bool appPlaceFirstMapCarryCrate(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	UStaticMesh* Mesh = appBuildCrateMesh(Package, TEXT("CarryCrate"), CarryCrateHalfSize, Error);
	if (!Mesh) return false;
	AStaticMeshActor* Crate = Cast<AStaticMeshActor>(Level->SpawnActor(AStaticMeshActor::StaticClass(), NAME_None, CarryCrateAt, FRotator(0, 0, 0)));
	if (!Crate)
	{
		Error = FString::Printf(TEXT("the carried crate at %g, %g, %g found no room"), CarryCrateAt.X, CarryCrateAt.Y, CarryCrateAt.Z);
		return false;
	}
	// Not static: carried and thrown, it moves.
	Crate->SetStaticMesh(Mesh);
	Crate->SetDrawType(DrawAsStaticMesh);
	Crate->SetCollisionSize(CarryCrateHalfSize, CarryCrateHalfSize, 1);
	Crate->ColType = BlocksEveryChannel;
	appApplyCollisionPreset(Crate->ColType, Crate->ChannelResponse);
	Crate->SetCollision(1);
	Crate->Tag = FName(PickUpActorTag);
	return true;
}
