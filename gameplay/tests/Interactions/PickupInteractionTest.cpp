// The pick-up, objective and charge interactions used by a logged-in player
// in the box room: the pick-up animation by height, the hand-over and the
// item held before, the objective's pattern event, and a charge placed,
// stuck on nothing and (when remote) set off from far enough away.
#include "GameplayTestSupport.h"
#include "../Inventory/InventoryTestSupport.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPawn.h"
#include "game/Volumes/ExplosionComponent.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "game/Rules/ScriptClassBuilder.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Script/ScriptFrame.h"
#include "../../Src/ScriptMembers.h"
#include "gameplay/Objects/PlaceableCharge.h"

#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A thing to pick up that answers "NotifyPickup" as the test says.
class AGameplayTestPickupItem : public AGameplayTestObject
{
	DECLARE_CLASS(AGameplayTestPickupItem, AGameplayTestObject, 0, GameplayTest)
	UBOOL bAcceptPickup = 0;
	// The base class sees the event first, so it is counted, and the answer is written afterwards,
	// where the base can no longer change it.
	void DeliverEvent(FName Event, void* Parms) override
	{
		AGameplayTestObject::DeliverEvent(Event, Parms);
		// Mirrors the sender's parameter block: order and types must match, or the answer lands in
		// the wrong place.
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
// Keeps the state and label of each ActorGotoState event in order of arrival and drops other
// events and those without parameters. FParms must match the layout the sender uses.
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
	// Events are not passed on to the base class: a state change is noted but not carried out. The
	// tests stand in for the state's script by calling Interact and StopInteract themselves.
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

TEST(PickupAnimation, ChosenByTheThingsHeightAgainstThePawnsCentre)
{
	const FLOAT H = 84.f;
	struct FCase
	{
		FLOAT Dz;
		const char* Standing;
		const char* Crouched;
	};
	// With H = 84 the band ends at 0.6 * 84 = 50.4 either way. Below -50.4 both postures use
	// PickupLow, while exactly -50.4 still belongs to the band. Inside it a crouched pawn uses
	// PickupHigh throughout; a standing one uses PickupHighToCrouch up to and including 0 and
	// PickupHigh above. Beyond 50.4 only the crouched pawn changes, to PickupHighToStand.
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

// Logs a player in and offers helpers for things, carried items and interactions. The fixture owns
// the inventory object, which exists only in tests that ask for it.
class PickupInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		// The start has to stand in the level before the login, which needs a spot for the pawn.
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
		// Pattern messages go to the fixture's recorder, where a test can read them back from
		// Sent.
		O->LevelInfo = Patterns;
		// Collision is switched on so that a test can see the interaction switch it off and on
		// again.
		O->SetCollision(1);
		return O;
	}
	// The pawn's inventory, made on first use.
	UEInventory* Carrier()
	{
		if (!Inventory)
		{
			Inventory = static_cast<UEInventory*>(UObject::ConstructObject(UEInventory::StaticClass(), GTransientPackage));
			// Both directions are set: the inventory knows its holder and the pawn knows its
			// inventory.
			Inventory->Holder = Pawn;
			Pawn->Inventory = Inventory;
		}
		return Inventory;
	}
	// An item in the pawn's inventory, selected when it is a hand item.
	template <class T> T* Carried(BYTE bHand)
	{
		T* I = static_cast<T*>(Place(T::StaticClass(), Pawn->Location));
		I->ItemFlags = bHand ? static_cast<DWORD>(IIF_HandItem) : 0u;
		I->Owner = Pawn;
		I->HolderController = C;
		// Flags, owner and controller are filled in before the item is added, so the inventory
		// never sees a half-made item.
		Carrier()->AddItem(I);
		// Selecting does more than mark the item: through the controller it also ends up in the
		// pawn's hands.
		if (bHand) Inventory->SelectItem(I);
		return I;
	}
	void TearDown() override
	{
		// The pawn lets go of the inventory before it is deleted, so the base teardown meets no
		// dangling pointer. Pawn is null if the login failed, and deleting a null Inventory does
		// nothing.
		if (Pawn) Pawn->Inventory = nullptr;
		delete Inventory;
		GameplayRoomTest::TearDown();
	}
	UEInventory* Inventory = nullptr;
	// Puts an interaction on a thing by making the thing its Owner. UserController is the player
	// for whom IsReachable answers.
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
	// The item held before is the inventory's hand item.
	AInventoryTestItem* Torch = Carried<AInventoryTestItem>(1);
	ASSERT_EQ(Pawn->HandItem, Torch) << "selected, the controller put it in the hands";

	TArray<FInteractionText> Lines;
	Pickup->AddInteractItems(Lines, C);
	ASSERT_EQ(Lines.Num(), 1);
	// The kind offered here is what InitInteract is given next, as a player's choice would be.
	EXPECT_EQ(Lines(0).Kind, 0);

	Pickup->InitInteract(C, Lines(0).Kind);
	EXPECT_EQ(appCurrentInteractionOf(C), Pickup);
	EXPECT_FALSE(Box->IsCollidingActors()) << "out of the way while it is taken";
	ASSERT_EQ(Pickup->States.size(), 1u);
	EXPECT_EQ(Pickup->States[0].State, "s_PickUp");
	// Nobody else is offered it meanwhile.
	APlayerController* Other = GameplayRoomTest::Player(Pawn->Location, nullptr);
	// The second player borrows the same pawn, so distance and inventory are equal and only the
	// use in progress can make the thing unreachable. The pawn is taken away again below, so that
	// one controller holds it.
	Other->Pawn = Pawn;
	Pickup->UserController = Other;
	EXPECT_FALSE(Pickup->IsReachable());
	Other->Pawn = nullptr;
	Pickup->UserController = C;

	Pickup->Interact(C);
	EXPECT_EQ(Box->Count("Trigger"), 1);
	EXPECT_EQ(Box->Count("NotifyPrePickup"), 1);
	// What was held is remembered as a class name, taken before the box replaces it in the hands.
	// StopInteract has that name to find the item again.
	EXPECT_EQ(Pickup->PreviousItemClassName, Torch->GetClass()->GetFName());
	EXPECT_EQ(Pawn->HandItem, Box) << "the controller's ChangeHandObject put it in the pawn's hands";

	// Accepted: the item held before is back in the hands (selecting the
	// inventory's hand item anew alone would leave them empty).
	Box->bAcceptPickup = 1;
	Pickup->StopInteract(C);
	EXPECT_EQ(Box->Count("NotifyPickup"), 1);
	EXPECT_TRUE(Box->IsCollidingActors());
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr);
	EXPECT_EQ(Pawn->HandItem, Torch);
	// The pawn and the inventory each keep a HandItem of their own, and after the hand-over both
	// must name the torch.
	EXPECT_EQ(Inventory->HandItem, Torch);
	EXPECT_FALSE(Pickup->IsLocked());
}

