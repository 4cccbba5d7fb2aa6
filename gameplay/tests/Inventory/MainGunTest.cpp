// The main gun: the loadout that mounts two of its four attachments, the
// swap and the part meshes that follow the active kind, the switch
// animation's steps, the accuracy the scope and the active attachment tune,
// the aim a zoomed scope takes over, the attachments' ammunition behind the
// common operations, and what goes with the gun.
#include "InventoryTestSupport.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Inventory/ELauncherAttach.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/EMuzzleFlash.h"
#include "gameplay/Inventory/EScopeAttachment.h"
#include "gameplay/Inventory/EShotgunAttach.h"

#include <cmath>
#include <string>
#include <vector>

// A main gun whose script answers GetScope with the scope the test sets and
// records the events it is sent; the test gives its class the spreads 1, 4 and 2.
class AMainGunTestGun : public AEMainGun
{
	DECLARE_CLASS(AMainGunTestGun, AEMainGun, 0, GameplayTest)
	AEScopeAttachment* Scope = nullptr;
	std::vector<std::string> Events;
	std::vector<AEWeaponAttachment*> ResetParts;
	void DeliverEvent(FName Event, void* Parms) override
	{
		const std::string Name = coretest::Narrow(*Event);
		Events.push_back(Name);
		if (Name == "GetScope" && Parms && Scope) *static_cast<AEScopeAttachment**>(Parms) = Scope;
		if (Name == "ResetAttachment" && Parms) ResetParts.push_back(*static_cast<AEWeaponAttachment**>(Parms));
	}
};
IMPLEMENT_CLASS(AMainGunTestGun)

class MainGun : public gameplaytest::InventoryRoomTest
{
protected:
	void SetUp() override
	{
		InventoryRoomTest::SetUp();
		AEMainGun* Defaults = static_cast<AEMainGun*>(const_cast<UObject*>(AMainGunTestGun::StaticClass()->GetDefaultObject()));
		Defaults->BaseSpread = 1.f;
		Defaults->MaxSpread = 4.f;
		Defaults->SpreadRecovery = 2.f;
		Shooter = static_cast<AWeaponTestPlayer*>(Place(AWeaponTestPlayer::StaticClass(), FVector(0, 0, 0)));
		Shooter->Pawn = Holder;
		Holder->Controller = Shooter;
		Gun = static_cast<AMainGunTestGun*>(Place(AMainGunTestGun::StaticClass(), FVector(0, 0, 0)));
		Gun->HolderController = Shooter;
		Gun->Owner = Holder;
		Gun->Range = 1000;
		// One mesh pair per kind, the scope meshes of kinds 0 and 1 alike.
		for (INT k = 0; k < ATTACH_KindCount; ++k)
		{
			Scopes[k] = k == 1 ? Scopes[0] : worldtest::NewObject<UStaticMesh>();
			Grips[k] = worldtest::NewObject<UStaticMesh>();
			FAttachmentMeshes M;
			M.ScopeMesh = Scopes[k];
			M.GripMesh = Grips[k];
			Gun->AttachmentMeshes.AddItem(M);
		}
		Gun->ScopePart = Part();
		Gun->GripPart = Part();
		Gun->ShiftPart = Part();
		Gun->ShiftPart->AttachOffset = FVector(1, 2, 3);
	}
	AEWeaponAttachment* Part() { return static_cast<AEWeaponAttachment*>(Place(AEWeaponAttachment::StaticClass(), FVector(0, 0, 0))); }

	AWeaponTestPlayer* Shooter = nullptr;
	AMainGunTestGun* Gun = nullptr;
	UStaticMesh* Scopes[ATTACH_KindCount] = {};
	UStaticMesh* Grips[ATTACH_KindCount] = {};
};

