// Handcuffs picked open by a logged-in player: the offer, the hand-over to the
// rig's own interaction with the handcuffs' lock, the handcuffs' interaction
// gone once they are open, and a picking given up that can start again.
#include "GameplayTestSupport.h"

#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/HandCuffsInteraction.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PopObjectInteractions.h"
#include "gameplay/Objects/HandCuffs.h"

using gameplaytest::GameplayRoomTest;

// A handcuffs interaction that records where it sends the player.
class AGameplayTestCuffsUse : public AEHandCuffsInteraction
{
	DECLARE_CLASS(AGameplayTestCuffsUse, AEHandCuffsInteraction, 0, GameplayTest)
	gameplaytest::FStateLog States;
	// Only logs state changes and hands nothing on, so the player isn't really sent to the state;
	// the tests read the name from States.
	void DeliverEvent(FName Event, void* Parms) override { gameplaytest::LogGotoState(States, Event, Parms); }
};
IMPLEMENT_CLASS(AGameplayTestCuffsUse)

class HandCuffsTest : public GameplayRoomTest
{
protected:
	// Builds two linked pairs: the rig with its own interaction, and the handcuffs with theirs. In
	// each pair the interaction gets its owner before PostBeginPlay, and the owner then gets it as
	// InteractionZone.
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		C = LogInPlayerAt(FVector(-30, -60, 0));
		ASSERT_NE(C, nullptr);
		Player = Cast<AEPlayerController>(C);
		ASSERT_NE(Player, nullptr);
		Rig = static_cast<AEPickLockSystem*>(Place(AEPickLockSystem::StaticClass(), FVector(0.f, 0.f, 0.f)));
		Rig->PostBeginPlay();
		Pick = static_cast<AEPickLockInteraction*>(Place(AEPickLockInteraction::StaticClass(), FVector(0.f, 0.f, 0.f)));
		Pick->Owner = Rig;
		Pick->PostBeginPlay();
		Rig->InteractionZone = Pick;
		// The handcuffs' interaction finds the rig through this slot of the player, so without it
		// a start would have no rig to go on with.
		Player->InteractionGUIs[1] = Rig;
		Cuffs = static_cast<AEHandCuffs*>(Place(AEHandCuffs::StaticClass(), FVector(40.f, 0.f, 0.f)));
		// Five different values, so that one copied to the wrong place shows up in the checks on
		// the rig.
		const INT Values[PICK_LOCK_VALUE_COUNT] = {2, 7, 1, 8, 3};
		for (INT i = 0; i < PICK_LOCK_VALUE_COUNT; ++i) Cuffs->LockValues[i] = Values[i];
		Use = static_cast<AGameplayTestCuffsUse*>(Place(AGameplayTestCuffsUse::StaticClass(), Cuffs->Location));
		Use->Owner = Cuffs;
		Use->PostBeginPlay();
		Cuffs->InteractionZone = Use;
	}
	void TearDown() override
	{
		// Player is still null when the setup stopped at an early assertion. The slot is cleared
		// before the room goes, so the player keeps no pointer to the rig during the clean-up.
		if (Player) Player->InteractionGUIs[1] = nullptr;
		GameplayRoomTest::TearDown();
	}
	APlayerController* C = nullptr;
	AEPlayerController* Player = nullptr;
	AEPickLockSystem* Rig = nullptr;
	AEPickLockInteraction* Pick = nullptr;
	AEHandCuffs* Cuffs = nullptr;
	AGameplayTestCuffsUse* Use = nullptr;
};

TEST_F(HandCuffsTest, TheHandcuffsOfferOneLineAtAnyDistance)
{
	TArray<FInteractionText> Items;
	Use->AddInteractItems(Items, C);
	ASSERT_EQ(Items.Num(), 1);
	EXPECT_EQ(Items(0).Kind, 0) << "the line is chosen by its own position";
	EXPECT_GT(Items(0).Text.Len(), 0);
	// Nobody near, no pawn, no line: still reachable.
	Use->UserController = nullptr;
	EXPECT_TRUE(Use->IsReachable());
	Use->UserController = C;
	Use->SetLocation(FVector(5000.f, 5000.f, 0.f));
	EXPECT_TRUE(Use->IsReachable());
}

TEST_F(HandCuffsTest, PickingGoesOnThroughTheRigAndOpenHandcuffsOfferNothingMore)
{
	// Starting runs through both pairs: the rig takes the user and the lock values, its
	// interaction takes the handcuffs, and that interaction becomes the player's current one in
	// place of Use.
	Use->InitInteract(C, 0);
	EXPECT_EQ(appCurrentInteractionOf(C), Pick) << "the player goes on through the rig's interaction";
	EXPECT_EQ(Pick->PickHandCuffs, Cuffs);
	EXPECT_TRUE(Pick->PickFlags & 0x1) << "the rig's interaction was started";
	EXPECT_EQ(Rig->User, C);
	EXPECT_EQ(Rig->PickState, PICK_STATE_PICKING);
	EXPECT_EQ(Rig->LockValues[0], 2);
	EXPECT_EQ(Rig->LockValues[3], 8);
	// The first four values go into the rig's array and the fifth into a field of its own: of 2,
	// 7, 1, 8, 3 the final 3 ends up here.
	EXPECT_EQ(Rig->LockValue5, 3);
	EXPECT_FALSE(Rig->RigOptions & PRO_ShowPicks) << "handcuffs are picked without the picks shown";
	EXPECT_FALSE(Use->IsPendingDelete()) << "starting is not picking";

	// Success is reported to the rig's interaction, not to Use. It reaches the handcuffs through
	// PickHandCuffs, clears their InteractionZone and has Use deleted.
	Pick->Interact(C);
	EXPECT_EQ(Cuffs->InteractionZone, nullptr);
	EXPECT_TRUE(Use->IsPendingDelete()) << "open handcuffs offer nothing";
}

TEST_F(HandCuffsTest, APickingGivenUpSendsThePlayerWalkingAndCanStartAgain)
{
	Use->InitInteract(C, 0);
	// Giving up takes two stops, first of the rig's interaction and then of the handcuffs' own.
	// Neither counts as success, so the zone and the interaction both stay.
	Pick->StopInteract(C);
	Use->StopInteract(C);
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr);
	// Exactly one state was logged over the start and both stops, so starting sends the player
	// nowhere through Use.
	ASSERT_EQ(Use->States.size(), 1u);
	EXPECT_EQ(Use->States[0].first, "s_PlayerWalking");
	EXPECT_FALSE(Use->IsPendingDelete());
	EXPECT_EQ(Cuffs->InteractionZone, Use);

	Use->InitInteract(C, 0);
	EXPECT_EQ(appCurrentInteractionOf(C), Pick);
	EXPECT_EQ(Pick->PickHandCuffs, Cuffs) << "the second attempt works the same handcuffs";
}

TEST_F(HandCuffsTest, AUserWithoutTheRigStartsNothing)
{
	// The rig hangs in the logged-in player's slot, and this controller has none, so the start
	// must leave both the rig and its interaction untouched.
	AController* Npc = static_cast<AController*>(Place(AAIController::StaticClass(), FVector(0, 0, 0)));
	Use->InitInteract(Npc, 0);
	EXPECT_EQ(Rig->User, nullptr);
	EXPECT_EQ(Pick->PickHandCuffs, nullptr);
	EXPECT_FALSE(Use->IsPendingDelete());
}
