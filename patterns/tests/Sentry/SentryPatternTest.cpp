// The sentry's branches without a map: its post walk hands out one step at a
// time, a stimulus switches it to a look and a second stimulus waits behind
// the first, and events that are no stimulus leave its walk alone.
#include "PatternFixture.h"

#include "patterns/Sentry/SentryPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"

#include <gtest/gtest.h>

namespace
{
	// One sentry at x 0 walks between posts 800 apart along y. Tests send events to its
	// controller, run frames and read the outcome from the goal list and the sentry's own
	// counters.
	class SentryPatternTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			patterntest::PatternTest::SetUp();
			Sentry = AddPatternNpc<ASentryPattern>(0.f);
			Npc = Sentry->Controller;
			Sentry->PostA = FVector(0.f, -400.f, 0.f);
			Sentry->PostB = FVector(0.f, 400.f, 0.f);
		}
		// Goals are matched by owner name, which passes over the default goal that shares the
		// list. The result is null when the sentry has no goal there; ask again after a frame,
		// since the goal may have been replaced.
		const UEGoal* Step() const
		{
			for (const UEGoal* G = Npc->GoalList->Head; G; G = G->NextGoal)
				if (G->OwnerName == Sentry->GetFName()) return G;
			return nullptr;
		}
		// Plays the part of the goal system: nothing moves the pawn here, so a step ends when a
		// test sends its end event.
		void EndStep(BYTE Code = AIEVENT_GoalSucceeded)
		{
			FAIEvent Done;
			Done.Code = Code;
			Manager->SendAIEvent(Npc, Done);
		}
		void Stimulus(BYTE Code, const FVector& Where)
		{
			FAIEvent E;
			E.Code = Code;
			E.Location = Where;
			Manager->SendAIEvent(Npc, E);
		}

		ASentryPattern* Sentry = nullptr;
		AEAIController* Npc = nullptr;
	};

	TEST_F(SentryPatternTest, TheWalkGoesFromPostToPostOneStepAtATime)
	{
		PatternFrame();
		ASSERT_NE(nullptr, Step());
		EXPECT_TRUE(Step()->GoalLocation.Equals(Sentry->PostA, 0.5f));
		EXPECT_EQ(GOAL_MoveTo, Step()->GoalType);
		PatternFrame();
		EXPECT_EQ(2, Npc->GoalList->Num()) << "the step and the default goal, no second step while the first runs";
		EndStep();
		PatternFrame();
		EXPECT_EQ(1, Sentry->LegsWalked);
		ASSERT_NE(nullptr, Step());
		EXPECT_TRUE(Step()->GoalLocation.Equals(Sentry->PostB, 0.5f));
		// A failed step counts as done too: the sentry does not stall on one post.
		EndStep(AIEVENT_GoalFailed);
		PatternFrame();
		EXPECT_EQ(2, Sentry->LegsWalked);
		EXPECT_TRUE(Step()->GoalLocation.Equals(Sentry->PostA, 0.5f));
	}

	TEST_F(SentryPatternTest, AStimulusSwitchesToALookAndASecondWaitsBehindIt)
	{
		PatternFrame();
		const FVector First(100.f, 0.f, 0.f), Second(-300.f, 50.f, 0.f);
		Stimulus(AIEVENT_Suspicious, First);
		// PatternFrame ticks before the manager's delivery pass, so the new state is looked for
		// after this frame and its goal after the next.
		PatternFrame();
		EXPECT_EQ(ASentryPattern::LookState(), Sentry->BranchState);
		PatternFrame();
		ASSERT_NE(nullptr, Step());
		EXPECT_TRUE(Step()->GoalLocation.Equals(First, 0.5f)) << "the post step gave way to the look";
		EXPECT_EQ(2, Npc->GoalList->Num());
		Stimulus(AIEVENT_AwarenessLow, Second);
		PatternFrame();
		EXPECT_TRUE(Step()->GoalLocation.Equals(First, 0.5f)) << "the running look goes on";
		EndStep();
		// Two frames again, one for the change of branch and one for the goal that follows from
		// it.
		PatternFrame();
		PatternFrame();
		EXPECT_EQ(1, Sentry->LooksTaken);
		EXPECT_EQ(ASentryPattern::LookState(), Sentry->BranchState);
		ASSERT_NE(nullptr, Step());
		EXPECT_TRUE(Step()->GoalLocation.Equals(Second, 0.5f)) << "then the queued one";
		EndStep();
		PatternFrame();
		PatternFrame();
		EXPECT_EQ(2, Sentry->LooksTaken);
		EXPECT_EQ(FName(TEXT("s_Default")), Sentry->BranchState);
		EXPECT_EQ(-1, Sentry->CurrentSerial);
		ASSERT_NE(nullptr, Step());
		// The first look cut the leg to PostA short, so that post is still the one due when the
		// walk resumes.
		EXPECT_TRUE(Step()->GoalLocation.Equals(Sentry->PostA, 0.5f)) << "back to its posts";
	}

	TEST_F(SentryPatternTest, AnEventThatIsNoStimulusLeavesTheWalk)
	{
		PatternFrame();
		Stimulus(AIEVENT_EnemySpotted, FVector(100.f, 0.f, 0.5f));
		// Two frames are as many as a real stimulus needs to show both its state and its goal, so
		// an unwanted switch would be seen here.
		PatternFrame();
		PatternFrame();
		EXPECT_EQ(FName(TEXT("s_Default")), Sentry->BranchState);
		EXPECT_EQ(0, Sentry->EventQueue.Num());
		EXPECT_TRUE(Step()->GoalLocation.Equals(Sentry->PostA, 0.5f));
	}
}
