// The turret's gun: its rate of fire over frames of any length, the line of
// fire that must reach the target, the tracers, and what a hit damages.
#include "GameplayTestSupport.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "engine/Render/FrameVisibilityListener.h"
#include "gameplay/Objects/Turret.h"
#include "gameplay/Objects/TurretConsole.h"
#include "gameplay/Objects/MobileTurret.h"
#include "engine/Render/Material.h"
#include "engine/Audio/Sound.h"
#include "gameplay/Inventory/EMuzzleFlash.h"
#include "gameplay/Inventory/EWallHit.h"
#include "gameplay/Objects/Tracer.h"

#include <algorithm>

#include <cmath>
#include <limits>

using gameplaytest::GameplayRoomTest;

// A turret whose shots meet what the test says.
class AGameplayTestTurret : public AEBaseTurret
{
	DECLARE_CLASS(AGameplayTestTurret, AEBaseTurret, 0, GameplayTest)
	AActor* InTheWay = nullptr;
	// Replaces the real trace: the start and end are ignored, and the outcome depends on InTheWay
	// alone. A null there stands for a shot that meets no actor.
	AActor* TraceShot(const FVector&, const FVector&, FVector& HitLocation, FVector& HitNormal) override
	{
		return gameplaytest::MeetInTheWay(InTheWay, HitLocation, HitNormal);
	}
};
IMPLEMENT_CLASS(AGameplayTestTurret)

class TurretTest : public GameplayRoomTest
{
protected:
	AGameplayTestTurret* Turret(FLOAT RateOfFire)
	{
		// The gun's numbers are filled in before PostBeginPlay, so that start-up already sees
		// them.
		AGameplayTestTurret* T = static_cast<AGameplayTestTurret*>(Place(AGameplayTestTurret::StaticClass(), FVector(0, 0, 40)));
		T->LevelInfo = Patterns;
		T->RateOfFire = RateOfFire;
		T->SightRange = 2000.f;
		T->Damage = 25;
		T->PostBeginPlay();
		return T;
	}
	// Frames of Dt over Seconds as the turret's tick counts them; the shots fired.
	INT Run(AGameplayTestTurret* T, FLOAT Dt, INT Frames)
	{
		// Shots are counted as a difference, so a test may call this repeatedly on one turret.
		const INT Before = T->ShotCount;
		for (INT i = 0; i < Frames; ++i)
		{
			// Fire does not advance this timer for the test, so it is moved on first, by the same
			// Dt. Going straight to Fire also leaves out the rest of Tick.
			T->TimeSinceShot += Dt;
			T->Fire(Dt);
		}
		return T->ShotCount - Before;
	}
};

