// An interaction on an object near the player: offered, shown, started,
// used, stopped and withdrawn in the game's box room, and the global
// manager's locks, timed window and clean-up.
#include "GameplayTestSupport.h"

#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"

using gameplaytest::GameplayRoomTest;

class InteractionUseTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Global = static_cast<UGameplayTestGlobalManager*>(UObject::ConstructObject(UGameplayTestGlobalManager::StaticClass(), GTransientPackage));
		// The level info points at the manager as well, so code that starts from the level and
		// code that starts from a controller reach the same one.
		Info->InteractionManager = Global;
	}
	void TearDown() override
	{
		// The pointer is cleared before the manager is deleted, and both happen before the room is
		// taken down, so that nothing in the clean-up can follow a dangling pointer.
		Info->InteractionManager = nullptr;
		delete Global;
		GameplayRoomTest::TearDown();
	}
	UGameplayTestGlobalManager* Global = nullptr;
};

TEST_F(InteractionUseTest, AnInteractionOfferedByAnObjectNearThePlayerStartsAndEnds)
{
	// The start must be there before the login, which needs a place to put the player's pawn.
	Place(APlayerStart::StaticClass(), FVector(-30, 0, 0));
	FString Error;
	APlayerController* C = RaiseLogin(Error);
	ASSERT_NE(C, nullptr) << coretest::Narrow(*Error);
	ASSERT_NE(C->Pawn, nullptr);
	UGameplayTestManager* M = static_cast<UGameplayTestManager*>(UObject::ConstructObject(UGameplayTestManager::StaticClass(), C));
	// The field is looked up by name and written at its offset in the object, so the class must
	// really have an object property of that name; hence the assertion before the write.
	UObjectProperty* P = Cast<UObjectProperty>(C->GetClass()->FindProperty(TEXT("InteractionManager")));
	ASSERT_NE(P, nullptr);
	*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(C) + P->Offset) = M;
	// Registers the controller with the global manager, and the locks taken below are kept under
	// that controller.
	M->SetGlobalManager(C, Global);
	EXPECT_EQ(Global->NumControllers, 1);

	// A console beside the player, with its interaction on it.
	AGameplayTestObject* Console = Object(C->Pawn->Location + FVector(40, 0, 0));
	Console->CollisionRadius = 10.f;
	Console->CollisionHeight = 20.f;
	AGameplayTestInteraction* Use = Interaction(nullptr, Console->Location);
	Use->Owner = Console;
	Use->Description = TEXT("Use the console");
	Use->InteractFlags = IF_Managed;
	Use->CoopKindMask = 0x1;
	Use->PostBeginPlay();
	// The interaction takes its size from its owner plus 50 on each measure: 10 + 50 = 60 and 20 +
	// 50 = 70. So the console's size and the Owner must be set before PostBeginPlay, which also
	// attaches the interaction to the console.
	EXPECT_FLOAT_EQ(Use->CollisionRadius, 60.f);
	EXPECT_FLOAT_EQ(Use->CollisionHeight, 70.f);
	EXPECT_EQ(Use->Base, Console);

	// Offered, shown and reachable.
	M->AddInteraction(Use);
	Use->UserController = C;
	EXPECT_TRUE(Use->IsReachable());
	TArray<FInteractionText> Lines;
	Use->AddInteractItems(Lines, C);
	ASSERT_EQ(Lines.Num(), 1);
	EXPECT_EQ(coretest::Narrow(*Lines(0).Text), "Use the console");
	EXPECT_EQ(Lines(0).Kind, 0);

	// Started with the kind of the chosen line: locked while in use.
	M->SelectNext();
	ASSERT_EQ(M->GetSelectedInteraction(), Use);
	// The start asks the global manager for the interaction. As it is managed, it is locked and
	// entered once in the controller's list.
	Use->InitInteract(C, Lines(0).Kind);
	EXPECT_EQ(Use->Count("InitInteract"), 1);
	EXPECT_TRUE(Use->IsLocked());
	ASSERT_EQ(Global->Controllers.Num(), 1);
	EXPECT_EQ(Global->Controllers(0)->LockedInteractions.Num(), 1);
	// Using it while it is held neither adds a second lock nor releases the first.
	Use->Interact(C);
	EXPECT_EQ(Global->Controllers(0)->LockedInteractions.Num(), 1);
	// A second start while locked is refused.
	Global->RequestInteraction(M, Use);
	EXPECT_EQ(Global->Controllers(0)->LockedInteractions.Num(), 1);

	// Ended: free again, then withdrawn from the player.
	Use->StopInteract(C);
	EXPECT_FALSE(Use->IsLocked());
	EXPECT_EQ(Global->Controllers(0)->LockedInteractions.Num(), 0);
	// Stopping only gives up the lock. The offer stays in the player's list until it is withdrawn,
	// which also clears the user.
	Use->WithdrawFrom(C->Pawn);
	EXPECT_EQ(M->GetInteractionCount(), 0);
	EXPECT_EQ(Use->UserController, nullptr);
}

