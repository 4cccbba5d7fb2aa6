// The detonator pair: its lit and dark phases, the glow and the rumble, the
// presses that make it ready, start the countdown and complete it, the ways it
// fails together, the countdown display, and two players solving a pair in
// lock-step.
#include "GameplayTestSupport.h"

#include "core/Base/Hashes.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Objects/BeamSensor.h"
#include "gameplay/Objects/Detonator.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A player that records the alt-comm cancels and the rumbles it is sent.
class ADetonatorTestPlayer : public APlayerController
{
	DECLARE_CLASS(ADetonatorTestPlayer, APlayerController, 0, GameplayTest)
	std::vector<UBOOL> Cancels;
	std::vector<FLOAT> Rumbles;
	// Notes the events it knows and passes nothing on to the base class. Both are read through
	// Parms, so an event without parameters is dropped at the top.
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (!Parms) return;
		if (Event == FName(TEXT("AltComCancel"))) Cancels.push_back(*static_cast<UBOOL*>(Parms));
		if (Event == FName(TEXT("RumbleShake")))
		{
			// The parameters arrive as raw memory, so this struct must list the same fields in the
			// same order as the event's sender.
			struct FParms { FLOAT Duration; FLOAT Strength; INT Mode; };
			Rumbles.push_back(static_cast<FParms*>(Parms)->Strength);
		}
	}
};
IMPLEMENT_CLASS(ADetonatorTestPlayer)

// A beam sensor that records the events it is sent, with the kind of each trigger.
class ADetonatorTestSensor : public AEIRSensor
{
	DECLARE_CLASS(ADetonatorTestSensor, AEIRSensor, 0, GameplayTest)
	std::vector<std::string> Events;
	// Keeps each event as text, adding the kind to a trigger that has one. A trigger of kind
	// Deactivate becomes "Trigger:Deactivate", the name the tests count; one without a kind stays
	// "Trigger".
	void DeliverEvent(FName Event, void* Parms) override
	{
		std::string Name = coretest::Narrow(*Event);
		if (Event == FName(NAME_Trigger) && Parms)
		{
			struct FParms { AActor* Other; APawn* EventInstigator; FName Kind; };
			const FName Kind = static_cast<FParms*>(Parms)->Kind;
			if (Kind != NAME_None) Name += ":" + coretest::Narrow(*Kind);
		}
		Events.push_back(Name);
	}
};
IMPLEMENT_CLASS(ADetonatorTestSensor)

// A detonator that records the triggers it sends itself.
class ADetonatorTestDetonator : public AEDetonator
{
	DECLARE_CLASS(ADetonatorTestDetonator, AEDetonator, 0, GameplayTest)
	INT SelfTriggers = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		// Adds 1 for a trigger and 0 for any other event. The tests expect a single one, sent on
		// completion.
		SelfTriggers += Event == FName(NAME_Trigger);
	}
};
IMPLEMENT_CLASS(ADetonatorTestDetonator)

namespace
{
	// The values the generator answers, in order; 0 once they run out.
	std::deque<FLOAT> GDraws;
	INT GDrawCount = 0;
	FLOAT ScriptedFrand()
	{
		// Counted before the queue is looked at, so a draw answered with the default 0 counts too.
		// The phase test relies on this, as it queues nothing.
		++GDrawCount;
		if (GDraws.empty()) return 0.f;
		const FLOAT V = GDraws.front();
		GDraws.pop_front();
		return V;
	}
	INT ScriptedRand() { return 0; }
	// The draw that lights button B.
	FLOAT Lights(INT B) { return (static_cast<FLOAT>(B) + 0.5f) / 4.f; }
}

