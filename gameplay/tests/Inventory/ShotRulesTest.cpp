// What a shot tells the characters it passes and spares: NPCs hear a
// player's bullet whizz past their heads, an NPC's shot goes on only at what
// it fights or at a human shield (whose penetration it then mostly loses),
// an NPC's shot at another NPC does exactly 1, a player's shot leaves a
// hit reaction on the pawn it hits, and a player's shot into the walls now and
// then draws a remark.
#include "InventoryTestSupport.h"

#include "ai/Controller/EAIController.h"
#include "core/Base/Hashes.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/MusicLink.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Session/UnEngine.h"
#include "engine/World/Model.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Inventory/EWeapon.h"

#include <cstdlib>
#include <vector>

// A controller of an NPC that counts the near misses it is told of.
class AShotRulesListener : public AAIController
{
	DECLARE_CLASS(AShotRulesListener, AAIController, 0, GameplayTest)
	INT NearMisses = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		// The comparison adds 1 for a near miss and 0 for any other event, and no event goes on to
		// the base class.
		NearMisses += Event == FName(TEXT("NotifyShotJustMissed"));
	}
};
// A pawn that records the damage it takes and the power of the shots that ask to pass through it.
class AShotRulesPawn : public AEPawn
{
	DECLARE_CLASS(AShotRulesPawn, AEPawn, 0, GameplayTest)
	std::vector<FShotDamageParms> Damage;
	// The power as it stood when the shot asked to pass, which shows any weakening done before the
	// question.
	std::vector<INT> PassDamage;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// The parameters are copied, since the test reads them after the shot has returned. The
		// event stops here, so recorded damage does not lower Health through it.
		if (Event == FName(TEXT("TakeDamage")) && Parms) Damage.push_back(*static_cast<FShotDamageParms*>(Parms));
	}
	// Returning 0 refuses the passage, so a shot ends at this pawn and Power is left unchanged.
	UBOOL ComputePenetration(INT, const FPenetrationSurface*, const FVector&, const FVector&, INT& Power, FVector&, FVector&, FVector&,
		UMaterial*&, UPrimitive*) override
	{
		PassDamage.push_back(Power);
		return 0;
	}
};
// A weapon whose impacts are counted.
class AShotRulesGun : public AEWeapon
{
	DECLARE_CLASS(AShotRulesGun, AEWeapon, 0, GameplayTest)
	INT Impacts = 0;
	// Replaces the weapon's own impact effect, so a count of 0 means the shot did not even ask for
	// one.
	void SpawnWallHit(AActor*, const FVector&, const FVector&, const FVector&, UMaterial*, UBOOL) override { ++Impacts; }
};
IMPLEMENT_CLASS(AShotRulesListener)
IMPLEMENT_CLASS(AShotRulesPawn)
IMPLEMENT_CLASS(AShotRulesGun)

class ShotRules : public gameplaytest::InventoryRoomTest
{
protected:
	void SetUp() override
	{
		InventoryRoomTest::SetUp();
		Gun = static_cast<AShotRulesGun*>(Place(AShotRulesGun::StaticClass(), FVector(0, 0, 0)));
		Gun->Owner = Holder;
		Gun->Range = 500;
		FFireMode Mode;
		Mode.Damage = 100;
		Gun->FireModes.AddItem(Mode);
	}
	// A pawn standing at At (its head 85 above), controlled by a listening NPC controller.
	AShotRulesPawn* Npc(const FVector& At, AShotRulesListener** Listener = nullptr)
	{
		// The pawn flag is set by hand, and pawn and controller point at each other. A test that
		// swaps the controller later has to set both sides again.
		AShotRulesPawn* P = Collider<AShotRulesPawn>(At, 10, 40);
		P->ActorFlags2 |= AF2_IsPawn;
		P->Health = 100;
		AShotRulesListener* C = static_cast<AShotRulesListener*>(Place(AShotRulesListener::StaticClass(), At));
		C->Pawn = P;
		P->Controller = C;
		if (Listener) *Listener = C;
		return P;
	}
	// Calls the trace directly, without the trigger or the clip. The mode is read from
	// FireModes(0) at each call, so a test can change its damage between shots.
	void ShootAs(AController* C, const FVector& End)
	{
		Gun->HolderController = C;
		Gun->TraceShot(Holder, End, FVector(0, 0, 0), Gun->FireModes(0), 0);
	}
	AShotRulesGun* Gun = nullptr;
};

