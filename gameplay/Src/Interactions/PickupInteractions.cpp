/*
 * Runs picking things up, and offers helpers that read and write script-declared members of
 * controllers and pawns by name. A player's pick-up passes through InitInteract, Interact and
 * StopInteract in that order: the first locks the use and turns the owner's collision off, the
 * second notes the held item's class and puts the owner in the hands, the third unlocks, restores
 * collision and asks the owner whether the hands should be emptied again. The objective use sends
 * a label to the level info when it stops, and the slash use tells whether a viewer misses its
 * spot.
 */
#include "gameplay/Interactions/PickupInteractions.h"

#include "../ScriptMembers.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/EInventoryItem.h"
#include "gameplay/Objects/EGameplayObject.h"

IMPLEMENT_CLASS(AEPickupInteraction)
IMPLEMENT_CLASS(AEObjectiveInteraction)
IMPLEMENT_CLASS(AESBSlashInteraction)

namespace
{
	// The chain stops at the first accessor that fails to install, so those after it are then not
	// installed either.
	const UBOOL GPickupClassesInstalled = appInstallStaticClassAccessor(TEXT("AEPickupInteraction"), &AEPickupInteraction::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEObjectiveInteraction"), &AEObjectiveInteraction::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AESBSlashInteraction"), &AESBSlashInteraction::StaticClass);

	// Within this share of the pawn's collision height above or below its centre the pick-up is a middle one.
	constexpr FLOAT MiddleBand = 0.6f;

	// The name is built on the first call and not during static initialisation, so it does not
	// depend on the order in which files are initialised.
	const FName& RopeState()
	{
		static const FName Name(TEXT("s_CoopHackRopePrimary"), NameAddPermanent);
		return Name;
	}

	// These blocks are handed to RaiseEvent by address, so the order and types of their fields
	// have to follow the event's parameters. ReturnValue starts at 0 and is read back after the
	// event.
	struct FPrePickupParms { AController* User; UBOOL bFlag; };
	struct FPickupParms { AController* User; UBOOL ReturnValue; };
	struct FChangeHandParms { AActor* Object; UBOOL bNotAnItem; };

	UBOOL IsPlayer(AController* C) { return Cast<APlayerController>(C) != nullptr; }

	// The controller's throw pose follows what the hands now hold.
	void UpdateHeldObjectAnims(AController* User)
	{
		if (AEPlayerController* C = Cast<AEPlayerController>(User)) C->UpdateThrowPose();
	}

	UEInventory* InventoryOf(AController* C)
	{
		// A missing controller, a pawn of another class or a missing inventory all end in null, so
		// callers test just the result.
		AEPawn* Pawn = C ? Cast<AEPawn>(C->Pawn) : nullptr;
		return Pawn ? Cast<UEInventory>(Pawn->Inventory) : nullptr;
	}

	// An inventory item the user cannot carry (without an inventory he carries none).
	UBOOL RefusedItem(AActor* Owner, AController* User)
	{
		AEInventoryItem* Item = Cast<AEInventoryItem>(Owner);
		// A thing that is no inventory item is not refused here, whatever the user carries.
		if (!Item) return 0;
		UEInventory* Inventory = InventoryOf(User);
		return !Inventory || !Inventory->CanAddItem(Item);
	}

	// What the pick-up line calls the thing: an item's short name, a gameplay
	// object's localised name, else its class's name.
	FString PickupName(AActor* Owner)
	{
		if (AEInventoryItem* Item = Cast<AEInventoryItem>(Owner))
			return Localize(*Item->ItemName.ToUpper(), TEXT("NameShort"), TEXT("Equipments"));
		// An object without a LocalizationName string falls through to its class name below.
		if (Owner->IsA(AEGameplayObject::StaticClass()))
			if (const FString* Key = appScriptMemberSlot<FString>(Owner, TEXT("LocalizationName"), UStrProperty::StaticClass()))
				return Localize(TEXT("GameplayObject"), **Key, TEXT("HUD"));
		return FString(Owner->GetClass()->GetName());
	}

	void ChangeHandObject(AController* User, AActor* Object, UBOOL bNotAnItem)
	{
		FChangeHandParms Parms{Object, bNotAnItem};
		if (User) User->RaiseEvent(FName(TEXT("ChangeHandObject")), &Parms);
	}
}

