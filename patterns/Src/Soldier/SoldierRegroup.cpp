// Where a soldier regroups beside the region its enemy was last known in: a
// triangle at the region's border as far from its squad mates as can be, one
// it can walk to without crossing the region, which its walks then keep out
// of. And whether an obstacle stands between the soldier and a point.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/KnownActor.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr FLOAT RegroupMateReach = 100.f;
	constexpr FLOAT RegroupLift = 20.f;
	constexpr INT ObstacleInTheWay = 2;
}

// The success bit is cleared before the checks, so a start that is refused reads as a failure
// rather than as the previous regroup's result.
void ABaseSoldier::StartRegroup()
{
	LatentFlags &= ~PLT_Success;
	const FKnownActor* Enemy = EnemyRecord();
	if (!Enemy || Enemy->KnownTriangle < 0 || RegionIndex < 0) return;
	RegroupLocation = FVector(0.f, 0.f, 0.f);
	RegroupSearch.Step = 0;
	RegroupSearch.Counter = 0;
	BeginLatent(SLT_Regroup);
}

// Runs as steps over several polls: step 0 gathers and sorts the border triangles, step 1 tries
// one candidate per turn, and the last step hands over the result. Interrupt ends the action on
// every outcome, so the success bit alone tells them apart.
void ABaseSoldier::PollRegroup()
{
	UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	const FKnownActor* Enemy = EnemyRecord();
	const INT Region = Enemy ? Enemy->KnownTriangle : -1;
	if (!Mesh || Region < 0 || Region >= Mesh->Areas.Num())
	{
		Interrupt();
		return;
	}
	FRegroupSearch& R = RegroupSearch;
	switch (R.Step)
	{
	case 0:
	{
		R.Points.Empty();
		TArray<FVector> Mates;
		TArray<APawn*> Members;
		GetGroupMembers(Members, 1);
		for (APawn* M : Members)
		{
			const AEPattern* P = PatternOf(M);
			// A mate with a reserved point counts as standing there already, which keeps this
			// soldier away from where the mate is heading.
			Mates.AddItem(P && !P->ReservedPoint.IsZero() ? P->ReservedPoint : M->Location);
		}
		TArray<INT> Border;
		Mesh->GetAreaExtra(Region, Border);
		for (INT t : Border)
		{
			// With no mates there is no distance to measure, so every triangle is passed over and
			// the search ends without success.
			if (!Mesh->Triangles.IsValidIndex(t) || Mates.Num() == 0) continue;
			const FVector C = Mesh->Triangles(t).Centroid;
			// Minus one marks that no mate has been measured yet; afterwards D holds the distance
			// to the nearest mate.
			FLOAT D = -1.f;
			for (const FVector& At : Mates)
				if (D < 0.f || (At - C).Size() < D) D = (At - C).Size();
			if (D < RegroupMateReach) continue;
			FRegroupPoint Point;
			Point.Triangle = t;
			Point.Centre = C;
			Point.Distance = D;
			// Inserting before the first smaller distance keeps the list sorted farthest first:
			// 300, 500 and 400 end up as 500, 400, 300. Step 1 relies on this when it takes entry
			// 0 as the best one left.
			INT At = R.Points.Num();
			for (INT i = 0; i < R.Points.Num(); ++i)
				if (R.Points(i).Distance < D)
				{
					At = i;
					break;
				}
			R.Points.InsertItem(Point, At);
		}
		if (R.Points.Num() == 0)
		{
			Interrupt();
			return;
		}
		R.Counter = 0;
		R.Step = 1;
		return;
	}
	case 1:
	{
		AEAIManager* Manager = GetAIManager();
		// A refused turn leaves everything as it was, and the same candidate is tried at a later
		// poll.
		if (R.Points.Num() == 0 || (Manager && !Manager->TakePhasedTurn(Controller, 1))) return;
		TArray<INT> Inside;
		Mesh->GetAreaTriangles(Region, Inside, 1);
		// The region's triangles are switched off so that the path cannot cross it. They must be
		// switched on again before any return, or later searches on this mesh would find them
		// closed.
		for (INT t : Inside)
			if (Mesh->Triangles.IsValidIndex(t)) Mesh->SetTriangleEnabled(t, 0);
		TArray<INT> Corridor;
		Mesh->FindCoverPath(Controller->GetNavMeshBaseName(), Controller->PawnTriangle, R.Points(0).Triangle, Corridor, NSM_AvoidListed, 0, nullptr,
			nullptr);
		for (INT t : Inside)
			if (Mesh->Triangles.IsValidIndex(t)) Mesh->SetTriangleEnabled(t, 1);
		if (Corridor.Num())
		{
			for (INT t : Inside) R.AvoidTriangles.AddItem(t);
			LatentFlags |= PLT_Success;
			R.Step = 2;
			return;
		}
		// No way round the region to this triangle, so it is dropped and the next farthest is
		// tried at the next turn.
		R.Points.Remove(0);
		if (R.Points.Num() == 0) Interrupt();
		return;
	}
	default:
		if ((LatentFlags & PLT_Success) && R.Points.Num())
		{
			// The mover receives the region's triangles only now, after success, so a failed
			// regroup leaves its avoid list alone.
			if (Controller->Host) Controller->Host->Mover.AvoidTriangles = R.AvoidTriangles;
			RegroupLocation = R.Points(0).Centre + FVector(0.f, 0.f, RegroupLift);
		}
		Interrupt();
		return;
	}
}

INT ABaseSoldier::CheckObstacleTo(const FVector& Point)
{
	APawn* Pawn = GetPawn();
	if (!Pawn) return 0;
	INT Loop = -1;
	UBOOL bFlag = 0;
	// The loop found first is handed to a second search. The answer rests on the flag as it stands
	// after the last call, not on whether a loop was found.
	if (FindObstacleLoop(Pawn->Location, Point, Loop, bFlag, -1)) FindObstacleLoop(Pawn->Location, Point, Loop, bFlag, Loop);
	return bFlag ? ObstacleInTheWay : 0;
}

static void intABaseSoldierexecStartRegroup(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack)) S->StartRegroup();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecStartRegroup, 2115)

static void intABaseSoldierexecPollRegroupSearch(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Run by the latent machinery, not a statement: nothing to read.
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// A poll that arrives when the latent action is no longer the regroup does nothing.
	if (S && S->LatentAction == SLT_Regroup) S->PollRegroup();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecPollRegroupSearch, 2116)

static void intABaseSoldierexecCheckObstacleTo(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	// An out vector the search never writes.
	P_GET_REF(FVector, Ignored)
	P_FINISH
	(void)Ignored;
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(INT, S ? S->CheckObstacleTo(Point) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecCheckObstacleTo, 2100)
