// The controller's script natives for its goals and its footing, reached by
// index only. Before its first update on a mesh the NPC has no walking part:
// it then stands wherever it is.
#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/Goal.h"
#include "ai/NavMesh/NavMesh.h"

#include "engine/Level/Pawn.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"

namespace
{
	AEAIController* MindOf(UObject* Self, FScriptFrame& Stack) { return Cast<AEAIController>(Self ? Self : Stack.Object); }

	// A low ceiling over the pawn's triangle keeps it crouched.
	UBOOL CanStandUp(AEAIController& C)
	{
		if (!C.Host || !C.Host->Mover.NavMesh)
			return 1;
		FNpcMover& M = C.Host->Mover;
		M.LocatePawn();
		const UENavMesh& Mesh = *M.NavMesh;
		return !(M.PawnTriangle >= 0 && M.PawnTriangle < Mesh.Triangles.Num() && Mesh.Triangles(M.PawnTriangle).bCrouch);
	}

	// How far off the mesh a point may lie and still count as on it, when near is enough.
	constexpr FLOAT NearMeshDistance = 70.f;
	// A zero point stands for the pawn's own place, taken this much above its location.
	constexpr FLOAT PawnPointRaise = 35.f;

	// Over a triangle of the level's own mesh (bLevelMesh) or of the one the pawn walks on now.
	UBOOL IsPointOnNavMesh(AEAIController& C, UBOOL bLevelMesh, UBOOL bAllowNear, FVector Point)
	{
		if (!C.NavMesh) return 0;
		if (Point.IsZero())
		{
			if (!C.Pawn) return 0;
			Point = C.Pawn->Location + FVector(0.f, 0.f, PawnPointRaise);
		}
		const FName Mask = bLevelMesh ? FName(NAME_None) : C.GetNavMeshBaseName();
		INT Triangle = -1;
		FVector Dropped;
		if (C.NavMesh->FindTriangle(Mask, Point, Triangle, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL)) return 1;
		if (!bAllowNear) return 0;
		FVector Nearest;
		if (!C.NavMesh->FindNearestTriangle(Mask, Point, Triangle, &Nearest, NAV_EXCLUDE_USUAL, -1, 0, 0)) return 0;
		return (Nearest - Point).SizeSquared() <= NearMeshDistance * NearMeshDistance;
	}
}

static void intAEAIControllerexecAddGoal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Goal)
	P_GET(UBOOL, bDefault)
	P_FINISH
	if (AEAIController* C = MindOf(Self, Stack)) C->AddGoal(Cast<UEGoal>(Goal), bDefault);
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecAddGoal, 1801)

static void intAEAIControllerexecCanStandUp(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEAIController* C = MindOf(Self, Stack);
	P_RESULT(UBOOL, C ? CanStandUp(*C) : 1)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecCanStandUp, 2233)

static void intAEAIControllerexecIsPointOnNavMesh(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UBOOL, bLevelMesh)
	P_GET(UBOOL, bAllowNear)
	P_GET(FVector, Point)
	P_FINISH
	AEAIController* C = MindOf(Self, Stack);
	P_RESULT(UBOOL, C ? IsPointOnNavMesh(*C, bLevelMesh, bAllowNear, Point) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecIsPointOnNavMesh, 2340)