// Builds two detonators that are each other's partner and share one sensor, each with its own
// player and close-up copy. Random draws come from a queue the test fills, so it decides which
// button lights next.
class DetonatorTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		GDraws.clear();
		GDrawCount = 0;
		// Installed before the detonators are placed, so a draw made from then on is scripted.
		// Queue and count are cleared first, so nothing is carried over from an earlier test.
		appSetRandomFunctions({&ScriptedFrand, &ScriptedRand});
		Audio = ListenIn();
		Ok = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
		TickS = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
		LastTick = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
		Sensor = static_cast<ADetonatorTestSensor*>(Place(ADetonatorTestSensor::StaticClass(), FVector(0, 0, 0)));
		for (INT i = 0; i < 2; ++i)
		{
			Det[i] = static_cast<ADetonatorTestDetonator*>(Place(ADetonatorTestDetonator::StaticClass(), FVector(100.f * i, 0, 0)));
			Det[i]->LevelInfo = Patterns;
			// Lit for 1 second and dark for 0.5 makes a cycle of 1.5. The grace time of 2 and the
			// countdown of 10 are longer, so a test can change phase without running into them.
			Det[i]->OnTime = 1.f;
			Det[i]->OffTime = 0.5f;
			Det[i]->GraceTime = 2.f;
			Det[i]->Countdown = 10.f;
			Det[i]->Sensor = Sensor;
			Det[i]->FailPatternName = FName(TEXT("DetonatorPattern"));
			Det[i]->FailPatternLabel = FName(TEXT("Failed"));
			Det[i]->OkSound = Ok;
			Det[i]->TickSound = TickS;
			Det[i]->LastTickSound = LastTick;
			Players[i] = static_cast<ADetonatorTestPlayer*>(Place(ADetonatorTestPlayer::StaticClass(), FVector(0, 0, 0)));
			// The pawn matters when a pair fails: the first pattern sent has to name it as the
			// instigator.
			Players[i]->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 50.f * i, 0)));
			Det[i]->User = Players[i];
			Copies[i] = static_cast<AEDetonator*>(Place(AEDetonator::StaticClass(), FVector(0, 0, 0)));
		}
		// Needs both detonators to exist, so the links are made after the loop, and the close-ups
		// after the links.
		Det[0]->Partner = Det[1];
		Det[1]->Partner = Det[0];
		for (INT i = 0; i < 2; ++i) Det[i]->MakeCloseUp(Copies[i]);
	}
	void TearDown() override
	{
		// Goes before the base class's teardown, so that nothing taken down there can still draw
		// from this file's queue.
		appRemoveRandomFunctions();
		GDraws.clear();
		GameplayRoomTest::TearDown();
	}
	// Moves the selection of detonator I onto button B, the way a player steps to it.
	void SelectButton(INT I, INT B)
	{
		// Four steps bring the selection round to where it began, so the limit still lets it reach
		// any of the four buttons and ends the loop if it never gets to B.
		for (INT n = 0; n < 4 && Det[I]->SelectedButton != B; ++n) Det[I]->SelectNext(1);
	}
	// Detonator I pressed on its lit button; the next lit button is Next.
	void PressLit(INT I, INT Next)
	{
		SelectButton(I, Det[I]->LitButton);
		// Queued before the press, since the press itself draws the next lit button. Draws are
		// used in order, so one left unused from before would be taken first.
		GDraws.push_back(Lights(Next));
		Det[I]->PressSelected();
	}
	void TickBoth(FLOAT Delta)
	{
		// Detonator 0 goes first. When a countdown runs out on both in the same tick, it is the
		// first to fail and its player's pawn is the one named.
		for (INT i = 0; i < 2; ++i) Det[i]->Tick(Delta, 0);
	}
	INT SoundsPlayed(USound* S) const
	{
		INT N = 0;
		for (const auto& P : Audio->Played) N += P.Sound == S;
		return N;
	}
	INT SensorEvents(const char* Name) const
	{
		INT N = 0;
		for (const std::string& E : Sensor->Events) N += E == Name;
		return N;
	}

	ADetonatorTestDetonator* Det[2] = {};
	AEDetonator* Copies[2] = {};
	ADetonatorTestPlayer* Players[2] = {};
	ADetonatorTestSensor* Sensor = nullptr;
	UGameplayTestAudio* Audio = nullptr;
	USound* Ok = nullptr;
	USound* TickS = nullptr;
	USound* LastTick = nullptr;
};

