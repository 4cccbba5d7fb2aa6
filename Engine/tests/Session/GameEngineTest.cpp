// The game engine: the start map of a command line, a start with no map,
// the console commands as pending requests, the tick's order of travel,
// save and load, the slow-frame flags, pause and the capture command.
#include "engine/Session/GameEngine.h"
#include "engine/Session/SessionNatives.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Game/EPCGameOptions.h"
#include "engine/Game/GameFlow.h"
#include "engine/Game/SaveFileNames.h"
#include "engine/Game/SaveGameManager.h"
#include "engine/Session/EngineServices.h"
#include "engine/Game/PlayerInputLink.h"
#include "engine/Input/InputSeams.h"
#include "engine/Input/DemoFile.h"
#include "engine/Input/UnInput.h"
#include "engine/Input/Interactions.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Level/ActorNatives.h"
#include "engine/Session/GlobalTempObjects.h"
#include "engine/Session/AVICapture.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/NativeTables.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/TextFiles.h"
#include "core/System/FileManager.h"
#include "platform/win32/Win32AviFile.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using enginetest::Narrow;

// A game engine whose map loading gives a test level for "TestMap" and whose
// saves and loads are recorded.
class UEngineTestGameEngine : public UGameEngine
{
	DECLARE_BASE_CLASS(UEngineTestGameEngine, UGameEngine, 0, EngineTest)
	explicit UEngineTestGameEngine(EInternal X) : UGameEngine(X) {}
	// The destructor body runs before the members below are destroyed, so whatever DestroyOnce
	// reaches still finds Level and the recorded lists alive.
	~UEngineTestGameEngine() override { DestroyOnce(); }

	// Held by value, so after a successful Browse the engine's GLevel points into the engine
	// object itself and is valid only as long as that object is.
	FEngineTestLevel Level;
	std::vector<std::string> Browsed, Saved, Loaded;
	UBOOL SaveAnswer = 1;

	// Records each map asked for before deciding, so failed attempts count too. Names are compared
	// without regard to case and there are three outcomes: Lvl_Refused fails with a reason,
	// TestMap enters the built-in level, and every other name fails with an empty reason. Both
	// failures leave GLevel as it was, so a test that has entered TestMap keeps that level when a
	// later travel fails.
	UBOOL Browse(const FURL& URL, FString& Error) override
	{
		Error.Empty();
		Browsed.push_back(Narrow(URL.Map));
		if (appStricmp(*URL.Map, TEXT("Lvl_Refused")) == 0)
		{
			Error = TEXT("refused for the test");
			return 0;
		}
		if (appStricmp(*URL.Map, TEXT("TestMap")) != 0) return 0;
		GLevel = &Level;
		return 1;
	}
	// Saving and loading only note the file name they are given; nothing is written or read. A
	// test that needs a save on disk has to create it itself.
	UBOOL SaveGame(const TCHAR* File) override { Saved.push_back(Narrow(File)); return SaveAnswer; }
	UBOOL LoadGame(const TCHAR* File) override { Loaded.push_back(Narrow(File)); return 1; }
	// Builds a test controller and enters it both in the viewport's local players and in the
	// level's player list, so that code walking either one finds the same object.
	UObject* SpawnPlayActor(UViewport* Viewport, INT PlayerId, INT Index) override
	{
		(void)Index;
		UObject* Controller = ConstructObject(UEngineTestController::StaticClass(), GTransientPackage);
		// Player 0 takes entry 0, which is expected to exist already; any other id gets a newly
		// added entry.
		const BYTE Entry = PlayerId == 0 ? 0 : Viewport->LocalPlayers->AddEntry();
		Viewport->LocalPlayers->SetController(Entry, Controller);
		Level.Players.push_back(Controller);
		return Controller;
	}
};
IMPLEMENT_CLASS(UEngineTestGameEngine)

// An audio subsystem that keeps the names of the calls it received.
class UEngineTestRecordingAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UEngineTestRecordingAudio, UAudioSubsystem, 0, EngineTest)
	std::vector<std::string> Calls;
	// These calls go into one list, so a test can check their order as well as their number.
	void PauseSound() override { Calls.push_back("PauseSound"); }
	void ResumeSound() override { Calls.push_back("ResumeSound"); }
	void Update(FLOAT) override { Calls.push_back("Update"); }
};
IMPLEMENT_CLASS(UEngineTestRecordingAudio)

// A viewport whose frames reach a screen or not.
class UFrameShowingViewport : public UViewport
{
	DECLARE_CLASS(UFrameShowingViewport, UViewport, CLASS_Transient, EngineTest)
	UBOOL Shows = 0;
	UBOOL ShowsFrames() const override { return Shows; }
};
IMPLEMENT_CLASS(UFrameShowingViewport)

namespace
{
	// Reports a network that is not initialized and keeps the values posted through
	// PostSyncEvent3, so a test can see what a pause sends to the lock-step layer.
	struct FRecordingBridge : FEngineNetworkBridge
	{
		std::vector<INT> PauseEvents;
		UBOOL IsNetworkInitialized() override { return 0; }
		void PostSyncEvent3(INT Value) override { PauseEvents.push_back(Value); }
	};

	// Tests rely on these values: LocalMap is the Entry.gh3 that Browse sees after a start map
	// fails, and Input names the test input class by text.
	const char* const TestIni =
		"[URL]\r\nProtocol=vortan\r\nMap=Entry.gh3\r\nLocalMap=Entry.gh3\r\nMapExt=gh3\r\nSaveExt=sav\r\nPort=7777\r\n\r\n"
		"[Engine.Engine]\r\nCanvas=Engine.Canvas\r\nInput=EngineTest.EngineTestInput\r\n\r\n"
		"[Init]\r\nUseTarsk=False\r\n";

