// The weapon base: its ammunition counters, the spread that movement and
// shots widen, the cone a shot is drawn in, shots that hit what a brute-force
// test of the same line over the room's actors hits, the passes through
// actors, and the bullet's landing heard by the NPCs within its reach.
#include "InventoryTestSupport.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/World/TraceFlags.h"
#include "gameplay/Inventory/EWallHit.h"
#include "gameplay/Inventory/EWeapon.h"

#include <algorithm>
#include <cmath>

struct FWallHitRecord
{
	AActor* HitActor;
	FVector Location;
	FVector Normal;
};

// A weapon whose impacts are recorded (or left to the real impact actor).
class AWeaponTestGun : public AEWeapon
{
	DECLARE_CLASS(AWeaponTestGun, AEWeapon, 0, GameplayTest)
	std::vector<FWallHitRecord> Impacts;
	UBOOL bRealImpacts = 0;
	void SpawnWallHit(AActor* HitActor, const FVector& HitLocation, const FVector& HitNormal, const FVector& Direction,
		UMaterial* Material, UBOOL bNoOwner) override
	{
		Impacts.push_back({HitActor, HitLocation, HitNormal});
		if (bRealImpacts) AEWeapon::SpawnWallHit(HitActor, HitLocation, HitNormal, Direction, Material, bNoOwner);
	}
};

// A cylinder that lets every shot through when asked, leaving it 20 units
// further on, and records the exit spread it was asked with.
class AWeaponTestPassable : public AActor
{
	DECLARE_CLASS(AWeaponTestPassable, AActor, 0, GameplayTest)
	std::vector<INT>* ExitSpreads = nullptr;
	UBOOL ComputePenetration(INT Spread, const FPenetrationSurface* Surface, const FVector& HitLocation, const FVector& ShotDir, INT& Power,
		FVector& ExitLocation, FVector& NewDir, FVector& ExitNormal, UMaterial*& ExitMaterial, UPrimitive* Primitive) override
	{
		(void)Surface; (void)Power; (void)ExitMaterial; (void)Primitive;
		if (ExitSpreads) ExitSpreads->push_back(Spread);
		ExitLocation = HitLocation + ShotDir * 20.f;
		NewDir = ShotDir;
		ExitNormal = ShotDir;
		return 1;
	}
};

// An actor in the shot's way that records the damage it takes.
class AWeaponTestVictim : public AActor
{
	DECLARE_CLASS(AWeaponTestVictim, AActor, 0, GameplayTest)
	std::vector<INT> Damage;
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("TakeDamage")) && Parms) Damage.push_back(static_cast<FShotDamageParms*>(Parms)->Damage);
	}
};

// An impact that records where its decal would go, and the effect it shows.
class AWeaponTestWallHit : public AEWallHit
{
	DECLARE_CLASS(AWeaponTestWallHit, AEWallHit, 0, GameplayTest)
	INT Decals = 0;
	FRotator DecalAlong;
	void ProjectDecal(UMaterial* Material, const FRotator& Along, const FRotator& Reversed) override
	{
		(void)Material; (void)Reversed;
		++Decals;
		DecalAlong = Along;
	}
};
class AWeaponTestSpark : public AActor
{
	DECLARE_CLASS(AWeaponTestSpark, AActor, 0, GameplayTest)
};

IMPLEMENT_CLASS(AWeaponTestGun)
IMPLEMENT_CLASS(AWeaponTestWallHit)
IMPLEMENT_CLASS(AWeaponTestSpark)
IMPLEMENT_CLASS(AWeaponTestPassable)
IMPLEMENT_CLASS(AWeaponTestVictim)

