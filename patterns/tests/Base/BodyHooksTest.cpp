// What an NPC's body asks of its pattern through its controller: an alert
// that raises the level to alerted (never lowers it, never for a pawn a scene
// plays) and the two values the body hands on to the script.
#include "PatternFixture.h"
#include "CoreTestSupport.h"

#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EAIPawn.h"

#include <string>
#include <vector>

// A pattern that records the script events it raises.
class APatternTestBodyPattern : public AEPattern
{
	DECLARE_CLASS(APatternTestBodyPattern, AEPattern, 0, PatternTest)
	std::vector<std::string> Events;
	std::vector<std::pair<INT, INT>> Notes;
	void DeliverEvent(FName Event, void* Parms) override
	{
		Events.push_back(coretest::Narrow(*Event));
		if (Event == FName(TEXT("OnPawnNotify")) && Parms)
		{
			const INT* Values = static_cast<const INT*>(Parms);
			Notes.push_back({Values[0], Values[1]});
		}
	}
};
IMPLEMENT_CLASS(APatternTestBodyPattern)

namespace
{
	class BodyHooksTest : public patterntest::PatternTest
	{
	protected:
		// Script events reach an actor of a level that has begun play.
		ALevelInfo* BegunInfo()
		{
			if (!Info)
			{
				Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
				Info->SetBegunPlay(1);
			}
			return Info;
		}
		ALevelInfo* Info = nullptr;
	};

	TEST_F(BodyHooksTest, TheBodysAlertRaisesThePatternToAlertedButNeverLowersIt)
	{
		struct FCase
		{
			const char* What;
			BYTE Before;
			DWORD PawnFlagsB;
			BYTE After;
			size_t Raised;
		};
		const FCase Cases[] = {
			{"a calm pattern", 0, 0, PatternAlertedLevel, 1},
			{"already above alerted", PatternMaxAlertLevel, 0, PatternMaxAlertLevel, 1},
			{"a pawn a scene plays", 1, PatternSceneDrivenPawnBit, 1, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			APatternTestBodyPattern* P = AddPatternNpc<APatternTestBodyPattern>(0.f);
			P->LevelInfo = BegunInfo();
			AEAIController* C = P->Controller;
			P->AlertLevel = Case.Before;
			C->EPawn->PawnFlagsB = Case.PawnFlagsB;
			// A loud alert: the body's own culling does not come into it.
			C->EPawn->AlertPattern(0);
			EXPECT_EQ(P->AlertLevel, Case.After);
			EXPECT_EQ(P->Events.size(), Case.Raised);
			if (Case.Raised) EXPECT_EQ(P->Events[0], "OnAlertRaised");
		}
	}

	TEST_F(BodyHooksTest, TheBodysTwoValuesReachThePatternsScript)
	{
		APatternTestBodyPattern* P = AddPatternNpc<APatternTestBodyPattern>(0.f);
		P->LevelInfo = BegunInfo();
		P->Controller->EPawn->ForwardToPattern(12, -4);
		ASSERT_EQ(P->Notes.size(), 1u);
		EXPECT_EQ(P->Notes[0], std::make_pair(12, -4));

		// Without a pattern the body's calls go nowhere.
		P->Controller->Pattern = nullptr;
		P->Controller->EPawn->ForwardToPattern(1, 1);
		P->Controller->EPawn->AlertPattern(0);
		EXPECT_EQ(P->Notes.size(), 1u);
		EXPECT_EQ(P->Events.size(), 1u);
	}
}
