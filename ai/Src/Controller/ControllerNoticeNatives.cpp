// The controller's script natives that tell it of things: who it knows,
// where its pawn stands on the mesh, how far its way goes, and an actor it
// should come round in front of; reached by index only.
#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Manager/EAIManager.h"
#include "ai/Perception/NpcKnowledge.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"

namespace
{
	AEAIController* SelfController(UObject* Self, FScriptFrame& Stack) { return Cast<AEAIController>(Self ? Self : Stack.Object); }

	// How far in front of an actor the NPC is sent to stand.
	constexpr FLOAT InFrontReach = 50.f;
	constexpr BYTE AIEVENT_InFrontOf = 176;
}

static void intAEAIControllerexecIgnoreByte(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	// The parameter is read (and any expression in it evaluated) so the script goes on after it.
	P_GET(BYTE, Ignored)
	(void)Ignored;
	P_FINISH
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecIgnoreByte, 1803)

void AEAIController::UpdatePawnTriangle()
{
	if (!Host || !Host->Mover.NavMesh) return;
	Host->Mover.LocatePawn();
	PawnTriangle = Host->Mover.PawnTriangle;
}

static void intAEAIControllerexecUpdatePawnTriangle(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEAIController* C = SelfController(Self, Stack)) C->UpdatePawnTriangle();
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecUpdatePawnTriangle, 1804)

static void intAEAIControllerexecNotifyInFrontOf(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Object)
	P_FINISH
	AEAIController* C = SelfController(Self, Stack);
	AActor* Actor = Cast<AActor>(Object);
	// Without an actor there is nothing to stand in front of.
	if (!C || !C->AIManager || !Actor) return;
	FAIEvent E;
	E.Code = AIEVENT_InFrontOf;
	E.Subject = Actor;
	E.Location = Actor->Location + Actor->Rotation.Vector() * InFrontReach;
	C->AIManager->SendAIEvent(C, E);
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecNotifyInFrontOf, 2315)

static void intAEAIControllerexecAddKnownActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Object)
	P_FINISH
	AEAIController* C = SelfController(Self, Stack);
	FNpcKnowledge* K = C ? C->Knowledge() : nullptr;
	// One record per pawn: a second record would split what is known of it.
	if (APawn* Pawn = Cast<APawn>(Object); K && Pawn && K->FindKnownActor(Pawn) < 0) K->AddKnownActor(Pawn);
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecAddKnownActor, 2349)

static void intAEAIControllerexecGetPathLength(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEAIController* C = SelfController(Self, Stack);
	P_RESULT(FLOAT, C && C->Host ? C->Host->Mover.GetPathLength() : 0.f)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecGetPathLength, 2403)