TEST_F(TurretTest, ShotsComeNoFasterThanTheRateOfFireWhateverTheFrameRate)
{
	struct FCase { const char* What; FLOAT Rate; FLOAT Dt; INT Frames; INT Shots; };
	// At 600 a minute the interval is 0.1 seconds, so one second of 0.01 or 0.05 frames gives 10
	// shots. A frame of 0.25 outlasts the interval but still fires once, so four frames give 4
	// shots and not 10.
	const FCase Cases[] = {
		{"600 a minute at 100 frames a second", 600.f, 0.01f, 100, 10},
		{"600 a minute at 20 frames a second", 600.f, 0.05f, 20, 10},
		{"600 a minute at 4 frames a second", 600.f, 0.25f, 4, 4},
		{"no rate of fire", 0.f, 0.1f, 50, 0},
		{"a negative rate", -60.f, 0.1f, 50, 0},
		{"no number", std::numeric_limits<FLOAT>::quiet_NaN(), 0.1f, 50, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// A new turret for each row keeps the timer and shot count of the previous row out of this
		// one.
		AGameplayTestTurret* T = Turret(C.Rate);
		AGameplayTestObject* Aimed = Object(FVector(500, 0, 40));
		// Target and obstacle are the same actor, so the line of fire reaches what is aimed at.
		T->Target = T->InTheWay = Aimed;
		// The first shot goes once a whole interval has passed.
		EXPECT_NEAR(Run(T, C.Dt, C.Frames), C.Shots, 1);
		// The second run starts with whatever time the first left over, and that must not buy
		// extra shots. The bound has no tolerance, so the rows without a usable rate must fire
		// nothing here.
		EXPECT_LE(Run(T, C.Dt, C.Frames), C.Shots);
	}
}

TEST_F(TurretTest, ALineOfFireThatMeetsNoActorFiresNothing)
{
	AGameplayTestTurret* T = Turret(600.f);
	T->Target = Object(FVector(500, 0, 40));
	T->InTheWay = nullptr;
	// Twenty frames of 0.1 seconds would be time enough for 20 shots at this rate, so the missing
	// hit is what holds the gun back.
	EXPECT_EQ(Run(T, 0.1f, 20), 0);
}

TEST_F(TurretTest, EveryThirdShotCarriesATracerAndTheLevelTakesNoDamage)
{
	AGameplayTestTurret* T = Turret(600.f);
	AGameplayTestObject* Aimed = Object(FVector(500, 0, 40));
	T->Target = T->InTheWay = Aimed;
	T->TracerInterval = 3;
	std::vector<INT> Tracers;
	for (INT Shot = 1; Shot <= 9; ++Shot)
	{
		// One frame of 0.1 seconds is one whole interval and so one shot. The assertion keeps
		// ShotCount in step with the loop.
		ASSERT_EQ(Run(T, 0.1f, 1), 1);
		// Asked after the shot, when ShotCount already includes it; that is why the tracers fall
		// on 3, 6 and 9 rather than on the first shot.
		if (T->ShotCarriesTracer()) Tracers.push_back(T->ShotCount);
	}
	EXPECT_EQ(Tracers, (std::vector<INT>{3, 6, 9}));
	EXPECT_EQ(Aimed->Damage.size(), 9u);
	EXPECT_EQ(Aimed->Damage[0].Damage, 25);
	T->TracerInterval = 0;
	// An interval of 0 means no tracers, even at a count of 9, which carried one under the
	// interval of 3.
	EXPECT_FALSE(T->ShotCarriesTracer());
	// A hit on the level's own geometry takes the mark but no damage.
	Aimed->ActorFlags1 |= AF1_WorldGeometry;
	// The shot itself still goes off and counts; only the damage list stays at nine entries.
	ASSERT_EQ(Run(T, 0.1f, 1), 1);
	EXPECT_EQ(Aimed->Damage.size(), 9u);
}

TEST_F(TurretTest, ADeadTargetIsDoneWithAndTheDesignatedOneIsForced)
{
	AGameplayTestTurret* T = Turret(600.f);
	APawn* Enemy = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(400, 0, 40)));
	T->Target = Enemy;
	Enemy->Health = 10;
	// The result says whether the turret is finished with its target: not while it has health, but
	// as soon as health is 0.
	EXPECT_FALSE(T->OnTargetReported());
	Enemy->Health = 0;
	EXPECT_TRUE(T->OnTargetReported());
	T->DesignatedTarget = Enemy;
	EXPECT_EQ(T->GetForcedTarget(), Enemy);
	// Target is cleared first, so that finding Enemy there after the tick proves it was taken from
	// DesignatedTarget.
	T->Target = nullptr;
	T->SetSensorState(SENSOR_Sweeping);
	T->Tick(0.1f, 2);
	EXPECT_EQ(T->Target, Enemy);
}

// A screen picture that keeps the frames it was told it is seen in.
class UTurretTestScreen : public UObject, public FFrameVisibilityListener
{
	DECLARE_CLASS(UTurretTestScreen, UObject, 0, GameplayTest)
	std::vector<UObject*> Frames;
	// Frames are kept in order and repeats are not merged, so comparing the list also shows that
	// no screen was told twice.
	void NotifyVisibleIn(UObject* Frame) override { Frames.push_back(Frame); }
};
IMPLEMENT_CLASS(UTurretTestScreen)

