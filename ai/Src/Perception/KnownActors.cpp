// The known-pawn records: how they are made, refreshed from sight and from
// allies, and how the NPC chooses and reports its enemy.
#include "ai/Perception/NpcKnowledge.h"

#include "ai/NavMesh/NavWorld.h"
#include "engine/Level/Pawn.h"

namespace
{
	// The physics mode of a pawn in the air.
	constexpr BYTE KnowledgePhysFalling = 2;
	constexpr FLOAT FallTraceDepth = 1000.f;
	constexpr DWORD FallTraceFlags = 0x8008;
	constexpr FLOAT EnemyChangeInterval = 1.f;
}

FVector appPawnTop(const APawn* Pawn, FLOAT HeightScale)
{
	return Pawn->Location + FVector(0.f, 0.f, Pawn->CollisionHeight * HeightScale);
}

void FNpcKnowledge::AddKnownActor(APawn* Actor)
{
	FKnownActor Record;
	Record.Actor = Actor;
	KnownActors.AddItem(Record);
}

INT FNpcKnowledge::FindKnownActor(AActor* Actor) const
{
	if (!Actor || !Actor->HasFlag2(AF2_IsPawn)) return -1;
	for (INT i = 0; i < KnownActors.Num(); ++i)
		if (KnownActors(i).Actor == Actor) return i;
	return -1;
}

void FNpcKnowledge::UpdateActorRecord(INT Index, UBOOL bVisible, UBOOL bSensed, INT Extra, UBOOL bKeepTime)
{
	(void)Extra;
	// An index past the end is as meaningless as a negative one.
	if (!ValidIndex(Index)) return;
	if (!Enemy) SetEnemy(KnownActors(Index).Actor, 0, 1);
	FKnownActor& R = KnownActors(Index);
	APawn* Seen = R.Actor;
	if (!Seen) return;
	const FLOAT Now = Host.GetTime();
	if (bSensed)
	{
		if (!bKeepTime) R.LastSensedTime = Now;
		if (Seen->Physics == KnowledgePhysFalling)
		{
			// A pawn in the air is believed where it will land.
			FNavLineHit Hit;
			const FVector End = Seen->Location - FVector(0.f, 0.f, FallTraceDepth);
			const FVector Extent(Seen->CollisionRadius, Seen->CollisionRadius, Seen->CollisionHeight);
			const FVector Floor = Host.GetWorld().LineBlocked(Hit, Seen->Location, End, Extent, FallTraceFlags, Seen) ? Hit.Location : End;
			R.LastKnownLocation = Floor + FVector(0.f, 0.f, Seen->CollisionHeight);
		}
		else
			R.LastKnownLocation = appPawnTop(Seen);
		Host.ShareSighting(Seen, *this, 0, 0, bKeepTime);
		return;
	}
	R.Set(KF_Visible, bVisible);
	if (R.Has(KF_Visible) && R.Has(KF_CycleDone))
	{
		if (FirstSightTime == 0.f) FirstSightTime = Now;
		R.LastKnownLocation = appPawnTop(Seen);
		R.LastSensedTime = Now;
		R.LastMoveDirection = FVector(0.f, 0.f, 0.f);
	}
	else
	{
		const UBOOL bTracked = Host.GetSenses().IsPlayerPawn(Seen) && FirstSightTime > 0.f && R.LastSensedTime > 0.f &&
			Now - R.LastSensedTime < Profile.TrackingTime;
		if (!bTracked) return;
		// The last known location is raised to the pawn's top, so the pawn's
		// location is raised the same way before the two are compared:
		// otherwise the direction would point mostly into the floor.
		if (!Seen->Velocity.IsZero()) R.LastMoveDirection = (appPawnTop(Seen) - R.LastKnownLocation).SafeNormal();
		R.LastKnownLocation = appPawnTop(Seen);
	}
	R.TrueLocation = appPawnTop(Seen);
	Host.ShareSighting(Seen, *this, 0, 0, 0);
}