FName appReturnLabelOf(AController* C)
{
	// Without a slot of that name and kind the answer is NAME_None, the same as for a label that
	// was not set.
	const FName* Slot = appScriptMemberSlot<FName>(C, TEXT("ReturnLabel"), UNameProperty::StaticClass());
	return Slot ? *Slot : FName(NAME_None);
}

void appSetReturnLabel(AController* C, FName Label)
{
	// If the controller has no such slot the write is dropped and the caller is not told.
	if (FName* Slot = appScriptMemberSlot<FName>(C, TEXT("ReturnLabel"), UNameProperty::StaticClass())) *Slot = Label;
}

AEInteractObject* appSecondaryInteractionOf(AController* C)
{
	UObject** Slot = appScriptMemberSlot<UObject*>(C, TEXT("SecondaryInteraction"), UObjectProperty::StaticClass());
	return Slot ? Cast<AEInteractObject>(*Slot) : nullptr;
}

void appSetSecondaryInteraction(AController* C, AEInteractObject* I)
{
	if (UObject** Slot = appScriptMemberSlot<UObject*>(C, TEXT("SecondaryInteraction"), UObjectProperty::StaticClass())) *Slot = I;
}

void appSetPawnPlacement(APawn* Pawn, const FPawnPlacement& Placement)
{
	// The four members are looked up one by one, so a pawn that lacks one still receives the
	// others.
	if (FVector* V = appScriptMemberSlot<FVector>(Pawn, TEXT("InteractionStartLocation"), UStructProperty::StaticClass())) *V = Placement.StartLocation;
	if (FRotator* R = appScriptMemberSlot<FRotator>(Pawn, TEXT("InteractionStartRotation"), UStructProperty::StaticClass())) *R = Placement.StartRotation;
	if (FVector* V = appScriptMemberSlot<FVector>(Pawn, TEXT("InteractionTargetLocation"), UStructProperty::StaticClass())) *V = Placement.TargetLocation;
	if (FRotator* R = appScriptMemberSlot<FRotator>(Pawn, TEXT("InteractionTargetRotation"), UStructProperty::StaticClass())) *R = Placement.TargetRotation;
}

AActor* appHandItemOf(APawn* Pawn)
{
	AEPawn* P = Cast<AEPawn>(Pawn);
	return P ? P->HandItem : nullptr;
}

void appSetHandItem(APawn* Pawn, AActor* Item)
{
	if (AEPawn* P = Cast<AEPawn>(Pawn)) P->HandItem = Item;
}

// --- Pick-up ---------------------------------------------------------------------------------

FName AEPickupInteraction::ChoosePickupAnim(FLOAT Dz, FLOAT CollisionHeight, UBOOL bCrouched)
{
	// With a collision height of 80 the band is 48. A thing at -60 gives PickupLow; at -20
	// PickupHighToCrouch when standing and PickupHigh when crouched; at 30 PickupHigh; at 60
	// PickupHighToStand when crouched and PickupHigh when standing.
	const FLOAT Band = MiddleBand * CollisionHeight;
	if (Dz < -Band) return FName(TEXT("PickupLow"));
	if (Dz <= 0.f) return FName(bCrouched ? TEXT("PickupHigh") : TEXT("PickupHighToCrouch"));
	if (Dz <= Band) return FName(TEXT("PickupHigh"));
	return FName(bCrouched ? TEXT("PickupHighToStand") : TEXT("PickupHigh"));
}

