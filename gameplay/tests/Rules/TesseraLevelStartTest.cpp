// The level's start: players held, travel options handed over, the automatic
// first save decided a few frames in, the players let go and their first
// pattern started, all counted in engine frames.
#include "GameplayTestSupport.h"

#include "core/System/ConfigCache.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"
#include "engine/Session/GameEngine.h"
#include "game/Pawns/EPlayerController.h"

#include <string>
#include <vector>

namespace
{
	// A player who records the start's events.
	class ALevelStartTestPlayer : public AEPlayerController
	{
		DECLARE_CLASS(ALevelStartTestPlayer, AEPlayerController, 0, GameplayTest)
	public:
		std::vector<std::string> Options;
		INT InitialPatterns = 0;
		void DeliverEvent(FName Event, void* Parms) override
		{
			// The options arrive as an FString. They are copied at once, because the caller's
			// string need not outlive the event.
			if (Event == FName(TEXT("HandleTravelOptions")) && Parms) Options.push_back(coretest::Narrow(**static_cast<FString*>(Parms)));
			if (Event == FName(TEXT("StartInitialPattern"))) ++InitialPatterns;
		}
		// Tests the bit of the level start alone, so a lock set for another reason does not count.
		UBOOL Locked() const { return (ControlLockFlags & PCL_LevelStart) != 0; }
	};
}
IMPLEMENT_CLASS(ALevelStartTestPlayer)

class TesseraLevelStart : public gameplaytest::GameplayRoomTest
{
protected:
	// The start reads program-wide state: the engine, the configuration, the frame counter, the
	// save delay and the map list. Each is saved before it is replaced, so that later tests find
	// it unchanged.
	void SetUp() override
	{
		gameplaytest::GameplayRoomTest::SetUp();
		Engine = static_cast<UGameplayCommandEngine*>(UObject::ConstructObject(UGameplayCommandEngine::StaticClass(), GTransientPackage));
		SavedEngine = GTheEngine;
		GTheEngine = Engine;
		Config.SystemIni = TEXT("LevelStartTest.ini");
		SavedConfig = GConfig;
		GConfig = &Config;
		SavedFrame = GFrameCounter;
		SavedDelay = GInitialSaveDelay;
		// A delay of 2 from frame 100 on gives the small frame numbers traced in the tests.
		GInitialSaveDelay = 2;
		GFrameCounter = 100;
		Map = new FStartMap();
		Map->MapName = TEXT("Start.gh3");
		appStartMapList().Maps.AddItem(Map);
		SavedCurrent = appStartMapList().CurrentMap;
		// The new map was appended last, so Num() - 1 is its index and the level finds its
		// MasterMap setting there.
		appStartMapList().CurrentMap = appStartMapList().Maps.Num() - 1;
	}
	void TearDown() override
	{
		// The map leaves the list before it is deleted, and GTheEngine is put back before the
		// engine is deleted, so no global is left pointing at freed memory.
		appStartMapList().Maps.RemoveItem(Map);
		appStartMapList().CurrentMap = SavedCurrent;
		delete Map;
		GConfig = SavedConfig;
		GIsTravelLoad = 0;
		GTheEngine = SavedEngine;
		GFrameCounter = SavedFrame;
		GInitialSaveDelay = SavedDelay;
		delete Engine;
		gameplaytest::GameplayRoomTest::TearDown();
	}
	ALevelStartTestPlayer* StartPlayer()
	{
		return static_cast<ALevelStartTestPlayer*>(Place(ALevelStartTestPlayer::StaticClass(), FVector(0, 0, 0)));
	}
	// One engine frame of the level.
	void Frame()
	{
		// The tick sees the counter before it is raised: with GFrameCounter at 100, Frame() plays
		// frame 100 and leaves 101.
		Patterns->Tick(1.f / 30.f, 0);
		++GFrameCounter;
	}

	UGameplayCommandEngine* Engine = nullptr;
	FConfigCacheIni Config;
	FConfigCache* SavedConfig = nullptr;
	UEngine* SavedEngine = nullptr;
	QWORD SavedFrame = 0, SavedDelay = 0;
	FStartMap* Map = nullptr;
	INT SavedCurrent = 0;
};

TEST_F(TesseraLevelStart, PlayersAreHeldUntilTwentyFramesAfterTheSaveDecisionAndThenStartTheirPattern)
{
	ALevelStartTestPlayer* A = StartPlayer();
	ALevelStartTestPlayer* B = StartPlayer();
	Frame(); // frame 100: the start
	EXPECT_TRUE(A->Locked());
	EXPECT_TRUE(B->Locked());
	EXPECT_EQ(Patterns->StartFlags & LSF_Started, static_cast<DWORD>(LSF_Started));
	Frame(); // 101
	Frame(); // 102: 100 + 2 is not below 102
	EXPECT_EQ(Patterns->StartFlags & LSF_SaveDecided, 0u);
	// The comparison is strict: 100 + 2 is below 103, so the decision falls here.
	Frame(); // 103: decided
	EXPECT_NE(Patterns->StartFlags & LSF_SaveDecided, 0u);
	EXPECT_TRUE(A->Locked());
	// The players are let go one frame after the decision, not in the same tick.
	Frame(); // 104: let go
	EXPECT_FALSE(A->Locked());
	EXPECT_FALSE(B->Locked());
	while (GFrameCounter <= 123) Frame();
	EXPECT_EQ(A->InitialPatterns, 0);
	// The same strict comparison from the decision on: 103 + 20 = 123 is below 124, so 124 is the
	// first frame that starts the pattern.
	Frame(); // 124
	EXPECT_EQ(A->InitialPatterns, 1);
	EXPECT_EQ(B->InitialPatterns, 1);
	for (INT i = 0; i < 5; ++i) Frame();
	EXPECT_EQ(A->InitialPatterns, 1) << "raised once";
	EXPECT_EQ(A->Options.size(), 1u);
}

