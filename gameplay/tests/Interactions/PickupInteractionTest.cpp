// The pick-up, objective and charge interactions used by a logged-in player
// in the box room: the pick-up animation by height, the hand-over and the
// item held before, the objective's pattern event, and a charge placed,
// stuck on nothing and (when remote) set off from far enough away.
#include "GameplayTestSupport.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPawn.h"
#include "game/Volumes/ExplosionComponent.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Objects/PlaceableCharge.h"

#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A thing to pick up that answers "NotifyPickup" as the test says.
class AGameplayTestPickupItem : public AGameplayTestObject
{
	DECLARE_CLASS(AGameplayTestPickupItem, AGameplayTestObject, 0, GameplayTest)
	UBOOL bAcceptPickup = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		AGameplayTestObject::DeliverEvent(Event, Parms);
		struct FPickupParms { AController* User; UBOOL ReturnValue; };
		if (Event == FName(TEXT("NotifyPickup")) && Parms) static_cast<FPickupParms*>(Parms)->ReturnValue = bAcceptPickup;
	}
};
IMPLEMENT_CLASS(AGameplayTestPickupItem)

// The interactions with the states they send their users to.
struct FGotoState
{
	std::string State;
	std::string Label;
};
static void RecordGotoState(std::vector<FGotoState>& Into, FName Event, void* Parms)
{
	struct FParms { AActor* Actor; FName State; FName Label; };
	if (Event != FName(TEXT("ActorGotoState")) || !Parms) return;
	const FParms* P = static_cast<const FParms*>(Parms);
	Into.push_back({coretest::Narrow(*P->State), coretest::Narrow(*P->Label)});
}

class AGameplayTestPickup : public AEPickupInteraction
{
	DECLARE_CLASS(AGameplayTestPickup, AEPickupInteraction, 0, GameplayTest)
	std::vector<FGotoState> States;
	void DeliverEvent(FName Event, void* Parms) override { RecordGotoState(States, Event, Parms); }
};
IMPLEMENT_CLASS(AGameplayTestPickup)

class AGameplayTestCharge : public AEChargeInteraction
{
	DECLARE_CLASS(AGameplayTestCharge, AEChargeInteraction, 0, GameplayTest)
	std::vector<FGotoState> States;
	void DeliverEvent(FName Event, void* Parms) override { RecordGotoState(States, Event, Parms); }
};
IMPLEMENT_CLASS(AGameplayTestCharge)

// A charge class whose blast carries the class's own values.
class AGameplayTestExplosive : public AEPlaceableCharge
{
	DECLARE_CLASS(AGameplayTestExplosive, AEPlaceableCharge, 0, GameplayTest)
	void PostBeginPlay() override
	{
		AEPlaceableCharge::PostBeginPlay();
		Explosion = static_cast<UExplosionComponent*>(UObject::ConstructObject(UExplosionComponent::StaticClass(), this));
		Explosion->Loudness = 7.f;
		Explosion->InnerRadius = 100.f;
		Explosion->OuterRadius = 300.f;
		HitPoints = 5;
		DamageFlags |= GDF_Destructible;
	}
};
IMPLEMENT_CLASS(AGameplayTestExplosive)

TEST(PickupAnimation, ChosenByTheThingsHeightAgainstThePawnsCentre)
{
	const FLOAT H = 84.f;
	struct FCase
	{
		FLOAT Dz;
		const char* Standing;
		const char* Crouched;
	};
	const FCase Cases[] = {
		{0.f, "PickupHighToCrouch", "PickupHigh"},
		{-0.6f * H, "PickupHighToCrouch", "PickupHigh"},
		{-0.6f * H - 0.01f, "PickupLow", "PickupLow"},
		{0.01f, "PickupHigh", "PickupHigh"},
		{0.6f * H, "PickupHigh", "PickupHigh"},
		{0.6f * H + 0.01f, "PickupHigh", "PickupHighToStand"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Dz);
		EXPECT_EQ(coretest::Narrow(*AEPickupInteraction::ChoosePickupAnim(Case.Dz, H, 0)), Case.Standing);
		EXPECT_EQ(coretest::Narrow(*AEPickupInteraction::ChoosePickupAnim(Case.Dz, H, 1)), Case.Crouched);
	}
}

class PickupInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Place(APlayerStart::StaticClass(), FVector(-30, 0, 0));
		FString Error;
		C = RaiseLogin(Error);
		ASSERT_NE(C, nullptr) << coretest::Narrow(*Error);
		ASSERT_NE(C->Pawn, nullptr);
		Pawn = Cast<AEPawn>(C->Pawn);
		ASSERT_NE(Pawn, nullptr);
	}
	AGameplayTestPickupItem* Item(const FVector& At)
	{
		AGameplayTestPickupItem* O = static_cast<AGameplayTestPickupItem*>(Place(AGameplayTestPickupItem::StaticClass(), At));
		O->LevelInfo = Patterns;
		O->SetCollision(1);
		return O;
	}
	AGameplayTestPickup* PickupOn(AActor* Thing)
	{
		AGameplayTestPickup* P = static_cast<AGameplayTestPickup*>(Place(AGameplayTestPickup::StaticClass(), Thing->Location));
		P->Owner = Thing;
		P->UserController = C;
		return P;
	}
	APlayerController* C = nullptr;
	AEPawn* Pawn = nullptr;
};

TEST_F(PickupInteractionTest, APickUpHandsTheThingOverAndGivesBackWhatWasHeld)
{
	AGameplayTestPickupItem* Box = Item(Pawn->Location + FVector(40, 0, -30));
	AGameplayTestPickup* Pickup = PickupOn(Box);
	AActor* Torch = Place(AActor::StaticClass(), Pawn->Location);
	Pawn->HandItem = Torch;

	TArray<FInteractionText> Lines;
	Pickup->AddInteractItems(Lines, C);
	ASSERT_EQ(Lines.Num(), 1);
	EXPECT_EQ(Lines(0).Kind, 0);

	Pickup->InitInteract(C, Lines(0).Kind);
	EXPECT_EQ(appCurrentInteractionOf(C), Pickup);
	EXPECT_FALSE(Box->IsCollidingActors()) << "out of the way while it is taken";
	ASSERT_EQ(Pickup->States.size(), 1u);
	EXPECT_EQ(Pickup->States[0].State, "s_PickUp");
	// Nobody else is offered it meanwhile.
	APlayerController* Other = GameplayRoomTest::Player(Pawn->Location, nullptr);
	Other->Pawn = Pawn;
	Pickup->UserController = Other;
	EXPECT_FALSE(Pickup->IsReachable());
	Other->Pawn = nullptr;
	Pickup->UserController = C;

	Pickup->Interact(C);
	EXPECT_EQ(Box->Count("Trigger"), 1);
	EXPECT_EQ(Box->Count("NotifyPrePickup"), 1);
	EXPECT_EQ(Pickup->PreviousItemClassName, Torch->GetClass()->GetFName());
	EXPECT_EQ(Pawn->HandItem, Box) << "the controller's ChangeHandObject put it in the pawn's hands";

	// Accepted: the hands are emptied for the item held before.
	Box->bAcceptPickup = 1;
	Pickup->StopInteract(C);
	EXPECT_EQ(Box->Count("NotifyPickup"), 1);
	EXPECT_TRUE(Box->IsCollidingActors());
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr);
	EXPECT_EQ(Pawn->HandItem, nullptr);
	EXPECT_FALSE(Pickup->IsLocked());
}

