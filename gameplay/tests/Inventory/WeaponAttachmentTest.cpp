// The main gun's attachments on their own: the scopes' zoom and aim, the
// accuracy the foregrip and the reflex sight give, the sniper barrel that
// fires only zoomed, the shotgun whose pellets add up per actor hit, the
// cartridge reload one round at a time, and the launcher's straight and
// thrown rounds.
#include "InventoryTestSupport.h"

#include "gameplay/Inventory/ELauncherAttach.h"
#include "gameplay/Inventory/EScopeAttachment.h"
#include "gameplay/Inventory/EShotgunAttach.h"

#include <string>
#include <vector>

// A weapon that records the events it is sent.
class AAttachmentTestGun : public AEWeapon
{
	DECLARE_CLASS(AAttachmentTestGun, AEWeapon, 0, GameplayTest)
	std::vector<std::string> Events;
	INT AttachmentShots = 0;
	// Only counts. The attachment tests read it to tell a shot that went off from one that was
	// refused.
	void NotifyAttachmentFired() override { ++AttachmentShots; }
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		// Names are enough here; the tests compare them with the state change that ends a reload.
		Events.push_back(coretest::Narrow(*Event));
	}
};

// Launched ammunition that records how it landed or was thrown.
class AAttachmentTestRound : public AESecondaryAmmo
{
	DECLARE_CLASS(AAttachmentTestRound, AESecondaryAmmo, 0, GameplayTest)
	std::vector<std::string> Events;
	FVector ThrowVelocity;
	INT Contacts = 0;
	UBOOL bMissed = 0;
	FVector ContactNormal;
	// Keeps the miss flag and the normal for the test and answers 0, which is what makes the
	// launcher send AmmoContact afterwards.
	UBOOL HandleContact(const FVector& Direction, const FVector& HitNormal, UBOOL bInMissed, AActor* HitActor) override
	{
		(void)Direction; (void)HitActor;
		++Contacts;
		bMissed = bInMissed;
		ContactNormal = HitNormal;
		return 0;
	}
	void DeliverEvent(FName Event, void* Parms) override
	{
		Events.push_back(coretest::Narrow(*Event));
		if (Event == FName(TEXT("Throw")) && Parms)
		{
			// Mirrors the parameters of the Throw event. The members must keep the sender's order
			// and types, because the cast reads raw memory; the name is therefore checked first.
			struct FP { AController* C; FVector Velocity; };
			ThrowVelocity = static_cast<FP*>(Parms)->Velocity;
		}
	}
};

IMPLEMENT_CLASS(AAttachmentTestGun)
IMPLEMENT_CLASS(AAttachmentTestRound)

class WeaponAttachment : public gameplaytest::InventoryRoomTest
{
protected:
	void SetUp() override
	{
		InventoryRoomTest::SetUp();
		Shooter = static_cast<AWeaponTestReloader*>(Place(AWeaponTestReloader::StaticClass(), FVector(0, 0, 0)));
		Shooter->Pawn = Holder;
		Holder->Controller = Shooter;
		// Shots start at the origin and aim along +X, and the targets in the tests stand on that
		// line at 60, within the gun's range of 90.
		Shooter->FireStart = FVector(0, 0, 0);
		Shooter->Target = FVector(80, 0, 0);
		Gun = static_cast<AAttachmentTestGun*>(Place(AAttachmentTestGun::StaticClass(), FVector(0, 0, 0)));
		Gun->HolderController = Shooter;
		Gun->Owner = Holder;
		Gun->Range = 90;
		// The modes deal 10, 20 and 30, so the damage a target records tells which mode an
		// attachment used.
		for (INT i = 0; i < 3; ++i)
		{
			FFireMode M;
			M.DamageType = 7;
			M.Damage = 10 * (i + 1);
			M.Momentum = 2;
			Gun->FireModes.AddItem(M);
		}
	}
	// Makes a new attachment on each call and ties it to Gun, from which it takes its fire modes
	// and through which it reports shots.
	template <class T> T* Attachment()
	{
		T* A = static_cast<T*>(Place(T::StaticClass(), FVector(0, 0, 0)));
		A->Weapon = Gun;
		return A;
	}
	AWeaponTestReloader* Shooter = nullptr;
	AAttachmentTestGun* Gun = nullptr;
};

