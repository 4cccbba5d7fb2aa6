// What a save and a load show while they run: the first viewport's save or
// load message (a refused message draws nothing), or, while the game flow
// loads a saved game, the map's load screen on every viewport; and after a
// load the menus of the players' viewports started again.
#include "engine/Session/GameEngine.h"
#include "engine/Session/LoadedLevel.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Game/GameFlow.h"
#include "engine/Level/PlayerController.h"
#include "TestMapFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace maptest;

// One viewport's menus, noting every call with the viewport's number into a log shared with the screen.
class UScreenRecordingMenus : public UObject, public FEngineMenuInteraction
{
	DECLARE_CLASS(UScreenRecordingMenus, UObject, 0, EngineTest)
	std::vector<std::string>* Log = nullptr;
	INT Number = 0;
	UBOOL Answer = 1;
	// When set, hiding the load message takes this viewport's menus away, as an unload of the menus would.
	UViewport* DropFrom = nullptr;

	void Note(const std::string& Call) { Log->push_back(std::to_string(Number) + " " + Call); }
	void ForwardToAllMenus(INT Event, INT, INT) override { Note("forward " + std::to_string(Event)); }
	void SetLoadingState(INT Index) override { Note("state " + std::to_string(Index)); }
	void ShowLoadingScreen(UBOOL On, const TCHAR* MapText, INT Variant) override
	{
		Note("loading " + std::to_string(On) + " [" + Narrow(MapText) + "] " + std::to_string(Variant));
	}
	UBOOL ShowSaveMessage(UBOOL On, const TCHAR* Text, UBOOL NetworkCoop) override
	{
		Note("save " + std::to_string(On) + " [" + Narrow(Text) + "] " + std::to_string(NetworkCoop));
		return Answer;
	}
	UBOOL ShowLoadMessage(UBOOL On, const TCHAR* Text) override
	{
		Note("load " + std::to_string(On) + " [" + Narrow(Text) + "]");
		if (!On && DropFrom) DropFrom->MenuInteraction = nullptr;
		return Answer;
	}
	UBOOL InitMenusManagers() override { Note("init"); return 1; }
	UBOOL StartMenusManagers() override { Note("start"); return 1; }
	DWORD GetInteractionFlags() override { return 0; }
	void SetInteractionFlags(DWORD) override {}
	void SetMenuPage(INT) override {}
	UBOOL CreateMenusManagers(UEngine*) override { return 1; }
	void DestroyMenusManagers() override {}
};
IMPLEMENT_CLASS(UScreenRecordingMenus)

// The interaction master draws the load screen's menus: each drawn load screen is a "draw" in the log.
class UScreenRecordingMaster : public UObject, public FEngineInteractionMaster
{
	DECLARE_CLASS(UScreenRecordingMaster, UObject, 0, EngineTest)
	std::vector<std::string>* Log = nullptr;
	UBOOL Key(UViewport*, INT) override { return 0; }
	UBOOL InputEvent(UViewport*, INT, INT, FLOAT) override { return 0; }
	void PostRender(UViewport*) override { Log->push_back("draw"); }
	UObject* AddInteraction(const TCHAR*, UViewport*) override { return nullptr; }
	void RemoveInteraction(UObject*) override {}
};
IMPLEMENT_CLASS(UScreenRecordingMaster)

namespace
{
	// A game flow that is (or is not) loading a saved game, installed as the program's for its lifetime.
	struct FScreenTestFlow : FGameFlow
	{
		explicit FScreenTestFlow(UBOOL LoadScreenMode) : Saved(GEngineGameFlow)
		{
			LoadingSave = LoadScreenMode;
			GEngineGameFlow = this;
		}
		~FScreenTestFlow() override { GEngineGameFlow = Saved; }
		FGameFlowBase* Saved;
	};

	// The session flags of a case: alone, co-operative on one machine, or over the network.
	enum ECoop { Alone, OneMachine, Networked };
	void SetCoop(UGameEngine* Engine, ECoop Coop)
	{
		Engine->CoopSession = Coop != Alone;
		Engine->NetworkSession = Coop == Networked;
	}

