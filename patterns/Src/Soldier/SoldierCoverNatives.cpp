// What soldier script asks about the cover it holds and the room round it:
// whether the cover still shelters from a point, whether it can fire from it,
// where to stand along its wall, whether the enemy stands where it can be
// gone after, whether there is room to step aside and whether a place the
// soldier knows of can be seen.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/KnownActor.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"

#include <cmath>

namespace
{
	constexpr FLOAT CoverCornerGap = 35.f;
	constexpr FLOAT LongEdgeSineLimit = 85.f;
	// Offsets along the wall are judged in bands: up to 18.4 from the wanted place counts as
	// standing there, more than that but under CoverStepReach is a short step, and 100 or more is
	// a far move.
	constexpr FLOAT CoverPlaceSlack = 18.4f;
	constexpr FLOAT CoverStepReach = 100.f;
	constexpr DWORD CoverMovingFlags = 0x80800;
	constexpr FLOAT CoverPlaceInset = 5.f;
	constexpr DWORD CoverPlaceMask = 4097;
	constexpr FLOAT SideStepRoom = 70.f;
	constexpr DWORD SideStepCheckFlags = 0x10026;
	constexpr DWORD KnownPlaceTraceFlags = 0x40000;
	constexpr DWORD PeekAlwaysSideSteps = 0x2;
	constexpr DWORD PeekReversedSide = 0x4;

	constexpr FLOAT CoverTopRaise = 160.f;
	constexpr DWORD TopToEnemyTraceFlags = 0x80000;
	constexpr DWORD TopInTheOpenTraceFlags = 0x80008;
	constexpr DWORD StandingSightTraceFlags = 0x40000;
	// How lit the cover's top counts for the enemy's eyes: nothing in the level says otherwise.
	constexpr FLOAT CoverTopLighting = 1.f;

	FVector FlatPart(const FVector& V) { return FVector(V.X, V.Y, 0.f); }
}

// Works out where along the held cover's edge the soldier should stand against the enemy's last
// known place. The answer is 1 only when Stand is a new place with a path to it; 0 covers both
// "already well placed" and "no such place", and bMoveFar marks the cases that need a longer move.
// bFartherOut is written only when bSine is 0, so with bSine set the caller's old value stays.
UBOOL ABaseSoldier::CheckCoverPosition(FVector& Stand, FVector& LookPoint, UBOOL& bMoveFar, UBOOL& bFartherOut, UBOOL bSine)
{
	bMoveFar = 0;
	APawn* Pawn = GetPawn();
	UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	const FKnownActor* Enemy = EnemyRecord();
	FCoverSpot& Spot = CurrentCover;
	if (!Pawn || !Mesh || !Enemy || (Spot.SpotFlags & 0x02)) return 0;
	if (!Mesh->Vertices.IsValidIndex(Spot.VertexA) || !Mesh->Vertices.IsValidIndex(Spot.VertexB) || !Mesh->Vertices.IsValidIndex(Spot.VertexC)) return 0;
	const FVector A = Mesh->Vertices(Spot.VertexA);
	const FVector E = (Mesh->Vertices(Spot.VertexB) - A).SafeNormal();
	const FVector J = (Mesh->Vertices(Spot.VertexC) - A).SafeNormal();
	// The enemy's direction is measured to a point set in from the corner along both edges, and
	// flattened so height plays no part. With A at the origin, E (1,0,0) and J (0,1,0), Inside is
	// (35,35,0); an enemy at (35,-100,50) gives U (0,1,0).
	const FVector Inside = A + CoverCornerGap * E + CoverCornerGap * J;
	const FVector U = FlatPart(Inside - Enemy->LastKnownLocation).SafeNormal();
	const FLOAT Tangent = CornerOffset(E, U, 0);
	const FLOAT Sine = CornerOffset(E, U, 1);
	if (bSine)
	{
		if (Spot.SpotFlags & 0x04)
		{
			// A spot carrying 0x04 is held back until the sine offset passes 85. The bit is then
			// cleared in CurrentCover itself, so later calls with bSine skip this test.
			if (Sine <= LongEdgeSineLimit) return 0;
			Spot.SpotFlags &= ~0x04u;
		}
	}
	else
	{
		const FLOAT Along = FlatPart(Pawn->Location - A).Size();
		const FLOAT Off = std::fabs(Along - Tangent);
		// Being close enough ends the check unless one of the moving flags is set. With Tangent
		// 20, a soldier 30 along is 10 off and stays; at 60 he is 40 off and goes on to the step;
		// at 150 he is 130 off, so bMoveFar and bFartherOut are set and the answer is 0.
		if (!(Off > CoverPlaceSlack || (PatternFlags & CoverMovingFlags))) return 0;
		const UBOOL bStep = Off < CoverStepReach;
		if (!bStep) bMoveFar = 1;
		bFartherOut = Along > Tangent;
		if (!bStep) return 0;
	}
	// The place lies on the other side of the edge from Inside, because J is subtracted here. With
	// the same axes and a Tangent of 20, Q is (20,-5,5).
	const FVector Q = A + Tangent * E - CoverPlaceInset * J + FVector(0.f, 0.f, CoverPlaceInset);
	const FName Base = Controller->GetNavMeshBaseName();
	INT Triangle = -1;
	FVector Dropped;
	if (!Mesh->FindTriangle(Base, Q, Triangle, Dropped, -1, 0, 0, CoverPlaceMask) || Triangle < 0)
	{
		bMoveFar = 1;
		return 0;
	}
	Stand = Q;
	LookPoint = A + FVector(0.f, 0.f, 2.f * Pawn->CollisionHeight);
	// Stand and LookPoint are already filled when the path fails, so the caller must go by the
	// return value. EdgeOffset is recorded only once the place is known to be reachable.
	if (!Mesh->FindPath(Base, Pawn->Location, Q, FVector(0.f, 0.f, 0.f), 1, -1, -1)) return 0;
	Spot.EdgeOffset = Tangent;
	return 1;
}

