// The game-flow object's construction, resets and viewport fallback.
#include "engine/Game/GameFlow.h"

#include "engine/Canvas/CanvasUtil.h"
#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Game/GameFlowEngine.h"
#include "engine/Game/TgaImage.h"
#include "engine/Render/Texture.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	// Gives the flow a client to find viewports through, but no render device of its own.
	struct FFlowEngine : FGameFlowEngine
	{
		UClient* Client = nullptr;
		UClient* GetFlowClient() override { return Client; }
		URenderDevice* GetFlowRenderDevice() override { return nullptr; }
	};

	// A client with two viewports made directly inside it.
	struct FTwoViewports
	{
		FTwoViewports()
		{
			enginetest::StartObjectSystem();
			Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
			// The viewports have the client as their outer object but are not in its Viewports
			// list; each test adds the ones it wants the client to know.
			First = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), Client));
			Second = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), Client));
		}
		~FTwoViewports()
		{
			// The list is emptied first so that it never holds a viewport that has been deleted.
			Client->Viewports.Empty();
			delete First;
			delete Second;
			delete Client;
		}
		UClient* Client;
		UViewport* First;
		UViewport* Second;
	};
}

TEST(GameFlow, StartsResetAndFallsBackToTheKeptViewport)
{
	FTwoViewports V;
	FGameFlow* Flow = new FGameFlow();
	EXPECT_EQ(Flow->GetEngine(), nullptr);
	EXPECT_EQ(Flow->GetState(), 0);
	EXPECT_EQ(Flow->GetViewport(), nullptr);
	EXPECT_EQ(Flow->GetInput(), nullptr);
	EXPECT_EQ(Flow->FlowHookG(), 1);
	EXPECT_EQ(Flow->Init(), GFileManager);
	EXPECT_EQ(Flow->HasFileManager(), GFileManager != nullptr);

	FFlowEngine Engine;
	Engine.Client = V.Client;
	V.Client->Viewports.AddItem(V.First);
	// SetEngine also remembers the viewport the client has at this moment, here First, which is
	// the fallback tested below.
	Flow->SetEngine(&Engine);
	EXPECT_EQ(Flow->GetViewport(), V.First);
	// The list is changed without telling the flow, so the answer shows that GetViewport asks the
	// client anew each time.
	V.Client->Viewports(0) = V.Second;
	EXPECT_EQ(Flow->GetViewport(), V.Second) << "the client's first viewport comes first";
	V.Client->Viewports.Empty();
	EXPECT_EQ(Flow->GetViewport(), V.First) << "then the one kept by SetEngine";

	// A non-zero event becomes the state and its text the command text; state 3 stays because this
	// engine gives it nothing to act on.
	Flow->OnEvent(3, TEXT("open Map"));
	Flow->OnEvent(0, nullptr);
	EXPECT_EQ(Flow->GetState(), 3) << "state 0 keeps the current one";
	EXPECT_EQ(Flow->GetCommandText(), u"open Map");
	Flow->Reset(0);
	EXPECT_EQ(Flow->GetState(), 3) << "a partial reset keeps the state and the engine";
	EXPECT_EQ(Flow->GetEngine(), &Engine);
	// A full reset also forgets the engine and the kept viewport, so nothing is left to fall back
	// on.
	Flow->Reset(1);
	EXPECT_EQ(Flow->GetState(), 0);
	EXPECT_EQ(Flow->GetEngine(), nullptr);
	EXPECT_EQ(Flow->GetViewport(), nullptr);
	delete Flow;
}