TEST_F(WeaponAttachment, ScopesAimOnlyWhileZoomed)
{
	struct FCase { UClass* Class; UBOOL bZoomed; BYTE Aim; };
	const FCase Cases[] = {
		{AEScopeAttachment::StaticClass(), 0, SCOPEAIM_None},
		{AEScopeAttachment::StaticClass(), 1, SCOPEAIM_Exact},
		{AESniperAttach::StaticClass(), 1, SCOPEAIM_Exact},
		{AEReflexSightAttach::StaticClass(), 0, SCOPEAIM_None},
		{AEReflexSightAttach::StaticClass(), 1, SCOPEAIM_Spread},
	};
	for (const FCase& C : Cases)
	{
		AEScopeAttachment* S = static_cast<AEScopeAttachment*>(Place(C.Class, FVector(0, 0, 0)));
		S->Weapon = Gun;
		// A yaw of 8192 is an eighth of a turn, and the rotation passed in is (1, 2, 3), so it is
		// plain whether the scope replaced it or left it alone.
		S->ScopeRotation = FRotator(0, 8192, 0);
		S->SetZoomed(C.bZoomed);
		FRotator R(1, 2, 3);
		EXPECT_EQ(S->GetAimRotation(R), C.Aim) << coretest::Narrow(S->GetClass()->GetName()) << " " << C.bZoomed;
		EXPECT_EQ(R, C.bZoomed ? S->ScopeRotation : FRotator(1, 2, 3)) << "an unzoomed scope leaves the rotation";
		FVector Point(0, 0, 0);
		EXPECT_EQ(S->GetTargetOverride(Point), C.bZoomed);
	}
}

TEST_F(WeaponAttachment, TheForegripSteadiesAndTheReflexSightSetsItsOwnSpreads)
{
	// Three different inputs keep the results apart: the foregrip turns 1, 2 and 3 into 0.6, 1.25
	// and 4.8.
	FLOAT B = 1.f, M = 2.f, R = 3.f;
	EXPECT_TRUE(Attachment<AEForegripAttach>()->AdjustAccuracy(B, M, R));
	EXPECT_FLOAT_EQ(B, 0.6f);
	EXPECT_FLOAT_EQ(M, 1.25f);
	EXPECT_FLOAT_EQ(R, 4.8f);
	// The reflex sight is handed the foregrip's results.
	EXPECT_TRUE(Attachment<AEReflexSightAttach>()->AdjustAccuracy(B, M, R));
	EXPECT_FLOAT_EQ(B, 0.1f);
	EXPECT_FLOAT_EQ(M, 8.f);
	EXPECT_FLOAT_EQ(R, 20.f);
	// The plain attachment answers no and must leave the value as it is; 5 is a number neither of
	// the others produced.
	B = 5.f;
	EXPECT_FALSE(Attachment<AEWeaponAttachment>()->AdjustAccuracy(B, M, R));
	EXPECT_FLOAT_EQ(B, 5.f);
}

TEST_F(WeaponAttachment, TheSniperFiresItsOwnModeOnlyZoomedAndWithRounds)
{
	AWeaponTestTarget* Target = Collider<AWeaponTestTarget>(FVector(60, 0, 0), 10, 50);
	AESniperAttach* Sniper = Attachment<AESniperAttach>();
	Sniper->Magazine.ClipAmmo = 1;
	Sniper->Magazine.TotalAmmo = 3;
	// Extra is the index of the gun's fire mode that the barrel uses: 1 is the second mode, with
	// damage 20.
	Sniper->Magazine.Extra = 1;
	Sniper->Fire();
	EXPECT_EQ(Sniper->Magazine.ClipAmmo, 1) << "not zoomed";
	Sniper->SetZoomed(1);
	// Zoomed, the barrel shoots along the scope's rotation, so zero points it down +X at the
	// target.
	Sniper->ScopeRotation = FRotator(0, 0, 0);
	Sniper->Fire();
	EXPECT_EQ(Sniper->Magazine.ClipAmmo, 0);
	EXPECT_EQ(Sniper->Magazine.TotalAmmo, 2);
	ASSERT_EQ(Target->Damage.size(), 1u);
	EXPECT_EQ(Target->Damage[0].Damage, 20) << "the barrel's mode of the gun";
	EXPECT_EQ(Gun->AttachmentShots, 1);
	// Two rounds are still carried, but firing does not refill the clip.
	Sniper->Fire();
	EXPECT_EQ(Target->Damage.size(), 1u) << "an empty clip";
	// A mode the gun lacks fires nothing.
	Sniper->Magazine.ClipAmmo = 1;
	// The gun has modes 0 to 2. The shot is refused before a round is spent, so the clip keeps its
	// 1.
	Sniper->Magazine.Extra = 5;
	Sniper->Fire();
	EXPECT_EQ(Sniper->Magazine.ClipAmmo, 1);
}

