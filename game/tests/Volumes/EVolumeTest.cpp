// The game volume: the name-prefix test, explosions relayed as damage to what
// it touches (even when the damage changes what it touches), the owner it
// hands an actor at level start, and the game's volume classes' registration.
#include "GameLoginFixture.h"

#include "engine/Level/Pawn.h"
#include "game/Volumes/ESoundVolume.h"
#include "game/Volumes/EVolume.h"
#include "game/Volumes/TakeDamageEvent.h"

#include <functional>
#include <utility>
#include <vector>

// Checks the volume against classes that record what reaches them: the target pawn keeps the
// parameters of two named events, the level information keeps pattern and label pairs, and the
// tests read those lists back. The room fixture places one damage-enabled volume, and its Target
// helper puts pawns straight into the touch list, so a test decides exactly who is touched. Tests
// then call DamageTouchingActors or PostBeginPlay directly and compare what arrived. The name,
// registration and angle tests need no room.
class AGameTestVolumeTarget : public APawn
{
	DECLARE_CLASS(AGameTestVolumeTarget, APawn, 0, GameTest)
	std::vector<FTakeDamageParms> Damage;
	std::vector<INT> VolumeZones;
	// Runs inside the delivery of the damage, so a test can change the touch list while the volume
	// is still relaying. Left empty, it does nothing.
	std::function<void(AGameTestVolumeTarget*)> OnDamage;
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("TakeDamage")) && Parms)
		{
			// Copied and stored before the callback runs, so a pawn whose callback removes it from
			// the volume still counts its own hit.
			Damage.push_back(*static_cast<FTakeDamageParms*>(Parms));
			if (OnDamage) OnDamage(this);
		}
		if (Event == FName(TEXT("SetVolumeZone")) && Parms) VolumeZones.push_back(*static_cast<INT*>(Parms));
	}
};
IMPLEMENT_CLASS(AGameTestVolumeTarget)

// A level information that records the pattern labels it is sent.
class AGameTestPatternLevelInfo : public ALevelInfo
{
	DECLARE_CLASS(AGameTestPatternLevelInfo, ALevelInfo, 0, GameTest)
	std::vector<std::pair<FName, FName>> Sent;
	// Records without calling the base class. The instigator is dropped, so these tests say
	// nothing about it.
	void SendPatternLabel(FName Pattern, FName Label, APawn* Instigator) override
	{
		(void)Instigator;
		Sent.push_back({Pattern, Label});
	}
};
IMPLEMENT_CLASS(AGameTestPatternLevelInfo)

TEST(EVolumeNames, ThePrefixTestComparesTheBeginningWithoutCase)
{
	gametest::GameScriptPackage();
	AEVolume* V = ::ConstructObject<AEVolume>(AEVolume::StaticClass(), GTransientPackage);
	V->PrefixName = FName(TEXT("GuardRoom"));
	// The text must be no longer than the name and match from its first letter: "GUARDR" fits
	// "GuardRoom", "GuardRoomX" is one letter too long, and "uard" occurs in it but not at the
	// start.
	const struct { const TCHAR* Text; UBOOL bMatch; } Cases[] = {
		{TEXT("Guard"), 1}, {TEXT("guardroom"), 1}, {TEXT("GUARDR"), 1}, {TEXT(""), 1},
		{TEXT("GuardRoomX"), 0}, {TEXT("Room"), 0}, {TEXT("uard"), 0},
	};
	for (const auto& C : Cases) EXPECT_EQ(V->MatchesNamePrefix(C.Text), C.bMatch) << coretest::Narrow(C.Text);
	// An unnamed volume matches nothing, not even the empty text that matched above, nor the text
	// "None".
	V->PrefixName = NAME_None;
	EXPECT_FALSE(V->MatchesNamePrefix(TEXT("")));
	EXPECT_FALSE(V->MatchesNamePrefix(TEXT("None")));
}

