#include "MapPatterns.h"

#include "ai/Controller/EAIController.h"
#include "ai/Search/ESearchPoint.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"
#include "patterns/Soldier/BaseSoldier.h"

bool appGiveNpcsSoldierPatterns(ULevel* Level, FString& Error)
{
	TArray<AEAIController*> Minds;
	for (AActor* A : Level->Actors)
		if (A && A->IsA(AEAIController::StaticClass())) Minds.AddItem(static_cast<AEAIController*>(A));
	for (AEAIController* Mind : Minds)
	{
		// The map stores who owns the pattern; the pattern ties the controller back when the level plays.
		AActor* Pattern = Level->SpawnActor(ABaseSoldier::StaticClass(), NAME_None, Mind->Location, FRotator(0, 0, 0));
		if (!Pattern)
		{
			Error = TEXT("the NPC's soldier pattern found no room");
			return false;
		}
		Pattern->SetOwner(Mind);
	}
	return true;
}

bool appFormRoomBSquad(ULevel* Level, FString& Error)
{
	// Placed after the guards' own patterns: the group is no pattern of any one of them.
	AEPattern* Squad = Cast<AEPattern>(Level->SpawnActor(AEPattern::StaticClass(), NAME_None, FirstMap::RoomBSquadAt, FRotator(0, 0, 0)));
	if (!Squad)
	{
		Error = TEXT("room B's squad found no room");
		return false;
	}
	Squad->ActorFlags3 |= AF3_Hidden;
	INT Members = 0;
	for (AActor* A : Level->Actors)
	{
		AEAIPawn* Guard = Cast<AEAIPawn>(A);
		if (!Guard || Guard->Location.X <= FirstMap::LedgeX) continue;
		// The body keeps the group it starts in; its pattern joins it when play begins.
		Guard->StartGroup = Squad;
		Guard->StartTeam = 0;
		++Members;
	}
	if (Members < 2)
	{
		Error = TEXT("room B's squad has fewer than two guards");
		return false;
	}
	return true;
}

bool appPlaceFirstMapPatterns(ULevel* Level, FString& Error)
{
	if (!appGiveNpcsSoldierPatterns(Level, Error) || !appFormRoomBSquad(Level, Error)) return false;
	for (const FVector& Where : FirstMap::SearchPoints())
		if (!Level->SpawnActor(AESearchPoint::StaticClass(), NAME_None, Where, FRotator(0, 0, 0)))
		{
			Error = TEXT("a search point in room B found no room");
			return false;
		}
	return true;
}
