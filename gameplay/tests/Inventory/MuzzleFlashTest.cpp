// The weapon's muzzle flash and its part: the flash a weapon with a muzzle
// spawns once and tunes by its kind, the flash shortened to a shot that lands
// closer than it is long, the part spawned and let go with the weapon, and
// whether a player could see a weapon.
#include "InventoryTestSupport.h"

#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Inventory/EHandGun.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/EMuzzleFlash.h"
#include "gameplay/Inventory/EWeaponAttachment.h"

#include <string>
#include <vector>

// A one-handed weapon that records the events it raises on itself.
class AMuzzleTestPistol : public AEOneHandedWeapon
{
	DECLARE_CLASS(AMuzzleTestPistol, AEOneHandedWeapon, 0, GameplayTest)
	std::vector<std::string> Events;
	// Records the name only and passes nothing on to the base class, so an event raised on this
	// pistol has no effect here beyond its entry in Events.
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		Events.push_back(coretest::Narrow(*Event));
	}
};
IMPLEMENT_CLASS(AMuzzleTestPistol)

class MuzzleFlash : public gameplaytest::InventoryRoomTest
{
protected:
	// Shooter and Holder are linked both ways, and the pistol knows both its holder's controller
	// and its owner, so a test can call Fire without further wiring.
	void SetUp() override
	{
		InventoryRoomTest::SetUp();
		Shooter = static_cast<AWeaponTestPlayer*>(Place(AWeaponTestPlayer::StaticClass(), FVector(0, 0, 0)));
		Shooter->Pawn = Holder;
		Holder->Controller = Shooter;
		Pistol = static_cast<AMuzzleTestPistol*>(Place(AMuzzleTestPistol::StaticClass(), FVector(0, 0, 0)));
		Pistol->HolderController = Shooter;
		Pistol->Owner = Holder;
		Pistol->Range = 500;
		FFireMode Mode;
		Mode.Damage = 10;
		Pistol->FireModes.AddItem(Mode);
	}
	AWeaponTestPlayer* Shooter = nullptr;
	AMuzzleTestPistol* Pistol = nullptr;
};

TEST_F(MuzzleFlash, AWeaponWithAMuzzleSpawnsOneFlashAndTunesIt)
{
	// MuzzleOffset has not been set yet, and that offset is what decides whether a weapon has a
	// muzzle.
	Pistol->UpdateMuzzleFlash();
	EXPECT_EQ(Pistol->MuzzleFlash, nullptr) << "no muzzle, no flash";
	Pistol->MuzzleOffset = FVector(20, 0, 5);
	Pistol->PostBeginPlay();
	AEMuzzleFlash* Flash = Pistol->MuzzleFlash;
	ASSERT_NE(Flash, nullptr);
	EXPECT_FLOAT_EQ(Flash->FlashTuning1, 0.5f) << "a one-handed weapon's";
	Pistol->UpdateMuzzleFlash();
	EXPECT_EQ(Pistol->MuzzleFlash, Flash) << "spawned once";

	AEMainGun* Rifle = static_cast<AEMainGun*>(Place(AEMainGun::StaticClass(), FVector(0, 0, 0)));
	Rifle->MuzzleOffset = FVector(40, 0, 0);
	Rifle->PostBeginPlay();
	ASSERT_NE(Rifle->MuzzleFlash, nullptr);
	// Both low bits are set by hand before a second PostBeginPlay. The flash already exists, so
	// that call tunes it again in place: 0x3 becomes 0x2, with bit 0 cleared and bit 1 left alone.
	Rifle->MuzzleFlash->FlashFlags = 0x3;
	Rifle->PostBeginPlay();
	const AEMuzzleFlash* R = Rifle->MuzzleFlash;
	EXPECT_FLOAT_EQ(R->FlashTuning1, 0.1f);
	EXPECT_FLOAT_EQ(R->FlashTuning2, 2.0f);
	EXPECT_FLOAT_EQ(R->FlashTuning3, 0.5f);
	EXPECT_FLOAT_EQ(R->FlashTuning4, 0.5f);
	EXPECT_EQ(R->FlashFlags, 0x2u);
}

