// A time demo in a lock-step game stands for this station's player at its
// devices: its records go into that player's shared input, whichever input
// holds the demo, and every player's shared input is replayed in the list's
// order once a frame, not swallowed by the demo and not cut short by it.
#include "InputTestSupport.h"
#include "../EngineTestSupport.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/DemoFile.h"
#include "engine/Input/UnInput.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/Clock.h"

#include <gtest/gtest.h>

#include <string>

using enginetest::Wide;

namespace
{
	// The engine's event route as far as the input sees it: the viewport's
	// selected input takes the event first.
	struct FRoutingEngine : FTestInputEngine
	{
		UViewport* Viewport = nullptr;
		std::vector<std::pair<UObject*, INT>> Reached;
		UBOOL InputEvent(UViewport* V, INT Key, INT Action, FLOAT Delta) override
		{
			UInput* In = Cast<UInput>(Viewport->Input);
			if (!In || !In->InputEvent(Key, Action, Delta)) return 0;
			Reached.emplace_back(In, Key);
			return FTestInputEngine::InputEvent(V, Key, Action, Delta);
		}
	};

	class LockStepDemoInputTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Players.Make(Engine);
			Viewport = Players.Viewport;
			Inputs = Players.Inputs;
			Engine.Viewport = Viewport;
			for (INT i = 0; i < 2; ++i)
			{
				Inputs[i]->InitWith(Viewport, &Shared[i]);
				Shared[i].PlayerIndex = i;
			}
			// The joiner's view: entry 0 is the host's player, entry 1 its own.
			Shared[0].Master = 0;
			Shared[1].Master = 1;
			Engine.Coop = Engine.LockStep = 1;
			Engine.Role = 2;
			SavedExit = GExitRequested;
		}
		void TearDown() override
		{
			GExitRequested = SavedExit;
			Inputs[0]->WriteTimeDemoResults(Wide(Env.Dir.Path.c_str()).c_str());
			appRestoreTimeFunction();
			Players.Release();
		}
		// A demo of one frame: a press among the device events, a release among the frame's.
		void PlayDemoOnFirstInput(BYTE Key)
		{
			FDemoWriter W;
			W.WriteHeader(0);
			W.WriteFrameDelta(1.0f / 30.0f);
			W.WriteRecord(Key, KA_Press, 1.0f);
			W.WriteMarker(DEMO_DeviceEnd);
			W.WriteRecord(Key, KA_Release, 1.0f);
			W.WriteFrameEnd(33);
			W.WriteEnd();
			const std::string Path = Env.Dir / "coop.dem";
			const TArray<BYTE>& Bytes = W.GetBytes();
			enginetest::WriteFile(Path, std::string(reinterpret_cast<const char*>(&Bytes(0)), static_cast<size_t>(Bytes.Num())));
			Inputs[0]->StartTimeDemo(Wide(("PLAYTIMEDEMO=" + Path).c_str()).c_str());
			ASSERT_TRUE(Inputs[0]->IsPlayingTimeDemo());
			FLOAT Delta = 0.0f;
			Inputs[0]->SerializeFrameDelta(Delta);
		}

		enginetest::FEngineEnvironment Env{""};
		FRoutingEngine Engine;
		FTestSharedInput Shared[2];
		FTwoPlayerViewport Players;
		UViewport* Viewport = nullptr;
		UInput** Inputs = nullptr;
		UBOOL SavedExit = 0;
	};
}

TEST_F(LockStepDemoInputTest, TheDemosRecordsGoIntoTheStationsOwnPlayersSharedInput)
{
	PlayDemoOnFirstInput('W');
	ASSERT_TRUE(Inputs[0]->ReplayDeviceEvents(0));
	Inputs[0]->ReplayFrameEvents();
	EXPECT_EQ(Shared[1].Queued, (std::vector<std::pair<INT, INT>>{{'W', KA_Press}, {'W', KA_Release}}))
		<< "the station's own player records the demo for every station";
	EXPECT_TRUE(Shared[0].Queued.empty()) << "the partner's player is not played by this station's demo";
	EXPECT_TRUE(Engine.Events.empty()) << "nothing of the demo acts at once on this station only";
	EXPECT_EQ(Viewport->Input, Inputs[0]) << "the selected player comes back";
	EXPECT_EQ(Inputs[1]->LockStepInput, 0);
}

TEST_F(LockStepDemoInputTest, EveryPlayersSharedInputIsReplayedInListOrderOnceAFrame)
{
	PlayDemoOnFirstInput('W');
	Shared[0].QueuedIn = {{72, KA_Press}};
	Shared[1].QueuedIn = {{73, KA_Press}};
	// The input holding the demo answers first and ends the viewport's pass.
	ASSERT_TRUE(Inputs[0]->ReplayDeviceEvents(0));
	EXPECT_EQ(Engine.Reached, (std::vector<std::pair<UObject*, INT>>{{Inputs[0], 72}, {Inputs[1], 73}}))
		<< "both players' input, in list order, each on its own player, though a demo plays";
	// Another input asked in the same frame replays nothing twice.
	Shared[0].QueuedIn = {{74, KA_Press}};
	Engine.Reached.clear();
	EXPECT_FALSE(Inputs[1]->ReplayDeviceEvents(0));
	EXPECT_TRUE(Engine.Reached.empty());
	++Engine.Frame;
	Inputs[1]->ReplayDeviceEvents(0);
	EXPECT_EQ(Engine.Reached, (std::vector<std::pair<UObject*, INT>>{{Inputs[0], 74}})) << "the next frame's input";
}
