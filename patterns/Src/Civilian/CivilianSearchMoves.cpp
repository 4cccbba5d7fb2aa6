// The civilian's long-running searches that its script starts and then waits
// on: a spot from which a point is seen, the next search point, and the point
// of the mesh by an NPC it walks to. Each start records its inputs and names
// its poll; the poll asks the search manager a slice at a time and ends the
// wait with Destination and the outcome.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshRecords.h"
#include "ai/Search/SearchManager.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr FLOAT ActorPointRaise = 35.f;
	constexpr FLOAT NearestPointRaise = 10.f;
	constexpr FLOAT SearchSpotReach = 150.f;
	// The gap is measured in three dimensions, so a spot straight above a member's place counts as
	// free once it is 300 or more higher.
	constexpr FLOAT SearchSpotMemberGap = 300.f;
	// This is both the starting best distance and the cap: a spot 10000 or more from the pawn,
	// measured flat, can't be chosen from either list.
	constexpr FLOAT SearchSpotFarthest = 10000.f;
}

// The poll runs in later calls, so all it needs is kept in members here. Destination goes in as
// the starting spot and comes back as the answer. Without a search manager the start still begins
// the wait, and the first poll ends it as failed.
void ABaseCivilian::StartFindViewSpot(const FVector& InViewPoint, const FVector& TargetLocation, AActor* Target, const FVector& Dest, UBOOL bNear)
{
	ViewPoint = InViewPoint;
	SearchVector = TargetLocation;
	ViewTarget = Target;
	Destination = Dest;
	if (UESearchManager* Search = GetSearchManager()) Search->Reset();
	// bNear isn't stored on its own; it survives only as the latent action, which the poll natives
	// compare before they pass the matching flag on.
	BeginLatent(bNear ? CLT_FindViewSpotNear : CLT_FindViewSpot);
}

// A poll that gets neither SR_Done nor SR_Failed returns with the wait still running. Either of
// those two results writes Destination and ends the wait, so script must go by the outcome and not
// by a changed Destination.
void ABaseCivilian::PollFindViewSpot(UBOOL bNear)
{
	UESearchManager* Search = GetSearchManager();
	if (!Search)
	{
		EndLatent(0);
		return;
	}
	Search->TargetLocation = SearchVector;
	// The search works on a local copy, so Destination stays unchanged while the search is
	// unfinished and each slice is handed the same starting spot.
	FVector Spot = Destination;
	const INT Result = bNear ? Search->FindViewSpotNear(ViewPoint, SearchVector, ViewTarget, Spot)
							 : Search->FindViewSpot(ViewPoint, SearchVector, ViewTarget, Spot);
	if (Result != SR_Done && Result != SR_Failed) return;
	// Only a found spot of the plain search is moved off the mesh border, and that must come
	// before Spot is stored, since script reads Destination once the wait ends.
	if (Result == SR_Done && !bNear && Controller && Controller->NavMesh) Controller->NavMesh->PushOffBorder(NAME_None, Spot, -1);
	Destination = Spot;
	CivilianFlags &= ~CVF_ChoosePoint;
	EndLatent(Result == SR_Done);
}

// Any negative result means the search goes on. Zero or above ends the wait and hands over
// Destination and SearchResultPoint, which is null if the search set no point.
void ABaseCivilian::PollPickNextSearchPoint()
{
	UESearchManager* Search = GetSearchManager();
	if (!Search)
	{
		EndLatent(0);
		return;
	}
	FVector Where = Destination;
	AESearchPoint* Point = nullptr;
	const INT Result = Search->PickNextSearchPoint(Where, SearchVector, Point);
	if (Result < 0) return;
	Destination = Where;
	CivilianFlags &= ~CVF_ChoosePoint;
	SearchResultPoint = Point;
	// The success bit is written after Interrupt, so the outcome set here stands whatever
	// Interrupt does to LatentFlags. A final result that is neither done nor failed leaves the bit
	// as Interrupt left it.
	Interrupt();
	if (Result == SR_Done) LatentFlags |= PLT_Success;
	else if (Result == SR_Failed) LatentFlags &= ~PLT_Success;
}

