// A reaction reaching an NPC through its body: the goal that replaces its
// default, the navigation hints the body keeps, and a body culled out of
// sight that gives up its goals, stands at the reaction's actor, is found on
// the mesh again and has its pattern calmed.
#include "../Events/AIEventFixture.h"
#include "../Movement/WalkWorld.h"

#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshActor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "game/Pawns/PawnReaction.h"

#include <gtest/gtest.h>

using namespace aitest;

namespace
{
	// Remembers the arguments of the last flag change. Set starts with all bits on, so a call that
	// sets nothing, which stores 0, can be told from no call at all.
	class FCalmingPattern : public FRecordingPattern
	{
	public:
		DWORD Set = 0xFFFFFFFFu, Cleared = 0;
		void ChangePatternFlags(DWORD InSet, DWORD InClear) override
		{
			Set = InSet;
			Cleared = InClear;
		}
	};

	// Gives each test two floors, each with an actor that stands for it. Reactors start on the
	// small floor with its actor as their base, and a reaction can name the other floor's actor as
	// a hint.
	class ControllerReactionsTest : public AIWorldTest
	{
	protected:
		void SetUp() override
		{
			AIWorldTest::SetUp();
			Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
			Floor = walktest::NewFloorMesh(4, 4, {});
			Other = walktest::NewFloorMesh(8, 8, {});
			FloorActor = ::ConstructObject<ANavMeshActor>(ANavMeshActor::StaticClass(), GTransientPackage);
			OtherActor = ::ConstructObject<ANavMeshActor>(ANavMeshActor::StaticClass(), GTransientPackage);
			// Linked both ways: the mesh knows its actor through Owner, and a reaction that
			// carries only the actor can lead to the mesh through NavMesh.
			Floor->Owner = FloorActor;
			FloorActor->NavMesh = Floor;
			Other->Owner = OtherActor;
			OtherActor->NavMesh = Other;
			Spot = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			// With squares of 100 units the small floor ends at 400 and the large one at 800, so
			// this point is on the large floor alone.
			Spot->Location = FVector(650.f, 650.f, 50.f);
			Marker = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			Marker->Location = FVector(10.f, 20.f, 30.f);
		}
		void TearDown() override
		{
			// The controllers and floor actors let go of the level and the meshes before the base
			// teardown, so nothing it does can reach them from there. The meshes themselves are
			// deleted only after it.
			for (AEAIController* C : Npcs)
			{
				C->Pawn->Level = nullptr;
				C->NavMesh = nullptr;
			}
			FloorActor->NavMesh = nullptr;
			OtherActor->NavMesh = nullptr;
			AIWorldTest::TearDown();
			delete Floor;
			delete Other;
		}
		AEAIController* AddReactor()
		{
			AEAIController* C = AddNpc(150.f, 0);
			// Calm owns the pattern and the controller holds a plain pointer. Each pattern is
			// allocated separately, so the pointers of earlier reactors stay good when the vector
			// grows.
			Calm.push_back(std::make_unique<FCalmingPattern>());
			C->Pattern = Calm.back().get();
			C->NavMesh = Floor;
			// The controller's own base, which a reaction's hints are measured against.
			C->NavMeshBase = FloorActor;
			C->Pawn->Location = FVector(150.f, 150.f, 50.f);
			C->Pawn->Level = Level;
			return C;
		}
		ULevel* Level = nullptr;
		UENavMesh* Floor = nullptr;
		UENavMesh* Other = nullptr;
		ANavMeshActor* FloorActor = nullptr;
		ANavMeshActor* OtherActor = nullptr;
		AActor* Spot = nullptr;
		AActor* Marker = nullptr;
		std::vector<std::unique_ptr<FCalmingPattern>> Calm;
	};