	// A save or a load under one game flow, session and message answer, with what it shows and SplitLoadFlag after it.
	struct FCoverCase
	{
		const char* What;
		UBOOL LoadScreenMode;
		UBOOL Answer;
		ECoop Coop;
		std::vector<std::string> Calls;
		UBOOL SplitLoadAfter;
	};

	// Two viewports with room for two players each, both with recording menus.
	class SaveLoadScreensTest : public LoadMapRoundTrip
	{
	protected:
		void SetUp() override
		{
			LoadMapRoundTrip::SetUp();
			Loaded = LoadNewMap(TEXT("ScreenMap"));
			ASSERT_NE(nullptr, Loaded);
			Level = Loaded->GetLevel();
			Level->URL.Map = TEXT("Harbour.gh3");
			Save = Wide(Env.Dir / "Screens.sav");
			Screen = std::make_unique<FTestViewportClient>(Engine, 2, 2);
			Master = static_cast<UScreenRecordingMaster*>(UObject::ConstructObject(UScreenRecordingMaster::StaticClass(), GTransientPackage));
			Master->Log = &Log;
			Screen->Client->InteractionMaster = Master;
			for (INT v = 0; v < 2; ++v)
			{
				Menus[v] = static_cast<UScreenRecordingMenus*>(UObject::ConstructObject(UScreenRecordingMenus::StaticClass(), GTransientPackage));
				Menus[v]->Log = &Log;
				Menus[v]->Number = v;
				ViewportAt(v)->MenuInteraction = Menus[v];
			}
			Engine->LoadingScreenIndex = 4;
		}
		void TearDown() override
		{
			if (Screen) Screen->Client->InteractionMaster = nullptr;
			Screen.reset();
			for (UScreenRecordingMenus* M : Menus) delete M;
			delete Master;
			LoadMapRoundTrip::TearDown();
		}
		UViewport* ViewportAt(INT Index) { return Screen->Client->Viewports(Index); }
		// A player controller of the level played on the viewport, in the next place of the player list.
		APlayerController* AddPlayer(INT ViewportIndex)
		{
			APlayerController* PC = Cast<APlayerController>(Level->SpawnActor(APlayerController::StaticClass(), FName(NAME_None), FVector(0, 0, 0), FRotator(0, 0, 0)));
			if (!PC) return nullptr;
			UViewport* Viewport = ViewportAt(ViewportIndex);
			PC->Player = Viewport;
			Viewport->Actor = PC;
			Viewport->LocalPlayers->SetController(0, PC);
			return PC;
		}
		// The level's player controllers go; the viewports keep no player.
		void RemovePlayers()
		{
			while (AActor* PC = Cast<AActor>(Loaded->GetPlayerController(0))) Level->DestroyActor(PC);
			for (INT v = 0; v < 2; ++v) ViewportAt(v)->Actor = nullptr;
		}
		const TCHAR* SaveName() const { return reinterpret_cast<const TCHAR*>(Save.c_str()); }
		// The log's entries that contain Word.
		std::vector<std::string> Only(const char* Word) const
		{
			std::vector<std::string> Got;
			for (const std::string& Entry : Log)
				if (Entry.find(Word) != std::string::npos) Got.push_back(Entry);
			return Got;
		}
		// Each case saves (or loads) the game once; every one of them succeeds.
		void CheckCovers(UBOOL Load, const std::vector<FCoverCase>& Cases)
		{
			for (const FCoverCase& C : Cases)
			{
				FScreenTestFlow Flow(C.LoadScreenMode);
				SetCoop(Engine, C.Coop);
				Engine->SplitLoadFlag = 1;
				Menus[0]->Answer = Menus[1]->Answer = C.Answer;
				Log.clear();
				EXPECT_TRUE(Load ? Engine->LoadGame(SaveName()) : Engine->SaveGame(SaveName())) << C.What;
				EXPECT_EQ(C.Calls, Log) << C.What;
				EXPECT_EQ(C.SplitLoadAfter, Engine->SplitLoadFlag) << C.What;
			}
			SetCoop(Engine, Alone);
		}
		FLoadedLevel* Loaded = nullptr;
		ULevel* Level = nullptr;
		std::u16string Save;
		std::unique_ptr<FTestViewportClient> Screen;
		UScreenRecordingMaster* Master = nullptr;
		UScreenRecordingMenus* Menus[2] = {};
		std::vector<std::string> Log;
	};

}