TEST_F(ShotRules, AnNpcHearsAPlayersBulletPassCloseToItsHead)
{
	AController* Player = static_cast<AController*>(Place(AWeaponTestPlayer::StaticClass(), FVector(0, 0, 0)));
	Player->Pawn = Holder;
	Holder->Controller = Player;
	const struct { const char* What; FLOAT Side; INT Heard; } Cases[] = {
		{"the head 60 units from the line", 60.f, 1},
		{"the head 150 units from the line", 150.f, 0},
	};
	for (const auto& C : Cases)
	{
		AShotRulesListener* Listener = nullptr;
		// At a height of -85 the head, 85 above, is level with the line of fire. Side alone is
		// then the distance from the line to the head: 60 is heard and 150 is not.
		AShotRulesPawn* Pawn = Npc(FVector(50, C.Side, -85), &Listener);
		Pawn->SetCollision(0);
		Pawn->Region = Level->Model->PointRegion(Info, Pawn->Location);
		ShootAs(Player, FVector(90, 0, 0));
		EXPECT_EQ(Listener->NearMisses, C.Heard) << C.What;
		// One out of action hears nothing.
		Pawn->Health = 0;
		ShootAs(Player, FVector(90, 0, 0));
		// The count runs on over both shots, so the same number again means the second shot added
		// nothing.
		EXPECT_EQ(Listener->NearMisses, C.Heard) << C.What;
		// Unlinked on both sides before the next case places a pawn and listener of its own.
		Pawn->Controller = nullptr;
		Listener->Pawn = nullptr;
	}
}

TEST_F(ShotRules, AnNpcsShotSparesThoseItDoesNotFightUnlessHeldAsAShield)
{
	AEAIController* Shooter = static_cast<AEAIController*>(Place(AEAIController::StaticClass(), FVector(0, 0, 0)));
	Shooter->Pawn = Holder;
	Holder->Controller = Shooter;
	// It stands at 50 on a line that runs to 90, so it is in the way, and only the shooter's lack
	// of an enemy spares it.
	AShotRulesPawn* Bystander = Npc(FVector(50, 0, 0));
	ShootAs(Shooter, FVector(90, 0, 0));
	EXPECT_TRUE(Bystander->Damage.empty()) << "an NPC nobody fights";
	EXPECT_EQ(Gun->Impacts, 0) << "no effect at all";
	EXPECT_TRUE(Bystander->PassDamage.empty());

	// Its enemy: an NPC shot at an NPC does exactly 1.
	Shooter->Enemy = Bystander;
	ShootAs(Shooter, FVector(90, 0, 0));
	ASSERT_EQ(Bystander->Damage.size(), 1u);
	EXPECT_EQ(Bystander->Damage[0].Damage, 1);
	EXPECT_EQ(Gun->Impacts, 1);
	ASSERT_EQ(Bystander->PassDamage.size(), 1u);
	// The cut to 1 applies to the damage alone: the shot still asks to pass with the mode's full
	// 100.
	EXPECT_EQ(Bystander->PassDamage[0], 100);

	// Held as a shield by the player: hit in full, the penetration weakened.
	Shooter->Enemy = nullptr;
	Bystander->Damage.clear();
	Bystander->PassDamage.clear();
	// The grabbed flag is kept by this kind of controller, so it takes the listener's place on the
	// bystander. With no enemy set, the flag is the only reason left for the shot to hit.
	AEAIController* Holding = static_cast<AEAIController*>(Place(AEAIController::StaticClass(), FVector(50, 0, 0)));
	Holding->Pawn = Bystander;
	Bystander->Controller = Holding;
	Holding->AIControllerFlags |= ACF_Grabbed;
	ShootAs(Shooter, FVector(90, 0, 0));
	ASSERT_EQ(Bystander->Damage.size(), 1u);
	EXPECT_EQ(Bystander->Damage[0].Damage, 100);
	ASSERT_EQ(Bystander->PassDamage.size(), 1u);
	// A fifth of the mode's 100 is left for going through the shield.
	EXPECT_EQ(Bystander->PassDamage[0], 20);
}

