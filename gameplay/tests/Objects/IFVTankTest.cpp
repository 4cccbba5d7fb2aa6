// The armoured vehicle: its hull and cannon built from their records, its
// pitch limits and sweep, which pawns it keeps as candidates, and a line of
// fire that must stay on the target before the first shot.
#include "GameplayTestSupport.h"

#include "engine/Audio/Sound.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/StaticMesh.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include "gameplay/Inventory/EMuzzleFlash.h"
#include "gameplay/Objects/IFVTank.h"
#include "ai/Controller/EAIController.h"

using gameplaytest::GameplayRoomTest;

// A vehicle whose lines of fire meet what the test says.
class AGameplayTestIFVTank : public AEIFVTank
{
	DECLARE_CLASS(AGameplayTestIFVTank, AEIFVTank, 0, GameplayTest)
	AActor* InTheWay = nullptr;
	// A null InTheWay stands for a clear line. The aim trace reports only the actor, while the
	// shot trace below must also fill in a hit location and normal.
	AActor* TraceAim(const FVector&, const FVector&) override { return InTheWay; }
	AActor* TraceShot(const FVector&, const FVector&, FVector& HitLocation, FVector& HitNormal) override
	{
		return gameplaytest::MeetInTheWay(InTheWay, HitLocation, HitNormal);
	}
};
IMPLEMENT_CLASS(AGameplayTestIFVTank)

class IFVTankTest : public GameplayRoomTest
{
protected:
	// Passing 0 leaves both part records without a mesh, so no hull or cannon is built; that is
	// enough for tests that only drive the scan, the pitch or the candidate list. The records must
	// be filled before SetupObject, which builds from them.
	AGameplayTestIFVTank* Tank(UBOOL bWithParts)
	{
		AGameplayTestIFVTank* T = static_cast<AGameplayTestIFVTank*>(Place(AGameplayTestIFVTank::StaticClass(), FVector(0, 0, 40)));
		T->LevelInfo = Patterns;
		T->RateOfFire = 600.f;
		T->SightRange = 3000.f;
		T->Damage = 40;
		if (bWithParts)
		{
			UStaticMesh* Mesh = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
			T->HullPart.Mesh = T->CannonPart.Mesh = Mesh;
			T->CannonPart.RelativeLocation = FVector(0, 0, 60);
		}
		T->SetupObject();
		T->PostBeginPlay();
		return T;
	}
};

TEST_F(IFVTankTest, TheHullIsBuiltOnTheVehicleAndTheCannonOnTheHullAndTheyGoWithIt)
{
	AGameplayTestIFVTank* T = Tank(1);
	ASSERT_NE(T->Hull, nullptr);
	ASSERT_NE(T->Cannon, nullptr);
	EXPECT_EQ(T->Hull->Base, T);
	EXPECT_EQ(T->Cannon->Base, T->Hull);
	// Entries 1 and 3 are copied from the cannon itself, so the loop leaves them free and pins
	// only entries 0, 2, 4, 5 and 6.
	const BYTE Wanted[7] = {4, T->Cannon->ChannelResponse[1], 4, T->Cannon->ChannelResponse[3], 4, 3, 0};
	for (INT i = 0; i < 7; ++i) EXPECT_EQ(T->Cannon->ChannelResponse[i], Wanted[i]) << i;
	EXPECT_FALSE(T->Hull->IsDestructible());
	TArray<AActor*> Related;
	T->CollectRelatedActors(Related, 0);
	EXPECT_NE(Related.FindItemIndex(T->Hull), INDEX_NONE);
	EXPECT_NE(Related.FindItemIndex(T->Cannon), INDEX_NONE);
	// The sensor sees from the cannon.
	EXPECT_EQ(T->GetSensorLocation(), T->Cannon->Location);
	// The parts are held in locals so that they can still be asked about once the vehicle has let
	// go of them.
	AEGameplayObject* Hull = T->Hull;
	AEGameplayObject* Cannon = T->Cannon;
	T->OnDestroyActor();
	EXPECT_TRUE(Hull->IsPendingDestroy());
	EXPECT_TRUE(Cannon->IsPendingDestroy());

	// Records without a mesh build nothing.
	AGameplayTestIFVTank* Bare = Tank(0);
	EXPECT_EQ(Bare->Hull, nullptr);
	EXPECT_EQ(Bare->Cannon, nullptr);
}

