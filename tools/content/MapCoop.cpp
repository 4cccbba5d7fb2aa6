#include "MapCoop.h"
#include "MapDoor.h"
#include "MapPaths.h"
#include "MapStaticMeshes.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/Speech.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/Info.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Session/LevelActorOrder.h"
#include "gameplay/Objects/EBaseDoor.h"

namespace
{
	using namespace FirstMap;

	// The partition's two walls, from the far wall to the doorway and from the doorway to its end, and its door.
	bool PlacePartition(UObject* Package, ULevel* Level, FString& Error)
	{
		const FColor Paint(96, 92, 84);
		const FLOAT Z = RoomBFloor + PartitionHeight * 0.5f;
		const FLOAT FarY = -StepX;
		const FVector FarHalf(PartitionHalfThickness, (DoorwayMinY - FarY) * 0.5f, PartitionHeight * 0.5f);
		const FVector NearHalf(PartitionHalfThickness, (PartitionEndY - DoorwayMaxY) * 0.5f, PartitionHeight * 0.5f);
		if (!appPlaceBlockingBox(Package, Level, TEXT("PartitionFar"), FVector(PartitionX, FarY + FarHalf.Y, Z), FarHalf, Paint, Error)) return false;
		if (!appPlaceBlockingBox(Package, Level, TEXT("PartitionNear"), FVector(PartitionX, DoorwayMaxY + NearHalf.Y, Z), NearHalf, Paint, Error))
			return false;
		// Shut at begin play, it keeps its doorway on the navigation mesh: an NPC opens it on the way.
		return appPlaceRisingDoor(Package, Level, TEXT("PartitionDoor"), PartitionDoorAt, PartitionDoorHalfSize, FColor(120, 70, 48),
			PartitionDoorRise, PartitionDoorMoveTime, Error) != nullptr;
	}
}

bool appMakeFirstMapCoop(ULevel* Level, FString& Error)
{
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (!Info)
	{
		Error = TEXT("the level has no level information to mark as co-operative");
		return false;
	}
	Info->MapFlags |= LIMAP_CoopMap;
	AActor* Start = Level->SpawnActor(APlayerStart::StaticClass(), NAME_None, FirstMap::PartnerStart, FRotator(0, 0, 0));
	if (!Start)
	{
		Error = TEXT("the partner's player start found no room");
		return false;
	}
	Start->ActorFlags1 |= AF1_Static;
	if (!PlacePartition(Level->GetOuter(), Level, Error)) return false;
	// The static walls join the level's tree of static actors, as the level's build sorted them.
	appSortLevelActors(Level, 0);
	Level->BuildStaticActorTree();
	// The partner's start joins the level's navigation points; the paths were built without it.
	appListNavigationPoints(Level);
	return appPlaceCoopMapSpeech(Level, Error);
}

bool appPlaceCoopMapSpeech(ULevel* Level, FString& Error)
{
	TArray<APawn*> Npcs;
	for (AActor* A : Level->Actors)
		if (AEAIController* Mind = Cast<AEAIController>(A); Mind && Mind->Pawn) Npcs.AddItem(Mind->Pawn);
	if (Npcs.Num() == 0)
	{
		Error = TEXT("the co-operative map has no NPC to speak through its speech dispatcher");
		return false;
	}
	AESpeechDispatcher* Speech = Cast<AESpeechDispatcher>(Level->SpawnActor(AESpeechDispatcher::StaticClass(), NAME_None, FirstMap::PartnerStart, FRotator(0, 0, 0)));
	if (!Speech)
	{
		Error = TEXT("the speech dispatcher found no room");
		return false;
	}
	// One group: while one of the map's NPCs talks to a player, the others keep quiet.
	// It holds no lines until the map has conversations of its own to list.
	Speech->DispatcherFlags |= 1u;
	for (INT i = 0; i < Npcs.Num(); ++i) Speech->Speakers.AddItem(Npcs(i));
	return true;
}
