// The weapon base: its ammunition counters, the spread that movement and
// shots widen, the cone a shot is drawn in, shots that hit what a brute-force
// test of the same line over the room's actors hits, the passes through
// actors, and the bullet's landing heard by the NPCs within its reach.
#include "InventoryTestSupport.h"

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

// A weapon whose impacts are recorded, and whose hit actors let the shot
// through when the test says so, leaving it 20 units further on.
class AWeaponTestGun : public AEWeapon
{
	DECLARE_CLASS(AWeaponTestGun, AEWeapon, 0, GameplayTest)
	std::vector<FWallHitRecord> Impacts;
	std::vector<INT> ExitSpreads;
	UBOOL bPenetrates = 0;
	void SpawnWallHit(AActor* HitActor, const FVector& HitLocation, const FVector& HitNormal, const FVector& Direction,
		UMaterial* Material, UBOOL bNoOwner) override
	{
		(void)Direction; (void)Material; (void)bNoOwner;
		Impacts.push_back({HitActor, HitLocation, HitNormal});
	}
	UBOOL ShotPassesThrough(AActor* HitActor, INT ExitSpread, UMaterial* Material, const FVector& HitLocation,
		const FVector& Direction, FPenetration& Out) override
	{
		(void)HitActor; (void)Material;
		ExitSpreads.push_back(ExitSpread);
		if (!bPenetrates) return 0;
		Out.ExitLocation = HitLocation + Direction * 20.f;
		Out.ExitDirection = Direction;
		Out.ExitNormal = Direction;
		return 1;
	}
};

// A controller of an NPC that records the noises it hears.
class AWeaponTestListener : public AAIController
{
	DECLARE_CLASS(AWeaponTestListener, AAIController, 0, GameplayTest)
	std::vector<FLOAT> Heard;
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("HearNoise")) && Parms) Heard.push_back(*static_cast<FLOAT*>(Parms));
	}
};

IMPLEMENT_CLASS(AWeaponTestGun)
IMPLEMENT_CLASS(AWeaponTestListener)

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
	AActor* Row[] = {Target(FVector(30, 0, 0), 5, 20), Target(FVector(50, 0, 0), 5, 20), Target(FVector(70, 0, 0), 5, 20)};
	Gun->bPenetrates = 1;
	const struct { INT Damage; INT Spread; } Cases[] = {{1500, WEAPON_WeakExitSpread}, {1501, WEAPON_StrongExitSpread}};
	for (const auto& C : Cases)
	{
		Gun->FireModes(0).Damage = C.Damage;
		Gun->ExitSpreads.clear();
		Shoot(FVector(0, 0, 0), FVector(500, 0, 0));
		ASSERT_EQ(2u, Gun->ExitSpreads.size()) << "the third actor is not asked";
		EXPECT_EQ(C.Spread, Gun->ExitSpreads[0]);
		// An entry and an exit for the first two, an entry for the third.
		ASSERT_EQ(5u, Gun->Impacts.size());
		EXPECT_EQ(Row[0], Gun->Impacts[0].HitActor);
		EXPECT_EQ(Row[1], Gun->Impacts[2].HitActor);
		EXPECT_EQ(Row[2], Gun->Impacts[4].HitActor);
	}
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
	AWeaponTestListener* Near = static_cast<AWeaponTestListener*>(Place(AWeaponTestListener::StaticClass(), FVector(0, 0, 0)));
	AWeaponTestListener* Far = static_cast<AWeaponTestListener*>(Place(AWeaponTestListener::StaticClass(), FVector(0, 0, 0)));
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

TEST_F(WeaponBase, AnImpactNobodyTimesGoesOnItsOwnAndIsHeard)
{
	AWeaponTestListener* Near = static_cast<AWeaponTestListener*>(Place(AWeaponTestListener::StaticClass(), FVector(0, 0, 0)));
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
