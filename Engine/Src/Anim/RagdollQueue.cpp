/*
 * Queues impulses and pushes for ragdoll bodies in two separate pending lists of the instance.
 * Both go through one helper, which silently drops the entry when the level of a ragdolling owner
 * forbids impulses.
 */
#include "engine/Anim/SkeletalMeshInstance.h"

#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"

namespace
{
	UBOOL RefusesQueue(UObject* Owner)
	{
		const AActor* Actor = Cast<AActor>(Owner);
		// A missing actor, other physics or no level info does not refuse, so the entry is still
		// queued.
		if (!Actor || Actor->Physics != PM_Ragdoll || !Actor->LevelInfo) return 0;
		return (Actor->LevelInfo->PhysicsSettingsFlags & ALevelInfo::PSF_NoRagdollImpulses) != 0;
	}

	void Queue(UObject* Owner, TArray<FBodyImpulse>& List, BYTE Body, const FVector& V)
	{
		if (RefusesQueue(Owner)) return;
		FBodyImpulse Entry;
		Entry.Body = Body;
		Entry.Impulse = V;
		List.AddItem(Entry);
	}
}

void USkeletalMeshInstance::QueueRagdollImpulse(BYTE Body, const FVector& Impulse) { Queue(Actor, PendingBodyImpulses, Body, Impulse); }

void USkeletalMeshInstance::QueueRagdollPush(BYTE Body, const FVector& Push) { Queue(Actor, PendingBodyOffsets, Body, Push); }
