// The engine object: Init in its steps, Exit and Destroy, the clock rules,
// audio gating, the cache size and the permanent event names.
#include "engine/Session/UnEngine.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Session/EngineEvents.h"
#include "engine/Session/GlobalTempObjects.h"
#include "engine/Session/Stats.h"
#include "engine/Session/URL.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/MemoryCache.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/ConfigCache.h"
#include "core/System/Clock.h"
#include "core/System/FileManagerLinux.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

using enginetest::Narrow;

// An engine with nothing of its own: what the base gives every engine.
class UEngineTestEngine : public UEngine
{
	DECLARE_BASE_CLASS(UEngineTestEngine, UEngine, 0, EngineTest)
	explicit UEngineTestEngine(EInternal X) : UEngine(X) {}
	// Clean-up runs here, while the object is still a UEngineTestEngine; from a base destructor,
	// virtual calls would no longer reach this class's overrides.
	~UEngineTestEngine() override { DestroyOnce(); }
	// Set by the clock test to stand for a running time demo, without a demo file.
	UBOOL DemoActive = 0;
	UBOOL IsTimeDemoActive() override { return DemoActive; }
};
IMPLEMENT_CLASS(UEngineTestEngine)

// An audio device whose Init answers as told.
class UEngineTestAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UEngineTestAudio, UAudioSubsystem, 0, EngineTest)
	static UBOOL InitAnswer;
	// The counters are static because Exit deletes the device before the tests look at them.
	static INT StopCalls;
	// Counts calls of Init less calls of Destroy, not constructions. Init adds one even when it
	// answers 0, so a device that fails to open and is then destroyed brings the count back to
	// where it was.
	static INT Alive;
	UBOOL Init(UViewport*) override { ++Alive; return InitAnswer; }
	void StopAllSounds() override { ++StopCalls; }
	void Destroy() override { --Alive; UAudioSubsystem::Destroy(); }
};
IMPLEMENT_CLASS(UEngineTestAudio)
UBOOL UEngineTestAudio::InitAnswer = 1;
INT UEngineTestAudio::StopCalls = 0;
INT UEngineTestAudio::Alive = 0;

namespace
{
	// Never reset between tests, so only differences between two readings mean anything.
	DWORD GManualMs = 5000;
	DWORD ManualClock() { return GManualMs; }

	// The engine reads its settings through globals, so the fixture swaps in its own ini files,
	// configuration and file manager and hands the old ones back afterwards.
	class EngineTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			// The result is dropped; the call is there so that the class exists before the ini
			// below names it as EngineTest.EngineTestAudio.
			UEngineTestAudio::StaticClass();
			enginetest::WriteFile(Dir / "System.ini",
				"[URL]\r\nProtocol=vortan\r\nMap=Entry.gh3\r\nMapExt=gh3\r\nPort=7777\r\n\r\n"
				"[Engine.Engine]\r\nAudioDevice=EngineTest.EngineTestAudio\r\n");
			enginetest::WriteFile(Dir / "User.ini", "");
			SavedFiles = GFileManager;
			SavedConfig = GConfig;
			// The file manager goes in before the cache loads the two ini files, and the cache
			// becomes GConfig only once it is loaded. The engine is constructed last, with all of
			// this in place.
			GFileManager = &Files;
			SystemIni = enginetest::Wide(Dir / "System.ini");
			UserIni = enginetest::Wide(Dir / "User.ini");
			Cache.Init(SystemIni.c_str(), UserIni.c_str(), 1);
			GConfig = &Cache;
			SavedClient = GIsClient;
			SavedLazy = GLazyLoading;
			GIsClient = 1;
			GLazyLoading = 1;
			// Starts from an empty command line, since switches such as NOSOUND decide what
			// InitAudio does.
			appStrncpy(GCmdLine, TEXT(""), CMDLINE_SIZE);
			Engine = static_cast<UEngineTestEngine*>(UObject::ConstructObject(UEngineTestEngine::StaticClass(), GTransientPackage));
			ASSERT_NE(Engine, nullptr);
		}
		void TearDown() override
		{
			// The engine goes first, while the configuration it was built with is still installed.
			// A test that deletes it earlier must set the pointer to null, or it would be deleted
			// twice.
			if (Engine) delete Engine;
			appRestoreTimeFunction();
			appStrncpy(GCmdLine, TEXT(""), CMDLINE_SIZE);
			GIsClient = SavedClient;
			GLazyLoading = SavedLazy;
			GIsEditor = 0;
			// Cache and Files are members and die with the fixture after TearDown, so the globals
			// must stop pointing at them here.
			GConfig = SavedConfig;
			GFileManager = SavedFiles;
		}

		enginetest::TempDir Dir;
		std::u16string SystemIni, UserIni;
		FFileManagerWindows Files;
		FConfigCacheIni Cache;
		FFileManager* SavedFiles = nullptr;
		FConfigCache* SavedConfig = nullptr;
		UBOOL SavedClient = 0, SavedLazy = 0;
		UEngineTestEngine* Engine = nullptr;
	};
}