TEST_F(PickupInteractionTest, AThingTakenWithNothingHeldBeforeLeavesTheHandsEmpty)
{
	AGameplayTestPickupItem* Box = Item(Pawn->Location + FVector(40, 0, 0));
	AGameplayTestPickup* Pickup = PickupOn(Box);
	// A thing in the hands that is no inventory item is not given back.
	Pawn->HandItem = Place(AActor::StaticClass(), Pawn->Location);
	Pickup->InitInteract(C, 0);
	Pickup->Interact(C);
	// A plain actor is no inventory item, so no name is kept and StopInteract has nothing to put
	// back.
	EXPECT_EQ(Pickup->PreviousItemClassName, FName(NAME_None));
	Box->bAcceptPickup = 1;
	Pickup->StopInteract(C);
	EXPECT_EQ(Pawn->HandItem, nullptr);
}

TEST_F(PickupInteractionTest, AnItemTheInventoryRefusesIsNotOfferedNorTaken)
{
	AInventoryTestItem* Gadget = static_cast<AInventoryTestItem*>(Place(AInventoryTestItem::StaticClass(), Pawn->Location + FVector(40, 0, 0)));
	Gadget->SetCollision(1);
	Gadget->ItemName = TEXT("Gadget");
	AGameplayTestPickup* Pickup = PickupOn(Gadget);
	TArray<FInteractionText> Lines;
	Pickup->AddInteractItems(Lines, C);
	ASSERT_EQ(Lines.Num(), 1);
	EXPECT_EQ(coretest::Narrow(*Lines(0).Text).find("InventoryTestItem"), std::string::npos)
		<< "an item is named by its short name, not its class: " << coretest::Narrow(*Lines(0).Text);

	struct FCase
	{
		const char* What;
		UBOOL bInventory;
		INT Accepts;
		UBOOL bTaken;
	};
	// The order of the rows matters. An inventory once made by Carrier stays, so the row without
	// one comes first. The accepted row comes last because it leaves the use running for the
	// Interact after the loop. Accepts at 0 makes the item refuse; at -1 it does not, so in the
	// first row it is the missing inventory that refuses.
	const FCase Cases[] = {
		{"no inventory", 0, -1, 0},
		{"the item says no", 1, 0, 0},
		{"accepted", 1, -1, 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		if (Case.bInventory) Carrier();
		Gadget->Accepts = Case.Accepts;
		Pickup->States.clear();
		// IsReachable and InitInteract must agree: what is not offered is not started either, even
		// when InitInteract is called directly.
		EXPECT_EQ(Pickup->IsReachable() != 0, Case.bTaken != 0);
		Pickup->InitInteract(C, 0);
		EXPECT_EQ(Pickup->States.size(), Case.bTaken ? 1u : 0u) << "a refused item sends the user back at once";
		EXPECT_EQ(appCurrentInteractionOf(C) == Pickup, Case.bTaken != 0);
		// A refused item keeps its collision; only a pick-up that really starts turns it off.
		EXPECT_EQ(Gadget->IsCollidingActors() == 0, Case.bTaken != 0);
	}
	// An item goes into the hands as an item.
	Pickup->Interact(C);
	EXPECT_EQ(Pawn->HandItem, Gadget);
}

TEST_F(PickupInteractionTest, AThingTheObjectKeepsStaysInTheHandsAndWithoutOneNothingEnds)
{
	AGameplayTestPickupItem* Box = Item(Pawn->Location + FVector(40, 0, 0));
	AGameplayTestPickup* Pickup = PickupOn(Box);
	Pickup->InitInteract(C, 0);
	Pickup->Interact(C);
	EXPECT_EQ(Pickup->PreviousItemClassName, FName(NAME_None));
	// bAcceptPickup is still 0, so the box answers NotifyPickup with a refusal.
	Pickup->StopInteract(C);
	EXPECT_EQ(Box->Count("NotifyPickup"), 1);
	EXPECT_EQ(Pawn->HandItem, Box) << "refused by the object: it stays held";

	// With empty hands at the end the interaction stays the current one.
	Pawn->HandItem = nullptr;
	Pickup->InitInteract(C, 0);
	Pickup->StopInteract(C);
	EXPECT_EQ(appCurrentInteractionOf(C), Pickup);
	// Still the one from the first round: with nothing in the hands StopInteract does not ask the
	// object at all.
	EXPECT_EQ(Box->Count("NotifyPickup"), 1);
}

TEST_F(PickupInteractionTest, AGameplayObjectIsNamedByTheLocalisationKeyItsScriptDeclares)
{
	// A script-side gameplay object declaring its localisation name.
	static UClass* Named = [] {
		FString Error;
		UObject* Package = UObject::CreatePackage(nullptr, TEXT("GameplayTestScript"));
		UClass* Class = appNewGameScriptClass(Package, {TEXT("GameplayTestNamedObject"), TEXT("AEGameplayObject")}, Error);
		// A non-fatal check followed by a plain return, because a fatal assertion returns no value
		// and cannot be used in a lambda that yields a class. The ASSERT_NE on Named below then
		// stops the test.
		EXPECT_NE(Class, nullptr) << coretest::Narrow(*Error);
		if (!Class) return Class;
		FScriptClassBuilder B(Package, Class);
		B.Property<UStrProperty>(Class, TEXT("LocalizationName"), CPF_Edit);
		// The property is added before Finish completes the class, and objects are placed only
		// after that.
		B.Finish();
		return Class;
	}();
	ASSERT_NE(Named, nullptr);
	struct FCase
	{
		UClass* Class;
		const char* Shows;
		const char* NotShown;
	};
	// The class that declares the member is shown by its key, and its class name must not appear.
	// The other two are shown by their class names without the leading A.
	const FCase Cases[] = {
		{Named, "WallSafe", "GameplayTestNamedObject"},
		{AGameplayTestObject::StaticClass(), "GameplayTestObject", nullptr},
		{AActor::StaticClass(), "Actor", nullptr},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Shows);
		AActor* Thing = Place(Case.Class, Pawn->Location + FVector(40, 0, 0));
		// The slot is null for a class that does not declare the member, and then no key is
		// written.
		if (FString* Key = appScriptMemberSlot<FString>(Thing, TEXT("LocalizationName"), UStrProperty::StaticClass())) *Key = TEXT("WallSafe");
		TArray<FInteractionText> Lines;
		PickupOn(Thing)->AddInteractItems(Lines, C);
		ASSERT_EQ(Lines.Num(), 1);
		const std::string Text = coretest::Narrow(*Lines(0).Text);
		EXPECT_NE(Text.find(Case.Shows), std::string::npos) << Text;
		if (Case.NotShown)
		{
			EXPECT_EQ(Text.find(Case.NotShown), std::string::npos) << Text;
		}
	}
}