TEST_F(MainGun, AFullLoadoutMountsTheForegripAndTheLauncherOnly)
{
	Gun->AttachLoadout(1, 1, 1, 1);
	ASSERT_NE(Gun->Foregrip, nullptr);
	ASSERT_NE(Gun->Launcher, nullptr);
	EXPECT_EQ(Gun->SniperAttachment, nullptr) << "both places were taken";
	EXPECT_EQ(Gun->ShotgunAttachment, nullptr);
	EXPECT_EQ(Gun->ActiveAttachment, Gun->Foregrip);
	EXPECT_EQ(Gun->OtherAttachment, Gun->Launcher);
	EXPECT_EQ(Gun->ActiveIndex, ATTACH_Foregrip);
	EXPECT_EQ(Gun->OtherIndex, ATTACH_Launcher);
	EXPECT_EQ(Gun->Foregrip->StaticMesh, nullptr) << "the parts show the attachments";
	EXPECT_EQ(Gun->Foregrip->Owner, Gun);
	ASSERT_NE(Gun->ReflexSight, nullptr);
	EXPECT_FALSE(Gun->ReflexSight->IsZoomed());
	EXPECT_EQ(Gun->ScopePart->StaticMesh, Scopes[0]);
	EXPECT_EQ(Gun->GripPart->StaticMesh, Grips[0]);
	// A second loadout spawns nothing more: the sight and the owned kinds stay.
	AEReflexSightAttach* Sight = Gun->ReflexSight;
	EXPECT_EQ(Gun->SpawnAttachment(AEShotgunAttach::StaticClass()), nullptr);
	Gun->AttachLoadout(1, 1, 1, 1);
	EXPECT_EQ(Gun->ReflexSight, Sight);
	EXPECT_EQ(Gun->ShotgunAttachment, nullptr);
}

TEST_F(MainGun, ASwapExchangesTheMountedKindsAndThePartsFollow)
{
	Gun->AttachLoadout(1, 0, 0, 1);
	ASSERT_EQ(Gun->ActiveAttachment, Gun->Foregrip);
	Gun->SwapAttachments();
	EXPECT_EQ(Gun->ActiveAttachment, Gun->ShotgunAttachment);
	EXPECT_EQ(Gun->OtherAttachment, Gun->Foregrip);
	EXPECT_EQ(Gun->ActiveIndex, ATTACH_Shotgun);
	EXPECT_EQ(Gun->OtherIndex, ATTACH_Foregrip);
	EXPECT_EQ(Gun->ScopePart->StaticMesh, Scopes[3]);
	EXPECT_EQ(Gun->GripPart->StaticMesh, Grips[3]);
	// With one mounted attachment there is nothing to swap with.
	Gun->RemoveAttachments(1, 1, 1, 1);
	Gun->AttachLoadout(0, 1, 0, 0);
	Gun->SwapAttachments();
	EXPECT_EQ(Gun->ActiveAttachment, Gun->Launcher);
	EXPECT_EQ(Gun->OtherAttachment, nullptr);
}

TEST_F(MainGun, OnlyAPartWhoseMeshDiffersIsSwitchedAndItsStepsCarryItToTheHandAndBack)
{
	Gun->AttachLoadout(1, 1, 0, 0);
	Gun->SwitchPart = SWITCH_Grip;
	EXPECT_FALSE(Gun->PartDiffers(SWITCH_Scope)) << "kinds 0 and 1 share their scope mesh";
	EXPECT_FALSE(Gun->PartDiffers(2)) << "no third part";
	EXPECT_EQ(Gun->SwitchPart, SWITCH_Grip);
	Gun->SwitchPart = SWITCH_Scope;
	EXPECT_TRUE(Gun->PartDiffers(SWITCH_Grip));
	EXPECT_EQ(Gun->SwitchPart, SWITCH_Grip);

	AEWeaponAttachment* Grip = Gun->GripPart;
	Grip->AttachOffset = FVector(5, 0, -2);
	Gun->SwitchStep(1);
	EXPECT_EQ(Grip->Base, Holder);
	EXPECT_EQ(Grip->AttachBoneName, FName(MAINGUN_GripBone));
	Gun->SwitchStep(2);
	EXPECT_TRUE(Grip->HasFlag3(AF3_Hidden));
	EXPECT_EQ(Grip->StaticMesh, Grips[ATTACH_Launcher]) << "the second kind's grip";
	Gun->SwitchStep(3);
	EXPECT_FALSE(Grip->HasFlag3(AF3_Hidden));
	Gun->SwitchStep(4);
	EXPECT_EQ(Grip->Base, nullptr);
	EXPECT_EQ(Grip->AttachBoneName, FName(NAME_None));
	ASSERT_FALSE(Gun->ResetParts.empty());
	EXPECT_EQ(Gun->ResetParts.back(), Grip) << "the gun takes the part back";
}