void ABaseCivilian::StartMoveToActor(AActor* A)
{
	LatentFlags = (LatentFlags | PLT_Running) & ~PLT_Success;
	// Nothing to walk to: the move is marked running, failed, with no poll; an interruption ends it.
	const APawn* Npc = Cast<APawn>(A);
	// Cast gives null for a null actor as well as for one that isn't a pawn, so this test covers
	// both, and player pawns are refused too.
	if (!Npc || Npc->IsPlayerPawn()) return;
	SearchPoints.Empty();
	GoalActorStepA = 0;
	GoalActorStepB = 0;
	GoalActor = A;
	// The zero vector is what script finds in Destination if the poll fails, because the poll
	// writes it only on success.
	Destination = FVector(0.f, 0.f, 0.f);
	BeginLatent(CLT_MoveToActor);
}

// This search needs no slices: the first poll settles it one way or the other. It moves nobody,
// but only works out the point.
void ABaseCivilian::PollMoveToActor()
{
	const UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	if (!Mesh || !GoalActor)
	{
		EndLatent(0);
		return;
	}
	const FName Base = Controller->GetNavMeshBaseName();
	// For an actor at height 100 the lookup starts at 135. If a triangle is found there,
	// Destination keeps the height 135. If only a nearest point at height 96 is found, Destination
	// becomes that point at 106.
	FVector Point = GoalActor->Location + FVector(0.f, 0.f, ActorPointRaise);
	INT Triangle = -1;
	FVector Dropped;
	if (!Mesh->FindTriangle(Base, Point, Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL))
	{
		FVector Nearest;
		if (Mesh->FindNearestTriangle(Base, Point, Triangle, &Nearest, NAV_EXCLUDE_USUAL, -1, 0, 0))
			Point = Nearest + FVector(0.f, 0.f, NearestPointRaise);
		else
			Triangle = -1;
	}
	if (Triangle >= 0) Destination = Point;
	EndLatent(Triangle >= 0);
}

// Picks, among the triangles GetExposedTriangles returns, the centroid nearest the pawn that no
// group member has taken. Spots within MaxDistance of Centre win over those beyond it. Result is
// zeroed first, so a failed call leaves the zero vector, which also serves as the mark for nothing
// found.
UBOOL ABaseCivilian::FindSearchSpot(AActor* A, const FVector& Centre, FVector& Result, FLOAT MaxDistance)
{
	Result = FVector(0.f, 0.f, 0.f);
	const APawn* Pawn = GetPawn();
	const UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	if (!Pawn || !Mesh) return 0;
	TArray<INT> Seeing;
	GetExposedTriangles(A, Centre, SearchSpotReach, Seeing);
	TArray<FVector> Taken;
	TArray<APawn*> Members;
	GetGroupMembers(Members, 0);
	for (APawn* M : Members)
	{
		const AEAIController* MC = M ? Cast<AEAIController>(M->Controller) : nullptr;
		const UEGoal* Head = MC && MC->GoalList ? MC->GoalList->Head : nullptr;
		// A member on its way claims the place it is heading for, not the one it is leaving.
		// Without a head goal, or with a zero goal location, it claims where it stands.
		Taken.AddItem(Head && !Head->GoalLocation.IsZero() ? Head->GoalLocation : M->Location);
	}
	FLOAT Best[2] = {SearchSpotFarthest, SearchSpotFarthest};
	FVector Chosen[2] = {FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f)};
	for (INT T : Seeing)
	{
		const FVector Spot = Mesh->Triangles(T).Centroid;
		UBOOL bTaken = 0;
		for (const FVector& G : Taken)
			if ((Spot - G).Size() < SearchSpotMemberGap) bTaken = 1;
		if (bTaken) continue;
		// List 0 holds spots within MaxDistance of Centre, list 1 the rest. With MaxDistance 500,
		// a spot 400 from Centre and 900 from the pawn beats one 600 from Centre and 100 from the
		// pawn, because list 1 counts only when list 0 is empty.
		const INT List = (Spot - Centre).Size2D() <= MaxDistance ? 0 : 1;
		const FLOAT D = (Spot - Pawn->Location).Size2D();
		// The strict comparison keeps the earlier triangle when two are equally far.
		if (D < Best[List])
		{
			Best[List] = D;
			Chosen[List] = Spot;
		}
	}
	Result = Best[0] < SearchSpotFarthest ? Chosen[0] : Chosen[1];
	return !Result.IsZero();
}

