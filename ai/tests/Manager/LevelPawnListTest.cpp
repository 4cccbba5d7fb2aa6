// The AI manager's scan of the level's pawns, kept for the frame's NPCs: a
// pawn spawned or destroyed between two NPCs of one frame, and the cleanup
// between frames, leave the kept list what a fresh scan finds.
#include "ObjectSystemFixture.h"

#include "ai/Manager/LevelPawnList.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	class LevelPawnListTest : public coretest::ObjectSystemTest
	{
	public:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			MakeLevel();
		}
		// The level information, then three pawns and three other actors, spawned in turn.
		void MakeLevel()
		{
			Kept = FLevelPawnList();
			Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
			Level->Actors.AddItem(::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage));
			Level->Actors(0)->Level = Level;
			for (INT i = 0; i < 3; ++i)
			{
				Spawn(APawn::StaticClass());
				Spawn(AActor::StaticClass());
			}
		}
		AActor* Spawn(UClass* Class)
		{
			AActor* A = Level->SpawnActor(Class, NAME_None, FVector(100.f * Level->Actors.Num(), 0.f, 0.f), FRotator(0, 0, 0), nullptr, 1);
			EXPECT_NE(nullptr, A);
			// The game's pawn classes carry the flag in their defaults; the engine's bare pawn is given it.
			if (A && A->IsA(APawn::StaticClass())) A->ActorFlags2 |= AF2_IsPawn;
			return A;
		}
		static std::vector<AActor*> Listed(const TArray<AActor*>& List) { return std::vector<AActor*>(List.begin(), List.end()); }
		std::vector<AActor*> Fresh() const
		{
			TArray<AActor*> Out;
			FLevelPawnList::Scan(*Level, Out);
			return Listed(Out);
		}
		APawn* PawnAt(INT Nth) const
		{
			for (AActor* A : Level->Actors)
				if (A && A->IsA(APawn::StaticClass()) && Nth-- == 0) return static_cast<APawn*>(A);
			return nullptr;
		}

		ULevel* Level = nullptr;
		FLevelPawnList Kept;
	};
}

TEST_F(LevelPawnListTest, TheKeptListIsTheFreshScanAfterEveryChangeOfTheActorList)
{
	struct FCase
	{
		const char* What;
		void (*Change)(LevelPawnListTest& T, ULevel& Level);
		QWORD Frame;	// the frame of the second ask (the first is frame 1)
		DOUBLE Tick;	// the level's time moved on by this much
	};
	const FCase Cases[] = {
		{"a pawn spawned by an earlier NPC of the frame", [](LevelPawnListTest& T, ULevel&) { T.Spawn(APawn::StaticClass()); }, 1, 0.0},
		{"a pawn destroyed by an earlier NPC of the frame", [](LevelPawnListTest& T, ULevel& L) { L.DestroyActor(T.PawnAt(1)); }, 1, 0.0},
		{"a pawn destroyed and another spawned in the frame", [](LevelPawnListTest& T, ULevel& L)
			{
				L.DestroyActor(T.PawnAt(0));
				T.Spawn(APawn::StaticClass());
			}, 1, 0.0},
		{"a pawn destroyed, the cleanup after the frame, one spawned in the next", [](LevelPawnListTest& T, ULevel& L)
			{
				L.DestroyActor(T.PawnAt(2));
				L.CleanupDestroyed(1);
				T.Spawn(APawn::StaticClass());
			}, 2, 1.0 / 30.0},
		{"the same, the frame counter left where it was", [](LevelPawnListTest& T, ULevel& L)
			{
				L.DestroyActor(T.PawnAt(2));
				L.CleanupDestroyed(1);
				T.Spawn(APawn::StaticClass());
			}, 1, 1.0 / 30.0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		MakeLevel();
		const std::vector<AActor*> Before = Listed(Kept.Get(*Level, 1));
		ASSERT_EQ(Fresh(), Before);
		ASSERT_EQ(3u, Before.size());
		C.Change(*this, *Level);
		Level->TimeSeconds += C.Tick;
		const std::vector<AActor*> After = Listed(Kept.Get(*Level, C.Frame));
		EXPECT_EQ(Fresh(), After);
		EXPECT_NE(Before, After);
	}
}

TEST_F(LevelPawnListTest, AnUnchangedLevelKeepsItsListForTheFrame)
{
	const TArray<AActor*>& First = Kept.Get(*Level, 7);
	const std::vector<AActor*> Pawns = Listed(First);
	// Things that move no actor in or out of the list keep it.
	PawnAt(0)->Location += FVector(10.f, 0.f, 0.f);
	EXPECT_EQ(&First, &Kept.Get(*Level, 7));
	EXPECT_EQ(Pawns, Listed(Kept.Get(*Level, 7)));
	EXPECT_EQ(Pawns, Fresh());
}
