// The civilian script's hold on its NPC's current goal, its search manager and
// its area on the mesh, a few geometric helpers and the latent wait for the
// signal bit its own script sets.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr FLOAT ApproachDistance = 90.f;
	constexpr FLOAT NearInAreaDistance = 200.f;

}

UEGoal* ABaseCivilian::GetHeadGoal() const
{
	return Controller && Controller->GoalList ? Controller->GoalList->Head : nullptr;
}

// The bit is cleared first, so a signal left from earlier cannot end the new wait at once.
// Interrupt comes before BeginLatent so that it acts on what was running and not on the wait just
// begun.
void ABaseCivilian::StartWaitForSignal()
{
	CivilianFlags &= ~CVF_WaitSignal;
	Interrupt();
	BeginLatent(CLT_WaitForSignal);
}

// Consumes the bit before ending the wait, so one signal ends one wait.
void ABaseCivilian::PollWaitForSignal()
{
	if (!(CivilianFlags & CVF_WaitSignal)) return;
	CivilianFlags &= ~CVF_WaitSignal;
	EndLatent(1);
}

// A ReactionTimer of 0 or more blocks the call, so a running reaction is not overwritten. With
// bSetTimer and a T of 0 or more, further calls are refused until the timer is negative again;
// without it, the next call may replace these values.
void ABaseCivilian::SetGoalAuxPoint(const FVector& V, FLOAT T, UBOOL bSetTimer)
{
	UEGoal* Head = GetHeadGoal();
	if (ReactionTimer >= 0.f || !Head) return;
	if (bSetTimer) ReactionTimer = T;
	Head->AuxLocation = V;
	Head->GoalTime = T;
}

// Only wait and move goals take a new place; for other types the call does nothing.
void ABaseCivilian::SetGoalLocation(const FVector& V)
{
	UEGoal* Head = GetHeadGoal();
	if (!Head || (Head->GoalType != GOAL_Wait && Head->GoalType != GOAL_MoveTo)) return;
	Head->GoalLocation = V;
	// A wait goal also gives up its target, leaving the new location as its place; a move goal
	// keeps its target.
	if (Head->GoalType == GOAL_Wait) Head->Target = nullptr;
}

UBOOL ABaseCivilian::IsOnFlaggedDefaultWait() const
{
	// An NPC whose list lost even its default goal waits on nothing.
	const UEGoal* Head = GetHeadGoal();
	return Head && Head->Priority == 0 && Head->GoalType == GOAL_Wait && (Head->GoalFlags & 0x1);
}

// Same side as seen from the pawn: the directions to A and B are less than 90 degrees apart. With
// the pawn at the origin, (10, 0) and (5, 20) give 50 and pass. A right angle, or a point on the
// pawn itself, gives 0 and fails.
UBOOL ABaseCivilian::PointsOnSameSide(const FVector& A, const FVector& B) const
{
	const FVector L = GetPawnLocation();
	return ((A - L) | (B - L)) > 0.f;
}

UBOOL ABaseCivilian::IsPointInPawnArea(const FVector& P) const
{
	const UENavMesh* Mesh = GetNavMesh();
	const INT Here = GetPawnTriangle();
	if (!Mesh || Here < 0) return 0;
	const FName Base = Controller->GetNavMeshBaseName();
	INT T = -1;
	FVector Dropped;
	// A point off the mesh is judged by the triangle nearest to it, so it fails here only if that
	// cannot be found either.
	if (!Mesh->FindTriangle(Base, P, T, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL))
		if (!Mesh->FindNearestTriangle(Base, P, T, nullptr, NAV_EXCLUDE_USUAL, -1, 0, 0)) return 0;
	return T >= 0 && Mesh->InSameArea(Here, T);
}

// A leader, if there is one, overrides A, though A must still be given. The zero vector stands for
// no answer.
FVector ABaseCivilian::GetApproachPoint(const AActor* A) const
{
	if (!Controller || !GetPawn() || !A) return FVector(0.f, 0.f, 0.f);
	if (Leader) return Leader->Location;
	// The point lies 90 from A on the pawn's side, at A's height: A at the origin and the pawn at
	// (300, 0) give (90, 0). A pawn nearer than 90 gets a point behind itself, and one on the same
	// spot gets A's location.
	return A->Location + appFlatVector(GetPawnLocation() - A->Location).SafeNormal() * ApproachDistance;
}

