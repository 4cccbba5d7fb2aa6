// Switches and motion sensors: the names a switch's state sends its actors,
// the malfunction it passes on, and what a motion sensor detects among the
// actors touching it.
#include "GameplayTestSupport.h"

#include "core/Math/MathFunctions.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Objects/Switches.h"

#include <cmath>

using gameplaytest::GameplayRoomTest;

// An actor that records the names of the trigger events it is sent.
class AGameplayTestTriggered : public AEGameplayObject
{
	DECLARE_CLASS(AGameplayTestTriggered, AEGameplayObject, 0, GameplayTest)
	std::vector<std::string> Names;
	std::vector<std::string> Events;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// Mirrors the parameter block that comes with a Trigger event. The raw pointer is cast to
		// it, so its fields must keep the order and types of that block, or Kind is read from the
		// wrong offset.
		struct FTrigger { AActor* Other; APawn* Instigator; FName Kind; };
		// Each event is logged here whatever its name, while Names grows only for a Trigger that
		// brings parameters. The malfunction checks therefore read Events and the switch checks
		// read Names.
		Events.push_back(coretest::Narrow(*Event));
		if (Event == FName(NAME_Trigger) && Parms) Names.push_back(coretest::Narrow(*static_cast<FTrigger*>(Parms)->Kind));
	}
};
IMPLEMENT_CLASS(AGameplayTestTriggered)

class AGameplayTestSwitch : public AESwitchObject
{
	DECLARE_CLASS(AGameplayTestSwitch, AESwitchObject, 0, GameplayTest)
	UBOOL bPowered = 1;
	UBOOL IsPowered() override { return bPowered; }
};
IMPLEMENT_CLASS(AGameplayTestSwitch)

class AGameplayTestMotionSensor : public AEMotionSensor
{
	DECLARE_CLASS(AGameplayTestMotionSensor, AEMotionSensor, 0, GameplayTest)
	INT Detections = 0;
	// The comparison gives 0 or 1, so only a Detection raises the count. Nothing is passed on to
	// the base class.
	void DeliverEvent(FName Event, void*) override { Detections += Event == FName(TEXT("Detection")); }
};
IMPLEMENT_CLASS(AGameplayTestMotionSensor)

class SwitchTest : public GameplayRoomTest
{
protected:
	AGameplayTestTriggered* Triggered(const FVector& At = FVector(0, 0, 0))
	{
		return static_cast<AGameplayTestTriggered*>(Place(AGameplayTestTriggered::StaticClass(), At));
	}
};

TEST_F(SwitchTest, TheSwitchSendsTheNameItsStateAndPowerGive)
{
	AGameplayTestSwitch* S = static_cast<AGameplayTestSwitch*>(Place(AGameplayTestSwitch::StaticClass(), FVector(0, 0, 0)));
	S->LevelInfo = Patterns;
	AGameplayTestTriggered* A = Triggered();
	AGameplayTestTriggered* B = Triggered();
	S->TriggeredObjects.AddItem(A);
	// The empty entry stands between two real ones on purpose. A clean-up that removes an entry
	// and then steps to the next index would skip B and leave it without an owner.
	S->TriggeredObjects.AddItem(nullptr);
	S->TriggeredObjects.AddItem(B);
	S->PostBeginPlay();
	ASSERT_EQ(S->TriggeredObjects.Num(), 2) << "the empty entry leaves at start";
	EXPECT_EQ(A->Owner, S);
	EXPECT_EQ(B->Owner, S) << "the entry after the empty one is still visited";
	struct FCase { BYTE State; UBOOL bPowered; const char* Name; };
	// With power the state picks the name, and a state without a name of its own, such as 5, still
	// sends one event, named None. Without power states 0, 3 and 5 all give SwitchOff.
	const FCase Cases[] = {
		{0, 1, "SwitchOn"}, {1, 1, "SwitchOff"}, {2, 1, "SwitchOff"}, {3, 1, "SwitchDestructed"}, {5, 1, "None"},
		{0, 0, "SwitchOff"}, {3, 0, "SwitchOff"}, {5, 0, "SwitchOff"},
	};
	for (const FCase& C : Cases)
	{
		// Packs both inputs into one number for the failure message: 31 is state 3 with power, 30
		// is state 3 without.
		SCOPED_TRACE(static_cast<INT>(C.State) * 10 + C.bPowered);
		S->SwitchState = C.State;
		S->bPowered = C.bPowered;
		// Emptied for each case, so that a size of 1 means exactly one event from this send.
		A->Names.clear();
		B->Names.clear();
		S->SendSwitchEvent();
		ASSERT_EQ(A->Names.size(), 1u);
		EXPECT_EQ(A->Names[0], C.Name);
		// Comparing whole lists also proves that B got one event and no more.
		EXPECT_EQ(B->Names, A->Names);
	}
	// The event follows the switch's enabled flag as it stands after the change.
	S->SetDisabled(1);
	// Events is not cleared between steps, so the last entry is the one the latest SetDisabled
	// caused.
	EXPECT_EQ(A->Events.back(), "ReturnFromMalfunctionning");
	EXPECT_EQ(B->Events.back(), "ReturnFromMalfunctionning");
	S->SetDisabled(0);
	EXPECT_EQ(A->Events.back(), "SendInMalfunction");
	EXPECT_EQ(S->GetControlledObject(), A);
}

