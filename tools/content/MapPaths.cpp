#include "MapPaths.h"
#include "MapNpcs.h"

#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/ReachPath.h"

#include <vector>

namespace
{
	// The patrol's stops stand at a pawn's centre height; the scout is 88 high
	// and drops from a node by the node's height onto the floor.
	constexpr FLOAT PAWN_CENTRE_HEIGHT = 84.f;
	constexpr FLOAT SCOUT_HEIGHT = 88.f;
	constexpr FLOAT NODE_HEIGHT = 40.f;
}

INT appListNavigationPoints(ULevel* Level)
{
	ALevelInfo* Info = Level->GetLevelInfo();
	ANavigationPoint** Link = &Info->FirstNavPoint;
	INT Count = 0;
	for (AActor* A : Level->Actors)
		if (A && A->IsA(ANavigationPoint::StaticClass()) && !A->IsPendingDestroy())
		{
			*Link = static_cast<ANavigationPoint*>(A);
			Link = &(*Link)->NextNavPoint;
			++Count;
		}
	*Link = nullptr;
	return Count;
}

bool appBuildFirstMapPaths(ULevel* Level, FString& Error)
{
	ALevelInfo* Info = Level->GetLevelInfo();
	for (const FirstMap::FPatrolStop& Stop : FirstMap::PatrolStops)
	{
		const FVector At(Stop.Location.X, Stop.Location.Y, Stop.Location.Z - PAWN_CENTRE_HEIGHT + SCOUT_HEIGHT + 2.f);
		AActor* Node = Level->SpawnActor(APathNode::StaticClass(), NAME_None, At, FRotator(0, 0, 0));
		if (!Node)
		{
			Error = TEXT("a path node of room B found no room");
			return false;
		}
		// Navigation points never move: static, so they sort before the dynamic actors.
		Node->ActorFlags1 |= AF1_Static;
		Node->CollisionHeight = NODE_HEIGHT;
	}
	appListNavigationPoints(Level);
	std::vector<ANavigationPoint*> Points;
	for (ANavigationPoint* N = Info->FirstNavPoint; N; N = N->NextNavPoint) Points.push_back(N);

	// The scout walks every pair; it leaves the level when the specs are made.
	APawn* Scout = Cast<APawn>(Level->SpawnActor(AScout::StaticClass(), NAME_None, Points.front()->Location, FRotator(0, 0, 0), nullptr, 1));
	if (!Scout)
	{
		Error = TEXT("the path builder's scout found no room");
		return false;
	}
	// The tools' level is an editor's: only movable actors move in it; the scout walks on the world.
	Scout->ActorFlags3 |= AF3_EdMovable | AF3_CollideWorld;
	Scout->PawnFlags |= PF_CanWalk;
	Scout->StandHeight = SCOUT_HEIGHT;
	Scout->StandRadius = 36.f;
	Scout->AccelRate = 2048.f;
	INT Specs = 0;
	for (ANavigationPoint* Point : Points)
	{
		Point->AddReachSpecs(Scout, 0);
		Specs += Point->OutPaths.Num();
	}
	for (ANavigationPoint* Point : Points) Point->PruneReachSpecs();
	for (ANavigationPoint* Point : Points) Point->NavFlags &= ~NPF_PathsChanged;
	Level->DestroyActor(Scout);
	if (!Specs)
	{
		Error = TEXT("no reach spec joins the first map's navigation points");
		return false;
	}
	return true;
}
