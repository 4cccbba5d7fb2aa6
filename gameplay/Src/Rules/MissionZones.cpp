// A gate is the volume's collision cylinder: the player counts as at the gate
// while he stands within its radius and height of the volume's location, so
// walking through the doorway it spans tells the zone, and a player who never
// passes the gate leaves the zone as it was. The alarm asks for a calm zone
// because a zone still alarmed only refreshes: the NPC's alert raises the
// level's alarm once, and again only if it outlasts the zone's calm-down.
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
		if (!Zone || !Zone->HasPlayer(Player) || Zone->IsAlarmed()) continue;
		for (APawn* Member : Zone->Pawns)
			if (IsAlertedMember(Member))
			{
				Zone->Activate(0, 0, Member->Location, 0, Player);
				GLog->Logf(TEXT("The mission: %s raised the alarm of %s to level %i at %.2f s"), Member->GetName(), Zone->GetName(),
					Info->AlarmLevel, Level->TimeSeconds);
				break;
			}
	}
}