TEST_F(PickupInteractionTest, OnTheCoopRopeAPickUpCompletesAtOnce)
{
	AGameplayTestPickupItem* Box = Item(Pawn->Location + FVector(40, 0, 60));
	AGameplayTestPickup* Pickup = PickupOn(Box);
	AInventoryTestItem* Torch = Carried<AInventoryTestItem>(1);
	// Hanging on the rope: the controller's running state is the rope's.
	UState* Rope = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(TEXT("s_CoopHackRopePrimary"))));
	C->CreateStateFrame();
	// The state is set directly on the frame, which has to be created first. No state code is run;
	// the pick-up just has to find the controller in a state of this name.
	C->GetStateFrame()->StateNode = Rope;
	ASSERT_TRUE(C->IsInState(FName(TEXT("s_CoopHackRopePrimary"))));
	// The member is found by name and type, and the result points into the controller itself, so
	// reading it later shows the current value.
	UObject** Secondary = appScriptMemberSlot<UObject*>(C, TEXT("SecondaryInteraction"), UObjectProperty::StaticClass());
	ASSERT_NE(Secondary, nullptr) << "the player's controller class declares it";
	AEInteractObject* Engaged = static_cast<AEInteractObject*>(Place(AEObjectiveInteraction::StaticClass(), Pawn->Location));
	// Stands in for the interaction that keeps the player on the rope. The pick-up must not
	// replace it as the current one, unlike a pick-up on the ground.
	appSetCurrentInteraction(C, Engaged);

	Box->bAcceptPickup = 1;
	Pickup->InitInteract(C, 0);
	EXPECT_TRUE(Pickup->States.empty()) << "no pick-up state on the rope";
	EXPECT_EQ(Box->Count("Trigger"), 1);
	EXPECT_EQ(Box->Count("NotifyPickup"), 1) << "used and ended in the same call";
	EXPECT_EQ(Pawn->HandItem, Torch) << "the item held before is back";
	EXPECT_EQ(*Secondary, nullptr) << "the rope's interaction slot is free again";
	EXPECT_EQ(appCurrentInteractionOf(C), Engaged) << "the rope's own interaction stays";
	// With no pick-up state to enter, the chosen animation is left as the return label. The box is
	// 60 units above the pawn, a positive height, which gives PickupHigh for a standing pawn.
	EXPECT_EQ(coretest::Narrow(*appReturnLabelOf(C)), "PickupHigh") << "above the pawn's centre";
	// The state set by hand is taken out again before the fixture is torn down.
	C->GetStateFrame()->StateNode = nullptr;
}

