// Room B's ladder and panel: static mesh actors, one crawlable, one that shots pass.
#include "MapRoomBProps.h"
#include "MapStaticMeshes.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/CollisionChannels.h"
#include "engine/Level/Level.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"

namespace
{
	// The shot channel answered with the actor's static mesh, which the exit search then traces.
	constexpr BYTE ShotsPassThroughStaticMesh = 4;
	constexpr INT ShotChannel = 3;

	AStaticMeshActor* PlaceBoard(UObject* Package, ULevel* Level, const TCHAR* Name, const FVector& At, const FVector& HalfSize,
		FColor Color, FString& Error)
	{
		UStaticMesh* Mesh = appBuildBoxMesh(Package, Name, HalfSize, Color, Error);
		if (!Mesh) return nullptr;
		AStaticMeshActor* Board = Cast<AStaticMeshActor>(Level->SpawnActor(AStaticMeshActor::StaticClass(), NAME_None, At, FRotator(0, 0, 0)));
		if (!Board)
		{
			Error = FString::Printf(TEXT("the %s at %g, %g, %g found no room"), Name, At.X, At.Y, At.Z);
			return nullptr;
		}
		Board->ActorFlags1 |= AF1_Static;
		Board->SetStaticMesh(Mesh);
		Board->SetDrawType(DrawAsStaticMesh);
		Board->ColType = BlocksEveryChannel;
		appApplyCollisionPreset(Board->ColType, Board->ChannelResponse);
		Board->SetCollision(1);
		return Board;
	}
}

bool appPlaceFirstMapRoomBProps(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	AStaticMeshActor* Ladder = PlaceBoard(Package, Level, TEXT("Ladder"), LadderAt,
		FVector(LadderHalfDepth, LadderHalfWidth, LadderHalfHeight), FColor(120, 90, 50), Error);
	if (!Ladder) return false;
	Ladder->ActorFlags3 |= AF3_CrawlableSurface;
	AStaticMeshActor* Panel = PlaceBoard(Package, Level, TEXT("Panel"), PanelAt, FVector(PanelHalfDepth, PanelHalfWidth, PanelHalfHeight),
		FColor(170, 130, 80), Error);
	if (!Panel) return false;
	Panel->PenetrationKind = PanelPenetrationKind;
	Panel->ChannelResponse[ShotChannel] = ShotsPassThroughStaticMesh;
	return true;
}
