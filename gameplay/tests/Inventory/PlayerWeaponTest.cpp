// The player's hand gun of the built-in content in the box room with a
// logged-in player: its script frame puts it into the player's inventory and
// hand, fires one shot per press of the fire button (not while it is held),
// along the player's view at what stands there, reloads an empty clip on a
// press instead of firing, and leaves the trigger alone once another item is
// in the hand.
#include "GameplayTestSupport.h"

#include "engine/Level/NavigationPoint.h"
#include "game/Pawns/EPawn.h"
#include "gameplay/Inventory/EHandGun.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/PlayerWeapon.h"

#include <cstring>

using gameplaytest::GameplayRoomTest;

namespace
{
	UClass* HandGunClass()
	{
		UObject* Package = gametest::GameScriptPackage();
		UClass* Class = FindObject<UClass>(Package, PLAYER_HANDGUN_CLASS);
		FString Error;
		if (!Class && appBuildPlayerWeaponClass(Package, Error)) Class = FindObject<UClass>(Package, PLAYER_HANDGUN_CLASS);
		EXPECT_NE(Class, nullptr) << coretest::Narrow(*Error);
		return Class;
	}
}

class PlayerWeaponTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Place(APlayerStart::StaticClass(), FVector(-30, 0, 0));
		FString Error;
		C = RaiseLogin(Error);
		ASSERT_NE(C, nullptr) << coretest::Narrow(*Error);
		ASSERT_NE(C->Pawn, nullptr);
		UClass* Class = HandGunClass();
		ASSERT_NE(Class, nullptr);
		Gun = Cast<AEHandGun>(Place(Class, FVector(50, 50, 0)));
		ASSERT_NE(Gun, nullptr);
		Gun->SetCollision(0);
		Gun->ItemFlags |= IIF_HandItem;
		Gun->ClipCapacity = 2;
		Gun->ClipAmmo = 2;
		Gun->Ammo = 3;
		Gun->Range = 2000;
		FFireMode Mode;
		Mode.Damage = 40;
		Gun->FireModes.AddItem(Mode);
		// Straight ahead of the player's view, a cylinder that takes the shot.
		C->Rotation = FRotator(0, 0, 0);
		Target = AddActor(C->Pawn->Location + FVector(90, 0, 0), 20, 200, 1);
		Target->ChannelResponse[3] = 3;
	}
	// The weapon's frames as the level runs them: through its Tick event.
	void Frame(UBOOL bFire)
	{
		BYTE* Button = Slot<BYTE>(C, TEXT("bFire"));
		ASSERT_NE(Button, nullptr) << "the controller has no fire button";
		*Button = bFire ? 1 : 0;
		Gun->eventTick(1.f / 30.f);
	}
	template <class T> T* Slot(UObject* Object, const TCHAR* Name)
	{
		UProperty* P = Object->GetClass()->FindProperty(Name);
		return P ? reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Object) + P->Offset) : nullptr;
	}
	APlayerController* C = nullptr;
	AEHandGun* Gun = nullptr;
	AActor* Target = nullptr;
};

TEST_F(PlayerWeaponTest, TheGunJoinsTheFirstPlayersHandAndFollowsHim)
{
	Frame(0);
	EXPECT_EQ(Gun->HolderController, C);
	UEInventory* Inventory = appInventoryOf(C->Pawn, 0);
	ASSERT_NE(Inventory, nullptr) << "the pawn was given an inventory";
	EXPECT_EQ(Inventory->Holder, C->Pawn);
	EXPECT_EQ(Inventory->HandItem, Gun);
	EXPECT_TRUE(Inventory->IsInInventory(Gun));
	EXPECT_EQ(Cast<AEPawn>(C->Pawn)->HandItem, Gun) << "the controller was told of the new hand object";
	// Held at the right hand: ahead and to the right of a holder looking along x.
	EXPECT_NEAR(Gun->Location.X, C->Pawn->Location.X + PLAYER_HANDGUN_HandOffset.X, 0.01f);
	EXPECT_NEAR(Gun->Location.Y, C->Pawn->Location.Y + PLAYER_HANDGUN_HandOffset.Y, 0.01f);
	C->Rotation = FRotator(0, 16384, 0);
	Frame(0);
	EXPECT_NEAR(Gun->Location.X, C->Pawn->Location.X - PLAYER_HANDGUN_HandOffset.Y, 0.01f) << "it turns with the view";
	EXPECT_EQ(Gun->Rotation, C->Rotation);
	// Given once: the next frame adds nothing.
	Frame(0);
	EXPECT_EQ(Inventory->Slots.Num(), 1);
	EXPECT_EQ(Inventory->Slots(0).Items.Num(), 1);
}

