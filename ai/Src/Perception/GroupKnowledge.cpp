// The enemy-sighting records and the passing of a sighting to a team.
#include "ai/Perception/GroupKnowledge.h"

#include "ai/Perception/ReferenceWalk.h"
#include "engine/Level/Pawn.h"

UBOOL FGroupDirectory::IsAble(APawn* Pawn) const
{
	return Pawn && Pawn->Health > 0;
}

// The null test matters because free slots hold a null enemy: without it, a search for nobody
// would return an unused record.
FEnemySighting* FGroupKnowledge::FindSighting(const AActor* Enemy)
{
	if (!Enemy) return nullptr;
	for (FEnemySighting& S : Sightings)
		if (S.Enemy == Enemy) return &S;
	return nullptr;
}

// Players are known only through their sighting record, other pawns by their actual location. A
// zero vector stands for unknown.
FVector FGroupKnowledge::GetKnownLocation(AActor* Actor)
{
	if (!Actor) return FVector(0.f, 0.f, 0.f);
	if (Actor->HasFlag2(AF2_IsPlayerPawn))
	{
		const FEnemySighting* S = FindSighting(Actor);
		return S ? S->KnownLocation : FVector(0.f, 0.f, 0.f);
	}
	return Actor->HasFlag2(AF2_IsPawn) ? Actor->Location : FVector(0.f, 0.f, 0.f);
}

FLOAT FGroupKnowledge::GetLastSeenTime(AActor* Actor)
{
	if (!Actor) return 0.f;
	if (Actor->HasFlag2(AF2_IsPlayerPawn))
	{
		const FEnemySighting* S = FindSighting(Actor);
		return S ? S->SeenTime : 0.f;
	}
	return Actor->HasFlag2(AF2_IsPawn) ? Level.GetTime() : 0.f;
}

UObject* FGroupKnowledge::GetSightingGroup(AActor* Actor)
{
	if (!Actor) return nullptr;
	if (Actor->HasFlag2(AF2_IsPlayerPawn))
	{
		const FEnemySighting* S = FindSighting(Actor);
		return S ? S->SightingGroup : nullptr;
	}
	return Actor->HasFlag2(AF2_IsPawn) ? Directory.GroupOf(static_cast<APawn*>(Actor)) : nullptr;
}

APawn* FGroupKnowledge::GetNearestAttacker(AActor* Actor)
{
	const FEnemySighting* S = FindSighting(Actor);
	return S ? S->NearestAttacker : nullptr;
}

// Updates an existing record and does nothing for an untracked actor; slots are handed out in
// SetGlobalEnemy.
void FGroupKnowledge::RecordSighting(AActor* Actor, const FVector& Location, FLOAT Time, UObject* Group)
{
	FEnemySighting* S = FindSighting(Actor);
	if (!S) return;
	S->KnownLocation = Location;
	S->SeenTime = Time;
	S->SightingGroup = Group;
}

// An enemy already tracked keeps its record; a new one takes the first free slot. If no slot is
// free there is no record, but the controllers still get the enemy. It is assigned directly,
// without the interval and health checks of SetEnemy.
void FGroupKnowledge::SetGlobalEnemy(APawn* Enemy, const TArray<FNpcKnowledge*>& Controllers)
{
	if (!Enemy) return;
	if (!FindSighting(Enemy))
		for (FEnemySighting& S : Sightings)
			if (!S.Enemy)
			{
				S = FEnemySighting();
				S.Enemy = Enemy;
				break;
			}
	for (FNpcKnowledge* C : Controllers)
	{
		if (!C) continue;
		if (C->FindKnownActor(Enemy) < 0) C->AddKnownActor(Enemy);
		C->Enemy = Enemy;
		// Looked up after the add, so a newly made record gives a valid index.
		C->EnemyIndex = C->FindKnownActor(Enemy);
	}
}

