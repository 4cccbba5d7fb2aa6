/*
 * Decides between the players which interaction is held by whom and when two halves of a coop
 * action belong together. Each registered controller has a node with its lock list and its current
 * close offer, while a single pending slot for timed actions is shared by them all. Requests fill
 * the lists and start coop actions by type; releases empty the lists again. Tick ends a timed wait
 * that ran out and offers or withdraws the revive and share lines. The interactions are plain
 * pointers, so one that is destroyed must go through Purge.
 */
#include "gameplay/Interactions/GlobalInteractionManager.h"

#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/EInteractionManager.h"
#include "gameplay/Interactions/InteractionUsers.h"

IMPLEMENT_CLASS(UGlobalInteractionManager)

namespace
{
	const UBOOL GGlobalInteractionManagerInstalled =
		appInstallStaticClassAccessor(TEXT("UGlobalInteractionManager"), &UGlobalInteractionManager::StaticClass);

	void Unlock(TArray<AEInteractObject*>& List)
	{
		// The flags must be cleared before the list is emptied, as the list is the way to find
		// them.
		for (INT i = 0; i < List.Num(); ++i)
			if (List(i)) List(i)->InteractFlags &= ~IF_Locked;
		List.Empty();
	}
}

void UGlobalInteractionManager::Destroy()
{
	// The nodes come from new in AddController and belong to this manager.
	for (INT i = 0; i < Controllers.Num(); ++i) delete Controllers(i);
	Controllers.Empty();
	NumControllers = 0;
	UObject::Destroy();
}

DOUBLE UGlobalInteractionManager::Now() const { return appFrameSeconds(); }

void UGlobalInteractionManager::AddController(AController* C)
{
	if (!C) return;
	// A controller added again keeps its node along with the locks in it.
	for (INT i = 0; i < Controllers.Num(); ++i)
		if (Controllers(i)->Controller == C) return;
	FInteractionUserNode* Node = new FInteractionUserNode;
	Node->Controller = C;
	Controllers.AddItem(Node);
	++NumControllers;
}

FInteractionUserNode* UGlobalInteractionManager::NodeOf(UEInteractionManager* Manager) const
{
	// The test of Manager matters: a controller without a manager would otherwise match a null
	// argument.
	for (INT i = 0; i < Controllers.Num(); ++i)
		if (Manager && appInteractionManagerOf(Controllers(i)->Controller) == Manager) return Controllers(i);
	return nullptr;
}

UBOOL UGlobalInteractionManager::IsInAnyLockList(AEInteractObject* I) const
{
	for (INT i = 0; i < Controllers.Num(); ++i)
		if (Controllers(i)->LockedInteractions.ContainsItem(I)) return 1;
	return 0;
}

void UGlobalInteractionManager::ClearPending()
{
	PendingCoopType = 0;
	PendingTime = 0.0;
	PendingInteraction = nullptr;
}

void UGlobalInteractionManager::FailTimed(AEInteractObject* I, AController* Q)
{
	// Remembered first, because the script run by the setup event can come back into this manager
	// and change the pending slot.
	AEInteractObject* Pending = PendingInteraction;
	I->eventSetup(1, Q);
	if (Pending) Pending->eventFailedCoopTimedInteraction();
	I->eventFailedCoopTimedInteraction();
	ClearPending();
}

