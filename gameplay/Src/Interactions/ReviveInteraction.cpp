/*
 * Runs a co-op revive with a syringe that either player may carry. InitInteract picks the variant
 * on the initiator's side and, if only the partner has a syringe, moves it over to the user.
 * Interact then has the item in the user's hand used, and StopInteract rearms the transfer for the
 * next revive.
 */
#include "gameplay/Interactions/ReviveInteraction.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/EInventoryItem.h"
#include "gameplay/Names/TesseraNames.h"

IMPLEMENT_CLASS(AECoopRevive)

namespace
{
	const UBOOL GReviveInstalled = appInstallStaticClassAccessor(TEXT("AECoopRevive"), &AECoopRevive::StaticClass);
}

void AECoopRevive::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("ReviveFlags"), CPP_PROPERTY_OFFSET(ReviveFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Looks the item up by class name. A null controller or a missing inventory gives null, so callers
// need no checks of their own.
AEInventoryItem* AECoopRevive::SyringeOf(AController* C)
{
	static const FName Syringe(TEXT("EReviveSyringe"));
	UEInventory* Inventory = C ? appInventoryOf(C->Pawn, 0) : nullptr;
	return Inventory ? Inventory->GetItemByClassName(Syringe) : nullptr;
}

void AECoopRevive::PostBeginPlay()
{
	AECoopInteractObject::PostBeginPlay();
	CoopType = CT_Revive;
}

void AECoopRevive::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("CoopRevive"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
}

UBOOL AECoopRevive::CanCoopInteract()
{
	// The flag gates everything; after that one syringe between the two players is enough, the
	// owner's being looked for first.
	if (!(ReviveFlags & CRVF_ReviveAllowed)) return 0;
	AController* Mine = Cast<AController>(Owner);
	if (SyringeOf(Mine)) return 1;
	return SyringeOf(appOtherPlayer(Mine)) != nullptr;
}

void AECoopRevive::InitInteract(AController* User, BYTE Kind)
{
	(void)Kind;
	appSetCurrentInteraction(User, this);
	AECoopInteractObject::InitInteract(User, 0);
	// The other side stops after the base start, so only one of the two picks a variant or moves
	// an item.
	if (!IsInitiator()) return;
	if (SyringeOf(User))
	{
		ActiveVariant = VariantA;
		return;
	}
	AController* Other = appOtherPlayer(User);
	AEInventoryItem* Theirs = SyringeOf(Other);
	if (!Theirs) return;
	ActiveVariant = VariantB;
	// A second start before StopInteract must not take another syringe from the partner.
	if (bTookSyringe) return;
	bTookSyringe = 1;
	// Removed before it is handed on, so two inventories never list it at once. Theirs being
	// non-null already proves that Other and its inventory exist.
	appInventoryOf(Other->Pawn, 0)->RemoveItem(Theirs, 1, 0);
	struct { AEInventoryItem* Item; } P{Theirs};
	User->RaiseEvent(TESSERA_AcquireObject, &P);
}

void AECoopRevive::Interact(AController* User)
{
	AECoopInteractObject::Interact(User);
	if (!IsInitiator() || !User) return;
	if (AActor* Hand = appHandItemOf(User->Pawn)) Hand->RaiseEvent(TESSERA_ProcessUseItem);
}

void AECoopRevive::StopInteract(AController* User)
{
	AECoopInteractObject::StopInteract(User);
	bTookSyringe = 0;
}