TEST_F(PickupInteractionTest, AThingTheObjectKeepsStaysInTheHandsAndWithoutOneNothingEnds)
{
	AGameplayTestPickupItem* Box = Item(Pawn->Location + FVector(40, 0, 0));
	AGameplayTestPickup* Pickup = PickupOn(Box);
	Pickup->InitInteract(C, 0);
	Pickup->Interact(C);
	EXPECT_EQ(Pickup->PreviousItemClassName, FName(NAME_None));
	Pickup->StopInteract(C);
	EXPECT_EQ(Box->Count("NotifyPickup"), 1);
	EXPECT_EQ(Pawn->HandItem, Box) << "refused by the object: it stays held";

	// With empty hands at the end the interaction stays the current one.
	Pawn->HandItem = nullptr;
	Pickup->InitInteract(C, 0);
	Pickup->StopInteract(C);
	EXPECT_EQ(appCurrentInteractionOf(C), Pickup);
	EXPECT_EQ(Box->Count("NotifyPickup"), 1);
}

TEST_F(PickupInteractionTest, ThePawnStopsOneRadiusShortOfTheThingFacingIt)
{
	AGameplayTestPickupItem* Box = Item(Pawn->Location + FVector(0, 100, 50));
	const FPawnPlacement P = AEPickupInteraction::PlacementFor(Pawn, Box);
	EXPECT_EQ(P.StartLocation, Pawn->Location);
	EXPECT_NEAR(P.TargetLocation.X, Pawn->Location.X, 1e-3f);
	EXPECT_NEAR(P.TargetLocation.Y, Box->Location.Y - Pawn->CollisionRadius, 1e-3f);
	EXPECT_FLOAT_EQ(P.TargetLocation.Z, Pawn->Location.Z) << "at the pawn's own height";
	EXPECT_EQ(P.TargetRotation.Pitch, 0);
	EXPECT_NEAR(P.TargetRotation.Yaw, 16384, 1);
	EXPECT_EQ(P.TargetRotation.Roll, 0);
}

TEST_F(PickupInteractionTest, AnObjectiveTellsItsPatternOnlyWithBothNamesSet)
{
	struct FCase
	{
		const TCHAR* Pattern;
		const TCHAR* Label;
		size_t Sent;
	};
	const FCase Cases[] = {
		{TEXT("MissionPattern"), TEXT("Success"), 1},
		{TEXT("MissionPattern"), nullptr, 0},
		{nullptr, TEXT("Success"), 0},
	};
	for (const FCase& Case : Cases)
	{
		Patterns->Sent.clear();
		AEObjectiveInteraction* O = static_cast<AEObjectiveInteraction*>(Place(AEObjectiveInteraction::StaticClass(), Pawn->Location));
		O->LevelInfo = Patterns;
		O->ObjectivePattern = Case.Pattern ? FName(Case.Pattern) : FName(NAME_None);
		O->ObjectiveLabel = Case.Label ? FName(Case.Label) : FName(NAME_None);
		O->StopInteract(C);
		ASSERT_EQ(Patterns->Sent.size(), Case.Sent);
		if (Case.Sent)
		{
			EXPECT_EQ(Patterns->Sent[0].Pattern, FName(TEXT("MissionPattern")));
			EXPECT_EQ(Patterns->Sent[0].Label, FName(TEXT("Success")));
			EXPECT_EQ(Patterns->Sent[0].Instigator, nullptr);
		}
	}
}

class ChargeInteractionTest : public PickupInteractionTest
{
protected:
	AGameplayTestCharge* Spot(DWORD Options)
	{
		AGameplayTestCharge* S = static_cast<AGameplayTestCharge*>(Place(AGameplayTestCharge::StaticClass(), Pawn->Location + FVector(30, 0, 0)));
		S->LevelInfo = Patterns;
		S->ChargeClass = AGameplayTestExplosive::StaticClass();
		S->ChargeOptions = Options;
		S->UserController = C;
		return S;
	}
};