class WeaponBase : public gameplaytest::InventoryRoomTest
{
protected:
	void SetUp() override
	{
		InventoryRoomTest::SetUp();
		Shooter = static_cast<AWeaponTestPlayer*>(Place(AWeaponTestPlayer::StaticClass(), FVector(0, 0, 0)));
		Shooter->Pawn = Holder;
		Holder->Controller = Shooter;
		Gun = static_cast<AWeaponTestGun*>(Place(AWeaponTestGun::StaticClass(), FVector(0, 0, 0)));
		Gun->HolderController = Shooter;
		Gun->Owner = Holder;
		Gun->Range = 1000;
		Gun->ClipCapacity = 30;
		FFireMode Mode;
		Mode.Damage = 100;
		Mode.Momentum = 10;
		Gun->FireModes.AddItem(Mode);
	}
	// A shot from Start to Target, with no spread unless the test gave one.
	void Shoot(const FVector& Start, const FVector& Target)
	{
		Shooter->FireStart = Start;
		Shooter->Target = Target;
		Gun->Impacts.clear();
		EXPECT_TRUE(Gun->Fire());
	}
	// A cylinder that answers the shot channel with its primitive (3: the
	// primitive, as a traced actor reads its channels).
	AActor* Target(const FVector& At, FLOAT Radius, FLOAT Height)
	{
		AActor* A = AddActor(At, Radius, Height, 1);
		A->ChannelResponse[3] = 3;
		return A;
	}
	AWeaponTestPlayer* Shooter = nullptr;
	AWeaponTestGun* Gun = nullptr;
};

TEST_F(WeaponBase, AmmunitionComesInClipsOrRoundsAndNeverBelowNothing)
{
	struct FCase
	{
		const char* What;
		INT Ammo, Clips, Rounds;
		UBOOL bRemove;
		INT Expected;
	};
	const FCase Cases[] = {
		{"two clips, the rounds ignored", 10, 2, 7, 0, 70},
		{"rounds without clips", 10, 0, 7, 0, 17},
		{"nothing", 10, 0, 0, 0, 10},
		{"removing a clip", 40, 1, 0, 1, 10},
		{"removing more than there is stops at nothing", 5, 0, 9, 1, 0},
		{"clips beyond the counter's range saturate", 10, 2000000000, 0, 0, 2147483647},
		{"adding negative rounds stops at nothing", 10, 0, -50, 0, 0},
		{"adding negative clips stops at nothing", 40, -2, 0, 0, 0},
		{"adding a few negative rounds keeps the clip within the rest", 7, 0, -4, 0, 3},
		{"removing negative clips below the range saturates", 10, -2000000000, 0, 1, 2147483647},
	};
	for (const FCase& C : Cases)
	{
		Gun->Ammo = C.Ammo;
		Gun->ClipAmmo = 5;
		if (C.bRemove) Gun->RemoveAmmo(0, C.Clips, C.Rounds);
		else Gun->AddAmmo(0, C.Clips, C.Rounds);
		EXPECT_EQ(C.Expected, Gun->Ammo) << C.What;
		EXPECT_LE(Gun->ClipAmmo, Gun->Ammo) << C.What;
	}
}

TEST_F(WeaponBase, AFilledClipHoldsWhatAPlayerCarriesAndAlwaysAFullOneForAnNpc)
{
	Gun->Ammo = 5;
	Gun->FillClip();
	EXPECT_EQ(5, Gun->ClipAmmo);
	AController* Npc = static_cast<AController*>(Place(AAIController::StaticClass(), FVector(0, 0, 0)));
	Npc->Pawn = Holder;
	Gun->HolderController = Npc;
	Gun->FillClip();
	EXPECT_EQ(30, Gun->ClipAmmo);
}

TEST_F(WeaponBase, TheSpreadFollowsMovementShotsAndTheAimedAtObject)
{
	struct FCase
	{
		const char* What;
		FLOAT Input;
		UBOOL bFired;
		UBOOL bAimHelp;
		FLOAT Target, Effective;
	};
	// Base 1, worst 10, starting settled at the base.
	const FCase Cases[] = {
		{"standing still", 0.f, 0, 0, 1.f, 1.f},
		{"input of 0.4 does not count as moving", 0.4f, 0, 0, 1.f, 1.f},
		{"full input reaches the worst spread", 1.f, 0, 0, 0.6f * 1.6666666f * 10.f, 0.6f * 1.6666666f * 10.f},
		{"a shot adds 0.15 of the worst", 0.f, 1, 0, 2.5f, 2.5f},
		{"an aimed-at object narrows the settled spread", 0.f, 0, 1, 1.f, 0.2f},
	};
	for (const FCase& C : Cases)
	{
		Gun->BaseSpread = 1.f;
		Gun->MaxSpread = 10.f;
		Gun->CurrentSpread = 1.f;
		Gun->SpreadRecovery = 1.f;
		Gun->FireFlags = C.bFired ? static_cast<DWORD>(WF_JustFired) : 0u;
		Gun->UpdateAccuracy(0.1f, C.Input, 0, 0, 0, 0.f, C.bAimHelp);
		EXPECT_FLOAT_EQ(C.Target, Gun->TargetSpread) << C.What;
		EXPECT_FLOAT_EQ(C.Effective, Gun->EffectiveSpread) << C.What;
		EXPECT_EQ(0u, Gun->FireFlags & WF_JustFired) << C.What;
	}
	// Shots never push the spread past the worst.
	Gun->CurrentSpread = 9.9f;
	Gun->FireFlags = WF_JustFired;
	Gun->UpdateAccuracy(0.1f, 0.f, 0, 0, 0, 0.f, 0);
	EXPECT_FLOAT_EQ(10.f, Gun->TargetSpread);
	// A weapon whose worst is its best recovers without dividing by nothing.
	Gun->BaseSpread = Gun->MaxSpread = 2.f;
	Gun->CurrentSpread = 5.f;
	Gun->UpdateAccuracy(0.1f, 0.f, 0, 0, 0, 0.f, 0);
	EXPECT_TRUE(std::isfinite(Gun->CurrentSpread));
}