TEST_F(IFVTankTest, TheCannonsPitchIsClampedAndTheSweepCountsFromItsCentre)
{
	AGameplayTestIFVTank* T = Tank(0);
	T->MinPitch = -2000;
	T->MaxPitch = 3000;
	struct FClamp { INT In; INT Out; };
	// Pitch is read as a signed turn of 65536 units before it is clamped. 65000 becomes -536,
	// which lies within the limits and is kept; 60000 becomes -5536 and is raised to -2000.
	// Clamping the raw values would have sent both to 3000.
	for (const FClamp& C : {FClamp{1000, 1000}, FClamp{3000, 3000}, FClamp{9000, 3000}, FClamp{65000, -536}, FClamp{60000, -2000}})
	{
		FRotator R(C.In, 0, 0);
		T->ClampHeadRotation(R);
		EXPECT_EQ(R.Pitch, C.Out) << C.In;
	}
	T->SweepCentreOffset = 16384;
	// The range is the full width, half to each side of the centre: 4096 units about 16384. The
	// edge itself is outside, so an offset of 4095 passes and 4096 does not. The pitch must also
	// lie within its limits, with wrapping: 65000 counts as -536 and passes, 5000 exceeds 3000 and
	// fails.
	T->SweepRange = 8192;
	struct FSweep { FRotator R; bool Within; };
	for (const FSweep& C : {FSweep{FRotator(0, 16384, 0), true}, FSweep{FRotator(0, 16384 + 4095, 0), true},
			 FSweep{FRotator(0, 16384 + 4096, 0), false}, FSweep{FRotator(0, 0, 0), false}, FSweep{FRotator(65000, 16384, 0), true},
			 FSweep{FRotator(5000, 16384, 0), false}})
		EXPECT_EQ(T->IsWithinSweepLimits(C.R), C.Within) << C.R.Pitch << " " << C.R.Yaw;
}

TEST_F(IFVTankTest, StandingPawnsNearbyAndDarkMovingOnesStayCandidates)
{
	// Rejected is what the filter returns and Removed is whether the actor left the candidate
	// list. They are separate because an actor that is not a pawn is rejected but stays in the
	// list.
	struct FCase { const char* What; BYTE Kind; FLOAT Distance; FLOAT Speed; bool Pawn; bool Rejected; bool Removed; };
	const FCase Cases[] = {
		{"standing within 800 units, motion", SENSORDET_Motion, 700.f, 0.f, true, false, false},
		{"standing farther away, motion", SENSORDET_Motion, 900.f, 0.f, true, true, true},
		{"running farther away, motion", SENSORDET_Motion, 900.f, 400.f, true, false, false},
		{"dark and moving, visibility", SENSORDET_Visibility, 900.f, 0.2f, true, false, false},
		{"dark and standing, visibility", SENSORDET_Visibility, 900.f, 0.f, true, true, true},
		{"not a pawn", SENSORDET_Motion, 100.f, 400.f, false, true, false},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		AGameplayTestIFVTank* T = Tank(0);
		T->DetectionKind = C.Kind;
		// Far above what the box room's light gives any pawn.
		T->DetectionThreshold = C.Kind == SENSORDET_Motion ? 50.f : 1.0e6f;
		AActor* Seen = C.Pawn ? Place(APawn::StaticClass(), T->Location + FVector(C.Distance, 0, 0))
							  : static_cast<AActor*>(Object(T->Location + FVector(C.Distance, 0, 0)));
		Seen->Velocity = FVector(C.Speed, 0, 0);
		// The candidate is put in by hand, since a removal by the filter can only be seen if the
		// actor was there before.
		T->Candidates.AddItem(Seen);
		FLOAT Score = 0.f;
		const UBOOL Rejected = C.Kind == SENSORDET_Motion ? T->FilterByMotion(Seen, Score) : T->FilterByVisibility(Seen, Score);
		EXPECT_EQ(Rejected != 0, C.Rejected);
		EXPECT_EQ(T->Candidates.FindItemIndex(Seen) == INDEX_NONE, C.Removed);
	}
}