void FNpcKnowledge::RefreshActorRecord(AActor* Actor, UBOOL bVisible, UBOOL bSensed, INT Extra, UBOOL bKeepTime)
{
	const INT Index = FindKnownActor(Actor);
	if (Index >= 0) UpdateActorRecord(Index, bVisible, bSensed, Extra, bKeepTime);
}

UBOOL FNpcKnowledge::AcceptSharedSighting(APawn* Actor, const FVector& Location, FLOAT Time)
{
	const INT Index = FindKnownActor(Actor);
	if (Index < 0) return 0;
	if (!Enemy) SetEnemy(Actor, 0, 1);
	FKnownActor& R = KnownActors(Index);
	if (Time < R.LastSensedTime) return 0;
	R.LastSensedTime = Time;
	R.LastKnownLocation = Location;
	return 1;
}

void FNpcKnowledge::SetAwareness(BYTE Value, INT Index)
{
	if (!ValidIndex(Index)) return;
	KnownActors(Index).Awareness = Value;
	const UBOOL bWasVisible = KnownActors(Index).Has(KF_Visible);
	UpdateActorRecord(Index, 0, 0, 0, 0);
	if (!bWasVisible) return;
	APawn* Seen = KnownActors(Index).Actor;
	if (Seen && Seen == Enemy)
	{
		Host.ResetFiring();
		Send(KEV_TargetAwarenessSet, Seen, Seen->Location);
	}
}

void FNpcKnowledge::SetEnemy(APawn* NewEnemy, UBOOL bFlag, UBOOL bNotify)
{
	if (KnownActors.Num() < 2 || !NewEnemy || NewEnemy == Enemy) return;
	const FPawnSenses& Senses = Host.GetSenses();
	if (Senses.IsNPCPawn(NewEnemy) && !Senses.IsControlledNPC(NewEnemy)) return;
	if (NewEnemy->Health <= 0) return;
	// LastEnemyChangeTime starts at 0, so no enemy is taken in a level's first second.
	const FLOAT Now = Host.GetTime();
	if (!(Now - LastEnemyChangeTime > EnemyChangeInterval)) return;
	APawn* Previous = Enemy;
	if (Previous) LastEnemyChangeTime = Now;
	Enemy = NewEnemy;
	EnemyIndex = FindKnownActor(NewEnemy);
	if (Previous && bNotify)
	{
		FAIEventNote Event;
		Event.Code = KEV_TargetChanged;
		Event.Subject = NewEnemy;
		Event.Location = NewEnemy->Location;
		Event.Flags = bFlag ? 0x4 : 0;
		Host.SendAIEvent(*this, Event);
	}
}

void FNpcKnowledge::ReportEnemyChoice()
{
	if (!Host.InCombatMode()) return;
	FAIEventNote Event;
	Event.Code = KEV_TargetKept;
	Event.Subject = Enemy;
	Event.ValueA = EnemyIndex;
	if (KnownActors.Num() >= 2)
	{
		Event.Subject = nullptr;
		const FPawnSenses& Senses = Host.GetSenses();
		for (INT i = 0; i < KnownActors.Num(); ++i)
		{
			APawn* Candidate = KnownActors(i).Actor;
			if (Candidate && Candidate->Health > 0 && KnownActors(i).LastSensedTime > 0.f && !Senses.IsUnconscious(Candidate))
			{
				Event.Code = KEV_TargetChoice;
				Event.Subject = Candidate;
				Event.ValueA = i;
				break;
			}
		}
	}
	if (Event.Subject) Event.Location = Event.Subject->Location;
	Host.SendAIEvent(*this, Event);
}

void FNpcKnowledge::Send(BYTE Code, APawn* Subject, const FVector& Location)
{
	FAIEventNote Event;
	Event.Code = Code;
	Event.Subject = Subject;
	Event.Location = Location;
	Host.SendAIEvent(*this, Event);
}
