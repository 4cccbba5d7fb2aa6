// AI events from sending to delivery: personal events in order, once, and
// held while the receiver is busy; stimuli by strength, claim and nearness;
// goal results that advance the goal list without reaching any queue.
#include "AIEventFixture.h"

#include "ai/Manager/AISubManagers.h"

#include <gtest/gtest.h>

using namespace aitest;

namespace
{
	// Adds nothing to the fixture but a suite name. A test sends straight to the manager, looks at
	// its two queues, then calls EndFrame to run the delivery pass and move the frame number on.
	// The recording patterns made by AddNpc share one Log, so its order is the order of delivery
	// across NPCs too.
	class AIEventDispatchTest : public AIWorldTest
	{
	};

	TEST_F(AIEventDispatchTest, PersonalEventsReachTheReceiverInOrderAndDuplicatesOnce)
	{
		AEAIController* A = AddNpc(0.f);
		AActor* Someone = Npcs[0]->Pawn;
		Send(A, 150, 0.f, Someone);
		Send(A, 140, 0.f, Someone);
		Send(A, 150, 0.f, Someone);  // same receiver, code, subject and second actor
		Send(A, 150, 0.f, nullptr);  // another subject: a different event
		EXPECT_TRUE(Log.empty()) << "personal events wait for the delivery pass";
		EndFrame();
		// Four sends leave three records: the third send equals the first and is dropped, while
		// the one with a null subject is kept although its code is 150 again.
		EXPECT_EQ(Codes(), (std::vector<BYTE>{150, 140, 150}));
		EXPECT_EQ(Manager->DirectEvents.Num(), 0);
	}

	TEST_F(AIEventDispatchTest, ABusyReceiverKeepsItsEventsUntilItIsFree)
	{
		AEAIController* A = AddNpc(0.f);
		// The fixture's Interrupt clears PLF_LatentBusy and not PLF_Busy, so in this test the
		// receiver becomes free only when the flag is reset by hand below.
		PatternOf(A).Latent = PLF_Busy;
		Send(A, 150);
		for (INT Frame = 0; Frame < 5; ++Frame) EndFrame();
		EXPECT_TRUE(Log.empty());
		EXPECT_EQ(Manager->DirectEvents.Num(), 1);
		PatternOf(A).Latent = 0;
		EndFrame();
		EXPECT_EQ(Codes(), (std::vector<BYTE>{150}));
	}

	TEST_F(AIEventDispatchTest, AnInterruptCodeInterruptsALatentActionOutsideCombatOnly)
	{
		AEAIController* Calm = AddNpc(0.f);
		AEAIController* Fighting = AddNpc(5000.f);
		// Both NPCs start with the same latent action and differ only in the combat mode, so the
		// different outcomes below come from that mode alone.
		PatternOf(Calm).Latent = PLF_LatentBusy;
		PatternOf(Fighting).Latent = PLF_LatentBusy;
		PatternOf(Fighting).Mode = PMF_Combat;
		Send(Calm, 187);
		Send(Fighting, 187);
		EndFrame();
		EXPECT_EQ(PatternOf(Calm).Interrupts, 1);
		EXPECT_EQ(PatternOf(Fighting).Interrupts, 0) << "a pattern in combat decides itself";
		// The interrupt and the delivery fall in the same pass: Interrupt clears the calm
		// pattern's latent flag, and its event is logged before EndFrame returns.
		ASSERT_EQ(Log.size(), 1u);
		EXPECT_EQ(Log[0].Receiver, Calm);
		// The fighting pattern agrees to be interrupted the next frame.
		PatternOf(Fighting).AskedToInterrupt = 1;
		// Nothing is sent again here. The event delivered now is the one that stayed queued
		// through the first pass.
		EndFrame();
		EXPECT_EQ(PatternOf(Fighting).Interrupts, 1);
		ASSERT_EQ(Log.size(), 2u);
		EXPECT_EQ(Log[1].Receiver, Fighting);
	}