TEST_F(MainGun, TheScopeAndTheActiveAttachmentTuneTheClasssSpreads)
{
	Gun->BaseSpread = Gun->MaxSpread = Gun->SpreadRecovery = 99.f;
	Gun->AttachLoadout(1, 0, 0, 0);
	// The reflex sight unzoomed changes nothing; the foregrip steadies.
	EXPECT_FLOAT_EQ(Gun->BaseSpread, 0.6f);
	EXPECT_FLOAT_EQ(Gun->MaxSpread, 2.5f);
	EXPECT_FLOAT_EQ(Gun->SpreadRecovery, 3.2f);
	Gun->Scope = Gun->ReflexSight;
	Gun->ReflexSight->SetZoomed(1);
	Gun->RecomputeAccuracy();
	EXPECT_FLOAT_EQ(Gun->BaseSpread, 0.1f * 0.6f);
	EXPECT_FLOAT_EQ(Gun->MaxSpread, 8.0f * 0.625f);
	EXPECT_FLOAT_EQ(Gun->SpreadRecovery, 20.0f * 1.6f);
	// Without any attachment the class's values come back.
	Gun->RemoveAttachments(1, 1, 1, 1);
	Gun->ReflexSight->SetZoomed(0);
	Gun->RecomputeAccuracy();
	EXPECT_FLOAT_EQ(Gun->BaseSpread, 1.f);
	EXPECT_FLOAT_EQ(Gun->MaxSpread, 4.f);
}

TEST_F(MainGun, AZoomedScopeTakesOverTheAim)
{
	Gun->AttachLoadout(0, 0, 1, 0);
	ASSERT_NE(Gun->SniperAttachment, nullptr);
	AESniperAttach* Sniper = Gun->SniperAttachment;
	Sniper->Weapon = Gun;
	Sniper->ScopeRotation = FRotator(0, 16384, 0);
	Gun->Scope = Sniper;
	Gun->EffectiveSpread = 100.f;
	const FVector Ahead(1, 0, 0);
	// Unzoomed the gun's own spread applies around the aim.
	EXPECT_LT(Gun->ApplySpread(Ahead) | Ahead, 1.f);
	Sniper->SetZoomed(1);
	const FVector Exact = Sniper->ScopeRotation.Vector();
	for (INT i = 0; i < 5; ++i) EXPECT_EQ(Gun->ApplySpread(Ahead), Exact) << "exactly the scope's direction";
	// The zoomed scope also names the point aimed at.
	Shooter->FireStart = FVector(0, 0, 0);
	Shooter->Target = FVector(500, 0, 0);
	const FVector Aimed = Gun->GetTargetPosition();
	EXPECT_NEAR(Aimed.X, Exact.X * 1000.f, 1e-2f);
	EXPECT_NEAR(Aimed.Y, Exact.Y * 1000.f, 1e-2f);
	// A zoomed reflex sight spreads around its own rotation.
	Gun->Scope = Gun->ReflexSight;
	Gun->ReflexSight->SetZoomed(1);
	Gun->ReflexSight->ScopeRotation = FRotator(0, 32768, 0);
	Gun->EffectiveSpread = 0.f;
	const FVector Back = Gun->ApplySpread(Ahead);
	EXPECT_NEAR(Back.X, -1.f, 1e-4f);
}

