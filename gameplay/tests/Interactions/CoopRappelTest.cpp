// The rappel halves at the bottom of a rope: their fixed cylinder, that
// neither is offered by reachability, and the finish that starts only while
// the partner waits in the rappel's start, walking the player to where the
// partner rappels.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "core/Object/UnClass.h"
#include "core/Script/ScriptFrame.h"
#include "gameplay/Interactions/CoopRappelInteractions.h"

using gameplaytest::GameplayRoomTest;

// Supplies the shared arrangement of the finish tests: one player already in the rappel's start,
// and a finish for the other to use. The test that checks the two halves by themselves runs on the
// plain room fixture instead.
class CoopRappelTest : public GameplayRoomTest
{
protected:
	// Waiting stands in the rappel's start, whose released line its manager lists; the finish is for the partner.
	AECoopRplBtmFinish* RappelFor(AController* Waiting)
	{
		AECoopRplBtmInit* Start = static_cast<AECoopRplBtmInit*>(Place(AECoopRplBtmInit::StaticClass(), FVector(0, 0, 0)));
		AGameplayTestInteraction* Released = Interaction();
		Start->ReleasedInteraction = Released;
		// Puts one line in the waiting player's manager, so its count reads 1 from here on. The
		// tests use that count as evidence: it stays 1 when the finish refuses and drops to 0 when
		// it starts. Waiting must already have a manager, so players are set up before this helper
		// is called.
		ManagerOf(Waiting)->AddInteraction(Released);
		// Being the current interaction is not enough for the finish to accept: the partner must
		// also be in the rappel's state, which this helper leaves to the test.
		appSetCurrentInteraction(Waiting, Start);
		return static_cast<AECoopRplBtmFinish*>(Place(AECoopRplBtmFinish::StaticClass(), FVector(60, 0, 0)));
	}
};

TEST_F(GameplayRoomTest, BothRappelHalvesEndWithTheirOwnCylinderAndAreNeverReachable)
{
	UClass* Classes[] = {AECoopRplBtmInit::StaticClass(), AECoopRplBtmFinish::StaticClass()};
	for (UClass* C : Classes)
	{
		AECoopInteractObject* I = static_cast<AECoopInteractObject*>(Place(C, FVector(0, 0, 0)));
		// Sizes are written before PostBeginPlay, so the checks below read what that call leaves
		// behind and not the values an actor was placed with.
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

TEST_F(CoopRappelTest, TheRappelFinishStartsOnlyWhileThePartnerWaitsInTheStart)
{
	// Both players share this one manager. It is deleted by hand on the last line, so the checks
	// use EXPECT: a failing ASSERT would return early and skip the delete.
	UGameplayTestGlobalManager* Global =
		static_cast<UGameplayTestGlobalManager*>(UObject::ConstructObject(UGameplayTestGlobalManager::StaticClass(), GTransientPackage));
	APlayerController* Waiting = Player(FVector(0, 0, 0), Global);
	APlayerController* Joining = Player(FVector(60, 0, 0), Global);
	AECoopRplBtmFinish* Finish = RappelFor(Waiting);
	Finish->CoopKindMask = 0x1;

	// The partner is in no rappel state: nothing happens.
	Finish->InitInteract(Joining, 0);
	// A refused start must leave no trace anywhere: no current interaction on the joining player,
	// the partner's line still listed, and nothing pending or locked in the shared manager.
	EXPECT_EQ(appCurrentInteractionOf(Joining), nullptr);
	EXPECT_EQ(ManagerOf(Waiting)->GetInteractionCount(), 1);
	EXPECT_EQ(Global->PendingInteraction, nullptr);
	EXPECT_EQ(Global->Controllers(1)->LockedInteractions.Num(), 0);
	delete Global;
}

// A co-operative player whose script declares where it rappels to and where its interaction walks it.
class AGameplayTestRappelPlayer : public APlayerController
{
	DECLARE_CLASS(AGameplayTestRappelPlayer, APlayerController, 0, GameplayTest)
	void StaticConstructor()
	{
		// Ties each script name to its C++ field by offset, so a value the test writes to the
		// field and one reached through the name share the same storage. A field added for script
		// access needs its own row.
		const FNativeMember Members[] = {
			{TEXT("InteractionManager"), CPP_PROPERTY_OFFSET(InteractionManager), NMK_Object, 1, UObject::StaticClass()},
			{TEXT("CurrentInteraction"), CPP_PROPERTY_OFFSET(CurrentInteraction), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("RappelLocation"), CPP_PROPERTY_OFFSET(RappelLocation), NMK_Vector},
			{TEXT("InteractionTargetLocation"), CPP_PROPERTY_OFFSET(InteractionTargetLocation), NMK_Vector},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	UObject* InteractionManager = nullptr;
	AActor* CurrentInteraction = nullptr;
	FVector RappelLocation{0.f, 0.f, 0.f};
	FVector InteractionTargetLocation{0.f, 0.f, 0.f};
};
IMPLEMENT_CLASS(AGameplayTestRappelPlayer)

TEST_F(CoopRappelTest, TheRappelFinishWalksThePlayerToWhereThePartnerRappels)
{
	UGameplayTestGlobalManager* Global =
		static_cast<UGameplayTestGlobalManager*>(UObject::ConstructObject(UGameplayTestGlobalManager::StaticClass(), GTransientPackage));
	AGameplayTestRappelPlayer* Players[2] = {};
	// Player 0 lands at x = 0 and player 1 at x = 60, the same spots where RappelFor places the
	// start and the finish.
	for (INT i = 0; i < 2; ++i)
	{
		Players[i] = static_cast<AGameplayTestRappelPlayer*>(Place(AGameplayTestRappelPlayer::StaticClass(), FVector(60.f * i, 0, 0)));
		UGameplayTestManager* M = static_cast<UGameplayTestManager*>(UObject::ConstructObject(UGameplayTestManager::StaticClass(), Players[i]));
		// The manager has to be in place before RappelFor runs, because that helper adds the
		// released line through ManagerOf(Waiting).
		Players[i]->InteractionManager = M;
		M->SetGlobalManager(Players[i], Global);
	}
	AGameplayTestRappelPlayer* Waiting = Players[0];
	AGameplayTestRappelPlayer* Joining = Players[1];
	// The two vectors differ from each other and from the zero default, so the checks can tell an
	// untouched target from a copied or a cleared one.
	Waiting->RappelLocation = FVector(12, -40, 96);
	Joining->InteractionTargetLocation = FVector(5, 5, 5);
	AECoopRplBtmFinish* Finish = RappelFor(Waiting);

	Finish->InitInteract(Joining, 0);
	EXPECT_EQ(Joining->InteractionTargetLocation, FVector(5, 5, 5)) << "the partner does not wait in the start";

	UState* Node = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(TEXT("s_CoopRplBtmInit"))));
	// StateNode is written through the state frame, so the frame is created first. A bare state
	// that carries nothing but the right name is enough for the finish to take the partner as
	// waiting.
	Waiting->CreateStateFrame();
	Waiting->GetStateFrame()->StateNode = Node;
	Finish->InitInteract(Joining, 0);
	EXPECT_EQ(appCurrentInteractionOf(Joining), Finish);
	// The target is the partner's RappelLocation, not the finish's own place at (60, 0, 0).
	EXPECT_EQ(Joining->InteractionTargetLocation, FVector(12, -40, 96));
	EXPECT_EQ(ManagerOf(Waiting)->GetInteractionCount(), 0) << "the start's released line leaves the partner";
	delete Global;
}