TEST_F(DetonatorTest, PhasesAlternateAndTheLitButtonIsDrawnAfterEveryDarkPhase)
{
	// Time beyond a phase's end is carried over: 0.7 + 0.5 = 1.2 seconds ends the lit phase of 1
	// and leaves 0.2 in the dark one. After ticks of 1.0 and 0.6 the dark phase of 0.5 is over
	// too, leaving 0.1 lit and one draw.
	struct FCase { const char* What; std::vector<FLOAT> Ticks; BYTE Phase; FLOAT Timer; INT Draws; };
	const FCase Cases[] = {
		{"inside the lit phase", {0.5f}, DETPHASE_Lit, 0.5f, 0},
		{"the lit phase ends, the overshoot carried", {0.7f, 0.5f}, DETPHASE_Dark, 0.2f, 0},
		{"the dark phase ends with a draw", {1.0f, 0.6f}, DETPHASE_Lit, 0.1f, 1},
		{"two whole cycles draw twice", {1.f, 0.5f, 1.f, 0.5f}, DETPHASE_Lit, 0.f, 2},
	};
	for (const FCase& C : Cases)
	{
		// The cases share one detonator, so phase, timer and draw count are put back by hand
		// before each.
		Det[0]->Phase = DETPHASE_Lit;
		Det[0]->PhaseTimer = 0.f;
		GDrawCount = 0;
		for (FLOAT T : C.Ticks) Det[0]->Tick(T, 0);
		EXPECT_EQ(Det[0]->Phase, C.Phase) << C.What;
		EXPECT_NEAR(Det[0]->PhaseTimer, C.Timer, 1e-5f) << C.What;
		EXPECT_EQ(GDrawCount, C.Draws) << C.What;
	}
	// A copy keeps no time of its own.
	Copies[0]->OnTime = 1.f;
	// Five seconds would take a working detonator through several phases. The copy stays at 0, as
	// it shows another detonator's state and must not run beside it.
	Copies[0]->Tick(5.f, 0);
	EXPECT_EQ(Copies[0]->PhaseTimer, 0.f);
}

TEST_F(DetonatorTest, TheLitButtonGlowsUpAndDownAndRumblesOnlyUnderTheSelection)
{
	struct FCase { const char* What; BYTE Phase; FLOAT Timer; INT Selected; FLOAT Glow; UBOOL bRumble; };
	// Rise and fall mirror each other over the lit second: half glow at 0.1 and at 0.9, full at
	// 0.5. At 0 the glow is 0, and then no rumble goes out even with the selection on the button.
	const FCase Cases[] = {
		{"rising", DETPHASE_Lit, 0.1f, 2, 0.5f, 1},
		{"full", DETPHASE_Lit, 0.5f, 2, 1.f, 1},
		{"falling", DETPHASE_Lit, 0.9f, 2, 0.5f, 1},
		{"the selection elsewhere", DETPHASE_Lit, 0.5f, 1, 1.f, 0},
		{"dark", DETPHASE_Dark, 0.1f, 2, 0.f, 0},
		{"the very start", DETPHASE_Lit, 0.f, 2, 0.f, 0},
	};
	for (const FCase& C : Cases)
	{
		Det[0]->Phase = C.Phase;
		Det[0]->PhaseTimer = C.Timer;
		Det[0]->LitButton = 2;
		Det[0]->SelectedButton = C.Selected;
		Players[0]->Rumbles.clear();
		// A tick too short to leave the phase.
		Det[0]->Tick(0.f, 0);
		EXPECT_NEAR(Det[0]->LitGlow(), C.Glow, 1e-5f) << C.What;
		// Even a tick of zero seconds passes the glow on to the copy and sends the rumble, so both
		// can be checked at the exact timer value set above.
		EXPECT_NEAR(Copies[0]->ButtonGlow[2], C.Glow, 1e-5f) << C.What;
		EXPECT_EQ(Copies[0]->ButtonGlow[1], 0.f) << C.What;
		// The count must be right before the next line reads the first rumble, whose strength
		// equals the glow.
		ASSERT_EQ(Players[0]->Rumbles.size(), C.bRumble ? 1u : 0u) << C.What;
		if (C.bRumble) EXPECT_NEAR(Players[0]->Rumbles[0], C.Glow, 1e-5f) << C.What;
	}
}

// The steps of a pair's story, as both players play them.
enum EStep { PressA, PressB, WrongA, TickA, TickB, Tick, RepressA };

