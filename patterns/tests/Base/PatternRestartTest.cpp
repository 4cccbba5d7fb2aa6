// Starting and restarting an NPC's behaviour from its set-up: the restart goal
// that becomes its default goal, the group it joins, the reactions that play
// (only those set, active and not disabled), the start reactions that play
// once, and the group's idle members that wake.
#include "PatternFixture.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "core/Object/UnClass.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

namespace
{
	// Builds one NPC pattern with its pawn and three plain actors for a test. Door and Lamp serve
	// as the subjects of reaction entries, so the subject left in the pattern's current event
	// tells which entry played.
	class PatternRestartTest : public patterntest::GroupPatternTest
	{
	protected:
		void SetUp() override
		{
			GroupPatternTest::SetUp();
			Pattern = AddNpcPattern(0.f);
			Body = Pattern->Controller->EPawn;
			Record = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			Door = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			Lamp = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		}
		AEPattern* AddNpcPattern(FLOAT X)
		{
			AEPattern* P = AddPatternNpc<AEPattern>(X);
			// Two marker values a started reaction has to carry over: the state name should come
			// back as BranchState, and the template's 99 as the code of the current event.
			P->EventStateName = FName(TEXT("s_Event"));
			P->PartnerTemplate.Code = 99;
			return P;
		}
		// Puts an actor into a state by name alone: the new state object has the wanted name and
		// no script behind it. The frame made here is freed by the test that calls this.
		static void PutIn(AActor* A, const TCHAR* State)
		{
			A->CreateStateFrame();
			A->GetStateFrame()->StateNode = ::ConstructObject<UState>(UState::StaticClass(), GTransientPackage, FName(State));
		}
		// An extra goal above the default one, as a running behaviour leaves it.
		void AddBusyGoal(AEPattern* P)
		{
			UEGoal* Goal = P->MakeOwnerGoal(GOAL_MoveTo, FName(TEXT("IDBusy")), 40);
			// A fatal assertion leaves only this helper, not the calling test, so callers notice a
			// missing goal by their own count of the goal list.
			ASSERT_NE(Goal, nullptr);
			P->Controller->AddGoal(Goal, 0);
		}
		FNpcReactionEntry Entry(UObject* Reaction, UBOOL bActive, DWORD Flags, AActor* Actor) const
		{
			FNpcReactionEntry E;
			E.Reaction = Reaction;
			E.bActive = bActive;
			E.Flags = Flags;
			E.Actor = Actor;
			return E;
		}
		// Only the lamp's entry may start: the others lack a record, are inactive or disabled.
		void FillReactions(TArray<FNpcReactionEntry>& List) const
		{
			// The three refused entries come first, so playing must pass over them instead of
			// stopping at the first. Bit 0x1 is what disables an entry; the lamp's 0x2 shows that
			// other flag bits do not, which a plain test for non-zero flags would get wrong.
			List.AddItem(Entry(nullptr, 1, 0, Door));
			List.AddItem(Entry(Record, 0, 0, Door));
			List.AddItem(Entry(Record, 1, 0x1, Door));
			List.AddItem(Entry(Record, 1, 0x2, Lamp));
		}
		AEPattern* Pattern = nullptr;
		AEAIPawn* Body = nullptr;
		AActor* Record = nullptr;
		AActor* Door = nullptr;
		AActor* Lamp = nullptr;
	};

