// Sharing and reviving between two local co-operative players: what a player
// can hand over, that a share runs once and hands the item over once, and the
// revive road from the close-range offer to the syringe's use, taking the
// partner's syringe when the reviver has none.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "game/Pawns/EPawn.h"
#include "gameplay/Interactions/ReviveInteraction.h"
#include "gameplay/Interactions/ShareInteraction.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/EInventoryItem.h"
#include "gameplay/Inventory/ELauncherAttach.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/ESecondaryAmmo.h"

// The syringe script's item class derives from, by the name the revive looks for.
class AEReviveSyringe : public AEInventoryItem
{
	DECLARE_CLASS(AEReviveSyringe, AEInventoryItem, 0, GameplayTest)
	INT Uses = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		// Counts the uses instead of performing them, so the item stays in the hands and its
		// quantity does not change.
		if (Event == FName(TEXT("ProcessUseItem"))) ++Uses;
	}
};
IMPLEMENT_CLASS(AEReviveSyringe)

class AShareTestItem : public AEInventoryItem
{
	DECLARE_CLASS(AShareTestItem, AEInventoryItem, 0, GameplayTest)
	INT Uses = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		if (Event == FName(TEXT("ProcessUseItem"))) ++Uses;
	}
};
IMPLEMENT_CLASS(AShareTestItem)

class AShareTestGrenade : public AESecondaryAmmo
{
	DECLARE_CLASS(AShareTestGrenade, AESecondaryAmmo, 0, GameplayTest)
};
IMPLEMENT_CLASS(AShareTestGrenade)

// A co-operative player whose script keeps the members the sharing reads, takes
// what it acquires into its pawn's hands and answers the close-range questions yes.
class AShareTestPlayer : public APlayerController
{
	DECLARE_CLASS(AShareTestPlayer, APlayerController, 0, GameplayTest)
	void StaticConstructor()
	{
		// The sharing and reviving code finds these members by name. Both flag words are DWORDs
		// registered as NMK_Int, which has the same size, so their bits are kept.
		const FNativeMember Members[] = {
			{TEXT("InteractionManager"), CPP_PROPERTY_OFFSET(InteractionManager), NMK_Object, 1, UObject::StaticClass()},
			{TEXT("CurrentInteraction"), CPP_PROPERTY_OFFSET(CurrentInteraction), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("ShareEquipmentInteraction"), CPP_PROPERTY_OFFSET(ShareEquipmentInteraction), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("ReviveInteraction"), CPP_PROPERTY_OFFSET(ReviveInteraction), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("ControllerFlags2"), CPP_PROPERTY_OFFSET(ControllerFlags2), NMK_Int},
			{TEXT("CoopFlags"), CPP_PROPERTY_OFFSET(CoopFlags), NMK_Int},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	UObject* InteractionManager = nullptr;
	AActor* CurrentInteraction = nullptr;
	AActor* ShareEquipmentInteraction = nullptr;
	AActor* ReviveInteraction = nullptr;
	DWORD ControllerFlags2 = 0;
	DWORD CoopFlags = 0;
	std::vector<AEInventoryItem*> Acquired;
	std::vector<std::string> States;
	// Plays the part of the player's script. Answers are written back through Parms, so each cast
	// must match the parameter block of its event.
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("CanPerformCloseInteraction")) && Parms) *static_cast<UBOOL*>(Parms) = 1;
		// The result follows the interaction pointer in this block, so writing to the start of
		// Parms, as the line above does, would overwrite the pointer instead.
		struct FCanAdd { AEInteractObject* Interaction; UBOOL ReturnValue; };
		if (Event == FName(TEXT("CanAddInteract")) && Parms) static_cast<FCanAdd*>(Parms)->ReturnValue = 1;
		// The requested state is only noted down and the player does not enter it; a test that
		// needs a walking partner has to call Walking itself.
		if (Event == FName(TEXT("GotoStateSafe")) && Parms) States.push_back(coretest::Narrow(**static_cast<FName*>(Parms)));
		if (Event == FName(TEXT("AcquireObject")) && Parms)
		{
			AEInventoryItem* Item = *static_cast<AEInventoryItem**>(Parms);
			Acquired.push_back(Item);
			// A pawn without an inventory still has the item listed in Acquired, but nothing is
			// put in its hands.
			if (UEInventory* I = appInventoryOf(Pawn, 0))
			{
				// The item must be in the inventory before it can be selected from it.
				I->AddItem(Item);
				I->SelectItem(Item);
				// Script puts what it acquires in the pawn's hands.
				static_cast<AEPawn*>(Pawn)->HandItem = I->HandItem;
			}
		}
	}
};
IMPLEMENT_CLASS(AShareTestPlayer)