TEST_F(PickupInteractionTest, ThePawnStopsOneRadiusShortOfTheThingFacingIt)
{
	AGameplayTestPickupItem* Box = Item(Pawn->Location + FVector(0, 100, 50));
	const FPawnPlacement P = AEPickupInteraction::PlacementFor(Pawn, Box);
	EXPECT_EQ(P.StartLocation, Pawn->Location);
	EXPECT_NEAR(P.TargetLocation.X, Pawn->Location.X, 1e-3f);
	// The approach runs along Y: the thing is 100 units away, so a pawn of radius r moves 100 - r
	// and stops there.
	EXPECT_NEAR(P.TargetLocation.Y, Box->Location.Y - Pawn->CollisionRadius, 1e-3f);
	// The thing is 50 units higher, but the height difference moves neither the target point nor
	// the pitch.
	EXPECT_FLOAT_EQ(P.TargetLocation.Z, Pawn->Location.Z) << "at the pawn's own height";
	EXPECT_EQ(P.TargetRotation.Pitch, 0);
	// A full turn is 65536 units, so facing +Y, a quarter turn, is 16384; one unit is allowed for
	// rounding.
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
		// The recorder is shared by the rows, so each starts from an empty list.
		Patterns->Sent.clear();
		AEObjectiveInteraction* O = static_cast<AEObjectiveInteraction*>(Place(AEObjectiveInteraction::StaticClass(), Pawn->Location));
		O->LevelInfo = Patterns;
		O->ObjectivePattern = Case.Pattern ? FName(Case.Pattern) : FName(NAME_None);
		O->ObjectiveLabel = Case.Label ? FName(Case.Label) : FName(NAME_None);
		// StopInteract alone sends the event; no InitInteract or Interact has to come before it.
		O->StopInteract(C);
		ASSERT_EQ(Patterns->Sent.size(), Case.Sent);
		if (Case.Sent)
		{
			EXPECT_EQ(Patterns->Sent[0].Pattern, FName(TEXT("MissionPattern")));
			EXPECT_EQ(Patterns->Sent[0].Label, FName(TEXT("Success")));
			// The event names no instigator, although StopInteract was given the controller.
			EXPECT_EQ(Patterns->Sent[0].Instigator, nullptr);
		}
	}
}

