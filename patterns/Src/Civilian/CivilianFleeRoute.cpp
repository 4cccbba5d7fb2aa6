// How dark the way ahead of a civilian is: towards its enemy, or along the
// corridor it walks, sampled a step further on each call until three samples
// in a row agree (a turn or a short way decides at once). The route and its
// counters are kept between calls until the pawn leaves or the way changes.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/KnownActor.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr FLOAT CrouchedDarkBonus = 10.f;
	constexpr FLOAT EnemyReachCrouched = 750.f;
	constexpr FLOAT EnemyReachStanding = 650.f;
	constexpr FLOAT LookAheadCrouched = 400.f;
	constexpr FLOAT LookAheadStanding = 500.f;
	constexpr FLOAT StepCrouched = 50.f;
	constexpr FLOAT StepStanding = 100.f;
	constexpr FLOAT ShortWay = 300.f;
	constexpr FLOAT Straight = 0.7f;
	constexpr FLOAT SampleLift = 10.f;
	constexpr FLOAT RouteKeepDistance = 100.f;
	constexpr INT DoorTriangle = 0x4;
	// The slots of FleeScores.
	constexpr INT RouteLength = 0, DarkCount = 1, LitCount = 2, SampleAt = 3;
}

INT ABaseCivilian::FindFleeRoute(UBOOL bEnemy)
{
	PathPoints.Empty();
	PathTriangles.Empty();
	APawn* Pawn = GetPawn();
	if (!Controller || !Pawn || Controller->IsTransitioning()) return FRA_Undecided;
	const UBOOL bCrouched = (Controller->PostureFlags & 0x1) != 0;
	const FLOAT Limit = GetLightLevels().DarknessThreshold + (bCrouched ? CrouchedDarkBonus : 0.f);
	auto Dark = [&](const FVector& P) { return LightAt(P) < Limit; };
	if (bEnemy)
	{
		const FKnownActor* Enemy = EnemyRecord();
		// Nowhere known to run from: nothing to say of the way.
		if (!Enemy) return FRA_Undecided;
		if ((Enemy->LastKnownLocation - Pawn->Location).Size() >= (bCrouched ? EnemyReachCrouched : EnemyReachStanding)) return FRA_Lit;
		return Dark(Enemy->LastKnownLocation) ? FRA_Dark : FRA_Lit;
	}
	// The controller keeps no started patrol goal to look along yet: the way is the one to its wait focus.
	const FVector Goal = Controller->WaitFocus;
	if (Goal.IsZero() || Goal == Pawn->Location) return FRA_Undecided;
	const FLOAT LookAhead = bCrouched ? LookAheadCrouched : LookAheadStanding;
	const FLOAT Step = bCrouched ? StepCrouched : StepStanding;
	UENavMesh* Mesh = GetNavMesh();
	GetCorridor(PathTriangles);
	if (Mesh)
		for (INT i = 0; i + 1 < PathTriangles.Num(); ++i)
		{
			const INT T = PathTriangles(i);
			if (T < 0 || T >= Mesh->Triangles.Num() || !(Mesh->Triangles(T).Flags & DoorTriangle)) continue;
			UBOOL bDoor = 0;
			for (const FNavDoorLink& L : Mesh->DoorLinks) bDoor = bDoor || (L.Door && (L.TriangleA == T || L.TriangleB == T));
			if (!bDoor) continue;
			// What lies past a closed door is not seen from here.
			PathTriangles.Remove(i + 1, PathTriangles.Num() - i - 1);
			break;
		}
	if (!FleeVectorA.IsZero())
	{
		const UBOOL bChanged = (FleeTriangles.Num() == 0 && PathTriangles.Num() > 0)
			|| (FleeTriangles.Num() > 0
				&& (PathTriangles.Num() == 0 || FleeTriangles.Last() != PathTriangles.Last() || FleeTriangles.FindItemIndex(GetPawnTriangle()) == INDEX_NONE));
		if (bChanged || (Pawn->Location - FleeVectorA).Size2D() > RouteKeepDistance) ResetFleeRoute();
	}
	if (FleeVectorA.IsZero())
	{
		FleeVectorB = Goal;
		if (Mesh && PathTriangles.Num() > 0 && PathTriangles.Last() >= 0 && PathTriangles.Last() < Mesh->Triangles.Num())
			FleeVectorB = Mesh->Triangles(PathTriangles.Last()).Centroid;
		FleeScores[RouteLength] = Mesh ? Mesh->SmoothPath(Pawn->Location, FleeVectorB, PathTriangles, PathPoints) : 0.f;
		FleeVectorA = Pawn->Location;
		FleeTriangles = PathTriangles;
		FleePoints = PathPoints;
	}
	if (FleePoints.Num() < 2)
	{
		ResetFleeRoute();
		return FRA_Lit;
	}
	const FVector D0 = (FleePoints(1) - FleePoints(0)).SafeNormal();
	const FLOAT Length = FleeScores[RouteLength];
	const UBOOL bStreak = FleeScores[DarkCount] != 0.f || FleeScores[LitCount] != 0.f;
	if (Length < ShortWay || (bStreak && Length < LookAhead))
	{
		FVector P = FleePoints(1);
		for (INT k = 2; k < FleePoints.Num() && ((FleePoints(k) - FleePoints(k - 1)).SafeNormal() | D0) > Straight; ++k) P = FleePoints(k);
		ResetFleeRoute();
		return Dark(P + FVector(0.f, 0.f, SampleLift)) ? FRA_Dark : FRA_Lit;
	}
	FLOAT V = ShortWay;
	if (bStreak)
	{
		V = FleeScores[SampleAt] + Step;
		if (V > LookAhead || V > Length)
		{
			ResetFleeRoute();
			return FRA_Undecided;
		}
	}
	FLOAT Walked = 0.f;
	for (INT k = 0; k + 1 < FleePoints.Num(); ++k)
	{
		const FVector A = FleePoints(k), B = FleePoints(k + 1);
		if (k > 0 && ((B - A).SafeNormal() | D0) < Straight)
		{
			// The way turns: what lies before the turn decides, once far enough.
			const UBOOL bFar = Walked > ShortWay;
			const UBOOL bDark = Dark(A + FVector(0.f, 0.f, SampleLift));
			ResetFleeRoute();
			return !bFar ? FRA_Undecided : (bDark ? FRA_Dark : FRA_Lit);
		}
		const FLOAT Segment = (B - A).Size();
		if (Walked + Segment >= V && Segment > 0.f)
		{
			const FVector Sample = A + (B - A) * ((V - Walked) / Segment) + FVector(0.f, 0.f, SampleLift);
			FleeScores[SampleAt] = V;
			const UBOOL bDark = Dark(Sample);
			FLOAT& Agree = FleeScores[bDark ? DarkCount : LitCount];
			FleeScores[bDark ? LitCount : DarkCount] = 0.f;
			if (Agree >= 2.f)
			{
				ResetFleeRoute();
				return bDark ? FRA_Dark : FRA_Lit;
			}
			Agree += 1.f;
			return FRA_Undecided;
		}
		Walked += Segment;
	}
	return FRA_Lit;
}
