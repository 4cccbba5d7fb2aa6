/*
 * Lets one player start a co-operative rappel at its bottom and the other player finish it. The
 * starting object takes its ReleasedInteraction out of the user's interaction manager both when
 * the use goes ahead and when it stops. The finishing object accepts a user only while the other
 * player is in state s_CoopRplBtmInit, so the start has to come first.
 */
#include "gameplay/Interactions/CoopRappelInteractions.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "gameplay/Interactions/EInteractionManager.h"
#include "gameplay/Interactions/InteractionUsers.h"

IMPLEMENT_CLASS(AECoopRplBtmInit)
IMPLEMENT_CLASS(AECoopRplBtmFinish)
IMPLEMENT_CLASS(AECoopHackRope)
IMPLEMENT_CLASS(AECoopTeammateShoulders)
IMPLEMENT_CLASS(AEExitInteraction)
IMPLEMENT_CLASS(AECoopExitInteraction)

namespace
{
	// The chain stops at the first install that returns zero, leaving the later classes without an
	// accessor. The constant exists for the calls made while it is initialised.
	const UBOOL GCoopRappelInstalled = appInstallStaticClassAccessor(TEXT("AECoopRplBtmInit"), &AECoopRplBtmInit::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AECoopRplBtmFinish"), &AECoopRplBtmFinish::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AECoopHackRope"), &AECoopHackRope::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AECoopTeammateShoulders"), &AECoopTeammateShoulders::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEExitInteraction"), &AEExitInteraction::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AECoopExitInteraction"), &AECoopExitInteraction::StaticClass);

	// A user without an interaction manager is passed over silently.
	void Withdraw(AController* User, AEInteractObject* I)
	{
		if (UEInteractionManager* M = appInteractionManagerOf(User)) M->RemoveInteraction(I);
	}
}

void AECoopRplBtmInit::PostBeginPlay()
{
	AECoopInteractObject::PostBeginPlay();
	CoopType = CT_RappelBottom;
	SetCollisionSize(COOP_RAPPEL_RADIUS, COOP_RAPPEL_HEIGHT);
}

void AECoopRplBtmInit::Interact(AController* User)
{
	Withdraw(User, ReleasedInteraction);
	AECoopInteractObject::Interact(User);
}

void AECoopRplBtmInit::StopInteract(AController* User)
{
	Withdraw(User, ReleasedInteraction);
	AECoopInteractObject::StopInteract(User);
}

void AECoopRplBtmFinish::PostBeginPlay()
{
	AECoopInteractObject::PostBeginPlay();
	CoopType = CT_RappelBottom;
	SetCollisionSize(COOP_RAPPEL_RADIUS, COOP_RAPPEL_HEIGHT);
}

void AECoopRplBtmFinish::InitInteract(AController* User, BYTE Kind)
{
	AController* Partner = appOtherPlayer(User);
	// Refusing here, before any setter runs, leaves the user's current interaction and target
	// untouched.
	if (!Partner || !Partner->IsInState(FName(TEXT("s_CoopRplBtmInit")))) return;
	appSetCurrentInteraction(User, this);
	FVector Rappel;
	// Without a rappel location from the partner the use still starts, with the user's target left
	// as it was.
	if (appGetRappelLocation(Partner, Rappel)) appSetInteractionTargetLocation(User, Rappel);
	if (AECoopRplBtmInit* Start = Cast<AECoopRplBtmInit>(appCurrentInteractionOf(Partner))) Withdraw(Partner, Start->ReleasedInteraction);
	AECoopInteractObject::InitInteract(User, Kind);
}