TEST(EVolumeNames, TheGamesVolumeAndComponentClassesAreRegistered)
{
	gametest::GameScriptPackage();
	// Super is the direct parent, compared by pointer, so a class slipped in between would fail
	// the test. Names are registered without their A or U prefix.
	const struct { UClass* Class; const TCHAR* Name; UClass* Super; } Cases[] = {
		{AEVolume::StaticClass(), TEXT("EVolume"), APhysicsVolume::StaticClass()},
		{AECoopBlockingVolume::StaticClass(), TEXT("ECoopBlockingVolume"), APhysicsVolume::StaticClass()},
		{AECoopInteractVolume::StaticClass(), TEXT("ECoopInteractVolume"), APhysicsVolume::StaticClass()},
		{AECoopSuccessVolume::StaticClass(), TEXT("ECoopSuccessVolume"), APhysicsVolume::StaticClass()},
		{UActionComponent::StaticClass(), TEXT("ActionComponent"), UObject::StaticClass()},
		{UExplosionComponent::StaticClass(), TEXT("ExplosionComponent"), UObject::StaticClass()},
		{AESoundVolume::StaticClass(), TEXT("ESoundVolume"), APhysicsVolume::StaticClass()},
	};
	for (const auto& C : Cases)
	{
		EXPECT_STREQ(coretest::Narrow(C.Class->GetName()).c_str(), coretest::Narrow(C.Name).c_str());
		EXPECT_EQ(C.Class->GetSuperClass(), C.Super) << coretest::Narrow(C.Name);
	}
}

TEST(EVolumeNames, TheSoundVolumesAngleComesDownByWholeQuarterTurns)
{
	gametest::GameScriptPackage();
	AESoundVolume* V = ::ConstructObject<AESoundVolume>(AESoundVolume::StaticClass(), GTransientPackage);
	// Exactly 90 is kept, while 270 comes down to 0 rather than 90. 3600045 is 40000 quarter turns
	// plus 45 degrees, so a large angle must still leave 45, or 0.785398 radians.
	const struct { FLOAT Degrees, Radians; } Cases[] = {{45, 0.785398f}, {90, 1.570796f}, {135, 0.785398f}, {270, 0.f}, {3600045.f, 0.785398f}};
	for (const auto& C : Cases)
	{
		V->AngleDegrees = C.Degrees;
		EXPECT_NEAR(V->AngleRadians(), C.Radians, 1e-3f) << C.Degrees;
	}
	V->SoundFlags = SVF_BuildVolumeData;
	EXPECT_TRUE(V->BuildsVolumeData());
	// The argument is a percentage: 35 / 100 = 0.35.
	EXPECT_NEAR(V->Fraction(35.f), 0.35f, 1e-6f);
}

class EVolumeRoomTest : public gametest::LoginRoomTest
{
protected:
	void SetUp() override
	{
		// The base set-up goes first, since Info and Place come from it.
		gametest::LoginRoomTest::SetUp();
		Info->SetBegunPlay(1);
		Volume = static_cast<AEVolume*>(Place(AEVolume::StaticClass(), FVector(0, 0, 0)));
		Volume->bDamageEnabled = 1;
		Volume->Damage = 30;
		Volume->MomentumScale = 100.f;
	}
	// Pawns enter the touch list in the order of the calls. The test that changes the list during
	// the damage depends on this order.
	AGameTestVolumeTarget* Target(const FVector& At)
	{
		AGameTestVolumeTarget* T = static_cast<AGameTestVolumeTarget*>(Place(AGameTestVolumeTarget::StaticClass(), At));
		Volume->Touching.AddItem(T);
		return T;
	}
	AEVolume* Volume = nullptr;
};

TEST_F(EVolumeRoomTest, AnExplosionDamagesEverythingItTouchesAwayFromThePoint)
{
	AGameTestVolumeTarget* Near = Target(FVector(10, 0, 0));
	AGameTestVolumeTarget* AtPoint = Target(FVector(0, 0, 0));
	// Counted after the pawns are placed, so only something spawned by the explosion could change
	// it.
	const INT ActorsBefore = Level->Actors.Num();
	Volume->DamageTouchingActors(FVector(0, 0, 0));
	EXPECT_EQ(Volume->LastExplosionLocation, FVector(0, 0, 0));
	ASSERT_EQ(Near->Damage.size(), 1u);
	EXPECT_EQ(Near->Damage[0].Damage, 30);
	EXPECT_EQ(Near->Damage[0].DamageType, 8);
	EXPECT_EQ(Near->Damage[0].Instigator, nullptr);
	// The offset (10, 0, 0) from the point is reduced to unit length, then multiplied by the
	// momentum scale of 100. The distance of 10 therefore does not weaken the push.
	EXPECT_EQ(Near->Damage[0].HitNormal, FVector(1, 0, 0));
	EXPECT_EQ(Near->Damage[0].Momentum, FVector(100, 0, 0));
	ASSERT_EQ(AtPoint->Damage.size(), 1u);
	// A pawn exactly at the point has no direction to be pushed in: it takes the damage with zero
	// momentum.
	EXPECT_EQ(AtPoint->Damage[0].Momentum, FVector(0, 0, 0));
	// Without an effect class nothing is spawned.
	EXPECT_EQ(Level->Actors.Num(), ActorsBefore);
}

