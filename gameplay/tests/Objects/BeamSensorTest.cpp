// The infrared beam: its length and trigger volume, who stands it down, who
// cuts it and what a cut raises, and the pair's broken flag.
#include "GameplayTestSupport.h"

#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Objects/BeamSensor.h"
#include "gameplay/Objects/SmallGameplayClasses.h"

using gameplaytest::GameplayRoomTest;

// A beam whose trace meets what the test says.
class AGameplayTestBeamSensor : public AEIRSensor
{
	DECLARE_CLASS(AGameplayTestBeamSensor, AEIRSensor, 0, GameplayTest)
	AActor* InTheWay = nullptr;
	// A null result means a clear beam and leaves HitLocation as the caller had it. Otherwise the
	// hit is the actor's own location, not its surface, which gives the tests exact beam lengths.
	AActor* TraceBeam(FVector& HitLocation) override
	{
		if (InTheWay) HitLocation = InTheWay->Location;
		return InTheWay;
	}
};
IMPLEMENT_CLASS(AGameplayTestBeamSensor)

class BeamSensorTest : public GameplayRoomTest
{
protected:
	// Both sensors must know each other before either begins play, because the beam's length and
	// trigger are made there from the partner's position. Only the first sensor draws, and only it
	// holds an event for the cut.
	AGameplayTestBeamSensor* Pair(FLOAT Apart = 1000.f)
	{
		AGameplayTestBeamSensor* A = static_cast<AGameplayTestBeamSensor*>(Place(AGameplayTestBeamSensor::StaticClass(), FVector(0, 0, 40)));
		AEIRSensor* B = static_cast<AEIRSensor*>(Place(AEIRSensor::StaticClass(), FVector(Apart, 0, 40)));
		A->LevelInfo = B->LevelInfo = Patterns;
		A->Partner = B;
		B->Partner = A;
		B->bNoBeam = 1;
		A->DetectRadius = 100.f;
		A->BeamOptions = 1;
		A->ObjectEvents.AddItem(FObjectEvent{AEIRSensor::CutEvent, FName(TEXT("BeamCut")), FName(TEXT("Cut")), OEC_Always, 0});
		A->PostBeginPlay();
		B->PostBeginPlay();
		return A;
	}
	APawn* Walker(const FVector& At, DWORD Flags2)
	{
		APawn* P = static_cast<APawn*>(Place(APawn::StaticClass(), At));
		P->ActorFlags2 |= AF2_IsPawn | Flags2;
		return P;
	}
};

TEST_F(BeamSensorTest, TheDrawingSensorStretchesItsBeamAndTriggerToItsPartner)
{
	AGameplayTestBeamSensor* A = Pair();
	ASSERT_NE(A->Beam, nullptr);
	EXPECT_EQ(A->Partner->Beam, nullptr) << "the partner draws no beam";
	// The scale is the length plus one: 1000 + 1.
	EXPECT_FLOAT_EQ(A->Beam->DrawScale3D.X, 1001.f);
	ASSERT_NE(A->VolumeTrigger, nullptr);
	// Half the beam's length plus the detect radius, 500 + 100, around the midpoint at X = 500.
	EXPECT_FLOAT_EQ(A->VolumeTrigger->CollisionRadius, 600.f);
	EXPECT_FLOAT_EQ(A->VolumeTrigger->CollisionHeight, 60.f);
	EXPECT_EQ(A->VolumeTrigger->Location, FVector(500, 0, 40));
	// Without a partner a drawing sensor makes no beam at all.
	AEIRSensor* Lone = static_cast<AEIRSensor*>(Place(AEIRSensor::StaticClass(), FVector(0, 200, 40)));
	Lone->PostBeginPlay();
	EXPECT_EQ(Lone->Beam, nullptr);
	Lone->BeamOptions = 1;
	EXPECT_EQ(Lone->Tick(0.1f, 2), 0);
}

