// Wind emitters: no wind type, no wind; blowing and pausing with their
// eased rates and limits; the gust direction; what an actor feels of the wind
// in its own frame; the zones' one-shots; and the wind types' stored form.
#include "LevelPlayerFixture.h"
#include "ReferenceArchives.h"
#include "../World/WorldTestSupport.h"

#include "core/Math/MathFunctions.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/WindEmitter.h"
#include "engine/Level/ZoneInfo.h"

#include <cstdlib>
#include <vector>

using namespace playertest;

namespace windtest
{
	// An actor that records which phases of the wind it hears.
	class AWindTestListener : public AActor
	{
		DECLARE_CLASS(AWindTestListener, AActor, 0, EngineTest)
		std::vector<INT> Phases;
		void UpdateWind(AWindEmitter* Emitter, FLOAT DeltaSeconds, INT Phase) override
		{
			Phases.push_back(Phase);
			// Passing the call on keeps the actor's normal reaction to the wind; the listener only
			// adds the record.
			AActor::UpdateWind(Emitter, DeltaSeconds, Phase);
		}
	};
	IMPLEMENT_CLASS(AWindTestListener)

	// An emitter that counts the one-shots it is asked to play.
	class AWindTestEmitter : public AWindEmitter
	{
		DECLARE_CLASS(AWindTestEmitter, AWindEmitter, 0, EngineTest)
		INT OneShots = 0;
		void DeliverEvent(FName Event, void* Parms) override
		{
			(void)Parms;
			// Other events are dropped here and nothing is passed to the base class, so no script
			// code runs for this emitter.
			if (Event == FName(TEXT("PlayOneShot"))) ++OneShots;
		}
	};
	IMPLEMENT_CLASS(AWindTestEmitter)

	FWindType Breeze(INT Key, FLOAT Turbulence = 0.f)
	{
		FWindType T;
		T.Key = Key;
		// The two targets are for the rate at which the speed changes, not for the speed itself.
		// The speed is limited by MaxSpeed, so a target of 40 above a limit of 30 is no
		// contradiction.
		T.RiseTarget = 40.f;
		T.FallTarget = 20.f;
		T.BlowTime = 2.f;
		T.PauseTime = 1.f;
		T.MaxSpeed = 30.f;
		T.Turbulence = Turbulence;
		return T;
	}

	class WindEmitterTest : public LevelPlayerTest
	{
	protected:
		AWindTestEmitter* Emitter(FWindType Type)
		{
			AWindTestEmitter* E = Add<AWindTestEmitter>();
			E->WindTypes.AddItem(Type);
			// The type is chosen by its key, not by its place in the list, so a test may use any
			// key as long as it is in WindTypes.
			E->SelectWindType(&Type.Key);
			return E;
		}
	};
}

using namespace windtest;

TEST_F(WindEmitterTest, WithoutAWindTypeTheEmitterDoesNothing)
{
	AWindTestEmitter* E = Add<AWindTestEmitter>();
	E->WindTypes.AddItem(Breeze(3));
	// The list has a type, but under key 3. Asking for key 9 leaves none chosen, so the tick
	// returns 0, tells nobody and does not move the phase timer.
	const INT Missing = 9;
	E->SelectWindType(&Missing);
	AWindTestListener* L = Add<AWindTestListener>();
	E->AffectedActors.AddItem(L);
	EXPECT_FALSE(E->Tick(0.5f, 0));
	EXPECT_TRUE(L->Phases.empty());
	EXPECT_EQ(E->PhaseTimer, 0.f);
}

