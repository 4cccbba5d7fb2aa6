// The soldier's script natives for its team and a few small questions of its
// own, reached by index only: the team settings and decisions go to the AI
// manager, which knows the group.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Skills/DoorUse.h"
#include "ai/Skills/NpcDoorLink.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPawn.h"

namespace
{
	constexpr FLOAT ShortPathLimit = 200.f;
	// The answer when there is no mesh to measure against or no triangle is found; script must
	// read it as "off the mesh", not as a measured length.
	constexpr FLOAT OffMeshDistance = 100000.f;


	// The soldier's controller and manager, when both are there.
	AEAIManager* TeamManagerOf(ABaseSoldier* S) { return S && S->Controller ? S->GetAIManager() : nullptr; }
}

static void intABaseSoldierexecSetTeamAlert(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bValue)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// A manager is returned only when the soldier has a controller, so S->Controller needs no
	// further test here or in the team natives below. Without one the setting is dropped silently.
	if (AEAIManager* M = TeamManagerOf(S)) M->SetTeamAlert(bValue, S->Controller);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecSetTeamAlert, 1561)

static void intABaseSoldierexecCanPeekFire(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	AEAIManager* M = TeamManagerOf(S);
	// A soldier without a manager is answered no, so it does not peek on the team's word.
	P_RESULT(UBOOL, M ? M->CanPeekFire(S->Controller) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecCanPeekFire, 1562)

static void intABaseSoldierexecSetTeamCover(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bValue)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	if (AEAIManager* M = TeamManagerOf(S)) M->SetTeamCover(bValue, S->Controller);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecSetTeamCover, 1563)

static void intABaseSoldierexecTeamCombatState(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	AEAIManager* M = TeamManagerOf(S);
	// The manager's value is passed on as it comes, with 0 also standing for a soldier that has no
	// manager.
	P_RESULT(UBOOL, M ? M->TeamCombatState(S->Controller) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecTeamCombatState, 1566)

static void intABaseSoldierexecChooseTeamMover(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	AEAIManager* M = TeamManagerOf(S);
	// The comparison reduces the manager's answer to 0 or 1: script learns whether it was nonzero,
	// not the value itself.
	P_RESULT(UBOOL, M ? M->ChooseTeamMover(S->Controller) != 0 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecChooseTeamMover, 1580)

static void intABaseSoldierexecJoinCombatTeam(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// Unlike the other team calls, this one hands over the pawn instead of the controller.
	if (AEAIManager* M = TeamManagerOf(S)) M->JoinCombatTeam(S->Controller->Pawn);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecJoinCombatTeam, 1523)

static void intABaseSoldierexecIsThreatening(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Actor)
	P_FINISH
	const ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// An object that is not an actor becomes null in the cast, so IsThreatening has to cope with
	// null.
	P_RESULT(UBOOL, S ? S->IsThreatening(Cast<AActor>(Actor)) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsThreatening, 3498)

static void intABaseSoldierexecDistanceToMesh(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	P_FINISH
	const ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	const AEAIController* C = S ? S->Controller : nullptr;
	// Starts at the off-mesh value, so each failed step below leaves a usable answer.
	FLOAT Distance = OffMeshDistance;
	if (C && C->NavMesh)
	{
		const FName Base = C->GetNavMeshBaseName();
		INT Triangle = -1;
		FVector Dropped;
		FVector Nearest;
		// A triangle found for the point itself gives 0, and the dropped position is not compared
		// with it. Only when that fails is the nearest triangle sought and the straight distance
		// taken: (0,0,0) with its nearest place at (30,40,0) gives 50.
		if (C->NavMesh->FindTriangle(Base, Point, Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL) && Triangle >= 0)
			Distance = 0.f;
		else if (C->NavMesh->FindNearestTriangle(Base, Point, Triangle, &Nearest, NAV_EXCLUDE_USUAL, -1, 0, 0) && Triangle >= 0)
			Distance = FDist(Point, Nearest);
	}
	P_RESULT(FLOAT, Distance)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecDistanceToMesh, 1685)

static void intABaseSoldierexecHasShortPath(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, A)
	P_GET(FVector, B)
	P_FINISH
	const ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	const AEAIController* C = S ? S->Controller : nullptr;
	UBOOL bShort = 0;
	// The cheap distance test comes first and spares a path search for far points. The limit
	// applies to the straight line, and the path's own length is not compared with it: points 150
	// apart are searched, points exactly 200 apart are not.
	if (C && C->NavMesh && FDist(A, B) < ShortPathLimit)
		bShort = C->NavMesh->FindPath(C->GetNavMeshBaseName(), A, B, FVector(0.f, 0.f, 0.f), 1, -1, -1) != 0;
	P_RESULT(UBOOL, bShort)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecHasShortPath, 1588)

static void intABaseSoldierexecSetMoveGoalOptions(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bA)
	P_GET(FVector, Aux)
	P_GET(UBOOL, bB)
	P_GET(UBOOL, bC)
	P_FINISH
	const ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	UEGoal* Head = S && S->Controller && S->Controller->GoalList ? S->Controller->GoalList->Head : nullptr;
	// Only the goal at the head of the list is changed, and only if it is a move; otherwise the
	// call does nothing. The arguments have been read by now, so leaving early keeps the script in
	// step.
	if (!Head || Head->GoalType != GOAL_MoveTo) return;
	const DWORD Bits[3] = {0x20, 0x40, 0x80};
	const UBOOL Values[3] = {bA, bB, bC};
	// Each value sets or clears its own bit and leaves the other flags alone. Flags of 0x60 with
	// bA 0, bB 1 and bC 1 become 0xC0.
	for (INT i = 0; i < 3; ++i) Head->GoalFlags = Values[i] ? (Head->GoalFlags | Bits[i]) : (Head->GoalFlags & ~Bits[i]);
	// A zero vector means "keep the old one", so script cannot use this call to set the auxiliary
	// location to the origin.
	if (!Aux.IsZero()) Head->AuxLocation = Aux;
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecSetMoveGoalOptions, 1674)