TEST_F(WeaponBase, AShotIsDrawnInsideItsConeAndRepeatsFromTheSameSeed)
{
	const struct { FLOAT Spread; INT Cone; } Cases[] = {{0.f, 0}, {-4.f, 0}, {1.f, 4}, {4.f, 9}, {100.f, 45}};
	const FVector Aim = FVector(1.f, 2.f, 0.5f).SafeNormal();
	for (const auto& C : Cases)
	{
		Gun->EffectiveSpread = C.Spread;
		EXPECT_EQ(C.Cone, Gun->SpreadCone()) << C.Spread;
		FLOAT Widest = 0.f;
		for (INT i = 0; i < 200; ++i)
		{
			const FVector D = Gun->ApplySpread(Aim);
			ASSERT_NEAR(1.f, D.Size(), 1e-4f);
			const FLOAT Angle = static_cast<FLOAT>(std::acos(std::fmin(1.0, static_cast<double>(D | Aim))) * 180.0 / 3.14159265358979);
			Widest = std::fmax(Widest, Angle);
		}
		EXPECT_LE(Widest, C.Cone * 0.5f + 0.05f) << C.Spread;
		if (C.Cone > 0) { EXPECT_GT(Widest, C.Cone * 0.25f) << "the cone is used, " << C.Spread; }
	}
	// A spread from bad data gives the widest whole cone, and a shot still comes out.
	Gun->EffectiveSpread = 1e38f;
	EXPECT_EQ(0x7fffffff, Gun->SpreadCone());
	EXPECT_NEAR(1.f, Gun->ApplySpread(Aim).Size(), 1e-3f);
	Gun->EffectiveSpread = 4.f;
	Gun->RandomSeed = 77;
	const FVector First = Gun->ApplySpread(Aim);
	Gun->RandomSeed = 77;
	EXPECT_EQ(First, Gun->ApplySpread(Aim));
}