TEST_F(IFVTankTest, TheFirstShotComesOnlyOnceTheLineOfFireHasStayedOnTheTarget)
{
	UGameplayTestAudio* Audio = ListenIn();
	AGameplayTestIFVTank* T = Tank(1);
	T->AimSound = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
	AGameplayTestObject* Enemy = Object(FVector(800, 0, 40));
	// The trace returns the target itself, so the line of fire counts as being on it from the
	// first frame.
	T->Target = T->InTheWay = Enemy;
	INT FirstShotFrame = -1;
	// The limit of 12 frames ends the loop even if no shot comes; FirstShotFrame then stays -1 and
	// the check below fails instead of the test hanging.
	for (INT Frame = 1; Frame <= 12 && FirstShotFrame < 0; ++Frame)
	{
		// Fire is called directly, without a tick of the vehicle, so the test advances the time
		// since the last shot itself.
		T->TimeSinceShot += 0.1f;
		T->Fire(0.1f);
		if (T->ShotCount > 0) FirstShotFrame = Frame;
	}
	// 0.8 s is the first time above 0.75 s.
	EXPECT_EQ(FirstShotFrame, 8);
	// The loop stops at the first shot, so the enemy must have been hit exactly once.
	EXPECT_EQ(Enemy->Damage.size(), 1u);
	EXPECT_NE(T->MuzzleFlash, nullptr);
	EXPECT_NE(std::find_if(Audio->Played.begin(), Audio->Played.end(), [&](const auto& P) { return P.Sound == T->AimSound; }), Audio->Played.end());
	// Losing the target starts the aim again.
	T->InTheWay = Object(FVector(300, 0, 40));
	T->TimeSinceShot += 0.1f;
	T->Fire(0.1f);
	EXPECT_FLOAT_EQ(T->AimTimer, 0.f);
	EXPECT_EQ(T->ShotCount, 1);
}

TEST_F(IFVTankTest, TheYawScanTurnsAtFullRateOrDriftsTowardARememberedYaw)
{
	struct FCase { const char* What; INT Remembered; FLOAT RememberFor; INT HeadYaw; INT Moved; bool EitherWay; bool PitchMoves; };
	// A remembered yaw of -1 means none. The full rate is 40000 * 0.1 = 4000 units in the step,
	// while the drift is a fortieth of that, 100. From 64000 toward 100 the short way is forward
	// through zero, 1636 units, so the move is +100. Zero is treated as none by the yaw, yet it
	// still keeps the pitch from choosing a new value.
	const FCase Cases[] = {
		{"nothing remembered: full rate, either way", -1, 0.f, 1000, 4000, true, true},
		{"remembered ahead: a slow drift toward it", 5000, 10.f, 1000, 100, false, false},
		{"remembered behind: a slow drift back", 500, 10.f, 3000, -100, false, false},
		{"remembered across zero: the short way", 100, 10.f, 64000, 100, false, false},
		{"remembered yaw of zero: none for the yaw, some for the pitch", 0, 10.f, 1000, 4000, true, false},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		AGameplayTestIFVTank* T = Tank(0);
		T->SensorState = SENSOR_Sweeping;
		T->SweepRate = 40000;
		// At this rate a 0.1 s step allows 100000 units, more than a full turn of 65536, so the
		// measured move is that of the scan and is not held back by the turning speed.
		T->TurnRate = 1000000;
		T->SweepCentreOffset = 0;
		// A sweep nearly as wide as the full circle keeps the sweep limits from deciding any of
		// these cases.
		T->SweepRange = 65535;
		T->MinPitch = -2000;
		T->MaxPitch = 2000;
		T->WantedPitch = 0;
		T->HeadRotation = FRotator(0, C.HeadYaw, 0);
		T->RememberedYaw = C.Remembered;
		T->RememberTimer = C.RememberFor;
		// With both timers run out, a new choice of yaw and pitch is due in this very step.
		T->YawTimer = 0.f;
		T->PitchTimer = 0.f;
		T->ScanFlags = 0;
		T->SweepStep(0.1f);
		// The difference is wrapped into -32768 to 32767 so that a move through zero keeps its
		// sign: from 64000 to 464 the plain difference is -63536, and this gives 2000.
		const INT Moved = ((T->HeadRotation.Yaw - C.HeadYaw + 32768) & 0xFFFF) - 32768;
		if (C.EitherWay) EXPECT_EQ(std::abs(Moved), C.Moved);
		// The drift is truncated after a float multiply: a unit either side.
		else EXPECT_NEAR(Moved, C.Moved, 1);
		EXPECT_EQ(T->WantedPitch != 0, C.PitchMoves);
		EXPECT_GE(T->WantedPitch, T->MinPitch);
		EXPECT_LE(T->WantedPitch, T->MaxPitch);
	}
}

