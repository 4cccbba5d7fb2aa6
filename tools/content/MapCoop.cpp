#include "MapCoop.h"
#include "MapPaths.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/Info.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/NavigationPoint.h"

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
	// The partner's start joins the level's navigation points; the paths were built without it.
	appListNavigationPoints(Level);
	return true;
}
