// Whether the NPC may open a door itself: not while it walks as one of a
// pair (its leader's way decides), not in a fight, and not while it is already
// busy opening one.
#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Skills/NpcDoorLink.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"

UBOOL AEAIController::CanOpenDoor(AActor* Door)
{
	FNpcDoorLink* Link = appNpcDoorLink();
	if (!Door || !Link || !Link->IsUsable(Door)) return 0;
	if (Pattern)
	{
		if (Pattern->GetPatternFlags() & PMF_Combat) return 0;
		FJointView Joint;
		if (Pattern->GetJointView(Joint) && Joint.Partner && *Joint.Partner) return 0;
	}
	return DoorUse.OpenDoorType == 0;
}

static void intAEAIControllerexecCanUseDoor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Door)
	P_FINISH
	AEAIController* C = Cast<AEAIController>(Self ? Self : Stack.Object);
	P_RESULT(UBOOL, C ? C->CanOpenDoor(Cast<AActor>(Door)) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecCanUseDoor, 2314)