TEST_F(MainGun, TheAttachmentsAmmunitionStandsBehindTheCommonOperations)
{
	Gun->AttachLoadout(0, 0, 0, 1);
	AEShotgunAttach* Shotgun = Gun->ShotgunAttachment;
	ASSERT_NE(Shotgun, nullptr);
	Shotgun->Magazine.ClipCapacity = 6;
	Shotgun->Magazine.ClipAmmo = 4;
	Shotgun->Magazine.TotalAmmo = 20;
	INT Clip = -7, Reserve = -7;
	EXPECT_TRUE(Gun->GetAttachmentAmmo(Clip, Reserve));
	EXPECT_EQ(Clip, 4);
	EXPECT_EQ(Reserve, 16);
	Gun->Ammo = 10;
	Gun->ClipCapacity = 30;
	const struct { BYTE Kind; INT Clips, Rounds; UBOOL bRemove; INT Shotgun, Gun; } Cases[] = {
		{GUNAMMO_Shotgun, 1, 9, 0, 26, 10},
		{GUNAMMO_Shotgun, 0, 5, 0, 31, 10},
		{GUNAMMO_Sniper, 0, 5, 0, 31, 10},  // no sniper: nothing changes
		{GUNAMMO_Own, 1, 0, 0, 31, 40},
		{GUNAMMO_Shotgun, 0, 50, 1, 0, 40}, // never below nothing
		{GUNAMMO_Shotgun, 0, 9, 0, 9, 40},
		{GUNAMMO_Shotgun, 0, -50, 0, 0, 40}, // nor when negative rounds are added
		{GUNAMMO_Own, -3, 0, 0, 0, 0},
	};
	for (const auto& C : Cases)
	{
		if (C.bRemove) Gun->RemoveAmmo(C.Kind, C.Clips, C.Rounds);
		else Gun->AddAmmo(C.Kind, C.Clips, C.Rounds);
		EXPECT_EQ(Shotgun->Magazine.TotalAmmo, C.Shotgun) << int(C.Kind) << " " << C.Rounds;
		EXPECT_EQ(Gun->Ammo, C.Gun) << int(C.Kind) << " " << C.Rounds;
		EXPECT_LE(Shotgun->Magazine.ClipAmmo, Shotgun->Magazine.TotalAmmo);
	}
	// A foregrip answers yes and leaves the outputs; no attachment answers no.
	Gun->RemoveAttachments(1, 1, 1, 1);
	Gun->AttachLoadout(1, 0, 0, 0);
	Clip = Reserve = -7;
	EXPECT_TRUE(Gun->GetAttachmentAmmo(Clip, Reserve));
	EXPECT_EQ(Clip, -7);
	Gun->RemoveAttachments(1, 1, 1, 1);
	EXPECT_FALSE(Gun->GetAttachmentAmmo(Clip, Reserve));
}

TEST_F(MainGun, TheShiftPartMovesWithTheWeaponEventsAndTheGunTakesItsPartsWithIt)
{
	Gun->ShiftPart->SetBase(Gun);
	Gun->HandleWeaponEvent(2, 1);
	EXPECT_NEAR(Gun->ShiftPart->RelativeLocation.X, 1.f + MAINGUN_ShiftDistance, 1e-4f);
	Gun->HandleWeaponEvent(1, 0);
	EXPECT_NEAR(Gun->ShiftPart->RelativeLocation.X, 1.f, 1e-4f);
	Gun->AttachLoadout(1, 1, 0, 0);
	AActor* Parts[] = {Gun->ScopePart, Gun->GripPart, Gun->ShiftPart, Gun->ReflexSight, Gun->Foregrip, Gun->Launcher};
	Gun->OnDestroyActor();
	for (AActor* A : Parts) EXPECT_TRUE(A->IsPendingDestroy()) << coretest::Narrow(A->GetName());
	EXPECT_EQ(Gun->ActiveAttachment, nullptr);
	EXPECT_EQ(Gun->ReflexSight, nullptr);
}
