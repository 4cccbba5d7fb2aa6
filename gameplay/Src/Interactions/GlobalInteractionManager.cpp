#include "gameplay/Interactions/GlobalInteractionManager.h"

#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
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
		for (INT i = 0; i < List.Num(); ++i)
			if (List(i)) List(i)->InteractFlags &= ~IF_Locked;
		List.Empty();
	}
}

void UGlobalInteractionManager::Destroy()
{
	for (INT i = 0; i < Controllers.Num(); ++i) delete Controllers(i);
	Controllers.Empty();
	NumControllers = 0;
	UObject::Destroy();
}

DOUBLE UGlobalInteractionManager::Now() const { return appFrameSeconds(); }

void UGlobalInteractionManager::AddController(AController* C)
{
	if (!C) return;
	for (INT i = 0; i < Controllers.Num(); ++i)
		if (Controllers(i)->Controller == C) return;
	FInteractionUserNode* Node = new FInteractionUserNode;
	Node->Controller = C;
	Controllers.AddItem(Node);
	++NumControllers;
}

FInteractionUserNode* UGlobalInteractionManager::NodeOf(UEInteractionManager* Manager) const
{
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
		if (IsInAnyLockList(I)) return;
		I->InteractFlags |= IF_Locked;
	}
	AController* P = nullptr;
	AController* Q = nullptr;
	for (INT i = 0; i < Controllers.Num(); ++i)
	{
		FInteractionUserNode* Node = Controllers(i);
		if (R && appInteractionManagerOf(Node->Controller) == R)
		{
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
	if (I->CoopType == CT_Paired)
	{
		AEInteractObject* Current = appCurrentInteractionOf(Q);
		if (Current && Current->CoopType == CT_Paired) I->eventSetup(0, Q);
		return;
	}
	if (I->CoopType != CT_Timed) return;
	const DOUBLE T = Now();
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
		PendingTime = T;
		return;
	}
	if (T - PendingTime <= COOP_TIMED_WINDOW)
	{
		I->UserController = P;
		PendingInteraction->UserController = Q;
		AECoopInteractObject* Other = Cast<AECoopInteractObject>(PendingInteraction);
		const UBOOL bMine = Coop->CanCoopInteract();
		const UBOOL bTheirs = Other ? Other->CanCoopInteract() : 0;
		if (bMine || bTheirs)
		{
			I->eventSetup(0, Q);
			ClearPending();
		}
		else
			FailTimed(I, Q);
		return;
	}
	FailTimed(I, Q);
}

void UGlobalInteractionManager::LockInteraction(UEInteractionManager* R, AEInteractObject* I)
{
	if (!I || !I->IsManaged() || IsInAnyLockList(I)) return;
	if (FInteractionUserNode* Node = NodeOf(R)) Node->LockedInteractions.AddItem(I);
}

void UGlobalInteractionManager::ReleaseInteraction(UEInteractionManager* R, AEInteractObject* I)
{
	if (!I) return;
	for (INT i = 0; i < Controllers.Num(); ++i)
	{
		FInteractionUserNode* Node = Controllers(i);
		if (!I->IsManaged() && appInteractionManagerOf(Node->Controller) != R) continue;
		if (Node->LockedInteractions.ContainsItem(I)) Unlock(Node->LockedInteractions);
	}
}

void UGlobalInteractionManager::Tick()
{
	if (NumControllers != 2) return;
	if (PendingInteraction && Now() - PendingTime > COOP_TIMED_WINDOW)
	{
		AEInteractObject* Pending = PendingInteraction;
		ClearPending();
		Pending->eventFailedCoopTimedInteraction();
	}
}

void UGlobalInteractionManager::Purge(AEInteractObject* I)
{
	if (!I) return;
	for (INT i = 0; i < Controllers.Num(); ++i)
	{
		FInteractionUserNode* Node = Controllers(i);
		Node->LockedInteractions.RemoveItem(I);
		if (Node->OfferedCloseInteraction == I) Node->OfferedCloseInteraction = nullptr;
	}
	if (PendingInteraction == I) ClearPending();
}