TEST_F(TesseraLevelStart, TheAutomaticSaveIsSentOnlyOnAMasterMapWithTheSettingAndNoSaveBeingLoaded)
{
	struct FCase { const char* What; UBOOL bSetting; UBOOL bMaster; UBOOL bLoading; UBOOL bMenu; UBOOL bSaved; };
	// The first row allows the save, and each other row changes one condition, so every condition
	// is shown to stop it alone.
	const FCase Cases[] = {
		{"all allowed", 1, 1, 0, 0, 1},
		{"setting off", 0, 1, 0, 0, 0},
		{"not a master map", 1, 0, 0, 0, 0},
		{"a save being loaded", 1, 1, 1, 0, 0},
		{"a menu level", 1, 1, 0, 1, 0},
	};
	for (const FCase& C : Cases)
	{
		Engine->Commands.clear();
		Engine->bMenuLevel = C.bMenu;
		Map->MasterMap = C.bMaster;
		GConfig->SetBool(TEXT("Init"), TEXT("InitialSave"), C.bSetting);
		// Clearing the flags makes the same level information run its start again. Players of
		// earlier rows stay in the room, but each row looks only at its new player, whose counters
		// begin at zero.
		Patterns->StartFlags = 0;
		ALevelStartTestPlayer* P = StartPlayer();
		GFrameCounter = 100;
		GIsTravelLoad = C.bLoading;
		Frame();
		// The first frame clears the load flag, long before the save is decided. That a row with a
		// load still sends no save means the start has to remember it.
		EXPECT_FALSE(GIsTravelLoad) << C.What;
		while (!(Patterns->StartFlags & LSF_StartSequenceDone) && GFrameCounter < 200) Frame();
		EXPECT_EQ(Engine->Commands.size(), C.bSaved ? 1u : 0u) << C.What;
		// The emptiness is tested again because a failed EXPECT does not end the test.
		if (C.bSaved && !Engine->Commands.empty()) { EXPECT_EQ(Engine->Commands[0], "SAVEGAME FILENAME=AUTO"); }
		// The start sequence runs to its end whether or not a save was sent.
		EXPECT_EQ(P->InitialPatterns, 1) << C.What;
		EXPECT_FALSE(P->Locked()) << C.What;
		GIsTravelLoad = 0;
	}
}

TEST_F(TesseraLevelStart, TheOptionsCarryTheTravelDataAndTheQuotedSaveBeingLoaded)
{
	struct FCase { const char* What; const char16_t* Travel; UBOOL bLoading; const char16_t* Save; const char* Options; };
	// Any travel text gives the same fixed option; its content is not passed on, as "X" shows. The
	// save option begins with its own space, which stays when it stands alone. A name with a quote
	// drops the whole save option.
	const FCase Cases[] = {
		{"nothing", u"", 0, u"", ""},
		{"travel data", u"MAPNAME=B ", 0, u"", "TRAVELDATA=TRUE"},
		{"a save", u"", 1, u"..\\Save\\a.sav", " SAVEGAME=\"..\\Save\\a.sav\""},
		{"both", u"X", 1, u"s", "TRAVELDATA=TRUE SAVEGAME=\"s\""},
		// A quote would end the name early and pass what follows as options.
		{"a quote in the name", u"", 1, u"a\" MAPNAME=Evil", ""},
	};
	for (const FCase& C : Cases)
	{
		Patterns->StartFlags = 0;
		ALevelStartTestPlayer* P = StartPlayer();
		// The cast relies on TCHAR being as wide as char16_t.
		Engine->TravelInfo = reinterpret_cast<const TCHAR*>(C.Travel);
		Engine->PendingSaveFile = reinterpret_cast<const TCHAR*>(C.Save);
		GIsTravelLoad = C.bLoading;
		Frame();
		ASSERT_EQ(P->Options.size(), 1u) << C.What;
		EXPECT_EQ(P->Options[0], C.Options) << C.What;
		EXPECT_FALSE(GIsTravelLoad) << C.What;
		// The travel data is used up when it is handed over, so a later start does not pass it on
		// again.
		EXPECT_EQ(Engine->TravelInfo.Len(), 0) << C.What;
		Level->Actors.RemoveItem(P);
	}
}

TEST_F(TesseraLevelStart, ANetworkSessionWaitsTwentyFramesBeforeTheSaveAndKeepsThatDelay)
{
	Engine->CoopSession = 1;
	Engine->NetworkSession = 1;
	StartPlayer();
	Frame(); // 100
	while (GFrameCounter <= 120) Frame();
	EXPECT_EQ(Patterns->StartFlags & LSF_SaveDecided, 0u);
	Frame(); // 121: 100 + 20 < 121
	EXPECT_NE(Patterns->StartFlags & LSF_SaveDecided, 0u);
	// The network session raised the global delay itself from 2 to 20, which is why the next level
	// is affected.
	EXPECT_EQ(GInitialSaveDelay, 20u);
	// A later level alone keeps the longer delay.
	Engine->CoopSession = 0;
	Patterns->StartFlags = 0;
	GFrameCounter = 300;
	Frame();
	while (GFrameCounter <= 303) Frame();
	// With the old delay of 2 the decision would have fallen in frame 303, since 300 + 2 is below
	// 303. Frame 303 has been played here and nothing is decided.
	EXPECT_EQ(Patterns->StartFlags & LSF_SaveDecided, 0u);
}