TEST_F(WeaponBase, ShotsHitWhatABruteForceTestOfTheSameLineHits)
{
	// Cylinders spread over the room; shots fan out from the middle.
	struct FCyl { FVector At; FLOAT Radius, Height; };
	const FCyl Cyls[] = {{{60, 0, 0}, 10, 20}, {{40, 40, 0}, 8, 30}, {{-50, 20, 10}, 12, 15}, {{0, -70, -20}, 15, 40}, {{-30, -40, 0}, 6, 20}};
	std::vector<AActor*> Actors;
	for (const FCyl& C : Cyls) Actors.push_back(Target(C.At, C.Radius, C.Height));
	const FVector Start(0, 0, 0);
	INT ActorHits = 0;
	for (INT i = 0; i < 72; ++i)
	{
		const double A = i * 5.0 * 3.14159265358979 / 180.0;
		const FVector Dir(static_cast<FLOAT>(std::cos(A)), static_cast<FLOAT>(std::sin(A)), static_cast<FLOAT>(0.1 * std::sin(3 * A)));
		const FVector End = Start + Dir.SafeNormal() * 1000.f;
		// The brute force: the nearest entry into any cylinder's side or caps.
		AActor* Expected = nullptr;
		FLOAT Best = 2.f;
		for (size_t k = 0; k < Actors.size(); ++k)
		{
			const FCyl& C = Cyls[k];
			const FVector D = End - Start, P = Start - C.At;
			const double a = D.X * D.X + D.Y * D.Y, b = 2 * (P.X * D.X + P.Y * D.Y), c = P.X * P.X + P.Y * P.Y - C.Radius * C.Radius;
			const double Disc = b * b - 4 * a * c;
			if (a <= 0 || Disc < 0) continue;
			const double T = (-b - std::sqrt(Disc)) / (2 * a);
			if (T < 0 || T > 1) continue;
			const double Z = P.Z + T * D.Z;
			if (std::fabs(Z) > C.Height) continue;
			if (T < Best) Best = static_cast<FLOAT>(T), Expected = Actors[k];
		}
		Shoot(Start, End);
		ASSERT_FALSE(Gun->Impacts.empty()) << "the room's walls stop every shot, " << i;
		AActor* Got = Gun->Impacts[0].HitActor;
		if (Expected)
		{
			EXPECT_EQ(Expected, Got) << "shot " << i;
			++ActorHits;
		}
		else
			EXPECT_TRUE(std::find(Actors.begin(), Actors.end(), Got) == Actors.end()) << "shot " << i << " hits a wall";
	}
	EXPECT_GT(ActorHits, 10) << "the fixture has actors in the way";
	EXPECT_EQ(72, Shooter->Fired);
}

TEST_F(WeaponBase, AShotPassesThroughAtMostTwoActorsAndStrongShotsScatterLess)
{
	std::vector<INT> ExitSpreads;
	AActor* Row[3];
	for (INT i = 0; i < 3; ++i)
	{
		AWeaponTestPassable* P = Collider<AWeaponTestPassable>(FVector(30.f + 20.f * i, 0, 0), 5, 20);
		P->ExitSpreads = &ExitSpreads;
		Row[i] = P;
	}
	const struct { INT Damage; INT Spread; } Cases[] = {{1500, WEAPON_WeakExitSpread}, {1501, WEAPON_StrongExitSpread}};
	for (const auto& C : Cases)
	{
		Gun->FireModes(0).Damage = C.Damage;
		ExitSpreads.clear();
		Shoot(FVector(0, 0, 0), FVector(500, 0, 0));
		ASSERT_EQ(2u, ExitSpreads.size()) << "the third actor is not asked";
		EXPECT_EQ(C.Spread, ExitSpreads[0]);
		// An entry and an exit for the first two, an entry for the third.
		ASSERT_EQ(5u, Gun->Impacts.size());
		EXPECT_EQ(Row[0], Gun->Impacts[0].HitActor);
		EXPECT_EQ(Row[1], Gun->Impacts[2].HitActor);
		EXPECT_EQ(Row[2], Gun->Impacts[4].HitActor);
	}
	// Only an actor whose answer on the shot's channel names a primitive or a static mesh is asked.
	for (AActor* A : Row) A->ChannelResponse[3] = 1;
	ExitSpreads.clear();
	Shoot(FVector(0, 0, 0), FVector(500, 0, 0));
	EXPECT_TRUE(ExitSpreads.empty());
	EXPECT_EQ(1u, Gun->Impacts.size());
}

