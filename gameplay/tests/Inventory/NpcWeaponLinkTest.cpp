// What an NPC's goals read of the weapon in its pawn's hand, through the link
// the weapons install: its clip, kind, reach, muzzle and damage; the fire
// modes it keeps; the machinery's stance and aim; and the trigger the goal
// pulls by the script event "Fire" on a weapon with no script of its own.
#include "InventoryTestSupport.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/NpcWeapon.h"
#include "gameplay/Inventory/EMachinery.h"

namespace
{
	class NpcWeaponLink : public gameplaytest::InventoryRoomTest
	{
	protected:
		void SetUp() override
		{
			InventoryRoomTest::SetUp();
			Npc = static_cast<AEAIController*>(Place(AEAIController::StaticClass(), FVector(0, 0, 0)));
			Npc->Pawn = Holder;
			Holder->Controller = Npc;
			Holder->Rotation = FRotator(0, 16384, 0);
		}
		template <class T> T* Gun(INT Clip, INT Capacity, INT Modes)
		{
			T* W = static_cast<T*>(Place(T::StaticClass(), FVector(0, 0, 50)));
			W->Owner = Holder;
			W->HolderController = Npc;
			W->ClipAmmo = Clip;
			W->ClipCapacity = Capacity;
			W->Ammo = 100;
			W->Range = 2000;
			for (INT i = 0; i < Modes; ++i)
			{
				FFireMode M;
				M.Damage = 10 * (i + 1);
				W->FireModes.AddItem(M);
			}
			return W;
		}
		FNpcWeaponLink& Link()
		{
			FNpcWeaponLink* L = appNpcWeaponLink();
			EXPECT_NE(L, nullptr) << "the weapons install their reader";
			return *L;
		}
		AEAIController* Npc = nullptr;
	};

	TEST_F(NpcWeaponLink, AWeaponIsReadAsTheNpcsGoalsNeedItAndAnyOtherItemIsNoWeapon)
	{
		AEWeapon* W = Gun<AEWeapon>(7, 30, 3);
		W->MuzzleOffset = FVector(0, 0, 5);
		W->FireModeIndex = 2;
		W->WeaponFlags = 0x1 | NWF_Automatic | NWF_SingleShot | 0x8;
		FNpcWeaponView View;
		ASSERT_TRUE(Link().Read(W, 0.1f, View));
		EXPECT_EQ(View.ClipAmmo, 7);
		EXPECT_EQ(View.Flags, static_cast<DWORD>(NWF_Automatic | NWF_SingleShot)) << "only the kind bits";
		EXPECT_EQ(View.Range, 2000.f);
		EXPECT_EQ(View.Damage, 30.f) << "the damage of the mode it is in";
		EXPECT_NEAR(View.Muzzle.Z, 55.f, 1e-3f);
		EXPECT_EQ(View.Length, 5.f) << "as far out as its muzzle";
		EXPECT_NEAR(View.Facing.Y, 1.f, 1e-4f) << "where its holder faces";
		EXPECT_FALSE(View.bRefiring);

		AActor* NoWeapon = Item<AInventoryTestItem>();
		EXPECT_FALSE(Link().Read(NoWeapon, 0.1f, View));
		FName Stance;
		EXPECT_FALSE(Link().ReadMachinery(W, Stance)) << "a rifle is no machinery";
	}

	TEST_F(NpcWeaponLink, TheModeAndClipTheGoalsSetAreTheWeaponsOwn)
	{
		AEWeapon* W = Gun<AEWeapon>(0, 30, 3);
		struct FCase { const char* What; BYTE Mode; BYTE Kept; };
		const FCase Cases[] = {
			{"burst", 2, 2},
			{"single", 0, 0},
			// The weapon's table has three modes: the reset mark would leave it firing nothing.
			{"the reset mark", 3, 0},
		};
		for (const FCase& C : Cases)
		{
			Link().SetFireMode(W, C.Mode);
			EXPECT_EQ(W->FireModeIndex, C.Kept) << C.What;
		}
		Link().RefillClip(W);
		EXPECT_EQ(W->ClipAmmo, 30);
	}

	TEST_F(NpcWeaponLink, TheTriggerFiresAScriptlessWeaponOnceAndEmptiesItsClipShotByShot)
	{
		AEWeapon* W = Gun<AEWeapon>(2, 30, 1);
		for (const INT Left : {1, 0})
		{
			W->RaiseEvent(FName(TEXT("Fire")));
			EXPECT_EQ(W->ClipAmmo, Left);
		}
		FNpcWeaponView View;
		ASSERT_TRUE(Link().Read(W, 0.1f, View));
		EXPECT_EQ(View.ClipAmmo, 0) << "the shoot goal fails on it";
	}

	TEST_F(NpcWeaponLink, MachineryGivesItsUsersStanceAndTurnsTheArmsTowardTheTarget)
	{
		AEMachinery* M = Gun<AEMachinery>(100, 100, 1);
		M->AimSet = {FName(TEXT("MountedStand")), FName(TEXT("AimL")), FName(TEXT("AimR")), FName(TEXT("AimU")), FName(TEXT("AimD"))};
		FName Stance;
		ASSERT_TRUE(Link().ReadMachinery(M, Stance));
		EXPECT_EQ(Stance, FName(TEXT("MountedStand")));
		// The holder faces +y, its right hand toward -x: a target at -x and above lies to its right.
		AActor* Target = AddActor(FVector(-100, 0, 100), 5, 5, 0);
		Link().AimMachinery(M, Holder, Target);
		EXPECT_EQ(M->AimSequence[0], FName(TEXT("AimR")));
		EXPECT_EQ(M->AimSequence[1], FName(TEXT("AimU")));
	}
}