TEST_F(EngineTest, ConstructionSetsTheKeyCheckAndNothingElse)
{
	EXPECT_EQ(Engine->DrawKeyCheck, 1u);
	EXPECT_EQ(Engine->CoopSession, 0u);
	EXPECT_EQ(Engine->NetworkSession, 0u);
	EXPECT_EQ(Engine->SessionRole, SESSION_None);
	EXPECT_TRUE(Engine->TravelInfo.IsEmpty());
	EXPECT_EQ(Engine->Stats, nullptr);
	// Construction alone does not claim the global; Init does. The check also relies on earlier
	// engines having cleared it when they were deleted.
	EXPECT_EQ(GTheEngine, nullptr);
}

TEST_F(EngineTest, InitMakesTheEngineTheOneEngineWithItsSharedObjects)
{
	Engine->CacheSizeMegs = 16;
	Engine->Init();
	EXPECT_EQ(GTheEngine, Engine);
	EXPECT_NE(GRootSet.FindItemIndex(Engine), INDEX_NONE);
	ASSERT_NE(Engine->CollisionPrimitive, nullptr);
	EXPECT_EQ(Narrow(Engine->CollisionPrimitive->GetClass()->GetPathName()), "Engine.Primitive");
	ASSERT_NE(Engine->Stats, nullptr);
	EXPECT_EQ(Engine->Stats->Run, 1);
	ASSERT_NE(GGlobalTempObjects, nullptr);
	ASSERT_NE(GGameOptions, nullptr);
	EXPECT_EQ(Narrow(GGameOptions->GetClass()->GetPathName()), "Engine.EPCGameOptions");
	EXPECT_EQ(Narrow(FURL::DefaultMap), "Entry.gh3");
	EXPECT_TRUE(GMemoryCache.IsInitialized());
	// The event names are interned in their order and never dropped.
	EXPECT_EQ(Narrow(*ENGINE_AIHearSound), "AIHearSound");
	EXPECT_EQ(Narrow(**appEngineEventName(0)), "AIHearSound");
	EXPECT_EQ(Narrow(**appEngineEventName(ENGINE_EVENT_COUNT - 1)), "ZoneChange");
	// The valid indices run from 0 to ENGINE_EVENT_COUNT - 1; the count itself is the first one
	// past the end and gives null.
	EXPECT_EQ(appEngineEventName(ENGINE_EVENT_COUNT), nullptr);
	// NameFindOnly looks a name up without adding it, so the match shows that Tick was already
	// interned and not created by this line.
	EXPECT_EQ(ENGINE_Tick, FName(TEXT("Tick"), NameFindOnly));

	// A second start finds the options object and makes no other.
	UObject* Options = GGameOptions;
	// Held by its own pointer, so the test can delete the first registry whatever the global names
	// after the second Init. It leaves the root set before the delete, or the set would keep a
	// dead entry.
	UGlobalTempObjects* Registry = GGlobalTempObjects;
	Engine->Init();
	EXPECT_EQ(GGameOptions, Options);
	Registry->RemoveFromRootSet();
	delete Registry;

	delete Engine;
	// TearDown deletes whatever is still here, so the pointer is cleared. The checks that follow
	// show that deleting the engine undoes what Init set up.
	Engine = nullptr;
	EXPECT_EQ(GTheEngine, nullptr);
	EXPECT_EQ(GGameOptions, nullptr);
	EXPECT_FALSE(GMemoryCache.IsInitialized());
	EXPECT_EQ(Narrow(FURL::DefaultMap), "");
	if (GGlobalTempObjects)
	{
		GGlobalTempObjects->RemoveFromRootSet();
		delete GGlobalTempObjects;
	}
}