TEST_F(MuzzleFlash, AShotThatLandsCloserThanTheFlashShortensIt)
{
	Pistol->MuzzleOffset = FVector(1, 0, 0);
	Pistol->UpdateMuzzleFlash();
	ASSERT_NE(Pistol->MuzzleFlash, nullptr);
	AEMuzzleFlash* Flash = Pistol->MuzzleFlash;
	// The scales along the flash's length cancel out, 0.5 * 2 = 1, which keeps the full length at
	// a round 60.
	Flash->DrawScale = 0.5f;
	Flash->DrawScale3D = FVector(2, 1, 1);
	ASSERT_FLOAT_EQ(Flash->FullLength(), 60.f);
	// The cylinder's centre is at 40 and its radius is 10, so the shot meets it at 30. Of a flash
	// 60 long that leaves 30 / 60 = 0.5.
	AActor* Near = Collider<AWeaponTestTarget>(FVector(40, 0, 0), 10, 50);
	Shooter->FireStart = FVector(0, 0, 0);
	Shooter->Target = FVector(100, 0, 0);
	Flash->LengthFraction = 1.f;
	ASSERT_TRUE(Pistol->Fire());
	EXPECT_EQ(Pistol->LastHitActor, Near);
	EXPECT_NEAR(Flash->LengthFraction, 0.5f, 3e-3f) << "the shot met the target 30 units out";
	// The room's wall stands 100 units away, beyond the flash.
	Shooter->Target = FVector(0, 100, 0);
	// Put back to full, or the 0.5 left by the first shot would still stand when this one is
	// checked.
	Flash->LengthFraction = 1.f;
	ASSERT_TRUE(Pistol->Fire());
	EXPECT_FLOAT_EQ(Flash->LengthFraction, 1.f);
}

TEST_F(MuzzleFlash, TheWeaponPartComesAndGoesWithTheWeapon)
{
	Pistol->PostBeginPlay();
	EXPECT_EQ(Pistol->WeaponPart, nullptr) << "no part mesh, no part";
	Pistol->WeaponPartMesh = worldtest::NewObject<UStaticMesh>();
	Pistol->WeaponPartOffset = FVector(3, 4, 5);
	// Drops what the first PostBeginPlay raised, so the count below covers only the call that
	// spawns the part.
	Pistol->Events.clear();
	Pistol->PostBeginPlay();
	AEWeaponAttachment* Part = Pistol->WeaponPart;
	ASSERT_NE(Part, nullptr);
	EXPECT_EQ(Part->Owner, Pistol);
	EXPECT_EQ(Part->StaticMesh, Pistol->WeaponPartMesh);
	EXPECT_EQ(Part->AttachOffset, FVector(3, 4, 5));
	EXPECT_EQ(Part->LockStepFlags & GLF_LockStepCheck, 0u);
	EXPECT_EQ(std::count(Pistol->Events.begin(), Pistol->Events.end(), "ResetAttachment"), 1);
	// The part is only marked for destruction, so Part can still be read afterwards, while the
	// weapon's own pointer to it is already cleared.
	Pistol->OnDestroyActor();
	EXPECT_TRUE(Part->IsPendingDestroy());
	EXPECT_EQ(Pistol->WeaponPart, nullptr);
}

TEST_F(MuzzleFlash, AWeaponIsSeenWhenAPlayerHoldsItOrFacesIt)
{
	// The holder gets a controller that is not the player, so the player is a mere onlooker unless
	// a case marks the pawn as a player's.
	AController* Npc = ControlHolder(1);
	(void)Npc;
	Shooter->Pawn = nullptr;
	Shooter->Location = FVector(0, 0, 0);
	Shooter->Rotation = FRotator(0, 0, 0);
	Pistol->Owner = Holder;
	// The player looks along +x, so the sign of At.X tells front from behind. At (0, 50, 0) the
	// weapon is exactly at right angles to the view, and that counts as not seen.
	const struct { const char* What; FVector At; UBOOL bPlayerOwns; UBOOL bSeen; } Cases[] = {
		{"in front of the player", FVector(50, 10, 0), 0, 1},
		{"behind the player", FVector(-50, 10, 0), 0, 0},
		{"beside the player", FVector(0, 50, 0), 0, 0},
		{"behind but in the player's hands", FVector(-50, 10, 0), 1, 1},
	};
	for (const auto& C : Cases)
	{
		Pistol->Location = C.At;
		// Set or cleared on each pass, because the cases share one holder and a flag left over
		// would decide the next one.
		if (C.bPlayerOwns) Holder->ActorFlags2 |= AF2_IsPlayerPawn;
		else Holder->ActorFlags2 &= ~static_cast<DWORD>(AF2_IsPlayerPawn);
		EXPECT_EQ(Pistol->IsSeenByPlayer(), C.bSeen) << C.What;
	}
}
