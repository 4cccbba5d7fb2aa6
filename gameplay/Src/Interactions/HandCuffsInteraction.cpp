/*
 * Leads from the offer on a pair of handcuffs into picking their lock. InitInteract fetches the
 * picking rig from the player, starts it with the values of the cuffs and hands over to the
 * interaction the rig made current. Interact removes the offer from the world for good, while
 * StopInteract puts the user back to walking.
 */
#include "gameplay/Interactions/HandCuffsInteraction.h"

#include "core/Base/OutputDevice.h"
#include "core/Object/UnClass.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Objects/HandCuffs.h"

IMPLEMENT_CLASS(AEHandCuffsInteraction)

namespace
{
	const UBOOL GHandCuffsInteractionInstalled =
		appInstallStaticClassAccessor(TEXT("AEHandCuffsInteraction"), &AEHandCuffsInteraction::StaticClass);

	constexpr INT HandCuffsRigGuiType = 2;
}

void AEHandCuffsInteraction::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	// A map without the rig plays on; its handcuffs then offer a pick nobody can start.
	appLoadClass(AEGameplayObject::StaticClass(), nullptr, TEXT("TesseraGameplay.EPickLockSystem"), nullptr, LOAD_QuietMissing);
}

void AEHandCuffsInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("Cuffs"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
}

void AEHandCuffsInteraction::InitInteract(AController* User, BYTE Kind)
{
	AEInteractObject::InitInteract(User, Kind);
	AEPlayerController* Player = Cast<AEPlayerController>(User);
	AEPickLockSystem* Rig = Player ? Cast<AEPickLockSystem>(Player->GetInteractionGUI(HandCuffsRigGuiType, AEPickLockSystem::StaticClass())) : nullptr;
	// Script and the global manager have heard of the use by now; without a rig nothing more
	// happens.
	if (!Rig) return;
	AEHandCuffs* Cuffs = Cast<AEHandCuffs>(Owner);
	// Zeros stand in when the owner is no handcuffs, so the rig is always given a full array.
	const INT NoLock[PICK_LOCK_VALUE_COUNT] = {};
	// Must come before the current interaction is read. If that is still this one, calling its
	// InitInteract would recurse without end, hence the comparison.
	Rig->StartPicking(User, Cuffs, Cuffs ? Cuffs->LockValues : NoLock, 0);
	// The start made the rig's own interaction the player's: it goes on from the handcuffs' kind.
	if (AEInteractObject* Current = appCurrentInteractionOf(User); Current && Current != this) Current->InitInteract(User, HANDCUFFS_PickKind);
}

void AEHandCuffsInteraction::Interact(AController* User)
{
	AEInteractObject::Interact(User);
	// The owner must let go of its pointer before the actor is destroyed, but only if it still
	// points here and not to another zone.
	if (AEGameplayObject* Cuffs = Cast<AEGameplayObject>(Owner); Cuffs && Cuffs->InteractionZone == this) Cuffs->InteractionZone = nullptr;
	// The destruction also drops the lock taken above, through OnDestroyActor of the base. An
	// actor already on its way out is not destroyed twice.
	if (Level && !IsPendingDelete()) Level->DestroyActor(this);
}

void AEHandCuffsInteraction::StopInteract(AController* User)
{
	AEInteractObject::StopInteract(User);
	if (!User) return;
	// The current interaction is cleared first, so the walking state does not start with this one
	// still set.
	appSetCurrentInteraction(User, nullptr);
	eventActorGotoState(User, FName(TEXT("s_PlayerWalking")), NAME_None);
}
