// What the civilian makes of its enemy's weapon, asked through the native
// indices from bytecode: a player's or an NPC's reload, whether the enemy is
// one who can take aim, and whether the player aims at the civilian now.
#include "CivilianFixture.h"

#include "ScriptTestSupport.h"
#include "core/Object/UnClass.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/EPlayerController.h"

using namespace patterntest;

namespace
{
	// The civilian is at the origin and the player at X 500 looks straight at him with a view of
	// 90 degrees. The weapon is a plain pawn object, as these tests need nothing of it but the
	// name of its state.
	class CivilianEnemyAimTest : public civtest::CivilianNativesTest
	{
	protected:
		void SetUp() override
		{
			CivilianNativesTest::SetUp();
			Player = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			// Player and AI flags are set against each other because the natives treat the two
			// kinds of enemy differently.
			Player->ActorFlags2 = (Player->ActorFlags2 | AF2_IsPlayerPawn | AF2_IsPawn) & ~AF2_IsAIPawn;
			Player->Location = FVector(500.f, 0.f, 0.f);
			Player->CachedVisibility = 50.f;
			Pc = ::ConstructObject<AEPlayerController>(AEPlayerController::StaticClass(), GTransientPackage);
			Pc->Location = Player->Location;
			// A full turn is 65536 units, so 32768 faces back along X towards the origin.
			Pc->Rotation = FRotator(0, 32768, 0);
			Pc->FOVAngle = 90.f;
			Player->Controller = Pc;
			Gun = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			// SetGunState writes through this frame, so it must exist before the first state is
			// set.
			Gun->CreateStateFrame();
			Npc = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Npc->ActorFlags2 |= AF2_IsAIPawn | AF2_IsPawn;
			Npcs[0]->Enemy = Player;
		}
		// The state is a fresh object that carries just the name, which is what tells reloading
		// from firing in the cases. Null leaves the weapon in no state.
		void SetGunState(const TCHAR* State)
		{
			Gun->GetStateFrame()->StateNode =
				State ? static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(State))) : nullptr;
		}
		UBOOL Ask1(INT Native)
		{
			FScriptAssembler Code;
			Code.Native(Native);
			return Ask(Code) & 0xff;
		}
		AEAIPawn* Player = nullptr;
		AEPlayerController* Pc = nullptr;
		AEAIPawn* Gun = nullptr;
		AEAIPawn* Npc = nullptr;
	};

	// A player's weapon is found through his controller's CurrentWeapon, an NPC's through the
	// pawn's HandItem. The second reload state counts for the player alone.
	TEST_F(CivilianEnemyAimTest, APlayersWeaponReloadsInEitherStateAnNpcsOnlyInThePlainOne)
	{
		struct FCase
		{
			const char* Name;
			UBOOL bPlayer;
			UBOOL bArmed;
			const TCHAR* State;
			UBOOL bReloading;
		} const Cases[] = {
			{"the player reloading", 1, 1, TEXT("s_Reloading"), 1},
			{"the player reloading his second weapon", 1, 1, TEXT("s_ReloadingSecondary"), 1},
			{"the player firing", 1, 1, TEXT("s_Firing"), 0},
			{"the player unarmed", 1, 0, nullptr, 0},
			{"an NPC reloading", 0, 1, TEXT("s_Reloading"), 1},
			{"an NPC's weapon knows no second reload", 0, 1, TEXT("s_ReloadingSecondary"), 0},
			{"an NPC unarmed", 0, 0, nullptr, 0},
		};
		for (const FCase& C : Cases)
		{
			SetGunState(C.State);
			// At most one of the two holds the weapon, so an answer cannot come from the other
			// one's gun.
			Pc->CurrentWeapon = C.bPlayer && C.bArmed ? Gun : nullptr;
			Npc->HandItem = !C.bPlayer && C.bArmed ? Gun : nullptr;
			Npcs[0]->Enemy = C.bPlayer ? static_cast<APawn*>(Player) : Npc;
			EXPECT_EQ(C.bReloading, Ask1(1558)) << C.Name;
		}
		Npcs[0]->Enemy = nullptr;
		EXPECT_EQ(0, Ask1(1558)) << "no enemy";
	}

	TEST_F(CivilianEnemyAimTest, APlayerIsTargetableByHisFlagAnyOtherPawnAlways)
	{
		EXPECT_EQ(1, Ask1(1557)) << "a player starts targetable";
		Pc->StatusFlags &= ~PCS_Targetable;
		EXPECT_EQ(0, Ask1(1557)) << "the flag cleared";
		Player->Controller = nullptr;
		EXPECT_EQ(0, Ask1(1557)) << "a player without his controller";
		// This NPC has no controller and still counts, so the flag is a matter for players alone.
		Npcs[0]->Enemy = Npc;
		EXPECT_EQ(1, Ask1(1557)) << "an NPC";
		Npcs[0]->Enemy = nullptr;
		EXPECT_EQ(0, Ask1(1557)) << "no enemy";
	}

	// One degree is about 182 units. The view of 90 allows 9 degrees sideways, so 1456 (8 degrees)
	// aims and 1820 (10) does not. Up and down it allows 18, so 2731 (15) aims and 3641 (20) does
	// not. Every later case keeps the perfect aim and breaks one other condition.
	TEST_F(CivilianEnemyAimTest, OnlyTheTargetablePlayerSeenWhereHeStandsAimsAtTheCivilian)
	{
		struct FCase
		{
			const char* Name;
			INT Yaw;
			INT Pitch;
			FVector Known;
			FLOAT Visibility;
			UBOOL bTargetable;
			const TCHAR* GunState;
			UBOOL bRecord;
			UBOOL bAiming;
		} const Cases[] = {
			{"straight at the civilian", 32768, 0, FVector(500, 0, 0), 50.f, 1, nullptr, 1, 1},
			{"8 degrees aside: within a tenth of 90", 32768 + 1456, 0, FVector(500, 0, 0), 50.f, 1, nullptr, 1, 1},
			{"10 degrees aside: beyond it", 32768 + 1820, 0, FVector(500, 0, 0), 50.f, 1, nullptr, 1, 0},
			{"15 degrees down: within a fifth of 90", 32768, -2731, FVector(500, 0, 0), 50.f, 1, nullptr, 1, 1},
			{"20 degrees down: beyond it", 32768, -3641, FVector(500, 0, 0), 50.f, 1, nullptr, 1, 0},
			{"not targetable", 32768, 0, FVector(500, 0, 0), 50.f, 0, nullptr, 1, 0},
			{"reloading", 32768, 0, FVector(500, 0, 0), 50.f, 1, TEXT("s_Reloading"), 1, 0},
			{"known 250 from where he stands", 32768, 0, FVector(500, 250, 0), 50.f, 1, nullptr, 1, 0},
			{"never placed", 32768, 0, FVector(0, 0, 0), 50.f, 1, nullptr, 1, 0},
			{"hardly visible", 32768, 0, FVector(500, 0, 0), 0.5f, 1, nullptr, 1, 0},
			{"not known at all", 32768, 0, FVector(500, 0, 0), 50.f, 1, nullptr, 0, 0},
		};
		Pc->CurrentWeapon = Gun;
		for (const FCase& C : Cases)
		{
			// A record left from the case before would make the last one, where the player is not
			// known, pass as known.
			Npcs[0]->Knowledge()->KnownActors.Empty();
			if (C.bRecord) Know(Player, C.Known);
			Pc->Rotation = FRotator(C.Pitch, C.Yaw, 0);
			Player->CachedVisibility = C.Visibility;
			Pc->StatusFlags = C.bTargetable ? PCS_Targetable : 0;
			SetGunState(C.GunState);
			FScriptAssembler Code;
			Code.Native(1402);
			EXPECT_EQ(C.bAiming, Ask(Code) & 0xff) << C.Name;
		}
	}

	// A visibility of 0.5 is too little by itself, as the first case repeats. Either flag on the
	// civilian's own pawn makes up for it; both are not needed.
	TEST_F(CivilianEnemyAimTest, AHardlyVisiblePlayerAimsAtACivilianStandingLitOrInTheOpen)
	{
		const struct
		{
			const char* Name;
			UBOOL bLit, bExposed;
			UBOOL bAiming;
		} Cases[] = {
			{"neither", 0, 0, 0},
			{"lit", 1, 0, 1},
			{"in the open", 0, 1, 1},
		};
		AEAIPawn* Own = Cast<AEAIPawn>(Npcs[0]->Pawn);
		ASSERT_NE(nullptr, Own);
		Pc->CurrentWeapon = Gun;
		Pc->StatusFlags = PCS_Targetable;
		Pc->Rotation = FRotator(0, 32768, 0);
		Player->CachedVisibility = 0.5f;
		Know(Player, FVector(500, 0, 0));
		for (const auto& C : Cases)
		{
			Own->bLit = C.bLit;
			Own->bExposed = C.bExposed;
			EXPECT_EQ(C.bAiming, Ask1(1402)) << C.Name;
		}
	}

	// The native takes an optional actor and falls back on the enemy without one. The NPC stands
	// on the player's spot and is known there, so place and knowledge cannot be what refuses him.
	TEST_F(CivilianEnemyAimTest, TheActorAskedAboutStandsForTheEnemyAndAnNpcNeverAims)
	{
		Know(Player, Player->Location);
		Npc->Location = Player->Location;
		Know(Npc, Npc->Location);
		Npcs[0]->Enemy = Npc;
		EXPECT_EQ(0, Ask1(1402)) << "the enemy is an NPC";
		FScriptAssembler Code;
		Code.Native(1402);
		// Enemy is still the NPC, so the 1 comes from the argument. The player holds no weapon
		// here, which does not stop him from aiming.
		Object(Code, Player);
		EXPECT_EQ(1, Ask(Code) & 0xff) << "the player asked about by name";
	}
}