UBOOL AEPickupInteraction::IsReachable()
{
	// Two players may not take one thing at once: while one holds the pick-up it is offered to nobody else.
	if (IsLocked() && appCurrentInteractionOf(UserController) != this) return 0;
	// An item the user has no room for is not offered at all, so it never reaches InitInteract by
	// this way.
	if (RefusedItem(Owner, UserController)) return 0;
	return AEInteractObject::IsReachable();
}

void AEPickupInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	const FString What = Owner ? PickupName(Owner) : FString();
	AddInteractText(Out, FString::Printf(TEXT("%s %s"), Localize(TEXT("Interaction"), TEXT("Pickup"), TEXT("HUD")), *What),
		INTERACT_KIND_OWN_POSITION);
}

void AEPickupInteraction::InitInteract(AController* User, BYTE Kind)
{
	AEInteractObject::InitInteract(User, Kind);
	// Other users get the base set-up only: no lock, no collision change and no pick-up state.
	if (!IsPlayer(User) || !User->Pawn || !Owner) return;
	// Asked again at the start, before lock and collision are touched, so a refusal leaves nothing
	// to undo.
	if (RefusedItem(Owner, User))
	{
		User->RaiseEvent(FName(TEXT("ReturnFromInteraction")));
		return;
	}
	APawn* Pawn = User->Pawn;
	const FLOAT Dz = Owner->Location.Z - Pawn->Location.Z;
	appSetReturnLabel(User, ChoosePickupAnim(Dz, Pawn->CollisionHeight, (Pawn->PawnFlags & PF_IsCrouched) != 0));
	// Collision comes back in StopInteract, and only if the owner is then what the hands hold.
	Owner->SetCollision(0);
	InteractFlags |= IF_Locked;
	// On the rope the whole pick-up runs within this call, because going to s_PickUp would take
	// the player out of the rope state. It uses the secondary slot and leaves the current
	// interaction alone.
	if (User->IsInState(RopeState()))
	{
		appSetSecondaryInteraction(User, this);
		Interact(User);
		StopInteract(User);
		return;
	}
	// IsReachable lets a locked pick-up pass only for the user whose current interaction it is, so
	// the slot has to be set along with the lock.
	appSetCurrentInteraction(User, this);
	eventActorGotoState(User, FName(TEXT("s_PickUp")), NAME_None);
}

void AEPickupInteraction::Interact(AController* User)
{
	AEInteractObject::Interact(User);
	if (!Owner) return;
	// The trigger fires for any user, with a null instigator when there is none; the hands are
	// changed for players only.
	Owner->eventTrigger(this, User ? User->Pawn : nullptr);
	if (!IsPlayer(User)) return;
	FPrePickupParms Pre{User, 0};
	Owner->RaiseEvent(FName(TEXT("NotifyPrePickup")), &Pre);
	// The item held before is the inventory's: a thing in the hands that is not an item is not given back.
	UEInventory* Inventory = InventoryOf(User);
	AEInventoryItem* Held = Inventory ? Inventory->HandItem : nullptr;
	// Noted before the hands change, as a class name and not a pointer; StopInteract looks the
	// item up again by that name.
	PreviousItemClassName = Held ? Held->GetClass()->GetFName() : FName(NAME_None);
	ChangeHandObject(User, Owner, !Owner->IsA(AEInventoryItem::StaticClass()));
}