	// Builds engine, client and render device by hand for each test but leaves the engine
	// uninitialized. A test calls Start with its own command line, because the start map is chosen
	// during Init; anything Init must find, such as a network bridge, has to be set before that.
	class GameEngineTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The ini refers to this class only by name, so it is touched here to have it exist
			// before Init looks for it.
			UEngineTestInput::StaticClass();
			Device = static_cast<UNullRenderDevice*>(UObject::ConstructObject(UNullRenderDevice::StaticClass(), GTransientPackage));
			Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
			Engine = static_cast<UEngineTestGameEngine*>(UObject::ConstructObject(UEngineTestGameEngine::StaticClass(), GTransientPackage));
			// The engine needs its client and device before Init, and the client is initialized
			// with an engine that already points back to it.
			Engine->Client = Client;
			Engine->RenderDevice = Device;
			Client->Init(Engine);
		}
		void Start(const char* CmdLine)
		{
			Env.SetCommandLine(CmdLine);
			Engine->Init();
			// Init may have left any count, so it is zeroed afterwards: a test that ticks three
			// times can then expect exactly 3.
			GFrameCounter = 0;
		}
		void TearDown() override
		{
			// A bridge is a local of the test body, which has ended by now, so the pointer is
			// cleared before Engine->Exit could use it.
			appSetNetworkBridge(nullptr);
			// Tests that shut the engine down themselves set Engine to null, which keeps it from
			// being deleted twice.
			if (Engine)
			{
				Engine->Exit();
				delete Engine;
			}
			// Viewports live inside their client: they go first.
			while (Client->Viewports.Num()) delete Client->Viewports(0);
			delete Client;
			if (GGlobalTempObjects)
			{
				// The object is taken out of the root set before it is deleted, and the global is
				// cleared so the next test does not find a dangling pointer.
				GGlobalTempObjects->RemoveFromRootSet();
				delete GGlobalTempObjects;
				GGlobalTempObjects = nullptr;
			}
			// These flags are globals and would otherwise carry over from a test that saved or
			// travelled into the next one.
			GIsAutoSave = 0;
			GIsTravelLoad = 0;
		}
		UViewport* First() { return Client->GetFirstViewport(); }
		UEngineTestController* Controller()
		{
			// Gives null when there is no viewport, when the viewport has no actor, and when the
			// actor is of another class. The tests' check for a non-null controller therefore also
			// proves that a map was entered and a player spawned.
			return First() ? dynamic_cast<UEngineTestController*>(First()->Actor) : nullptr;
		}

		// Being the first member, it is built before the others and destroyed last, after TearDown
		// has deleted the objects that use it.
		enginetest::FEngineEnvironment Env{TestIni};
		UNullRenderDevice* Device = nullptr;
		UClient* Client = nullptr;
		UEngineTestGameEngine* Engine = nullptr;
	};
}