// The script halves of the two interactions: Setup marks the starter and names the partner.
#define SHARE_TEST_SETUP \
	void DeliverEvent(FName Event, void* Parms) override \
	{ \
		struct FSetup { INT bInitiator; AController* Partner; }; \
		if (Event != FName(TEXT("Setup")) || !Parms) return; \
		SetBit(CoopFlags, CIF_Initiator, static_cast<FSetup*>(Parms)->bInitiator); \
		Partner = static_cast<FSetup*>(Parms)->Partner; \
		++Setups; \
	} \
	INT Setups = 0;

class AShareTestShare : public AECoopShareEquipment
{
	// The shared Setup handler sets or clears CIF_Initiator according to the event, stores the
	// partner and counts the calls, so a test can see that each half was set up exactly once.
	DECLARE_CLASS(AShareTestShare, AECoopShareEquipment, 0, GameplayTest)
	SHARE_TEST_SETUP
};
IMPLEMENT_CLASS(AShareTestShare)

class AShareTestRevive : public AECoopRevive
{
	DECLARE_CLASS(AShareTestRevive, AECoopRevive, 0, GameplayTest)
	SHARE_TEST_SETUP
};
IMPLEMENT_CLASS(AShareTestRevive)

using gameplaytest::GameplayRoomTest;

class ShareReviveTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		// Script's class gives every syringe its place in the hands, copies of a stack too.
		static_cast<AEInventoryItem*>(AEReviveSyringe::StaticClass()->GetDefaultObject())->ItemFlags = IIF_HandItem;
		// On this first call A and B are still null, so nothing is destroyed and the partners are
		// simply created.
		Fresh();
	}
	void TearDown() override
	{
		delete Global;
		GameplayRoomTest::TearDown();
	}
	// Two new partners, with nothing left of those before them in the level.
	void Fresh()
	{
		for (AShareTestPlayer* C : {A, B})
		{
			if (!C) continue;
			// The list is built from the controller's fields before anything is destroyed, and the
			// controller itself goes last. Empty slots are skipped.
			for (AActor* X : {static_cast<AActor*>(C->Pawn), C->ShareEquipmentInteraction, C->ReviveInteraction, static_cast<AActor*>(C)})
				if (X) Level->DestroyActor(X);
		}
		delete Global;
		// The new manager must exist before the partners do, because Partner registers each player
		// with it. Starting anew also keeps the next Tick away from the players just destroyed.
		Global = static_cast<UGameplayTestGlobalManager*>(UObject::ConstructObject(UGameplayTestGlobalManager::StaticClass(), GTransientPackage));
		// The two stand 80 units apart, close enough for the close-range offers the tests expect.
		A = Partner(FVector(-50, 0, 0));
		B = Partner(FVector(30, 0, 0));
	}
	AShareTestPlayer* Partner(const FVector& At)
	{
		AShareTestPlayer* C = static_cast<AShareTestPlayer*>(Place(AShareTestPlayer::StaticClass(), At));
		AEPawn* P = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), At));
		C->Pawn = P;
		P->Controller = C;
		P->Health = 100;
		UEInventory* I = static_cast<UEInventory*>(UObject::ConstructObject(UEInventory::StaticClass(), GTransientPackage));
		I->Holder = P;
		P->Inventory = I;
		// The player's own manager has the controller as its outer. It holds the list of
		// interactions on offer, which the tests look at after Global->Tick().
		UGameplayTestManager* M = static_cast<UGameplayTestManager*>(UObject::ConstructObject(UGameplayTestManager::StaticClass(), C));
		C->InteractionManager = M;
		AECoopInteractObject* Share = static_cast<AECoopInteractObject*>(Place(AShareTestShare::StaticClass(), At));
		AECoopInteractObject* Revive = static_cast<AECoopInteractObject*>(Place(AShareTestRevive::StaticClass(), At));
		for (AECoopInteractObject* I2 : {Share, Revive})
		{
			// As the owner is set first, PostBeginPlay can already find the player this half
			// belongs to.
			I2->SetOwner(C);
			I2->PostBeginPlay();
			// Kind 0 of both is reported to the global manager, which pairs the halves.
			I2->CoopKindMask = 0x1;
		}
		// Reviving is allowed by default; the revive test overrides this for each row.
		static_cast<AECoopRevive*>(Revive)->ReviveFlags = CRVF_ReviveAllowed;
		C->ShareEquipmentInteraction = Share;
		C->ReviveInteraction = Revive;
		// Registration comes last, when the player's pawn, inventory and both interactions are in
		// place for the global manager to read.
		M->SetGlobalManager(C, Global);
		return C;
	}
	static UEInventory* InventoryOf(AShareTestPlayer* C) { return appInventoryOf(C->Pawn, 0); }
	// Gives a player a new item of class T, or of a subclass passed as Class. Quantity and flags
	// are set before AddItem, so the inventory sees the finished item.
	template <class T> T* Give(AShareTestPlayer* C, INT Quantity, DWORD Flags, UClass* Class = T::StaticClass())
	{
		T* Item = static_cast<T*>(Place(Class, C->Pawn->Location));
		Item->Quantity = Quantity;
		Item->ItemFlags = Flags;
		InventoryOf(C)->AddItem(Item);
		if (Flags & IIF_HandItem) InventoryOf(C)->SelectItem(Item);
		// The pawn keeps its own reference to what is in its hands. It is copied from the
		// inventory even for an item that was not selected, so the two agree.
		static_cast<AEPawn*>(C->Pawn)->HandItem = InventoryOf(C)->HandItem;
		return Item;
	}
	// Counts units rather than item actors: a single syringe item with Quantity 2 counts as 2.
	static INT Syringes(AShareTestPlayer* C) { return InventoryOf(C)->CountOf(AEReviveSyringe::StaticClass()); }
	static AShareTestRevive* Revive(AShareTestPlayer* C) { return static_cast<AShareTestRevive*>(C->ReviveInteraction); }
	static AShareTestShare* Share(AShareTestPlayer* C) { return static_cast<AShareTestShare*>(C->ShareEquipmentInteraction); }
	static UGameplayTestManager* Manager(AShareTestPlayer* C) { return static_cast<UGameplayTestManager*>(C->InteractionManager); }
	// Gives the player a state named s_PlayerWalking, the one in which the tests expect him to
	// accept a share.
	void Walking(AShareTestPlayer* C)
	{
		C->CreateStateFrame();
		C->GetStateFrame()->StateNode = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(TEXT("s_PlayerWalking"))));
	}

	UGameplayTestGlobalManager* Global = nullptr;
	AShareTestPlayer* A = nullptr;
	AShareTestPlayer* B = nullptr;
};