TEST_F(DetonatorTest, PressesMakeReadyStartTheCountdownAndCompleteOrFailThePair)
{
	struct FCase
	{
		const char* What;
		// The number matters for the tick steps alone; presses carry 0.
		std::vector<std::pair<EStep, FLOAT>> Steps;
		BYTE PhaseA, PhaseB;
		DWORD FlagsA, FlagsB;
		// Each failing detonator sends its pattern; the first to fail names its player.
		INT Deactivated, Destructed, Patterns;
	};
	// The waits add up to just past their limits: 1 + 1.1 = 2.1 seconds against a grace time of 2,
	// and 5 + 5.1 = 10.1 against a countdown of 10. Failure leaves the flags as they stood, while
	// completion clears them.
	const FCase Cases[] = {
		{"one correct press: ready", {{PressA, 0}}, DETPHASE_Lit, DETPHASE_Lit, DETF_Ready, 0, 0, 0, 0},
		{"both pressed: the countdown runs and the beam goes off", {{PressA, 0}, {PressB, 0}}, DETPHASE_Lit, DETPHASE_Lit,
			DETF_CountdownRunning, DETF_CountdownRunning, 1, 0, 0},
		{"both pressed twice: completed", {{PressA, 0}, {PressB, 0}, {Tick, 1.2f}, {PressA, 0}, {PressB, 0}},
			DETPHASE_Completed, DETPHASE_Completed, 0, 0, 1, 2, 0},
		{"a wrong button fails both", {{WrongA, 0}}, DETPHASE_Failed, DETPHASE_Failed, 0, 0, 0, 2, 2},
		{"the grace time runs out", {{PressA, 0}, {Tick, 1.f}, {Tick, 1.1f}}, DETPHASE_Failed, DETPHASE_Failed, DETF_Ready, 0, 0, 2, 2},
		{"the countdown runs out", {{PressA, 0}, {PressB, 0}, {Tick, 5.f}, {Tick, 5.1f}}, DETPHASE_Failed, DETPHASE_Failed,
			DETF_CountdownRunning, DETF_CountdownRunning, 1, 2, 2},
		{"ready and pressed again alone fails", {{PressA, 0}, {RepressA, 0}}, DETPHASE_Failed, DETPHASE_Failed, DETF_Ready, 0, 0, 2, 2},
		{"nothing more after completion", {{PressA, 0}, {PressB, 0}, {PressA, 0}, {PressB, 0}, {WrongA, 0}, {Tick, 20.f}},
			DETPHASE_Completed, DETPHASE_Completed, 0, 0, 1, 2, 0},
	};
	for (const FCase& C : Cases)
	{
		TearDown();
		SetUp();
		for (const auto& [Step, Value] : C.Steps)
		{
			switch (Step)
			{
			// The next lit button is chosen away from the one pressed, because a press that makes
			// ready locks its button and a draw that lands on the locked one is not taken.
			case PressA: PressLit(0, (Det[0]->LitButton + 1) % 4); break;
			case PressB: PressLit(1, (Det[1]->LitButton + 2) % 4); break;
			// Steps to the button after the lit one. In the story that begins with this, nothing
			// is locked yet, so the press cannot be passed over as a press on the locked button.
			case WrongA: SelectButton(0, (Det[0]->LitButton + 1) % 4); Det[0]->PressSelected(); break;
			case RepressA:
				// The lit button has moved off the locked one: pressing it is a second press.
				SelectButton(0, Det[0]->LitButton);
				Det[0]->PressSelected();
				break;
			case TickA: Det[0]->Tick(Value, 0); break;
			case TickB: Det[1]->Tick(Value, 0); break;
			case Tick: TickBoth(Value); break;
			}
		}
		EXPECT_EQ(Det[0]->Phase, C.PhaseA) << C.What;
		EXPECT_EQ(Det[1]->Phase, C.PhaseB) << C.What;
		// Compares the whole flag word, so a flag left standing beside the expected one fails the
		// case.
		EXPECT_EQ(Det[0]->DetonatorFlags, C.FlagsA) << C.What;
		EXPECT_EQ(Det[1]->DetonatorFlags, C.FlagsB) << C.What;
		// The detonators share the sensor, so its counts cover both: one Deactivate when the
		// countdown starts, but two Destructed at the end. Success and failure both send
		// Destructed; the patterns tell them apart, none on success and two on failure.
		EXPECT_EQ(SensorEvents("Trigger:Deactivate"), C.Deactivated) << C.What;
		EXPECT_EQ(SensorEvents("Destructed"), C.Destructed) << C.What;
		EXPECT_EQ(static_cast<INT>(Patterns->Sent.size()), C.Patterns) << C.What;
		if (C.Patterns)
		{
			EXPECT_EQ(Patterns->Sent[0].Pattern, FName(TEXT("DetonatorPattern"))) << C.What;
			EXPECT_EQ(Patterns->Sent[0].Instigator, Players[0]->Pawn) << C.What;
		}
		const UBOOL bDone = C.PhaseA == DETPHASE_Completed;
		EXPECT_EQ(Det[0]->SelfTriggers, bDone ? 1 : 0) << C.What;
		EXPECT_EQ(Det[0]->PriorityByte, bDone ? DETONATOR_CompletedPriority : 0) << C.What;
	}
}