	TEST_F(ControllerReactionsTest, TheReactionsGoalReplacesTheDefaultAndTheBodyKeepsOnlyForeignHints)
	{
		enum EBody { Npc, PlayerBody, NoController };
		struct FCase
		{
			const char* What;
			EBody Body;
			UBOOL bForeignMesh, bTarget;
			UBOOL bGoal, bNavActorKept, bTargetKept;
		};
		const FCase Cases[] = {
			{"a player's body takes nothing", PlayerBody, 1, 1, 0, 0, 0},
			{"a body without a controller takes nothing", NoController, 1, 1, 0, 0, 0},
			{"the controller's own mesh and base are no hints", Npc, 0, 0, 1, 0, 0},
			{"another mesh and a target are kept", Npc, 1, 1, 1, 1, 1},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			AEAIController* C = AddReactor();
			AEAIPawn* Body = C->EPawn;
			// Taken before the reaction, so that a replaced default shows as a different pointer.
			UEGoal* Default = C->GetDefaultGoal();
			if (Case.Body == PlayerBody) Body->ActorFlags2 |= AF2_IsPlayerPawn;
			if (Case.Body == NoController) Body->Controller = nullptr;
			FPawnReaction R;
			R.Kind = GOAL_Anim;
			R.Actor = Spot;
			// The two numbers differ, so the checks below can tell which goal field each one
			// reached: 7 goes to GoalParam and -3 to IntParam1.
			R.IntA = 7;
			R.IntB = -3;
			R.LocatedActor = Marker;
			// In the case without a foreign mesh both hints name FloorActor, which the controller
			// already has as its base, and the body is expected to keep neither.
			R.NavActor = Case.bForeignMesh ? OtherActor : FloorActor;
			R.NavTarget = Case.bTarget ? Marker : C->NavMeshBase;
			R.ClassByte = 40;
			Body->ReactToEvent(R);
			EXPECT_EQ(Body->ReactionNavActor, Case.bNavActorKept ? static_cast<AActor*>(OtherActor) : nullptr);
			EXPECT_EQ(Body->ReactionNavTarget, Case.bTargetKept ? Marker : nullptr);
			UEGoal* Head = C->GoalList->Head;
			ASSERT_NE(Head, nullptr);
			if (!Case.bGoal)
			{
				// A refused reaction leaves the list as it was, with the first default as its only
				// goal.
				EXPECT_EQ(Head, Default);
				EXPECT_EQ(C->GoalList->Num(), 1);
				continue;
			}
			UEGoal* Now = C->GetDefaultGoal();
			ASSERT_NE(Now, Default) << "the reaction's goal stands in the default's place";
			EXPECT_EQ(Now->GoalType, GOAL_Anim);
			EXPECT_EQ(Now->Target, Spot);
			EXPECT_EQ(Now->GoalParam, 7);
			EXPECT_EQ(Now->Priority, 0) << "a default goal has the lowest priority, whatever the class byte";
			EXPECT_EQ(Now->GoalLocation, Marker->Location);
			EXPECT_EQ(Now->PatrolPoint, -1);
			EXPECT_EQ(Now->IntParam1, -3);
			EXPECT_EQ(Now->GetOuter(), Body->GetOuter());
			// An unculled body stays where it is and its pattern keeps its flags.
			EXPECT_EQ(Body->Location, FVector(150.f, 150.f, 50.f));
			EXPECT_EQ(PatternOf(C).Mode, 0u);
			EXPECT_EQ(static_cast<FCalmingPattern*>(C->Pattern)->Cleared, 0u);
		}
	}