TEST(EngineCache, CacheSizeIsClampedForClientsAndOneMegabyteOtherwise)
{
	// A client's value is held between 1 and 1024, so -5 becomes 1 and 5000 becomes 1024. Without
	// a client the setting is ignored, and even 64 gives 1.
	const struct { INT Megs; UBOOL Client; INT Expected; } Cases[] = {
		{0, 1, 1}, {-5, 1, 1}, {1, 1, 1}, {64, 1, 64}, {1024, 1, 1024}, {5000, 1, 1024}, {64, 0, 1}, {5000, 0, 1},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(appEngineCacheMegabytes(C.Megs, C.Client), C.Expected) << C.Megs << " client " << C.Client;
}

TEST_F(EngineTest, FrameRateCapAndLocalCoop)
{
	EXPECT_EQ(Engine->GetMaxFrameRate(), 0.0f);
	GIsEditor = 1;
	EXPECT_EQ(Engine->GetMaxFrameRate(), 30.0f);
	GIsEditor = 0;
	// Local co-op means a co-op session without a network session: of the four combinations only
	// {1, 0} answers 1.
	const struct { UBOOL Coop, Network, Local; } Cases[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}};
	for (const auto& C : Cases)
	{
		Engine->CoopSession = C.Coop;
		Engine->NetworkSession = C.Network;
		EXPECT_EQ(Engine->IsLocalCoop(), C.Local) << C.Coop << C.Network;
	}
}

