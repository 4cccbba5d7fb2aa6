// The controllers' ticks on the real level: the player's input words around
// the input reset, "PlayerTick", force feedback, the paused frame, sight
// counters and the AI controller following its pawn.
#include "LevelPlayerFixture.h"

#include "core/Script/ScriptFrame.h"

using namespace playertest;

namespace
{
	using ControllerTickTest = LevelPlayerTest;
}

// The log holds the order: a read with -1 is the reset, the next gathers the frame's input, then
// PlayerTick sees the words, which are zero once the tick is over.
TEST_F(ControllerTickTest, InputWordsSurviveTheResetAndClearAfterThePlayerTick)
{
	ATestPlayer* PC = AddPlayer(1);
	UTestPlayerInput* Input = static_cast<UTestPlayerInput*>(UObject::ConstructObject(UTestPlayerInput::StaticClass(), GTransientPackage, NAME_None));
	Owned.push_back(Input);
	PC->PlayerInput = Input;
	PC->InputAxisA = 11;
	PC->InputAxisB = -4;
	// The reset wipes the words; the frame's read then adds its own.
	Services.OnRead = [PC](FLOAT Delta) {
		// The reset wipes 11 to 0, so the tick must put 11 back before the second read adds 1 to
		// give 12. Without restoring, PlayerTick would see 1; restoring after the read would give
		// 11.
		if (Delta < 0.f) PC->InputAxisA = PC->InputAxisB = 0;
		else PC->InputAxisA += 1;
	};
	EXPECT_TRUE(PC->Tick(0.25f, 2));
	EXPECT_EQ(12, PC->SeenAxisA);
	EXPECT_EQ(-4, PC->SeenAxisB);
	EXPECT_EQ(0, PC->InputAxisA);
	EXPECT_EQ(0, PC->InputAxisB);
	const std::vector<std::string> Expected = {"Read -1", "Read 0.25", "PlayerTick 0.25", "Rumble 0 0"};
	EXPECT_EQ(Expected, Log());
	// Without a pawn the player views from itself.
	EXPECT_EQ(PC, PC->ViewTarget);
}

TEST_F(ControllerTickTest, PlayerWithoutInputObjectAsksForItsInputSystem)
{
	ATestPlayer* PC = AddPlayer(1);
	APawn* Pawn = Add<APawn>();
	PC->Pawn = Pawn;
	PC->Tick(0.1f, 2);
	// With no PlayerInput set, the tick logs this request and nothing else: no read, no PlayerTick
	// and no rumble. The view target is set all the same, here to the pawn.
	EXPECT_EQ(std::vector<std::string>{"InitInputSystem"}, Log());
	EXPECT_EQ(Pawn, PC->ViewTarget);

	// No player at all: neither the input system nor a read.
	Log().clear();
	ATestPlayer* Lone = AddPlayer(0);
	Lone->Tick(0.1f, 2);
	EXPECT_TRUE(Log().empty());
	EXPECT_EQ(Level->TickParity != 0, Lone->HasFlag1(AF1_TickParity) != 0);
}

TEST_F(ControllerTickTest, CamerasTickOnlyWhenAskedTo)
{
	for (UBOOL bTicks : {0, 1})
	{
		Log().clear();
		ATestCamera* Camera = Add<ATestCamera>();
		UViewport* Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage, NAME_None));
		Owned.push_back(Viewport);
		Camera->Player = Viewport;
		// The rate is far above 0.5, so the timer cannot run out and its counter simply shows the
		// time ticked: 0.5 or nothing.
		Camera->TimerRate = 100.f;
		if (bTicks) Camera->ShowFlags |= SHOW_CameraTicks;
		Camera->Tick(0.5f, 2);
		EXPECT_EQ(Camera, Camera->ViewTarget);
		EXPECT_FLOAT_EQ(bTicks ? 0.5f : 0.f, Camera->TimerCounter) << bTicks;
	}
}

