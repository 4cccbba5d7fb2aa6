// Where the device interactions walk their user: in front of a med kit, at
// the side of a generator (further for an NPC, at its own height), in front of
// a telemetric lock, each facing the device.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/GeneratorInteraction.h"
#include "gameplay/Interactions/MedKitInteraction.h"
#include "gameplay/Interactions/NpcZoneInteraction.h"
#include "gameplay/Interactions/TelemetricInteraction.h"
#include "gameplay/Objects/Generator.h"
#include "gameplay/Objects/MedKit.h"
#include "gameplay/Objects/RetinalScanner.h"

#include <cstdlib>

// A pawn whose script keeps where its interaction walks it.
class APlacementTestPawn : public APawn
{
	DECLARE_CLASS(APlacementTestPawn, APawn, 0, GameplayTest)
	void StaticConstructor()
	{
		// The two fields are declared in this class and not in APawn, so they are registered by
		// name, offset and kind for the interaction to reach them. Renaming one in the table would
		// cut that link.
		const FNativeMember Members[] = {
			{TEXT("InteractionTargetLocation"), CPP_PROPERTY_OFFSET(InteractionTargetLocation), NMK_Vector},
			{TEXT("InteractionTargetRotation"), CPP_PROPERTY_OFFSET(InteractionTargetRotation), NMK_Rotator},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	FVector InteractionTargetLocation{0.f, 0.f, 0.f};
	FRotator InteractionTargetRotation{0, 0, 0};
};
IMPLEMENT_CLASS(APlacementTestPawn)

using gameplaytest::GameplayRoomTest;

TEST_F(GameplayRoomTest, DeviceInteractionsWalkTheirUserInFrontOfTheDevice)
{
	enum EDevice { MedKit, Generator, Lock };
	// For the generator facing +X, the target lies 20 forward and 45 to the side, as much as both
	// radii together. An NPC stands 30 further out and 40 higher. The yaw of 16384 then looks
	// along +Y, back at the device.
	const struct
	{
		const char* What;
		EDevice Device;
		INT Yaw;
		UBOOL bNpc;
		FVector Target;
		// Compared through a signed 16-bit difference, so whole turns do not matter: a yaw of
		// 49152 meets an expected -16384, because they are 65536 apart.
		INT TargetYaw;
	} Cases[] = {
		// Pawn radius 20, device at (10, 20, 30), device radius 25.
		{"a med kit facing +X", MedKit, 0, 0, FVector(10 + 34, 20, 30), 32768},
		{"a med kit facing +Y", MedKit, 16384, 0, FVector(10, 20 + 34, 30), -16384},
		{"a generator facing +X", Generator, 0, 0, FVector(10 + 20, 20 - 45, 30), 16384},
		{"a generator for an NPC", Generator, 0, 1, FVector(10 + 20, 20 - 75, 30 + 40), 16384},
		{"a telemetric lock facing +X", Lock, 0, 0, FVector(10 + 26, 20, 30), 32768},
	};
	for (const auto& C : Cases)
	{
		AEGameplayObject* Device = nullptr;
		AEInteractObject* Use = nullptr;
		if (C.Device == MedKit)
		{
			Device = static_cast<AEGameplayObject*>(Place(AEMedKit::StaticClass(), FVector(10, 20, 30)));
			Use = static_cast<AEInteractObject*>(Place(AEMedKitInteraction::StaticClass(), FVector(10, 20, 30)));
		}
		else if (C.Device == Generator)
		{
			Device = static_cast<AEGameplayObject*>(Place(AEGenerator::StaticClass(), FVector(10, 20, 30)));
			Use = static_cast<AEInteractObject*>(Place(AEGeneratorInteraction::StaticClass(), FVector(10, 20, 30)));
		}
		else
		{
			Device = static_cast<AEGameplayObject*>(Place(AEDualLock::StaticClass(), FVector(10, 20, 30)));
			Use = static_cast<AEInteractObject*>(Place(AETelemetricLockInteraction::StaticClass(), FVector(10, 20, 30)));
		}
		Device->SetCollisionSize(25.f, 25.f, 1);
		Device->SetRotation(FRotator(0, C.Yaw, 0));
		// Owner, size and rotation are all in place before SetPawnPosition, since the expected
		// targets depend on them.
		Use->SetOwner(Device);
		Use->PostBeginPlay();
		// Starts away from every target in the table, so a location left at the pawn's own place
		// could not pass.
		APlacementTestPawn* P = static_cast<APlacementTestPawn*>(Place(APlacementTestPawn::StaticClass(), FVector(-60, 0, 0)));
		P->SetCollisionSize(20.f, 40.f, 1);
		// The pawn gets either 0x40 or the player flag, never both from here. That choice alone
		// separates the two generator cases.
		P->ActorFlags2 |= AF2_IsPawn | (C.bNpc ? 0x40u : static_cast<DWORD>(AF2_IsPlayerPawn));
		Use->SetPawnPosition(P);
		EXPECT_NEAR(P->InteractionTargetLocation.X, C.Target.X, 0.01f) << C.What;
		EXPECT_NEAR(P->InteractionTargetLocation.Y, C.Target.Y, 0.01f) << C.What;
		EXPECT_NEAR(P->InteractionTargetLocation.Z, C.Target.Z, 0.01f) << C.What;
		// A direction turned back into a rotation may land a unit off.
		EXPECT_LE(std::abs(static_cast<SWORD>((P->InteractionTargetRotation.Yaw - C.TargetYaw) & 0xFFFF)), 2) << C.What;
	}
}

TEST_F(GameplayRoomTest, TheNpcZoneWalksItsUserToTheNpcTurnedAQuarterFromIt)
{
	// The turn is exactly 16000 units, where a quarter of 65536 would be 16384: 32768 + 16000 =
	// 48768. The comparison below has no tolerance.
	const struct { const char* What; INT NpcYaw; INT TargetYaw; } Cases[] = {
		{"an NPC facing +X", 0, 16000},
		{"an NPC turned half round", 32768, 48768},
	};
	for (const auto& C : Cases)
	{
		APawn* Npc = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(10, 20, 30)));
		// Pitch and roll are given values so that the zeros expected below show they are dropped
		// and just the yaw is carried over.
		Npc->SetRotation(FRotator(1200, C.NpcYaw, 300));
		AENpcZoneInteraction* Zone = static_cast<AENpcZoneInteraction*>(Place(AENpcZoneInteraction::StaticClass(), Npc->Location));
		Zone->SetOwner(Npc);
		Zone->PostBeginPlay();
		APlacementTestPawn* P = static_cast<APlacementTestPawn*>(Place(APlacementTestPawn::StaticClass(), FVector(-60, 0, 0)));
		Zone->SetPawnPosition(P);
		// Unlike the devices, the NPC's place is used unchanged, with no distance added for either
		// pawn.
		EXPECT_EQ(P->InteractionTargetLocation, Npc->Location) << C.What;
		EXPECT_EQ(P->InteractionTargetRotation, FRotator(0, C.TargetYaw, 0)) << C.What;
	}
}