class ChargeInteractionTest : public PickupInteractionTest
{
protected:
	// Makes a charge spot 30 units from the pawn with the given CHO_ options. Tests set names,
	// radii and distances on it before InitInteract, which is when the charge is made from them.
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
	// A value of -1 means "not set here": the explosion keeps what its class gives it.
	S->BlastValue = -1.f;
	TArray<FInteractionText> Lines;
	S->AddInteractItems(Lines, C);
	ASSERT_EQ(Lines.Num(), 1);
	EXPECT_EQ(Lines(0).Kind, CHK_Place);

	S->InitInteract(C, CHK_Place);
	// InitInteract makes the charge. The pointer is kept in a local because the charge outlives
	// the spot.
	AEPlaceableCharge* Charge = S->Charge;
	ASSERT_NE(Charge, nullptr);
	EXPECT_EQ(Charge->OwnerController, C);
	EXPECT_EQ(Charge->ChargeInteraction, S);
	EXPECT_EQ(Pawn->HandItem, Charge);
	// In the hand the charge is both the pawn's HandItem and attached to a bone of it; placing has
	// to undo both.
	EXPECT_EQ(Charge->Base, Pawn);
	EXPECT_EQ(Charge->AttachBoneName, FName(TEXT("tagC4")));
	EXPECT_TRUE(Charge->HasFlag3(AF3_Hidden));
	ASSERT_NE(Charge->Explosion, nullptr);
	EXPECT_FLOAT_EQ(Charge->Explosion->Loudness, 0.f) << "silent; -1 left the rest";
	EXPECT_FLOAT_EQ(Charge->Explosion->InnerRadius, 100.f);
	// The pattern hears of the placing already at InitInteract, while the charge is still in the
	// hand.
	ASSERT_EQ(Patterns->Sent.size(), 1u);
	EXPECT_EQ(Patterns->Sent[0].Label, FName(TEXT("Placed")));
	ASSERT_EQ(S->States.size(), 1u);
	EXPECT_EQ(S->States[0].State, "s_PlaceObject");
	EXPECT_EQ(S->States[0].Label, "MoveToWall");