// Near means under 200 in a straight line, height included, and in the same mesh area, so someone
// close by in a separate area does not count.
UBOOL ABaseCivilian::IsPawnNearInArea(const APawn* P) const
{
	const UENavMesh* Mesh = GetNavMesh();
	if (!Controller || !GetPawn() || !P || !Mesh) return 0;
	const AEAIController* Other = Cast<AEAIController>(P->Controller);
	if (!Other || (P->Location - GetPawnLocation()).Size() >= NearInAreaDistance) return 0;
	const INT Mine = Controller->PawnTriangle, Theirs = Other->PawnTriangle;
	// Both indexes are the ones the controllers hold, and both are checked against this civilian's
	// mesh before they are used on it.
	if (Mine < 0 || Theirs < 0 || Mine >= Mesh->Triangles.Num() || Theirs >= Mesh->Triangles.Num()) return 0;
	return Mesh->InSameArea(Mine, Theirs);
}

// --- Script natives -----------------------------------------------------------------------

static void intABaseCivilianexecPollWaitForSignal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// There is no P_FINISH here: a latent poll is run by the engine while the wait lasts, not
	// called from script code with an argument list.
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	if (C && C->LatentAction == CLT_WaitForSignal) C->PollWaitForSignal();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecPollWaitForSignal, 1409)

static void intABaseCivilianexecWaitForSignal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->StartWaitForSignal();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecWaitForSignal, 1411)

static void intABaseCivilianexecReturnNone(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// Even with no arguments the end of the list must be read, or the script would go on from the
	// wrong place.
	P_FINISH
	P_RESULT(UObject*, nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecReturnNone, 1462)

static void intABaseCivilianexecSetGoalAuxPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, V)
	P_GET(FLOAT, T)
	P_GET(UBOOL, bSetTimer)
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->SetGoalAuxPoint(V, T, bSetTimer);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecSetGoalAuxPoint, 1472)

static void intABaseCivilianexecClearVisitedPoints(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	if (UESearchManager* Search = C ? C->GetSearchManager() : nullptr) Search->ClearVisitedPoints();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecClearVisitedPoints, 1474)

static void intABaseCivilianexecPathCirclesPawn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	// Without a civilian or a search manager the count falls back to 0.
	UESearchManager* Search = C ? C->GetSearchManager() : nullptr;
	P_RESULT(INT, Search ? Search->PathCirclesPawn() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecPathCirclesPawn, 1480)

static void intABaseCivilianexecCollectSearchPoints(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	if (UESearchManager* Search = C ? C->GetSearchManager() : nullptr) Search->CollectSearchPoints();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecCollectSearchPoints, 1487)

static void intABaseCivilianexecMarkSearchedNear(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, P)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	if (UESearchManager* Search = C ? C->GetSearchManager() : nullptr) Search->MarkSearchedNear(P);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecMarkSearchedNear, 2231)

static void intABaseCivilianexecPointsOnSameSide(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, A)
	P_GET(FVector, B)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->PointsOnSameSide(A, B) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecPointsOnSameSide, 2243)

static void intABaseCivilianexecIsPointInPawnArea(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, P)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsPointInPawnArea(P) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsPointInPawnArea, 2255)

static void intABaseCivilianexecGetApproachPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, A)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	// The zero vector is also what GetApproachPoint gives when it has no answer, so the script has
	// one case to test.
	P_RESULT(FVector, C ? C->GetApproachPoint(A) : FVector(0.f, 0.f, 0.f))
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecGetApproachPoint, 2294)

static void intABaseCivilianexecIsPawnNearInArea(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, P)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	// The script passes any actor; one that is not a pawn becomes null in the cast and is answered
	// with 0.
	P_RESULT(UBOOL, C ? C->IsPawnNearInArea(Cast<APawn>(P)) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsPawnNearInArea, 2297)

static void intABaseCivilianexecIsOnFlaggedDefaultWait(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsOnFlaggedDefaultWait() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsOnFlaggedDefaultWait, 3457)

static void intABaseCivilianexecSetGoalLocation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, V)
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->SetGoalLocation(V);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecSetGoalLocation, 3462)