TEST_F(ShareReviveTest, AReviverUsesHisOwnSyringeOrTakesOneOfHisPartnersOnce)
{
	// In the second row the reviver has 0 and the partner 2: one unit moves across, leaving 1 and
	// 1, and the variant is 22. With a syringe of his own the counts stay 1 and 2 and the variant
	// is 11.
	const struct
	{
		const char* What;
		UBOOL bAllowed;
		INT ReviverSyringes, DownedSyringes;
		UBOOL bOffered;
		INT Variant;
		INT ReviverAfter, DownedAfter;
	} Cases[] = {
		{"his own syringe", 1, 1, 2, 1, 11, 1, 2},
		{"the partner's syringe", 1, 0, 2, 1, 22, 1, 1},
		{"the partner's last syringe", 1, 0, 1, 1, 22, 1, 0},
		{"no syringe anywhere", 1, 0, 0, 0, 0, 0, 0},
		{"revive not allowed", 0, 1, 1, 0, 0, 1, 1},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Fresh();
		AShareTestPlayer* Reviver = B;
		AShareTestPlayer* Downed = A;
		Revive(Reviver)->ReviveFlags = C.bAllowed ? CRVF_ReviveAllowed : 0;
		// Two different numbers make it visible which variant was picked: VariantA for his own
		// syringe, VariantB for one taken from the partner.
		Revive(Reviver)->VariantA = 11;
		Revive(Reviver)->VariantB = 22;
		// A count of 0 places no item at all, rather than an item with an empty stack.
		if (C.ReviverSyringes) Give<AEReviveSyringe>(Reviver, C.ReviverSyringes, IIF_HandItem);
		if (C.DownedSyringes) Give<AEReviveSyringe>(Downed, C.DownedSyringes, IIF_HandItem);
		Downed->Pawn->Health = 0;

		Global->Tick();
		EXPECT_EQ(Manager(Reviver)->Interactions.ContainsItem(Revive(Reviver)), C.bOffered);
		// Without an offer there is nothing to start, so the remaining columns matter only for the
		// first three rows.
		if (!C.bOffered) continue;
		TArray<FInteractionText> Lines;
		Revive(Reviver)->AddInteractItems(Lines, Reviver);
		EXPECT_EQ(Lines.Num(), 1);

		Revive(Reviver)->UserController = Reviver;
		Revive(Reviver)->InitInteract(Reviver, 0);
		EXPECT_EQ(Revive(Reviver)->Setups, 1);
		EXPECT_TRUE(Revive(Reviver)->IsInitiator());
		EXPECT_EQ(Revive(Reviver)->Partner, Downed);
		EXPECT_EQ(Revive(Downed)->Setups, 1) << "the downed partner's half is set up";
		EXPECT_FALSE(Revive(Downed)->IsInitiator());
		EXPECT_EQ(appCurrentInteractionOf(Downed), Revive(Downed));
		EXPECT_EQ(appCurrentInteractionOf(Reviver), Revive(Reviver));
		EXPECT_EQ(Revive(Reviver)->ActiveVariant, C.Variant);
		EXPECT_EQ(Syringes(Reviver), C.ReviverAfter);
		EXPECT_EQ(Syringes(Downed), C.DownedAfter);
		EXPECT_EQ(Reviver->Acquired.size(), C.Variant == 22 ? 1u : 0u);

		// Started again within the same action: no second syringe leaves the partner.
		Revive(Reviver)->InitInteract(Reviver, 0);
		// The first start already moved a syringe if one was needed. The counts and Acquired must
		// stay the same, so a repeated start has to recognise the action in progress.
		EXPECT_EQ(Syringes(Downed), C.DownedAfter);
		EXPECT_EQ(Reviver->Acquired.size(), C.Variant == 22 ? 1u : 0u);

		// The cast gives null both for empty hands and for any other item. The pointer is kept so
		// that Uses can be read again after the partner's turn.
		AEReviveSyringe* Hand = Cast<AEReviveSyringe>(InventoryOf(Reviver)->HandItem);
		ASSERT_NE(Hand, nullptr) << "the reviver holds a syringe";
		Revive(Reviver)->Interact(Reviver);
		EXPECT_EQ(Hand->Uses, 1) << "the reviver uses the syringe in his hands";
		// The downed half is not the initiator, so its Interact must leave the count at 1.
		Revive(Downed)->Interact(Downed);
		EXPECT_EQ(Hand->Uses, 1) << "the downed partner uses nothing";
		Revive(Reviver)->StopInteract(Reviver);
	}
}