	TEST_F(PatternRestartTest, ARestartTakesTheRestartGoalJoinsTheGroupAndPlaysTheStartingReaction)
	{
		Body->RestartGoalType = GOAL_Patrol;
		Body->RestartGoalTag = FName(TEXT("RouteB"));
		Body->StartGroup = Group;
		Body->StartTeam = 3;
		FillReactions(Body->RestartReactions);
		AddBusyGoal(Pattern);
		// The default goal and the busy one. Without this starting count, the single goal found
		// after the restart would not prove that anything was removed.
		ASSERT_EQ(Pattern->Controller->GoalList->Num(), 2);

		Pattern->RestartAtBegin();

		UEGoalList* List = Pattern->Controller->GoalList;
		ASSERT_EQ(List->Num(), 1) << "the goals above the default go";
		EXPECT_EQ(List->Head->GoalType, GOAL_Patrol);
		EXPECT_EQ(List->Head->Tag, FName(TEXT("RouteB")));
		EXPECT_EQ(List->Head->Priority, 0);
		// Membership has two sides, the group's list of pawns and the pawn's pointer back to its
		// group, and joining has to set both.
		EXPECT_NE(Group->GroupPawns.FindItemIndex(Body), INDEX_NONE);
		EXPECT_EQ(Body->GroupObject, Group);
		EXPECT_EQ(Body->TeamByte, 3);
		EXPECT_EQ(Pattern->BranchState, FName(TEXT("s_Event")));
		EXPECT_EQ(Pattern->BranchLabel, FName(TEXT("Begin")));
		EXPECT_EQ(Pattern->CurrentBehaviour.Event.Subject, Lamp) << "only the entry set, active and enabled plays";
		EXPECT_EQ(Pattern->CurrentBehaviour.Event.Code, 99) << "the jump record starts from the template";
		EXPECT_EQ(Pattern->EventQueue.Num(), 1);
	}

	TEST_F(PatternRestartTest, ADyingOrDepartingPawnOrOneWithoutRestartSetUpKeepsWhatItHas)
	{
		struct FCase
		{
			// Each row breaks one condition and keeps the others good, so a pawn that restarts
			// points to the one check that failed. Two goals afterwards mean the list was left
			// alone.
			const char* Name;
			INT Health;
			UBOOL bGoing;
			BYTE RestartType;
			INT GoalsAfter;
		} const Cases[] = {
			{"dying", 0, 0, GOAL_Patrol, 2},
			{"being removed", 100, 1, GOAL_Patrol, 2},
			{"no restart goal", 100, 0, GOAL_None, 2},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			AEPattern* P = AddNpcPattern(100.f);
			AEAIPawn* Npc = P->Controller->EPawn;
			// Kept as a pointer, so the later comparison proves that the very same goal object
			// stayed, not just one of the same type.
			UEGoal* Default = P->Controller->GoalList->Head;
			AddBusyGoal(P);
			Npc->Health = Case.Health;
			if (Case.bGoing) Npc->ActorFlags1 |= AF1_PendingDestroy;
			Npc->RestartGoalType = Case.RestartType;
			P->RestartAtBegin();
			EXPECT_EQ(P->Controller->GoalList->Num(), Case.GoalsAfter);
			EXPECT_EQ(P->Controller->GetDefaultGoal(), Default);
			EXPECT_EQ(P->EventQueue.Num(), 0);
			// The mark was set by hand with no destruction under way, so it is taken off again
			// before the pawn is left to the fixture.
			Npc->ActorFlags1 &= ~DWORD(AF1_PendingDestroy);
		}
	}

	TEST_F(PatternRestartTest, StartReactionsPlayTheSecondListOnce)
	{
		FillReactions(Body->StartReactions);
		// This entry could play too, but it sits in the restart list and names the door. Finding
		// the lamp as subject therefore proves that the start list was read.
		Body->RestartReactions.AddItem(Entry(Record, 1, 0, Door));
		Body->StartGroup = Group;
		Pattern->StartReactions();
		EXPECT_NE(Pattern->PatternFlags & PTF_ReactionsStarted, 0u);
		EXPECT_EQ(Pattern->CurrentBehaviour.Event.Subject, Lamp);
		EXPECT_EQ(Body->GroupObject, Group);

		// Queue and current behaviour are wiped by hand, so whatever is found after the second
		// call can only come from that call.
		Pattern->EventQueue.Empty();
		Pattern->CurrentBehaviour = FPatternBehaviour();
		Pattern->StartReactions();
		EXPECT_EQ(Pattern->EventQueue.Num(), 0) << "they play once per pattern";
		EXPECT_EQ(Pattern->CurrentBehaviour.Event.Subject, nullptr);
	}