TEST_F(TurretTest, TheConsoleTellsItsScreensOfEachFrameItIsSeenIn)
{
	AETurretConsole* Console = static_cast<AETurretConsole*>(Place(AETurretConsole::StaticClass(), FVector(0, 0, 0)));
	UTurretTestScreen* First = static_cast<UTurretTestScreen*>(UObject::ConstructObject(UTurretTestScreen::StaticClass(), GTransientPackage));
	UTurretTestScreen* Last = static_cast<UTurretTestScreen*>(UObject::ConstructObject(UTurretTestScreen::StaticClass(), GTransientPackage));
	// An empty slot and a plain object in another are passed over.
	Console->Screens[0] = First;
	Console->Screens[2] = UObject::ConstructObject(UObject::StaticClass(), GTransientPackage);
	Console->Screens[3] = Last;
	UObject* FrameA = UObject::ConstructObject(UObject::StaticClass(), GTransientPackage);
	UObject* FrameB = UObject::ConstructObject(UObject::StaticClass(), GTransientPackage);

	EXPECT_TRUE(Console->IsInVisibleZones(FrameA, nullptr));
	// Unseen once: no screen hears of that frame.
	Console->ActorFlags4 |= AF4_SkipNextVisibility;
	// The flag lasts for one query only: this call uses it up, and the same frame passes on the
	// next. FrameB must therefore appear once in each list, not twice.
	EXPECT_FALSE(Console->IsInVisibleZones(FrameB, nullptr));
	EXPECT_TRUE(Console->IsInVisibleZones(FrameB, nullptr));
	EXPECT_EQ(First->Frames, (std::vector<UObject*>{FrameA, FrameB}));
	EXPECT_EQ(Last->Frames, (std::vector<UObject*>{FrameA, FrameB}));
}

namespace
{
	// Collects the level's actors of type T, leaving out those already marked for destruction,
	// which can still be in the list.
	template <class T> std::vector<T*> ActorsOf(ULevel* Level)
	{
		std::vector<T*> Found;
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (T* A = Cast<T>(Level->Actors(i)); A && !A->IsPendingDestroy()) Found.push_back(A);
		return Found;
	}
}

TEST_F(TurretTest, AShotFlashesOneMuzzleFlashMarksWhatItHitsAndSendsTracersOnTheirShots)
{
	AGameplayTestTurret* T = Turret(600.f);
	AGameplayTestObject* Aimed = Object(FVector(500, 0, 40));
	T->Target = T->InTheWay = Aimed;
	T->TracerInterval = 2;
	T->MuzzleOffset = FVector(12, 0, 3);
	// Marks are compared with this starting count, so any already in the level do not matter.
	const size_t MarksBefore = ActorsOf<AEWallHit>(Level).size();
	// Three shots with a tracer interval of 2 make only the second a tracer shot, hence the single
	// tracer expected below.
	ASSERT_EQ(Run(T, 0.1f, 3), 3);
	// One flash for every shot, made at the first.
	EXPECT_EQ(ActorsOf<AEMuzzleFlash>(Level).size(), 1u);
	ASSERT_NE(T->MuzzleFlash, nullptr);
	EXPECT_FLOAT_EQ(T->MuzzleFlash->DrawScale, 0.5f);
	EXPECT_FLOAT_EQ(T->MuzzleFlash->DrawScale3D.X, 2.f);
	EXPECT_EQ(ActorsOf<AEWallHit>(Level).size(), MarksBefore + 3);
	// The second shot carried the only tracer, flying along its shot at 5000.
	const std::vector<AETracer*> Tracers = ActorsOf<AETracer>(Level);
	ASSERT_EQ(Tracers.size(), 1u);
	EXPECT_NEAR(Tracers[0]->Velocity.Size(), 5000.f, 1.f);
	EXPECT_GT(Tracers[0]->Velocity.X, 0.f);
	// The flash dies with the turret.
	AEMuzzleFlash* Flash = T->MuzzleFlash;
	// The turret clears its own pointer here, so the copy taken beforehand is the only way left to
	// check that the flash was marked for destruction.
	T->OnDestroyActor();
	EXPECT_TRUE(Flash->IsPendingDestroy());
	EXPECT_EQ(T->MuzzleFlash, nullptr);
}

