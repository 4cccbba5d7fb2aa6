// A gate is the volume's collision cylinder: the player counts as at the gate
// while he stands within its radius and height of the volume's location, so
// walking through the doorway it spans tells the zone, and a player who never
// passes the gate leaves the zone as it was. An alarm answers a sighting, not
// an alert that goes on: a member's alert raises the next alarm stage once,
// and only after the member has calmed down (its search ran out) does its next
// alert count as a new sighting. A zone alarmed within its calm-down only
// refreshes; a zone that raised the level's alarm twice never calls the
// all-clear, so a new sighting there forces the next stage.
#include "gameplay/Rules/MissionZones.h"

#include "ai/Controller/EAIController.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "patterns/Base/EPattern.h"

#include <cmath>

namespace
{
	UBOOL IsAtGate(const AEAIVolume* Gate, const APawn* Player)
	{
		const FVector D = Player->Location - Gate->Location;
		if (std::fabs(D.Z) > Gate->CollisionHeight + Player->CollisionHeight) return 0;
		return D.Size2D() <= Gate->CollisionRadius;
	}

	UBOOL IsAlertedMember(APawn* Pawn)
	{
		AEAIController* Mind = Pawn ? Cast<AEAIController>(Pawn->Controller) : nullptr;
		const AEPattern* Pattern = Mind ? dynamic_cast<const AEPattern*>(Mind->Pattern) : nullptr;
		return Pattern && Pattern->IsAlerted();
	}
}

void appMissionZonesFrame(APawn* Player)
{
	ULevel* Level = Player ? Player->Level : nullptr;
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (!Info) return;
	for (AActor* A : Level->Actors)
	{
		AEAIVolume* Gate = Cast<AEAIVolume>(A);
		if (Gate && Gate->AIZone && !Gate->IsPendingDelete() && IsAtGate(Gate, Player)) Gate->NotifyPlayerSide(Player);
	}
	// Activation may change the list.
	for (AEAIZone* Zone : TArray<AEAIZone*>(Info->AIZones))
	{
		if (!Zone || !Zone->HasPlayer(Player)) continue;
		APawn* Sighting = nullptr;
		for (INT i = Zone->AnsweredAlerts.Num() - 1; i >= 0; --i)
		{
			APawn* Answered = Zone->AnsweredAlerts(i);
			if (!Zone->Pawns.ContainsItem(Answered) || !IsAlertedMember(Answered)) Zone->AnsweredAlerts.Remove(i);
		}
		for (APawn* Member : Zone->Pawns)
			if (IsAlertedMember(Member) && !Zone->AnsweredAlerts.ContainsItem(Member))
			{
				Sighting = Member;
				break;
			}
		if (!Sighting) continue;
		Zone->AnsweredAlerts.AddItem(Sighting);
		const UBOOL bForever = Zone->IsAlarmed() && Zone->ActivationCount >= 2;
		if (Zone->IsAlarmed() && !bForever) continue;
		const INT Before = Info->AlarmLevel;
		Zone->Activate(0, 0, Sighting->Location, bForever, Player);
		if (Info->AlarmLevel != Before)
			GLog->Logf(TEXT("The mission: %s raised the alarm of %s to level %i at %.2f s"), Sighting->GetName(), Zone->GetName(),
				Info->AlarmLevel, Level->TimeSeconds);
	}
}
