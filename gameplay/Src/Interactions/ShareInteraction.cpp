/*
 * Passes an item from one co-op player to the other, with both roles in one class. The initiator's
 * Interact records the item in ShareItem and sends the partner into PartnerState. The receiver's
 * Interact finds that record through the sender's current interaction, clears it and acquires the
 * item. Starting a share raises CSF_Sharing on the level's player controllers, which makes
 * IsReachable refuse further shares, and StopInteract lowers it for its user.
 */
#include "gameplay/Interactions/ShareInteraction.h"

#include "core/System/Localization.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/EInventoryItem.h"
#include "gameplay/Inventory/ELauncherAttach.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/ESecondaryAmmo.h"
#include "gameplay/Inventory/EWeaponAttachment.h"
#include "gameplay/Names/TesseraNames.h"

IMPLEMENT_CLASS(AECoopShareEquipment)

namespace
{
	const UBOOL GShareInstalled = appInstallStaticClassAccessor(TEXT("AECoopShareEquipment"), &AECoopShareEquipment::StaticClass);

	UEInventory* ShareInventoryOf(AController* C) { return C ? appInventoryOf(C->Pawn, 0) : nullptr; }

	// Reads the whole flag word, changes one bit and writes it back, so the controller's other
	// co-op flags survive.
	void SetSharing(AController* C, UBOOL bOn)
	{
		DWORD Flags = appCoopFlagsOf(C);
		AActor::SetBit(Flags, CSF_Sharing, bOn);
		appSetCoopFlags(C, Flags);
	}

	UBOOL CannotShare(AController* C) { return (appControllerFlags2Of(C) & CF2_PartnerCannotShare) != 0; }

	void AcquireObject(AController* C, AEInventoryItem* Item)
	{
		struct { AEInventoryItem* Item; } P{Item};
		C->RaiseEvent(TESSERA_AcquireObject, &P);
	}
}

void AECoopShareEquipment::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("ShareItem"), CPP_PROPERTY_OFFSET(ShareItem), NMK_Object, 1, AEInventoryItem::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

AController* AECoopShareEquipment::OwnerController() const { return Cast<AController>(Owner); }

void AECoopShareEquipment::PostBeginPlay()
{
	AECoopInteractObject::PostBeginPlay();
	CoopType = CT_ShareEquipment;
}

// The item in hand comes first. If it is not shareable but is a main gun with a launcher, the
// loaded round is offered instead, provided that round is shareable.
AEInventoryItem* AECoopShareEquipment::FindShareableItem() const
{
	UEInventory* Inventory = ShareInventoryOf(OwnerController());
	AEInventoryItem* Hand = Inventory ? Inventory->HandItem : nullptr;
	if (!Hand) return nullptr;
	if (Hand->ItemFlags & IIF_Shareable) return Hand;
	AEMainGun* Gun = Cast<AEMainGun>(Hand);
	AESecondaryAmmo* Round = Gun && Gun->Launcher ? Gun->Launcher->LoadedAmmo : nullptr;
	return Round && (Round->ItemFlags & IIF_Shareable) ? Round : nullptr;
}

UBOOL AECoopShareEquipment::IsReachable()
{
	return UserController && !(appCoopFlagsOf(UserController) & CSF_Sharing);
}

void AECoopShareEquipment::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("CoopShare"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
}

UBOOL AECoopShareEquipment::CanCoopInteract()
{
	AController* Mine = OwnerController();
	if (!Mine) return 0;
	// Before anyone has come up to the interaction the owner stands in for the user, so the
	// partner is still found.
	AController* User = UserController ? UserController : Mine;
	if (AController* Partner = appOtherPlayer(User))
		if (CannotShare(Partner)) return 0;
	// An owner already busy with a co-op interaction cannot offer anything.
	if (Cast<AECoopInteractObject>(appCurrentInteractionOf(Mine))) return 0;
	return FindShareableItem() != nullptr;
}

void AECoopShareEquipment::InitInteract(AController* User, BYTE Kind)
{
	(void)Kind;
	AController* Other = appOtherPlayer(User);
	// Leaves before any flag is raised, so a start without a partner does not block later shares.
	if (!Other) return;
	// No second share may start anywhere while this one runs.
	for (INT i = 0; Level && i < Level->Actors.Num(); ++i)
		if (APlayerController* C = Cast<APlayerController>(Level->Actors(i))) SetSharing(C, 1);
	appSetCurrentInteraction(User, this);
	if (AEInteractObject* Theirs = appShareInteractionOf(Other)) Theirs->WithdrawFrom(User->Pawn);
	AECoopInteractObject::InitInteract(User, 0);
}

void AECoopShareEquipment::Interact(AController* User)
{
	AECoopInteractObject::Interact(User);
	AController* Other = appOtherPlayer(User);
	if (!Other) return;
	if (IsInitiator())
	{
		static const FName Walking(TEXT("s_PlayerWalking"));
		// A partner in any other state is left alone, and nothing is recorded or used.
		if (!Other->IsInState(Walking)) return;
		// Asked again at the moment of use, since the flag may have changed after CanCoopInteract.
		// The partner still enters PartnerState, but the null ShareItem makes the receiving side
		// give nothing.
		if (CannotShare(Other))
		{
			ShareItem = nullptr;
			appGotoStateSafe(Other, *PartnerState);
			return;
		}
		// Chosen now and not at the start, so it matches what the sender holds at this moment.
		ShareItem = FindShareableItem();
		if (!ShareItem) return;
		ShareItem->RaiseEvent(TESSERA_ProcessUseItem);
		appGotoStateSafe(Other, *PartnerState);
		return;
	}
	// Only the sender's own share hands anything over, once, and only an item
	// the sender still carries: a repeated use or a stale record gives nothing.
	AECoopShareEquipment* Sender = Cast<AECoopShareEquipment>(appCurrentInteractionOf(Other));
	if (!Sender || Sender != appShareInteractionOf(Other) || !Sender->ShareItem) return;
	AEInventoryItem* Item = Sender->ShareItem;
	// Cleared before the check below, so a refused handover uses up the record too.
	Sender->ShareItem = nullptr;
	UEInventory* Held = ShareInventoryOf(Other);
	// The second test accepts a round loaded in the launcher, which FindShareableItem reaches
	// through the gun even where the inventory does not list it.
	if (!Held || !(Held->IsInInventory(Item) || Item == Sender->FindShareableItem())) return;
	AcquireObject(User, Item);
}

void AECoopShareEquipment::StopInteract(AController* User)
{
	SetSharing(User, 0);
	AECoopInteractObject::StopInteract(User);
	// Wipes the record on any share that is still a player's current interaction, so an item
	// chosen in this share cannot be handed over by a later use.
	for (INT i = 0; Level && i < Level->Actors.Num(); ++i)
		if (APlayerController* C = Cast<APlayerController>(Level->Actors(i)))
			if (AECoopShareEquipment* S = Cast<AECoopShareEquipment>(appCurrentInteractionOf(C))) S->ShareItem = nullptr;
}