TEST_F(TurretTest, TheLoopOfFirePlaysWhileFiringAndStopsAtABurstsEndOrOutsideTracking)
{
	UGameplayTestAudio* Audio = ListenIn();
	USound* Loop = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
	USound* Stop = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
	// Counts how often one sound was started. Played is the log of starts, while Playing holds
	// what is sounding now, so a loop can be in the second without being in the first.
	auto Count = [&](USound* S) { return std::count_if(Audio->Played.begin(), Audio->Played.end(), [&](const auto& P) { return P.Sound == S; }); };
	struct FCase { const char* What; FLOAT PauseChance; BYTE State; bool LoopAlreadyPlays; long Loops; long Stops; };
	const FCase Cases[] = {
		{"a shot starts the loop", 0.f, SENSOR_Tracking, false, 1, 0},
		{"a playing loop is not started again", 0.f, SENSOR_Tracking, true, 0, 0},
		{"a shot that ends its burst plays the stop instead", 1.f, SENSOR_Tracking, false, 0, 1},
		{"out of tracking a playing loop is stopped", 0.f, SENSOR_Sweeping, true, 0, 1},
		{"out of tracking a silent loop is left", 0.f, SENSOR_Still, false, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// All rows share one audio device, so both lists are emptied before the row sets its own
		// starting point.
		Audio->Played.clear();
		Audio->Playing.clear();
		if (C.LoopAlreadyPlays) Audio->Playing.push_back(Loop);
		AGameplayTestTurret* T = Turret(600.f);
		T->FireLoopSound = Loop;
		T->FireStopSound = Stop;
		// A chance of 1 makes the first shot end its burst for certain, and a chance of 0 rules
		// that out, so no row depends on luck.
		T->PauseChance = C.PauseChance;
		T->MaxPause = 2.f;
		T->Target = T->InTheWay = Object(FVector(500, 0, 40));
		// Tracking rows need a real shot and go through Fire. The others fire nothing, and it is
		// Tick that must notice the turret has left tracking and stop a playing loop.
		if (C.State == SENSOR_Tracking) Run(T, 0.1f, 1);
		else
		{
			T->SetSensorState(C.State);
			T->Tick(0.1f, 2);
		}
		EXPECT_EQ(Count(Loop), C.Loops);
		EXPECT_EQ(Count(Stop), C.Stops);
		if (C.PauseChance == 1.f) EXPECT_LE(T->PauseTimer, 2.f);
	}
}

TEST_F(TurretTest, AWallTurretShowsItsStateThroughSkinsThreeToFive)
{
	std::vector<UMaterial*> Looks;
	// Twelve materials make four looks of three skins, with skin k of look L at L * 3 + k. Look 2,
	// for tracking, is thus materials 6, 7 and 8.
	for (INT i = 0; i < 12; ++i) Looks.push_back(static_cast<UMaterial*>(UObject::ConstructObject(UMaterial::StaticClass(), GTransientPackage)));
	UMaterial* Own = Looks[0];
	struct FCase { const char* What; BYTE State; INT Look; };
	// Look -1: the skins it had before stay.
	const FCase Cases[] = {
		{"waiting", SENSOR_Waiting, 0}, {"sweeping", SENSOR_Sweeping, 0}, {"tracking", SENSOR_Tracking, 2},
		{"still", SENSOR_Still, 3},     {"off", SENSOR_Off, 1},           {"alarmed", SENSOR_Alarmed, 1},
		{"wobbling", SENSOR_Wobbling, -1},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		AETurret* T = static_cast<AETurret*>(Place(AETurret::StaticClass(), FVector(0, 0, 40)));
		for (INT s = 0; s < 4; ++s)
		{
			FTurretStateSkins Triple;
			for (INT k = 0; k < 3; ++k) Triple.Skins[k] = Looks[s * 3 + k];
			T->StateSkins.AddItem(Triple);
		}
		// Two skins of its own are not enough: the list is rebuilt with six empty ones first.
		T->SectionMaterials.Empty();
		T->SectionMaterials.AddItem(Own);
		T->SectionMaterials.AddItem(Own);
		T->SetSensorState(C.State);
		ASSERT_EQ(T->SectionMaterials.Num(), 6);
		// Slot 0 held Own before the change, so an empty one proves the short list was replaced
		// and not merely lengthened.
		EXPECT_EQ(T->SectionMaterials[0], nullptr);
		// Wobbling has no look, so its slots 3 to 5 stay as empty as the rebuilt list left them.
		for (INT k = 0; k < 3; ++k)
			EXPECT_EQ(T->SectionMaterials[3 + k], C.Look < 0 ? nullptr : Looks[C.Look * 3 + k]);
	}
}

TEST_F(TurretTest, AWallTurretWithFewerLooksThanStatesKeepsItsSkins)
{
	AETurret* T = static_cast<AETurret*>(Place(AETurret::StaticClass(), FVector(0, 0, 40)));
	// One look is too few for Still, which uses look 3 in the test above.
	T->StateSkins.AddZeroed(1);
	T->SectionMaterials.Empty();
	// Six slots are already enough, so the list needs no rebuilding and Kept can only vanish if a
	// look is wrongly applied.
	T->SectionMaterials.AddZeroed(6);
	UMaterial* Kept = static_cast<UMaterial*>(UObject::ConstructObject(UMaterial::StaticClass(), GTransientPackage));
	T->SectionMaterials[4] = Kept;
	T->SetSensorState(SENSOR_Still);
	EXPECT_EQ(T->SectionMaterials[4], Kept);
	// A missing look holds back only the skins; the change of state goes through.
	EXPECT_EQ(T->SensorState, SENSOR_Still);
}

TEST_F(TurretTest, AMobileTurretRidesItsRailAlongYExceptWhenStillOrOff)
{
	UGameplayTestAudio* Audio = ListenIn();
	USound* End = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
	struct FCase { const char* What; BYTE State; BYTE Physics; INT Amplitude; bool Moves; };
	const FCase Cases[] = {
		{"sweeping", SENSOR_Sweeping, 2, 100, true},   {"alarmed", SENSOR_Alarmed, 2, 100, true},
		{"still", SENSOR_Still, 2, 100, false},        {"off", SENSOR_Off, 2, 100, false},
		{"no physics", SENSOR_Sweeping, 0, 100, false}, {"no rail", SENSOR_Sweeping, 2, 0, false},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Audio->Played.clear();
		AEMobileTurret* T = static_cast<AEMobileTurret*>(Place(AEMobileTurret::StaticClass(), FVector(50, 0, 40)));
		T->LevelInfo = Patterns;
		T->TravelAmplitude = C.Amplitude;
		// A quarter turn a second once scaled: the rail's end after one second.
		T->TravelSpeed = 3.14159265f / 2.f / 0.15915494f;
		T->SweepEndSound = End;
		T->PostBeginPlay();
		// State and physics are written after PostBeginPlay, so start-up cannot replace the values
		// of the row.
		T->SensorState = C.State;
		T->Physics = C.Physics;
		// Ten steps of 0.1 make the one second that the speed was chosen for: a quarter turn,
		// where Y has moved from 0 to the full amplitude of 100.
		for (INT i = 0; i < 10; ++i) T->PerformPhysics(0.1f);
		if (C.Moves)
		{
			EXPECT_NEAR(T->Location.Y, 100.f, 0.5f);
			// X keeps its starting value of 50, since the rail runs along Y alone.
			EXPECT_FLOAT_EQ(T->Location.X, 50.f);
			EXPECT_FALSE(Audio->Played.empty());
		}
		else
		{
			EXPECT_FLOAT_EQ(T->Location.Y, 0.f);
			// A turret that does not ride must make no sound at all, not just leave out the one
			// for the rail's end.
			EXPECT_TRUE(Audio->Played.empty());
		}
	}
}