void AEPickupInteraction::StopInteract(AController* User)
{
	AEInteractObject::StopInteract(User);
	// Unlocked ahead of the early returns below, so no way out leaves the thing held from the
	// other player.
	InteractFlags &= ~IF_Locked;
	if (!IsPlayer(User)) return;
	APawn* Pawn = User->Pawn;
	AActor* Held = appHandItemOf(Pawn);
	if (!Held)
	{
		UpdateHeldObjectAnims(User);
		return;
	}
	if (User->IsInState(RopeState())) appSetSecondaryInteraction(User, nullptr);
	else appSetCurrentInteraction(User, nullptr);
	// If the hands hold something else, the slot has been cleared but the owner is left as it is.
	if (Held != Owner || !Owner) return;
	Owner->SetCollision(1);
	FPickupParms Parms{User, 0};
	Owner->RaiseEvent(FName(TEXT("NotifyPickup")), &Parms);
	// A zero answer leaves the owner in the hands. Otherwise the hands are emptied and the item
	// held before is brought back.
	if (!Parms.ReturnValue) return;
	if (PreviousItemClassName == NAME_None)
	{
		ChangeHandObject(User, nullptr, 0);
		return;
	}
	// The hands are cleared directly, without the ChangeHandObject event. If the earlier item is
	// no longer in the inventory they stay empty.
	appSetHandItem(Pawn, nullptr);
	UpdateHeldObjectAnims(User);
	UEInventory* Inventory = InventoryOf(User);
	AEInventoryItem* Previous = Inventory ? Inventory->GetItemByClassName(PreviousItemClassName) : nullptr;
	if (!Previous) return;
	// Taking a thing that is no item leaves the inventory's selection as it
	// was, and selecting the hand item again does nothing: it goes back into
	// the emptied hands directly.
	if (Inventory->HandItem == Previous) ChangeHandObject(User, Previous, 0);
	else Inventory->SelectItem(Previous);
}

FPawnPlacement AEPickupInteraction::PlacementFor(const APawn* Pawn, const AActor* Target)
{
	FPawnPlacement P{Pawn->Location, Pawn->Rotation, Pawn->Location, Pawn->Rotation};
	FVector Line = Target->Location - Pawn->Location;
	// Dropping the height first makes Dir level, so the full collision radius is kept along the
	// ground. A pawn at (0, 0, 50) with radius 30 and a target at (100, 0, 20) gets the spot (70,
	// 0, 50) with yaw 0.
	Line.Z = 0.f;
	const FVector Dir = Line.SafeNormal();
	P.TargetLocation = Target->Location - Dir * Pawn->CollisionRadius;
	P.TargetLocation.Z = Pawn->Location.Z;
	P.TargetRotation = FRotator(0, Dir.Rotation().Yaw, 0);
	return P;
}

void AEPickupInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (UserPawn && Owner) appSetPawnPlacement(UserPawn, PlacementFor(UserPawn, Owner));
}

// --- Objective -------------------------------------------------------------------------------

void AEObjectiveInteraction::StaticConstructor()
{
	// Script finds these fields by the names given here, so name, offset and kind have to match
	// the declared members.
	const FNativeMember Members[] = {
		{TEXT("ObjectivePattern"), CPP_PROPERTY_OFFSET(ObjectivePattern), NMK_Name},
		{TEXT("ObjectiveLabel"), CPP_PROPERTY_OFFSET(ObjectiveLabel), NMK_Name},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEObjectiveInteraction::StopInteract(AController* User)
{
	AEInteractObject::StopInteract(User);
	// Both names are needed; with either one unset, stopping sends nothing.
	if (ObjectivePattern == NAME_None || ObjectiveLabel == NAME_None) return;
	if (ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo)) Info->SendPatternLabel(ObjectivePattern, ObjectiveLabel, nullptr);
}

// --- SB slash --------------------------------------------------------------------------------

INT AESBSlashInteraction::IsUnseenBy(AActor* Viewer, INT Sample, UBOOL bCheckLight)
{
	(void)Sample;
	// The answer is 1 for unseen and 0 for seen, and a missing viewer counts as unseen.
	if (!Viewer || !Viewer->CanSeePoint(Location)) return 1;
	// Darkness hides the spot only beyond SBSLASH_DarkSightDistance, and only at a light of
	// exactly zero. Nearer viewers go straight on to the line of sight.
	if (bCheckLight && Level && (Viewer->Location - Location).Size() > SBSLASH_DarkSightDistance
		&& Level->GetLightingAtPoint(Location, this, this) == 0.f)
		return 1;
	return Viewer->HasLineOfSight(Location, this) ? 0 : 1;
}