	TEST_F(AIEventDispatchTest, PersonalEventsForAHeldNpcAreDroppedAndNullReceiversIgnored)
	{
		AEAIController* A = AddNpc(0.f);
		// The flag has to be set before sending, because a held NPC's event is refused at the
		// send: the queue is already empty before any pass runs.
		A->AIControllerFlags |= ACF_Grabbed;
		Send(A, 150);
		Send(nullptr, 150);
		EXPECT_EQ(Manager->DirectEvents.Num(), 0);
		EndFrame();
		EXPECT_TRUE(Log.empty());
	}

	TEST_F(AIEventDispatchTest, ImmediateCodesAreDeliveredAsPersonalEvents)
	{
		AEAIController* A = AddNpc(0.f);
		// Code 72 is otherwise queued as a stimulus, as the sorting test below shows. Listing it
		// here moves it to the direct queue.
		Manager->ImmediateCodes.AddItem(72);
		Send(A, 72);
		EXPECT_EQ(Manager->DirectEvents.Num(), 1);
		EXPECT_EQ(Manager->PendingStimuli.Num(), 0);
	}

	TEST_F(AIEventDispatchTest, StimuliQueueSortedByCodeKeepingTheSendingOrder)
	{
		AEAIController* A = AddNpc(0.f);
		const BYTE Sent[] = {101, 72, 90, 72, 128, 0};
		// The X coordinate carries the sending index, which tells the two stimuli with code 72
		// apart after sorting.
		for (INT i = 0; i < 6; ++i) Send(A, Sent[i], static_cast<FLOAT>(i));
		const BYTE Expected[] = {0, 72, 72, 90, 101, 128};
		// The sending index expected at each place: code 0 was sent last (5), the two 72s keep
		// their order (1 before 3), then come 90 (2), 101 (0) and 128 (4).
		const FLOAT ExpectedX[] = {5.f, 1.f, 3.f, 2.f, 0.f, 4.f};
		ASSERT_EQ(Manager->PendingStimuli.Num(), 6);
		for (INT i = 0; i < 6; ++i)
		{
			EXPECT_EQ(Manager->PendingStimuli(i).Code, Expected[i]) << i;
			EXPECT_EQ(Manager->PendingStimuli(i).Location.X, ExpectedX[i]) << i;
			EXPECT_EQ(Manager->PendingStimuli(i).Receiver, A);
		}
	}

	TEST_F(AIEventDispatchTest, EachNpcGetsOnlyItsStrongestStimulus)
	{
		AEAIController* A = AddNpc(0.f);
		Send(A, 72);
		// The strongest code is sent in the middle, so neither a first-wins nor a last-wins rule
		// would pass. The weaker two are discarded with the pass, not kept for a later frame.
		Send(A, 101);
		Send(A, 90);
		EndFrame();
		EXPECT_EQ(Codes(), (std::vector<BYTE>{101}));
		EXPECT_EQ(Manager->PendingStimuli.Num(), 0);
	}