	// The character's script sticks it: with nothing ahead it stays where the
	// hand held it, based on nothing, and the use ends at once.
	const FVector Held = Charge->Location;
	// The direction is fixed, so what lies ahead does not depend on how the login turned the pawn.
	Pawn->SetRotation(FRotator(0, 0, 0));
	Charge->PlaceOnWall();
	EXPECT_EQ(Pawn->HandItem, nullptr);
	EXPECT_EQ(Charge->Base, nullptr);
	EXPECT_EQ(Charge->Location, Held);
	// Deletion is only pending, so the spot can still be read here.
	EXPECT_TRUE(S->IsPendingDelete()) << "the spot ends with the placing";
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr);
	EXPECT_FALSE(Charge->IsPendingDelete()) << "the charge lives on";
	// The link back is cleared because the charge stays in the level after the spot has gone.
	EXPECT_EQ(Charge->ChargeInteraction, nullptr) << "and no longer reaches the spot";
	// A second placing without a spot to report to has nothing to check; it just has to return.
	Charge->PlaceOnWall();
}

TEST_F(ChargeInteractionTest, ARemoteChargeGoesOffOnlyFromFarEnough)
{
	AGameplayTestCharge* S = Spot(CHO_Remote);
	// The player may set the charge off from 500 units or more, and the use radius of 900 reaches
	// beyond that, which leaves room to stand between the two.
	S->MinDetonateDistance = 500.f;
	S->RemoteUseRadius = 900.f;
	S->BlastOuterRadius = 450.f;
	S->InitInteract(C, CHK_Place);
	AEPlaceableCharge* Charge = S->Charge;
	ASSERT_NE(Charge, nullptr);
	// The remote radius becomes the spot's own collision radius, so that the spot can still be
	// used from a distance.
	EXPECT_FLOAT_EQ(S->CollisionRadius, 900.f);
	EXPECT_FLOAT_EQ(Charge->Explosion->OuterRadius, 450.f);
	EXPECT_FLOAT_EQ(Charge->Explosion->InnerRadius, 100.f) << "-1 keeps the class's own";
	Charge->PlaceOnWall();
	EXPECT_TRUE(S->IsPlaced());
	// Unlike a non-remote charge, this one needs its spot after placing: the spot is what offers
	// the detonation.
	EXPECT_FALSE(S->IsPendingDelete());

	TArray<FInteractionText> Lines;
	S->AddInteractItems(Lines, C);
	// Once the charge is placed the same spot offers the other kind of use.
	EXPECT_EQ(Lines(0).Kind, CHK_Detonate);
	EXPECT_FALSE(S->IsReachable()) << "too near";
	// Exactly the minimum distance, which already counts as far enough.
	Pawn->Location = Charge->Location + FVector(0, 500.f, 0);
	EXPECT_TRUE(S->IsReachable());

	S->InitInteract(C, CHK_Detonate);
	// The first entry is from the placing, the second from the detonation.
	ASSERT_EQ(S->States.size(), 2u);
	EXPECT_EQ(S->States[1].State, "s_DetonateObject");
	S->Interact(C);
	EXPECT_LE(Charge->HitPoints, 0) << "dealt its whole hit points";
	EXPECT_TRUE(S->IsPendingDelete());
	EXPECT_EQ(Charge->ChargeInteraction, nullptr);
}

