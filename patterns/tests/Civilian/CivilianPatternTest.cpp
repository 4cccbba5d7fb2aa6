// The civilian pattern: its frame (the leader's alert, the reaction timer),
// its hooks (move parameters, the AI manager's search slots, the flee route's
// reset), the search manager it answers for its controller, the actors it
// names forgetting destroyed ones, and the flight of an alarmed civilian away
// from the threat.
#include "PatternFixture.h"

#include "patterns/Civilian/BaseCivilian.h"

#include "NavMesh/NavMeshGrid.h"
#include "ai/Goals/GoalList.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Base/Archive.h"

#include <gtest/gtest.h>

using namespace patterntest;

namespace
{
	class CivilianPatternTest : public PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			// The first NPC added, so its controller is Npcs[0] throughout these tests.
			Civilian = AddPatternNpc<ABaseCivilian>(50.f);
		}
		ABaseCivilian* Civilian = nullptr;
	};

	// The sign is checked before the frame time is taken off: 0.1 is still counted down and ends
	// at -0.1, and from there the timer stands still. Any value below 0 therefore means it has run
	// out, not just -1.
	TEST_F(CivilianPatternTest, TheReactionTimerCountsDownWhileItIsNotNegative)
	{
		Civilian->ReactionTimer = 0.5f;
		std::vector<FLOAT> Seen;
		for (INT i = 0; i < 4; ++i)
		{
			PatternFrame(0.2f);
			Seen.push_back(Civilian->ReactionTimer);
		}
		EXPECT_NEAR(0.3f, Seen[0], 1e-5f);
		EXPECT_NEAR(0.1f, Seen[1], 1e-5f);
		EXPECT_NEAR(-0.1f, Seen[2], 1e-5f);
		EXPECT_EQ(Seen[2], Seen[3]) << "below 0 it stays";
	}

	TEST_F(CivilianPatternTest, TheLeadersAlertIsTakenOnceAndAnIncapacitatedLeaderSharesNothing)
	{
		// The second NPC added, hence Npcs[1] below. Leader names a pawn, while the alert level is
		// read from that pawn's pattern.
		ABaseCivilian* Leader = AddPatternNpc<ABaseCivilian>(300.f);
		Leader->AlertLevel = 5;
		Civilian->Leader = Npcs[1]->Pawn;
		// Health 0 is what makes the leader incapacitated; its level of 5 must not pass on until
		// the health is back.
		Npcs[1]->Pawn->Health = 0;
		PatternFrame();
		EXPECT_EQ(0, Civilian->AlertLevel);
		Npcs[1]->Pawn->Health = 100;
		PatternFrame();
		EXPECT_EQ(5, Civilian->AlertLevel);
		EXPECT_EQ(1, Civilian->TimesAlerted);
		PatternFrame();
		EXPECT_EQ(1, Civilian->TimesAlerted) << "still alerted: the hook does not run again";
		// Lowering the leader to 0 must not calm the follower, which keeps its 5.
		Leader->AlertLevel = 0;
		PatternFrame();
		EXPECT_EQ(5, Civilian->AlertLevel) << "the frame only ever raises";
	}

	TEST_F(CivilianPatternTest, ResettingTheMoveParametersSetsTheSearchDefaults)
	{
		// Every field checked with a preset starts away from its default, so the reset has to
		// write it. Of 0xF0F the bits 0x1 and 0x8 go, while 0x6 and 0xF00 come out set: 0xF06.
		Civilian->MoveFlags = 0xF0Fu;
		Civilian->MoveStepIndex = 7;
		Civilian->MoveNearDistance = 1.f;
		Civilian->ResetMoveParameters();
		EXPECT_EQ(0xF06u, Civilian->MoveFlags);
		EXPECT_EQ(0, Civilian->MoveStepIndex);
		EXPECT_EQ(-1.f, Civilian->MoveStepTime);
		EXPECT_EQ(150.f, Civilian->MoveNearDistance);
		EXPECT_EQ(500.f, Civilian->MoveFarDistance);
		EXPECT_EQ(1.5f, Civilian->MoveSpeedScale);
	}

	TEST_F(CivilianPatternTest, StoppingFreesTheSearchSlotsThisPawnHoldsOnly)
	{
		APawn* Mine = Npcs[0]->Pawn;
		AddPatternNpc<ABaseCivilian>(400.f);
		APawn* Other = Npcs[1]->Pawn;
		// Both slots first belong to another pawn, and stopping this one must leave them alone.
		Manager->SoldierSlotPawn = Other;
		Manager->CivilianSlotPawn = Other;
		Civilian->StopBehavior();
		EXPECT_EQ(Other, Manager->SoldierSlotPawn);
		EXPECT_EQ(Other, Manager->CivilianSlotPawn);
		Manager->SoldierSlotPawn = Mine;
		Manager->CivilianSlotPawn = Mine;
		Civilian->LatentAction = CLT_PickNextSearchPoint;
		// Running and Success are set together to show that stopping clears the first and keeps
		// the second.
		Civilian->LatentFlags = PLT_Running | PLT_Success;
		Civilian->StopBehavior();
		EXPECT_EQ(nullptr, Manager->SoldierSlotPawn);
		EXPECT_EQ(nullptr, Manager->CivilianSlotPawn);
		EXPECT_EQ(0, Civilian->LatentAction);
		EXPECT_EQ(PLT_Success, Civilian->LatentFlags) << "the outcome of the last action stays";
		// Both slots are claimed again, because StopBehavior has just emptied them and Interrupt
		// has to be seen freeing one and sparing the other.
		Manager->CivilianSlotPawn = Mine;
		Manager->SoldierSlotPawn = Mine;
		Civilian->Interrupt();
		EXPECT_EQ(nullptr, Manager->CivilianSlotPawn);
		EXPECT_EQ(Mine, Manager->SoldierSlotPawn) << "a civilian's interruption frees only the civilian slot";
	}

	TEST_F(CivilianPatternTest, AnAlarmedCivilianRunsToThePlaceOfItsAreaFarthestFromTheThreat)
	{
		UENavMesh* Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
		// Ten by four squares of 100, so the floor spans x 0 to 1000 and y 0 to 400. The threat
		// stands near the low end of X, which makes the high end the way out.
		navtest::FillGrid(*Mesh, 10, 4);
		Npcs[0]->NavMesh = Mesh;
		Npcs[0]->Pawn->Location = FVector(250.f, 150.f, 40.f);
		AEAIPawn* Threat = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Threat->Location = FVector(100.f, 200.f, 40.f);

		// An event of type 30 raises no alarm: the behaviour stays at its default and the goal
		// list keeps its single goal.
		FAIEvent Quiet = Event(30, Threat->Location, Threat);
		Civilian->EventCallBack(Quiet, Npcs[0]);
		EXPECT_EQ(CB_Default, Civilian->CivilianBehaviour);
		EXPECT_EQ(1, Npcs[0]->GoalList->Num());

		FAIEvent Alarm = Event(122, Threat->Location, Threat);
		Civilian->EventCallBack(Alarm, Npcs[0]);
		EXPECT_EQ(CB_Fleeing, Civilian->CivilianBehaviour);
		UEGoal* Head = Npcs[0]->GoalList->Head;
		ASSERT_NE(nullptr, Head);
		EXPECT_EQ(GOAL_MoveTo, Head->GoalType);
		EXPECT_EQ(FName(TEXT("Flee")), Head->GoalName);
		EXPECT_EQ(MOVE_StandJog, Head->MoveFlag);
		// X above 900 together with Y below 100 narrows the target to square (9, 0), a corner of
		// the floor.
		EXPECT_GT(Head->GoalLocation.X, 900.f) << "the far end of the floor";
		EXPECT_LT(Head->GoalLocation.Y, 100.f);
		// The same alarm again while already fleeing must not queue a second Flee goal, so the
		// list stays at the goal it had and the one flight.
		Civilian->EventCallBack(Alarm, Npcs[0]);
		EXPECT_EQ(2, Npcs[0]->GoalList->Num()) << "one flight at a time";
	}

	TEST_F(CivilianPatternTest, TheMeshUpdateRateFollowsCombatMovementAimingAndTimedBehaviour)
	{
		struct FCase
		{
			DWORD Flags;
			UBOOL bMoving;
			UBOOL bAiming;
			FLOAT Rate;
		};
		// In combat, moving halves the rate from 20 to 10. Outside combat, aiming gives 20 even on
		// the move, timed behaviour gives 5, and plain movement 1.
		const FCase Cases[] = {
			{PTF_Combat, 1, 0, 10.f}, {PTF_Combat, 0, 0, 20.f}, {0, 1, 1, 20.f}, {PTF_TimedBehaviour, 1, 0, 5.f}, {0, 1, 0, 1.f},
		};
		AEAIPawn* Body = Cast<AEAIPawn>(Npcs[0]->Pawn);
		for (const FCase& C : Cases)
		{
			// The same civilian serves all rows, so each row sets all three inputs and nothing
			// carries over from the row before.
			Civilian->PatternFlags = C.Flags;
			Body->Velocity = C.bMoving ? FVector(100.f, 0.f, 0.f) : FVector(0.f, 0.f, 0.f);
			Body->bAiming = C.bAiming;
			EXPECT_FLOAT_EQ(C.Rate, Civilian->GetMeshUpdateRate()) << C.Flags << ' ' << C.bMoving << ' ' << C.bAiming;
		}
	}

	TEST_F(CivilianPatternTest, TheSearchManagerIsTheControllersAndThePatternAnswersIt)
	{
		AEAIController* C = Npcs[0];
		ASSERT_NE(nullptr, C->SearchManager) << "made with the goal list";
		EXPECT_EQ(C->GetOuter(), C->SearchManager->GetOuter());
		EXPECT_EQ(C, C->SearchManager->Controller);
		EXPECT_EQ(C->SearchManager, Civilian->GetSearchManager());
		// The cast gives the address of the civilian's FSearchHost part, which need not equal the
		// address of the civilian itself.
		EXPECT_EQ(static_cast<FSearchHost*>(Civilian), C->SearchManager->Host);
		Civilian->Controller = nullptr;
		EXPECT_EQ(nullptr, Civilian->GetSearchManager()) << "no controller, no search";
		// Put back so that the civilian leaves the test with the controller it came with.
		Civilian->Controller = C;
	}

	TEST_F(CivilianPatternTest, TheFleeRouteResetForgetsTheRouteAndItsCounters)
	{
		Civilian->FleeVectorA = FVector(1.f, 2.f, 3.f);
		Civilian->FleeVectorB = FVector(4.f, 5.f, 6.f);
		Civilian->FleeTriangles.AddItem(7);
		Civilian->FleePoints.AddItem(FVector(8.f, 9.f, 10.f));
		for (INT i = 0; i < 4; ++i)
		{
			Civilian->FleeScores[i] = 11.f + i;
			Civilian->FleeIndices[i] = i;
		}
		// Belongs to the path query, not to the route: the reset must leave it, and the
		// FindFleeRoute call further down must empty it.
		Civilian->PathTriangles.AddItem(3);
		Civilian->ResetFleeRoute();
		EXPECT_TRUE(Civilian->FleeVectorA.IsZero());
		EXPECT_TRUE(Civilian->FleeVectorB.IsZero());
		EXPECT_EQ(0, Civilian->FleeTriangles.Num());
		EXPECT_EQ(0, Civilian->FleePoints.Num());
		for (INT i = 0; i < 4; ++i)
		{
			EXPECT_EQ(0.f, Civilian->FleeScores[i]) << i;
			// Cleared to -1, since 0 would be a valid index.
			EXPECT_EQ(-1, Civilian->FleeIndices[i]) << i;
		}
		EXPECT_EQ(1, Civilian->PathTriangles.Num()) << "the last path query is not the route's";
		EXPECT_EQ(FRA_Undecided, Civilian->FindFleeRoute(1));
		EXPECT_EQ(0, Civilian->PathTriangles.Num()) << "each check starts from an empty path";
	}

	TEST_F(CivilianPatternTest, TheActorsThePatternNamesAreForgottenWhenTheyAreDestroyed)
	{
		// Plays the part of a cleanup pass: Serialize hands it each object pointer by reference,
		// and it nulls those whose actor is about to be destroyed.
		class FForgetDying : public FArchive
		{
		public:
			FArchive& SerializeObject(UObject*& Object) override
			{
				// Cast gives null for an empty reference and for an object that is no actor, so
				// both pass through unchanged.
				if (AActor* A = Cast<AActor>(Object); A && A->IsPendingDestroy()) Object = nullptr;
				return *this;
			}
		};
		AActor* Gone = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		AActor* Kept = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		Civilian->AreaVolume = Civilian->ScriptedEventSource = Civilian->MoveThreat = Gone;
		Civilian->ViewTarget = Civilian->GoalActor = Gone;
		Civilian->MarkedActors.AddItem(Gone);
		Civilian->MarkedActors.AddItem(Kept);
		// Marked by hand just for the pass and unmarked after it, so the object is not left
		// looking as if its destruction were under way.
		Gone->ActorFlags1 |= AF1_PendingDestroy;
		FForgetDying Cleanup;
		Civilian->Serialize(Cleanup);
		Gone->ActorFlags1 &= ~AF1_PendingDestroy;
		for (AActor* A : {Civilian->AreaVolume, Civilian->ScriptedEventSource, Civilian->MoveThreat, Civilian->ViewTarget, Civilian->GoalActor})
			EXPECT_EQ(nullptr, A);
		// The archive only nulls pointers, so it is the civilian's own Serialize that drops the
		// emptied entry and lets the list shrink from 2 to 1.
		ASSERT_EQ(1, Civilian->MarkedActors.Num());
		EXPECT_EQ(Kept, Civilian->MarkedActors(0));
	}
}