TEST(GameEngineStartMap, FirstTokenOfTheCommandLine)
{
	enginetest::StartObjectSystem();
	// This static is the answer expected whenever the command line holds no map. It is emptied at
	// the end so that other tests do not inherit it.
	FURL::DefaultLocalMap = TEXT("Entry.gh3");
	// A leading "server", in any case, is skipped and the next token is considered: "server
	// Lvl_A?MISSIONMODE=2" gives the map, while "server -log" falls back to the default. A switch
	// in first place is not skipped, so "/log Lvl_A" gives Entry.gh3 and not Lvl_A. Quotes are
	// removed and keep a space inside the name. An "=" after a "?" belongs to the URL and does not
	// make the token a key.
	const struct { const char* CmdLine; const char* Map; } Cases[] = {
		{"", "Entry.gh3"},
		{"-log", "Entry.gh3"},
		{"SERVER", "Entry.gh3"},
		{"server Lvl_A?MISSIONMODE=2", "Lvl_A?MISSIONMODE=2"},
		{"Lvl_B -NOSOUND", "Lvl_B"},
		{"\"Lvl C\" x", "Lvl C"},
		// Switches in either form, and command-line keys, are no map.
		{"/log Lvl_A", "Entry.gh3"},
		{"PLAYTIMEDEMO=../Data/Demos/Courtyard.dem", "Entry.gh3"},
		{"server -log", "Entry.gh3"},
		{"Lvl_A?MISSIONMODE=2 -log", "Lvl_A?MISSIONMODE=2"},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(Narrow(UGameEngine::StartMapText(enginetest::Wide(C.CmdLine).c_str())), C.Map) << C.CmdLine;
	FURL::DefaultLocalMap.Empty();
}

TEST_F(GameEngineTest, StartsTicksWithoutAMapAndShutsDownCleanly)
{
	Start("Lvl_Missing -NOSOUND");
	// The command-line map fails, the default local map is tried once, and no level is touched.
	ASSERT_EQ(Engine->Browsed.size(), 2u);
	EXPECT_EQ(Engine->Browsed[0], "Lvl_Missing");
	EXPECT_EQ(Engine->Browsed[1], "Entry.gh3");
	EXPECT_EQ(Engine->GLevel, nullptr);
	ASSERT_NE(First(), nullptr);
	EXPECT_EQ(First()->RenderDevice, Device);
	EXPECT_NE(First()->Canvas, nullptr);
	EXPECT_EQ(Engine->Audio, nullptr);
	// With GLevel null, a tick must still run through and count its frame.
	for (INT Frame = 0; Frame < 3; ++Frame) Engine->Tick(0.02f);
	EXPECT_EQ(GFrameCounter, 3u);
	// The two stages of the shutdown are checked apart: Exit lets go of the render device, and
	// GTheEngine is looked at only once the object is deleted.
	Engine->Exit();
	EXPECT_EQ(Engine->RenderDevice, nullptr);
	delete Engine;
	Engine = nullptr;
	EXPECT_EQ(GTheEngine, nullptr);
}

TEST_F(GameEngineTest, ARefusedStartMapIsLoggedWithItsReasonAndTheDefaultMapIsNext)
{
	struct FLog : FOutputDevice
	{
		std::vector<std::string> Lines;
		void Serialize(const TCHAR* Text, EName) override { Lines.push_back(Narrow(Text)); }
	} Log;
	FOutputDevice* SavedLog = GLog;
	GLog = &Log;
	Start("Lvl_Refused");
	// The log is put back before the first assertion, because a failing ASSERT returns from the
	// test at once and would leave GLog pointing at a dead local.
	GLog = SavedLog;
	ASSERT_EQ(Engine->Browsed.size(), 2u);
	EXPECT_EQ(Engine->Browsed[1], "Entry.gh3");
	// Both texts must stand in one line; a URL in one line and a reason in another would not
	// count.
	UBOOL Said = 0;
	for (const std::string& L : Log.Lines)
		if (L.find("Lvl_Refused") != std::string::npos && L.find("refused for the test") != std::string::npos) Said = 1;
	EXPECT_TRUE(Said) << "the log names the URL and the reason";
}

TEST_F(GameEngineTest, PlayersInputReachesTheRunningEngineUntilItExits)
{
	Start("Lvl_Missing -NOSOUND");
	FInputEngine* Input = appGetPlayerInputEngine();
	ASSERT_NE(Input, nullptr);
	// A value other than zero shows that the input really reads the global counter.
	GFrameCounter = 41;
	EXPECT_EQ(Input->GetFrameCounter(), 41u);
	// The network flag gives lock step only together with a coop session, as in the third row. An
	// extra local player is enough alone for both coop and lock step, even with the other two
	// flags at 0.
	const struct { UBOOL Coop, Network, Extra, WantCoop, WantLockStep; } Cases[] = {
		{0, 0, 0, 0, 0},
		{1, 0, 0, 1, 0},
		{1, 1, 0, 1, 1},
		{0, 0, 1, 1, 1},
	};
	for (const auto& C : Cases)
	{
		Engine->CoopSession = C.Coop;
		Engine->NetworkSession = C.Network;
		Engine->ExtraLocalPlayer = C.Extra;
		EXPECT_EQ(Input->IsCoopGame(), C.WantCoop) << C.Coop << C.Network << C.Extra;
		EXPECT_EQ(Input->IsLockStepGame(), C.WantLockStep) << C.Coop << C.Network << C.Extra;
	}
	Engine->CoopSession = Engine->NetworkSession = Engine->ExtraLocalPlayer = 0;
	Engine->SessionRole = 2;
	EXPECT_EQ(Input->GetSessionRole(), 2);
	Engine->Exit();
	EXPECT_EQ(appGetPlayerInputEngine(), nullptr) << "an exited engine is no longer reachable";
	delete Engine;
	Engine = nullptr;
}

TEST_F(GameEngineTest, CommandsBecomePendingRequests)
{
	Start("TestMap");
	ASSERT_NE(Controller(), nullptr);
	const struct
	{
		const char* Cmd;
		// An empty TravelURL means that no travel may be requested. The row "TRAVEL ITEMS=1" is
		// such a case: without a map name the other arguments have no effect.
		const char* TravelURL; INT TravelType; INT Items; const char* TravelSave;
		// File is the path the pending request must hold. A row with Save and Load both 0 and an
		// empty File is a refused command. AutoSave is set by saving to "auto" but not by loading
		// from it.
		UBOOL Save, Load; const char* File; UBOOL AutoSave;
	} Cases[] = {
		{"open Lvl_A?MISSIONDIFF=2", "Lvl_A?MISSIONDIFF=2", TRAVEL_Partial, 0, "", 0, 0, "", 0},
		{"TRAVEL ITEMS=1", "", 0, 0, "", 0, 0, "", 0},
		{"TRAVEL MAPNAME=Lvl_B ITEMS=1", "Lvl_B", TRAVEL_Absolute, 1, "", 0, 0, "", 0},
		{"TRAVEL MAPNAME=Lvl_B,ITEMS=1", "Lvl_B", TRAVEL_Absolute, 1, "", 0, 0, "", 0},
		{"TRAVEL MAPNAME=Lvl_B SAVEGAME=\"My Game\"", "Lvl_B", TRAVEL_Absolute, 0, "..\\Save\\My Game.sav", 0, 0, "", 0},
		{"TRAVEL MAPNAME=Lvl_B SAVEGAME=..\\x", "", 0, 0, "", 0, 0, "", 0},
		{"SAVEGAME FILENAME=auto", "", 0, 0, "", 1, 0, "..\\Save\\AutoSave.sav", 1},
		{"SAVEGAME FILENAME=\"Slot One\"", "", 0, 0, "", 1, 0, "..\\Save\\Slot One.sav", 0},
		{"SAVEGAME FILENAME=first,second", "", 0, 0, "", 1, 0, "..\\Save\\first.sav", 0},
		{"SAVEGAME", "", 0, 0, "", 1, 0, "..\\Save\\TestMap_0.sav", 0},
		{"LOADGAME FILENAME=AUTO", "", 0, 0, "", 0, 1, "..\\Save\\AutoSave.sav", 0},
		{"LOADGAME FILENAME=done.sav", "", 0, 0, "", 0, 1, "..\\Save\\done.sav", 0},
		// A save name never leaves the save folder.
		{"SAVEGAME FILENAME=..\\..\\System\\Glasshollow3.ini", "", 0, 0, "", 0, 0, "", 0},
		{"SAVEGAME FILENAME=sub/name", "", 0, 0, "", 0, 0, "", 0},
		{"LOADGAME FILENAME=C:name", "", 0, 0, "", 0, 0, "", 0},
		{"LOADGAME FILENAME=.hidden", "", 0, 0, "", 0, 0, "", 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Cmd);
		// Each row must start from an empty request, or a refused command would seem to have left
		// what the row before it asked for.
		First()->TravelURL.Empty();
		First()->TravelSaveGame.Empty();
		First()->TravelItems = 0;
		Engine->PendingSave = Engine->PendingLoad = 0;
		Engine->PendingSaveFile.Empty();
		GIsAutoSave = 0;
		// Exec answers true for refused commands as well, since the word was recognized; the
		// refusal shows only in the fields that stay empty.
		EXPECT_TRUE(Engine->Exec(enginetest::Wide(C.Cmd).c_str(), *GNull));
		EXPECT_EQ(Narrow(First()->TravelURL), C.TravelURL);
		// TravelType is not reset between rows, so it and the other travel details say something
		// only when a travel was requested.
		if (*C.TravelURL)
		{
			EXPECT_EQ(First()->TravelType, C.TravelType);
			EXPECT_EQ(First()->TravelItems, C.Items);
			EXPECT_EQ(Narrow(First()->TravelSaveGame), C.TravelSave);
		}
		EXPECT_EQ(Engine->PendingSave, C.Save);
		EXPECT_EQ(Engine->PendingLoad, C.Load);
		EXPECT_EQ(Narrow(Engine->PendingSaveFile), C.File);
		EXPECT_EQ(GIsAutoSave, C.AutoSave);
	}
	// Quick save and load are menu events of the first player.
	Engine->Exec(TEXT("QUICKSAVE"), *GNull);
	Engine->Exec(TEXT("QuickLoad"), *GNull);
	ASSERT_EQ(Controller()->MenuEvents.size(), 2u);
	EXPECT_EQ(Controller()->MenuEvents[0], MENUEVENT_QuickSave);
	EXPECT_EQ(Controller()->MenuEvents[1], MENUEVENT_QuickLoad);
	// A command word that runs on into a letter is no command of the engine: it falls through to the level.
	First()->TravelURL.Empty();
	EXPECT_FALSE(Engine->Exec(TEXT("OPENX Lvl_A"), *GNull));
	EXPECT_TRUE(First()->TravelURL.IsEmpty());
	EXPECT_EQ(Engine->Level.Commands.back(), "OPENX Lvl_A");
	// Anything else reaches the level first.
	Engine->Exec(TEXT("LEVELCOMMAND 1"), *GNull);
	EXPECT_EQ(Engine->Level.Commands.back(), "LEVELCOMMAND 1");
}

namespace
{
	// A game flow with its file manager, waiting in a given state, that keeps
	// every step it is asked to run instead of running it.
	struct FStepCountingFlow : FGameFlow
	{
		// The previous flow is kept by the initializer, before the body puts this one in its
		// place; the destructor restores it, so one flow per loop round nests correctly.
		FStepCountingFlow(INT InState, INT Frames) : Saved(GEngineGameFlow)
		{
			bHasFileManager = 1;
			State = InState;
			LoadScreenFrames = Frames;
			GEngineGameFlow = this;
		}
		~FStepCountingFlow() override { GEngineGameFlow = Saved; }
		// Replaces the running of a step by a note of its number, so state and load screen count
		// can change only if the command itself touched them.
		void OnEvent(INT S, const TCHAR*) override { Steps.push_back(S); }
		std::vector<INT> Steps;
		FGameFlowBase* Saved;
	};
}

TEST_F(GameEngineTest, MapAndLoadCommandsOnlyHandTheirTextToTheGameFlow)
{
	Start("TestMap");
	ASSERT_NE(Controller(), nullptr);
	// State 6 runs its command (a TRAVEL) and state 26 counts the load screen down:
	// a command that stepped the flow would recurse or eat the count-down.
	for (INT State : {6, 26})
		for (const char* Cmd : {"OPEN Lvl_A?MISSIONDIFF=2", "TRAVEL MAPNAME=Lvl_B ITEMS=1", "LOADGAME FILENAME=done.sav"})
		{
			SCOPED_TRACE(std::string(Cmd) + " in state " + std::to_string(State));
			// A fresh flow for each pair of command and state: no steps and three frames to begin
			// with, so a command that counts down once would show as 2.
			FStepCountingFlow Flow(State, 3);
			EXPECT_TRUE(Engine->Exec(enginetest::Wide(Cmd).c_str(), *GNull));
			EXPECT_TRUE(Flow.Steps.empty());
			EXPECT_EQ(Flow.GetState(), State);
			EXPECT_EQ(Flow.GetLoadScreenFrames(), 3);
			EXPECT_EQ(Narrow(Flow.GetCommandText().c_str()), Cmd);
		}
}

TEST_F(GameEngineTest, SavesAndLoadsTakeTheFilesTheSaveGameManagerNames)
{
	coretest::ScopedXdgHome Home;
	Start("TestMap");
	ASSERT_NE(Controller(), nullptr);
	FSaveGameManager Manager(Engine);
	const std::string Profile = Narrow(Manager.SaveFile(TEXT("Ann"), TEXT("First")));
	const std::string Profiles = Narrow(appProfilesFolder());
	// The refused paths below are built on this folder; with an empty text they would no longer
	// lie inside or beside a save place and would test something else.
	ASSERT_FALSE(Profiles.empty());
	// An empty File means refusal. The path through "Ann\..\.." begins in the profiles folder but
	// ends outside it, and "Beside" only continues the folder's own name, so comparing the start
	// of the text would let both through. The path ending in a backslash names a folder and no
	// file.
	const struct { std::string Cmd; std::string File; } Cases[] = {
		{"SAVEGAME FILENAME=\"" + Profile + "\"", Profile},
		{"LOADGAME FILENAME=\"" + Profile + "\"", Profile},
		{"SAVEGAME FILENAME=\"..\\Save\\Slot Two.sav\"", "..\\Save\\Slot Two.sav"},
		{"SAVEGAME FILENAME=plain", "..\\Save\\plain.sav"},
		// Inside a save place on the way, outside it at the end, or beside it: refused.
		{"SAVEGAME FILENAME=\"" + Profiles + "\\Ann\\..\\..\\Elsewhere.sav\"", ""},
		{"SAVEGAME FILENAME=\"" + Profiles + "Beside\\x.sav\"", ""},
		{"LOADGAME FILENAME=\"" + Profiles + "\\Ann\\\"", ""},
		{"SAVEGAME FILENAME=/tmp/x.sav", ""},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Cmd);
		Engine->PendingSave = Engine->PendingLoad = 0;
		Engine->PendingSaveFile.Empty();
		// Unlike Exec, which answers true for a refused command, ExecFlowCommand returns 0 for it.
		EXPECT_EQ(Engine->ExecFlowCommand(enginetest::Wide(C.Cmd).c_str()), !C.File.empty()) << "the manager learns of a refusal";
		EXPECT_EQ(Engine->PendingSave || Engine->PendingLoad, !C.File.empty());
		EXPECT_EQ(Narrow(Engine->PendingSaveFile), C.File);
	}
	// A travel that loads a profile's save carries it as it is.
	First()->TravelSaveGame.Empty();
	EXPECT_TRUE(Engine->ExecFlowCommand(enginetest::Wide("TRAVEL MAPNAME=Lvl_B SAVEGAME=\"" + Profile + "\"").c_str()));
	EXPECT_EQ(Narrow(First()->TravelSaveGame), Profile);
	// A refusal of the players is a refusal too.
	Controller()->AllowSave = 0;
	EXPECT_FALSE(Engine->ExecFlowCommand(TEXT("SAVEGAME FILENAME=plain")));
}