TEST_F(WeaponBase, AShotPassesThroughASurfaceOnlyWithThePowerItsKindNeedsAndPaysForIt)
{
	// A thin wall of each kind in front of a victim that records what reaches it.
	struct FCase { const char* What; BYTE Kind; INT Damage; INT Reaching; };
	const FCase Cases[] = {
		{"kind 1 needs more than 10", 1, 10, -1},
		{"kind 1 with 11 leaves 1", 1, 11, 1},
		{"kind 2 needs more than 80", 2, 80, -1},
		{"kind 2 with 100 leaves 20", 2, 100, 20},
		{"kind 3 with 1200 leaves 200", 3, 1200, 200},
		{"kind 4 with 1501 leaves 1", 4, 1501, 1},
		{"kind 4 needs more than 1500", 4, 1500, -1},
		{"kind 0 stops every shot", 0, 5000, -1},
		{"kind 5 stops every shot", 5, 5000, -1},
	};
	AActor* Wall = Target(FVector(40, 0, 0), 4, 30);
	AWeaponTestVictim* Victim = Collider<AWeaponTestVictim>(FVector(70, 0, 0), 12, 30);
	for (const FCase& C : Cases)
	{
		Wall->PenetrationKind = C.Kind;
		Gun->FireModes(0).Damage = C.Damage;
		Victim->Damage.clear();
		Shoot(FVector(0, 0, 0), FVector(500, 0, 0));
		if (C.Reaching < 0)
		{
			EXPECT_TRUE(Victim->Damage.empty()) << C.What;
			EXPECT_EQ(1u, Gun->Impacts.size()) << C.What;
			continue;
		}
		ASSERT_EQ(1u, Victim->Damage.size()) << C.What;
		EXPECT_EQ(C.Reaching, Victim->Damage[0]) << C.What;
		ASSERT_EQ(3u, Gun->Impacts.size()) << C.What;
		// The exit impact sits one unit beyond the far face, with that face's normal.
		EXPECT_NEAR(45.f, Gun->Impacts[1].Location.X, 0.05f) << C.What;
		EXPECT_NEAR(1.f, Gun->Impacts[1].Normal.X, 1e-3f) << C.What;
		EXPECT_EQ(Victim, Gun->Impacts[2].HitActor) << C.What;
	}
}

TEST_F(WeaponBase, ThickActorsAndExitsInsideTheLevelStopTheShot)
{
	Gun->FireModes(0).Damage = 5000;
	// The far face 30 units behind the entry: beyond the exit search's reach.
	AActor* Thick = Target(FVector(40, 0, 0), 15, 30);
	Thick->PenetrationKind = 1;
	Shoot(FVector(0, 0, 0), FVector(500, 0, 0));
	ASSERT_EQ(1u, Gun->Impacts.size());
	EXPECT_EQ(Thick, Gun->Impacts[0].HitActor);
	Thick->SetCollision(0);

	// Half in the room's wall: its far face lies inside solid geometry.
	AActor* InWall = Target(FVector(0, 100, 0), 4, 30);
	InWall->PenetrationKind = 1;
	Shoot(FVector(0, 0, 0), FVector(0, 500, 0));
	ASSERT_EQ(1u, Gun->Impacts.size());
	EXPECT_EQ(InWall, Gun->Impacts[0].HitActor);
}

TEST_F(WeaponBase, APenetratingShotLeavesScatteredByItsKind)
{
	AActor* Wall = Target(FVector(40, 0, 0), 4, 30);
	const FVector Dir(1, 0, 0);
	UPrimitive* Primitive = Wall->GetPrimitive();
	struct FCase { BYTE Kind; INT Spread; FLOAT MaxAngle; };
	// Each rotation component is at most Spread times the kind's factor rotation units.
	const FCase Cases[] = {{1, 1250, 0.2f * 1250.f}, {2, 1250, 1250.f}, {3, 250, 500.f}, {4, 250, 750.f}};
	for (const FCase& C : Cases)
	{
		Wall->PenetrationKind = C.Kind;
		FPenetrationSurface Surface;
		Surface.Kind = C.Kind;
		std::vector<FVector> Dirs;
		for (INT i = 0; i < 20; ++i)
		{
			INT Power = 5000;
			FVector Exit, NewDir, Normal;
			UMaterial* Material = nullptr;
			ASSERT_TRUE(Wall->ComputePenetration(C.Spread, &Surface, FVector(36, 0, 0), Dir, Power, Exit, NewDir, Normal, Material, Primitive));
			ASSERT_NEAR(1.f, NewDir.Size(), 1e-4f);
			// Pitch and yaw each turn the direction by at most the bound (in 65536ths of a turn).
			const double Angle = std::acos(std::fmin(1.0, static_cast<double>(NewDir | Dir))) * 65536.0 / (2 * 3.14159265358979);
			EXPECT_LE(Angle, C.MaxAngle * 1.4143 + 1.0) << int(C.Kind);
			Dirs.push_back(NewDir);
		}
		EXPECT_NE(Dirs[0], Dirs[1]) << "two shots of the same power leave apart, kind " << int(C.Kind);
	}
	FPenetrationSurface Surface;
	INT Power = 5000;
	FVector Exit, NewDir, Normal;
	UMaterial* Material = nullptr;
	EXPECT_FALSE(Wall->ComputePenetration(1250, nullptr, FVector(36, 0, 0), Dir, Power, Exit, NewDir, Normal, Material, Primitive)) << "no surface";
	Surface.Kind = 1;
	EXPECT_FALSE(Wall->ComputePenetration(1250, &Surface, FVector(36, 0, 0), Dir, Power, Exit, NewDir, Normal, Material, nullptr)) << "no primitive";
	EXPECT_EQ(5000, Power) << "a shot that does not pass keeps its power";
}