// A new or forced sighting goes through each mate's AcceptSharedSighting and may raise events,
// which bQuiet holds back. One already shared and not forced only moves the location in the
// records of mates who know the enemy.
void FGroupKnowledge::ShareSighting(APawn* Enemy, FNpcKnowledge& Sender, UBOOL bAlreadyShared, UBOOL bForce, UBOOL bQuiet)
{
	// Only what the sender itself knows can be passed on.
	const INT Index = Sender.FindKnownActor(Enemy);
	if (Index < 0 || !Sender.Pawn) return;
	const FKnownActor& R = Sender.KnownActors(Index);
	if (!bAlreadyShared)
	{
		FEnemySighting* S = FindSighting(Enemy);
		if (!S) S = &Sightings[0];
		S->WatchEdges.Empty();
		S->WatchPoint = FVector(0.f, 0.f, 0.f);
	}
	// Has to come before the loop: for a player, GetKnownLocation reads back the location stored
	// here.
	RecordSighting(Enemy, R.LastKnownLocation, R.LastSensedTime, Directory.GroupOf(Sender.Pawn));
	const FLOAT SensedTime = R.LastSensedTime;
	const BYTE Team = Directory.TeamOf(Sender.Pawn);

	TArray<APawn*> Members;
	Directory.GetGroupMembers(Sender.Pawn, Members);
	for (APawn* M : Members)
	{
		FNpcKnowledge* Mate = Directory.KnowledgeOf(M);
		if (!Mate || Mate == &Sender || !Directory.IsAble(Mate->Pawn) || Directory.TeamOf(M) != Team) continue;
		if (!bAlreadyShared || bForce)
		{
			// A mate refuses if he has no record of the enemy or sensed him later than this, and
			// then gets no event either.
			if (!Mate->AcceptSharedSighting(Enemy, GetKnownLocation(Enemy), SensedTime) || bQuiet) continue;
			Directory.RecodePendingEvents(*Mate, GEV_PendingSearch, GEV_Cancelled);
			if (!Directory.InCombatMode(M) && Enemy)
			{
				FAIEventNote Event;
				Event.Code = KEV_EnemySpotted;
				Event.Subject = Enemy;
				Event.Other = Sender.Pawn;
				Event.Location = Enemy->Location;
				Directory.SendAIEvent(*Mate, Event);
			}
		}
		else
		{
			const INT MateIndex = Mate->FindKnownActor(Enemy);
			// The sensed time stays as it was, so this does not make the mate's own sighting look
			// fresher.
			if (MateIndex >= 0) Mate->KnownActors(MateIndex).LastKnownLocation = GetKnownLocation(Enemy);
		}
	}
}

APawn* FGroupKnowledge::FindEngagedPawn(AActor* Enemy) const
{
	if (!Enemy) return nullptr;
	TArray<APawn*> All;
	Directory.GetAllGroupPawns(All);
	for (APawn* P : All)
	{
		const FNpcKnowledge* K = Directory.KnowledgeOf(P);
		if (K && Directory.IsAble(K->Pawn) && K->Enemy == Enemy && Directory.IsEngaged(P)) return P;
	}
	return nullptr;
}

// Finds one engaged pawn per enemy, then searches his group for the nearest fighter on the same
// team. Distance is measured to the enemy's known location, not the true one.
void FGroupKnowledge::UpdateNearestAttackers()
{
	for (FEnemySighting& S : Sightings)
	{
		if (!S.Enemy) continue;
		// Cleared first, so an enemy nobody is engaged with ends up without an attacker.
		S.NearestAttacker = nullptr;
		auto Fights = [&](APawn* P) {
			const FNpcKnowledge* K = Directory.KnowledgeOf(P);
			return K && Directory.IsAble(K->Pawn) && K->Enemy == S.Enemy;
		};
		APawn* Engaged = FindEngagedPawn(S.Enemy);
		if (!Engaged) continue;
		TArray<APawn*> Team;
		Directory.GetGroupMembers(Engaged, Team);
		// Puts the engaged pawn among the candidates whatever the member list holds. If he is
		// listed twice, the strict comparison leaves the result the same.
		Team.Insert(0);
		Team(0) = Engaged;
		FLOAT Best = 0.f;
		for (APawn* P : Team)
		{
			if (Directory.TeamOf(P) != Directory.TeamOf(Engaged) || !Fights(P) || !Directory.AnswersEngagement(P)) continue;
			const FLOAT D = FDist(P->Location, S.KnownLocation);
			if (!S.NearestAttacker || D < Best)
			{
				S.NearestAttacker = P;
				Best = D;
			}
		}
	}
}

void FGroupKnowledge::WalkReferences(FArchive& Ar)
{
	for (FEnemySighting& S : Sightings)
	{
		if (!S.Enemy) continue;
		appWalkReference(Ar, S.Enemy);
		// The walk can clear the reference. The whole slot is then reset, which drops the old
		// location and group and frees it for another enemy.
		if (!S.Enemy)
		{
			S = FEnemySighting();
			continue;
		}
		appWalkReference(Ar, S.NearestAttacker);
		appWalkReference(Ar, S.SightingGroup);
	}
}