TEST_F(WindEmitterTest, BlowingAndPausingEaseTheSpeedWithinItsLimits)
{
	AWindTestEmitter* E = Emitter(Breeze(1));
	AWindTestListener* L = Add<AWindTestListener>();
	E->AffectedActors.AddItem(L);
	// The null entry stays in the list for all 40 ticks, which shows that the emitter skips empty
	// entries.
	E->AffectedActors.AddItem(nullptr);
	FLOAT Highest = 0.f;
	std::vector<INT> Starts, Stops;
	for (INT Step = 0; Step < 40; ++Step)
	{
		// Cleared before each tick, so the phases below belong to this step alone.
		L->Phases.clear();
		ASSERT_TRUE(E->Tick(0.25f, 0));
		for (INT P : L->Phases)
		{
			if (P == WIND_BlowStarts) Starts.push_back(Step);
			if (P == WIND_BlowStops) Stops.push_back(Step);
		}
		EXPECT_EQ(L->Phases.back(), WIND_Tick) << "every tick ends with the wind itself";
		EXPECT_GE(E->WindSpeed, 0.f);
		EXPECT_LE(E->WindSpeed, 30.f);
		Highest = Max(Highest, E->WindSpeed);
	}
	// Pauses of one second and blows of two, at a quarter second a tick.
	ASSERT_GE(Starts.size(), 2u);
	ASSERT_GE(Stops.size(), 2u);
	// The emitter begins with a pause: four ticks of 0.25 make one second, so blowing starts at
	// step 3. Eight ticks later, at step 11, it stops, and after four more, at step 15, it starts
	// again.
	EXPECT_EQ(Starts[0], 3);
	EXPECT_EQ(Stops[0], 11);
	EXPECT_EQ(Starts[1], 15);
	EXPECT_GT(Highest, 0.f) << "the rate eases toward its target, so the wind picks up";
}

TEST_F(WindEmitterTest, ACalmTypeGustsAlongTheFacingAndAnActorFeelsItInItsOwnFrame)
{
	AWindTestEmitter* E = Emitter(Breeze(1));
	E->Rotation = FRotator(0, 0, 0);
	AActor* Flag = Add<AActor>();
	Flag->Rotation = FRotator(0, 16384, 0); // turned a quarter left
	Flag->WindObject = worldtest::NewObject<UWindMaker>();
	Flag->WindObject->Response = FVector(1.f, 0.5f, 0.f);
	Flag->WindObject->WindFlags = WMF_NoGust;
	E->AffectedActors.AddItem(Flag);
	// Twelve ticks are one second of pause and two of blowing, so the speed has risen and the fall
	// has hardly begun.
	for (INT Step = 0; Step < 12; ++Step) E->Tick(0.25f, 0);
	ASSERT_GT(E->WindSpeed, 0.f);
	// Without turbulence the gust direction is the facing itself, so the test can compare exactly
	// instead of within a tolerance.
	EXPECT_EQ(E->GustDirection, FVector(1, 0, 0));
	EXPECT_EQ(E->GustVelocity, E->WindVelocity);
	// World +X is the flag's local -Y.
	const FVector Felt = Flag->WindObject->Wind;
	EXPECT_NEAR(Felt.X, 0.f, 1e-3f);
	// The stored wind has the full speed even though Response.Y is 0.5, so Response is not applied
	// to this value. The tolerance covers the rounding of the rotation.
	EXPECT_NEAR(Felt.Y, -E->WindSpeed, 1e-3f);
	EXPECT_NEAR(Felt.Z, 0.f, 1e-3f);
	EXPECT_EQ(Flag->WindObject->Gust, Felt) << "without gusts the gust is the wind";
}

TEST_F(WindEmitterTest, GustsFollowTheNoiseOnlyAsFarAsTheActorsGustFactor)
{
	AWindTestEmitter* E = Emitter(Breeze(1, 2.f));
	E->Rotation = FRotator(0, 0, 0);
	// Makes an actor with its own wind state. All start at the same noise time, so only the gust
	// factor can make their gusts differ.
	auto Feeler = [this, E](FVector Factor)
	{
		AActor* A = Add<AActor>();
		A->WindObject = worldtest::NewObject<UWindMaker>();
		A->WindObject->GustFactor = Factor;
		A->WindObject->NoiseTime = 3.f;
		E->AffectedActors.AddItem(A);
		return A;
	};
	AActor* Steady = Feeler(FVector(0, 0, 0));
	AActor* Gusty = Feeler(FVector(1, 1, 1));
	AActor* Twin = Feeler(FVector(1, 1, 1));
	// Eleven ticks: the noise is zero at whole numbers.
	for (INT Step = 0; Step < 11; ++Step) E->Tick(0.25f, 0);
	ASSERT_GT(E->WindSpeed, 0.f);
	// The steady actor's wind serves as the reference for the others: none of them is rotated, so
	// they all feel the same base wind.
	const FVector Wind = Steady->WindObject->Wind;
	EXPECT_EQ(Steady->WindObject->Gust, Wind) << "a factor of 0 keeps to the steady wind";
	EXPECT_NE(Gusty->WindObject->Gust, Wind);
	EXPECT_EQ(Gusty->WindObject->Gust, Twin->WindObject->Gust) << "the same noise time gives the same gust";
	EXPECT_NE(E->GustDirection, FVector(1, 0, 0)) << "turbulence turns the gusts";
}

