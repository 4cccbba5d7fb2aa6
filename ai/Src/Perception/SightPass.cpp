// The per-frame sight pass: one known pawn and one of its sample points per
// frame, so a crowd of NPCs costs a bounded number of line checks; a pawn
// keeps its last verdict until a whole cycle of points has failed.
#include "ai/Perception/NpcKnowledge.h"

#include "ai/NavMesh/NavWorld.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr DWORD SightTraceFlags = 0x80028;
	constexpr DWORD LastKnownTraceFlags = 0xC0008;
	constexpr FLOAT AllyHeightScale = 0.8f;
}

// Allies are refreshed on each call, even without a turn. The costly part, one known pawn's line
// checks, runs only when a turn is granted.
void FNpcKnowledge::PerceptionPass(UBOOL bTurnGranted)
{
	const FPawnSenses& Senses = Host.GetSenses();
	const FLOAT Now = Host.GetTime();
	PerceptionLog.Empty();
	// Allies are always known.
	for (FKnownActor& R : KnownActors)
		if (R.Actor && Senses.IsNPCPawn(R.Actor) && !(Senses.GetSightState(R.Actor) & PSS_Unseen))
		{
			R.LastKnownLocation = appPawnTop(R.Actor, AllyHeightScale);
			R.LastSensedTime = Now;
		}
	if (!bTurnGranted || Host.IsHeldByPlayer() || !Pawn) return;

	INT Index;
	if (Host.FullPerception() || KnownActors.Num() > 1)
	{
		// Takes the known pawns in rotation: with three, the turns go 0, 1, 2, and then 3 is past
		// the end and starts again at 0.
		Index = NextKnownActor < KnownActors.Num() ? NextKnownActor : 0;
		NextKnownActor = Index + 1;
	}
	else
		Index = EnemyIndex;
	// An empty list or a stale enemy index has nobody to look at.
	if (!ValidIndex(Index) || !KnownActors(Index).Actor) return;

	FKnownActor& R = KnownActors(Index);
	APawn* Seen = R.Actor;
	if (Seen->Health < 1)
	{
		R.Awareness = AWARE_None;
		return;
	}
	// Cleared before the test, so a turn that skips the trace does not keep an old yes.
	R.Set(KF_LastKnownInSight, 0);
	if (!R.LastKnownLocation.IsZero() && !(Senses.GetSightState(Seen) & PSS_HiddenFromAI) && Host.InCombatMode())
	{
		const FVector From = Pawn->Location + FVector(0.f, 0.f, 0.5f * Pawn->CollisionHeight);
		FNavLineHit Hit;
		if (Host.GetWorld().LineBlocked(Hit, From, R.LastKnownLocation, FVector(0.f, 0.f, 0.f), LastKnownTraceFlags, Pawn))
		{
			// Pulled back from the obstacle by the NPC's own radius, so the point can be stood on.
			R.SightPoint = Hit.Location - (R.LastKnownLocation - From).SafeNormal() * Pawn->CollisionRadius;
		}
		else
		{
			R.Set(KF_LastKnownInSight, 1);
			R.SightPoint = R.LastKnownLocation;
		}
	}
	if (TestVisibility(Index))
		EvaluateAwareness(Index);
	else
		SetAwareness(AWARE_None, Index);
}

// Holds only for the first sample point, so a sighting on a later point counts at once.
UBOOL FNpcKnowledge::ShouldPlayerReact(INT Index) const
{
	if (!ValidIndex(Index)) return 0;
	const FKnownActor& R = KnownActors(Index);
	const FPawnSenses& Senses = Host.GetSenses();
	return R.Actor && Senses.IsPlayerPawn(R.Actor) && Host.HasPattern() && R.SamplePoint == 0 && Senses.WantsAlertReaction(R.Actor);
}

