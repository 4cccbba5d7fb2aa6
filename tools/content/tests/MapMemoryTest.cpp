// The first map played for a long while: loaded as the game loads it, its
// player logged in, and the level's own frames run at the game's fixed step.
// Whatever a frame makes it must give back, so once the first frames have
// brought the level's lists to their working size the heap stays where it is.
#include "FirstMapPlay.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/MallocLiveBytes.h"
#include "engine/Level/LevelPhysics.h"
#include "game/Rules/GameScriptClasses.h"
#include "gameplay/Names/TesseraNames.h"
#include "platform/physicskit/KitDiagnostics.h"

namespace
{
	class FirstMapMemoryTest : public firstmapplay::FirstMapPlayTest
	{
	protected:
		void SetUp() override
		{
			FirstMapPlayTest::SetUp();
			if (HasFatalFailure()) return;
			// The game's events are raised by name, entered at start-up as the game does.
			RegisterTesseraNames();
			SavedScriptable = GIsScriptable;
			GIsScriptable = 1;
		}
		void TearDown() override { GIsScriptable = SavedScriptable; }

		UBOOL SavedScriptable = 0;
	};
}

// Twenty thousand frames are about eleven minutes of play at the game's step.
TEST_F(FirstMapMemoryTest, LongPlayOfTheFirstMapHoldsItsHeapSteady)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Level);
	ASSERT_NE(nullptr, Map.Npc);
	ULevel* Level = Map.Level;
	// The physics world steps inside the level's frame, as in the game.
	ASSERT_NE(nullptr, GLevelPhysics);
	ASSERT_NE(nullptr, Level->PhysicsData);
	Level->GetLevelInfo()->SetBegunPlay(1);
	UClass* GameClass = FindObject<UClass>(UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE), TEXT("GHGameInfo"));
	ASSERT_NE(nullptr, GameClass);
	AActor* Game = Level->SpawnActor(GameClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0));
	ASSERT_NE(nullptr, Game);
	FString LoginError;
	ASSERT_NE(nullptr, firstmapplay::RaiseLogin(Game, LoginError)) << enginetest::Narrow(LoginError);

	constexpr INT Settle = 1000, Frames = 20000;
	const FVector NpcStart = Map.Npc->Location;
	FLOAT NpcWalked = 0.f;
	SIZE_T Settled = 0;
	for (INT Frame = 1; Frame <= Frames; ++Frame)
	{
		const FVector Before = Map.Npc->Location;
		Level->Tick(2, firstmapplay::Dt);
		NpcWalked += (Map.Npc->Location - Before).Size();
		if (Frame == Settle)
		{
			Settled = appMallocLiveBytes();
			EXPECT_FALSE(KitPerformanceMonitor().GetMarks().empty()) << "the physics world stepped in the frame";
		}
	}
	const SIZE_T End = appMallocLiveBytes();
	// The guard walked his patrol all along: the frames did the game's work.
	EXPECT_GT(NpcWalked, 2000.f);
	EXPECT_NE(NpcStart, Map.Npc->Location);
	// A record kept every frame grows the heap by its size each frame (the
	// physics kit's timer marks, 16 bytes a frame, grew it by a megabyte over
	// this run). A list that reaches its working size late (the patrol's last
	// nodes fill after a few rounds) may still take a last step of slack:
	// tens of bytes, far below this bound.
	constexpr SIZE_T Slack = 1024;
	EXPECT_LE(End, Settled + Slack) << "the heap grew by " << (End - Settled) << " bytes after frame " << Settle;
}
