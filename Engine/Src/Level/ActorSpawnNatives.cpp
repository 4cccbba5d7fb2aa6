// The script natives that spawn and destroy actors and arm an actor's timer.
#include "ActorNativeSupport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"

static void intAActorexecSpawn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	P_GET(UObject*, SpawnClass)
	P_GET(UObject*, SpawnOwner)
	P_GET(FName, SpawnTag)
	P_GET_OPT(FVector, SpawnLocation, Actor ? Actor->Location : FVector(0, 0, 0))
	P_GET_OPT(FRotator, SpawnRotation, Actor ? Actor->Rotation : FRotator(0, 0, 0))
	P_FINISH
	AActor* Spawned = nullptr;
	UClass* Class = Cast<UClass>(SpawnClass);
	if (Actor && Actor->Level && Class)
	{
		Spawned = Actor->Level->SpawnActor(Class, NAME_None, SpawnLocation, SpawnRotation, nullptr, 0, 0,
			Cast<AActor>(SpawnOwner), Actor->Instigator);
		// The class's own tag gives way also to None.
		if (Spawned) Spawned->Tag = SpawnTag;
	}
	P_RESULT(AActor*, Spawned)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSpawn, 278)

static void intAActorexecDestroy(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	P_RESULT(INT, Actor && Actor->Level ? Actor->Level->DestroyActor(Actor) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecDestroy, 279)

static void intAActorexecSetTimer(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, NewTimerRate)
	P_GET(INT, bLoop)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack))
	{
		Actor->TimerCounter = 0.f;
		// A rate of 0 disarms the timer; the loop bit is kept all the same.
		Actor->TimerRate = NewTimerRate;
		AActor::SetBit(Actor->ActorFlags1, AF1_TimerLoop, bLoop != 0);
	}
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetTimer, 280)

FNativeSymbol GActorSpawnNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AActor, Spawn)
	ACTOR_NATIVE_SYMBOL(AActor, Destroy)
	ACTOR_NATIVE_SYMBOL(AActor, SetTimer)
	{nullptr, nullptr}};