TEST_F(ControllerTickTest, ForceFeedbackReachesTheRumbleOnlyWhenItMay)
{
	struct FCase
	{
		const char* What;
		UBOOL bFeedback, bNoFeedback, bPaused, bRumbleWhilePaused, bMovie, bPawn;
		INT Health;
		FLOAT A, B;
		// A false bRumbles means the rumble must not be called at all, which differs from a call
		// with two zeros, as the paused and movie rows expect.
		UBOOL bRumbles, bIntensitiesCleared;
	};
	const FCase Cases[] = {
		{"no pawn", 1, 0, 0, 0, 0, 0, 0, 0.5f, 0.25f, 1, 0},
		{"live pawn", 1, 0, 0, 0, 0, 1, 10, 0.5f, 0.25f, 1, 0},
		{"paused", 1, 0, 1, 0, 0, 1, 10, 0.f, 0.f, 1, 0},
		{"paused with rumble", 1, 0, 1, 1, 0, 1, 10, 0.5f, 0.25f, 1, 0},
		{"movie", 1, 0, 0, 0, 1, 1, 10, 0.f, 0.f, 1, 0},
		{"dead pawn", 1, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, 1, 1},
		{"dead pawn, no object", 0, 0, 0, 0, 0, 1, 0, 0.f, 0.f, 1, 0},
		{"no object", 0, 0, 0, 0, 0, 1, 10, 0.f, 0.f, 1, 0},
		{"feedback off", 1, 1, 0, 0, 0, 1, 10, 0.f, 0.f, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		ATestPlayer* PC = AddPlayer(1);
		UTestForceFeedback* Feedback = static_cast<UTestForceFeedback*>(UObject::ConstructObject(UTestForceFeedback::StaticClass(), GTransientPackage, NAME_None));
		Owned.push_back(Feedback);
		Feedback->GiveA = 0.5f;
		Feedback->GiveB = 0.25f;
		// 3 is neither a given strength nor the -1 that a clear writes, so the last check can tell
		// the two outcomes apart. Only the dead pawn with a feedback object is cleared, and its
		// strengths still go out in that call.
		Feedback->IntensityA = Feedback->IntensityB = 3.f;
		if (C.bFeedback) PC->ForceFeedback = Feedback;
		if (C.bNoFeedback) PC->ActorFlags1 |= 0x20000;
		Info->Pauser = C.bPaused;
		if (C.bRumbleWhilePaused) PC->StateFlags |= PSF_RumbleWhilePaused;
		GMovieState = C.bMovie ? 0 : -1;
		APawn* Pawn = nullptr;
		if (C.bPawn)
		{
			Pawn = Add<APawn>();
			Pawn->Health = C.Health;
			PC->Pawn = Pawn;
		}
		// -9 appears in no row, so finding it afterwards proves that no call was made.
		Services.RumbleA = Services.RumbleB = -9.f;
		PC->UpdateForceFeedback(0.1f);
		if (C.bRumbles)
		{
			EXPECT_FLOAT_EQ(C.A, Services.RumbleA) << C.What;
			EXPECT_FLOAT_EQ(C.B, Services.RumbleB) << C.What;
		}
		else
			EXPECT_FLOAT_EQ(-9.f, Services.RumbleA) << C.What;
		EXPECT_FLOAT_EQ(C.bIntensitiesCleared ? -1.f : 3.f, Feedback->IntensityA) << C.What;
		Info->Pauser = 0;
		GMovieState = -1;
	}
}

TEST_F(ControllerTickTest, PausedFrameReadsPlayersInputAndMarksTheirViewports)
{
	ATestPlayer* PC = AddPlayer(1);
	UTestPlayerInput* Input = static_cast<UTestPlayerInput*>(UObject::ConstructObject(UTestPlayerInput::StaticClass(), GTransientPackage, NAME_None));
	Owned.push_back(Input);
	PC->PlayerInput = Input;
	PC->TimerRate = 100.f;
	Info->Pauser = 1;
	// The level takes the tick type first and the time second, the reverse of an actor's Tick.
	Level->Tick(2, 0.5f);
	// Unlike a running frame, there is one read with no reset before it, and PlayerInput stands
	// where PlayerTick would be.
	const std::vector<std::string> Expected = {"Read 0.5", "PlayerInput 0.5", "Rumble 0 0"};
	EXPECT_EQ(Expected, Log());
	EXPECT_EQ(0x1u, PC->PauseFlags & 0x1u);
	// The player's own tick did not run: no player tick, no timer.
	EXPECT_FLOAT_EQ(0.f, PC->TimerCounter);
}

TEST_F(ControllerTickTest, SightCounterIsToppedUpOnlyInFullTicks)
{
	// Start must be below zero for a top-up, and the tick's 0.25 comes off as well: -0.05 + 0.1 -
	// 0.25 = -0.2, while 1 just falls to 0.75. Ticks of type 1 leave the counter alone. Players
	// get 0.2 even though their probes answer yes.
	struct FCase { UBOOL bPlayer; UBOOL bStateFrame; INT TickType; FLOAT Start; FLOAT After; };
	// Without a state frame every probe answers yes, so the AI controller adds 0.1.
	const FCase Cases[] = {
		{0, 0, 2, -0.05f, -0.05f + 0.1f - 0.25f},
		{0, 1, 2, -0.05f, -0.05f + 0.2f - 0.25f},
		{0, 0, 2, 1.f, 0.75f},
		{0, 0, 1, -0.05f, -0.05f},
		{1, 0, 2, -0.05f, -0.05f + 0.2f - 0.25f},
		{1, 0, 1, -0.05f, -0.05f},
	};
	for (const FCase& C : Cases)
	{
		AController* Controller = C.bPlayer ? static_cast<AController*>(AddPlayer(0)) : Add<AController>();
		if (C.bStateFrame)
		{
			Controller->CreateStateFrame();
			ASSERT_NE(nullptr, Controller->GetStateFrame());
			// An empty mask makes the probes answer no, which is what moves an AI controller from
			// 0.1 to 0.2.
			Controller->GetStateFrame()->ProbeMask = 0;
		}
		Controller->SightCounter = C.Start;
		Controller->Tick(0.25f, C.TickType);
		EXPECT_NEAR(C.After, Controller->SightCounter, 1e-5f) << C.bPlayer << C.bStateFrame << C.TickType << C.Start;
	}
}

TEST_F(ControllerTickTest, ControllerTakesItsPawnsRotationUnlessItSleeps)
{
	AController* Controller = Add<AController>();
	APawn* Pawn = Add<APawn>();
	Pawn->Rotation = FRotator(10, 2000, 30);
	Controller->Pawn = Pawn;
	Controller->TimerRate = 100.f;
	Controller->Tick(0.5f, 2);
	EXPECT_EQ(Pawn->Rotation, Controller->Rotation);
	EXPECT_FLOAT_EQ(0.5f, Controller->TimerCounter);

	// A dormant pawn at rest and long unseen puts its controller to sleep too.
	Pawn->ActorFlags1 |= AF1_DormantWhenUnseen;
	// A new rotation makes the skipped copy visible: had the controller ticked in full, it would
	// now hold zeros and its timer would read 1.0.
	Pawn->Rotation = FRotator(0, 0, 0);
	Level->TimeSeconds = 20.0;
	Controller->Tick(0.5f, 2);
	EXPECT_FLOAT_EQ(0.5f, Controller->TimerCounter);
	EXPECT_EQ(FRotator(10, 2000, 30), Controller->Rotation);
	EXPECT_EQ(Level->TickParity != 0, Controller->HasFlag1(AF1_TickParity) != 0);
}