TEST_F(IFVTankTest, LosingAnEnemyLeavesTheVehicleLookingWhereItLastAimed)
{
	AGameplayTestIFVTank* T = Tank(0);
	T->SensorState = SENSOR_Tracking;
	T->TurnRate = 1000;
	T->MinPitch = -2000;
	T->MaxPitch = 2000;
	T->HeadRotation = FRotator(65000, 12000, 0);
	// What is remembered is the yaw before this turn, 12000, and neither the wanted 13000 nor the
	// 12100 reached after it. The old pitch is kept as a signed value, 65000 - 65536 = -536.
	T->TurnHeadTo(0.1f, FRotator(500, 13000, 0), 1);
	EXPECT_EQ(T->RememberedYaw, 12000);
	EXPECT_EQ(T->WantedPitch, -536);
	// The time to remember is drawn from a range, so only its bounds can be checked.
	EXPECT_GE(T->RememberTimer, 15.f);
	EXPECT_LE(T->RememberTimer, 20.f);
	// Only the yaw turns at the turn rate; the pitch is taken at once.
	EXPECT_EQ(T->HeadRotation.Yaw, 12100);
	EXPECT_EQ(T->HeadRotation.Pitch, 500);
}

TEST_F(IFVTankTest, PitchLimitsTooNarrowOrWildLeaveTheCannonsPitchAlone)
{
	struct FLimits { INT Min; INT Max; };
	// The first three pairs span 1, 0 and -6000 units, all below two, and must leave the pitch at
	// 0. The last spans the whole integer range and must still move it.
	for (const FLimits& L : {FLimits{0, 1}, FLimits{5, 5}, FLimits{3000, -3000}, FLimits{INT_MIN, INT_MAX}})
	{
		AGameplayTestIFVTank* T = Tank(0);
		T->SensorState = SENSOR_Sweeping;
		T->MinPitch = L.Min;
		T->MaxPitch = L.Max;
		T->WantedPitch = 0;
		T->RememberedYaw = -1;
		// A new pitch is due at once, so a pitch that stays at 0 is the work of the limits and not
		// of a timer still running.
		T->PitchTimer = 0.f;
		T->SweepStep(0.1f);
		// The subtraction is done in 64 bits because INT_MAX - INT_MIN does not fit in an INT.
		if (static_cast<long long>(L.Max) - L.Min < 2) EXPECT_EQ(T->WantedPitch, 0) << L.Min << " " << L.Max;
		else EXPECT_NE(T->WantedPitch, 0);
	}
}

