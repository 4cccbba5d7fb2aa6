/*
 * Seats a player at a crane's controls and gives the other player a comm interaction for the same
 * time. InitInteract ties crane, user and control stick together before the base class starts the
 * pop-up use, then fastens PartnerComm to the partner's pawn. StopInteract halts the crane and
 * breaks those ties. The crane is looked up anew after a stop, while PartnerComm stays spawned and
 * is reused.
 */
#include "gameplay/Interactions/CraneInteraction.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/CommInteraction.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Objects/CraneController.h"
#include "gameplay/Objects/CraneControllerStick.h"

IMPLEMENT_CLASS(AECraneInteraction)

namespace
{
	const UBOOL GCraneInteractionInstalled = appInstallStaticClassAccessor(TEXT("AECraneInteraction"), &AECraneInteraction::StaticClass);

	// The control stick's slot among the player's interaction GUIs.
	constexpr INT CRANE_STICK_GUI_TYPE = 8;
}

void AECraneInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("CraneController"), CPP_PROPERTY_OFFSET(CraneController), NMK_Object, 1, AECraneController::StaticClass()},
		{TEXT("PartnerComm"), CPP_PROPERTY_OFFSET(PartnerComm), NMK_Object, 1, AECommInteraction::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AECraneInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("Crane"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
}

void AECraneInteraction::InitInteract(AController* User, BYTE Kind)
{
	// StopInteract empties this field, so the next use takes the crane from Owner again. A crane
	// that is already set is kept.
	if (!CraneController) CraneController = Cast<AECraneController>(Owner);
	if (AECraneController* Crane = CraneController)
	{
		Crane->User = User;
		Crane->InUse = 1;
		// Emptied first, so that a user who gets no stick does not inherit the one from an earlier
		// use.
		Crane->Stick = nullptr;
		if (AEPlayerController* Player = Cast<AEPlayerController>(User))
			Crane->Stick = Cast<AECraneControllerStick>(Player->GetInteractionGUI(CRANE_STICK_GUI_TYPE, AECraneControllerStick::StaticClass()));
		if (Crane->Stick)
		{
			Crane->Stick->Attach(Crane, User);
			PopObject = Crane->Stick;
		}
	}
	AEPopObjectInteraction::InitInteract(User, Kind);
	AController* Partner = appOtherPlayer(User);
	if (Partner && Partner->Pawn && Level)
	{
		if (!PartnerComm)
			PartnerComm = Cast<AECommInteraction>(Level->SpawnActor(AECommInteraction::StaticClass(), NAME_None, Location, Rotation, nullptr, 1));
		if (PartnerComm)
		{
			PartnerComm->SetOwner(Partner->Pawn);
			PartnerComm->SetBase(Partner->Pawn, FVector(0.f, 0.f, 1.f));
			// Relative to the base set just above, a zero offset puts the zone at the pawn's own
			// location.
			PartnerComm->SetRelativeLocation(FVector(0.f, 0.f, 0.f));
			PartnerComm->SetRelativeRotation(FRotator(0, 0, 0));
			PartnerComm->SetCollision(1);
		}
	}
	eventActorGotoState(User, FName(TEXT("s_InteractWithObject")), NAME_None);
}

void AECraneInteraction::StopInteract(AController* User)
{
	// Worked out before the base class ends the pop-up, since the event further down must not
	// reach the same player twice.
	const UBOOL bPopReturned = User && Cast<APlayerController>(User) && !(PopFlags & PF_NoReturn);
	AEPopObjectInteraction::StopInteract(User);
	if (AECraneController* Crane = CraneController)
	{
		Crane->PlayRail(0);
		Crane->PlayLilRail(0);
		Crane->PlayClaw(0);
		Crane->InUse = 0;
		// The crane's recorded user may differ from the controller that stops the use; he then
		// gets the return event even if the pop-up has sent the other one back.
		if (AController* Worker = Crane->User)
		{
			appSetCurrentInteraction(Worker, nullptr);
			// The pop-up's end has already sent this very player back.
			if (!(bPopReturned && Worker == User)) Worker->RaiseEvent(FName(TEXT("ReturnFromInteraction")));
		}
		Crane->User = nullptr;
		Crane->Stick = nullptr;
	}
	CraneController = nullptr;
	if (PartnerComm)
	{
		// The partner's own use is ended first; switching the collision off then leaves the actor
		// idle until InitInteract turns it on again.
		if (PartnerComm->CommUser) PartnerComm->StopInteract(PartnerComm->CommUser);
		PartnerComm->SetCollision(0);
	}
}