TEST_F(WeaponBase, AWeaponThatCannotFireFiresNothing)
{
	Shooter->FireStart = FVector(0, 0, 0);
	Shooter->Target = FVector(0, 0, 0);
	EXPECT_FALSE(Gun->Fire()) << "no direction";
	Shooter->Target = FVector(50, 0, 0);
	Gun->FireModeIndex = 3;
	EXPECT_FALSE(Gun->Fire()) << "a mode the table lacks";
	Gun->FireModeIndex = 0;
	Gun->HolderController = nullptr;
	EXPECT_FALSE(Gun->Fire()) << "nobody holds it";
	EXPECT_EQ(0, Shooter->Fired);
	EXPECT_TRUE(Gun->Impacts.empty());
}

TEST_F(WeaponBase, ALandingBulletIsHeardWithinItsSurfacesReach)
{
	struct FCase { INT Surface; FLOAT Loudness; FLOAT Radius; };
	const FCase Cases[] = {{0, 100.f, 2000.f}, {16, 50.f, 500.f}, {3, 50.f, 500.f}, {29, 100.f, 2000.f}};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(C.Loudness, AEWallHit::LoudnessOf(C.Surface, 7.f)) << C.Surface;
		EXPECT_EQ(C.Radius, AEGameplayObject::NoiseRadius(AEWallHit::LoudnessOf(C.Surface, 7.f))) << C.Surface;
	}
	EXPECT_EQ(7.f, AEWallHit::LoudnessOf(30, 7.f)) << "surfaces from 30 keep their loudness";
	EXPECT_EQ(7.f, AEWallHit::LoudnessOf(SURFACE_Flesh, 7.f));

	// A wall hit on the default surface (loudness 100, radius 2000): one NPC
	// just inside the reach, one just outside.
	AGameplayTestListener* Near = static_cast<AGameplayTestListener*>(Place(AGameplayTestListener::StaticClass(), FVector(0, 0, 0)));
	AGameplayTestListener* Far = static_cast<AGameplayTestListener*>(Place(AGameplayTestListener::StaticClass(), FVector(0, 0, 0)));
	Near->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(80, 1990, 0)));
	Far->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(80, 2010, 0)));
	AEWallHit* W = Cast<AEWallHit>(Level->SpawnActor(AEWallHit::StaticClass(), NAME_None, FVector(95, 0, 0), FRotator(0, 0, 0), nullptr, 1, 0, Holder));
	ASSERT_NE(nullptr, W);
	W->Initialise(Level->Actors(0), nullptr, FVector(1, 0, 0), 0);
	EXPECT_NEAR(80.f, W->Location.X, 0.01f) << "pulled back towards the shooter";
	Level->DestroyActor(W);
	EXPECT_EQ((std::vector<FLOAT>{2000.f}), Near->Heard);
	EXPECT_TRUE(Far->Heard.empty());

	// A bullet into a pawn, or one nobody fired, makes no noise.
	AEWallHit* Flesh = Cast<AEWallHit>(Level->SpawnActor(AEWallHit::StaticClass(), NAME_None, FVector(50, 0, 0), FRotator(0, 0, 0), nullptr, 1, 0, Holder));
	Flesh->Initialise(Near->Pawn, nullptr, FVector(1, 0, 0), 0);
	EXPECT_EQ(SURFACE_Silent, Flesh->SurfaceKind);
	AEWallHit* Stray = Cast<AEWallHit>(Level->SpawnActor(AEWallHit::StaticClass(), NAME_None, FVector(50, 0, 0), FRotator(0, 0, 0), nullptr, 1));
	Stray->Initialise(Level->Actors(0), nullptr, FVector(1, 0, 0), 0);
	Level->DestroyActor(Flesh);
	Level->DestroyActor(Stray);
	EXPECT_EQ(1u, Near->Heard.size());
}