	TEST_F(AIEventDispatchTest, OfTheNpcsAddressedWithOneCodeTheNearestFreeOneGetsIt)
	{
		struct FCase
		{
			const char* What;
			FLOAT Where;
			INT Busy;  // index of a busy NPC, -1 none
			INT Expected;
		};
		// From 420 the NPCs at 0, 400 and 1000 are 420, 20 and 580 away, so index 1 wins. With
		// that one busy, 420 beats 580 and index 0 gets it.
		const FCase Cases[] = {
			{"nearest at 400", 420.f, -1, 1},
			{"standing on the spot", 0.f, -1, 0},
			{"the nearest is busy: the next nearest", 420.f, 1, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Log.clear();
			// Each case builds its world anew. The controllers go before Patterns is cleared,
			// since they hold plain pointers into it, and Npcs is cleared so that TearDown does
			// not destroy the same controllers twice.
			for (AEAIController* C : Npcs) C->Destroy();
			Npcs.clear();
			Patterns.clear();
			Manager->Controllers.Empty();
			const FLOAT Xs[] = {0.f, 400.f, 1000.f};
			for (FLOAT X : Xs) AddNpc(X);
			if (Case.Busy >= 0) PatternOf(Npcs[Case.Busy]).Latent = PLF_Busy;
			for (AEAIController* C : Npcs) Send(C, 60, Case.Where);
			EndFrame();
			// Three stimuli were sent and one is delivered: NPCs addressed with the same code
			// compete for it.
			ASSERT_EQ(Log.size(), 1u);
			EXPECT_EQ(Log[0].Receiver, Npcs[Case.Expected]);
		}
	}

	TEST_F(AIEventDispatchTest, WhenEveryAddressedNpcIsBusyTheStimuliWaitForTheNextFrame)
	{
		for (FLOAT X : {0.f, 400.f, 1000.f}) PatternOf(AddNpc(X)).Latent = PLF_Busy;
		for (AEAIController* C : Npcs) Send(C, 60, 10.f);
		EndFrame();
		EXPECT_TRUE(Log.empty());
		EXPECT_EQ(Manager->PendingStimuli.Num(), 3);
		// The farthest NPC is freed, 990 units from the stimulus, against 10 and 390 for the busy
		// ones. Being free counts before being near, and its delivery also clears the two stimuli
		// of the others.
		PatternOf(Npcs[2]).Latent = 0;
		EndFrame();
		ASSERT_EQ(Log.size(), 1u);
		EXPECT_EQ(Log[0].Receiver, Npcs[2]);
		EXPECT_EQ(Manager->PendingStimuli.Num(), 0);
	}

	TEST_F(AIEventDispatchTest, AClaimedStimulusIsDroppedExceptTheExemptCodes)
	{
		AEAIController* A = AddNpc(0.f);
		AEAIController* Claimer = AddNpc(3000.f);
		// The claimer receives nothing itself. Its IsHandlingEvent answers yes to whatever it is
		// asked, so code 72 gets through below because of the code, not because the claim has
		// ended.
		PatternOf(Claimer).Claims = 1;
		Send(A, 60);
		EndFrame();
		EXPECT_TRUE(Log.empty()) << "another NPC already deals with it";
		Send(A, 72);
		EndFrame();
		EXPECT_EQ(Codes(), (std::vector<BYTE>{72}));
	}

	TEST_F(AIEventDispatchTest, StimuliForDeadOrPatternlessNpcsAreDropped)
	{
		AEAIController* Dead = AddNpc(0.f);
		Dead->Pawn->Health = 0;
		AEAIController* Mindless = AddNpc(100.f, 0);
		Send(Dead, 60);
		// A different code from the one above, so the two stimuli do not compete and each must be
		// dropped for its own receiver's sake.
		Send(Mindless, 61);
		EndFrame();
		EXPECT_TRUE(Log.empty());
		EXPECT_EQ(Manager->PendingStimuli.Num(), 0);
	}

	TEST_F(AIEventDispatchTest, GoalResultsAdvanceTheListAndReachOnlyTheGlobalPattern)
	{
		AEAIController* A = AddNpc(0.f);
		FRecordingPattern Global;
		std::vector<FDelivered> GlobalLog;
		Global.Log = &GlobalLog;
		// The manager now points at a local object, so the pointer is cleared at the end of the
		// test, before TearDown uses the manager again.
		Manager->GlobalPattern = &Global;
		UEGoal* Walk = appNewGoal(GTransientPackage, Manager->Goals);
		Walk->GoalType = GOAL_MoveTo;
		Walk->GoalName = FName(TEXT("Walk"));
		Walk->GoalParam = 7;
		Walk->Priority = 10;
		A->GoalList->InsertGoal(Walk);
		ASSERT_EQ(A->GoalList->Head, Walk);

		Send(A, AIEVENT_GoalFailed);
		// Checked before any EndFrame: the list moves on inside the send itself, and the finished
		// goal's type, name and parameter are kept in the Last fields.
		EXPECT_EQ(A->GoalList->Head, A->GetDefaultGoal());
		EXPECT_EQ(A->LastGoalSucceeded, 0);
		EXPECT_EQ(A->LastGoalType, GOAL_MoveTo);
		EXPECT_EQ(A->LastGoalName, FName(TEXT("Walk")));
		EXPECT_EQ(A->LastGoalParam, 7);
		EXPECT_EQ(Manager->DirectEvents.Num(), 0);
		EndFrame();
		EXPECT_TRUE(Log.empty());
		ASSERT_EQ(GlobalLog.size(), 1u);
		EXPECT_EQ(GlobalLog[0].Code, AIEVENT_GoalFailed);
		// The default goal stays: a second result leaves the list as it is.
		Send(A, AIEVENT_GoalSucceeded);
		EXPECT_EQ(A->GoalList->Head, A->GetDefaultGoal());
		EXPECT_EQ(A->LastGoalSucceeded, 1);
		Manager->GlobalPattern = nullptr;
	}

	TEST_F(AIEventDispatchTest, GroupPatternsHearAGroupMemberDownAsADownedPawn)
	{
		AEAIController* A = AddNpc(0.f);
		AEAIController* Outsider = AddNpc(100.f);
		FRecordingPattern Group;
		std::vector<FDelivered> GroupLog;
		Group.Log = &GroupLog;
		// HasMember compares against this list, so the outsider's event below must not reach the
		// group although it has the same code.
		Group.Members = {A};
		Manager->GroupPatterns.AddItem(&Group);
		Send(A, AIEVENT_GroupMemberDown);
		Send(Outsider, AIEVENT_GroupMemberDown, 100.f);
		ASSERT_EQ(GroupLog.size(), 1u);
		// The group hears the translated code, while both queued stimuli, the outsider's included,
		// keep the code they were sent with.
		EXPECT_EQ(GroupLog[0].Code, AIEVENT_DownedPawn);
		EXPECT_EQ(GroupLog[0].Receiver, A);
		ASSERT_EQ(Manager->PendingStimuli.Num(), 2);
		EXPECT_EQ(Manager->PendingStimuli(0).Code, AIEVENT_GroupMemberDown);
		Manager->GroupPatterns.Empty();
	}

	TEST_F(AIEventDispatchTest, AReflexConsumesTheEventBeforeAnyQueue)
	{
		AEAIController* A = AddNpc(0.f);
		PatternOf(A).ReflexTakes = 1;
		Send(A, 150);
		// Code 150 would go to the direct queue and 60 to the stimuli, so the two sends cover both
		// ways in.
		Send(A, 60);
		EXPECT_EQ(Manager->DirectEvents.Num(), 0);
		EXPECT_EQ(Manager->PendingStimuli.Num(), 0);
	}

	TEST_F(AIEventDispatchTest, AHandlerThatKeepsSendingCannotHoldThePassForEver)
	{
		// A pattern that answers every event with another one for itself.
		class FEcho : public FRecordingPattern
		{
		public:
			AEAIManager* Manager = nullptr;
			INT Calls = 0;
			void EventCallBack(const FAIEvent& Event, AEAIController* Controller) override
			{
				++Calls;
				// The event sent back equals the one being delivered, so more than one call also
				// shows that a record in delivery does not block an equal new one as a duplicate.
				Manager->SendAIEvent(Controller, Event);
			}
		};
		AEAIController* A = AddNpc(0.f);
		FEcho Echo;
		Echo.Manager = Manager;
		A->Pattern = &Echo;
		Send(A, 150);
		EndFrame();
		EXPECT_GT(Echo.Calls, 1) << "records appended during the pass run in the same pass";
		EXPECT_LT(Echo.Calls, 1000);
		EXPECT_EQ(Manager->DirectEvents.Num(), 1) << "the rest waits for the next frame";
		// Echo ends with this scope while the controller lives until TearDown, so the pointer has
		// to go first.
		A->Pattern = nullptr;
	}

	TEST_F(AIEventDispatchTest, AControllerThatGoesTakesItsQueuedEventsWithIt)
	{
		AEAIController* A = AddNpc(0.f);
		Send(A, 150);
		Send(A, 60);
		// The clean-up is called directly, without destroying the object: Npcs still holds the
		// controller, and TearDown destroys it.
		A->OnDestroyActor();
		EXPECT_EQ(Manager->DirectEvents.Num(), 0);
		EXPECT_EQ(Manager->PendingStimuli.Num(), 0);
		EXPECT_EQ(Manager->Controllers.Num(), 0);
	}

	// A tick that only updates viewports leaves the manager's helpers and slot
	// pawns as they are; a full tick drives the helpers and frees a slot whose
	// pawn lost its mind.
	TEST_F(AIEventDispatchTest, AViewportsOnlyTickLeavesTheManagerAsItIs)
	{
		AEAIController* A = AddNpc(0.f);
		APawn* Mindless = A->Pawn;
		// The pawn stays but has no controller, which is the state that makes a full tick free its
		// slot. The link is restored at the end, before TearDown.
		Mindless->Controller = nullptr;
		Manager->SoldierSlotPawn = Mindless;
		Manager->CivilianSlotPawn = Mindless;
		Manager->Tick(1.f / 30.f, 1);
		// The helpers do not exist until the first full tick creates them, so a null pointer here
		// shows that the viewport tick did not get that far.
		EXPECT_EQ(Manager->ChangedActorManager, nullptr);
		EXPECT_EQ(Manager->SoldierSlotPawn, Mindless);
		Manager->Tick(1.f / 30.f, 0);
		ASSERT_NE(Manager->ChangedActorManager, nullptr);
		EXPECT_EQ(Manager->ChangedActorManager->Updates, 1);
		EXPECT_EQ(Manager->SRAManager->Updates, 1);
		EXPECT_EQ(Manager->SoldierSlotPawn, nullptr);
		EXPECT_EQ(Manager->CivilianSlotPawn, nullptr) << "a civilian's slot too, or every hide search would wait for it";
		Mindless->Controller = A;
	}

	// What the other NPCs stand on or hold comes from the driven NPCs with an
	// able pawn that the player does not hold, the asker left out; focus and
	// reserved points only where set.
	TEST_F(AIEventDispatchTest, TheOtherNpcsPointsComeFromDrivenAbleNpcsNotHeld)
	{
		AEAIController* Asker = AddNpc(0.f);
		AEAIController* Waiting = AddNpc(100.f);
		Waiting->WaitFocus = FVector(5.f, 5.f, 0.f);
		PatternOf(Waiting).Reserved = FVector(7.f, 7.f, 0.f);
		AddNpc(200.f, 0);
		AEAIController* Dead = AddNpc(300.f);
		Dead->Pawn->Health = 0;
		Dead->WaitFocus = FVector(1.f, 0.f, 0.f);
		AEAIController* Held = AddNpc(400.f);
		Held->AIControllerFlags |= ACF_Grabbed;
		Held->WaitFocus = FVector(2.f, 0.f, 0.f);
		AddNpc(500.f);
		Asker->WaitFocus = FVector(3.f, 0.f, 0.f);

		TArray<FVector> Out;
		// A leftover entry, to show that a collecting call empties the array before filling it.
		// The same array is reused by the calls below.
		Out.AddItem(FVector(9.f, 9.f, 9.f));
		Manager->CollectOtherPawnLocations(Asker, Out);
		// Of six NPCs the ones at 100 and 500 remain: the asker, the one without a pattern at 200,
		// the dead one at 300 and the held one at 400 are left out.
		ASSERT_EQ(Out.Num(), 2);
		EXPECT_EQ(Out(0).X, 100.f);
		EXPECT_EQ(Out(1).X, 500.f);
		Manager->CollectOtherFocusPoints(Asker, Out);
		// The NPC at 500 passes the same filter but never had a focus point set, so it adds
		// nothing.
		ASSERT_EQ(Out.Num(), 1);
		EXPECT_EQ(Out(0), FVector(5.f, 5.f, 0.f));
		Manager->CollectOtherPatternPoints(Asker, Out);
		ASSERT_EQ(Out.Num(), 1);
		EXPECT_EQ(Out(0), FVector(7.f, 7.f, 0.f));
		Manager->CollectOtherFocusPoints(Waiting, Out);
		ASSERT_EQ(Out.Num(), 1) << "the asker counts for the others";
		EXPECT_EQ(Out(0).X, 3.f);
	}

	TEST_F(AIEventDispatchTest, LightsComeAndGoEveryOccurrenceAtOnce)
	{
		AActor* Lamp = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		AActor* Other = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		Manager->AddLight(Lamp);
		Manager->AddLight(Other);
		Manager->AddLight(Lamp);
		Manager->AddLight(nullptr);
		// Three of four calls are stored: the lamp is listed twice, and null is ignored. One
		// removal then takes out both lamp entries.
		EXPECT_EQ(Manager->Lights.Num(), 3);
		Manager->RemoveLight(Lamp);
		ASSERT_EQ(Manager->Lights.Num(), 1);
		EXPECT_EQ(Manager->Lights(0), Other);
	}
}