TEST_F(EVolumeRoomTest, ADisabledVolumeRelaysNothing)
{
	AGameTestVolumeTarget* T = Target(FVector(10, 0, 0));
	Volume->bDamageEnabled = 0;
	// A value unlike the explosion's point, so that a write by the disabled volume would show.
	Volume->LastExplosionLocation = FVector(5, 5, 5);
	Volume->DamageTouchingActors(FVector(0, 0, 0));
	EXPECT_EQ(Volume->LastExplosionLocation, FVector(5, 5, 5));
	EXPECT_TRUE(T->Damage.empty());
}

TEST_F(EVolumeRoomTest, DamageThatChangesWhatTheVolumeTouchesReachesEveryoneOnceAndSkipsTheDestroyed)
{
	AGameTestVolumeTarget* A = Target(FVector(10, 0, 0));
	AGameTestVolumeTarget* B = Target(FVector(20, 0, 0));
	AGameTestVolumeTarget* C = Target(FVector(30, 0, 0));
	AGameTestVolumeTarget* D = Target(FVector(40, 0, 0));
	// A's damage makes it leave the volume; B's destroys C.
	A->OnDamage = [this](AGameTestVolumeTarget* Self) { Volume->Touching.RemoveItem(Self); };
	// Only the flag is set and C stays in the touch list, so the volume has to look at the flag
	// just before it damages each pawn.
	B->OnDamage = [C](AGameTestVolumeTarget*) { C->ActorFlags1 |= AF1_PendingDestroy; };
	// Once A is removed, B moves from slot 0's neighbour into slot 0. A plain index walk over the
	// live list would go on to slot 1, now C, and miss B.
	Volume->DamageTouchingActors(FVector(0, 0, 0));
	EXPECT_EQ(A->Damage.size(), 1u);
	EXPECT_EQ(B->Damage.size(), 1u);
	EXPECT_EQ(C->Damage.size(), 0u);
	EXPECT_EQ(D->Damage.size(), 1u);
}

TEST_F(EVolumeRoomTest, AtLevelStartTheAIInsideAreToldAndTheOwnedActorGetsItsOwner)
{
	AGameTestVolumeTarget* NPC = Target(FVector(10, 0, 0));
	// Of the two touching pawns only this one carries the bit, and only it is sent the zone event.
	NPC->ActorFlags2 |= 0x40;
	AGameTestVolumeTarget* Other = Target(FVector(20, 0, 0));
	AActor* Owned = Place(AActor::StaticClass(), FVector(0, 0, 0));
	// Set before PostBeginPlay, which is where the volume makes itself the owner.
	Volume->OwnedActor = Owned;
	Volume->PostBeginPlay();
	ASSERT_EQ(NPC->VolumeZones.size(), 1u);
	EXPECT_EQ(NPC->VolumeZones[0], 1);
	EXPECT_TRUE(Other->VolumeZones.empty());
	EXPECT_EQ(Owned->Owner, Volume);
}

TEST_F(EVolumeRoomTest, AnExplosionSendsItsPatternLabelToTheLevelInformationWhenItNamesBoth)
{
	AGameTestPatternLevelInfo* Recorder = ::ConstructObject<AGameTestPatternLevelInfo>(AGameTestPatternLevelInfo::StaticClass(), GTransientPackage);
	Volume->LevelInfo = Recorder;
	const FName Guards(TEXT("Guards"));
	const FName Alarm(TEXT("Alarm"));
	const struct { const char* What; FName Pattern; FName Label; size_t Sends; } Cases[] = {
		{"both named", Guards, Alarm, 1},
		{"no pattern", NAME_None, Alarm, 0},
		{"no label", Guards, NAME_None, 0},
	};
	for (const auto& C : Cases)
	{
		// Emptied for each case, so the count belongs to one explosion.
		Recorder->Sent.clear();
		Volume->PatternName = C.Pattern;
		Volume->PatternLabel = C.Label;
		// No pawn touches the volume here: the label goes out even when there is nobody to damage.
		Volume->DamageTouchingActors(FVector(0, 0, 0));
		ASSERT_EQ(Recorder->Sent.size(), C.Sends) << C.What;
		if (C.Sends)
		{
			EXPECT_EQ(Recorder->Sent[0].first, Guards) << C.What;
			EXPECT_EQ(Recorder->Sent[0].second, Alarm) << C.What;
		}
	}
	// The volume gets its real level information back before the recorder is deleted, so it holds
	// no dangling pointer during the tear-down.
	Volume->LevelInfo = Info;
	delete Recorder;
}