namespace
{
	// A game engine as the game flow sees it, keeping what it was asked to do.
	struct FRecordingFlowEngine : FGameFlowEngine
	{
		DWORD Flags = 0;
		UBOOL LockStep = 0;
		// The map counted as loaded; a travel's MAPNAME is compared with it to tell a new map from
		// the same one.
		std::u16string MapText = u"Lvl_A";
		std::vector<FLOAT> Bars;
		INT LoadScreens = 0;
		std::vector<UBOOL> Pauses;
		UClient* GetFlowClient() override { return nullptr; }
		URenderDevice* GetFlowRenderDevice() override { return nullptr; }
		DWORD GetFlowGameFlags() override { return Flags; }
		void SetFlowGameFlags(DWORD F) override { Flags = F; }
		void DrawLoadScreen(UBOOL) override { ++LoadScreens; }
		void DrawMapLoadBar(FLOAT F) override { Bars.push_back(F); }
		UBOOL IsLockStepSessionRunning() override { return LockStep; }
		void SetPlayersPaused(UBOOL P) override { Pauses.push_back(P); }
		const TCHAR* GetCurrentMapText() override { return MapText.c_str(); }
	};

	// Pairs a flow with a recording engine, so a test can send events and then read both the
	// states and what the engine was asked to do.
	struct FlowRun
	{
		FGameFlow Flow;
		FRecordingFlowEngine Engine;
		FlowRun() { Flow.SetEngine(&Engine); }
		// Returns the state after each event. Event 0 keeps the current state and gives it one
		// more pass, which is how a test lets time go by.
		std::vector<INT> Run(std::initializer_list<std::pair<INT, const char16_t*>> Events)
		{
			std::vector<INT> States;
			for (const auto& E : Events)
			{
				Flow.OnEvent(E.first, E.second);
				States.push_back(Flow.GetState());
			}
			return States;
		}
	};
}

TEST(GameFlowEvents, ATravelToAnotherMapRunsTheLoadScreenPhase)
{
	FlowRun R;
	// State 9 waits through the empty event until 10 arrives. The flow then stays in 26 for one
	// more pass, enters 15 on the next, and waits there until 25 takes it back to 1.
	const auto States = R.Run({{8, u"TRAVEL MAPNAME=Lvl_B.vtm?MISSIONMODE=1"}, {0, nullptr}, {10, nullptr}, {0, nullptr}, {0, nullptr}, {0, nullptr}, {25, nullptr}});
	// 10 falls through into 11 in the same pass (26 is listed before 11, so it waits for the next pass);
	// the count-down reaches 1, then 15 draws the full bar in the pass that enters it.
	EXPECT_EQ(States, (std::vector<INT>{9, 9, 26, 26, 15, 15, 1}));
	EXPECT_FALSE(R.Flow.IsSameMap());
	// The screen is drawn once although the flow spends several passes in the load phase.
	EXPECT_EQ(R.Engine.LoadScreens, 1);
	ASSERT_FALSE(R.Engine.Bars.empty());
	EXPECT_FLOAT_EQ(R.Engine.Bars.back(), 1.0f);
}

TEST(GameFlowEvents, ATravelToTheLoadedMapGoesStraightBackToIdle)
{
	FlowRun R;
	// "lvl_a.vtm" matches the loaded "Lvl_A", so neither letter case nor the file ending counts in
	// the comparison. Event 10 then leads straight to 1, without 26 and 15.
	const auto States = R.Run({{8, u"TRAVEL MAPNAME=lvl_a.vtm"}, {10, nullptr}});
	EXPECT_EQ(States, (std::vector<INT>{9, 1}));
	EXPECT_FALSE(R.Flow.IsSameMap()) << "used up by the map-loaded event";
	EXPECT_EQ(R.Engine.LoadScreens, 0);
}

TEST(GameFlowEvents, ACooperativeSessionUnpausesAndSkipsTheLevelSetUp)
{
	FlowRun R;
	R.Engine.LockStep = 1;
	// Lvl_C is not the loaded map, so it is the lock-step session, not the same-map shortcut, that
	// sends event 10 straight to 1.
	const auto States = R.Run({{8, u"TRAVEL MAPNAME=Lvl_C"}, {10, nullptr}});
	EXPECT_EQ(States, (std::vector<INT>{9, 1}));
	ASSERT_FALSE(R.Engine.Pauses.empty());
	// The last request is the one that counts: 0 leaves the players running.
	EXPECT_EQ(R.Engine.Pauses.back(), 0);
}