TEST_F(ChargeInteractionTest, ANonRemoteChargeIsHeldThenPlacedAndItsSpotIsGone)
{
	AGameplayTestCharge* S = Spot(CHO_Silent);
	S->PlacedPattern = FName(TEXT("Demolition"));
	S->PlacedLabel = FName(TEXT("Placed"));
	S->BlastValue = -1.f;
	TArray<FInteractionText> Lines;
	S->AddInteractItems(Lines, C);
	ASSERT_EQ(Lines.Num(), 1);
	EXPECT_EQ(Lines(0).Kind, CHK_Place);

	S->InitInteract(C, CHK_Place);
	AEPlaceableCharge* Charge = S->Charge;
	ASSERT_NE(Charge, nullptr);
	EXPECT_EQ(Charge->OwnerController, C);
	EXPECT_EQ(Charge->ChargeInteraction, S);
	EXPECT_EQ(Pawn->HandItem, Charge);
	EXPECT_EQ(Charge->Base, Pawn);
	EXPECT_EQ(Charge->AttachBoneName, FName(TEXT("tagC4")));
	EXPECT_TRUE(Charge->HasFlag3(AF3_Hidden));
	ASSERT_NE(Charge->Explosion, nullptr);
	EXPECT_FLOAT_EQ(Charge->Explosion->Loudness, 0.f) << "silent; -1 left the rest";
	EXPECT_FLOAT_EQ(Charge->Explosion->InnerRadius, 100.f);
	ASSERT_EQ(Patterns->Sent.size(), 1u);
	EXPECT_EQ(Patterns->Sent[0].Label, FName(TEXT("Placed")));
	ASSERT_EQ(S->States.size(), 1u);
	EXPECT_EQ(S->States[0].State, "s_PlaceObject");
	EXPECT_EQ(S->States[0].Label, "MoveToWall");

	// The character's script sticks it: with nothing ahead it stays where the
	// hand held it, based on nothing, and the use ends at once.
	const FVector Held = Charge->Location;
	Pawn->SetRotation(FRotator(0, 0, 0));
	Charge->PlaceOnWall();
	EXPECT_EQ(Pawn->HandItem, nullptr);
	EXPECT_EQ(Charge->Base, nullptr);
	EXPECT_EQ(Charge->Location, Held);
	EXPECT_TRUE(S->IsPendingDelete()) << "the spot ends with the placing";
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr);
	EXPECT_FALSE(Charge->IsPendingDelete()) << "the charge lives on";
	EXPECT_EQ(Charge->ChargeInteraction, nullptr) << "and no longer reaches the spot";
	Charge->PlaceOnWall();
}

TEST_F(ChargeInteractionTest, ARemoteChargeGoesOffOnlyFromFarEnough)
{
	AGameplayTestCharge* S = Spot(CHO_Remote);
	S->MinDetonateDistance = 500.f;
	S->RemoteUseRadius = 900.f;
	S->BlastOuterRadius = 450.f;
	S->InitInteract(C, CHK_Place);
	AEPlaceableCharge* Charge = S->Charge;
	ASSERT_NE(Charge, nullptr);
	EXPECT_FLOAT_EQ(S->CollisionRadius, 900.f);
	EXPECT_FLOAT_EQ(Charge->Explosion->OuterRadius, 450.f);
	EXPECT_FLOAT_EQ(Charge->Explosion->InnerRadius, 100.f) << "-1 keeps the class's own";
	Charge->PlaceOnWall();
	EXPECT_TRUE(S->IsPlaced());
	EXPECT_FALSE(S->IsPendingDelete());

	TArray<FInteractionText> Lines;
	S->AddInteractItems(Lines, C);
	EXPECT_EQ(Lines(0).Kind, CHK_Detonate);
	EXPECT_FALSE(S->IsReachable()) << "too near";
	Pawn->Location = Charge->Location + FVector(0, 500.f, 0);
	EXPECT_TRUE(S->IsReachable());

	S->InitInteract(C, CHK_Detonate);
	ASSERT_EQ(S->States.size(), 2u);
	EXPECT_EQ(S->States[1].State, "s_DetonateObject");
	S->Interact(C);
	EXPECT_LE(Charge->HitPoints, 0) << "dealt its whole hit points";
	EXPECT_TRUE(S->IsPendingDelete());
	EXPECT_EQ(Charge->ChargeInteraction, nullptr);
}