TEST_F(ShareReviveTest, WhatAPlayerCanHandOver)
{
	enum EHand { Nothing, Item, Gun };
	const struct
	{
		const char* What;
		EHand Hand;
		UBOOL bHandShareable;
		UBOOL bLoaded, bRoundShareable;
		// Names the expected item instead of pointing at it, because the items are created anew
		// for each row.
		const char* Shared; // "hand", "round" or "none"
	} Cases[] = {
		{"nothing in his hands", Nothing, 0, 0, 0, "none"},
		{"a shareable item", Item, 1, 0, 0, "hand"},
		{"an item he must keep", Item, 0, 0, 0, "none"},
		{"a gun whose launcher holds a shareable grenade", Gun, 0, 1, 1, "round"},
		{"a gun whose launcher holds a grenade he must keep", Gun, 0, 1, 0, "none"},
		{"a gun with an empty launcher", Gun, 0, 0, 0, "none"},
		{"a shareable gun with a shareable grenade", Gun, 1, 1, 1, "hand"},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Fresh();
		// Whatever is given goes into the hands in each row; only the shareable bit varies.
		const DWORD Flags = IIF_HandItem | (C.bHandShareable ? IIF_Shareable : 0);
		AEInventoryItem* Hand = nullptr;
		AEInventoryItem* Round = nullptr;
		if (C.Hand == Item) Hand = Give<AShareTestItem>(A, 1, Flags);
		if (C.Hand == Gun)
		{
			AEMainGun* G = Give<AEMainGun>(A, 1, Flags);
			G->AttachLoadout(0, 1, 0, 0);
			// The loadout call must have left the gun with a launcher, since the grenade is put
			// into it below.
			ASSERT_NE(G->Launcher, nullptr);
			if (C.bLoaded)
			{
				// The grenade is placed in the level and hung on the launcher but not added to the
				// inventory, so the search can find it only through the gun in the hands.
				AShareTestGrenade* Grenade = static_cast<AShareTestGrenade*>(Place(AShareTestGrenade::StaticClass(), A->Pawn->Location));
				Grenade->ItemFlags = C.bRoundShareable ? IIF_Shareable : 0;
				G->Launcher->LoadedAmmo = Grenade;
				Round = Grenade;
			}
			Hand = G;
		}
		// In the last row both the gun and its grenade are shareable, and the item in the hands
		// wins over the round.
		AEInventoryItem* Expected = std::string(C.Shared) == "hand" ? Hand : std::string(C.Shared) == "round" ? Round : nullptr;
		EXPECT_EQ(Share(A)->FindShareableItem(), Expected);
		EXPECT_EQ(Share(A)->CanCoopInteract(), Expected != nullptr);
	}
}

