// A light switched off in a level reaches the NPC that watches for it and
// sees it: the level's controllers, the sight test and the AI manager's delivery.
#include "Events/AIEventFixture.h"

#include "ai/Manager/AISubManagers.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Light.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
	class ChangedActorsLevelTest : public aitest::AIWorldTest
	{
	protected:
		void SetUp() override
		{
			aitest::AIWorldTest::SetUp();
			Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			Info->Level = Level;
			Level->Actors.AddItem(Info);
			Manager->Level = Level;
			Manager->EnsureSubManagers();
			Changes = Manager->ChangedActorManager;
		}
		AEAIController* Npc(FLOAT X, INT Yaw)
		{
			AEAIController* C = AddNpc(X);
			C->Pawn->Level = Level;
			C->Pawn->Rotation = FRotator(0, Yaw, 0);
			C->NextController = Info->FirstController;
			Info->FirstController = C;
			return C;
		}
		ALight* Lamp(const FVector& Where)
		{
			ALight* L = ::ConstructObject<ALight>(ALight::StaticClass(), GTransientPackage);
			L->Location = Where;
			L->Level = Level;
			return L;
		}
		ULevel* Level = nullptr;
		ALevelInfo* Info = nullptr;
		UEChangedActorManager* Changes = nullptr;
	};

	TEST_F(ChangedActorsLevelTest, TheGuardFacingTheLampIsToldItWentOff)
	{
		// Facing the lamp (+X) the guard sees it; turned away (yaw half a turn) it does not.
		const struct { INT Yaw; bool bTold; } Cases[] = {{0, true}, {32768, false}};
		for (const auto& C : Cases)
		{
			Log.clear();
			AEAIController* Guard = Npc(0.f, C.Yaw);
			ALight* L = Lamp(FVector(400.f, 0.f, 0.f));
			Changes->Changes.AddObserver(Guard->Pawn, 1, false);
			Changes->Changes.MarkChanged(L, AIEVENT_LightSwitched, nullptr);
			for (INT i = 0; i < 4; ++i)
			{
				Changes->Update(0.1f);
				EndFrame();
			}
			const std::vector<BYTE> Got = Codes();
			EXPECT_EQ(std::count(Got.begin(), Got.end(), AIEVENT_LightSwitched), C.bTold ? 1 : 0) << C.Yaw;
			Changes->Changes.ActorDestroyed(L);
			Changes->Changes.RemoveObserver(Guard->Pawn);
			Info->FirstController = nullptr;
		}
	}
}
