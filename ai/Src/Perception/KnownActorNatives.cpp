// The controller's script natives for its known pawns, reached by index only.
// Before its first update on a mesh an NPC knows nobody: the natives then do
// nothing and find no record.
#include "ai/Controller/EAIController.h"
#include "ai/Perception/NpcKnowledge.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"

namespace
{
	AEAIController* MindOf(UObject* Self, FScriptFrame& Stack) { return Cast<AEAIController>(Self ? Self : Stack.Object); }

	// What script sees of the knowledge follows it at once, not only at the next update.
	void MirrorEnemy(AEAIController& C, const FNpcKnowledge& K)
	{
		C.Enemy = K.Enemy;
		C.EnemyIndex = K.EnemyIndex;
	}
}

static void intAEAIControllerexecUpdateActorRecord(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Seen)
	P_GET(UBOOL, bVisible)
	P_GET(UBOOL, bSensed)
	P_GET(INT, Extra)
	P_FINISH
	AEAIController* C = MindOf(Self, Stack);
	FNpcKnowledge* K = C ? C->Knowledge() : nullptr;
	AActor* Actor = Cast<AActor>(Seen);
	if (!K || !Actor) return;
	const INT Index = K->FindKnownActor(Actor);
	if (Index < 0) return;
	K->UpdateActorRecord(Index, bVisible, bSensed, Extra, 0);
	MirrorEnemy(*C, *K);
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecUpdateActorRecord, 1808)

static void intAEAIControllerexecSetEnemy(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, NewEnemy)
	P_GET(UBOOL, bNotify)
	P_FINISH
	AEAIController* C = MindOf(Self, Stack);
	FNpcKnowledge* K = C ? C->Knowledge() : nullptr;
	AActor* Actor = Cast<AActor>(NewEnemy);
	if (!K || !Actor || !Actor->HasFlag2(AF2_IsPawn)) return;
	K->SetEnemy(static_cast<APawn*>(Actor), 0, bNotify);
	MirrorEnemy(*C, *K);
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecSetEnemy, 2321)

static void intAEAIControllerexecGetKnownActorIndex(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Seen)
	P_FINISH
	AEAIController* C = MindOf(Self, Stack);
	const FNpcKnowledge* K = C ? C->Knowledge() : nullptr;
	P_RESULT(INT, K ? K->FindKnownActor(Cast<AActor>(Seen)) : -1)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecGetKnownActorIndex, 2404)
