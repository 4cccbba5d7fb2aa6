// The NPC's entry for stimuli from the world: which are dropped, which
// refresh what it knows, and which change their code before they go to the
// AI manager as the NPC's own events.
#include "ai/Perception/NpcKnowledge.h"

#include "engine/Level/Pawn.h"

namespace
{
	constexpr FLOAT FarNoticeDistance = 400.f;
}

void FNpcKnowledge::NotifyAIEvent(AActor* Subject, BYTE Code, const FVector& Location, const FVector& Location2, AActor* Other, INT Value)
{
	// Nothing is recorded or sent unless all of these hold, so the rest may rely on Pawn and
	// Subject being set.
	if (!Pawn || Host.IsHeldByPlayer() || Host.IgnoresNotifications() || !Subject || !Host.HasAIManager()) return;
	const FPawnSenses& Senses = Host.GetSenses();
	APawn* SubjectPawn = Subject->HasFlag2(AF2_IsPawn) ? static_cast<APawn*>(Subject) : nullptr;
	const INT Known = SubjectPawn ? FindKnownActor(SubjectPawn) : -1;
	// Known covers any recorded pawn, while bKnown also demands an NPC; a recorded player
	// therefore has Known >= 0 and bKnown false.
	const UBOOL bKnown = Known >= 0 && Senses.IsNPCPawn(SubjectPawn);
	if ((Code == STIM_Code111 || Code == STIM_Code118) && bKnown) return;
	// The touch is credited to the subject's owner and ends here, with no event sent.
	if (Code == STIM_Touched)
	{
		RefreshActorRecord(Subject->Owner, 0, 1, 0, 0);
		return;
	}
	if ((Code == STIM_Seen || Code == STIM_Heard) && Known >= 0)
	{
		KnownActors(Known).StimulusTime = Host.GetTime();
		if (Host.InCombatMode()) UpdateActorRecord(Known, 0, 1, 0, 0);
	}

	FAIEventNote Event;
	Event.Code = Code;
	Event.Subject = Subject;
	const UBOOL bPlayer = SubjectPawn && Senses.IsPlayerPawn(SubjectPawn);
	if (Code == STIM_Noticed)
	{
		if (!bKnown && !bPlayer) return;
		// A distant notice changes its code and leaves the record alone; a near one keeps its code
		// and refreshes the record.
		if (FDist(Location, Pawn->Location) > FarNoticeDistance)
		{
			Event.ValueA = STIM_Noticed;
			Event.Code = STIM_FarNotice;
		}
		else if (Known >= 0)
			UpdateActorRecord(Known, 0, 1, 0, 0);
	}
	// An alarm from an NPC not yet known is turned into news about whoever that NPC is fighting,
	// so the event's subject becomes that enemy.
	if (Code == STIM_AllyAlarm && SubjectPawn && Senses.IsNPCPawn(SubjectPawn) && !bKnown)
	{
		AActor* TheirEnemy = Host.CombatEnemyOf(SubjectPawn);
		if (!TheirEnemy || !Host.HasPattern() || Host.InCombatMode()) return;
		Event.Code = STIM_AllyInCombat;
		Event.Subject = TheirEnemy;
	}
	if ((bPlayer || bKnown) && Subject != Enemy && Host.InCombatMode())
	{
		// The original code travels in ValueA, replacing what the far-notice branch may have put
		// there.
		Event.ValueA = Code;
		Event.Code = STIM_HostileStimulus;
	}
	if (Code == STIM_Code61) Event.Flags2 |= 0x1;
	Event.Other = Other;
	Event.Location = Location;
	Event.SecondLocation = Location2;
	Event.Value = Value;
	Host.SendAIEvent(*this, Event);
}