TEST(GameFlowEvents, LoadingASavedGameWaitsForTheEngineAndSkipsTheMapIntro)
{
	FlowRun R;
	// A saved game waits in 13 instead of 9 and goes on with 14 instead of 10; from 26 onwards it
	// takes the same road as a travel.
	const auto States = R.Run({{12, u"TRAVEL MAPNAME=Lvl_B SAVEGAME=\"s.sav\""}, {0, nullptr}, {14, nullptr}, {0, nullptr}, {0, nullptr}, {25, nullptr}});
	EXPECT_EQ(States, (std::vector<INT>{13, 13, 26, 26, 15, 1}));
	EXPECT_FALSE(R.Flow.IsLoadScreenMode()) << "cleared when the menus continue";
	EXPECT_FALSE(R.Flow.ResetsMapVariables()) << "a loaded game keeps its map's variables";
}

TEST(GameFlowEvents, AGameLoadedWithoutASaveNameGoesIdle)
{
	FlowRun R;
	// Without SAVEGAME in the text, event 14 finds nothing to load and goes to 1 instead of 26.
	EXPECT_EQ(R.Run({{12, u"TRAVEL MAPNAME=Lvl_B"}, {14, nullptr}}), (std::vector<INT>{13, 1}));
}

TEST(GameFlowEvents, StartUpRequestAndCampaignIntro)
{
	FlowRun R;
	// Two flags are set so that the next check can tell clearing one bit from clearing the whole
	// word.
	R.Engine.Flags = GAMEFLOW_EngineFlagPlayIntro | GAMEFLOW_EngineFlagPresentPending;
	EXPECT_EQ(R.Run({{3, nullptr}}), (std::vector<INT>{1}));
	EXPECT_EQ(R.Engine.Flags, DWORD(GAMEFLOW_EngineFlagPresentPending)) << "the request is cleared, nothing else";
	// The flow is still in state 1, but the first run used up the request, so another pass changes
	// nothing.
	EXPECT_EQ(R.Run({{0, nullptr}}), (std::vector<INT>{1})) << "no request: idle stays idle";

	// State 6 finishes within its own pass and keeps the whole command text, including the parts
	// after the map name.
	EXPECT_EQ(R.Run({{6, u"TRAVEL MAPNAME=Lvl_1?MISSIONMODE=1?MISSIONDIFF=2"}}), (std::vector<INT>{1}));
	EXPECT_TRUE(R.Flow.WasIntroPlayed());
	EXPECT_EQ(R.Flow.GetCommandText(), u"TRAVEL MAPNAME=Lvl_1?MISSIONMODE=1?MISSIONDIFF=2");
	// After the load, the map's own introduction is skipped once because the campaign's just played.
	R.Run({{25, nullptr}});
	// Event 25 uses up the mark, so a later map would not be skipped because of it.
	EXPECT_FALSE(R.Flow.WasIntroPlayed());
	EXPECT_EQ(R.Run({{20, nullptr}, {17, nullptr}, {0, nullptr}}), (std::vector<INT>{1, 1, 1}));
}

TEST(GameFlowEvents, OtherStatesWaitForTheNextEvent)
{
	// None of these states moves on by itself, not even a number such as 99; a fresh flow is used
	// for each so that no earlier state can interfere.
	for (INT S : {0, 2, 9, 13, 7, 99})
	{
		FlowRun R;
		EXPECT_EQ(R.Run({{S, nullptr}, {0, nullptr}}), (std::vector<INT>{S, S})) << S;
	}
}