TEST_F(IFVTankTest, TheTurningLoopIsHeardNearAPlayerAndStopsWhenTheHeadStandsOrTheyPartFar)
{
	UGameplayTestAudio* Audio = ListenIn();
	APlayerController* Player = LogInPlayerAt(FVector(-60, 0, 40));
	ASSERT_NE(Player, nullptr);
	USound* Loop = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
	USound* Stop = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
	struct FCase
	{
		const char* What;
		FLOAT PlayerDistance;
		bool WithSounds;
		bool Looping;
		bool Arrived;
		bool LoopPlays;
		bool StopPlays;
		bool LoopingAfter;
	};
	// The two radii keep the loop from flickering at a single edge. It starts only within 500
	// units and, once started, goes on until the player is beyond 1500, so at 1000 units the
	// outcome depends on whether it was already playing.
	const FCase Cases[] = {
		{"moving within the inner radius", 300.f, true, false, false, true, false, true},
		{"moving within the inner radius, asked for no sounds", 300.f, false, false, false, false, false, false},
		{"moving between the radii, not yet looping", 1000.f, true, false, false, false, false, false},
		{"looping, the player beyond the outer radius", 2000.f, true, true, false, false, true, false},
		{"looping, the player between the radii", 1000.f, true, true, false, false, false, true},
		{"looping, the head reaches what it wanted", 300.f, true, true, true, false, true, false},
		{"standing without a loop", 300.f, true, false, true, false, false, false},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		AGameplayTestIFVTank* T = Tank(0);
		T->SensorState = SENSOR_Tracking;
		T->VehicleFlags = AEIFVTank::VehicleFollowsSignal;
		T->TurnRate = 1000;
		T->MinPitch = -2000;
		T->MaxPitch = 2000;
		T->SoundInnerRadius = 500.f;
		T->SoundOuterRadius = 1500.f;
		T->TurnLoopSound = Loop;
		T->TurnStopSound = Stop;
		T->HeadRotation = FRotator(0, 1000, 0);
		// The vehicle's flag and the audio's list of playing sounds are set to agree, so a looping
		// case begins as if an earlier turn had started the loop.
		T->SoundFlags = C.Looping ? AEIFVTank::TurnLooping : 0;
		Audio->Playing.clear();
		if (C.Looping) Audio->Playing.push_back(Loop);
		Player->Pawn->Location = T->Location + FVector(C.PlayerDistance, 0, 0);
		// Sounds played while this vehicle was set up or in the case before must not be counted,
		// so the list is emptied just ahead of the one call under test.
		Audio->Played.clear();
		// Arrival is staged by asking for the rotation the head already has. Otherwise it has 4000
		// units to go at 100 a step, so it is still turning when the call ends.
		T->TurnHeadTo(0.1f, C.Arrived ? T->HeadRotation : FRotator(0, 5000, 0), C.WithSounds);
		const auto PlayedOf = [&](USound* S) {
			return std::count_if(Audio->Played.begin(), Audio->Played.end(), [&](const auto& P) { return P.Sound == S; });
		};
		EXPECT_EQ(PlayedOf(Loop), C.LoopPlays ? 1 : 0);
		EXPECT_EQ(PlayedOf(Stop), C.StopPlays ? 1 : 0);
		EXPECT_EQ((T->SoundFlags & AEIFVTank::TurnLooping) != 0, C.LoopingAfter);
	}
}

