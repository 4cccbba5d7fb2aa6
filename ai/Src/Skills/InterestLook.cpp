// The glances of an idle or patrolling NPC: at a colleague whose face is ahead,
// else at one of the level's objects of interest that is near, in view and not
// walled off; each object once, then left alone for a while by every NPC.
#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Manager/EAIManager.h"

#include "core/Math/MathFunctions.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"

#include <cmath>

namespace
{
	constexpr FLOAT InterestReach = 800.f;
	// An object is glanced at when it lies this far off the facing or more (cos 45 degrees).
	constexpr FLOAT InterestOffFacingCos = 0.70710678f;
	// A colleague counts as in front when his eyes lie within 45 degrees of the facing. Taken on the
	// plain offset, the test would hold for anyone on the front side, and an NPC would stare at a
	// colleague standing almost beside it.
	constexpr FLOAT ColleagueAhead = 0.707f;
	constexpr FLOAT ColleagueLookSeconds = 0.2f;
	constexpr FLOAT InterestLookSeconds = 2.f;
	constexpr FLOAT InterestHoldSeconds = 10.f;
	constexpr DWORD LookTraceFlags = 0x80100;
	// KeepLooking checks the line every this many calls and gives up at this many blocked checks in a row.
	constexpr INT LookCheckEvery = 6;
	constexpr INT LookBlockedLimit = 3;

	FVector Flat(const FVector& V) { return FVector(V.X, V.Y, 0.f).SafeNormal(); }

	// In the cone of half-angle CosHalf about Facing, both in 3D and seen from above.
	UBOOL InCone(const FVector& Facing, const FVector& To, FLOAT CosHalf)
	{
		return (Facing.SafeNormal() | To.SafeNormal()) >= CosHalf && (Flat(Facing) | Flat(To)) >= CosHalf;
	}
}

FLOAT AEAIManager::InterestReadyTime(const AActor* Object) const
{
	for (const FInterestCooldown& C : InterestCooldowns)
		if (C.Object == Object) return C.Until;
	return 0.f;
}

void AEAIManager::HoldInterest(const AActor* Object, FLOAT Until, FLOAT Now)
{
	for (INT i = InterestCooldowns.Num() - 1; i >= 0; --i)
		if (InterestCooldowns(i).Object == Object || InterestCooldowns(i).Until <= Now) InterestCooldowns.Remove(i);
	FInterestCooldown C;
	C.Object = Object;
	C.Until = Until;
	InterestCooldowns.AddItem(C);
}

void AEAIController::CollectInterestPoints()
{
	if (LookFlags & LKF_InterestCollected) return;
	InterestFlags |= INF_Refresh;
	InterestPoints.Empty();
	if (Level)
		for (AActor* A : Level->Actors)
			if (A && !A->IsPendingDestroy() && (A->ActorFlags2 & AF2_NpcAttention))
			{
				FInterestPoint P;
				P.Object = A;
				P.Flags = IPF_Enabled | IPF_Candidate;
				InterestPoints.AddItem(P);
			}
	LookFlags |= LKF_InterestCollected;
}

void AEAIController::MarkInterestPoints(UBOOL bEnable)
{
	InterestFlags |= INF_Refresh;
	for (FInterestPoint& P : InterestPoints)
	{
		P.Flags |= IPF_Candidate | (bEnable ? DWORD(IPF_Enabled) : DWORD(0));
		P.Distance = 0.f;
		P.Score = 0.f;
	}
}