TEST(GameFlowLoadSteps, BarValuesAndTheSaveLoadShare)
{
	// The index is the step number. The values are no steady climb: step 12 falls back to 0.1 and
	// step 13 to 0.
	const FLOAT Map[] = {0.0f, 0.05f, 0.275f, 0.55f, 0.65f, 0.71f, 0.75f, 0.825f, 0.84f, 0.9f, 0.92f, 0.975f, 0.1f, 0.0f};
	for (INT Step = 0; Step <= 13; ++Step) EXPECT_FLOAT_EQ(FGameFlowBase::MapLoadStepValue(Step), Map[Step]) << Step;
	const FLOAT Save[] = {0.3f, 0.32f, 0.35f, 0.38f, 0.55f, 0.58f, 0.7f, 0.85f, 0.9f, 0.975f, 1.0f, 0.0f};
	for (INT Step = 0; Step <= 11; ++Step) EXPECT_FLOAT_EQ(FGameFlowBase::SaveLoadStepValue(Step), Save[Step]) << Step;
	// A step outside the table, below it here, gives 0 and not a read before its start.
	EXPECT_FLOAT_EQ(FGameFlowBase::SaveLoadStepValue(-1), 0.0f);

	FlowRun R;
	R.Flow.MapLoadStep(3);
	R.Flow.SaveLoadStep(5);
	// With no saved game loading, the map step fills the bar unscaled and the save-load step draws
	// nothing, so one value is recorded.
	EXPECT_EQ(R.Engine.Bars, (std::vector<FLOAT>{0.55f})) << "the save-load bar only while a saved game loads";
	R.Run({{12, u"TRAVEL MAPNAME=Lvl_B SAVEGAME=\"s.sav\""}});
	// The event may have drawn bars of its own; only those of the next two calls are to be
	// counted.
	R.Engine.Bars.clear();
	R.Flow.MapLoadStep(3);
	R.Flow.SaveLoadStep(5);
	ASSERT_EQ(R.Engine.Bars.size(), 2u);
	// While a saved game loads, the map gets the first 80 percent of the bar: 0.55 becomes 0.44.
	EXPECT_FLOAT_EQ(R.Engine.Bars[0], 0.55f * 0.8f);
	// The save-load steps fill the last 20 percent: step 5 is 0.58, which gives 0.8 + 0.116 =
	// 0.916.
	EXPECT_FLOAT_EQ(R.Engine.Bars[1], 0.8f + 0.2f * 0.58f);
}

TEST(GameFlowVariables, NamesOfGameVariables)
{
	// A name counts when it starts with g in either case and two digits follow, whatever comes
	// after: "g01Door" gives 1. With a single digit, as in "g1Door", or another first letter the
	// answer is -1.
	const struct { const char* Name; INT Identity; } Cases[] = {
		{"g01Door", 1}, {"G12", 12}, {"g99x", 99}, {"g1Door", -1}, {"gx1", -1}, {"h01", -1}, {"g", -1}, {"", -1},
	};
	for (const auto& C : Cases) EXPECT_EQ(FGameVariableList::MapIdentityOfName(enginetest::Wide(C.Name).c_str()), C.Identity) << C.Name;
	EXPECT_EQ(FGameVariableList::MapIdentityOfName(nullptr), -1);
}

TEST(GameFlowCommands, CommandTextIsReplacedOrAppended)
{
	FGameFlow Flow;
	// The second argument chooses between replacing the text (0) and appending to it (1).
	Flow.SetCommandText(TEXT("TRAVEL MAPNAME=A"), 0);
	Flow.SetCommandText(TEXT("?MISSIONMODE=2"), 1);
	EXPECT_EQ(Flow.GetCommandText(), u"TRAVEL MAPNAME=A?MISSIONMODE=2");
	EXPECT_FALSE(Flow.RunCommand(TEXT("OPEN B"))) << "no viewport runs it";
	// The text is stored before the command is tried, so it replaces the old one even when nothing
	// could run it.
	EXPECT_EQ(Flow.GetCommandText(), u"OPEN B");
}