TEST_F(WeaponBase, AShotIsHeardWhereItLandsAsFarAsItsSurfaceCarries)
{
	// Each case fires one shot at a post of one surface; two NPCs stand off
	// the impact, one just inside the reach the surface gives, one just outside.
	struct FCase { const char* What; BYTE Surface; FLOAT Reach; };
	const FCase Cases[] = {
		{"the default surface carries 2000", 0, 2000.f},
		{"surface 16 carries 500", 16, 500.f},
		{"surface 4 carries 500", 4, 500.f},
		{"surface 29 carries 2000", 29, 2000.f},
		{"flesh is not heard", SURFACE_Flesh, 0.f},
		{"surface 26 shows and makes nothing", SURFACE_NoEffect, 0.f},
	};
	Gun->bRealImpacts = 1;
	AActor* Post = Target(FVector(60, 0, 0), 10, 40);
	for (const FCase& C : Cases)
	{
		Post->SurfaceType = C.Surface;
		Shoot(FVector(0, 0, 0), FVector(500, 0, 0));
		ASSERT_EQ(1u, Gun->Impacts.size()) << C.What;
		EXPECT_EQ(Post, Gun->Impacts[0].HitActor) << C.What;
		AEWallHit* Hit = nullptr;
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (AEWallHit* W = Cast<AEWallHit>(Level->Actors(i)); W && !W->IsPendingDestroy()) Hit = W;
		ASSERT_NE(nullptr, Hit) << C.What;
		const FLOAT Side = C.Reach > 0.f ? C.Reach : 100.f;
		AGameplayTestListener* In = static_cast<AGameplayTestListener*>(Place(AGameplayTestListener::StaticClass(), FVector(0, 0, 0)));
		AGameplayTestListener* Out = static_cast<AGameplayTestListener*>(Place(AGameplayTestListener::StaticClass(), FVector(0, 0, 0)));
		In->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), Hit->Location + FVector(0, Side - 5.f, 0)));
		Out->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), Hit->Location + FVector(0, -(Side + 5.f), 0)));
		// The impact goes when its time is up, and that is when it is heard.
		for (INT i = 0; i < 4 && !Hit->IsPendingDestroy(); ++i) Hit->Tick(0.25f, 0);
		ASSERT_TRUE(Hit->IsPendingDestroy()) << C.What;
		if (C.Reach > 0.f)
			EXPECT_EQ((std::vector<FLOAT>{C.Reach}), In->Heard) << C.What;
		else
			EXPECT_TRUE(In->Heard.empty()) << C.What;
		EXPECT_TRUE(Out->Heard.empty()) << C.What;
		In->Pawn = Out->Pawn = nullptr;
	}
	EXPECT_EQ(6, Shooter->Fired);
}