TEST_F(DetonatorTest, ThePressedLockedButtonIsIgnoredAndNeverLitAgain)
{
	// Asks for button 0 again, and the empty queue answers 0 after that, which is the same button.
	// The detonator has to find another one although the generator offers none.
	PressLit(0, 0);
	ASSERT_TRUE(Det[0]->IsReady());
	const INT Locked = Det[0]->LockedButton;
	// The draw asked for the locked button: the generator is asked again.
	EXPECT_NE(Det[0]->LitButton, Locked);
	SelectButton(0, Locked);
	Det[0]->PressSelected();
	EXPECT_EQ(Det[0]->Phase, DETPHASE_Lit) << "pressing the locked button again changes nothing";
	EXPECT_TRUE(Det[0]->IsReady());
	// Pressed meshes follow one another in button order, so the mesh is the first pressed one plus
	// the button's index.
	EXPECT_EQ(Copies[0]->ButtonMesh[Locked], DETMESH_FirstPressed + Locked) << "the copy shows it pressed";
}

TEST_F(DetonatorTest, AnyGeneratorAnswerLightsOneOfTheFourButtons)
{
	struct FCase { const char* What; FLOAT Draw; INT Locked; INT Lit; };
	// An answer of 1 would give index 4, so it is held at the last button, 3. When the generator
	// is stuck on the locked button, the next one is lit: 3 after 2, and 0 after 3.
	const FCase Cases[] = {
		{"the top of the range", 1.f, -1, 3},
		{"the bottom", 0.f, -1, 0},
		{"below the range", -0.5f, -1, 0},
		{"a generator stuck on the locked button", Lights(2), 2, 3},
		{"stuck on the last button while it is locked", 1.f, 3, 0},
	};
	for (const FCase& C : Cases)
	{
		// Half a second is exactly the dark time, so the single tick below ends the phase and
		// makes the draw.
		Det[0]->Phase = DETPHASE_Dark;
		Det[0]->PhaseTimer = 0.f;
		Det[0]->LockedButton = C.Locked;
		// Replaces the queue with 64 equal answers. A detonator that asked more often would then
		// get 0 and light button 0 instead of the expected 3 while button 2 is locked, so the case
		// also shows that the retries end.
		GDraws.assign(64, C.Draw);
		Det[0]->Tick(0.5f, 0);
		EXPECT_EQ(Det[0]->LitButton, C.Lit) << C.What;
	}
}

TEST_F(DetonatorTest, TheCountdownShowsSecondsAndHundredthsAndTicksEachSecond)
{
	struct FCase { const char* What; FLOAT Left; INT Digits[5]; UBOOL bLastTick; };
	// The digits are tens, ones, separator, tenths and hundredths, with -1 for the separator.
	// These times are exact in binary, so no digit hangs on rounding. 11.25 checks that a 1 in the
	// ones place alone does not make it the last second.
	const FCase Cases[] = {
		{"twelve and a half", 12.5f, {1, 2, -1, 5, 0}, 0},
		{"the last second", 1.25f, {0, 1, -1, 2, 5}, 1},
		{"eleven: not the last second", 11.25f, {1, 1, -1, 2, 5}, 0},
		{"more than two digits hold", 250.f, {9, 9, -1, 9, 9}, 0},
	};
	for (const FCase& C : Cases)
	{
		TearDown();
		SetUp();
		// Set on both before the presses that start the countdown, so the pair starts from the
		// same time.
		Det[0]->Countdown = Det[1]->Countdown = C.Left;
		PressLit(0, 1);
		PressLit(1, 1);
		ASSERT_TRUE(Det[0]->IsCountdownRunning()) << C.What;
		EXPECT_TRUE(Copies[0]->bFrameHidden) << C.What;
		// Drops the sounds the presses may have made, so that the count below holds the tick
		// alone.
		Audio->Played.clear();
		Det[0]->Tick(0.f, 0);
		for (INT i = 0; i < 5; ++i)
			EXPECT_EQ(Copies[0]->DigitMesh[i], C.Digits[i] < 0 ? DETMESH_Separator : DETMESH_FirstDigit + C.Digits[i]) << C.What << " digit " << i;
		ASSERT_EQ(Audio->Played.size(), 1u) << C.What;
		EXPECT_EQ(Audio->Played[0].Sound, C.bLastTick ? LastTick : TickS) << C.What;
		// Within the same second no second tick.
		Det[0]->Tick(0.01f, 0);
		// 12.5 becomes 12.49, still second 12. 250 becomes 249.99, which is another whole second,
		// but the display is held at 99 both times, so no tick is due there either.
		EXPECT_EQ(Audio->Played.size(), 1u) << C.What;
	}
}

