#include "MapSentry.h"

#include "MapNpcs.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"
#include "patterns/Sentry/SentryPattern.h"

bool appPlaceFirstMapSentry(ULevel* Level, FString& Error)
{
	AEAIController* Mind = appPlaceGuard(Level, FirstMap::SentryPostA, FirstMap::SentryYaw, NAME_None, nullptr, 0, Error);
	if (!Mind) return false;
	// It has no patrol: between the pattern's steps it stands where it is.
	if (AEAIPawn* Body = Cast<AEAIPawn>(Mind->Pawn))
	{
		Body->InitialGoalType = GOAL_Wait;
		Body->InitialGoalTag = NAME_None;
	}
	ASentryPattern* Pattern = Cast<ASentryPattern>(Level->SpawnActor(ASentryPattern::StaticClass(), NAME_None, FirstMap::SentryPostA, FRotator(0, 0, 0)));
	if (!Pattern)
	{
		Error = TEXT("the sentry's pattern found no room");
		return false;
	}
	Pattern->PostA = FirstMap::SentryPostA;
	Pattern->PostB = FirstMap::SentryPostB;
	// The map stores who owns the pattern; the pattern ties the controller back when the level plays.
	Pattern->SetOwner(Mind);
	return true;
}