TEST_F(IFVTankTest, TheVehicleLooksFromItsHullNotFromTheCannonAboveIt)
{
	// Built by hand rather than with Tank, because the cannon's height has to be changed before
	// SetupObject builds it.
	AGameplayTestIFVTank* T = static_cast<AGameplayTestIFVTank*>(Place(AGameplayTestIFVTank::StaticClass(), FVector(0, 0, 0)));
	T->LevelInfo = Patterns;
	UStaticMesh* Mesh = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
	T->HullPart.Mesh = T->CannonPart.Mesh = Mesh;
	// The cannon sits above the room's ceiling: a line from it would meet the ceiling first.
	T->CannonPart.RelativeLocation = FVector(0, 0, 300);
	T->SetupObject();
	ASSERT_NE(T->Hull, nullptr);
	ASSERT_NE(T->Cannon, nullptr);
	// Were the cannon not this high, a line drawn from it could also reach the point in the room,
	// and the test would no longer tell hull from cannon.
	ASSERT_GT(T->Cannon->Location.Z, 100.f);
	AGameplayTestObject* Seen = Object(FVector(60, 0, 0));
	struct FCase { const char* What; FVector Point; bool Visible; };
	// The actor looked for stays at 60 units in both cases and only the point moves, so it is the
	// wall in between that makes the second one fail.
	const FCase Cases[] = {
		{"inside the room", FVector(60, 0, 0), true},
		{"beyond the room's wall", FVector(400, 0, 0), false},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		EXPECT_EQ(T->HasLineOfSight(C.Point, Seen) != 0, C.Visible);
	}
}

TEST_F(IFVTankTest, ASignallingLinkedNpcSwingsTheScanTheShortWayTowardWhereItFaces)
{
	struct FCase
	{
		const char* What;
		bool Signals;
		INT Facing;
		INT CannonYaw;
		bool Swings;
		FLOAT Direction;
	};
	// The signed short way from the cannon to the facing decides. 1500 - 1000 = 500 is within 700,
	// so there is no swing. 60000 - 1000 wraps to -6536 and swings back, 500 - 64000 wraps to 2036
	// and swings on.
	const FCase Cases[] = {
		{"no signal this frame", false, 20000, 1000, false, 0.f},
		{"facing within 700 units of the cannon", true, 1500, 1000, false, 0.f},
		{"facing ahead", true, 10000, 1000, true, 1.f},
		{"facing behind, the short way back", true, 60000, 1000, true, -1.f},
		{"facing across zero, the short way on", true, 500, 64000, true, 1.f},
		{"facing a little back", true, 1000, 6000, true, -1.f},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		AGameplayTestIFVTank* T = Tank(0);
		AEAIController* Mind = static_cast<AEAIController*>(Place(AEAIController::StaticClass(), FVector(0, 0, 0)));
		APawn* Npc = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(60, 0, 40)));
		// The vehicle is given only the pawn, while the signal bit sits on the controller, so the
		// two are linked in both directions.
		Mind->Pawn = Npc;
		Npc->Controller = Mind;
		Npc->Rotation = FRotator(0, C.Facing, 0);
		if (C.Signals) Mind->TickFlags |= ATF_FrameBit;
		T->LinkedPawn = Npc;
		T->SensorState = SENSOR_Sweeping;
		// 10000 * 0.1 gives the 1000 units of movement expected of a swing in one step.
		T->SweepRate = 10000;
		T->TurnRate = 1000000;
		T->SweepCentreOffset = 0;
		T->SweepRange = 65535;
		T->MinPitch = -2000;
		T->MaxPitch = 2000;
		T->WantedPitch = 0;
		T->HeadRotation = FRotator(0, C.CannonYaw, 0);
		T->RememberedYaw = -1;
		T->VehicleFlags = 0;
		// Timers far off: only the signal may change the scan this frame.
		T->YawTimer = 10.f;
		T->PitchTimer = 10.f;
		// The scan flag starts opposite to what a signal should leave: set when the facing is too
		// close to swing, so that its clearing shows, and clear when a swing has to set it.
		T->ScanFlags = C.Signals && !C.Swings ? AEIFVTank::ScanYaw : 0;
		T->SweepStep(0.1f);
		// The vehicle follows the signal even when the facing is too close to cause a swing.
		EXPECT_EQ((T->VehicleFlags & AEIFVTank::VehicleFollowsSignal) != 0, C.Signals);
		EXPECT_EQ((T->ScanFlags & AEIFVTank::ScanYaw) != 0, C.Swings);
		const INT Moved = ((T->HeadRotation.Yaw - C.CannonYaw + 32768) & 0xFFFF) - 32768;
		if (C.Swings)
		{
			EXPECT_EQ(T->RememberedYaw, C.Facing);
			EXPECT_FLOAT_EQ(T->YawDirection, C.Direction);
			// Truncated after a float multiply: a unit either side.
			EXPECT_NEAR(Moved, static_cast<INT>(C.Direction) * 1000, 1);
			EXPECT_EQ(T->WantedPitch, -1000);
			EXPECT_GE(T->RememberTimer, 15.f);
			EXPECT_LE(T->RememberTimer, 20.f);
			EXPECT_GE(T->YawTimer, 0.25f);
			EXPECT_LE(T->YawTimer, 1.25f);
		}
		else
		{
			EXPECT_EQ(T->RememberedYaw, -1);
			EXPECT_EQ(Moved, 0);
			if (C.Signals)
			{
				// A signal without a swing still draws a new yaw timer, well below the 10 s it was
				// set to, although the head does not move and nothing is remembered.
				EXPECT_GE(T->YawTimer, 0.5f);
				EXPECT_LE(T->YawTimer, 1.5f);
			}
		}
	}
}