TEST_F(DetonatorTest, TheFailNativeFailsThePairOnce)
{
	// The second call finds the pair already failed and must add nothing. One call fails both
	// detonators, which is why two patterns are expected and not one.
	Det[1]->Fail();
	Det[1]->Fail();
	EXPECT_EQ(Det[0]->Phase, DETPHASE_Failed);
	EXPECT_EQ(Patterns->Sent.size(), 2u) << "each detonator sends its own pattern once";
	EXPECT_EQ(SensorEvents("Destructed"), 2);
	// Destroying a detonator fails it first.
	TearDown();
	SetUp();
	// Calls the event directly; the partner's phase shows that the failure went through to the
	// other detonator.
	Det[0]->eventDestructed();
	EXPECT_EQ(Det[1]->Phase, DETPHASE_Failed);
}

namespace
{
	// Hashes what decides the pair's course. The values are first copied into plain arrays, so no
	// pointer or padding byte, which could differ between equal runs, gets into the CRC.
	DWORD PairHash(AEDetonator* const* D)
	{
		DWORD Crc = 0;
		for (INT i = 0; i < 2; ++i)
		{
			const FLOAT Floats[] = {D[i]->PhaseTimer, D[i]->GraceTimer, D[i]->Countdown};
			const INT Ints[] = {D[i]->Phase, static_cast<INT>(D[i]->DetonatorFlags), D[i]->LitButton, D[i]->SelectedButton, D[i]->LockedButton};
			Crc = appCrcBytes(Floats, sizeof(Floats), Crc);
			Crc = appCrcBytes(Ints, sizeof(Ints), Crc);
		}
		return Crc;
	}
}

// Two players solve a pair on two machines fed the same seed and the same
// inputs: every step leaves both machines with equal state.
TEST_F(DetonatorTest, TwoPlayersSolveAPairInLockStepWithEqualStateHashes)
{
	auto Play = [&](DWORD Seed, std::vector<DWORD>& Hashes) {
		TearDown();
		SetUp();
		// Must come after SetUp, which installs the scripted queue; the seeded generator then
		// takes its place until the next TearDown.
		gameplaytest::UseSeededGenerator(Seed);
		AEDetonator* D[2] = {Det[0], Det[1]};
		// Each frame both machines tick; the players press when their lit button is under the selection.
		for (INT Frame = 0; Frame < 400 && !D[0]->IsFinished(); ++Frame)
		{
			TickBoth(1.f / 30.f);
			const INT Who = Frame % 2;
			// Presses fall on frames 0, 15, 30, 45 and so on. These are even and odd in turn, so
			// the players alternate half a second apart, well inside the grace time of 2 seconds.
			if (Frame % 15 == 0)
			{
				SelectButton(Who, D[Who]->LitButton);
				if (D[Who]->LockedButton != D[Who]->SelectedButton) D[Who]->PressSelected();
			}
			// Hashed on every frame, pressed or not, so the lists also differ when one run takes
			// more frames than the other.
			Hashes.push_back(PairHash(D));
		}
		return D[0]->Phase;
	};
	std::vector<DWORD> First, Second, Other;
	EXPECT_EQ(Play(17, First), DETPHASE_Completed);
	EXPECT_EQ(Play(17, Second), DETPHASE_Completed);
	EXPECT_EQ(First, Second);
	// The outcome for this seed does not matter and is not checked, only that its course differs.
	Play(18, Other);
	EXPECT_NE(First, Other) << "another seed lights other buttons";
}