TEST_F(BeamSensorTest, WhatCutsTheBeamDecidesWhatItRaises)
{
	struct FCase { const char* What; DWORD Flags2; UBOOL bPawn; UBOOL bAllowed; UBOOL bEvent; UBOOL bAlarm; };
	const FCase Cases[] = {
		{"a player", AF2_IsPlayerPawn, 1, 0, 1, 1},
		{"an NPC not let through", AF2_IsAIPawn, 1, 0, 1, 0},
		{"an NPC let through", AF2_IsAIPawn, 1, 1, 0, 0},
		{"a box", 0, 0, 0, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		AGameplayTestBeamSensor* A = Pair();
		AEAIZone* Zone = static_cast<AEAIZone*>(Place(AEAIZone::StaticClass(), FVector(0, 0, 0)));
		Zone->LevelInfo = Patterns;
		Zone->BeginPlayHook();
		Zone->Tick(0.f, 0);
		A->InteractionZone = Zone;
		AActor* Cutter = C.bPawn ? static_cast<AActor*>(Walker(FVector(400, 0, 40), C.Flags2)) : Place(AEGameplayObject::StaticClass(), FVector(400, 0, 40));
		// Done in every row, for the NPC and the box too, although only the player's cut is
		// expected to make the zone active.
		Zone->SetPlayerInside(1, Cutter);
		if (C.bAllowed) A->AllowedActors.AddItem(Cutter);
		A->InTheWay = Cutter;
		// Emptied just before the tick, so the count covers only what this cut sends.
		Patterns->Sent.clear();
		EXPECT_EQ(A->Tick(0.1f, 2), 1);
		EXPECT_EQ(Patterns->Sent.size(), C.bEvent ? 1u : 0u);
		EXPECT_EQ(Zone->IsActive(), C.bAlarm);
		// A cutter at 400 gives 1 + 400, and the box shortens the beam too though it raises
		// nothing. The NPC let through does not stop it: 1 + 1000.
		EXPECT_FLOAT_EQ(A->Beam->DrawScale3D.X, 1.f + (C.bAllowed ? 1000.f : 400.f)) << "the beam ends at what cuts it";
	}
}

TEST_F(BeamSensorTest, AnNpcLetThroughNearTheBeamStandsItDownAndABrokenSensorHidesIt)
{
	AGameplayTestBeamSensor* A = Pair();
	APawn* Guard = Walker(FVector(500, 80, 40), AF2_IsAIPawn);
	A->AllowOptions = 1;
	// Entered by hand, as no movement runs here to make the guard touch the trigger.
	A->VolumeTrigger->Touching.AddItem(Guard);
	APawn* Player = Walker(FVector(600, 0, 40), AF2_IsPlayerPawn);
	A->InTheWay = Player;
	EXPECT_EQ(A->Tick(0.1f, 2), 1);
	EXPECT_FLOAT_EQ(A->Beam->DrawScale3D.X, 1.f) << "shrunk to nothing";
	EXPECT_TRUE(Patterns->Sent.empty()) << "nobody is detected, the player included";
	// The guard stays in the trigger's touching list, so distance alone decides: 80 from the beam
	// was within the radius of 100, 101 is not.
	Guard->Location = FVector(500, 101, 40);
	A->Tick(0.1f, 2);
	EXPECT_EQ(Patterns->Sent.size(), 1u) << "farther than the radius from the beam it no longer stands it down";

	EXPECT_FALSE(A->Beam->HasFlag3(AF3_Hidden));
	// Set on the partner, while the tick runs on the sensor that draws. A broken pair returns 0
	// from the tick, whereas a beam that was stood down still returned 1.
	A->Partner->bBeamBroken = 1;
	EXPECT_EQ(A->Tick(0.1f, 2), 0);
	EXPECT_TRUE(A->Beam->HasFlag3(AF3_Hidden)) << "either broken sensor hides the pair's beam";

	FScriptAssembler Code;
	// The native takes a point and stretches the beam to it: from (0, 0, 40) to (0, 250, 40) is
	// 250, plus one.
	Code.Native(1040).VectorConst(0.f, 250.f, 40.f).EndParms();
	FScriptFrame Frame(nullptr, A, Code.Data(), Code.Size(), 0, nullptr);
	Frame.Step(A, nullptr);
	EXPECT_FALSE(Frame.Halted);
	EXPECT_FLOAT_EQ(A->Beam->DrawScale3D.X, 251.f);
}
