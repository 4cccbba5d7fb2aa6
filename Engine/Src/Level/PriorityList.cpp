// The level information's priority list: actors linked through their own
// PriorityNext, highest priority first, and the two natives that put an actor
// in and take it out.
#include "engine/Level/Actor.h"
#include "ActorNativeSupport.h"

#include "engine/Level/LevelInfo.h"

namespace
{
	// Removing an actor of this priority leaves its related actors of other
	// non-zero priorities in the list.
	constexpr BYTE KeepRelatedPriority = 60;

	void Unlink(ALevelInfo& Info, AActor* Actor)
	{
		for (AActor** Link = &Info.PriorityListHead; *Link; Link = &(*Link)->PriorityNext)
			if (*Link == Actor)
			{
				*Link = Actor->PriorityNext;
				break;
			}
		Actor->PriorityNext = nullptr;
	}
}

void AActor::AddToPriorityList(BYTE NewPriority)
{
	if (HasFlag2(AF2_NoPriorityList)) return;
	RemoveFromPriorityList(1);
	PriorityByte = NewPriority;
	if (!LevelInfo) return;
	// A newcomer goes ahead of the actors of its own priority.
	AActor** Link = &LevelInfo->PriorityListHead;
	while (*Link && (*Link)->PriorityByte > NewPriority) Link = &(*Link)->PriorityNext;
	PriorityNext = *Link;
	*Link = this;
}

void AActor::RemoveFromPriorityList(UBOOL bAlone)
{
	const BYTE OldPriority = PriorityByte;
	PriorityByte = 0;
	if (!LevelInfo || !LevelInfo->PriorityListHead) return;
	TArray<AActor*> Leaving;
	if (!bAlone)
	{
		CollectRelatedActors(Leaving, 0);
		if (OldPriority == KeepRelatedPriority)
			for (INT i = Leaving.Num() - 1; i >= 0; --i)
				if (Leaving(i) && Leaving(i)->PriorityByte != 0 && Leaving(i)->PriorityByte != KeepRelatedPriority) Leaving.Remove(i);
	}
	Leaving.AddItem(this);
	for (AActor* A : Leaving)
	{
		if (!A) continue;
		A->PriorityByte = 0;
		Unlink(*LevelInfo, A);
	}
}

static void intAActorexecAddToPriorityList(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->AddToPriorityList(Actor->PriorityByte);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecAddToPriorityList, 1514)

static void intAActorexecRemoveFromPriorityList(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->RemoveFromPriorityList(0);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecRemoveFromPriorityList, 1515)
