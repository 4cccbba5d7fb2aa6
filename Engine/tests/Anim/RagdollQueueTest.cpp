// Hits and kicks queue pushes for a ragdoll's bodies, unless the level's physics settings
// refuse them while the owner is a ragdoll.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "../Level/ActorTestFixtures.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"

#include <gtest/gtest.h>

TEST(RagdollQueue, ARagdollOfALevelThatRefusesThemQueuesNothing)
{
	struct FCase
	{
		BYTE Physics;
		DWORD SettingsFlags;
		UBOOL bLevelInfo;
		INT Queued;
	};
	const FCase Cases[] = {
		{PM_Ragdoll, 0, 1, 1},
		{PM_Ragdoll, ALevelInfo::PSF_NoRagdollImpulses, 1, 0},
		// Only the one bit refuses.
		{PM_Ragdoll, ~DWORD(ALevelInfo::PSF_NoRagdollImpulses), 1, 1},
		// Before it goes limp the pushes wait for it.
		{PM_Walking, ALevelInfo::PSF_NoRagdollImpulses, 1, 1},
		{PM_Ragdoll, ALevelInfo::PSF_NoRagdollImpulses, 0, 1},
	};
	for (const FCase& C : Cases)
	{
		FActorWorld W;
		AActor* Owner = W.Spawn<AActor>();
		Owner->Physics = C.Physics;
		Owner->LevelInfo = C.bLevelInfo ? W.Info : nullptr;
		W.Info->PhysicsSettingsFlags = C.SettingsFlags;
		USkeletalMeshInstance* I = ConstructObject<USkeletalMeshInstance>(USkeletalMeshInstance::StaticClass(), W.Level);
		I->SetActor(Owner);
		I->QueueRagdollImpulse(3, FVector(0, 0, 50));
		I->QueueRagdollPush(4, FVector(10, 0, 0));
		I->QueueRagdollPush(5, FVector(0, 10, 0));
		const int Case = static_cast<int>(&C - Cases);
		ASSERT_EQ(I->PendingBodyImpulses.Num(), C.Queued) << Case;
		ASSERT_EQ(I->PendingBodyOffsets.Num(), 2 * C.Queued) << Case;
		if (!C.Queued) continue;
		EXPECT_EQ(I->PendingBodyImpulses(0).Body, 3);
		EXPECT_EQ(I->PendingBodyImpulses(0).Impulse, FVector(0, 0, 50));
		EXPECT_EQ(I->PendingBodyOffsets(1).Body, 5);
		EXPECT_EQ(I->PendingBodyOffsets(1).Impulse, FVector(0, 10, 0));
	}
}