// The SB slash's sight test against the actor's own: close by, darkness does
// not hide it. The viewer answers its view and line tests as the case says.
class ASightTestViewer : public AActor
{
	DECLARE_CLASS(ASightTestViewer, AActor, 0, GameplayTest)
	UBOOL bInView = 1;
	UBOOL bClearLine = 1;
	// Both answers ignore the point asked about, so a row can vary view, line and distance
	// independently of the room.
	INT CanSeePoint(const FVector& Point) override { (void)Point; return bInView; }
	INT HasLineOfSight(const FVector& Point, AActor* Target) override { (void)Point; (void)Target; return bClearLine; }
};
IMPLEMENT_CLASS(ASightTestViewer)

TEST_F(PickupInteractionTest, DarknessHidesTheSlashOnlyBeyondArmsLength)
{
	const FVector At = Pawn->Location + FVector(0, 0, 0);
	AESBSlashInteraction* Slash = static_cast<AESBSlashInteraction*>(Place(AESBSlashInteraction::StaticClass(), At));
	AActor* Plain = Place(AActor::StaticClass(), At);
	ASightTestViewer* Viewer = static_cast<ASightTestViewer*>(Place(ASightTestViewer::StaticClass(), At));
	Info->AmbientBrightness = 0;
	// The dark rows mean nothing unless the point is really unlit, so this is checked before them.
	ASSERT_EQ(Level->GetLightingAtPoint(At, Slash, Slash), 0.f) << "the room is dark";

	struct FCase
	{
		const char* What;
		FLOAT Distance;
		UBOOL bCheckLight, bInView, bClearLine;
		INT Slash, Actor;
	};
	// The last two columns are the results of IsUnseenBy, where 1 means not seen. In the dark at
	// exactly 300 units the slash is seen and a plain actor is not; at 300.5 neither is. Without
	// the light check both are seen even at 1000. Being out of view or behind a wall hides both,
	// even at 10 units.
	const FCase Cases[] = {
		{"300 units off in the dark", 300.f, 1, 1, 1, 0, 1},
		{"just beyond 300", 300.5f, 1, 1, 1, 1, 1},
		{"far, the light not asked", 1000.f, 0, 1, 1, 0, 0},
		{"out of view", 10.f, 1, 0, 1, 1, 1},
		{"behind a wall", 10.f, 0, 1, 0, 1, 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		// The offset runs along one axis, so the distance is the table's number itself.
		Viewer->Location = At + FVector(0, 0, Case.Distance);
		Viewer->bInView = Case.bInView;
		Viewer->bClearLine = Case.bClearLine;
		EXPECT_EQ(Slash->IsUnseenBy(Viewer, 0, Case.bCheckLight), Case.Slash);
		// The plain actor is the control: same place, same viewer, but without the slash's
		// exception for short distances.
		EXPECT_EQ(Plain->IsUnseenBy(Viewer, 0, Case.bCheckLight), Case.Actor);
	}
	EXPECT_EQ(Slash->IsUnseenBy(nullptr, 0, 0), 1) << "nobody sees without a viewer";

	// Lit, the distance does not matter.
	Info->AmbientBrightness = 255;
	// The checks below run only if the level reports light at this point.
	if (Level->GetLightingAtPoint(At, Slash, Slash) > 0.f)
	{
		Viewer->Location = At + FVector(0, 0, 1000.f);
		// The last row left the line of sight blocked, so both answers are set back to yes.
		Viewer->bInView = Viewer->bClearLine = 1;
		EXPECT_EQ(Slash->IsUnseenBy(Viewer, 0, 1), 0);
		EXPECT_EQ(Plain->IsUnseenBy(Viewer, 0, 1), 0);
	}
}