class MotionSensorTest : public SwitchTest
{
protected:
	AGameplayTestMotionSensor* Sensor()
	{
		AGameplayTestMotionSensor* M = static_cast<AGameplayTestMotionSensor*>(Place(AGameplayTestMotionSensor::StaticClass(), FVector(0, 0, 0)));
		M->LevelInfo = Patterns;
		// A view of 90 degrees reaches 45 to either side of straight ahead; the cone cases below
		// are built on that half angle.
		M->FieldOfView = 90;
		M->DetectRadius = 300.f;
		M->MinSpeed = 50.f;
		M->ApplyMotionType();
		M->PostBeginPlay();
		return M;
	}
};

TEST_F(MotionSensorTest, AnActorMovingFastEnoughInsideTheConeIsDetected)
{
	AGameplayTestMotionSensor* M = Sensor();
	// Door stands where the walker is detected, so its place cannot explain why the sensor ignores
	// it at the end.
	AGameplayTestTriggered* Door = Triggered(FVector(100, 0, 0));
	M->TriggeredObjects.AddItem(Door);
	APawn* Walker = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(100, 0, 0)));
	// The edge case uses 0.98 of this angle, 44.1 degrees, which puts the walker near (71.8, 69.6,
	// 0): still 100 units away, but just inside the cone.
	const FLOAT Edge = appDegToRad(45.f);
	struct FCase { const char* What; FVector At; FLOAT Speed; DWORD Flags2; BYTE Filter; UBOOL bDetected; };
	const FCase Cases[] = {
		{"ahead at speed", FVector(100, 0, 0), 80.f, 0, 0, 1},
		{"standing still", FVector(100, 0, 0), 0.f, 0, 0, 0},
		{"exactly at the least speed", FVector(100, 0, 0), 50.f, 0, 0, 1},
		{"inside the edge of the cone", FVector(std::cos(Edge * 0.98f), std::sin(Edge * 0.98f), 0) * 100.f, 80.f, 0, 0, 1},
		{"behind the sensor", FVector(-100, 0, 0), 80.f, 0, 0, 0},
		{"an NPC, NPCs only", FVector(100, 0, 0), 80.f, AF2_IsAIPawn, 1, 1},
		{"not an NPC, NPCs only", FVector(100, 0, 0), 80.f, 0, 1, 0},
		{"a player, players only", FVector(100, 0, 0), 80.f, AF2_IsPlayerPawn, 2, 1},
		{"not a player, players only", FVector(100, 0, 0), 80.f, AF2_IsAIPawn, 2, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Walker->Location = C.At;
		Walker->Velocity = FVector(C.Speed, 0, 0);
		// Both kind bits are cleared before the case's own is set, because one walker serves all
		// rows. Otherwise the NPC bit of one row would still be set in the next, which expects no
		// NPC.
		Walker->ActorFlags2 = (Walker->ActorFlags2 & ~(AF2_IsAIPawn | AF2_IsPlayerPawn)) | C.Flags2;
		M->DetectFilter = C.Filter;
		EXPECT_EQ(M->Detects(Walker), C.bDetected);
	}
	// The sensor never detects the very actors it controls.
	Door->Velocity = FVector(80, 0, 0);
	M->DetectFilter = MOTION_AnyButControlled;
	EXPECT_EQ(M->Detects(Door), 0);
}

TEST_F(MotionSensorTest, ADetectionFiresTheSwitchWhichScriptAloneCannot)
{
	AGameplayTestMotionSensor* M = Sensor();
	AGameplayTestTriggered* Door = Triggered(FVector(0, 200, 0));
	M->TriggeredObjects.AddItem(Door);
	M->SendSwitchEvent();
	FScriptAssembler Code;
	Code.Native(1045).EndParms();
	// Runs native 1045 with an empty parameter list on the sensor, as script would. Halted must
	// stay false, or the empty Names would only show that the call never ran.
	FScriptFrame Frame(nullptr, M, Code.Data(), Code.Size(), 0, nullptr);
	Frame.Step(M, nullptr);
	EXPECT_FALSE(Frame.Halted);
	EXPECT_TRUE(Door->Names.empty()) << "only a detection sends";

	APawn* Walker = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(100, 0, 0)));
	Walker->ActorFlags2 |= AF2_IsPawn;
	Walker->Velocity = FVector(80, 0, 0);
	// The walker is put into the touching list by hand, since Tick looks for something to detect
	// there and no collision pass runs in this test.
	M->Touching.AddItem(Walker);
	M->Tick(0.1f, 2);
	ASSERT_EQ(Door->Names.size(), 1u);
	EXPECT_EQ(Door->Names[0], "SwitchOn");
	EXPECT_EQ(M->Detections, 1);
	EXPECT_EQ(M->EventInstigator, Walker);
	// Switched off, it detects nothing.
	M->SwitchState = SWITCH_Off;
	// The walker still touches the sensor at the same speed, so the switch state is all that
	// differs from the tick that detected it.
	M->Tick(0.1f, 2);
	EXPECT_EQ(Door->Names.size(), 1u);
	EXPECT_EQ(M->Detections, 1);
	// Type 1 takes the preset reach and speed, and the radius becomes its collision.
	M->MotionType = 1;
	M->ApplyMotionType();
	// Sensor() had set a reach of 300 and a least speed of 50, so 175 and 0.1 can only come from
	// the preset.
	EXPECT_FLOAT_EQ(M->CollisionRadius, 175.f);
	EXPECT_FLOAT_EQ(M->MinSpeed, 0.1f);
}
