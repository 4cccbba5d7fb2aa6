/*
 * Keeps the list of interactions offered to one controller and the index of the selected one, and
 * tells that controller's script when the list changes. AddInteraction places entries by ascending
 * Priority up to a fixed capacity, and lets two of the same class and priority compete by how
 * directly the pawn faces them. PushFront works outside these rules. The selection is an index,
 * not a pointer, so it is adjusted or wrapped as the list changes and may lie outside an empty
 * list.
 */
#include "gameplay/Interactions/EInteractionManager.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/GlobalInteractionManager.h"

IMPLEMENT_CLASS(UEInteractionManager)

namespace
{
	const UBOOL GInteractionManagerInstalled =
		appInstallStaticClassAccessor(TEXT("UEInteractionManager"), &UEInteractionManager::StaticClass);

	struct FListedParms { AEInteractObject* Interaction; UBOOL bAdded; };
	struct FHudParms { INT Code; INT Flag; UObject* Object; };
}

void UEInteractionManager::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("SelectedIndex"), CPP_PROPERTY_OFFSET(SelectedIndex), NMK_Int, 1, nullptr, nullptr, TEXT(""), 0},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

FLOAT appInteractionFacing(AEInteractObject* I)
{
	// The result is the cosine between the pawn's facing and the flat direction to the
	// interaction: for a level pawn 1 is straight ahead, 0 beside and -1 behind. The -2 for a
	// missing pawn ranks below them all.
	APawn* Pawn = I && I->UserController ? I->UserController->Pawn : nullptr;
	if (!Pawn) return -2.f;
	FVector ToInteraction = I->Location - Pawn->Location;
	ToInteraction.Z = 0.f;
	FVector Facing = Pawn->Rotation.Vector();
	return Facing | ToInteraction.SafeNormal();
}

AController* UEInteractionManager::GetOwnerController()
{
	// The outer is looked up on first need and then kept. If it is no controller the result stays
	// null and the events are dropped.
	if (!OwnerController) OwnerController = Cast<AController>(GetOuter());
	return OwnerController;
}

void UEInteractionManager::NotifyInteractionListed(AEInteractObject* I, UBOOL bAdded)
{
	FListedParms Parms{I, bAdded};
	if (AController* C = GetOwnerController()) C->RaiseEvent(FName(TEXT("NotifyInteractionListed")), &Parms);
}

void UEInteractionManager::SendHudEvent(INT Code, INT Flag, UObject* Object)
{
	FHudParms Parms{Code, Flag, Object};
	if (AController* C = GetOwnerController()) C->RaiseEvent(FName(TEXT("SendHudEvent")), &Parms);
}

void UEInteractionManager::Replace(INT Index, AEInteractObject* I)
{
	Interactions(Index) = I;
	SendHudEvent(HUD_EVENT_INTERACTIONS_CHANGED, 0, nullptr);
}

void UEInteractionManager::AddInteraction(AEInteractObject* N)
{
	if (!N) return;
	for (INT i = 0; i < Interactions.Num(); ++i)
	{
		AEInteractObject* E = Interactions(i);
		// An entry met again on the way changes nothing and sends no event.
		if (E == N) return;
		if (!E) continue;
		// The comparison is strict, so equals keep their order of arrival. In a list of priorities
		// 1, 3, 3 a new 2 goes to index 1, while a new 3 of another class goes to the end.
		if (N->Priority < E->Priority)
		{
			// A full list takes nobody in: there is no eviction.
			if (Interactions.Num() >= INTERACTION_MANAGER_CAPACITY) return;
			Interactions.Insert(i);
			Interactions(i) = N;
			SendHudEvent(HUD_EVENT_INTERACTIONS_CHANGED, 0, nullptr);
			return;
		}
		if (N->GetClass() == E->GetClass() && N->Priority == E->Priority)
		{
			// Without users on both sides the facings cannot be compared, and the newcomer wins.
			// Otherwise it must be faced more directly; on a tie the older entry stays.
			if (!N->UserController || !E->UserController) Replace(i, N);
			else if (appInteractionFacing(N) > appInteractionFacing(E)) Replace(i, N);
			return;
		}
	}
	if (Interactions.Num() >= INTERACTION_MANAGER_CAPACITY) return;
	Interactions.AddItem(N);
	NotifyInteractionListed(N, 1);
	SendHudEvent(HUD_EVENT_INTERACTIONS_CHANGED, 0, nullptr);
}

INT UEInteractionManager::RemoveInteraction(AEInteractObject* I)
{
	const INT Index = Interactions.FindItemIndex(I);
	if (Index != INDEX_NONE)
	{
		// Script is told before the removal, while the entry is still in the list.
		NotifyInteractionListed(I, 0);
		Interactions.Remove(Index);
		SendHudEvent(HUD_EVENT_INTERACTIONS_CHANGED, 0, nullptr);
	}
	// Keeps a selection at the end inside the shortened list: with three entries and index 2,
	// removing one leaves index 1. Emptying the list leaves -1, which GetInteraction answers with
	// null.
	if (SelectedIndex == Interactions.Num()) SelectedIndex = Interactions.Num() - 1;
	return Interactions.Num();
}

AEInteractObject* UEInteractionManager::GetInteraction(INT Index) const
{
	return Index >= 0 && Index < Interactions.Num() ? Interactions(Index) : nullptr;
}

void UEInteractionManager::SelectNext()
{
	// Past the last entry it starts over at 0, which is also the result for an empty list.
	SelectedIndex = SelectedIndex + 1 >= Interactions.Num() ? 0 : SelectedIndex + 1;
}

void UEInteractionManager::SelectPrevious()
{
	// Before the first entry it wraps to the last; an empty list gives -1.
	SelectedIndex = SelectedIndex <= 0 ? Interactions.Num() - 1 : SelectedIndex - 1;
}

void UEInteractionManager::PushFront(AEInteractObject* I)
{
	// Null is a command here: it takes the front entry off again. Neither direction looks at
	// priority or capacity, or sends an event.
	if (I)
	{
		Interactions.Insert(0);
		Interactions(0) = I;
	}
	else if (Interactions.Num() > 0)
		Interactions.Remove(0);
}

AEInteractObject* UEInteractionManager::FindInteractionOfClass(UClass* C) const
{
	// The class must match exactly; an entry of a derived class is not found.
	for (INT i = 0; i < Interactions.Num(); ++i)
		if (Interactions(i) && Interactions(i)->GetClass() == C) return Interactions(i);
	return nullptr;
}

void UEInteractionManager::SetGlobalManager(AController* Controller, UGlobalInteractionManager* Global)
{
	// Null cuts the link, after which the interactions no longer report to a global manager for
	// this controller.
	GlobalManager = Global;
	if (Global && Controller) Global->AddController(Controller);
}