// Tests one sample point per call. A hit returns 1, a miss within the cycle repeats the last
// verdict, and a miss on the last point returns 0. A visible pawn with three points thus stays
// visible through misses on points 0 and 1 and is lost on point 2.
UBOOL FNpcKnowledge::TestVisibility(INT Index)
{
	if (!ValidIndex(Index) || !Pawn) return 0;
	FKnownActor& R = KnownActors(Index);
	APawn* Seen = R.Actor;
	const FPawnSenses& Senses = Host.GetSenses();
	const DWORD State = Seen ? Senses.GetSightState(Seen) : PSS_Unseen;
	if (State & PSS_Unseen) return 0;

	TArray<FVector> Points;
	if (State & PSS_HalfConcealed)
	{
		const FVector Shift(0.f, 0.f, 0.75f * Seen->CollisionHeight);
		Points.AddItem(Seen->Location);
		Points.AddItem(Seen->Location + Shift);
		Points.AddItem(Seen->Location - Shift);
	}
	else
		Senses.GetSightPoints(Seen, Points);

	// A pawn hidden from the AI skips the test but still moves through its points, so it is lost
	// after a full cycle, not at once.
	if (!(State & PSS_HiddenFromAI) && R.SamplePoint >= 0 && R.SamplePoint < Points.Num())
	{
		const FVector& Point = Points(R.SamplePoint);
		FNavLineHit Hit;
		if (Senses.CanSee(Pawn, Point, Index) &&
			!Host.GetWorld().LineBlocked(Hit, Senses.GetViewPoint(Pawn), Point, FVector(0.f, 0.f, 0.f), SightTraceFlags, Pawn))
		{
			if (!ShouldPlayerReact(Index))
			{
				// The next turn starts again from the first point with a full cycle of misses
				// ahead.
				R.SamplePoint = 0;
				R.Set(KF_SeenThisCycle | KF_CycleDone, 1);
				return 1;
			}
			Senses.PlayAlertReaction(Seen);
		}
	}
	// A sighting answered with an alert reaction also arrives here and counts as a miss for this
	// point.
	++R.SamplePoint;
	if (R.SamplePoint < Points.Num())
	{
		R.Set(KF_CycleDone, 0);
		return R.Has(KF_Visible);
	}
	R.SamplePoint = 0;
	R.Set(KF_CycleDone, 1);
	R.Set(KF_SeenThisCycle, 0);
	return 0;
}

// Turns a positive sight test into an awareness level. A pawn already visible has its record
// refreshed; one not yet visible becomes so only above AWARE_Aware, and its level is reported to
// the NPC.
void FNpcKnowledge::EvaluateAwareness(INT Index)
{
	if (!ValidIndex(Index) || !Pawn || !KnownActors(Index).Actor) return;
	APawn* Seen = KnownActors(Index).Actor;
	const FPawnSenses& Senses = Host.GetSenses();
	const BYTE B = ComputeAwareness(Seen, Pawn->Location, Seen->Location, Index, 1.f);
	if (!Profile.bNoDetectionStat && B >= AWARE_Full && Senses.IsPlayerPawn(Seen)) Host.RecordDetection(Seen);

	if (KnownActors(Index).Has(KF_Visible))
	{
		if (B == AWARE_None)
			SetAwareness(AWARE_None, Index);
		else
		{
			KnownActors(Index).Awareness = B;
			UpdateActorRecord(Index, 1, 0, 0, 0);
		}
	}
	else
	{
		if (B > AWARE_Aware) UpdateActorRecord(Index, 1, 0, 0, 0);
		FKnownActor& R = KnownActors(Index);
		// An unchanged full level is not reported again, while an unchanged lower one repeats once
		// AwarenessRepeatDelay has passed. With a delay of 5 seconds, the same low level after 2
		// seconds stays silent.
		if (B != AWARE_None && (B != R.Awareness || B < AWARE_Full))
		{
			const FLOAT Now = Host.GetTime();
			const UBOOL bReport = B != R.Awareness || B >= AWARE_Full || Now - R.AwarenessTime >= Profile.AwarenessRepeatDelay;
			R.Awareness = B;
			if (bReport)
			{
				R.AwarenessTime = Now;
				// The level itself serves as the event code unless the pawn is grabbing someone or
				// is not the current enemy.
				BYTE Code = B;
				if (Senses.IsGrabbing(Seen))
					Code = KEV_GrabSeen;
				else if (Seen != Enemy)
				{
					Code = KEV_OtherAwareness;
					OtherAwareness = B;
				}
				Send(Code, Seen, appPawnTop(Seen));
			}
		}
	}
	if (PerceptionLog.Num() > 0) PerceptionLog(PerceptionLog.Num() - 1).Awareness = KnownActors(Index).Awareness;
}
