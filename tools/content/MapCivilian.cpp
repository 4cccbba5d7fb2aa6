#include "MapCivilian.h"

#include "MapNpcs.h"

#include "ai/Controller/EAIController.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"
#include "patterns/Civilian/BaseCivilian.h"

bool appPlaceFirstMapCivilian(ULevel* Level, FString& Error)
{
	AEAIController* Mind = appPlaceGuard(Level, FirstMap::CivilianStart, FirstMap::CivilianYaw, NAME_None, nullptr, 0, Error);
	AEAIPawn* Npc = Mind ? Cast<AEAIPawn>(Mind->Pawn) : nullptr;
	if (!Npc) return false;
	// A bystander walks no round: he waits where he stands until something frightens him.
	Npc->InitialGoalType = 0;
	Npc->InitialGoalTag = NAME_None;
	// The map stores who owns the pattern; the pattern ties the controller back when the level plays.
	AActor* Pattern = Level->SpawnActor(ABaseCivilian::StaticClass(), NAME_None, Mind->Location, FRotator(0, 0, 0));
	if (!Pattern)
	{
		Error = TEXT("the civilian's pattern found no room");
		return false;
	}
	Pattern->SetOwner(Mind);
	return true;
}