TEST_F(InteractionUseTest, AnInteractionWithoutAUserOrPawnIsNotReachable)
{
	AGameplayTestInteraction* I = Interaction();
	EXPECT_FALSE(I->IsReachable());
	// This adds a user but still no pawn, and without a pawn there is no position to judge the
	// reach from.
	I->UserController = Player(FVector(0, 0, 0), nullptr);
	EXPECT_FALSE(I->IsReachable());
	TArray<FInteractionText> Lines;
	I->AddInteractItems(Lines, nullptr);
	// The value 255 asks for the line's own position as its kind, so the second line gets 1. Any
	// fixed value is kept, as the 7 below shows.
	AEInteractObject::AddInteractText(Lines, TEXT("Second"), 255);
	AEInteractObject::AddInteractText(Lines, TEXT("Fixed"), 7);
	ASSERT_EQ(Lines.Num(), 3);
	EXPECT_EQ(coretest::Narrow(*Lines(0).Text), "-----------");
	EXPECT_EQ(Lines(1).Kind, 1);
	EXPECT_EQ(Lines(2).Kind, 7);
}

TEST_F(InteractionUseTest, ADestroyedInteractionLeavesEveryManagerAndLock)
{
	APlayerController* A = Player(FVector(0, 0, 0), Global);
	APlayerController* B = Player(FVector(50, 0, 0), Global);
	AGameplayTestInteraction* I = Interaction();
	// Managed and timed together, so one request both locks the interaction and leaves it pending.
	// With the two offers that makes four places that refer to it.
	I->InteractFlags = IF_Managed;
	I->CoopType = CT_Timed;
	ManagerOf(A)->AddInteraction(I);
	ManagerOf(B)->AddInteraction(I);
	Global->RequestInteraction(ManagerOf(A), I);
	ASSERT_EQ(Global->PendingInteraction, I);
	ASSERT_EQ(Global->Controllers(0)->LockedInteractions.Num(), 1);
	// Destroying the actor must clear all four places itself, since nobody stops or withdraws the
	// interaction first.
	Level->DestroyActor(I);
	EXPECT_EQ(ManagerOf(A)->GetInteractionCount(), 0);
	EXPECT_EQ(ManagerOf(B)->GetInteractionCount(), 0);
	EXPECT_EQ(Global->Controllers(0)->LockedInteractions.Num(), 0);
	EXPECT_EQ(Global->PendingInteraction, nullptr);
	// The time-out finds nothing to tell.
	Global->Clock += 10.0;
	// The clock is far past the two seconds, so a pending entry left behind would make this tick
	// call into the destroyed interaction.
	Global->Tick();
}

TEST_F(InteractionUseTest, ANewRequestThatDoesNotStackFreesEveryHeldLock)
{
	APlayerController* A = Player(FVector(0, 0, 0), Global);
	AGameplayTestInteraction* First = Interaction();
	AGameplayTestInteraction* Second = Interaction();
	AGameplayTestInteraction* Third = Interaction();
	// Both carry the stacking flag, so the second request joins the first and two locks are held
	// at once.
	First->InteractFlags = Second->InteractFlags = IF_Managed | IF_Stacked;
	Third->InteractFlags = IF_Managed;
	Global->RequestInteraction(ManagerOf(A), First);
	Global->RequestInteraction(ManagerOf(A), Second);
	ASSERT_EQ(Global->Controllers(0)->LockedInteractions.Num(), 2);
	Global->RequestInteraction(ManagerOf(A), Third);
	EXPECT_EQ(Global->Controllers(0)->LockedInteractions.Num(), 0);
	EXPECT_FALSE(First->IsLocked());
	EXPECT_FALSE(Second->IsLocked());
	// The request that emptied the list is locked itself but not listed.
	EXPECT_TRUE(Third->IsLocked());
}

