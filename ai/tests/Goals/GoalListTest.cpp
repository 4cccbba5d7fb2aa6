/*
 * Checks how the goal list orders, advances, purges and describes its goals, and when it tells its
 * owner about a change. The fixture ties a list to a registry and to a controller that counts the
 * notices, and gives it a priority 0 goal named Default. Goals are registered when made and linked
 * only by a later call on the list, so Names() shows what is linked while Level.Count() shows what
 * still exists. Several tests compare the two to tell an unlinked goal from a destroyed one.
 */
#include "ai/Goals/GoalList.h"
#include "ai/Goals/GoalRegistry.h"
#include "ObjectSystemFixture.h"

#include "core/Base/Strings.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/UnObjectTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	// Stands in for the goal list's owner: Changes records each notice, and Pawn is the position
	// that a resumed patrol is measured against.
	struct FTestController : FGoalListOwner
	{
		INT Changes = 0;
		FVector Pawn{0.f, 0.f, 0.f};
		void OnGoalChanged() override { ++Changes; }
		FVector GetPawnLocation() const override { return Pawn; }
	};

	// A patrol table with a single entry, path 1 point 2. Any other pair returns 0 and leaves Out
	// untouched.
	struct FPatrolLevel : FGoalRegistry
	{
		UBOOL PatrolPointLocation(INT Path, INT Point, FVector& Out) const override
		{
			if (Path != 1 || Point != 2) return 0;
			Out = FVector(7.f, 8.f, 9.f);
			return 1;
		}
	};

	class GoalListTest : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			List = static_cast<UEGoalList*>(UObject::ConstructObject(UEGoalList::StaticClass(), GTransientPackage));
			List->Init(Level, &Controller);
			// Going into an empty list, this goal becomes the default one, so every test starts
			// with one linked goal and a registry count of 1.
			List->InsertGoal(Goal("Default", 0));
		}
		void TearDown() override
		{
			// The list goes while the goals it links still exist; DestroyAll then takes the
			// remaining goals, including those that were never linked.
			delete List;
			Level.DestroyAll();
		}
		// Makes and registers a goal but does not link it; the caller passes it to the list.
		// Priority is narrowed to a byte, so it must lie in 0 to 255. The name is widened
		// character by character, which suits plain ASCII.
		UEGoal* Goal(const char* Name, INT Priority, BYTE Type = GOAL_Wait)
		{
			UEGoal* G = appNewGoal(GTransientPackage, Level);
			G->GoalName = FName(std::u16string(Name, Name + std::char_traits<char>::length(Name)).c_str());
			G->Priority = static_cast<BYTE>(Priority);
			G->GoalType = Type;
			return G;
		}
		std::vector<std::string> Names() const
		{
			std::vector<std::string> Out;
			for (const UEGoal* G = List->Head; G; G = G->NextGoal)
			{
				std::string S;
				for (const TCHAR* C = *G->GoalName; *C; ++C) S += static_cast<char>(*C);
				Out.push_back(S);
			}
			return Out;
		}

		FPatrolLevel Level;
		FTestController Controller;
		UEGoalList* List = nullptr;
	};

	TEST_F(GoalListTest, GoalsGoInByPriorityNewestFirstAmongEquals)
	{
		UEGoal* First = Goal("First5", 5);
		EXPECT_EQ(List->InsertGoal(First), List->GetDefaultGoal());
		List->InsertGoal(Goal("Second5", 5));
		List->InsertGoal(Goal("Three", 3));
		// A goal goes in front of others of equal priority, so Second5 precedes First5 although it
		// was made later.
		EXPECT_EQ(Names(), (std::vector<std::string>{"Second5", "First5", "Three", "Default"}));
		EXPECT_LT(List->GetDefaultGoal()->GoalSerial, First->GoalSerial) << "serials follow the making order";
		EXPECT_EQ(Controller.Changes, 0) << "inserting tells nobody";
	}

	TEST_F(GoalListTest, AStartedLockedGoalKeepsItsPlace)
	{
		List->LockName = FName(TEXT("Locked"));
		UEGoal* Locked = Goal("Locked", 2);
		List->InsertGoal(Locked);
		// The name alone does not lock a goal; it must also have started. Urgent, at priority 9,
		// then has to line up behind Locked at priority 2.
		Locked->SetFlag(GF_Started, 1);
		List->InsertGoal(Goal("Urgent", 9));
		EXPECT_EQ(Names(), (std::vector<std::string>{"Locked", "Urgent", "Default"}));
		// A default goal that is itself a started locked goal leaves no place.
		List->RemoveAllButDefault();
		// Nothing may go in front of a started locked goal, and nothing goes behind the default
		// goal. With one goal being both, InsertGoal returns null and links nothing.
		List->ReplaceDefaultGoal(Goal("Locked", 0));
		List->Head->SetFlag(GF_Started, 1);
		UEGoal* Homeless = Goal("Homeless", 1);
		EXPECT_EQ(List->InsertGoal(Homeless), nullptr);
		EXPECT_EQ(List->Num(), 1);
		EXPECT_EQ(Level.Count(), 2) << "the unlinked goal stays with the registry";
	}

	TEST_F(GoalListTest, AdvancingDropsTheHeadButNeverTheDefaultGoal)
	{
		List->AdvanceGoal();
		EXPECT_EQ(Names(), (std::vector<std::string>{"Default"}));
		// Set by hand so that the reset by AdvanceGoal can be seen below.
		List->Head->SetFlag(GF_Started, 1);
		List->InsertGoal(Goal("Go", 4));
		List->AdvanceGoal();
		EXPECT_EQ(Names(), (std::vector<std::string>{"Default"}));
		EXPECT_FALSE(List->Head->HasFlag(GF_Started)) << "the default goal starts over";
		EXPECT_EQ(Controller.Changes, 1);
		EXPECT_EQ(Level.Count(), 1) << "the finished goal is destroyed";
	}

	TEST_F(GoalListTest, AResumedPatrolContinuesOnlyNearItsResumePoint)
	{
		// The limit lies between these distances: at 4 units from the resume point the patrol
		// carries on, at 5 it starts over.
		struct { FLOAT Away; UBOOL Continues; } Cases[] = {{4.f, 1}, {5.f, 0}};
		for (const auto& C : Cases)
		{
			UEGoal* Patrol = Goal("Patrol", 2, GOAL_Patrol);
			Patrol->SetFlag(GF_Started | GF_Resume, 1);
			Patrol->ResumeLocation = FVector(100.f, 0.f, 0.f);
			List->InsertGoal(Patrol);
			List->InsertGoal(Goal("Interrupt", 5));
			Controller.Pawn = FVector(100.f + C.Away, 0.f, 0.f);
			Controller.Changes = 0;
			List->AdvanceGoal();
			ASSERT_EQ(List->Head, Patrol);
			EXPECT_EQ(Patrol->HasFlag(GF_Started), C.Continues) << C.Away;
			// A patrol that carries on causes no notice, while one that starts over loses
			// GF_Started and causes one.
			EXPECT_EQ(Controller.Changes, C.Continues ? 0 : 1);
			EXPECT_FALSE(Patrol->HasFlag(GF_Resume)) << "resuming is one-shot";
			// Drops the patrol, leaving just the default goal for the next case.
			List->AdvanceGoal();
		}
		// Any other type with the resume bit just goes on.
		UEGoal* Wait = Goal("Wait", 2);
		Wait->SetFlag(GF_Started | GF_Resume, 1);
		List->InsertGoal(Wait);
		List->InsertGoal(Goal("Interrupt", 5));
		// A patrol would start over this far out; the wait goal keeps GF_Started because the
		// distance matters for patrols alone.
		Controller.Pawn = FVector(1000.f, 0.f, 0.f);
		List->AdvanceGoal();
		EXPECT_TRUE(Wait->HasFlag(GF_Started));
	}

	TEST_F(GoalListTest, ClearingKeepsKeepNameGoalsAbovePriority30)
	{
		List->KeepName = FName(TEXT("Keep"));
		// The limit is strict: 31 survives the clearing and 30 does not, although both goals carry
		// the keep name.
		List->InsertGoal(Goal("Keep", 31));
		List->InsertGoal(Goal("Keep", 30));
		List->InsertGoal(Goal("Other", 40));
		List->Head->SetFlag(GF_Started, 1);
		Controller.Changes = 0;
		List->RemoveGoals(0, NAME_None, 0, 0);
		EXPECT_EQ(Names(), (std::vector<std::string>{"Keep", "Default"}));
		EXPECT_EQ(List->Head->Priority, 31);
		EXPECT_EQ(Controller.Changes, 1) << "the new head starts over";
		// Takes the protected goal that the clearing above had spared.
		List->RemoveKeepNameGoals();
		EXPECT_EQ(Names(), (std::vector<std::string>{"Default"}));

		// The filters of the pattern's purge.
		List->InsertGoal(Goal("ReacWait", 10));
		List->InsertGoal(Goal("Low", 3));
		List->InsertGoal(Goal("ReacWait", 2));
		List->RemoveGoals(0, FName(TEXT("ReacWait")), 1, 5);
		// Both ReacWait goals share the name, so priority decides between them: the one at 10 goes
		// and the one at 2 stays.
		EXPECT_EQ(Names(), (std::vector<std::string>{"Low", "ReacWait", "Default"}));
		List->RemoveGoals(1, NAME_None, 0, 0);
		EXPECT_EQ(Names(), (std::vector<std::string>{"Default"}));
	}

	TEST_F(GoalListTest, OwnerPurgesSpareTransitionsAndMayTakeTheDefaultGoal)
	{
		const FName Pattern(TEXT("Pattern1"));
		UEGoal* Move = Goal("Move", 5);
		UEGoal* Transition = Goal("IDTransition", 6);
		// All three goals, the default included, get the same owner, so whatever survives the
		// purge does so for another reason.
		Move->OwnerName = Transition->OwnerName = List->Head->OwnerName = Pattern;
		List->InsertGoal(Move);
		List->InsertGoal(Transition);
		List->RemoveOwnerGoals(Pattern);
		// The transition is spared despite its owner, while the default goal is not, which leaves
		// the transition as the last goal in the list.
		EXPECT_EQ(Names(), (std::vector<std::string>{"IDTransition"}));
		List->RemoveGoal(FName(TEXT("IDTransition")), GOAL_Wait, NAME_None);
		EXPECT_EQ(List->Num(), 1) << "the last goal is not removed by name";
		List->ClearDefaultGoal();
		EXPECT_EQ(List->Head, nullptr);
		// Head is null from here on, so advancing and purging must both cope with an empty list.
		List->AdvanceGoal();
		List->RemoveGoals(0, NAME_None, 0, 0);
		EXPECT_EQ(List->GetDefaultGoal(), nullptr);
		UEGoal* Lost = Goal("Lost", 0);
		List->ReplaceDefaultGoal(Lost);
		EXPECT_EQ(List->Head, nullptr) << "an empty list takes no default goal";
	}

	TEST_F(GoalListTest, RemoveGoalTakesTheFirstMatchOnly)
	{
		for (INT i = 0; i < 2; ++i)
		{
			UEGoal* G = Goal("Anim", 4, GOAL_Anim);
			G->Anim = FName(TEXT("Wave"));
			List->InsertGoal(G);
		}
		// Name and type match but the animation does not, so both Anim goals and the default
		// remain.
		List->RemoveGoal(FName(TEXT("Anim")), GOAL_Anim, FName(TEXT("Nod")));
		EXPECT_EQ(List->Num(), 3);
		// Both goals match now, yet one call removes one goal: 3 becomes 2.
		List->RemoveGoal(FName(TEXT("Anim")), GOAL_Anim, FName(TEXT("Wave")));
		EXPECT_EQ(List->Num(), 2);
	}

	TEST_F(GoalListTest, TheDefaultGoalsPointComesFromItsTypeAndThePatrolTable)
	{
		UEGoal* Wait = Goal("Stand", 0);
		Wait->GoalLocation = FVector(1.f, 2.f, 3.f);
		List->ReplaceDefaultGoal(Wait);
		EXPECT_EQ(Level.Count(), 1) << "the replaced goal is destroyed";
		FVector P;
		EXPECT_EQ(List->GetDefaultGoalPoint(P, &Level), Wait);
		EXPECT_EQ(P, FVector(1.f, 2.f, 3.f));
		EXPECT_EQ(List->GetDefaultGoalPoint(P, nullptr), Wait);
		// Without a registry the goal is still returned, but the point is zeroed rather than left
		// at its earlier value.
		EXPECT_EQ(P, FVector(0.f, 0.f, 0.f));
		Wait->GoalType = GOAL_Patrol;
		Wait->PatrolPath = 1;
		Wait->PatrolPoint = 2;
		EXPECT_EQ(List->GetDefaultGoalPoint(P, &Level), Wait);
		EXPECT_EQ(P, FVector(7.f, 8.f, 9.f));
		Wait->PatrolPoint = 3;
		// The table has no point 3 on path 1, so the lookup fails and null is returned in place of
		// the goal.
		EXPECT_EQ(List->GetDefaultGoalPoint(P, &Level), nullptr);
	}

	TEST_F(GoalListTest, DescriptionsNameTypesModesAndTargets)
	{
		UEGoal* G = Goal("Walk", 3, GOAL_MoveTo);
		// This value has no name among the move modes and prints as [Unknown], while WaitFlag
		// below does have one.
		G->MoveFlag = 2;
		G->WaitFlag = MOVE_StandJog;
		G->Tag = FName(TEXT("Door"));
		List->InsertGoal(G);
		EXPECT_EQ(std::u16string(*G->GetDescription()),
			u"GOAL_MoveTo - Walk - Target : None - TargetB : None - Tag : Door - Anim : None - AnimB : None - MoveFlag : [Unknown] - WaitFlag : MOVE_StandJog - ");
		EXPECT_EQ(std::u16string(*List->GetShortDescription()), u"GOAL_MoveTo - Walk + GOAL_Wait - Default");
		// The full description puts goals on separate lines in list order, so the newline before
		// Default sits exactly where the first goal's text ends.
		EXPECT_EQ(std::u16string(*List->GetDescription()).find(u"\nGOAL_Wait - Default"), G->GetDescription().Len());
		G->GoalType = 11;
		EXPECT_EQ(std::u16string(*G->GetShortDescription()), u"[Unknown] - Walk");
	}

	TEST_F(GoalListTest, TheRegistryReusesFreedSlotsAndDestroysLeftoversAtLevelEnd)
	{
		for (INT i = 0; i < 50; ++i)
		{
			List->InsertGoal(Goal("Step", 2));
			List->AdvanceGoal();
		}
		// All 50 finished goals have left the registry, and only the default one remains.
		EXPECT_EQ(Level.Count(), 1);
		// No list ever holds this goal, so it is left for DestroyAll in TearDown.
		Goal("NeverLinked", 1);
		EXPECT_EQ(Level.Count(), 2);
		// A slot that still held execBadToken would mean that no native function had been
		// registered under that index.
		for (INT Index : {1325, 1326, 2300, 2327}) EXPECT_NE(GNativeFunctions[Index], &execBadToken) << Index;
	}
}