	TEST_F(PatternRestartTest, WakingTheGroupRestartsOnlyTeamMatesIdlingInTheDefaultState)
	{
		struct FMember
		{
			const char* Name;
			const TCHAR* State;
			BYTE Team;
			UBOOL bWakes;
		} const Members[] = {
			{"a team mate idling", TEXT("s_Default"), 1, 1},
			{"a team mate at work", TEXT("s_Search"), 1, 0},
			{"another team idling", TEXT("s_Default"), 2, 0},
		};
		Group->AddGroupPawn(Body);
		Body->TeamByte = 1;
		std::vector<AEPattern*> Others;
		for (const FMember& M : Members)
		{
			AEPattern* P = AddNpcPattern(50.f * (Others.size() + 1));
			AEAIPawn* Npc = P->Controller->EPawn;
			Group->AddGroupPawn(Npc);
			Npc->TeamByte = M.Team;
			// All three members get a restart goal, because a pawn without one keeps its goals on
			// a restart. Only state and team are then left to decide who wakes.
			Npc->RestartGoalType = GOAL_Patrol;
			PutIn(P, M.State);
			Others.push_back(P);
		}
		// The waking NPC now meets the same conditions as the member that wakes: idle state, team
		// 1 and a restart goal. If its goal stays, that is because it is the caller.
		PutIn(Pattern, TEXT("s_Default"));
		Body->RestartGoalType = GOAL_Patrol;

		Pattern->WakeGroupPatterns();

		for (size_t i = 0; i < Others.size(); ++i)
		{
			SCOPED_TRACE(Members[i].Name);
			// GOAL_Wait is the default goal these NPCs begin with, so finding it means that no
			// restart took place.
			EXPECT_EQ(Others[i]->Controller->GetDefaultGoal()->GoalType, Members[i].bWakes ? GOAL_Patrol : GOAL_Wait);
		}
		EXPECT_EQ(Pattern->Controller->GetDefaultGoal()->GoalType, GOAL_Wait) << "the waking NPC itself stays as it is";
		for (AEPattern* P : Others) P->FreeStateFrame();
		Pattern->FreeStateFrame();
	}

	TEST_F(PatternRestartTest, StartingABehaviourClearsTheQueueAndTheRecordsMarks)
	{
		Pattern->QueueBehaviour(FName(TEXT("s_Old")), FName(TEXT("Begin")), FAIEvent(), -1, 0);
		Pattern->QueueBehaviour(FName(TEXT("s_Older")), FName(TEXT("Begin")), FAIEvent(), -1, 0);
		FAIEvent E;
		E.Code = 57;
		// Both marks go in with bits 0x1 and 0x2. The pattern's BehaviourFlags take both, while
		// the stored event loses 0x1: 0x3 without 0x1 leaves 0x2.
		E.MarkFlags = 0x3;
		E.StickyFlags = 0x3;
		E.Subject = Door;
		Pattern->StartBehavior(FName(TEXT("s_New")), FName(TEXT("Go")), E);
		ASSERT_EQ(Pattern->EventQueue.Num(), 1) << "only the new behaviour stays queued";
		EXPECT_EQ(Pattern->BranchState, FName(TEXT("s_New")));
		EXPECT_EQ(Pattern->BranchLabel, FName(TEXT("Go")));
		EXPECT_EQ(Pattern->BehaviourFlags & 0x3, 0x3u);
		EXPECT_EQ(Pattern->CurrentBehaviour.Event.MarkFlags, 0x2u);
		EXPECT_EQ(Pattern->CurrentBehaviour.Event.StickyFlags, 0x2u);
		EXPECT_EQ(Pattern->CurrentBehaviour.Event.Subject, Door);
	}
}
