// Three steps soldier script takes that need nothing of a soldier, and so
// are the civilian's as well: taking up the paired pawn as the one it
// follows, giving up the door it holds, and a point to fall back to away
// from the enemy.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Skills/DoorUse.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr FLOAT RetreatReach = 360.f;
}

UBOOL ABaseCivilian::GetRetreatPoint(FVector& Point)
{
	const APawn* Pawn = GetPawn();
	const AActor* Enemy = Controller ? Controller->Enemy : nullptr;
	if (!Pawn || !Enemy) return 0;
	const FVector Q = Pawn->Location + RetreatReach * (Pawn->Location - Enemy->Location).SafeNormal();
	if (!CanMoveDirectlyTo(Q, 0)) return 0;
	Point = Q;
	return 1;
}

void ABaseCivilian::ReleaseHeldDoor()
{
	FEdgeUseTable* Table = Controller ? Controller->EdgeUseTable() : nullptr;
	// Only a door the NPC holds and nothing else: other marks on the edge are another matter.
	if (!Table || Controller->MarkedEdge.Flags != EUB_DoorInUse) return;
	ReleaseDoor(*Table, Controller->MarkedEdge, Controller->DoorUse);
}

static void intABaseCivilianexecTakeCarriedPawn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	if (C && C->Controller) C->Controller->TakeCarriedPawn();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecTakeCarriedPawn, 1568)

static void intABaseCivilianexecReleaseDoor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->ReleaseHeldDoor();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecReleaseDoor, 2105)

static void intABaseCivilianexecGetRetreatPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(FVector, Point)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->GetRetreatPoint(Point) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecGetRetreatPoint, 1582)