// --- Script natives -----------------------------------------------------------------------

// Both view-spot starts read the same four parameters.
static void StartViewSpotFromScript(UObject* Self, FScriptFrame& Stack, UBOOL bNear)
{
	// Parameters are read in the order script passes them and before the object is checked, so the
	// script stream is consumed even if there is no civilian to act on.
	P_GET(FVector, Point)
	P_GET(FVector, TargetLocation)
	P_GET(AActor*, Target)
	P_GET(FVector, Dest)
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->StartFindViewSpot(Point, TargetLocation, Target, Dest, bNear);
}

static void intABaseCivilianexecFindViewSpot(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	StartViewSpotFromScript(Self, Stack, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindViewSpot, 1470)

static void intABaseCivilianexecFindViewSpotNear(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	StartViewSpotFromScript(Self, Stack, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindViewSpotNear, 1473)

static void intABaseCivilianexecPickNextSearchPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, Dest)
	P_GET(FVector, Direction)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	if (!C) return;
	// Destination must be set before the start, because the poll takes it as the place to search
	// from; only the direction is passed to the start itself.
	C->Destination = Dest;
	if (UESearchManager* Search = C->GetSearchManager()) Search->Reset();
	C->StartPickNextSearchPoint(Direction);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecPickNextSearchPoint, 1486)

static void intABaseCivilianexecMoveToActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The second parameter has no effect but must still be read, or P_FINISH would meet it in
	// place of the end of the parameters.
	P_GET(AActor*, A)
	P_GET(INT, Unused)
	P_FINISH
	(void)Unused;
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->StartMoveToActor(A);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecMoveToActor, 1483)

// The polls are called by the latent machinery, not as statements: nothing to read.
static void intABaseCivilianexecPollFindViewSpot(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	// The check on LatentAction makes a poll do nothing once another action has taken over, so it
	// can't end a wait that isn't its own.
	if (C && C->LatentAction == CLT_FindViewSpot) C->PollFindViewSpot(0);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecPollFindViewSpot, 1477)

static void intABaseCivilianexecPollFindViewSpotNear(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	if (C && C->LatentAction == CLT_FindViewSpotNear) C->PollFindViewSpot(1);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecPollFindViewSpotNear, 1478)

static void intABaseCivilianexecPollPickNextSearchPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	if (C && C->LatentAction == CLT_PickNextSearchPoint) C->PollPickNextSearchPoint();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecPollPickNextSearchPoint, 1479)

static void intABaseCivilianexecPollMoveToActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	if (C && C->LatentAction == CLT_MoveToActor) C->PollMoveToActor();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecPollMoveToActor, 1484)

static void intABaseCivilianexecAddVisitedPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, P)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	if (UESearchManager* Search = C ? C->GetSearchManager() : nullptr) Search->AddVisitedPoint(P);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecAddVisitedPoint, 2299)

static void intABaseCivilianexecFindSearchSpot(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Spot refers to the script's own variable. It is zeroed on a failed search but left untouched
	// when there is no civilian.
	P_GET(AActor*, A)
	P_GET(FVector, Centre)
	P_GET_REF(FVector, Spot)
	P_GET_OPT(FLOAT, MaxDistance, 10000.f)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->FindSearchSpot(A, Centre, Spot, MaxDistance) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindSearchSpot, 3477)