TEST_F(InteractionUseTest, BothPlayersStartingATimedActionWithinTwoSecondsSucceed)
{
	// SecondSetupInitiator tells how the second request was taken: 0 as the partner completing the
	// first, 1 as an initiator of its own. The window includes its end, so 2.0 succeeds and 2.001
	// fails. One able side is enough, and when neither is able both halves fail even within the
	// time.
	const struct { const char* What; DOUBLE Gap; UBOOL bCanA, bCanB; INT FailuresEach; INT SecondSetupInitiator; } Cases[] = {
		{"at once", 0.0, 1, 1, 0, 0},
		{"exactly two seconds apart", 2.0, 1, 1, 0, 0},
		{"one side able", 1.0, 0, 1, 0, 0},
		{"neither side able", 1.0, 0, 0, 1, 1},
		{"too late", 2.001, 1, 1, 1, 1},
	};
	for (const auto& Case : Cases)
	{
		// Each case gets its own manager, so that no clock reading, player or pending action
		// carries over from the case before.
		UGameplayTestGlobalManager* G =
			static_cast<UGameplayTestGlobalManager*>(UObject::ConstructObject(UGameplayTestGlobalManager::StaticClass(), GTransientPackage));
		APlayerController* A = Player(FVector(0, 0, 0), G);
		APlayerController* B = Player(FVector(50, 0, 0), G);
		AGameplayTestInteraction* HalfA = Interaction();
		AGameplayTestInteraction* HalfB = Interaction();
		HalfA->CoopType = HalfB->CoopType = CT_Timed;
		HalfA->bCanCoop = Case.bCanA;
		HalfB->bCanCoop = Case.bCanB;
		G->RequestInteraction(ManagerOf(A), HalfA);
		// The first half is set up at once as initiator, before the partner has done anything, and
		// already names the other player as partner.
		ASSERT_EQ(HalfA->SetupInitiator, std::vector<INT>{1}) << Case.What;
		EXPECT_EQ(HalfA->SetupPartner[0], B) << Case.What;
		G->Clock += Case.Gap;
		G->RequestInteraction(ManagerOf(B), HalfB);
		ASSERT_EQ(HalfB->SetupInitiator.size(), 1u) << Case.What;
		EXPECT_EQ(HalfB->SetupInitiator[0], Case.SecondSetupInitiator) << Case.What;
		EXPECT_EQ(HalfB->SetupPartner[0], A) << Case.What;
		EXPECT_EQ(HalfA->Count("FailedCoopTimedInteraction"), Case.FailuresEach) << Case.What;
		EXPECT_EQ(HalfB->Count("FailedCoopTimedInteraction"), Case.FailuresEach) << Case.What;
		// Nothing stays pending either way: after a failure the late half doesn't become the start
		// of a new wait.
		EXPECT_EQ(G->PendingInteraction, nullptr) << Case.What;
		delete G;
	}
}

TEST_F(InteractionUseTest, APendingTimedActionTimesOutOnlyWithTwoPlayers)
{
	APlayerController* A = Player(FVector(0, 0, 0), Global);
	AGameplayTestInteraction* Half = Interaction();
	Half->CoopType = CT_Timed;
	// Alone there is no partner: nothing is pending and ticks do nothing.
	Global->RequestInteraction(ManagerOf(A), Half);
	EXPECT_EQ(Global->PendingInteraction, nullptr);
	Player(FVector(50, 0, 0), Global);
	Global->RequestInteraction(ManagerOf(A), Half);
	ASSERT_EQ(Global->PendingInteraction, Half);
	// Exactly two seconds isn't yet too long, the same inclusive bound as for two requests.
	Global->Clock += 2.0;
	Global->Tick();
	EXPECT_EQ(Half->Count("FailedCoopTimedInteraction"), 0);
	// Starting it again refreshes the wait.
	Global->RequestInteraction(ManagerOf(A), Half);
	// This is 3.5 seconds after the first pending request but only 1.5 after the repeated one, so
	// without the refresh the action would fail here.
	Global->Clock += 1.5;
	Global->Tick();
	EXPECT_EQ(Half->Count("FailedCoopTimedInteraction"), 0);
	// Now 1.5 + 0.6 = 2.1 seconds have passed since the refresh. The half is told of the failure
	// once and the wait is dropped.
	Global->Clock += 0.6;
	Global->Tick();
	EXPECT_EQ(Half->Count("FailedCoopTimedInteraction"), 1);
	EXPECT_EQ(Global->PendingInteraction, nullptr);
}