void UGlobalInteractionManager::RequestInteraction(UEInteractionManager* R, AEInteractObject* I)
{
	if (!I || I->IsLocked()) return;
	if (I->IsManaged())
	{
		// A managed interaction has one holder at a time, whichever player that is.
		if (IsInAnyLockList(I)) return;
		I->InteractFlags |= IF_Locked;
	}
	// P becomes the requester and Q the other player. If either is not found, the request ends
	// after the locking.
	AController* P = nullptr;
	AController* Q = nullptr;
	for (INT i = 0; i < Controllers.Num(); ++i)
	{
		FInteractionUserNode* Node = Controllers(i);
		if (R && appInteractionManagerOf(Node->Controller) == R)
		{
			// A user who already holds locks either stacks this one onto them or gives them all
			// up.
			if (Node->LockedInteractions.Num() > 0)
			{
				if (I->InteractFlags & IF_Stacked) Node->LockedInteractions.AddItem(I);
				// Every entry of the emptied list is free again, not only the first.
				else Unlock(Node->LockedInteractions);
			}
			else if (I->IsManaged())
				Node->LockedInteractions.AddItem(I);
			P = Node->Controller;
		}
		else
			Q = Node->Controller;
	}
	AECoopInteractObject* Coop = Cast<AECoopInteractObject>(I);
	if (!Coop || !P || !Q) return;
	if (I->CoopType == CT_ShareEquipment)
	{
		// The halves set up here are the two controllers' own share interactions, not the one
		// requested.
		SetupPair(P, Q, &appShareInteractionOf);
		return;
	}
	if (I->CoopType == CT_Revive)
	{
		SetupPair(P, Q, &appReviveInteractionOf);
		return;
	}
	if (I->CoopType == CT_Paired)
	{
		// The pair forms only when the partner is already in a paired interaction, so the first of
		// the two requests raises no setup.
		AEInteractObject* Current = appCurrentInteractionOf(Q);
		if (Current && Current->CoopType == CT_Paired) I->eventSetup(0, Q);
		return;
	}
	if (I->CoopType != CT_Timed) return;
	const DOUBLE T = Now();
	// The first half opens the wait and is set up as initiator; the partner must answer with a
	// different interaction.
	if (PendingCoopType != CT_Timed || !PendingInteraction)
	{
		PendingCoopType = CT_Timed;
		PendingInteraction = I;
		PendingTime = T;
		I->eventSetup(1, Q);
		return;
	}
	if (PendingInteraction == I)
	{
		// Asking again with the same half restarts the wait.
		PendingTime = T;
		return;
	}
	// The limit itself still counts. If the window were 2 seconds, halves at 10.0 and 12.0 would
	// meet and halves at 10.0 and 12.5 would fail.
	if (T - PendingTime <= COOP_TIMED_WINDOW)
	{
		// Both halves get their users before either is asked whether it can go on. One agreeing is
		// enough.
		I->UserController = P;
		PendingInteraction->UserController = Q;
		AECoopInteractObject* Other = Cast<AECoopInteractObject>(PendingInteraction);
		const UBOOL bMine = Coop->CanCoopInteract();
		const UBOOL bTheirs = Other ? Other->CanCoopInteract() : 0;
		if (bMine || bTheirs)
		{
			// Only the second half is set up here; the pending one had its setup when the wait
			// began.
			I->eventSetup(0, Q);
			ClearPending();
		}
		else
			FailTimed(I, Q);
		return;
	}
	FailTimed(I, Q);
}

void UGlobalInteractionManager::SetupPair(AController* P, AController* Q, AEInteractObject* (*HalfOf)(AController*))
{
	if (AEInteractObject* Mine = HalfOf(P)) Mine->eventSetup(1, Q);
	if (AEInteractObject* Theirs = HalfOf(Q))
	{
		// The partner did not ask for this, so its current interaction is switched over before its
		// setup event runs. A missing half is simply left out.
		appSetCurrentInteraction(Q, Theirs);
		Theirs->eventSetup(0, P);
	}
}

void UGlobalInteractionManager::LockInteraction(UEInteractionManager* R, AEInteractObject* I)
{
	// After a request has already listed the interaction, the lock from Interact finds it held and
	// does nothing.
	if (!I || !I->IsManaged() || IsInAnyLockList(I)) return;
	if (FInteractionUserNode* Node = NodeOf(R)) Node->LockedInteractions.AddItem(I);
}

void UGlobalInteractionManager::ReleaseInteraction(UEInteractionManager* R, AEInteractObject* I)
{
	if (!I) return;
	for (INT i = 0; i < Controllers.Num(); ++i)
	{
		FInteractionUserNode* Node = Controllers(i);
		// A managed interaction is released from whichever player holds it, others only from the
		// calling manager's list. The release frees that whole list, not just this entry.
		if (!I->IsManaged() && appInteractionManagerOf(Node->Controller) != R) continue;
		if (Node->LockedInteractions.ContainsItem(I)) Unlock(Node->LockedInteractions);
	}
}

