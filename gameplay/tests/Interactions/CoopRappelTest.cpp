// The rappel halves at the bottom of a rope: their fixed cylinder, that
// neither is offered by reachability, and the finish that starts only while
// the partner waits in the rappel's start.
#include "GameplayTestSupport.h"

#include "gameplay/Interactions/CoopRappelInteractions.h"

using gameplaytest::GameplayRoomTest;

TEST_F(GameplayRoomTest, BothRappelHalvesEndWithTheirOwnCylinderAndAreNeverReachable)
{
	UClass* Classes[] = {AECoopRplBtmInit::StaticClass(), AECoopRplBtmFinish::StaticClass()};
	for (UClass* C : Classes)
	{
		AECoopInteractObject* I = static_cast<AECoopInteractObject*>(Place(C, FVector(0, 0, 0)));
		I->CollisionRadius = 200.f;
		I->CollisionHeight = 5.f;
		I->PostBeginPlay();
		EXPECT_FLOAT_EQ(I->CollisionRadius, COOP_RAPPEL_RADIUS);
		EXPECT_FLOAT_EQ(I->CollisionHeight, COOP_RAPPEL_HEIGHT);
		EXPECT_EQ(I->CoopType, CT_RappelBottom);
		EXPECT_FALSE(I->IsReachable());
		EXPECT_TRUE(I->CanCoopInteract());
	}
	AECoopHackRope* Rope = static_cast<AECoopHackRope*>(Place(AECoopHackRope::StaticClass(), FVector(0, 0, 0)));
	TArray<FInteractionText> Lines;
	Rope->AddInteractItems(Lines, nullptr);
	EXPECT_EQ(Lines.Num(), 0);
	EXPECT_FALSE(Rope->IsReachable());
}

TEST_F(GameplayRoomTest, TheRappelFinishStartsOnlyWhileThePartnerWaitsInTheStart)
{
	UGameplayTestGlobalManager* Global =
		static_cast<UGameplayTestGlobalManager*>(UObject::ConstructObject(UGameplayTestGlobalManager::StaticClass(), GTransientPackage));
	APlayerController* Waiting = Player(FVector(0, 0, 0), Global);
	APlayerController* Joining = Player(FVector(60, 0, 0), Global);
	AECoopRplBtmInit* Start = static_cast<AECoopRplBtmInit*>(Place(AECoopRplBtmInit::StaticClass(), FVector(0, 0, 0)));
	AGameplayTestInteraction* Released = Interaction();
	Start->ReleasedInteraction = Released;
	ManagerOf(Waiting)->AddInteraction(Released);
	appSetCurrentInteraction(Waiting, Start);
	AECoopRplBtmFinish* Finish = static_cast<AECoopRplBtmFinish*>(Place(AECoopRplBtmFinish::StaticClass(), FVector(60, 0, 0)));
	Finish->CoopKindMask = 0x1;

	// The partner is in no rappel state: nothing happens.
	Finish->InitInteract(Joining, 0);
	EXPECT_EQ(appCurrentInteractionOf(Joining), nullptr);
	EXPECT_EQ(ManagerOf(Waiting)->GetInteractionCount(), 1);
	EXPECT_EQ(Global->PendingInteraction, nullptr);
	EXPECT_EQ(Global->Controllers(1)->LockedInteractions.Num(), 0);
	delete Global;
}