TEST_F(ShotRules, APlayersShotAtAnNpcDoesItsFullDamage)
{
	AController* Player = static_cast<AController*>(Place(AWeaponTestPlayer::StaticClass(), FVector(0, 0, 0)));
	Player->Pawn = Holder;
	Holder->Controller = Player;
	// The same pawn, distance and damage as in the NPC's case above, so only the kind of shooter
	// accounts for 100 instead of 1.
	AShotRulesPawn* Target = Npc(FVector(50, 0, 0));
	ShootAs(Player, FVector(90, 0, 0));
	ASSERT_EQ(Target->Damage.size(), 1u);
	EXPECT_EQ(Target->Damage[0].Damage, 100);
}

TEST_F(ShotRules, APlayersShotLeavesAHitReactionHeavyForAStrongShot)
{
	AController* Player = static_cast<AController*>(Place(AWeaponTestPlayer::StaticClass(), FVector(0, 0, 0)));
	AEAIController* Npc0 = static_cast<AEAIController*>(Place(AEAIController::StaticClass(), FVector(0, 0, 0)));
	AShotRulesPawn* Target = Npc(FVector(50, 0, 0));
	struct FCase { const char* What; AController* Shooter; INT Damage; BYTE Reaction; };
	// 500 and 501 stand on either side of the limit: a shot must do more than 500 to count as
	// heavy.
	const FCase Cases[] = {
		{"a player's shot of 500", Player, 500, WEAPON_HitReaction},
		{"a player's shot of 501", Player, 501, WEAPON_HeavyHitReaction},
		{"a player's shot of 1", Player, 1, WEAPON_HitReaction},
		{"an NPC's shot leaves none", Npc0, 900, 0},
	};
	for (const FCase& C : Cases)
	{
		// The cases share one holder, so the shooter of each is linked to it afresh.
		C.Shooter->Pawn = Holder;
		Holder->Controller = C.Shooter;
		// An NPC's shot passes over a pawn it does not fight, so without an enemy the last case
		// would show no reaction merely for lack of a hit. For the player the cast gives null and
		// nothing is set.
		if (AEAIController* Ai = Cast<AEAIController>(C.Shooter)) Ai->Enemy = Target;
		// Cleared so that the 0 expected of the NPC's shot cannot be hidden by an earlier player's
		// reaction.
		Target->HitClass = 0;
		Gun->FireModes(0).Damage = C.Damage;
		ShootAs(C.Shooter, FVector(90, 0, 0));
		ASSERT_FALSE(Target->Damage.empty()) << C.What;
		EXPECT_EQ(C.Reaction, Target->HitClass) << C.What;
		Target->Damage.clear();
	}
}

