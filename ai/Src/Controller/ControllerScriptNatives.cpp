// The controller's script natives for its goals and its footing, reached by
// index only. Before its first update on a mesh the NPC has no walking part:
// it then stands wherever it is.
#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/Goal.h"
#include "ai/NavMesh/NavMesh.h"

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
