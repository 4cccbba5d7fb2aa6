// The AI manager and its NPCs in a level across garbage collections: what
// they hold natively (the manager's helpers, the controllers' goal lists,
// goals and search managers) is reported to the collector, so a collection
// while the level plays frees none of it, and a level let go is collected
// whole, over and over, without touching what went before.
#include "ObjectSystemFixture.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/EAIManager.h"
#include "ai/Search/ESearchPoint.h"
#include "ai/Search/SearchManager.h"
#include "core/Base/MallocLiveBytes.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <set>

namespace aicollecttest
{
	constexpr FLOAT Dt = 1.f / 30.f;

	// A level as a map brings it: the manager, one NPC with its body, and a search point, all in the level's actor list.
	struct FPlayedLevel
	{
		ULevel* Level = nullptr;
		AEAIManager* Manager = nullptr;
		AEAIController* Npc = nullptr;

		void Load()
		{
			Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
			Level->AddToRootSet();
			Manager = ::ConstructObject<AEAIManager>(AEAIManager::StaticClass(), GTransientPackage);
			Manager->FrameOverride = 100;
			AEAIPawn* Body = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Body->Health = 100;
			Npc = ::ConstructObject<AEAIController>(AEAIController::StaticClass(), GTransientPackage);
			Npc->AIManager = Manager;
			Npc->Possess(Body);
			AESearchPoint* Point = ::ConstructObject<AESearchPoint>(AESearchPoint::StaticClass(), GTransientPackage);
			for (AActor* A : std::initializer_list<AActor*>{Manager, Body, Npc, Point}) Level->Actors.AddItem(A);
			Manager->EnsureSubManagers();
		}
		void Frame()
		{
			Manager->Tick(Dt, 0);
			Manager->PostTickAll();
			++Manager->FrameOverride;
		}
		void Unload()
		{
			Level->RemoveFromRootSet();
			Level = nullptr;
			Manager = nullptr;
			Npc = nullptr;
		}
	};

	std::set<const UObject*> LiveObjects()
	{
		std::set<const UObject*> Out;
		for (TObjectIterator<UObject> It; It; ++It) Out.insert(*It);
		return Out;
	}

	class AIManagerCollectTest : public coretest::ObjectSystemTest
	{
	};

	TEST_F(AIManagerCollectTest, ACollectionWhileTheLevelPlaysKeepsTheHelpersGoalsAndSearchOfItsNpcs)
	{
		FPlayedLevel L;
		L.Load();
		L.Frame();
		AEAIManager* M = L.Manager;
		const UObject* Held[] = {M->BarkManager, M->ChangedActorManager, M->SRAManager, L.Npc->GoalList, L.Npc->GoalList->Head,
			L.Npc->SearchManager};
		UObject::CollectGarbage(OF_Native);
		const std::set<const UObject*> Live = LiveObjects();
		for (const UObject* Object : Held)
		{
			ASSERT_NE(Object, nullptr);
			EXPECT_TRUE(Live.count(Object)) << "collected under its holder";
		}
		// The helpers still tick, each once a frame.
		const INT Before[] = {M->BarkManager->Updates, M->ChangedActorManager->Updates, M->SRAManager->Updates};
		L.Frame();
		EXPECT_EQ(M->BarkManager->Updates, Before[0] + 1);
		EXPECT_EQ(M->ChangedActorManager->Updates, Before[1] + 1);
		EXPECT_EQ(M->SRAManager->Updates, Before[2] + 1);
		EXPECT_EQ(L.Npc->GoalList->Head->GoalType, GOAL_Wait);
		L.Unload();
		UObject::CollectGarbage(OF_Native);
	}

	// Travel from map to map: each level is played a few frames, let go and
	// collected before the next one comes; nothing of an old level is touched.
	TEST_F(AIManagerCollectTest, LevelsLoadedAndCollectedInTurnLeaveNothingBehind)
	{
		// The first travel also makes what stays for good (class properties made
		// on first use, class defaults): the objects are counted after it.
		std::set<const UObject*> AfterFirstObjects;
		SIZE_T AfterFirst = 0, OneLevel = 0;
		for (INT Travel = 0; Travel < 20; ++Travel)
		{
			SCOPED_TRACE(Travel);
			FPlayedLevel L;
			const SIZE_T BeforeLoad = appMallocLiveBytes();
			L.Load();
			if (Travel == 0) OneLevel = appMallocLiveBytes() - BeforeLoad;
			for (INT F = 0; F < 3; ++F)
			{
				L.Frame();
				UObject::CollectGarbage(OF_Native);
			}
			EXPECT_EQ(L.Manager->ChangedActorManager->Updates, 3);
			L.Unload();
			UObject::CollectGarbage(OF_Native);
			if (Travel == 0)
			{
				AfterFirst = appMallocLiveBytes();
				AfterFirstObjects = LiveObjects();
			}
		}
		for (const UObject* Object : LiveObjects()) EXPECT_TRUE(AfterFirstObjects.count(Object)) << "left from a collected level";
		// The first travel leaves what stays for good (class defaults, name
		// entries); later ones must leave less than one level's worth in all,
		// or some of every level stays behind.
		EXPECT_LT(appMallocLiveBytes(), AfterFirst + OneLevel) << "one level holds " << OneLevel << " bytes";
	}
}