namespace
{
	// A game flow that notes how long it would hold a picture instead of waiting.
	struct FHoldingFlow : FGameFlow
	{
		std::vector<FLOAT> Holds;
		// Recording the time instead of waiting keeps the test quick and lets it check the length
		// asked for.
		void HoldPicture(FLOAT Seconds) override { Holds.push_back(Seconds); }
	};

	// The engine's only viewport, 1280 x 960, drawing through its canvas on the null device.
	struct FNullDeviceScreen
	{
		// Device and size are set before the canvas is initialised on the viewport. The engine
		// gets the client last, when the viewport is ready to draw.
		FNullDeviceScreen()
		{
			V.Client->Viewports.AddItem(V.First);
			Device = static_cast<UNullRenderDevice*>(UObject::ConstructObject(UNullRenderDevice::StaticClass(), GTransientPackage));
			V.First->RenderDevice = Device;
			V.First->SizeX = 1280;
			V.First->SizeY = 960;
			Canvas = static_cast<UCanvas*>(UObject::ConstructObject(UCanvas::StaticClass(), GTransientPackage));
			Canvas->Init(V.First);
			V.First->Canvas = Canvas;
			Engine.Client = V.Client;
		}
		// V frees the viewports and the client in its destructor, so this struct needs none of its
		// own.
		FTwoViewports V;
		UNullRenderDevice* Device = nullptr;
		UCanvas* Canvas = nullptr;
		FFlowEngine Engine;
	};
}

TEST(GameFlowPicture, ShowImageDrawsThePictureTextureAcrossTheScreen)
{
	enginetest::StartObjectSystem();
	// Declared before Screen, so the environment is still there when the viewports and the client
	// are destroyed.
	enginetest::FEngineEnvironment Env("");
	FNullDeviceScreen Screen;
	UNullRenderDevice* Device = Screen.Device;
	UCanvas* Canvas = Screen.Canvas;
	// A recording batcher in place of the one the canvas made for itself.
	delete Canvas->Batcher;
	Canvas->Batcher = new FCanvasUtil(Screen.V.First, nullptr);
	// Recording has to be on before ShowImage draws, or TileLog would stay empty.
	Canvas->Batcher->RecordTiles = 1;
	FHoldingFlow Flow;
	Flow.SetEngine(&Screen.Engine);

	// A bottom-up 2 x 1 true-colour picture: blue-green-red 10,20,30 then the colour key.
	const std::string Path = Env.Dir / "Title.tga";
	const BYTE File[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0, 10, 20, 30, 255, 0, 255};
	enginetest::WriteFile(Path, std::string(reinterpret_cast<const char*>(File), sizeof(File)));
	EXPECT_EQ(1, Flow.ShowImage(enginetest::Wide(Path).c_str(), 0, 0, 0));

	// ShowImage hands back no texture, so the test finds it by its name in the transient package.
	UTexture* Texture = Cast<UTexture>(UObject::FindObject(UTexture::StaticClass(), GTransientPackage, TEXT("GameFlowScreenTexture"), 1));
	ASSERT_NE(nullptr, Texture);
	EXPECT_EQ(TGA_ScreenTextureWidth, Texture->USize);
	EXPECT_EQ(TGA_ScreenTextureHeight, Texture->VSize);
	ASSERT_EQ(1, Texture->Mips.Num());
	const TArray<BYTE>& Texels = Texture->Mips(0).Data.Bytes;
	ASSERT_EQ(TGA_ScreenTextureWidth * TGA_ScreenTextureHeight * 4, Texels.Num());
	const struct { INT X, Y; BYTE B, G, R, A; } Cases[] = {
		{0, 0, 10, 20, 30, 255}, // the picture's colour, opaque
		{1, 0, 255, 0, 255, 0},  // the colour key is transparent
		{2, 0, 0, 0, 0, 0},      // beyond the picture: transparent black
		{0, 1, 0, 0, 0, 0},
	};
	for (const auto& C : Cases)
	{
		// A texel takes four bytes, blue, green, red and alpha, row after row. Texel (1,0)
		// therefore starts at byte 4, and (0,1) starts one whole texture row in.
		const INT At = (C.Y * TGA_ScreenTextureWidth + C.X) * 4;
		EXPECT_EQ(C.B, Texels(At)) << C.X << "," << C.Y;
		EXPECT_EQ(C.G, Texels(At + 1)) << C.X << "," << C.Y;
		EXPECT_EQ(C.R, Texels(At + 2)) << C.X << "," << C.Y;
		EXPECT_EQ(C.A, Texels(At + 3)) << C.X << "," << C.Y;
	}

	// One white tile of the texture's 640 x 480 top-left area over the whole viewport, presented and held.
	ASSERT_EQ(1u, Canvas->Batcher->TileLog.size());
	const FCanvasTileRecord& Tile = Canvas->Batcher->TileLog[0];
	EXPECT_FLOAT_EQ(0.0f, Tile.X1);
	EXPECT_FLOAT_EQ(0.0f, Tile.Y1);
	// The viewport is twice 640 x 480 each way, so the tile is stretched by two in both directions
	// and keeps its shape.
	EXPECT_FLOAT_EQ(1280.0f, Tile.X2);
	EXPECT_FLOAT_EQ(960.0f, Tile.Y2);
	EXPECT_FLOAT_EQ(0.0f, Tile.U1);
	EXPECT_FLOAT_EQ(0.0f, Tile.V1);
	EXPECT_FLOAT_EQ(640.0f, Tile.U2);
	EXPECT_FLOAT_EQ(480.0f, Tile.V2);
	EXPECT_EQ(FColor(FPlane(1.0f, 1.0f, 1.0f, 1.0f)), Tile.Color) << "the canvas's white";
	// The picture takes exactly one frame: one lock, one unlock and one present.
	EXPECT_EQ(1, Device->Locks);
	EXPECT_EQ(1, Device->Unlocks);
	EXPECT_EQ(1, Device->Presents);
	// The picture is to stay for three seconds, asked for once.
	EXPECT_EQ(std::vector<FLOAT>{3.0f}, Flow.Holds);

	// A file that is no picture shows nothing.
	enginetest::WriteFile(Path, "not a picture");
	EXPECT_EQ(0, Flow.ShowImage(enginetest::Wide(Path).c_str(), 0, 0, 0));
	// The counts are those of the first picture: the refused file drew no tile, presented nothing
	// and held nothing.
	EXPECT_EQ(1u, Canvas->Batcher->TileLog.size());
	EXPECT_EQ(1, Device->Presents);
	EXPECT_EQ(1u, Flow.Holds.size());
	// The viewport owns its canvas and render device and frees them with itself.
}