TEST_F(GameEngineTest, NativesBoundByNameReachTheirOwnCodeNotAPlaceholder)
{
	// Every native of the registration table bound by name, as binding asks for it.
	std::vector<std::u16string> Symbols;
	for (INT Row = 0; Row < appNativeRegistrationCount(); ++Row)
	{
		const FNativeRegistrationRow* R = appNativeRegistrationAt(Row);
		// Only rows without an index are bound by name. The symbol is "int" followed by class and
		// native name, in the form intAActorexecSetDrawScale.
		if (R->Index == INDEX_NONE && R->ClassName && R->NativeName)
			Symbols.push_back(enginetest::Wide(std::string("int") + R->ClassName + R->NativeName));
	}
	// What the engine's own look-ups answer for them, with no placeholder in the way.
	appResetNativeSymbolLookups();
	appInstallNativeSymbolLookup(&appFindInteractionNativeSymbol);
	appInstallNativeSymbolLookup(&appFindCanvasNativeSymbol);
	appInstallActorNativeLookups();
	appInstallNativeSymbolLookup(&appFindSessionNativeSymbol);
	std::vector<std::pair<std::u16string, void*>> Defined;
	for (const std::u16string& S : Symbols)
		if (void* Found = appFindNativeSymbol(S.c_str())) Defined.emplace_back(S, Found);
	// Without this, empty look-ups would leave the comparison loop below nothing to check and the
	// test would pass.
	ASSERT_GT(Defined.size(), 5u);
	EXPECT_NE(appFindNativeSymbol(TEXT("intAActorexecSetDrawScale")), nullptr);

	// Then in the program's order: the look-ups that install themselves as the
	// program loads, the program entry's with the placeholders, the engine's at its start.
	appResetNativeSymbolLookups();
	appInstallNativeSymbolLookup(&appFindInteractionNativeSymbol);
	appInstallNativeSymbolLookups();
	// The engine's start must come before the comparison, as it adds its own look-ups to those
	// already installed, and it is this combined order that decides who answers.
	Start("TestMap");
	for (const auto& [Symbol, Own] : Defined)
	{
		void* Bound = appFindNativeSymbol(Symbol.c_str());
		EXPECT_EQ(Bound, Own) << Narrow(Symbol.c_str());
		// A symbol resolves to the address of a handler, hence the cast and the dereference. A row
		// below zero means that the handler is no placeholder.
		if (Bound) { EXPECT_LT(appNativePlaceholderRow(*static_cast<FNativeHandler*>(Bound)), 0) << Narrow(Symbol.c_str()); }
	}
	// A name no module defines still finds its placeholder.
	size_t Placeholders = 0;
	for (const std::u16string& S : Symbols)
		if (void* Bound = appFindNativeSymbol(S.c_str()))
			if (appNativePlaceholderRow(*static_cast<FNativeHandler*>(Bound)) >= 0) ++Placeholders;
	// Every symbol must be answered either by its own code or by a placeholder; one that resolves
	// to nothing would make the sum too small.
	EXPECT_EQ(Placeholders + Defined.size(), Symbols.size());
	// The look-ups are global, so the list is left with just the interaction look-up for the tests
	// that follow.
	appResetNativeSymbolLookups();
	appInstallNativeSymbolLookup(&appFindInteractionNativeSymbol);
}

