// The mission's part of a player's travel text: the statistics and the time
// played travel to the next map as one line per statistic kind and one with the time.
#include "gameplay/Rules/EMissionManager.h"

#include "core/Base/Parse.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"

#include <cmath>

void UEMissionManager::WriteTravelRecords(FString& Out) const
{
	for (INT Kind = 0; Kind < MISSION_STAT_KINDS; ++Kind)
		Out += FString::Printf(TEXT("STAT TYPE=%d NUM=%d\n"), Kind, GetStatCount(static_cast<BYTE>(Kind)));
	const DOUBLE Time = Owner && Owner->Level ? Owner->Level->TimeSeconds : 0.0;
	Out += FString::Printf(TEXT("PREVMAPTIME TIME=%f\n"), Time);
}

UBOOL UEMissionManager::ReadTravelRecord(const TCHAR* Line)
{
	if (!Line) return 0;
	const TCHAR* Rest = Line;
	if (appParseCommand(&Rest, TEXT("STAT")))
	{
		INT Type = 0, Num = 0;
		// A kind beyond the statistics' nine, or more entries than a mission
		// ever makes, is a damaged text: nothing of it is kept.
		if (appParseInt(Rest, TEXT("TYPE="), Type) && appParseInt(Rest, TEXT("num="), Num) && Num >= 1 && Type >= 0
			&& Type < MISSION_STAT_KINDS && Num <= MISSION_TRAVEL_STAT_LIMIT)
			for (INT i = 0; i < Num; ++i) AddStat(static_cast<BYTE>(Type), nullptr);
		return 1;
	}
	if (appParseCommand(&Rest, TEXT("PREVMAPTIME")))
	{
		// A level's elapsed seconds are never below nothing, and a time that is
		// no number, or beyond the float's range, would poison every sum it enters.
		FLOAT Time = 0.f;
		if (appParseFloat(Rest, TEXT("TIME="), Time) && std::isfinite(Time) && Time >= 0.f) PreviousMapTime = Time;
		return 1;
	}
	return 0;
}