// The catalogue's videos are named by the game's ini: an entry left empty asks the
// device to open nothing (the canvas would make a folder of it), a named one is opened.
TEST(GameFlowVideos, OnlyANamedVideoIsAskedOfTheDevice)
{
	enginetest::StartObjectSystem();
	enginetest::FEngineEnvironment Env("");
	FNullDeviceScreen Screen;
	UNullRenderDevice* Device = Screen.Device;
	FGameFlow Flow;
	Flow.SetEngine(&Screen.Engine);
	const struct { const TCHAR* Name; bool bOpened; const char* What; } Cases[] = {
		{TEXT(""), false, "an empty entry"}, {nullptr, false, "no name"}, {TEXT("Logos.bik"), true, "a named video"}};
	for (const auto& C : Cases)
	{
		// -7 is a mark written before each call; if it is still there afterwards, the device was
		// not asked to open a video.
		for (INT& Value : Device->LastVideoValues) Value = -7;
		// The result is 0 whether or not the device was asked, so it cannot tell the cases apart;
		// the mark does that.
		EXPECT_EQ(0, Flow.PlayVideo(C.Name, 1, 1, 0, 0, 1)) << "the null device plays no video";
		EXPECT_EQ(Device->LastVideoValues[0] != -7, C.bOpened) << C.What;
	}
}