TEST_F(GameEngineTest, APlayedDemoCountsEveryFrameTheDeviceDrewInAWindowOrHeadless)
{
	Start("TestMap");
	auto* V = static_cast<UFrameShowingViewport*>(UObject::ConstructObject(UFrameShowingViewport::StaticClass(), Client));
	V->SizeX = 640;
	V->SizeY = 480;
	UInput* In = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
	// The reader is what marks this input as playing a demo; nothing is read from it here.
	In->DemoReader = new FDemoReader;
	V->Input = In;
	const UBOOL SavedRunning = GMainLoopRunning;
	GMainLoopRunning = 1;
	// The count follows the device and not the screen: three draws give 3 with a device whether
	// Shows is 1 or 0, and 0 without one.
	const struct { const char* What; UBOOL Shows; UBOOL HasDevice; INT Counted; } Cases[] = {
		{"in a window", 1, 1, 3},
		{"headless: the device draws offscreen", 0, 1, 3},
		{"a frame that could not begin is not drawn", 1, 0, 0},
		{"nor headless", 0, 0, 0},
	};
	for (const auto& C : Cases)
	{
		In->PlaybackFrames = 0;
		In->FrameDrawn = 0;
		V->Shows = C.Shows;
		V->RenderDevice = C.HasDevice ? Device : nullptr;
		for (int i = 0; i < 3; ++i) Engine->Draw(V, 1, nullptr, nullptr);
		EXPECT_EQ(In->PlaybackFrames, C.Counted) << C.What;
		EXPECT_EQ(In->FrameDrawn, C.Counted > 0) << C.What;
	}
	GMainLoopRunning = SavedRunning;
	// The device belongs to the fixture and is only lent to this viewport, so it is unhooked
	// before the viewport goes. The input is detached in the same way, and its reader is deleted
	// first because this test allocated it.
	V->RenderDevice = nullptr;
	delete In->DemoReader;
	In->DemoReader = nullptr;
	V->Input = nullptr;
	delete In;
	delete V;
}