static void intABaseSoldierexecNoOp(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	// The argument list must still be closed, or the script would carry on from the wrong place.
	P_FINISH
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecNoOp, 2104)

static void intABaseSoldierexecConstantTwo(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// Both vectors are read though neither is used, because the script has passed them and they
	// must be taken off its stack.
	P_GET(FVector, A)
	P_GET(FVector, B)
	P_FINISH
	(void)A;
	(void)B;
	P_RESULT(INT, 2)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecConstantTwo, 2101)

static void intABaseSoldierexecZeroVector(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	P_GET(FVector, A)
	P_FINISH
	(void)A;
	// The answer is the zero vector whatever the argument, and no soldier is needed for it.
	P_RESULT(FVector, FVector(0.f, 0.f, 0.f))
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecZeroVector, 1510)

static void intABaseSoldierexecWaitForFollowedPawn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// This only begins the wait: StartWaitForFollowedPawn interrupts what was latent and records
	// the new action, and later polls decide when it ends.
	P_GET(UBOOL, bAtOnce)
	P_FINISH
	if (ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack)) S->StartWaitForFollowedPawn(bAtOnce);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecWaitForFollowedPawn, 1412)

static void intABaseSoldierexecPollWaitForFollowedPawn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// A poll is no script call with arguments, so nothing is read from the stack here.
	if (ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack)) S->PollWaitForFollowedPawn();
}
// Registered under the latent action's own number, the same value that StartWaitForFollowedPawn
// stores in LatentAction; the two must stay equal.
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecPollWaitForFollowedPawn, SLT_WaitForFollowedPawn)

static void intABaseSoldierexecGetEnemyEyePoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(FVector, Eye)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->GetEnemyEyePoint(Eye) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecGetEnemyEyePoint, 1675)

static void intABaseSoldierexecDropPointToMesh(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// Without a soldier the point comes back unchanged, so script still gets a usable place.
	P_RESULT(FVector, S ? S->DropPointToMesh(Point) : Point)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecDropPointToMesh, 2112)

static void intABaseSoldierexecGetSideStepPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(FVector, Side)
	P_GET_REF(UBOOL, bFlipped)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->GetSideStepPoint(Side, bFlipped) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecGetSideStepPoint, 1590)

static void intABaseSoldierexecFindDodgePoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Plain and by-reference arguments alternate here, and the order must match the script's call.
	// Without a soldier, Point and Side keep what the script had in them.
	P_GET(INT, RecordIndex)
	P_GET_REF(FVector, Point)
	P_GET_REF(INT, Side)
	P_GET(UBOOL, bFar)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->FindDodgePoint(RecordIndex, Point, Side, bFar) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecFindDodgePoint, 1572)

static void intABaseSoldierexecChosenCoverPathHasLadder(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// Looks at ChosenCover, the cover picked by the search, and not at CurrentCover, which takes
	// its value only when the walk there is over. So it tells of the way to the chosen place.
	P_RESULT(UBOOL, S ? S->HasLadderTriangle(S->ChosenCover.PathTriangles) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecChosenCoverPathHasLadder, 3478)

static void intABaseSoldierexecGetPawnValue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(INT, Value)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	const AEPawn* Body = S ? Cast<AEPawn>(S->GetPawn()) : nullptr;
	// Value is written only for a pawn of this type; otherwise the script's variable is left alone
	// and the answer is 0.
	if (Body) Value = Body->PawnValue;
	P_RESULT(UBOOL, Body != nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecGetPawnValue, 1677)

static void intABaseSoldierexecPickSearchPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET_REF(FVector, Point)
	P_GET(UBOOL, bNearest)
	P_FINISH
	if (ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack)) S->PickSearchPoint(Point, bNearest);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecPickSearchPoint, 1584)

UBOOL ABaseSoldier::UseDoor(AActor* Door)
{
	// Answers whether the soldier may carry on as far as this door goes. With no door, no link or
	// a kind that needs no handling, that is 1 without touching the permission flag.
	FNpcDoorLink* Link = appNpcDoorLink();
	const INT Kind = Door && Link ? Link->Kind(Door) : -1;
	if (Kind != DK_MustOpen && Kind != DK_PassableB) return 1;
	APawn* Pawn = GetPawn();
	// For a door that needs handling, all of this must hold: a pawn and controller, no refusal
	// from the link, and the permission flag set.
	if (!Pawn || !Controller || Link->Refuses(Door, Pawn) || !(SoldierFlags2 & SDF2_MayUseDoor)) return 0;
	// The permission is good for one use and is spent before the interaction starts. A further
	// call for a door still of such a kind gives 0 until the flag is set again.
	SoldierFlags2 &= ~static_cast<DWORD>(SDF2_MayUseDoor);
	Link->StartInteraction(Door, Controller);
	return 1;
}

static void intABaseSoldierexecUseDoor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Door)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// An object that is no actor reaches UseDoor as null and is answered 1, while a missing
	// soldier is answered 0.
	P_RESULT(UBOOL, S ? S->UseDoor(Cast<AActor>(Door)) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecUseDoor, 2110)
