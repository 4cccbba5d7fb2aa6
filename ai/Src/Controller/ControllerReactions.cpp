// A reaction handed over by the NPC's body: the goal it becomes, the goals a
// body placed out of sight gives up, its place found on the mesh again and
// the pattern calmed.
#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshActor.h"
#include "ai/NavMesh/NavMeshRecords.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/PawnReaction.h"

UBOOL AEAIController::NavMeshBelongsTo(AActor* NavActor)
{
	return NavActor && NavMesh && NavMesh->Owner == NavActor;
}

// True for the actor last given as NavTarget to a successful PlaceOnNavMesh, as long as nothing
// else has set NavMeshBase since; null never matches.
UBOOL AEAIController::IsNavTarget(AActor* Target)
{
	return Target && Target == NavMeshBase;
}

void AEAIController::TakeReactionGoal(const FReactionGoal& G)
{
	// The goal lives in the pawn's outer; with no pawn, or a pawn without an outer, it goes into
	// the transient package.
	UObject* Outer = (EPawn && EPawn->GetOuter()) ? EPawn->GetOuter() : static_cast<UObject*>(GTransientPackage);
	UEGoal* Goal = appNewGoal(Outer, GoalRegistry());
	if (!Goal) return;
	Goal->GoalType = G.Kind;
	Goal->Target = G.Actor;
	Goal->GoalParam = G.IntA;
	Goal->Priority = G.ClassByte;
	Goal->GoalLocation = G.Location;
	Goal->PatrolPoint = G.Node;
	Goal->IntParam1 = G.IntB;
	// The 1 is the default-goal argument, the same one the script's AddGoal passes as bDefault.
	AddGoal(Goal, 1);
}

void AEAIController::PurgeGoals()
{
	if (GoalList) GoalList->RemoveGoals(1, NAME_None, 0, 0);
}

// Mesh, triangle and base are written only once a triangle is found, so a false answer leaves the
// controller's old footing whole.
UBOOL AEAIController::PlaceOnNavMesh(AActor* NavActor, AActor* NavTarget)
{
	if (!Pawn) return 0;
	UENavMesh* Mesh = NavMesh;
	if (ANavMeshActor* Owner = Cast<ANavMeshActor>(NavActor))
	{
		// An actor that is no mesh actor, or has no mesh yet, leaves the search on the
		// controller's current mesh.
		if (Owner->NavMesh) Mesh = Owner->NavMesh;
	}
	if (!Mesh) return 0;
	const FName Mask = NavTarget ? NavTarget->GetFName() : GetNavMeshBaseName();
	INT Triangle = -1;
	FVector Point;
	if (!Mesh->FindTriangle(Mask, Pawn->Location, Triangle, Point, -1, 0, 0, NAV_EXCLUDE_USUAL) || Triangle < 0) return 0;
	NavMesh = Mesh;
	PawnTriangle = Triangle;
	// Without a target the search ran under the current base's name, so that base stays.
	if (NavTarget) NavMeshBase = NavTarget;
	StatusFlags |= ACS_Replan;
	return 1;
}

void AEAIController::CalmPattern()
{
	if (Pattern) Pattern->ChangePatternFlags(0, 0x18);
}
