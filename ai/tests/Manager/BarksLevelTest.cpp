// The bark manager's answers on a real level: a pawn whose barks are switched
// off is not heard, the voice and its kind come from the pawn, and a
// two-voice bark's partner is the pawn the speaker's pattern links it with,
// the first link before the second, only while the player does not hold it.
#include "../Events/AIEventFixture.h"

#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/Barks.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

namespace
{
	class FLinkingPattern : public FAIEventPattern
	{
	public:
		APawn* Linked[2] = {};
		APawn* GetLinkedPawn(INT Which) const override { return Which == 0 || Which == 1 ? Linked[Which] : nullptr; }
	};

	class BarksLevelTest : public aitest::AIWorldTest
	{
	protected:
		void SetUp() override
		{
			AIWorldTest::SetUp();
			Clock = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
			Manager_ = static_cast<UEBarkManager*>(UObject::ConstructObject(UEBarkManager::StaticClass(), GTransientPackage));
			Manager_->Level = Clock;
			World = Manager_->GetWorld();
			ASSERT_NE(World, nullptr);
		}
		ULevel* Clock = nullptr;
		UEBarkManager* Manager_ = nullptr;
		FBarkWorld* World = nullptr;
	};

	TEST_F(BarksLevelTest, TheSpeakersOwnFlagsSilenceItAndChooseItsVoice)
	{
		AEAIPawn* Npc = AddNpc(0.f, 0)->EPawn;
		EXPECT_FALSE(World->IsSilenced(Npc));
		Npc->PawnFlagsB |= PAFB_NoBarks;
		EXPECT_TRUE(World->IsSilenced(Npc));
		EXPECT_FALSE(World->IsSilenced(nullptr));

		EXPECT_EQ(World->VoiceIndexOf(Npc), 0);
		Npc->VoiceIndex = 5;
		EXPECT_EQ(World->VoiceIndexOf(Npc), 5);
		EXPECT_FALSE(World->HasHigherVoice(Npc));
		Npc->PawnStatus = PST_HigherVoice;
		EXPECT_TRUE(World->HasHigherVoice(Npc));
	}

	TEST_F(BarksLevelTest, ThePartnerIsTheFirstLinkedPawnWithAMindOfItsOwn)
	{
		AEAIController* Speaker = AddNpc(0.f, 0);
		AEAIController* First = AddNpc(100.f, 0);
		AEAIController* Second = AddNpc(200.f, 0);
		FLinkingPattern Pattern;
		Speaker->Pattern = &Pattern;
		const struct { const char* Name; UBOOL bFirst, bSecond, bFirstHeld, bFirstMindless; AEAIPawn* Expect; } Cases[] = {
			{"the first link", 1, 1, 0, 0, First->EPawn},
			{"the second when there is no first", 0, 1, 0, 0, Second->EPawn},
			{"a first link the player holds talks to no one", 1, 1, 1, 0, nullptr},
			{"a first link without a controller", 1, 1, 0, 1, nullptr},
			{"no link", 0, 0, 0, 0, nullptr},
		};
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			Pattern.Linked[0] = Case.bFirst ? First->EPawn : nullptr;
			Pattern.Linked[1] = Case.bSecond ? Second->EPawn : nullptr;
			First->AIControllerFlags = Case.bFirstHeld ? ACF_Grabbed : 0;
			First->EPawn->Controller = Case.bFirstMindless ? nullptr : First;
			EXPECT_EQ(World->LinkedPartner(Speaker->EPawn), Case.Expect);
		}
		First->EPawn->Controller = First;
		Speaker->Pattern = nullptr;
		EXPECT_EQ(World->LinkedPartner(Speaker->EPawn), nullptr) << "a speaker without a pattern";
	}
}
