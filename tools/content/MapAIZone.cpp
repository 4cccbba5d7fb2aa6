// The zone and its gate are markers: they never draw, move or collide. The
// gate's cylinder is where a player counts as passing through it; which side
// of it he then stands on decides whether he is in room B.
#include "MapAIZone.h"

#include "engine/Level/AIZone.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	void MakeMarker(AActor* Actor)
	{
		Actor->ActorFlags3 |= AF3_Hidden;
		Actor->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
	}
}

bool appPlaceFirstMapAIZone(ULevel* Level, FString& Error)
{
	// The zone ticks its own alarm and calm-down, so it is no static actor.
	AEAIZone* Zone = Cast<AEAIZone>(Level->SpawnActor(AEAIZone::StaticClass(), NAME_None, FirstMap::AIGateAt, FRotator(0, 0, 0)));
	if (!Zone)
	{
		Error = TEXT("room B's AI zone found no room");
		return false;
	}
	MakeMarker(Zone);
	Zone->CalmDelay = FirstMap::AIZoneCalmDelay;
	for (AActor* A : Level->Actors)
		if (AEAIPawn* Npc = Cast<AEAIPawn>(A)) Zone->Pawns.AddItem(Npc);
	AEAIVolume* Gate = Cast<AEAIVolume>(Level->SpawnActor(AEAIVolume::StaticClass(), NAME_None, FirstMap::AIGateAt, FRotator(0, 0, 0)));
	if (!Gate)
	{
		Error = TEXT("room B's AI gate found no room");
		return false;
	}
	MakeMarker(Gate);
	Gate->ActorFlags1 |= AF1_Static;
	Gate->SetCollisionSize(FirstMap::AIGateRadius, FirstMap::AIGateHalfHeight, 1);
	Gate->AIZone = Zone;
	return true;
}