TEST_F(SaveLoadScreensTest, TheLoadScreenShowsAMessageOrTheMapsScreenAndARefusedMessageDrawsNothing)
{
	using V = std::vector<std::string>;
	struct FCase
	{
		const char* What;
		UBOOL LoadScreenMode, On;
		INT Variant;
		UBOOL Answer;
		ECoop Coop;
		UBOOL Result;
		V Calls;
		UBOOL SplitLoadAfter, PresentPendingAfter;
	};
	const FCase Cases[] = {
		{"a save message shown", 0, 1, LOADSCREEN_Save, 1, Alone, 1, V{"0 save 1 [Saving] 0", "draw"}, 1, 0},
		{"a save message over the network", 0, 1, LOADSCREEN_Save, 1, Networked, 1, V{"0 save 1 [Saving] 1", "draw"}, 1, 0},
		{"a save message on one machine", 0, 1, LOADSCREEN_Save, 1, OneMachine, 1, V{"0 save 1 [Saving] 0", "draw"}, 0, 0},
		{"a save message refused", 0, 1, LOADSCREEN_Save, 0, OneMachine, 0, V{"0 save 1 [Saving] 0"}, 1, 1},
		{"a load message shown", 0, 1, LOADSCREEN_Load, 1, OneMachine, 1, V{"0 load 1 [Saving]", "draw"}, 0, 0},
		{"a load message refused", 0, 1, LOADSCREEN_Load, 0, Alone, 0, V{"0 load 1 [Saving]"}, 1, 1},
		{"a load message hidden", 0, 0, LOADSCREEN_Load, 1, OneMachine, 1, V{"0 load 0 [Saving]"}, 1, 1},
		{"a hiding refused", 0, 0, LOADSCREEN_Save, 0, Alone, 0, V{"0 save 0 [Saving] 0"}, 1, 1},
		{"the map's screen on every viewport", 1, 1, LOADSCREEN_Load, 0, OneMachine, 1,
			V{"0 loading 1 [Harbour.gh3] 0", "1 loading 1 [Harbour.gh3] 0", "draw"}, 1, 0},
		{"the map's screen hidden", 1, 0, LOADSCREEN_Save, 0, Alone, 1, V{"0 loading 0 [Harbour.gh3] 0", "1 loading 0 [Harbour.gh3] 0"}, 1, 0},
	};
	for (const FCase& C : Cases)
	{
		FScreenTestFlow Flow(C.LoadScreenMode);
		SetCoop(Engine, C.Coop);
		Engine->SplitLoadFlag = 1;
		Engine->GameFlags |= GAMEFLAG_PresentPending;
		Menus[0]->Answer = Menus[1]->Answer = C.Answer;
		Log.clear();
		EXPECT_EQ(C.Result, Engine->ShowLoadScreen(C.On, TEXT("Saving"), C.Variant)) << C.What;
		EXPECT_EQ(C.Calls, Log) << C.What;
		EXPECT_EQ(C.SplitLoadAfter, Engine->SplitLoadFlag) << C.What;
		EXPECT_EQ(C.PresentPendingAfter, (Engine->GameFlags & GAMEFLAG_PresentPending) != 0) << C.What;
	}
	SetCoop(Engine, Alone);

	// Without menus on the first viewport nothing refuses: the screen is drawn.
	ViewportAt(0)->MenuInteraction = nullptr;
	Log.clear();
	EXPECT_TRUE(Engine->ShowLoadScreen(1, TEXT(""), LOADSCREEN_Load));
	EXPECT_EQ(V{"draw"}, Log);
}