UBOOL AEAIController::ChooseLookTarget(FVector& Out)
{
	if (!EPawn) return 0;
	const FLOAT Now = LevelTime();
	const FVector Facing = EPawn->Rotation.Vector();
	const FLOAT CosHalf = std::cos(appDegToRad(EPawn->NPCSightHalfAngleH));
	auto Ready = [&](const FInterestPoint& P) { return !AIManager || AIManager->InterestReadyTime(P.Object) <= Now; };
	if (InterestFlags & INF_Refresh)
	{
		InterestFlags &= ~DWORD(INF_Refresh);
		for (FInterestPoint& P : InterestPoints)
		{
			if (!(P.Flags & IPF_Enabled) || !(P.Flags & IPF_Candidate)) continue;
			const FVector To = P.Object ? P.Object->Location - EPawn->Location : FVector(0.f, 0.f, 0.f);
			const FLOAT Distance = To.Size();
			if (!P.Object || !Ready(P) || Distance > InterestReach || !InCone(Facing, To, CosHalf))
			{
				P.Flags &= ~DWORD(IPF_Candidate);
				continue;
			}
			P.Distance = Distance;
			P.Score = Facing.SafeNormal() | To.SafeNormal();
		}
	}
	FInterestPoint* Chosen = nullptr;
	for (FInterestPoint& P : InterestPoints)
		if ((P.Flags & IPF_Enabled) && (P.Flags & IPF_Candidate) && P.Object && Ready(P) && P.Score < InterestOffFacingCos) Chosen = &P;
	if (!Chosen)
	{
		InterestFlags |= INF_Refresh;
		MarkInterestPoints(1);
	}
	for (AEAIController* Other : Neighbours)
	{
		if (!Other || !Other->EPawn || Other->IsHeldByPlayer()) continue;
		FVector Eye, Dir;
		Other->EPawn->GetViewPoint(Eye, Dir, nullptr);
		if (((Eye - EPawn->Location).SafeNormal() | Facing.SafeNormal()) <= ColleagueAhead) continue;
		Out = Eye;
		LookUntil = Now + ColleagueLookSeconds;
		LookChecks = 0;
		LookBlocked = 0;
		return 1;
	}
	if (!Chosen) return 0;
	FVector Eye, Dir;
	EPawn->GetViewPoint(Eye, Dir, nullptr);
	FNavLineHit Hit;
	if (Host && Host->World && Host->World->LineBlocked(Hit, Eye, Chosen->Object->Location, FVector(0.f, 0.f, 0.f), LookTraceFlags, Pawn))
	{
		Chosen->Flags &= ~DWORD(IPF_Candidate);
		return 0;
	}
	Out = Chosen->Object->Location;
	Chosen->Flags &= ~DWORD(IPF_Enabled);
	const AActor* Object = Chosen->Object;
	MarkInterestPoints(0);
	InterestFlags = (InterestFlags & ~DWORD(INF_Looking)) | INF_Refresh;
	// Two draws: a glance of two to four seconds, most often near three.
	LookUntil = Now + InterestLookSeconds + appFrand() + appFrand();
	if (AIManager) AIManager->HoldInterest(Object, Now + InterestHoldSeconds, Now);
	LookChecks = 0;
	LookBlocked = 0;
	return 1;
}

UBOOL AEAIController::KeepLooking()
{
	if (!EPawn || LevelTime() > LookUntil) return 0;
	FVector Eye, Dir;
	EPawn->GetViewPoint(Eye, Dir, nullptr);
	const FLOAT CosHalf = std::cos(appDegToRad(EPawn->NPCSightHalfAngleH));
	if (!InCone(EPawn->Rotation.Vector(), LookPoint - EPawn->Location, CosHalf)) return 0;
	if (++LookChecks < LookCheckEvery) return 1;
	LookChecks = 0;
	FNavLineHit Hit;
	if (Host && Host->World && Host->World->LineBlocked(Hit, Eye, LookPoint, FVector(0.f, 0.f, 0.f), LookTraceFlags, Pawn))
		return ++LookBlocked < LookBlockedLimit;
	LookBlocked = 0;
	return 1;
}

void AEAIController::UpdateIdleLook(UBOOL bAim)
{
	if (!EPawn) return;
	CollectInterestPoints();
	if (!LookPoint.IsZero() && !(InterestFlags & INF_Looking) && KeepLooking())
		FocusPoint = LookPoint;
	else
	{
		FVector Point(0.f, 0.f, 0.f);
		if (!ChooseLookTarget(Point) || Point.IsZero())
		{
			// Nothing to look at: ahead, marked so that the next call looks for a point again.
			Point = Host ? Host->Executor.PointAhead() : EPawn->Location + Flat(EPawn->Rotation.Vector()) * 500.f;
			InterestFlags |= INF_Looking;
		}
		FocusPoint = Point;
		LookPoint = Point;
	}
	SetBit(TwistEnabled, TWE_Allowed, !FocusPoint.IsZero());
	EPawn->bAiming = bAim && EPawn->HandItem && EPawn->ArmedItem && (LookFlags & LKF_RaiseWeapon);
}
