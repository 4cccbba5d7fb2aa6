// The animation goal on a walking NPC: what plays where, how often, and when
// the goal reports. Sequences last their length at their rate, in frames.
#include "../Movement/WalkWorld.h"

namespace
{
	using walktest::WalkTest;

	class AnimGoalTest : public WalkTest
	{
	protected:
		UEGoal* Anim(const char16_t* Name, const char16_t* Sequence, BYTE Priority, INT Repeats = 1)
		{
			if (!Mesh) UseMesh(4, 4);
			UEGoal* G = NewGoal(Name, GOAL_Anim, Priority);
			G->Anim = FName(Sequence);
			GoalAnimRepeatCount(*G) = Repeats;
			List->InsertGoal(G);
			return G;
		}
		INT ReportsOf(BYTE Code) const
		{
			INT N = 0;
			for (const auto& R : Host.Reports) N += R.Code == Code;
			return N;
		}
	};

	TEST_F(AnimGoalTest, AnAnimationThePawnLacksFailsAtOnce)
	{
		Host.Lengths = {{FName(TEXT("Wave")), 1.f}};
		Anim(u"Greet", u"Bow", 40);
		EXPECT_EQ(RunUntilReport(5), 1);
		EXPECT_EQ(ReportsOf(GEV_GoalFailed), 1);
		EXPECT_TRUE(Host.Played.empty());
	}

	TEST_F(AnimGoalTest, ASeatedNpcPlaysOnlyItsLowestAnimationsUntilItIsUp)
	{
		const struct { const char* What; BYTE Priority; UBOOL bOnSeat; UBOOL bPlays; } Cases[] = {
			{"a small gesture on the seat", 9, 1, 1},
			{"anything more on the seat", 10, 1, 0},
			{"anything once up", 40, 0, 1},
		};
		for (const auto& Case : Cases)
		{
			Host.Played.clear();
			Host.bOnSeat = Case.bOnSeat;
			Host.Lengths = {{FName(TEXT("Wave")), 0.5f}};
			UEGoal* G = Anim(u"Gesture", u"Wave", Case.Priority);
			Step();
			EXPECT_EQ(G->HasFlag(GF_Started) != 0, Case.bPlays) << Case.What;
			EXPECT_EQ(Host.Played.size(), Case.bPlays ? 1u : 0u) << Case.What;
			List->RemoveAllButDefault();
		}
		Host.bOnSeat = 0;
	}

	TEST_F(AnimGoalTest, LooksLeansAndWaitsPlayOnTheUpperBodyOnly)
	{
		struct Case { const char16_t* Sequence; INT Channel; const char16_t* Bone; };
		for (const Case& K : {Case{u"LookLeft", 18, u"B Spine1"}, Case{u"Idle_Lean", 18, u"B Spine1"}, Case{u"waitbored", 18, u"B Spine1"},
				 Case{u"Wave", 0, u"None"}})
		{
			Host.Played.clear();
			Host.Lengths = {{FName(K.Sequence), 0.5f}};
			Anim(u"Gesture", K.Sequence, 40);
			EXPECT_GT(RunUntilReport(60), 0);
			ASSERT_EQ(Host.Played.size(), 1u);
			EXPECT_EQ(Host.Played[0].Channel, K.Channel);
			EXPECT_EQ(Host.Played[0].Bone, FName(K.Bone));
		}
	}

	// Three plays, one report: each play lasts the sequence's length.
	TEST_F(AnimGoalTest, ARepeatedAnimationPlaysAsOftenAsAskedAndReportsOnce)
	{
		Host.Lengths = {{FName(TEXT("Knock")), 0.5f}};
		UEGoal* G = Anim(u"Knock", u"Knock", 40, 3);
		GoalAnimPlayRate(*G) = 2.f;
		const INT Frames = RunUntilReport(200);
		EXPECT_EQ(Host.Played.size(), 3u);
		for (const FGoalAnimPlay& P : Host.Played) EXPECT_EQ(P.Rate, 2.f);
		// A play lasts 0.25 s (7.5 frames, so 8) and a new one starts the frame after.
		EXPECT_GE(Frames, 3 * 8);
		EXPECT_LE(Frames, 3 * 10);
		EXPECT_EQ(ReportsOf(GEV_GoalSucceeded), 1);
	}

	// Only a transition of priority 30 or more marks the controller, and only while it plays.
	TEST_F(AnimGoalTest, AHighPriorityTransitionMarksTheControllerWhileItPlays)
	{
		struct Case { const char16_t* Name; BYTE Priority; INT Changes; };
		for (const Case& K : {Case{u"IDTransition", 29, 0}, Case{u"IDTransition", 30, 2}, Case{u"Other", 90, 0}})
		{
			Host.TransitionChanges = 0;
			Host.Lengths = {{FName(TEXT("Sit")), 0.5f}};
			Anim(K.Name, u"Sit", K.Priority);
			Step();
			EXPECT_EQ(Host.bTransition, K.Changes > 0) << K.Priority;
			EXPECT_GT(RunUntilReport(60), 0);
			EXPECT_FALSE(Host.bTransition);
			EXPECT_EQ(Host.TransitionChanges, K.Changes) << K.Priority;
		}
	}

	// An end fraction ends the goal once that share of the sequence has played.
	TEST_F(AnimGoalTest, AnEndFractionEndsTheGoalPartWay)
	{
		struct Case { FLOAT Fraction; INT MinFrames, MaxFrames; };
		for (const Case& K : {Case{0.f, 30, 32}, Case{0.5f, 15, 17}})
		{
			Host.Lengths = {{FName(TEXT("Climb")), 1.f}};
			UEGoal* G = Anim(u"Climb", u"Climb", 40);
			GoalAnimEndFraction(*G) = K.Fraction;
			const INT Frames = RunUntilReport(100);
			EXPECT_GE(Frames, K.MinFrames) << K.Fraction;
			EXPECT_LE(Frames, K.MaxFrames) << K.Fraction;
		}
	}
}