TEST_F(WeaponAttachment, PelletsThatHitOneActorDamageItOnceForAllOfThem)
{
	// A radius of 30 puts the near face 30 units from the muzzle, close and wide enough for the
	// whole narrow cone to land on this one actor.
	AWeaponTestTarget* Target = Collider<AWeaponTestTarget>(FVector(60, 0, 0), 30, 50);
	AEShotgunAttach* Shotgun = Attachment<AEShotgunAttach>();
	Shotgun->Magazine.ClipAmmo = 2;
	Shotgun->Magazine.TotalAmmo = 2;
	Shotgun->PelletCount = 8;
	Shotgun->PelletCone = 4;
	Shotgun->PelletRange = 90;
	Shotgun->Fire();
	ASSERT_EQ(Target->Damage.size(), 1u);
	// This refers into the target's vector, which grows with the next shot, so it must not be used
	// after that.
	const FShotDamageParms& D = Target->Damage[0];
	EXPECT_EQ(D.Damage, 8 * 30) << "eight pellets of the gun's third mode";
	EXPECT_EQ(D.DamageType, 7);
	EXPECT_EQ(D.Instigator, Holder);
	// The momentum: the mode's times the sum of the eight directions times eight.
	EXPECT_NEAR(D.Momentum.X, 2.f * 8.f * 8.f, 0.5f);
	EXPECT_NEAR(D.HitNormal.Size(), 1.f, 1e-4f);
	EXPECT_EQ(Shotgun->Magazine.ClipAmmo, 1);
	EXPECT_EQ(Gun->AttachmentShots, 1);
	// A count beyond the barrel's limit is held to it; an empty clip fires nothing.
	Shotgun->PelletCount = 1000000;
	// This shot spends the second and last round, which leaves the clip empty for the next one.
	Shotgun->Fire();
	ASSERT_EQ(Target->Damage.size(), 2u);
	EXPECT_EQ(Target->Damage[1].Damage, SHOTGUN_MaxPellets * 30);
	Shotgun->Fire();
	EXPECT_EQ(Target->Damage.size(), 2u);
}

TEST_F(WeaponAttachment, ACartridgeReloadGoesOnWhileRoundsAreWantedAndRoomIsLeft)
{
	AEShotgunAttach* Shotgun = Attachment<AEShotgunAttach>();
	// Step 0 begins a reload, step 1 puts in one round and step 2 decides whether to go on. The
	// clip is followed here from 3 to its capacity of 6.
	FCartridgeMagazine& M = Shotgun->Magazine;
	M.ClipCapacity = 6;
	M.ClipAmmo = 3;
	M.TotalAmmo = 20;
	Shooter->bReloadContinue = 1;
	Shotgun->ReloadStep(0);
	EXPECT_EQ(M.ReloadState, CRS_Begun);
	Shotgun->ReloadStep(1);
	EXPECT_EQ(M.ClipAmmo, 4);
	EXPECT_EQ(M.TotalAmmo, 20) << "the total counts the clip";
	Shotgun->ReloadStep(2);
	EXPECT_EQ(M.ReloadState, CRS_Continuing) << "4 is not one short of 6";
	Shotgun->ReloadStep(1);
	// The state turns to ending at 5, one early, because the round put in by the next step 1 is
	// the last that fits.
	Shotgun->ReloadStep(2);
	EXPECT_EQ(M.ReloadState, CRS_Ending) << "5 is one short of 6";
	Shotgun->ReloadStep(1);
	EXPECT_EQ(M.ClipAmmo, 6);
	Shotgun->ReloadStep(1);
	EXPECT_EQ(M.ClipAmmo, 6) << "a clip never holds more than it can";
	// Cleared so that the comparison sees only what step 2 sends once the reload is in its ending
	// state.
	Gun->Events.clear();
	Shotgun->ReloadStep(2);
	EXPECT_EQ(Gun->Events, std::vector<std::string>{"GotoStateSafe"});
	// Released: the reload ends at once; and no more rounds go in than are carried.
	M.ClipAmmo = 1;
	M.TotalAmmo = 2;
	Shooter->bReloadContinue = 0;
	Shotgun->ReloadStep(0);
	Shotgun->ReloadStep(2);
	EXPECT_EQ(M.ReloadState, CRS_Ending);
	Shotgun->ReloadStep(1);
	Shotgun->ReloadStep(1);
	EXPECT_EQ(M.ClipAmmo, 2);
	EXPECT_GE(std::count(Shooter->Events.begin(), Shooter->Events.end(), "NotifyReloading"), 3);
}

