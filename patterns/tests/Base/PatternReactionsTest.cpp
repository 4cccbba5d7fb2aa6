// The owner NPC's reactions: which codes get the pawn's reaction animation,
// which none at all, and where a calm NPC looks when the code names no
// animation; the angle towards the event stays a number whatever the rounding.
#include "PatternFixture.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalExecutor.h"
#include "ai/Goals/GoalList.h"
#include "core/Math/Rotator.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/ETransitionController.h"
#include "game/Pawns/PawnAnimChannels.h"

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
			// The subject is the NPC's own body, which is what the goal's Target is later compared
			// with.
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
		// Null means the animation is not checked, not that the goal has none.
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
			// Set afresh in each pass, or the 0x2000 of the switched-off row would silence the row
			// after it.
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
			// The event lies 90 degrees to the side, so half way round is 45: about 354 ahead, 354
			// to the event's side and 200 up from the body. The event itself is 100 away, so a
			// goal that simply faced it would fail.
			const FVector Expected = Body->Location + FVector(500.f * std::sqrt(0.5f), 500.f * std::sqrt(0.5f) * Side, 200.f);
			EXPECT_TRUE(G->FocusLocation.Equals(Expected, 0.5f)) << G->FocusLocation.X << " " << G->FocusLocation.Y << " " << G->FocusLocation.Z;
		}
	}

	// Straight ahead the angle is 0 whatever way the pawn faces: a dot product rounded past 1 gives no number to take the angle of.
	TEST_F(PatternReactionsTest, AnEventStraightAheadBlendsAsNoTurn)
	{
		Pattern->AlertLevel = 1;
		// 65536 units make a full turn. Steps of 97 give 676 headings, nearly all off the axes,
		// where the components of a unit vector are rounded.
		for (INT Yaw = 0; Yaw < 65536; Yaw += 97)
		{
			Npc->GoalList->RemoveAllButDefault();
			Body->Rotation = FRotator(0, Yaw, 0);
			Pattern->ReactToEvent(EventAt(57, Body->Location + FRotator(0, Yaw, 0).Vector() * 733.f));
			const UEGoal* G = Npc->GoalList->Head;
			ASSERT_EQ(FName(TEXT("ReacWait")), G->GoalName);
			ASSERT_TRUE(std::isfinite(G->GoalTime)) << Yaw;
			EXPECT_NEAR(0.f, G->GoalTime, 0.01f) << Yaw;
		}
	}

	TEST(PatternReactionEvents, TheReactionCodesAreTheListedOnes)
	{
		const struct
		{
			BYTE Code;
			// Code 78 alone appears twice: its Value decides, 121 being a reaction and 120 not, so
			// the code by itself is not enough.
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

namespace
{
	TEST_F(PatternReactionsTest, SuddenReactionsTakeTheLevelsVariationsInTurn)
	{
		// The counter is the level's: another NPC's reaction takes the next variation.
		AEPattern* Other = AddPatternNpc<AEPattern>(500.f);
		// The fixture names animations on its own body only; the second NPC gets its own here for
		// code 114.
		Cast<AEAIPawn>(Other->Controller->Pawn)->ReactAnimE = FName(TEXT("Duck"));
		// Five variations, then round to the first again: the sixth reaction expects 0 like the
		// first. The list starts at 0, so the counter must be untouched when the test begins.
		const FLOAT Expected[] = {0.f, 1.f, 0.25f, 0.75f, 0.5f, 0.f};
		for (INT i = 0; i < 6; ++i)
		{
			SCOPED_TRACE(i);
			// The third reaction goes to the other NPC and expects 0.25. With a counter per NPC it
			// would get 0, and the next one here would get 0.25 in place of 0.75.
			AEPattern* P = i == 2 ? Other : Pattern;
			P->Controller->GoalList->RemoveAllButDefault();
			P->ReactToEvent(EventAt(114, FVector(300.f, 100.f, 0.f)));
			const UEGoal* G = P->Controller->GoalList->Head;
			ASSERT_EQ(G->GoalType, GOAL_Anim);
			EXPECT_EQ(G->FloatParam1, Expected[i]);
		}
	}

	TEST_F(PatternReactionsTest, AStartledArmedNpcFollowsUpWithItsReadyPose)
	{
		Body->ReactFollowUpAnim = FName(TEXT("Ready"));
		AActor* Gun = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		struct FCase
		{
			const char* What;
			BYTE Code;
			UBOOL bArmed;
			DWORD PatternFlags;
			INT Goals;
			// Compared with FloatParam2 of the first goal. The four shot rows expect 0.5 whether
			// or not a follow-up comes.
			FLOAT Setting4;
		};
		const FCase Cases[] = {
			{"armed, startled by a shot", 112, 1, 0, 2, 0.5f},
			{"the other shot code", 113, 1, 0, 2, 0.5f},
			{"something else in the hand", 112, 0, 0, 1, 0.5f},
			{"while handing over", 113, 1, 0x400, 1, 0.5f},
			{"a noise has no follow-up", 70, 1, 0, 1, 0.f},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Npc->GoalList->RemoveAllButDefault();
			const INT Before = Npc->GoalList->Num();
			Body->PrimaryWeapon = Gun;
			// Armed means the hand holds the very actor set as PrimaryWeapon; in the other case
			// the hand is empty.
			Body->HandItem = Case.bArmed ? Gun : nullptr;
			Pattern->PatternFlags = Case.PatternFlags;
			Pattern->ReactToEvent(EventAt(Case.Code, FVector(300.f, 100.f, 0.f)));
			ASSERT_EQ(Npc->GoalList->Num(), Before + Case.Goals);
			const UEGoal* Main = Npc->GoalList->Head;
			EXPECT_EQ(Main->Anim, FName(TEXT("Flinch")));
			EXPECT_EQ(Main->FloatParam2, Case.Setting4);
			if (Case.Goals == 2)
			{
				// The follow-up must stand directly behind the main goal, so the pose comes after
				// the flinch and before the default.
				const UEGoal* Next = Main->NextGoal;
				EXPECT_EQ(Next->Anim, FName(TEXT("Ready")));
				EXPECT_EQ(Next->Priority, 29);
				EXPECT_TRUE(Next->HasFlag(0x1) && Next->HasFlag(0x8));
			}
		}
		Body->PrimaryWeapon = Body->HandItem = nullptr;
		Pattern->PatternFlags = 0;
		Gun->Destroy();
	}

	TEST_F(PatternReactionsTest, AControllerHoldingReactionsBackGetsNone)
	{
		// Bit 0x2 holds reactions back. Bit 0x1 is run as well because it sits in the same word
		// but serves the look up and down, so the reaction must still come.
		for (const DWORD Word : {0x2u, 0x1u})
		{
			SCOPED_TRACE(Word);
			Npc->GoalList->RemoveAllButDefault();
			const INT Before = Npc->GoalList->Num();
			Npc->ReactionBlockA = Word;
			Pattern->ReactToEvent(EventAt(70, FVector(300.f, 100.f, 0.f)));
			EXPECT_EQ(Npc->GoalList->Num(), Word == 0x2u ? Before : Before + 1);
		}
		Npc->ReactionBlockA = 0;
	}

	TEST_F(PatternReactionsTest, ANoiseHeardInTheOpenStartlesFirstThenTurnsToIt)
	{
		ULevel* Open = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
		// With this level set code 70 yields two goals, where the case table of this file expects
		// one.
		Pattern->Level = Open;
		for (const BYTE Code : {BYTE(58), BYTE(70)})
		{
			SCOPED_TRACE(Code);
			Npc->GoalList->RemoveAllButDefault();
			const INT Before = Npc->GoalList->Num();
			FAIEvent E = EventAt(Code, FVector(300.f, 100.f, 0.f));
			// The two places differ so the checks can tell them apart: the startle looks at
			// SecondLocation, the turn at Location.
			E.SecondLocation = FVector(250.f, 80.f, 0.f);
			Pattern->ReactToEvent(E);
			ASSERT_EQ(Npc->GoalList->Num(), Before + 2);
			const UEGoal* Startle = Npc->GoalList->Head;
			// One above the turn's 30, which keeps the startle at the head and the turn behind it.
			EXPECT_EQ(Startle->Priority, 31);
			EXPECT_EQ(Startle->Anim, FName(TEXT("Flinch")));
			EXPECT_EQ(Startle->FocusLocation, E.SecondLocation);
			const UEGoal* Turn = Startle->NextGoal;
			EXPECT_EQ(Turn->Priority, 30);
			EXPECT_EQ(Turn->Anim, FName(TEXT("ReacStNmFd2")));
			EXPECT_EQ(Turn->FocusLocation, E.Location);
		}
		Pattern->Level = nullptr;
	}

	TEST_F(PatternReactionsTest, ACalmNpcOnPatrolPicksItUpAgainWhereItReacted)
	{
		UEGoal* Default = Npc->GoalList->GetDefaultGoal();
		ASSERT_NE(Default, nullptr);
		// Away from the origin, because a ResumeLocation of zero stands for one that was not
		// written.
		Body->Location = FVector(40.f, 50.f, 0.f);
		struct FCase
		{
			const char* What;
			BYTE DefaultType;
			BYTE AlertLevel;
			UBOOL bResumes;
		};
		const FCase Cases[] = {
			{"a calm patrol", GOAL_Patrol, 0, 1},
			{"a calm wait", GOAL_Wait, 0, 0},
			{"an alerted patrol", GOAL_Patrol, 4, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Npc->GoalList->RemoveAllButDefault();
			Default->GoalType = Case.DefaultType;
			// The default goal outlives RemoveAllButDefault, so what the first row writes to it
			// must be wiped or the later rows would see it.
			Default->SetFlag(GF_Resume, 0);
			Default->ResumeLocation = FVector(0, 0, 0);
			Pattern->AlertLevel = Case.AlertLevel;
			Pattern->ReactToEvent(EventAt(57, FVector(300.f, 100.f, 0.f)));
			EXPECT_EQ(Default->HasFlag(GF_Resume), Case.bResumes != 0);
			EXPECT_EQ(Default->ResumeLocation, Case.bResumes ? Body->Location : FVector(0, 0, 0));
		}
		Pattern->AlertLevel = 0;
	}
}

namespace patterndirectional
{
	// What the wait of a reaction without an animation of its own comes to, by the NPC's
	// alert, its pattern's hand-over, a turn on the spot, its look up and down and its pose.
	struct FDirectionalCase
	{
		const char* What;
		BYTE AlertLevel;
		DWORD PatternFlags;
		UBOOL bTurning;
		UBOOL bLooksUpAndDown;
		FVector Offset;
		UBOOL bPosed;
		// The ID of the one wait expected: IDTransition for the short facing, ReacWait for the
		// full wait.
		const TCHAR* ID;
		// Negative: not looked at.
		FLOAT Duration;
		UBOOL bHolds;
		// Compared with GoalTime, and skipped when negative. The posed row expects 4 here, the
		// frame of the stance and not a blend.
		FLOAT Blend;
		// Null here does mean that the goal must have no animation.
		const TCHAR* Anim;
	};

	class PatternDirectionalReactionTest : public PatternReactionsTest
	{
	protected:
		// The first goal of the NPC's list with that ID and type; none when it has none.
		const UEGoal* FindGoal(FName ID, BYTE Type) const
		{
			// The type is compared too, because IDTransition is also the name of the weapon goals,
			// and an alarmed NPC's alert may stand ahead of its wait; looking at the head would
			// not do.
			for (const UEGoal* G = Npc->GoalList->Head; G; G = G->NextGoal)
				if (G->GoalName == ID && G->GoalType == Type) return G;
			return nullptr;
		}
	};

	TEST_F(PatternDirectionalReactionTest, TheWaitFollowsTheAlertTheHandOverAndThePose)
	{
		const FName Stand(TEXT("StandIdle"));
		// The mesh has the stance and none of the turns, so the wary rows come down to their wait.
		const patterntest::FSkeletalBody Skeleton(Body, Stand);
		// An alarmed NPC without room for its own alert plays this one in place before it waits.
		Body->ReactAlertFallbackAnim = Stand;
		Npc->Transition = ::ConstructObject<UETransitionController>(UETransitionController::StaticClass(), GTransientPackage);
		// Behind is 135 degrees off the facing. Above is 300 up over 100 ahead, a slope of about
		// 72 degrees.
		const FVector Ahead(100.f, 30.f, 0.f), Behind(-100.f, 100.f, 0.f), Above(100.f, 0.f, 300.f);
		// The angle in degrees as a share of 90, times 0.3: 30 over 100 is about 16.7 degrees,
		// which gives about 0.056.
		const FLOAT SmallTurn = std::atan2(30.f, 100.f) * 57.29577951308232f / 90.f * 0.3f;
		const FDirectionalCase Cases[] = {
			{"a calm NPC of a pattern handing over faces the event a moment only", 0, 0x400, 0, 0, Ahead, 0, TEXT("IDTransition"), -1.f, 0, -1.f, nullptr},
			{"unless it waits in the pose it stands in, from its frame", 0, 0x400, 0, 0, Ahead, 1, TEXT("ReacWait"), 2.f, 0, 4.f, TEXT("StandIdle")},
			{"a wary NPC of a pattern handing over faces it a moment only", 3, 0x400, 0, 0, Ahead, 0, TEXT("IDTransition"), -1.f, 0, -1.f, nullptr},
			{"but not while it turns on the spot", 1, 0x400, 1, 0, Ahead, 0, TEXT("ReacWait"), 2.f, 0, -1.f, nullptr},
			{"an alarmed NPC holds still facing it, hand-over or not", 4, 0x400, 0, 0, Ahead, 0, TEXT("ReacWait"), 2.f, 1, 0.f, nullptr},
			{"an event well above holds an alarmed NPC that looks up longer", 4, 0, 0, 1, Above, 0, TEXT("ReacWait"), 3.f, 1, -1.f, nullptr},
			{"an NPC that does not look up waits as long as ever", 4, 0, 0, 0, Above, 0, TEXT("ReacWait"), 2.f, 1, -1.f, nullptr},
			{"an event behind turns a wary NPC fully, with no blend", 1, 0, 0, 0, Behind, 0, TEXT("ReacWait"), 2.f, 0, 0.f, nullptr},
			{"a small turn keeps its blend", 1, 0, 0, 0, Ahead, 0, TEXT("ReacWait"), 2.f, 0, SmallTurn, nullptr},
		};
		for (const FDirectionalCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Npc->GoalList->RemoveAllButDefault();
			Body->Rotation = FRotator(0, 0, 0);
			Body->Velocity = FVector(0.f, 0.f, 0.f);
			Pattern->AlertLevel = C.AlertLevel;
			Pattern->PatternFlags = C.PatternFlags;
			Npc->ReactionBlockA = C.bLooksUpAndDown ? 0x1u : 0u;
			// A turn queued by one row must not make the next row's NPC count as turning.
			Npc->Transition->Steps.Empty();
			if (C.bTurning) Npc->Transition->QueueStep(TSK_Turn, 0, 1.f, 0)->TransitionKind = 2;
			Body->PawnFlagsB = C.bPosed ? 0x100u : 0u;
			const FPawnAnimChannels Ch(Skeleton.Instance);
			Ch.Play(0, Stand, 1.f, 0.f, 1);
			// Frame 4 is what the posed row expects back in GoalTime, showing that the wait takes
			// up the stance where it was.
			Ch.SetFrame(0, 4.f);
			Pattern->ReactToEvent(EventAt(57, Body->Location + C.Offset));
			UEGoal* G = const_cast<UEGoal*>(FindGoal(FName(C.ID), GOAL_Wait));
			ASSERT_NE(G, nullptr);
			const UBOOL bReacWait = FName(C.ID) == FName(TEXT("ReacWait"));
			EXPECT_EQ(FindGoal(FName(bReacWait ? TEXT("IDTransition") : TEXT("ReacWait")), GOAL_Wait), nullptr) << "one wait only";
			if (C.Duration >= 0.f) EXPECT_EQ(GoalWaitDuration(*G), C.Duration);
			// The rows that end in IDTransition stop here; hold, blend and animation are set out
			// for ReacWait alone.
			if (G->GoalName != FName(TEXT("ReacWait"))) continue;
			EXPECT_EQ(G->HasFlag(0x8), C.bHolds);
			if (C.Blend >= 0.f) EXPECT_NEAR(G->GoalTime, C.Blend, 1e-3f);
			EXPECT_EQ(G->Anim, C.Anim ? FName(C.Anim) : FName(NAME_None));
		}
		Npc->Transition->Steps.Empty();
		Npc->Transition = nullptr;
	}
}