TEST_F(PlayerWeaponTest, EachPressFiresOneShotAlongTheViewAndAnEmptyClipReloads)
{
	Frame(0);
	Frame(1);
	EXPECT_EQ(Gun->ClipAmmo, 1);
	EXPECT_EQ(Gun->Ammo, 2);
	EXPECT_EQ(Gun->LastHitActor, Target);
	EXPECT_NEAR(Gun->LastHitLocation.X, Target->Location.X - 20.f, 1.f) << "the shot met the cylinder's near side";
	Frame(1);
	Frame(1);
	EXPECT_EQ(Gun->ClipAmmo, 1) << "a held button fires once";
	Frame(0);
	Frame(1);
	EXPECT_EQ(Gun->ClipAmmo, 0);
	EXPECT_EQ(Gun->Ammo, 1);
	// The press on the empty clip loads the one round left; the next fires it.
	Frame(0);
	Frame(1);
	EXPECT_EQ(Gun->ClipAmmo, 1);
	EXPECT_EQ(Gun->Ammo, 1);
	Frame(0);
	Frame(1);
	EXPECT_EQ(Gun->ClipAmmo, 0);
	EXPECT_EQ(Gun->Ammo, 0);
	// Nothing left to load: presses neither fire nor make rounds.
	Gun->LastHitActor = nullptr;
	Frame(0);
	Frame(1);
	EXPECT_EQ(Gun->ClipAmmo, 0);
	EXPECT_EQ(Gun->Ammo, 0);
	EXPECT_EQ(Gun->LastHitActor, nullptr);
}

TEST_F(PlayerWeaponTest, AGunNoLongerInTheHandDoesNotFire)
{
	Frame(0);
	UEInventory* Inventory = appInventoryOf(C->Pawn, 0);
	ASSERT_NE(Inventory, nullptr);
	Inventory->UnselectItem(Gun, 0, nullptr);
	Frame(1);
	EXPECT_EQ(Gun->ClipAmmo, 2);
	EXPECT_EQ(Gun->LastHitActor, nullptr);
}

TEST_F(PlayerWeaponTest, TheHeldGunsSpreadFollowsTheMovementKeysEachFrame)
{
	Gun->BaseSpread = 0.5f;
	Gun->MaxSpread = 4.f;
	Gun->SpreadRecovery = 2.f;
	Frame(0);
	ASSERT_TRUE(Gun->WeaponFlags & WF_UpdateAccuracy) << "in the hand the spread is kept up to date";
	FLOAT* Forward = Slot<FLOAT>(C, TEXT("aBaseY"));
	ASSERT_NE(Forward, nullptr);
	// A full forward key (the default bindings' axis speed) asks for the worst spread.
	*Forward = WEAPON_FullMoveInput;
	EXPECT_TRUE(Gun->Tick(0.1f, 0));
	EXPECT_NEAR(Gun->TargetSpread, 4.f, 1e-4f);
	EXPECT_NEAR(Gun->EffectiveSpread, 4.f, 1e-4f);
	// Released, it recovers towards the best without passing it.
	*Forward = 0.f;
	for (INT i = 0; i < 200; ++i) Gun->Tick(0.1f, 0);
	EXPECT_NEAR(Gun->EffectiveSpread, 0.5f, 1e-4f);
	// Crouching is a change of stance: one frame widens by 0.15 of the worst.
	C->Pawn->PawnFlags |= PF_IsCrouched;
	Gun->Tick(0.f, 0);
	EXPECT_NEAR(Gun->TargetSpread, 0.5f + 0.15f * 4.f, 1e-4f);
	// Without script's flags the spread stays as it is (the hand gun's device still runs).
	Gun->AccuracyFlags = 0;
	*Forward = WEAPON_FullMoveInput;
	EXPECT_TRUE(Gun->Tick(0.1f, 0));
	EXPECT_NEAR(Gun->TargetSpread, 0.5f + 0.15f * 4.f, 1e-4f);
}
