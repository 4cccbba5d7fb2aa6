/*
 * Gathers into OutList, each once, the level's actors whose Tag equals this actor's Event.
 */
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"

void AActor::CollectEventTargets(TArray<AActor*>& OutList)
{
	if (Event == NAME_None || !Level) return;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AActor* Other = Level->Actors(i);
		if (Other && Other->Tag == Event) OutList.AddUniqueItem(Other);
	}
}