TEST_F(ShotRules, AnNpcsPreparedShotStandsInForTheTraceOnceAndGivesItsDamage)
{
	AEAIController* Shooter = static_cast<AEAIController*>(Place(AEAIController::StaticClass(), FVector(0, 0, 0)));
	Shooter->Pawn = Holder;
	Holder->Controller = Shooter;
	AShotRulesPawn* Ahead = Npc(FVector(50, 0, 0));
	AShotRulesPawn* Aside = Npc(FVector(0, 60, 0));
	Shooter->Enemy = Aside;
	// A reference to the controller's own record, so the test sees the weapon clear bReady.
	FNpcPreparedShot& Shot = Shooter->PreparedShot;

	// Traced again along its own line: the pawn aside is hit, whatever the weapon aimed at.
	Shot.bReady = 1;
	Shot.bTraceAgain = 1;
	Shot.Start = FVector(0, 0, 0);
	Shot.End = FVector(0, 200, 0);
	Shot.Damage = 37.f;
	// The weapon is aimed at the pawn ahead, while the prepared line leads to the one aside. That
	// one is hit at 60 - 10 = 50 along y.
	ShootAs(Shooter, FVector(90, 0, 0));
	EXPECT_FALSE(Shot.bReady) << "used once";
	EXPECT_TRUE(Ahead->Damage.empty());
	ASSERT_EQ(1u, Aside->Damage.size());
	EXPECT_EQ(1, Aside->Damage[0].Damage) << "an NPC's shot at an NPC does 1";
	EXPECT_NEAR(50.f, Gun->LastHitLocation.Y, 0.2f);

	// Its stored hit, as it stands: no trace at all.
	AShotRulesPawn* PlayerPawn = static_cast<AShotRulesPawn*>(Place(AShotRulesPawn::StaticClass(), FVector(0, -300, 0)));
	// Marked as the player's pawn, which keeps the rule of 1 for an NPC's shot at an NPC from
	// hiding the prepared damage.
	PlayerPawn->ActorFlags2 |= AF2_IsPawn | AF2_IsPlayerPawn;
	Shooter->Enemy = PlayerPawn;
	struct FCase { const char* What; FLOAT Damage; UBOOL bForced; INT Taken; };
	// Forcing swaps 37 for a fixed 20, but a prepared damage of 0 stays 0.
	const FCase Cases[] = {
		{"the controller's damage", 37.f, 0, 37},
		{"forced: a fixed 20", 37.f, 1, 20},
		{"forced but nothing: nothing", 0.f, 1, 0},
	};
	for (const FCase& C : Cases)
	{
		PlayerPawn->Damage.clear();
		// Each shot uses up the prepared one, so it is made ready again for every case.
		Shot.bReady = 1;
		Shot.bTraceAgain = 0;
		Shot.HitActor = PlayerPawn;
		Shot.HitLocation = FVector(0, -290, 0);
		Shot.HitNormal = FVector(0, 1, 0);
		Shot.Start = FVector(0, 0, 0);
		Shot.End = FVector(0, -500, 0);
		Shot.Damage = C.Damage;
		Shot.bForcedDamage = C.bForced;
		ShootAs(Shooter, FVector(90, 0, 0));
		ASSERT_EQ(1u, PlayerPawn->Damage.size()) << C.What;
		EXPECT_EQ(C.Taken, PlayerPawn->Damage[0].Damage) << C.What;
		// Compared exactly, because the stored location is taken over and not worked out by a
		// trace.
		EXPECT_EQ(FVector(0, -290, 0), Gun->LastHitLocation) << C.What;
	}
	EXPECT_TRUE(Ahead->Damage.empty()) << "the weapon's own line was never traced";

	// Without a prepared shot the weapon traces its own line with its own damage.
	Shooter->Enemy = Ahead;
	// The last case used up the prepared shot, so this one follows the line it is given. Both are
	// NPCs, so the mode's 100 becomes 1.
	ShootAs(Shooter, FVector(90, 0, 0));
	ASSERT_EQ(1u, Ahead->Damage.size());
	EXPECT_EQ(1, Ahead->Damage[0].Damage);
}

// Stands in for the level's music actor, which the audio provides in the game.
class AShotRemarkMusic : public AActor
{
	DECLARE_CLASS(AShotRemarkMusic, AActor, 0, GameplayTest)
	DWORD Flags = 0;
};
IMPLEMENT_CLASS(AShotRemarkMusic)

namespace
{
	// Returns false and leaves Flags untouched for null or any actor of another class, which is
	// how the weapon learns that there is no music to ask.
	UBOOL ReadStandInMusic(const AActor* Actor, DWORD& Flags)
	{
		const AShotRemarkMusic* Music = Cast<AShotRemarkMusic>(Actor);
		if (Music) Flags = Music->Flags;
		return Music != nullptr;
	}

	// A seed of the C generator whose first local draw is below the remark's chance (or not).
	unsigned SeedDrawing(bool bBelow)
	{
		// Tries seeds from 1 upwards until the first draw falls on the wanted side. The generator
		// is left one draw further on, so a caller must seed again with the result before using
		// it.
		for (unsigned Seed = 1;; ++Seed)
		{
			std::srand(Seed);
			if ((appFrandLocal() < WEAPON_RemarkChance) == bBelow) return Seed;
		}
	}
}