TEST_F(WeaponAttachment, TheLauncherThrowsOrPlacesItsRound)
{
	AELauncherAttach* Launcher = Attachment<AELauncherAttach>();
	Launcher->Fire();
	EXPECT_EQ(Gun->AttachmentShots, 0) << "nothing loaded";
	AAttachmentTestRound* Round = static_cast<AAttachmentTestRound*>(Place(AAttachmentTestRound::StaticClass(), FVector(0, 0, 0)));
	Launcher->LoadedAmmo = Round;
	Round->LaunchKind = LAUNCH_Thrown;
	// A quarter turn makes the shooter face +Y, away from his target on +X, so the velocity shows
	// that a throw follows his rotation.
	Shooter->Rotation = FRotator(0, 16384, 0);
	Launcher->Fire();
	EXPECT_EQ(Gun->AttachmentShots, 1);
	EXPECT_NEAR(Round->ThrowVelocity.X, 0.f, 1.f);
	EXPECT_NEAR(Round->ThrowVelocity.Y, LAUNCHER_ThrowSpeed, 1.f);
	EXPECT_EQ(Round->Rotation, Shooter->Rotation);
	// Straight into open space: it lies at the line's end facing back, told it missed.
	Round->LaunchKind = LAUNCH_Straight;
	// Shorter than the 80 units to the target, so the line ends at X = 50. The straight round goes
	// along the line of fire, although the shooter still faces +Y.
	Gun->Range = 50;
	// The round was not loaded again: the launcher still holds it after the throw.
	Launcher->Fire();
	EXPECT_EQ(Gun->AttachmentShots, 2);
	EXPECT_EQ(Round->Contacts, 1);
	EXPECT_TRUE(Round->bMissed);
	EXPECT_NEAR(Round->Location.X, 50.f, 1.f);
	EXPECT_NEAR(Round->ContactNormal.X, -1.f, 1e-4f);
	EXPECT_EQ(std::count(Round->Events.begin(), Round->Events.end(), "AmmoContact"), 1) << "its contact answered no";
}

TEST_F(WeaponAttachment, TheLauncherReloadsInTwoPhases)
{
	AELauncherAttach* Launcher = Attachment<AELauncherAttach>();
	Launcher->ReloadStep(0);
	EXPECT_EQ(Launcher->ReloadState, 1);
	Launcher->ReloadStep(1);
	EXPECT_EQ(Launcher->ReloadState, 1) << "step 1 is not the launcher's";
	// The same step does two jobs, told apart by ReloadState: from 1 it only moves on to 2, and
	// from 2 it sets the loaded flag and sends the gun its state change.
	Launcher->ReloadStep(2);
	EXPECT_EQ(Launcher->ReloadState, 2);
	EXPECT_FALSE(Launcher->LauncherFlags & LAF_Loaded);
	Launcher->ReloadStep(2);
	EXPECT_TRUE(Launcher->LauncherFlags & LAF_Loaded);
	// The list is compared whole and never cleared, so this also shows that the earlier steps sent
	// nothing.
	EXPECT_EQ(Gun->Events, std::vector<std::string>{"GotoStateSafe"});
}