TEST_F(SaveLoadScreensTest, ASaveCoversItsWriteAndUncoversItAfterwards)
{
	using V = std::vector<std::string>;
	ASSERT_NE(nullptr, AddPlayer(0));
	// A refused message only leaves the screen undrawn: the game is saved all the same.
	CheckCovers(0, {
		{"alone", 0, 1, Alone, V{"0 init", "1 init", "0 save 1 [] 0", "draw", "0 save 0 [] 0"}, 1},
		{"over the network", 0, 1, Networked, V{"0 init", "1 init", "0 save 1 [] 1", "draw", "0 save 0 [] 1"}, 1},
		{"on one machine", 0, 1, OneMachine, V{"0 init", "1 init", "0 save 1 [] 0", "draw", "0 save 0 [] 0"}, 0},
		{"the message refused", 0, 0, OneMachine, V{"0 init", "1 init", "0 save 1 [] 0", "0 save 0 [] 0"}, 1},
		{"behind the map's load screen", 1, 1, OneMachine,
			V{"0 init", "1 init", "0 loading 1 [Harbour.gh3] 0", "1 loading 1 [Harbour.gh3] 0", "draw", "0 loading 0 [Harbour.gh3] 0",
				"1 loading 0 [Harbour.gh3] 0"},
			1},
	});
}

TEST_F(SaveLoadScreensTest, ALoadCoversItselfAndStartsTheMenusAgainAfterwards)
{
	using V = std::vector<std::string>;
	ASSERT_NE(nullptr, AddPlayer(0));
	ASSERT_TRUE(Engine->SaveGame(SaveName()));
	CheckCovers(1, {
		{"alone", 0, 1, Alone, V{"0 forward 33", "1 forward 33", "0 load 1 []", "draw", "0 load 0 []", "0 start"}, 1},
		{"on one machine", 0, 1, OneMachine, V{"0 forward 33", "1 forward 33", "0 load 1 []", "draw", "0 load 0 []", "0 start"}, 0},
		{"the message refused", 0, 0, OneMachine, V{"0 forward 33", "1 forward 33", "0 load 1 []", "0 load 0 []", "0 start"}, 1},
		{"behind the map's load screen", 1, 1, OneMachine,
			V{"0 forward 33", "1 forward 33", "0 loading 1 [Harbour.gh3] 0", "1 loading 1 [Harbour.gh3] 0", "draw",
				"0 loading 0 [Harbour.gh3] 0", "1 loading 0 [Harbour.gh3] 0", "0 start", "0 state 4", "0 loading 1 [Harbour.gh3] 0", "1 state 4",
				"1 loading 1 [Harbour.gh3] 0", "draw"},
			1},
	});

	// A file that is no save is refused before anything is shown.
	const std::string Bad = Env.Dir / "NoSave.sav";
	std::ofstream(Bad, std::ios::binary) << "not a save";
	Log.clear();
	EXPECT_FALSE(Engine->LoadGame(Wide(Bad).c_str()));
	EXPECT_EQ(V{}, Log);
}

TEST_F(SaveLoadScreensTest, ALoadStartsTheFirstPlayersMenusAndTheSecondViewportsOnce)
{
	using V = std::vector<std::string>;
	struct FCase
	{
		const char* What;
		std::vector<INT> Viewports; // of the players, in list order
		V Starts;
	};
	const FCase Cases[] = {
		{"one player", {0}, V{"0 start"}},
		{"two players on the first viewport", {0, 0}, V{"0 start"}},
		{"one player on each viewport", {0, 1}, V{"0 start", "1 start"}},
		{"the second viewport's players after the first's", {0, 0, 1, 1}, V{"0 start", "1 start"}},
		{"the first player on the second viewport", {1, 0}, V{"1 start"}},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		for (INT Viewport : C.Viewports) ASSERT_NE(nullptr, AddPlayer(Viewport));
		ASSERT_EQ(static_cast<INT>(C.Viewports.size()), Loaded->NumPlayerControllers());
		ASSERT_TRUE(Engine->SaveGame(SaveName()));
		Log.clear();
		ASSERT_TRUE(Engine->LoadGame(SaveName()));
		EXPECT_EQ(C.Starts, Only("start"));
		RemovePlayers();
	}
}

TEST_F(SaveLoadScreensTest, ALoadGivesTheViewportItsMenusBack)
{
	ASSERT_NE(nullptr, AddPlayer(0));
	ASSERT_TRUE(Engine->SaveGame(SaveName()));
	// The menus go away while the load is hidden; the player's viewport gets them back and they start.
	Menus[0]->DropFrom = ViewportAt(0);
	Log.clear();
	ASSERT_TRUE(Engine->LoadGame(SaveName()));
	EXPECT_EQ(Menus[0], ViewportAt(0)->MenuInteraction);
	EXPECT_EQ(std::vector<std::string>{"0 start"}, Only("start"));
}