TEST_F(IFVTankTest, TheBarrelSpinsWhileTrackingAndWhileTheLineOfFireStaysOnTheTarget)
{
	AGameplayTestIFVTank* T = Tank(1);
	ASSERT_NE(T->Cannon, nullptr);
	// The cannon points at a member of the vehicle rather than at a copy, so switching a flag in
	// BarrelSpin acts on the cannon at once. It also means the pointer must be cleared before the
	// vehicle goes.
	ASSERT_EQ(T->Cannon->RotationParams, &T->BarrelSpin);
	EXPECT_EQ(T->Cannon->Physics, 4);
	EXPECT_EQ(T->BarrelSpin.RotationRate, FRotator(0, 0, 150000));
	// Only this flag tells spinning from standing.
	const auto Spins = [&] { return T->BarrelSpin.HasFlag(FRotationParams::FixedDirection) != 0; };

	struct FState { BYTE State; bool Spins; };
	// Tracking comes first and last, which shows that the spin starts again after the other states
	// stopped it and leaves the vehicle tracking for the cases below.
	for (const FState& C : {FState{SENSOR_Tracking, true}, FState{SENSOR_Sweeping, false}, FState{SENSOR_Waiting, false},
			 FState{SENSOR_Off, false}, FState{SENSOR_Tracking, true}})
	{
		T->SetSensorState(C.State);
		EXPECT_EQ(Spins(), C.Spins) << static_cast<INT>(C.State);
	}

	AGameplayTestObject* Enemy = Object(FVector(80, 0, 40));
	T->Target = Enemy;
	struct FAim { const char* What; AActor* InTheWay; bool Spins; };
	// The order matters, as each case begins with the spin the last one left: on, then off, on and
	// off again, so every step has to change it.
	const FAim Aims[] = {
		{"the line of fire leaves the target", Object(FVector(50, 0, 40)), false},
		{"the line of fire comes back onto the target", Enemy, true},
		{"nothing in the line of fire", nullptr, false},
	};
	for (const FAim& C : Aims)
	{
		SCOPED_TRACE(C.What);
		T->InTheWay = C.InTheWay;
		T->TimeSinceShot = 1.f;
		// The line stays on the target for a single step of 0.1 s, short of the 0.75 s a first
		// shot needs, so the barrel has to start spinning while still aiming.
		T->Fire(0.1f);
		EXPECT_EQ(Spins(), C.Spins);
	}

	// Once the vehicle goes, its cannon no longer turns by the vehicle's settings.
	AEGameplayObject* Cannon = T->Cannon;
	T->OnDestroyActor();
	EXPECT_EQ(Cannon->RotationParams, nullptr);
}