UBOOL ABaseSoldier::CanSideStep()
{
	// This option answers before the pawn or level is looked at, so no room is measured at all.
	if (PeekOptions & PeekAlwaysSideSteps) return 1;
	APawn* Pawn = GetPawn();
	if (!Pawn || !Level) return 0;
	const FVector F = Pawn->Rotation.Vector();
	const UBOOL bReversed = (PeekOptions & PeekReversedSide) != 0;
	// The reversed option and a selector of 1 each swap the side, and together they cancel out.
	// Facing (1,0,0), bRight gives (0,-1,0) and its opposite gives (0,1,0).
	const UBOOL bRight = (!bReversed && GrenadeSideSelector != 1) || (bReversed && GrenadeSideSelector == 1);
	const FVector Side = bRight ? FVector(F.Y, -F.X, 0.f) : FVector(-F.Y, F.X, 0.f);
	// The box is lower for a crouched pawn, so a low opening can pass while crouched and fail
	// while standing. It is tested only at the far point, 70 to the side for a level facing.
	const FVector Extent(10.f, 10.f, Pawn->IsCrouched() ? 20.f : 70.f);
	return Level->SinglePointCheck(Pawn->Location + SideStepRoom * Side, Extent, SideStepCheckFlags, Pawn, nullptr);
}

// Asks about the place the soldier remembers for the actor, not where the actor is now; an actor
// without a knowledge record gives 0.
UBOOL ABaseSoldier::CanSeeKnownLocation(AActor* Actor, const FVector& From)
{
	APawn* Pawn = GetPawn();
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	const INT Index = K && Actor ? K->FindKnownActor(Cast<APawn>(Actor)) : -1;
	if (!Pawn || !Level || Index < 0) return 0;
	FCheckResult Hit = FreshCheckResult();
	const FVector Eye = From + FVector(0.f, 0.f, 0.5f * Pawn->CollisionHeight);
	if (Level->SingleLineCheck(Hit, Pawn, K->KnownActors(Index).LastKnownLocation, Eye, KnownPlaceTraceFlags, FVector(0.f, 0.f, 0.f))) return 1;
	// A blocked line still counts as sight when the actor itself, or whichever player pawn, is
	// what stopped it.
	return Hit.Actor == Actor || (Hit.Actor && Hit.Actor->IsPlayerPawn());
}

// Tests the line between Eye and a point 160 above the cover's corner vertex. bScore also demands
// that the awareness reckoned for that point is above none.
UBOOL ABaseSoldier::CanEnemySeeCoverTop(const FVector& Eye, UBOOL bScore, UBOOL bTraceEnemy)
{
	APawn* Pawn = GetPawn();
	const UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	if (!Pawn || !Mesh || !K || !Level || !Mesh->Vertices.IsValidIndex(CurrentCover.VertexA)) return 0;
	const FVector Top = Mesh->Vertices(CurrentCover.VertexA) + FVector(0.f, 0.f, CoverTopRaise);
	FCheckResult Hit = FreshCheckResult();
	const BYTE Noticed = K->AwarenessAtPoint(Eye, Top, CoverTopLighting);
	// The two modes want opposite traces: here a clear line fails because it met nobody, while
	// below a clear line is exactly what is needed.
	if (bTraceEnemy)
	{
		// The line must reach the enemy itself.
		if (Level->SingleLineCheck(Hit, Pawn, Eye, Top, TopToEnemyTraceFlags, FVector(0.f, 0.f, 0.f)) || !Hit.Actor || Hit.Actor != Controller->Enemy)
			return 0;
		return !bScore || Noticed > AWARE_None;
	}
	if (!Level->SingleLineCheck(Hit, Pawn, Eye, Top, TopInTheOpenTraceFlags, FVector(0.f, 0.f, 0.f))) return 0;
	return !bScore || Noticed != AWARE_None;
}

