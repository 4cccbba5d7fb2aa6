#include "MapPatterns.h"

#include "ai/Controller/EAIController.h"
#include "ai/Search/ESearchPoint.h"
#include "engine/Level/Level.h"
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

bool appPlaceFirstMapPatterns(ULevel* Level, FString& Error)
{
	if (!appGiveNpcsSoldierPatterns(Level, Error)) return false;
	for (const FVector& Where : FirstMap::SearchPoints())
		if (!Level->SpawnActor(AESearchPoint::StaticClass(), NAME_None, Where, FRotator(0, 0, 0)))
		{
			Error = TEXT("a search point in room B found no room");
			return false;
		}
	return true;
}