TEST_F(GameEngineTest, CoopAndPlayersDecideWhetherSavesAndLoadsRun)
{
	Start("TestMap");
	ASSERT_NE(Controller(), nullptr);
	// In coop a command needs COOPFRIENDLY=1 even though the players allow it; outside coop the
	// players' answer decides. Exec returns true in each row, so Taken is read from the pending
	// flags.
	const struct { UBOOL Coop; UBOOL Allow; const char* Cmd; UBOOL Taken; } Cases[] = {
		{1, 1, "SAVEGAME FILENAME=a", 0},
		{1, 1, "SAVEGAME COOPFRIENDLY=1 FILENAME=a", 1},
		{1, 1, "LOADGAME FILENAME=a", 0},
		{1, 1, "LOADGAME COOPFRIENDLY=1 FILENAME=a", 1},
		{0, 0, "SAVEGAME FILENAME=a", 0},
		{0, 0, "LOADGAME FILENAME=a", 0},
		{0, 1, "SAVEGAME FILENAME=a", 1},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Cmd);
		Engine->CoopSession = C.Coop;
		Controller()->AllowSave = Controller()->AllowLoad = C.Allow;
		Engine->PendingSave = Engine->PendingLoad = 0;
		EXPECT_TRUE(Engine->Exec(enginetest::Wide(C.Cmd).c_str(), *GNull));
		EXPECT_EQ(Engine->PendingSave || Engine->PendingLoad, C.Taken);
	}
}

TEST_F(GameEngineTest, TravelIsTakenBeforeASaveOfTheSameFrame)
{
	Start("TestMap");
	ASSERT_NE(Controller(), nullptr);
	UEngineTestController* Player = Controller();
	// The save is asked for first on purpose: the order of travel and save comes from the tick,
	// not from the order of the commands.
	Engine->Exec(TEXT("SAVEGAME FILENAME=slot"), *GNull);
	Engine->Exec(TEXT("TRAVEL MAPNAME=Lvl_B ITEMS=1"), *GNull);
	// Start has already browsed to its own map, so only the growth of the list is compared.
	const size_t BrowsedBefore = Engine->Browsed.size();
	Engine->Tick(0.02f);
	// The travel is taken and the tick ends: the save waits.
	ASSERT_EQ(Engine->Browsed.size(), BrowsedBefore + 1);
	EXPECT_EQ(Engine->Browsed.back(), "Lvl_B");
	// ITEMS=1 arrives here as TRAVELDATA=TRUE, and the trailing space is part of the text.
	EXPECT_EQ(Narrow(Engine->TravelInfo), "MAPNAME=Lvl_B TRAVELDATA=TRUE ");
	EXPECT_TRUE(First()->TravelURL.IsEmpty());
	EXPECT_EQ(GFrameCounter, 1u);
	EXPECT_TRUE(Engine->Saved.empty());
	// Browse fails for Lvl_B, so TestMap stays the level and the waiting save can run against it
	// in the next tick.
	EXPECT_EQ(Engine->PendingSave, 1u);
	Engine->Tick(0.02f);
	ASSERT_EQ(Engine->Saved.size(), 1u);
	EXPECT_EQ(Engine->Saved[0], "..\\Save\\slot.sav");
	EXPECT_EQ(Engine->PendingSave, 0u);
	EXPECT_EQ(GFrameCounter, 2u);
	ASSERT_EQ(Player->MenuEvents.size(), 1u);
	EXPECT_EQ(Player->MenuEvents[0], MENUEVENT_SaveDone);
	// One save sets the marker twice, and the only menu event is the one that reports the save as
	// done.
	EXPECT_EQ(Player->MarkerSets, 2);
	EXPECT_FALSE(Player->SaveFailed);
}

TEST_F(GameEngineTest, ATravelWithASaveLoadsItOverTheMapItArrivesOn)
{
	coretest::ScopedXdgHome Home;
	Start("TestMap");
	ASSERT_NE(Controller(), nullptr);
	FSaveGameManager Manager(Engine);
	const FString File = Manager.SaveFile(TEXT("Ann"), TEXT("Kept"));
	// The load is dropped when its file does not exist, so both the profile's folder and a file
	// are put on disk; the content does not matter because LoadGame only records the name.
	ASSERT_TRUE(GFileManager->MakeDirectory(*Manager.SaveFolder(TEXT("Ann")), 1));
	ASSERT_TRUE(appSaveStringToFile(FString(TEXT("save")), *File, GFileManager));
	const std::string Quoted = "SAVEGAME=\"" + Narrow(File) + "\"";
	// A refused map loads nothing; the map the travel arrives on takes the save at the end of the next frame.
	EXPECT_TRUE(Engine->Exec(enginetest::Wide("TRAVEL MAPNAME=Lvl_Refused " + Quoted).c_str(), *GNull));
	Engine->Tick(0.02f);
	EXPECT_EQ(Engine->PendingLoad, 0u);
	EXPECT_FALSE(GIsTravelLoad);
	EXPECT_TRUE(Engine->Exec(enginetest::Wide("TRAVEL MAPNAME=TestMap " + Quoted).c_str(), *GNull));
	Engine->Tick(0.02f);
	EXPECT_EQ(Engine->Browsed.back(), "TestMap");
	EXPECT_TRUE(Engine->Loaded.empty()) << "the map first";
	EXPECT_TRUE(GIsTravelLoad) << "a save is being loaded by travel until it is";
	// The travel took up the first tick; the second runs the load and clears the flag, and a third
	// must not repeat it.
	Engine->Tick(0.02f);
	ASSERT_EQ(Engine->Loaded.size(), 1u);
	EXPECT_EQ(Engine->Loaded[0], Narrow(File));
	EXPECT_FALSE(GIsTravelLoad);
	Engine->Tick(0.02f);
	EXPECT_EQ(Engine->Loaded.size(), 1u) << "once";
}