TEST_F(EngineTest, LockStepAndTimeDemosRunOnTheMillisecondClock)
{
	appSetTimeFunction(&ManualClock);
	// The millisecond clock is expected for co-op and network together, or for a demo; either
	// session flag alone keeps the precision clock.
	const struct { UBOOL Coop, Network, Demo, Millisecond; } Cases[] = {
		{1, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(std::to_string(C.Coop) + std::to_string(C.Network) + std::to_string(C.Demo));
		Engine->CoopSession = C.Coop;
		Engine->NetworkSession = C.Network;
		Engine->DemoActive = C.Demo;
		const DOUBLE Before = Engine->GetCurrentTime();
		// The five rows take the clock from 5000 to 1255000 ms, far below where a DWORD wraps.
		// Only moments of real time pass between the two readings, so the precision clock stays
		// well under 200 seconds.
		GManualMs += 250000;
		const DOUBLE After = Engine->GetCurrentTime();
		// 250 seconds on the manual clock; the precision clock does not follow it.
		if (C.Millisecond)
			EXPECT_DOUBLE_EQ(After - Before, 250.0);
		else
			EXPECT_LT(After - Before, 200.0);
	}
}

TEST_F(EngineTest, AudioIsCreatedOnlyWhenWantedAndAllowed)
{
	// NOSOUND counts with a dash or a slash but only as a whole word, so NOSOUNDS changes nothing.
	// It also wins over AUDIORECORD, which otherwise brings sound back to a played time demo.
	const struct { UBOOL UseSound; UBOOL Client; const char* CmdLine; UBOOL InitAnswer; UBOOL Made; } Cases[] = {
		{1, 1, "", 1, 1},
		{0, 1, "", 1, 0},
		{1, 0, "", 1, 0},
		{1, 1, "-NOSOUND", 1, 0},
		{1, 1, "/nosound", 1, 0},
		{1, 1, "RECORDTIMEDEMO=demo.dem", 1, 0},
		{1, 1, "PLAYTIMEDEMO=demo.dem", 1, 0},
		// A recorded demo paces its sound by the demo's frames.
		{1, 1, "PLAYTIMEDEMO=demo.dem AUDIORECORD=steps.wav", 1, 1},
		{1, 1, "-NOSOUND PLAYTIMEDEMO=demo.dem AUDIORECORD=steps.wav", 1, 0},
		{1, 1, "NOSOUNDS", 1, 1},
		// A device that does not open is removed: the game runs silent.
		{1, 1, "", 0, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.CmdLine);
		Engine->UseSound = C.UseSound;
		GIsClient = C.Client;
		appStrncpy(GCmdLine, enginetest::Wide(C.CmdLine).c_str(), CMDLINE_SIZE);
		UEngineTestAudio::InitAnswer = C.InitAnswer;
		UEngineTestAudio::StopCalls = 0;
		// Taken anew for each row, because the static count carries over from earlier rows and
		// tests.
		const INT AliveBefore = UEngineTestAudio::Alive;
		Engine->InitAudio(nullptr);
		EXPECT_EQ(Engine->Audio != nullptr, C.Made != 0);
		// Exit stops every sound and deletes the subsystem.
		Engine->Exit();
		EXPECT_EQ(Engine->Audio, nullptr);
		// A device that failed to open counts as not made: it is removed without being asked to
		// stop its sounds.
		EXPECT_EQ(UEngineTestAudio::StopCalls, C.Made ? 1 : 0);
		EXPECT_LE(UEngineTestAudio::Alive, AliveBefore);
	}
}

// The ini chooses the audio class by name: a class that is no class of the
// program (one a package brings, here one made at run time) is never made.
TEST_F(EngineTest, AudioComesOnlyFromAClassOfTheProgram)
{
	UPackage* Package = UObject::CreatePackage(nullptr, TEXT("ScriptAudio"));
	UClass* Loud = static_cast<UClass*>(UObject::ConstructObject(UClass::StaticClass(), Package, FName(TEXT("LoudAudio"))));
	// Setting the parent by hand makes the run-time class pass IsChildOf. Its refusal below
	// therefore cannot come from its not being an audio class.
	Loud->SuperField = UEngineTestAudio::StaticClass();
	ASSERT_TRUE(Loud->IsChildOf(UAudioSubsystem::StaticClass()));
	const struct { const TCHAR* Device; UBOOL Made; } Cases[] = {
		{TEXT("EngineTest.EngineTestAudio"), 1},
		{TEXT("ScriptAudio.LoudAudio"), 0},
		// Naming a package the program does not hold opens no file for it.
		{TEXT("NoSuchAudio.Audio"), 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(enginetest::Narrow(C.Device));
		// Changes the key that SetUp wrote, in this fixture's own cache, so the choice does not
		// reach other tests.
		GConfig->SetString(TEXT("Engine.Engine"), TEXT("AudioDevice"), C.Device, reinterpret_cast<const TCHAR*>(SystemIni.c_str()));
		Engine->UseSound = 1;
		UEngineTestAudio::InitAnswer = 1;
		const INT AliveBefore = UEngineTestAudio::Alive;
		Engine->InitAudio(nullptr);
		EXPECT_EQ(Engine->Audio != nullptr, C.Made != 0);
		// Checked while the device is still up: one more than before when it was made, and
		// unchanged when the class was refused, since then no Init ran.
		EXPECT_EQ(UEngineTestAudio::Alive, AliveBefore + C.Made);
		Engine->Exit();
		EXPECT_EQ(Engine->Audio, nullptr);
	}
}

TEST(EngineStats, UpdateRestartsTheRunOnAChangedValue)
{
	FStats* Stats = new FStats;
	EXPECT_EQ(Stats->Run, 1);
	// A marker that shows whether an update cleared the counters. Update(0) leaves the 9 and run 1
	// alone; Update(5) clears it and starts run 2. The same 5 again starts run 3, so a repeated
	// nonzero value restarts as well.
	Stats->Counters[0] = 9;
	EXPECT_EQ(Stats->Update(0), 0);
	EXPECT_EQ(Stats->Run, 1);
	EXPECT_EQ(Stats->Counters[0], 9);
	EXPECT_EQ(Stats->Update(5), 5);
	EXPECT_EQ(Stats->Counters[0], 0);
	EXPECT_EQ(Stats->Run, 2);
	Stats->Update(5);
	EXPECT_EQ(Stats->Run, 3);
	delete Stats;
}

TEST_F(EngineTest, TheEngineAnswersTheStatisticsCommandsAtTheEndOfItsChain)
{
	FOutputDeviceNull Out;
	EXPECT_TRUE(Engine->Exec(TEXT("STAT FPS"), Out));
	EXPECT_EQ(Engine->StatSwitches.StatFPS, 1);
	EXPECT_TRUE(Engine->Exec(TEXT("VER"), Out));
	EXPECT_EQ(Engine->StatSwitches.ShowVersion, 1);
	// An unknown command must come back false, which is how the caller learns that nothing in the
	// chain took it.
	EXPECT_FALSE(Engine->Exec(TEXT("NOSUCHCOMMAND"), Out));
}