TEST_F(ShareReviveTest, AShareRunsOnceAndHandsTheItemOverOnce)
{
	AShareTestItem* Medal = Give<AShareTestItem>(A, 1, IIF_HandItem | IIF_Shareable);
	Walking(B);
	// The state the sharer asks his partner to enter; it comes back below as the single entry in
	// B's States.
	Share(A)->PartnerState = FName(TEXT("s_Receiving"));
	Global->Tick();
	ASSERT_TRUE(Manager(A)->Interactions.ContainsItem(Share(A))) << "partners close with something to share";
	Share(A)->UserController = A;
	Share(B)->UserController = B;
	EXPECT_TRUE(Share(A)->IsReachable());

	Share(A)->InitInteract(A, 5);
	EXPECT_EQ(appCurrentInteractionOf(A), Share(A));
	EXPECT_EQ(appCurrentInteractionOf(B), Share(B)) << "the partner's half is paired";
	EXPECT_TRUE(Share(A)->IsInitiator());
	// The running share is marked on both players, and that mark is what takes the offer away from
	// each of them, not just from the one who started it.
	for (AShareTestPlayer* C : {A, B})
	{
		EXPECT_TRUE(appCoopFlagsOf(C) & CSF_Sharing);
		EXPECT_FALSE(Share(C)->IsReachable()) << "no second share while one runs";
	}
	EXPECT_FALSE(Share(A)->CanCoopInteract()) << "the sharer is busy with a co-operative action";

	// The sharer's turn comes first: it uses the item, sends the partner to his state and
	// remembers the item in ShareItem. The partner's turn then takes that item over.
	Share(A)->Interact(A);
	EXPECT_EQ(Medal->Uses, 1);
	EXPECT_EQ(B->States, std::vector<std::string>{"s_Receiving"});
	EXPECT_EQ(Share(A)->ShareItem, Medal);
	// The second call stands for a repeated use within one share; Acquired must still hold the
	// medal just once.
	Share(B)->Interact(B);
	Share(B)->Interact(B);
	EXPECT_EQ(B->Acquired, std::vector<AEInventoryItem*>{Medal}) << "handed over once";

	Share(B)->StopInteract(B);
	EXPECT_FALSE(appCoopFlagsOf(B) & CSF_Sharing);
	EXPECT_TRUE(appCoopFlagsOf(A) & CSF_Sharing) << "each user clears his own flag";
	Share(A)->StopInteract(A);
	EXPECT_FALSE(appCoopFlagsOf(A) & CSF_Sharing);
}

TEST_F(ShareReviveTest, ASharerWhosePartnerCannotTakeHandsNothingOver)
{
	// The partner's state is checked before his ability to share: one who is not walking is sent
	// no state, while one who cannot share is sent a state but the item is still not used.
	const struct
	{
		const char* What;
		UBOOL bWalking;
		UBOOL bCannotShare;
		INT Uses;
		size_t States;
	} Cases[] = {
		{"a walking partner", 1, 0, 1, 1},
		{"a partner doing something else", 0, 0, 0, 0},
		{"a partner who cannot share", 1, 1, 0, 1},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Fresh();
		AShareTestItem* Medal = Give<AShareTestItem>(A, 1, IIF_HandItem | IIF_Shareable);
		if (C.bWalking) Walking(B);
		B->ControllerFlags2 = C.bCannotShare ? CF2_PartnerCannotShare : 0;
		// The initiator bit is set by hand, since this test skips the offer and InitInteract and
		// calls the sharer's Interact directly.
		Share(A)->CoopFlags |= CIF_Initiator;
		Share(A)->Interact(A);
		EXPECT_EQ(Medal->Uses, C.Uses);
		EXPECT_EQ(B->States.size(), C.States);
		EXPECT_EQ(Share(A)->ShareItem, C.Uses ? Medal : nullptr);
		// CanCoopInteract follows the cannot-share flag and not the partner's state, so it still
		// says yes in the second row, where Interact does nothing.
		EXPECT_EQ(Share(A)->CanCoopInteract(), !C.bCannotShare);
	}
}