TEST_F(WeaponBase, AnImpactShowsItsSurfacesEffectAndDecalWhereAPlayerMaySeeIt)
{
	Patterns->SurfaceKinds.AddItem({0, nullptr});
	Patterns->SurfaceKinds.AddItem({7, AWeaponTestSpark::StaticClass()});
	UMaterial* Paint = worldtest::NewObject<UConstantColor>();
	AActor* Wall = Target(FVector(60, 0, 0), 10, 40);
	auto Sparks = [&] {
		INT N = 0;
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (AWeaponTestSpark* A = Cast<AWeaponTestSpark>(Level->Actors(i)))
			{
				++N;
				EXPECT_FALSE(A->ActorFlags1 & AF1_DormantWhenUnseen);
				EXPECT_TRUE(A->ActorFlags3 & AF3_NeverDormant);
			}
		return N;
	};
	auto Impact = [&](AActor* Owner, BYTE Surface, UMaterial* Material) {
		Wall->SurfaceType = Surface;
		AWeaponTestWallHit* W = Cast<AWeaponTestWallHit>(
			Level->SpawnActor(AWeaponTestWallHit::StaticClass(), NAME_None, FVector(49, 0, 0), FRotator(0, 32768, 0), nullptr, 1, 0, Owner));
		EXPECT_NE(nullptr, W);
		if (!W) return W;
		W->LevelInfo = Patterns;
		W->Initialise(Wall, Material, FVector(1, 0, 0), 0);
		return W;
	};
	AEWallHit::LastEffectTime = -1.0;
	Level->TimeSeconds = 10.0;
	// The shooter's impact is sure to show: surface 7's effect, its decal along the shot.
	AWeaponTestWallHit* First = Impact(Holder, 7, Paint);
	EXPECT_EQ(1, Sparks());
	EXPECT_EQ(1, First->Decals);
	EXPECT_EQ(FVector(1, 0, 0).Rotation(), First->DecalAlong);
	// A tenth of a second later: no second effect, but the decal still.
	Level->TimeSeconds = 10.1;
	AWeaponTestWallHit* Second = Impact(Holder, 7, Paint);
	EXPECT_EQ(1, Sparks()) << "effects come at most every 0.2 s";
	EXPECT_EQ(1, Second->Decals);
	Level->TimeSeconds = 10.3;
	Impact(Holder, 7, nullptr);
	EXPECT_EQ(2, Sparks());
	// No material, no decal; a surface the table lacks takes its first row (no effect).
	Level->TimeSeconds = 11.0;
	EXPECT_EQ(0, Impact(Holder, 9, nullptr)->Decals);
	EXPECT_EQ(2, Sparks());

	// An impact nobody owns shows only to players near it: the one player far off
	// facing away gives it no chance; close by and facing it, a sure one.
	Level->TimeSeconds = 12.0;
	Shooter->Location = FVector(1200, 0, 0);
	Shooter->Rotation = FRotator(0, 0, 0);
	EXPECT_EQ(0, Impact(nullptr, 7, Paint)->Decals);
	EXPECT_EQ(2, Sparks());
	Shooter->Location = FVector(0, 0, 0);
	Level->TimeSeconds = 13.0;
	EXPECT_EQ(1, Impact(nullptr, 7, Paint)->Decals);
	EXPECT_EQ(3, Sparks());
	FLOAT Chance = 0.f;
	UBOOL bSeen = 0;
	AWeaponTestWallHit* Probe = Impact(nullptr, 7, nullptr);
	Probe->EffectChance(Chance, bSeen);
	EXPECT_FLOAT_EQ(1.f, Chance);
	EXPECT_TRUE(bSeen);
	// Facing away from it: seen by nobody, the chance a quarter less, and no effect.
	Shooter->Rotation = FRotator(0, 32768, 0);
	Probe->EffectChance(Chance, bSeen);
	EXPECT_NEAR(0.75f, Chance, 1e-4f);
	EXPECT_FALSE(bSeen);
	Level->TimeSeconds = 14.0;
	Impact(nullptr, 7, Paint);
	EXPECT_EQ(3, Sparks()) << "an unseen spot shows no effect";
}

TEST_F(WeaponBase, AnImpactNobodyTimesGoesOnItsOwnAndIsHeard)
{
	AGameplayTestListener* Near = static_cast<AGameplayTestListener*>(Place(AGameplayTestListener::StaticClass(), FVector(0, 0, 0)));
	Near->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(80, 500, 0)));
	AEWallHit* W = Cast<AEWallHit>(Level->SpawnActor(AEWallHit::StaticClass(), NAME_None, FVector(95, 0, 0), FRotator(0, 0, 0), nullptr, 1, 0, Holder));
	ASSERT_NE(nullptr, W);
	W->Initialise(Level->Actors(0), nullptr, FVector(1, 0, 0), 0);
	EXPECT_FLOAT_EQ(W->LifeSpan, WALLHIT_LifeSpan);
	W->Tick(0.25f, 0);
	EXPECT_TRUE(Near->Heard.empty()) << "still there";
	for (INT i = 0; i < 3 && !W->IsPendingDestroy(); ++i) W->Tick(0.25f, 0);
	EXPECT_TRUE(W->IsPendingDestroy());
	EXPECT_EQ((std::vector<FLOAT>{2000.f}), Near->Heard);
	// An impact nobody fired goes as well, silently.
	AEWallHit* Stray = Cast<AEWallHit>(Level->SpawnActor(AEWallHit::StaticClass(), NAME_None, FVector(50, 0, 0), FRotator(0, 0, 0), nullptr, 1));
	ASSERT_NE(nullptr, Stray);
	Stray->Initialise(Level->Actors(0), nullptr, FVector(1, 0, 0), 0);
	for (INT i = 0; i < 4 && !Stray->IsPendingDestroy(); ++i) Stray->Tick(0.25f, 0);
	EXPECT_TRUE(Stray->IsPendingDestroy());
	EXPECT_EQ(Near->Heard.size(), 1u);
}
