#include "MapCoop.h"
#include "MapPaths.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/Speech.h"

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
