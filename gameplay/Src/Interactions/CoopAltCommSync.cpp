/*
 * Lets two players agree on a moment and then starts the cooperative move each has prepared. The
 * first to start raises a question and waits in s_coopSyncAction with an exit interaction on
 * offer. The second finds the partner in that state, answers, and starts both moves. The moves are
 * read from each controller's dispatch interaction, so either may be null if nothing was prepared.
 */
#include "gameplay/Interactions/CoopAltCommSync.h"

#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "gameplay/Interactions/CoopInteractDispatch.h"
#include "gameplay/Interactions/CoopRappelInteractions.h"
#include "gameplay/Interactions/EInteractionManager.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PickupInteractions.h"

IMPLEMENT_CLASS(AECoopAltCommSync)

namespace
{
	const UBOOL GAltCommInstalled = appInstallStaticClassAccessor(TEXT("AECoopAltCommSync"), &AECoopAltCommSync::StaticClass);

	// The move C's dispatch prepared, when it prepared one.
	AECoopInteractObject* PreparedMove(AController* C)
	{
		AECoopInteractDispatch* D = appDispatchInteractionOf(C);
		return D ? D->DispatchedInteraction : nullptr;
	}

	void SetSyncStart(AECoopInteractObject* I, UBOOL bOn)
	{
		if (!I) return;
		if (bOn) I->CoopFlags |= CIF_SyncStart;
		else I->CoopFlags &= ~CIF_SyncStart;
	}

	void StopPrepared(AController* C)
	{
		if (AECoopInteractDispatch* D = appDispatchInteractionOf(C)) D->StopInteract(C);
	}
}

void AECoopAltCommSync::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("AltComm"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
}

// Neither branch runs the base start: the handshake raises no start event and asks the global manager nothing.
void AECoopAltCommSync::InitInteract(AController* User, BYTE Kind)
{
	(void)Kind;
	if (!User) return;
	AController* Partner = appOtherPlayer(User);
	appSetSecondaryInteraction(User, this);
	// Spawned on the first start and reused by later ones; without a level it stays null.
	if (!ExitInteraction && Level)
		ExitInteraction = Cast<AECoopExitInteraction>(Level->SpawnActor(AECoopExitInteraction::StaticClass(), NAME_None, User->Location, User->Rotation));
	static const FName GrabState(TEXT("s_Grab"));
	static const FName SyncState(TEXT("s_coopSyncAction"));
	if (User->IsInState(GrabState)) appSetReturnLabel(User, FName(TEXT("FromGrab")));
	// The return state has to be stored before the sync state is entered below, or the player
	// would return to waiting.
	appSetReturnState(User, appGetStateName(User));
	if (Partner && Partner->IsInState(SyncState))
	{
		User->RaiseEvent(FName(TEXT("PlayAltComReadyAnswer")));
		// Both moves are fetched before the dispatches are stopped, because PreparedMove reads
		// them from those dispatches.
		AECoopInteractObject* Theirs = PreparedMove(Partner);
		AECoopInteractObject* Ours = PreparedMove(User);
		// The mark is set before either move starts and removed only after both have, so each
		// start sees it on both moves.
		SetSyncStart(Theirs, 1);
		SetSyncStart(Ours, 1);
		StopPrepared(User);
		StopPrepared(Partner);
		// Both moves start as plain starts, whatever line of the handshake was chosen.
		if (Theirs) Theirs->InitInteract(Partner, 0);
		if (Ours) Ours->InitInteract(User, 0);
		SetSyncStart(Theirs, 0);
		SetSyncStart(Ours, 0);
		return;
	}
	User->RaiseEvent(FName(TEXT("PlayAltComReadyQuestion")));
	if (UEInteractionManager* M = appInteractionManagerOf(User)) M->AddInteraction(ExitInteraction);
	eventActorGotoState(User, SyncState, NAME_None);
}

void AECoopAltCommSync::StopInteract(AController* User)
{
	// Takes back the exit that the waiting player was given in InitInteract.
	if (UEInteractionManager* M = appInteractionManagerOf(User)) M->RemoveInteraction(ExitInteraction);
}