void UGlobalInteractionManager::CloseConditions(UBOOL& bRevive, UBOOL& bClose, DWORD& Blocked)
{
	bRevive = bClose = 0;
	Blocked = 0;
	APawn* Pawns[2] = {};
	INT Found = 0;
	APawn* Downed = nullptr;
	for (INT i = 0; i < Controllers.Num(); ++i)
	{
		AController* C = Controllers(i)->Controller;
		if (!C) continue;
		// Collected before the pawn checks, so a controller without a pawn can block the offers
		// too.
		Blocked |= appControllerFlags2Of(C) & CF2_CloseOffersBlocked;
		APawn* Pawn = C->Pawn;
		if (!Pawn || Found >= 2) continue;
		Pawns[Found++] = Pawn;
		if (static_cast<FLOAT>(Pawn->Health) < 0.01f) Downed = Pawn;
	}
	// Without both partners' pawns nobody stands close to anybody.
	if (Found < 2 || !((Pawns[0]->Location - Pawns[1]->Location).Size() < COOP_CLOSE_RANGE)) return;
	FVector HitLocation, HitNormal;
	if (Downed)
	{
		// The revive test is a thin line from 60 below the helper's centre to the downed pawn. A
		// downed partner ends the method here, so bRevive and bClose are never both set.
		APawn* Helper = Downed == Pawns[0] ? Pawns[1] : Pawns[0];
		bRevive = !Helper->Trace(HitLocation, HitNormal, Downed->Location, Helper->Location - FVector(0, 0, 60.f), FVector(0, 0, 0),
			nullptr, 1, 1);
		return;
	}
	// The share test sweeps a box as wide as the first pawn, 40 below both centres, so a gap must
	// be wide enough to count and not merely open to view.
	const FLOAT R = Pawns[0]->CollisionRadius;
	bClose = !Pawns[0]->Trace(HitLocation, HitNormal, Pawns[1]->Location - FVector(0, 0, 40.f), Pawns[0]->Location - FVector(0, 0, 40.f),
		FVector(R, R, 20.f), nullptr, 1, 1);
}

void UGlobalInteractionManager::Tick()
{
	// The offers are worked out for exactly two players.
	if (NumControllers != 2) return;
	if (PendingInteraction && Now() - PendingTime > COOP_TIMED_WINDOW)
	{
		AEInteractObject* Pending = PendingInteraction;
		// Cleared before the event, so that a new request made by its script is not wiped out
		// afterwards.
		ClearPending();
		Pending->eventFailedCoopTimedInteraction();
	}
	UBOOL bRevive = 0, bClose = 0;
	DWORD Blocked = 0;
	CloseConditions(bRevive, bClose, Blocked);
	// The revive line is offered or withdrawn every frame.
	for (INT i = 0; i < Controllers.Num(); ++i)
	{
		AController* C = Controllers(i)->Controller;
		UEInteractionManager* M = appInteractionManagerOf(C);
		AECoopInteractObject* Revive = Cast<AECoopInteractObject>(appReviveInteractionOf(C));
		if (!M || !Revive) continue;
		// Repeating this each frame adds no second entry while the line is already listed, and
		// removing an absent one sends no event.
		if (bRevive && appCanPerformCloseInteraction(C) && Revive->CanCoopInteract()) M->AddInteraction(Revive);
		else M->RemoveInteraction(Revive);
	}
	// The share line is offered once when the partners come close and withdrawn once when they part.
	for (INT i = 0; i < Controllers.Num(); ++i)
	{
		FInteractionUserNode* Node = Controllers(i);
		AController* C = Node->Controller;
		if (!C) continue;
		AController* Other = appOtherPlayer(C);
		UEInteractionManager* M = appInteractionManagerOf(C);
		AECoopInteractObject* Share = Cast<AECoopInteractObject>(appShareInteractionOf(C));
		if (M && Share && Other && bClose && appCanPerformCloseInteraction(C) && appCanAddInteract(Other, Share) && Share->CanCoopInteract())
		{
			// The node remembers the offer, which is what keeps the line from being added again
			// each frame.
			if (!Node->OfferedCloseInteraction)
			{
				M->AddInteraction(Share);
				Node->OfferedCloseInteraction = Share;
			}
			// Refreshed while the offer lasts: a block on either player marks the line as locked
			// without withdrawing it.
			AActor::SetBit(Node->OfferedCloseInteraction->InteractFlags, IF_Locked, Blocked != 0);
		}
		else if (Node->OfferedCloseInteraction)
		{
			if (M && Share) M->RemoveInteraction(Share);
			Node->OfferedCloseInteraction = nullptr;
		}
	}
}

void UGlobalInteractionManager::Purge(AEInteractObject* I)
{
	if (!I) return;
	for (INT i = 0; i < Controllers.Num(); ++i)
	{
		FInteractionUserNode* Node = Controllers(i);
		// Only this entry leaves the list; the user's other locks stay, unlike with a release.
		Node->LockedInteractions.RemoveItem(I);
		if (Node->OfferedCloseInteraction == I) Node->OfferedCloseInteraction = nullptr;
	}
	// The wait ends without a failure event for the partner.
	if (PendingInteraction == I) ClearPending();
}