TEST_F(WindEmitterTest, AZonePlaysTheOneShotForEachListeningPlayerInItAsBlowingStarts)
{
	AWindTestEmitter* E = Emitter(Breeze(1));
	AZoneInfo* Zone = Add<AZoneInfo>();
	AZoneInfo* Elsewhere = Add<AZoneInfo>();
	E->AffectedActors.AddItem(Zone);
	struct FCase { AZoneInfo* Where; UBOOL bDeaf; };
	// Two players are in the zone and listen, the third has force feedback off and the fourth is
	// in another zone, so two one-shots are expected.
	for (const FCase C : {FCase{Zone, 0}, FCase{Zone, 0}, FCase{Zone, 1}, FCase{Elsewhere, 0}})
	{
		ATestPlayer* Player = AddPlayer(0);
		Player->Pawn = Add<APawn>();
		// The player counts by the zone of its pawn, so each needs a pawn with its region set.
		Player->Pawn->Region.Zone = C.Where;
		if (C.bDeaf) Player->ActorFlags1 |= AF1_NoForceFeedback;
	}
	// Blowing starts on the fourth tick, as one second of pause ends. Running just these four
	// gives a single start, so each player can count only once.
	for (INT Step = 0; Step < 4; ++Step) E->Tick(0.25f, 0);
	EXPECT_EQ(E->OneShots, 2);
	E->OnPropertyChanged(nullptr);
	EXPECT_EQ(Zone->WindObject, nullptr) << "zones get no wind state of their own";
}

TEST_F(WindEmitterTest, AffectedActorsGetAWindStateWhenTheEmitterChanges)
{
	AWindTestEmitter* E = Emitter(Breeze(5));
	AActor* A = Add<AActor>();
	AActor* B = Add<AActor>();
	UWindMaker* Own = worldtest::NewObject<UWindMaker>();
	B->WindObject = Own;
	E->AffectedActors.AddItem(A);
	E->AffectedActors.AddItem(B);
	// A has no wind state and gets a new one with zero wind; B shows that the same call does not
	// replace an existing one, which would lose its settings.
	E->OnPropertyChanged(nullptr);
	ASSERT_NE(A->WindObject, nullptr);
	EXPECT_EQ(A->WindObject->Wind, FVector(0, 0, 0));
	EXPECT_EQ(B->WindObject, Own) << "a state it already has stays";
	EXPECT_EQ(E->WindTypeIndex, 0) << "the wind type is chosen again by its key";
}

TEST_F(WindEmitterTest, WindTypesComeBackFromTheStoredFormAndAShortOneLeavesNone)
{
	AWindEmitter* E = worldtest::NewObject<AWindEmitter>();
	E->WindTypes.AddItem(Breeze(4, 0.5f));
	E->WindTypes.AddItem(Breeze(8));
	coretest::FRefStored S;
	coretest::StoreObject(E, S);
	AWindEmitter* Back = worldtest::NewObject<AWindEmitter>();
	ASSERT_TRUE(coretest::ReadObject(Back, S.Bytes, S.Table));
	ASSERT_EQ(Back->WindTypes.Num(), 2);
	EXPECT_EQ(Back->WindTypes(0).Key, 4);
	EXPECT_FLOAT_EQ(Back->WindTypes(0).Turbulence, 0.5f);
	EXPECT_FLOAT_EQ(Back->WindTypes(1).MaxSpeed, 30.f);
	TArray<BYTE> Short = S.Bytes;
	// Cutting 20 bytes off the end makes the read fail partway. The list must then be empty, with
	// no half-read type left for an emitter to choose.
	Short.Remove(Short.Num() - 20, 20);
	AWindEmitter* Damaged = worldtest::NewObject<AWindEmitter>();
	EXPECT_FALSE(coretest::ReadObject(Damaged, Short, S.Table));
	EXPECT_EQ(Damaged->WindTypes.Num(), 0);
}