class ShotRemark : public ShotRules
{
protected:
	void SetUp() override
	{
		// Must come first, as it places the gun that is changed below.
		ShotRules::SetUp();
		// The reader is installed for the whole program, so the previous one is kept and TearDown
		// puts it back for the tests that follow.
		PreviousReader = appInstallMusicFlagsReader(&ReadStandInMusic);
		ListenIn();
		// The map flags and music actor that the cases set on Patterns reach the shot through this
		// pointer.
		Gun->LevelInfo = Patterns;
		Music = static_cast<AShotRemarkMusic*>(Place(AShotRemarkMusic::StaticClass(), FVector(0, 0, 300)));
		Remark = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
	}
	void TearDown() override
	{
		delete Remark;
		appInstallMusicFlagsReader(PreviousReader);
		ShotRules::TearDown();
	}
	// The test clears Played through one call and reads it through another, so it relies on
	// getting the same recorder each time.
	UGameplayTestAudio* Audio() { return ListenIn(); }
	FMusicFlagsReader PreviousReader = nullptr;
	AShotRemarkMusic* Music = nullptr;
	USound* Remark = nullptr;
};

TEST_F(ShotRemark, APlayerSometimesRemarksOnAShotIntoTheWallsUnlessTheLevelHoldsItBack)
{
	enum EMusic { NoMusic, MusicQuiet, MusicHoldsBack, NotMusic };
	struct FCase
	{
		const char* What;
		bool bNpc, bWorldGeometry, bCoop;
		EMusic MusicKind;
		bool bLowDraw, bRemarks;
	};
	// The first case meets every condition for a remark, and each of the others changes just one
	// of them. Apart from the high draw itself, the silent cases use a low draw, so chance cannot
	// be what keeps them quiet.
	const FCase Cases[] = {
		{"a low draw", false, true, false, MusicQuiet, true, true},
		{"a high draw", false, true, false, MusicQuiet, false, false},
		{"the music holds remarks back", false, true, false, MusicHoldsBack, true, false},
		{"a co-operative map", false, true, true, MusicQuiet, true, false},
		{"an NPC's shot", true, true, false, MusicQuiet, true, false},
		{"a shot at an actor", false, false, false, MusicQuiet, true, false},
		{"no music actor", false, true, false, NoMusic, true, false},
		{"a music actor that is none", false, true, false, NotMusic, true, false},
	};
	const unsigned Low = SeedDrawing(true), High = SeedDrawing(false);
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Audio()->Played.clear();
		AController* Shooter = nullptr;
		if (C.bNpc)
			Shooter = static_cast<AController*>(Place(AShotRulesListener::StaticClass(), FVector(0, 0, 0)));
		else
		{
			AEPlayerController* Player = static_cast<AEPlayerController*>(Place(AEPlayerController::StaticClass(), FVector(0, 0, 0)));
			Player->RemarkSound = Remark;
			Shooter = Player;
		}
		Shooter->Pawn = Holder;
		Holder->Controller = Shooter;
		// An ordinary target stands in for a wall: the world geometry flag alone makes the shot
		// count as one into the walls.
		AWeaponTestTarget* Wall = Collider<AWeaponTestTarget>(FVector(50, 0, 0), 10, 40);
		if (C.bWorldGeometry) Wall->ActorFlags1 |= AF1_WorldGeometry;
		// Set or cleared each time, because all cases share the same level info.
		if (C.bCoop) Patterns->MapFlags |= LIMAP_CoopMap;
		else Patterns->MapFlags &= ~static_cast<DWORD>(LIMAP_CoopMap);
		Music->Flags = C.MusicKind == MusicHoldsBack ? MUSIC_NoShotRemark : 0u;
		// For the case of a false music actor the target itself is given, which the reader's cast
		// turns down.
		Patterns->MusicActor = C.MusicKind == NoMusic ? nullptr : C.MusicKind == NotMusic ? static_cast<AActor*>(Wall) : Music;
		// Seeded right before the shot, after all placing is done, so that the shot's own draw is
		// the first one, as SeedDrawing tested it.
		std::srand(C.bLowDraw ? Low : High);
		ShootAs(Shooter, FVector(90, 0, 0));
		if (C.bRemarks)
		{
			ASSERT_EQ(Audio()->Played.size(), 1u);
			EXPECT_EQ(Audio()->Played[0].Actor, Holder);
			EXPECT_EQ(Audio()->Played[0].Sound, Remark);
			EXPECT_EQ(Audio()->Played[0].Kind, WEAPON_RemarkSlot);
		}
		else
			EXPECT_TRUE(Audio()->Played.empty());
		// Every case puts its target on the same spot. One left standing with the geometry flag
		// set could take the next shot and spoil the case of a plain actor.
		Level->DestroyActor(Wall);
	}
}