	TEST_F(ControllerReactionsTest, OnlyACulledBodyWithTheFlagAndAnActorIsPlacedAtItAndFoundOnTheMeshAgain)
	{
		struct FCase
		{
			const char* What;
			DWORD Flags;
			UBOOL bCulled, bActor, bForeignMesh;
			UBOOL bPlaced;
		};
		// The first three cases each lack one condition: the flag, the culling or the actor. The
		// last two meet all three and differ only in whether a hint to the other mesh comes along.
		const FCase Cases[] = {
			{"flag not set", 0, 1, 1, 1, 0},
			{"seen body", PRF_PlaceCulled, 0, 1, 1, 0},
			{"no actor", PRF_PlaceCulled, 1, 0, 1, 0},
			{"culled, on another mesh", PRF_PlaceCulled, 1, 1, 1, 1},
			{"culled, on its own mesh", PRF_PlaceCulled, 1, 1, 0, 1},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			AEAIController* C = AddReactor();
			AEAIPawn* Body = C->EPawn;
			auto& Pattern = *static_cast<FCalmingPattern*>(C->Pattern);
			// Both kinds of body start with PCF_NotCountedCulled, so PCF_CullWhenUnseen alone
			// makes the difference. Placing the body must clear the first bit and keep the second.
			if (Case.bCulled) Body->CullFlags |= PCF_CullWhenUnseen | PCF_NotCountedCulled;
			else Body->CullFlags |= PCF_NotCountedCulled;
			UEGoal* Errand = appNewGoal(GTransientPackage, Manager->Goals);
			Errand->GoalType = GOAL_MoveTo;
			Errand->GoalName = FName(TEXT("Errand"));
			// Above the default's 0, so the errand heads the list until something removes it. Its
			// absence afterwards shows that the body gave up its goals.
			Errand->Priority = 60;
			C->GoalList->InsertGoal(Errand);
			// Cleared just before the reaction, so that a bit found later was set by it.
			C->StatusFlags &= ~ACS_Replan;
			FPawnReaction R;
			R.Kind = GOAL_Wait;
			R.Actor = Case.bActor ? Spot : nullptr;
			R.NavActor = Case.bForeignMesh ? OtherActor : nullptr;
			R.Flags = Case.Flags;
			Body->ReactToEvent(R);
			// Nothing may have changed except the default goal: same place, same mesh, same
			// culling bits, no new plan and an untouched pattern.
			if (!Case.bPlaced)
			{
				EXPECT_EQ(Body->Location, FVector(150.f, 150.f, 50.f));
				EXPECT_TRUE(Body->CullFlags & PCF_NotCountedCulled);
				EXPECT_EQ(C->GoalList->Head, Errand) << "the errand outranks the new default";
				EXPECT_EQ(C->NavMesh, Floor);
				EXPECT_FALSE(C->StatusFlags & ACS_Replan);
				EXPECT_EQ(Pattern.Cleared, 0u);
				continue;
			}
			EXPECT_EQ(Body->Location, Spot->Location);
			EXPECT_FALSE(Body->CullFlags & PCF_NotCountedCulled);
			EXPECT_TRUE(Body->CullFlags & PCF_CullWhenUnseen);
			EXPECT_EQ(C->GoalList->Num(), 1) << "only the reaction's goal is left";
			EXPECT_EQ(C->GoalList->Head->GoalType, GOAL_Wait);
			// The spot lies beyond the 4x4 floor: found only on the larger mesh.
			EXPECT_EQ(C->NavMesh, Case.bForeignMesh ? Other : Floor);
			if (Case.bForeignMesh)
			{
				EXPECT_GE(C->PawnTriangle, 0);
				EXPECT_TRUE(C->StatusFlags & ACS_Replan);
				EXPECT_EQ(Body->ReactionNavActor, nullptr) << "the hint is used up once the body is found";
			}
			else
			{
				// Without the hint only the small floor is left to search, and the spot at 650 is
				// past its edge at 400. The body is moved all the same, but no triangle is found
				// and no new plan is asked for.
				EXPECT_FALSE(C->StatusFlags & ACS_Replan);
			}
			// Set has gone from all ones to 0, which proves that the pattern was called; that call
			// set nothing and cleared the bits 0x18.
			EXPECT_EQ(Pattern.Set, 0u);
			EXPECT_EQ(Pattern.Cleared, 0x18u);
		}
	}
}