TEST_F(GameEngineTest, APendingLoadOfAMissingFileIsDroppedWithoutAnEvent)
{
	Start("TestMap");
	ASSERT_NE(Controller(), nullptr);
	// The command only sets the request without asking whether the file exists; that is found out
	// in the tick.
	Engine->Exec(TEXT("LOADGAME FILENAME=nothere"), *GNull);
	Engine->Tick(0.02f);
	EXPECT_EQ(Engine->PendingLoad, 0u);
	EXPECT_TRUE(Engine->Loaded.empty());
	EXPECT_TRUE(Controller()->MenuEvents.empty());
}

TEST_F(GameEngineTest, SlowFrameFlagsFollowTheFrameTime)
{
	Start("TestMap");
	// The slow flag begins somewhere between 0.042 and 0.045 seconds, the very slow one between
	// 0.05 and 0.06, and a very slow frame carries both. The last row, a fast frame after a very
	// slow one, shows that the flags are cleared again.
	const struct { FLOAT Delta; UBOOL Slow, VerySlow; } Cases[] = {
		{0.02f, 0, 0}, {0.042f, 0, 0}, {0.045f, 1, 0}, {0.05f, 1, 0}, {0.06f, 1, 1}, {0.01f, 0, 0},
	};
	for (const auto& C : Cases)
	{
		Engine->Tick(C.Delta);
		const DWORD Flags = Engine->Level.Info.StateFlags;
		EXPECT_EQ((Flags & LEVEL_SlowFrame) != 0, C.Slow != 0) << C.Delta;
		EXPECT_EQ((Flags & LEVEL_VerySlowFrame) != 0, C.VerySlow != 0) << C.Delta;
		// The level receives the frame time unchanged, however slow the frame was.
		EXPECT_EQ(Engine->Level.Ticks.back(), C.Delta);
	}
}

TEST_F(GameEngineTest, PauseInOnePlayerPlayRaisesTheEventOncePerChange)
{
	Start("TestMap");
	ASSERT_NE(Controller(), nullptr);
	UEngineTestRecordingAudio* Audio = static_cast<UEngineTestRecordingAudio*>(
		UObject::ConstructObject(UEngineTestRecordingAudio::StaticClass(), GTransientPackage));
	Engine->Audio = Audio;
	EXPECT_EQ(Engine->SetPaused(1), 0u);
	// A second request for the state already reached must do nothing, so one event is expected
	// after two calls.
	Engine->SetPaused(1);
	ASSERT_EQ(Controller()->PauseEvents.size(), 1u);
	EXPECT_TRUE(Engine->GameFlags & GAMEFLAG_Paused);
	Engine->SetPaused(0);
	ASSERT_EQ(Controller()->PauseEvents.size(), 2u);
	EXPECT_EQ(Controller()->PauseEvents[1], 0u);
	ASSERT_EQ(Audio->Calls.size(), 2u);
	EXPECT_EQ(Audio->Calls[0], "PauseSound");
	EXPECT_EQ(Audio->Calls[1], "ResumeSound");
	// When the pause event answered true, resuming raises no second event.
	Controller()->PauseAnswer = 1;
	Engine->SetPaused(1);
	Engine->SetPaused(0);
	// Two events came from the first round; this one adds only the pause, since its resume is
	// silent. Both flags must still be cleared by that resume.
	EXPECT_EQ(Controller()->PauseEvents.size(), 3u);
	EXPECT_FALSE(Engine->GameFlags & (GAMEFLAG_Paused | GAMEFLAG_PauseEventResult));
}

TEST_F(GameEngineTest, PauseInCoopIsPostedToTheLockStepLayer)
{
	FRecordingBridge Bridge;
	appSetNetworkBridge(&Bridge);
	Start("TestMap");
	ASSERT_NE(Controller(), nullptr);
	Engine->CoopSession = 1;
	Engine->SetPaused(1);
	Engine->SetPaused(0);
	// Only the pause is posted, although a resume was asked for too, and the player gets no event
	// directly.
	ASSERT_EQ(Bridge.PauseEvents.size(), 1u);
	EXPECT_EQ(Bridge.PauseEvents[0], 1);
	EXPECT_TRUE(Controller()->PauseEvents.empty());
	// The lock-step layer's pause reaches the players on the next tick.
	Engine->SetGroupFlag(1);
	Engine->Tick(0.02f);
	EXPECT_TRUE(Controller()->Paused);
}

