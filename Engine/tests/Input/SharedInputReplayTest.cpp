// The replay of a partner's shared input: carried axes run their bindings,
// button values press and release through the engine with the repeat timer,
// queued keys and immediate events are dispatched unless the gate holds them
// back, and the viewport's first player is selected again afterwards.
#include "InputTestSupport.h"
#include "../EngineTestSupport.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/UnInput.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"

#include <gtest/gtest.h>

using enginetest::Wide;

namespace
{
	// Two players share one viewport: entry 0 is the first player, entry 1 the partner whose input
	// does the replaying. The tests fill Shared by hand, call ApplySharedInput on the partner and
	// read the outcome from the engine's event list, the two controllers and Shared itself.
	class SharedInputReplayTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Players.Make(Engine);
			Viewport = Players.Viewport;
			Controllers = Players.Controllers;
			Inputs = Players.Inputs;
			// Neither input gets a shared input here; the partner receives its own below by
			// another way, through SetPlayerInput.
			for (UInput* In : Players.Inputs) In->InitWith(Viewport, nullptr);
			// The partner's input replays what its PlayerInput object carries.
			Partner()->SetPlayerInput(&Shared);
			Shared.Master = 0;
			// The index has to name the partner's own place in the viewport: with 5 or -1
			// ApplySharedInput answers 0 and takes nothing.
			Shared.PlayerIndex = 1;
			Engine.Coop = 1;
			// A start time other than zero lets the repeat test tell a time counted from now, 10.0
			// plus the delay, from the bare delay.
			Engine.Time = 10.0;
		}
		void TearDown() override { Players.Release(); }
		UInput* Partner() { return Inputs[1]; }
		std::vector<std::tuple<INT, INT, FLOAT>> Events(std::initializer_list<std::tuple<INT, INT, FLOAT>> List) { return List; }

		FTestInputEngine Engine;
		FTestSharedInput Shared;
		FTwoPlayerViewport Players;
		UViewport* Viewport = nullptr;
		UInputTestController** Controllers = nullptr;
		UInput** Inputs = nullptr;
	};
}

TEST_F(SharedInputReplayTest, AxesRunThePartnersBindingsAndThePlayerComesBack)
{
	Partner()->Bindings[224] = TEXT("Axis aTurn Speed=2");
	// The carried 0.5 times the binding's Speed of 2 gives the 1.0 expected on aTurn.
	Shared.AxisValues[224] = 0.5f;
	EXPECT_TRUE(Partner()->ApplySharedInput());
	EXPECT_FLOAT_EQ(Controllers[1]->aTurn, 1.0f) << "the partner's controller is the one the axis moves";
	EXPECT_FLOAT_EQ(Controllers[0]->aTurn, 0.0f);
	EXPECT_EQ(Viewport->Actor, Controllers[0]) << "the first player is selected again";
	EXPECT_EQ(Viewport->Input, Inputs[0]);
}

TEST_F(SharedInputReplayTest, ButtonValuesPressAndReleaseWithTheRepeatTimer)
{
	Shared.PressedValues[200] = 1.0f;
	ASSERT_TRUE(Partner()->ApplySharedInput());
	EXPECT_EQ(Engine.Events, Events({{200, KA_Press, 1.0f}}));
	EXPECT_EQ(Partner()->RepeatKey, 200);
	EXPECT_DOUBLE_EQ(Partner()->NextRepeatTime, 10.0 + Partner()->FirstRepeatDelay);

	// A button pressed and released in one pass: both, in that order, and the timer stops.
	Engine.Events.clear();
	// Button 200 is taken out by hand, since the pass below must yield the two events of 152 and
	// no others.
	Shared.PressedValues.clear();
	Shared.PressedValues[152] = 0.5f;
	Shared.ReleasedValues[152] = 0.25f;
	ASSERT_TRUE(Partner()->ApplySharedInput());
	EXPECT_EQ(Engine.Events, Events({{152, KA_Press, 0.5f}, {152, KA_Release, 0.25f}}));
	// The press of 152 would leave the timer on that key; the release in the same pass has to take
	// it off again, so key and time both read zero.
	EXPECT_EQ(Partner()->RepeatKey, 0);
	EXPECT_DOUBLE_EQ(Partner()->NextRepeatTime, 0.0);
}

