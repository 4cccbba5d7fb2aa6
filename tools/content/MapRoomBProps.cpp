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
}

bool appPlaceFirstMapRoomBProps(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	AStaticMeshActor* Ladder = appPlaceBlockingBox(Package, Level, TEXT("Ladder"), LadderAt,
		FVector(LadderHalfDepth, LadderHalfWidth, LadderHalfHeight), FColor(120, 90, 50), Error);
	if (!Ladder) return false;
	Ladder->ActorFlags3 |= AF3_CrawlableSurface;
	AStaticMeshActor* Panel = appPlaceBlockingBox(Package, Level, TEXT("Panel"), PanelAt, FVector(PanelHalfDepth, PanelHalfWidth, PanelHalfHeight),
		FColor(170, 130, 80), Error);
	if (!Panel) return false;
	Panel->PenetrationKind = PanelPenetrationKind;
	Panel->ChannelResponse[ShotChannel] = ShotsPassThroughStaticMesh;
	return true;
}