TEST_F(GameEngineTest, TheVoiceChatOfASessionRunsOnlyWhenThePlayersOptionsWantIt)
{
	// Keeps the order of the calls. Init and Start answer 0, after which the session goes on to
	// the next step.
	struct FRecordingVoice : FEngineVoiceChat
	{
		std::vector<std::string> Calls;
		INT Init(UEngine*) override
		{
			Calls.push_back("init");
			return 0;
		}
		INT Start(UBOOL, INT) override
		{
			Calls.push_back("start");
			return 0;
		}
		void Stop() override { Calls.push_back("stop"); }
		void SetVolume(FLOAT Enabled, FLOAT Volume) override
		{
			Calls.push_back("volume");
			Volumes.push_back({Enabled, Volume});
		}
		std::vector<std::pair<FLOAT, FLOAT>> Volumes;
	} Voice;
	appSetVoiceChat(&Voice);
	UObject* Saved = GGameOptions;
	auto* Options = static_cast<UEPCGameOptions*>(UObject::ConstructObject(UEPCGameOptions::StaticClass(), GTransientPackage));
	GGameOptions = Options;
	// With the option off the list must stay empty, which also means that a voice that was not
	// started is not stopped.
	for (const bool On : {false, true})
	{
		Voice.Calls.clear();
		Voice.Volumes.clear();
		Options->UseVoiceChat = On;
		// The voice plays at the player's voice sensitivity; the picture options beside it are no volume.
		Options->VoiceSensibility = 42;
		// The three options have different values, so reading the wrong one shows: the sensitivity
		// of 42 becomes a volume of 0.42, where the contrast would give 0.77 and the brightness
		// 0.9.
		Options->Contrast = 77;
		Options->Brightness = 90;
		Engine->InitMultiplayerSession();
		Engine->EndMultiplayerSession(0);
		EXPECT_EQ(Voice.Calls, On ? std::vector<std::string>({"init", "start", "volume", "stop"}) : std::vector<std::string>()) << On;
		if (On)
		{
			ASSERT_EQ(Voice.Volumes.size(), 1u);
			EXPECT_FLOAT_EQ(Voice.Volumes[0].first, 1.0f);
			EXPECT_FLOAT_EQ(Voice.Volumes[0].second, 0.42f);
		}
	}
	// The global is restored before the options are deleted, so it never points at a freed object;
	// the voice, a local, is taken out before it goes out of scope.
	GGameOptions = Saved;
	delete Options;
	appSetVoiceChat(nullptr);
}

TEST_F(GameEngineTest, TheCaptureCommandRecordsTheFirstViewportBesideTheProgramOnly)
{
	Start("TestMap");
	ASSERT_NE(First(), nullptr);
	First()->SizeX = 8;
	First()->SizeY = 4;
	// Recordings go to the default directory, which is set to the test's own folder so that they
	// can be read back and counted there.
	ASSERT_TRUE(Env.Files.SetDefaultDirectory(enginetest::Wide(Env.Dir.Path).c_str()));
	// A null File means refusal. The step is one second divided by the rate, 1/30 when none is
	// given. Rates of 25 and 240 pass, 0 and 241 do not. The extension is added only when absent,
	// without regard to case: "run" becomes run.avi while Clip.AVI keeps its spelling.
	const struct { const char* Cmd; const char* File; FLOAT Step; } Cases[] = {
		{"CAPTUREAVI", "Capture.avi", 1.f / 30},
		{"captureavi FILENAME=run RATE=25", "run.avi", 1.f / 25},
		{"CAPTUREAVI FILENAME=Clip.AVI RATE=240", "Clip.AVI", 1.f / 240},
		{"CAPTUREAVI FILENAME=..\\..\\System\\Glasshollow3.ini", nullptr, 0.f},
		{"CAPTUREAVI FILENAME=sub/run", nullptr, 0.f},
		{"CAPTUREAVI FILENAME=C:run", nullptr, 0.f},
		{"CAPTUREAVI FILENAME=.hidden", nullptr, 0.f},
		{"CAPTUREAVI RATE=0", nullptr, 0.f},
		{"CAPTUREAVI RATE=241", nullptr, 0.f},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Cmd);
		EXPECT_EQ(Engine->ExecFlowCommand(enginetest::Wide(C.Cmd).c_str()) != 0, C.File != nullptr);
		EXPECT_EQ(Engine->IsCapturingVideo() != 0, C.File != nullptr);
		if (!C.File) continue;
		EXPECT_FLOAT_EQ(Engine->GetFixedFrameTime(), C.Step);
		Engine->CaptureVideoFrame();
		Engine->CaptureVideoFrame();
		// The capture is stopped before the file is read back, and stopping also ends the fixed
		// frame time that the recording imposed.
		EXPECT_TRUE(Engine->ExecFlowCommand(TEXT("CAPTUREAVI STOP")));
		EXPECT_FALSE(Engine->IsCapturingVideo());
		EXPECT_FALSE(Engine->HasFixedFrameTime());
		const std::string Bytes = enginetest::ReadFile(Env.Dir / C.File);
		plat::AviMovie Movie;
		std::string Error;
		ASSERT_TRUE(plat::ReadAvi(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), Movie, Error)) << Error;
		// Two calls of CaptureVideoFrame must give exactly two frames in the file.
		EXPECT_EQ(Movie.Frames.size(), 2u);
	}
	// Nothing but the recordings was written: no refused name reached the disk.
	INT Entries = 0;
	// Counts only the top folder, in both spellings of the extension, and expects one file for
	// each of the three accepted rows.
	for (const auto& Entry : std::filesystem::directory_iterator(Env.Dir.Path))
		Entries += Entry.path().extension() == ".avi" || Entry.path().extension() == ".AVI";
	EXPECT_EQ(Entries, 3);
	EXPECT_FALSE(std::filesystem::exists(Env.Dir / "sub"));
	// A capture still running when the engine goes is closed with it.
	EXPECT_TRUE(Engine->ExecFlowCommand(TEXT("CAPTUREAVI FILENAME=last")));
	Engine->Exit();
	delete Engine;
	Engine = nullptr;
	// The capture object is a global that outlives the engine, so it can still be asked after the
	// delete.
	EXPECT_FALSE(GAVICapture.IsCapturing());
}