TEST_F(SharedInputReplayTest, ButtonWordsAreReportedAndOnlyTheMasterCopyClearsThem)
{
	for (UBOOL Master : {0, 1})
	{
		Shared.Master = Master;
		// Counters start from zero for each value of Master, so the numbers below belong to a
		// single pass.
		Shared.WordReports = Shared.WordClears = 0;
		ASSERT_TRUE(Partner()->ApplySharedInput());
		EXPECT_EQ(Shared.WordReports, 1) << Master;
		EXPECT_EQ(Shared.WordClears, Master ? 1 : 0) << Master;
	}
}

TEST_F(SharedInputReplayTest, QueuedAndImmediateEventsUnlessTheGateHoldsThemBack)
{
	Partner()->Bindings[70] = TEXT("Axis aFire Speed=3");
	// Key 70 is both bound and down, key 71 is given neither. That is why the hold of 70 moves
	// aFire and stays out of the engine's events, while the hold of 71 arrives there with the
	// value 1.0.
	Partner()->KeyState[70] |= KSF_Down;
	Shared.QueuedIn = {{70, KA_Hold}, {71, KA_Hold}, {72, KA_Press}};
	Shared.ImmediateIn = {{228, KA_Axis, 4.5f}};
	ASSERT_TRUE(Partner()->ApplySharedInput());
	EXPECT_FLOAT_EQ(Controllers[1]->aFire, 3.0f) << "a hold of a key that is down runs its binding directly";
	EXPECT_EQ(Engine.Events, Events({{71, KA_Hold, 1.0f}, {72, KA_Press, 1.0f}, {228, KA_Axis, 4.5f}}));
	EXPECT_EQ(Shared.Reported, (std::vector<std::pair<INT, INT>>{{70, KA_Hold}, {71, KA_Hold}, {72, KA_Press}}))
		<< "queued keys go on record, immediate events do not";

	// The partner's controller is still before its gate: everything queued is dropped unreported.
	Engine.Events.clear();
	Shared.Reported.clear();
	// One frame ahead of the engine's count keeps the gate closed for this pass.
	Controllers[1]->GateFrame = Engine.Frame + 1;
	Shared.QueuedIn = {{72, KA_Release}};
	Shared.ImmediateIn = {{1, KA_Press, 1.0f}};
	ASSERT_TRUE(Partner()->ApplySharedInput());
	EXPECT_TRUE(Engine.Events.empty());
	EXPECT_TRUE(Shared.Reported.empty());
	EXPECT_TRUE(Shared.QueuedIn.empty() && Shared.ImmediateIn.empty()) << "gated events are taken, not left for later";
}

TEST_F(SharedInputReplayTest, NothingIsReplayedOutsideAReplayingCoopGame)
{
	struct FCase
	{
		const char* Name;
		UBOOL Coop, LockStepInput, Active;
		INT Index;
		UBOOL Answer;
	};
	const FCase Cases[] = {
		{"outside a co-op game", 0, 0, 1, 1, 1},
		{"while this input records into the session", 1, 1, 1, 1, 1},
		{"once the session has stopped", 1, 0, 0, 1, 1},
		{"a player index the viewport does not have", 1, 0, 1, 5, 0},
		{"a negative player index", 1, 0, 1, -1, 0},
	};
	for (const FCase& Case : Cases)
	{
		Engine.Coop = Case.Coop;
		Partner()->LockStepInput = Case.LockStepInput;
		Shared.Active = Case.Active;
		Shared.PlayerIndex = Case.Index;
		Shared.QueuedIn = {{72, KA_Press}};
		EXPECT_EQ(Partner()->ApplySharedInput(), Case.Answer) << Case.Name;
		// The one entry set for this case must still be there: a refused pass leaves the queue
		// alone, unlike a gated one, which empties it.
		EXPECT_EQ(Shared.QueuedIn.size(), 1u) << Case.Name;
		EXPECT_TRUE(Engine.Events.empty()) << Case.Name;
	}
}
