// The first map's NPC as a soldier: its pattern and room B's search points as
// the game loads them from the map's file, and the pattern tied to the NPC's
// controller once the level plays.
#include "MapNavMesh.h"
#include "MapPatterns.h"
#include "MapWriter.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Search/ESearchPoint.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"
#include "patterns/Soldier/BaseSoldier.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace npcsearchtest
{
	using namespace FirstMap;

	class FirstMapNpcSearchTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
			static INT Run = 0;
			const std::string Name = "SearchCheck" + std::to_string(++Run);
			UObject* Built = UObject::CreatePackage(nullptr, PackageName);
			FString Error;
			ULevel* Level = appBuildFirstMapLevel(Built, Error);
			ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
			ASSERT_NE(nullptr, appBuildFirstMapNavMesh(Built, Level, Error)) << enginetest::Narrow(Error);
			const std::string File = Env.Dir / (Name + ".gh3");
			ASSERT_TRUE(appSaveMapPackage(Built, Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);
			UObject* Loaded = UObject::CreatePackage(nullptr, enginetest::Wide(Name).c_str());
			Back = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Loaded, TEXT("MyLevel"), enginetest::Wide(File).c_str(), LOAD_None));
			ASSERT_NE(nullptr, Back);
			for (AActor* A : Back->Actors)
			{
				if (!A) continue;
				if (!Mind) Mind = Cast<AEAIController>(A);
				if (!Manager) Manager = Cast<AEAIManager>(A);
				if (!Soldier) Soldier = Cast<ABaseSoldier>(A);
				if (AESearchPoint* P = Cast<AESearchPoint>(A)) Points.push_back(P);
			}
			ASSERT_NE(nullptr, Mind);
			ASSERT_NE(nullptr, Manager);
			ASSERT_NE(nullptr, Soldier);
		}

		enginetest::FEngineEnvironment Env{""};
		ULevel* Back = nullptr;
		AEAIController* Mind = nullptr;
		AEAIManager* Manager = nullptr;
		ABaseSoldier* Soldier = nullptr;
		std::vector<AESearchPoint*> Points;
	};
}

using namespace npcsearchtest;

TEST_F(FirstMapNpcSearchTest, TheNpcsSoldierPatternAndRoomBsSearchPointsComeWithTheMap)
{
	EXPECT_EQ(Mind, Soldier->Owner);
	ASSERT_EQ(SearchPoints().size(), Points.size());
	for (size_t i = 0; i < Points.size(); ++i)
	{
		EXPECT_TRUE(Points[i]->IsEnabled());
		EXPECT_GT(Points[i]->Location.X, LedgeX) << "in room B";
	}
	const FLOAT Dt = 1.f / 30.f;
	Manager->Tick(Dt, 0);
	Mind->Tick(Dt, 0);
	Soldier->Tick(Dt, 0);
	Manager->PostTickAll();
	EXPECT_EQ(static_cast<FAIEventPattern*>(Soldier), Mind->Pattern) << "the pattern tied itself to the NPC's controller";
	EXPECT_EQ(Mind, Soldier->Controller);
	ASSERT_NE(nullptr, Mind->NavMesh);
	// Every search point stands on the map's mesh, where the search manager finds it.
	UESearchManager* Search = Soldier->GetSearchManager();
	Search->CollectSearchPoints();
	EXPECT_EQ(static_cast<INT>(Points.size()), Search->SearchPoints.Num());
}
