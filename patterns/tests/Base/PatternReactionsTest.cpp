// The owner NPC's reactions: which codes get the pawn's reaction animation,
// which none at all, and where a calm NPC looks when the code names no
// animation; the angle towards the event stays a number whatever the rounding.
#include "PatternFixture.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "core/Math/Rotator.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	class PatternReactionsTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			patterntest::PatternTest::SetUp();
			Pattern = AddPatternNpc<AEPattern>(0.f);
			Npc = Pattern->Controller;
			Body = Cast<AEAIPawn>(Npc->Pawn);
			Body->ReactAnimA = FName(TEXT("Flinch"));
			Body->ReactAnimE = FName(TEXT("Duck"));
			Body->ReactAnimE2 = FName(TEXT("DuckBack"));
			Pattern->ReactionGoalID = FName(TEXT("Reaction"));
		}
		FAIEvent EventAt(BYTE Code, const FVector& Where)
		{
			FAIEvent E;
			E.Code = Code;
			E.Location = Where;
			E.Subject = Body;
			return E;
		}
		AEPattern* Pattern = nullptr;
		AEAIController* Npc = nullptr;
		AEAIPawn* Body = nullptr;
	};

	struct FReactionCase
	{
		const char* What;
		BYTE Code;
		DWORD PatternFlags;
		BYTE GoalType; // 0: no goal at all
		const TCHAR* Anim;
		BYTE Priority;
	};
	const FReactionCase ReactionCases[] = {
		{"a suspicious noise flinches", 70, 0, GOAL_Anim, TEXT("Flinch"), 30},
		{"a close shot ducks, first", 120, 0, GOAL_Anim, TEXT("Duck"), 50},
		{"not while fighting", 120, PTF_Combat, 0, nullptr, 0},
		{"code 126 never reacts", 126, 0, 0, nullptr, 0},
		{"reactions switched off", 70, 0x2000, 0, nullptr, 0},
		{"a code without animation waits facing it", 57, 0, GOAL_Wait, nullptr, 29},
	};

	TEST_F(PatternReactionsTest, EachCodeGetsItsReactionGoal)
	{
		for (const FReactionCase& Case : ReactionCases)
		{
			Npc->GoalList->RemoveAllButDefault();
			const INT Before = Npc->GoalList->Num();
			Pattern->PatternFlags = Case.PatternFlags;
			Pattern->ReactToEvent(EventAt(Case.Code, FVector(300.f, 100.f, 0.f)));
			if (!Case.GoalType)
			{
				EXPECT_EQ(Before, Npc->GoalList->Num()) << Case.What;
				continue;
			}
			ASSERT_EQ(Before + 1, Npc->GoalList->Num()) << Case.What;
			const UEGoal* G = Npc->GoalList->Head;
			EXPECT_EQ(Case.GoalType, G->GoalType) << Case.What;
			EXPECT_EQ(Case.Priority, G->Priority) << Case.What;
			if (Case.Anim) EXPECT_EQ(FName(Case.Anim), G->Anim) << Case.What;
			if (Case.GoalType == GOAL_Anim)
			{
				EXPECT_EQ(FName(TEXT("Reaction")), G->GoalName) << Case.What;
				EXPECT_EQ(Body, G->Target) << Case.What;
			}
		}
	}

	TEST_F(PatternReactionsTest, ACalmNpcGlancesHalfWayRoundTowardsTheEventsSideAndUp)
	{
		for (const FLOAT Side : {1.f, -1.f})
		{
			Npc->GoalList->RemoveAllButDefault();
			Pattern->AlertLevel = 0;
			Body->Rotation = FRotator(0, 0, 0);
			Pattern->ReactToEvent(EventAt(57, Body->Location + FVector(0.f, 100.f * Side, 0.f)));
			const UEGoal* G = Npc->GoalList->Head;
			ASSERT_EQ(FName(TEXT("ReacWait")), G->GoalName);
			const FVector Expected = Body->Location + FVector(500.f * std::sqrt(0.5f), 500.f * std::sqrt(0.5f) * Side, 200.f);
			EXPECT_TRUE(G->FocusLocation.Equals(Expected, 0.5f)) << G->FocusLocation.X << " " << G->FocusLocation.Y << " " << G->FocusLocation.Z;
		}
	}

	// Straight ahead the angle is 0 whatever way the pawn faces: a dot product rounded past 1 gives no number to take the angle of.
	TEST_F(PatternReactionsTest, AnEventStraightAheadBlendsAsNoTurn)
	{
		Pattern->AlertLevel = 1;
		for (INT Yaw = 0; Yaw < 65536; Yaw += 97)
		{
			Npc->GoalList->RemoveAllButDefault();
			Body->Rotation = FRotator(0, Yaw, 0);
			Pattern->ReactToEvent(EventAt(57, Body->Location + FRotator(0, Yaw, 0).Vector() * 733.f));
			const UEGoal* G = Npc->GoalList->Head;
			ASSERT_EQ(FName(TEXT("ReacWait")), G->GoalName);
			ASSERT_TRUE(std::isfinite(G->FloatParam2)) << Yaw;
			EXPECT_NEAR(0.f, G->FloatParam2, 0.01f) << Yaw;
		}
	}

	TEST(PatternReactionEvents, TheReactionCodesAreTheListedOnes)
	{
		const struct
		{
			BYTE Code;
			INT Value;
			UBOOL bReaction;
		} Cases[] = {{57, 0, 1}, {70, 0, 1}, {108, 0, 1}, {78, 121, 1}, {78, 120, 0}, {71, 0, 0}, {126, 0, 0}, {0, 0, 0}};
		for (const auto& C : Cases)
		{
			FAIEvent E;
			E.Code = C.Code;
			E.Value = C.Value;
			EXPECT_EQ(C.bReaction, AEPattern::IsReactionEvent(E)) << INT(C.Code);
		}
	}
}