UBOOL ABaseSoldier::CanSeeEnemyStanding()
{
	APawn* Pawn = GetPawn();
	FVector Eye;
	// Only a crouched soldier has this question to ask; one already standing gets 0 whatever he
	// can see.
	if (!Pawn || !Level || !Pawn->IsCrouched() || !GetEnemyEyePoint(Eye)) return 0;
	FCheckResult Hit = FreshCheckResult();
	// The trace starts from standing height above the present location, so it tells what rising
	// would show without moving the pawn.
	const FVector Head = Pawn->Location + FVector(0.f, 0.f, Pawn->StandHeight);
	return Level->SingleLineCheck(Hit, Pawn, Eye, Head, StandingSightTraceFlags, FVector(0.f, 0.f, 0.f)) || Hit.Actor == Controller->Enemy;
}

static void intABaseSoldierexecCanEnemySeeCoverTop(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Arguments come off the script stack in the order the script passes them, so these reads must
	// keep their order and types.
	P_GET(FVector, Eye)
	P_GET(UBOOL, bScore)
	P_GET(UBOOL, bTraceEnemy)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->CanEnemySeeCoverTop(Eye, bScore, bTraceEnemy) : 0)
}
// Scripts call the function by this number, so number and function must stay paired.
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecCanEnemySeeCoverTop, 1521)

static void intABaseSoldierexecCanSeeEnemyStanding(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->CanSeeEnemyStanding() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecCanSeeEnemyStanding, 1671)

static void intABaseSoldierexecIsTargetCovered(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Target)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// A mesh found here also proves that the soldier and its controller exist, which is why the
	// next line can use S unchecked.
	const UENavMesh* Mesh = S && S->Controller ? S->Controller->NavMesh : nullptr;
	P_RESULT(UBOOL, Mesh ? ABaseSoldier::IsTargetCovered(Mesh, S->CurrentCover, Target) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsTargetCovered, 1493)

static void intABaseSoldierexecTestCurrentCover(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The soldier is resolved before the arguments are read because the default for Target comes
	// from its enemy record. Without a record the default is the zero vector.
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	const FKnownActor* Enemy = S ? S->EnemyRecord() : nullptr;
	P_GET_REF(FVector, FirePoint)
	P_GET(UBOOL, bCorner)
	P_GET_OPT(FVector, Target, Enemy ? Enemy->LastKnownLocation : FVector(0.f, 0.f, 0.f))
	P_FINISH
	UENavMesh* Mesh = S && S->Controller ? S->Controller->NavMesh : nullptr;
	UBOOL bInReach = 0;
	// Script receives the fire point and the yes or no; bInReach is filled for the call and then
	// dropped.
	const UBOOL bFires = Mesh && S->TestCoverExposure(Mesh, S->Controller->GetNavMeshBaseName(), S->CurrentCover, Target, FirePoint, bInReach,
		bCorner, 0, S->CoverLowByte == 9, 0);
	P_RESULT(UBOOL, bFires)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecTestCurrentCover, 1564)

static void intABaseSoldierexecIsEnemyOnMesh(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(UBOOL, bOffMesh)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// With no soldier or controller the answer is 0 and bOffMesh keeps the script's value, so 0
	// alone does not tell why.
	P_RESULT(UBOOL, S && S->Controller ? S->IsEnemyOnMesh(S->Controller, bOffMesh) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsEnemyOnMesh, 2107)

static void intABaseSoldierexecCheckCoverPosition(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(FVector, Stand)
	P_GET_REF(FVector, LookPoint)
	P_GET_REF(UBOOL, bMoveFar)
	P_GET_REF(UBOOL, bFartherOut)
	P_GET(UBOOL, bSine)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->CheckCoverPosition(Stand, LookPoint, bMoveFar, bFartherOut, bSine) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecCheckCoverPosition, 1495)

static void intABaseSoldierexecCanSideStep(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->CanSideStep() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecCanSideStep, 1567)

static void intABaseSoldierexecCanSeeKnownLocation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Soldier and pawn are needed first, as the defaults are the current enemy and the pawn's own
	// location.
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	APawn* Pawn = S ? S->GetPawn() : nullptr;
	P_GET_OPT(AActor*, Actor, S && S->Controller ? static_cast<AActor*>(S->Controller->Enemy) : nullptr)
	P_GET_OPT(FVector, From, Pawn ? Pawn->Location : FVector(0.f, 0.f, 0.f))
	P_FINISH
	P_RESULT(UBOOL, S ? S->CanSeeKnownLocation(Actor, From) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecCanSeeKnownLocation, 1596)
