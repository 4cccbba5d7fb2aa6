// UEInteractionManager: the short sorted list of interactions a player
// controller is offered now, and which of them is selected.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"

class AController;
class AEInteractObject;
class UGlobalInteractionManager;

enum { INTERACTION_MANAGER_CAPACITY = 5, HUD_EVENT_INTERACTIONS_CHANGED = 3 };

class UEInteractionManager : public UObject
{
	DECLARE_CLASS(UEInteractionManager, UObject, 0, Engine)
	void StaticConstructor();

	TArray<AEInteractObject*> Interactions;
	INT SelectedIndex = -1;
	UGlobalInteractionManager* GlobalManager = nullptr;
	AController* OwnerController = nullptr;

	// The controller told of list changes: OwnerController, else the manager's outer.
	AController* GetOwnerController();

	// Offers I: sorted by priority, at most five, no eviction; of two of the
	// same class and priority the one the user faces more directly stays.
	void AddInteraction(AEInteractObject* I);
	// Withdraws I; the selection is pulled back onto the list. Answers the count.
	INT RemoveInteraction(AEInteractObject* I);
	AEInteractObject* GetInteraction(INT Index) const;
	INT GetInteractionCount() const { return Interactions.Num(); }
	AEInteractObject* GetSelectedInteraction() const { return GetInteraction(SelectedIndex); }
	void SelectNext();
	void SelectPrevious();
	// I at the front with no ordering rule and no notification; none drops the front entry.
	void PushFront(AEInteractObject* I);
	// The first entry of exactly class C (not of a subclass).
	AEInteractObject* FindInteractionOfClass(UClass* C) const;
	void SetGlobalManager(AController* Controller, UGlobalInteractionManager* Global);

	// The controller hears of list changes; script-side controllers take them as events.
	virtual void NotifyInteractionListed(AEInteractObject* I, UBOOL bAdded);
	virtual void SendHudEvent(INT Code, INT Flag, UObject* Object);

private:
	void Replace(INT Index, AEInteractObject* I);
};

// The facing of I's user towards I: the dot of the pawn's facing with the
// level direction to I (height ignored); -2 without a user or pawn, so that
// any faced interaction is preferred to it.
FLOAT appInteractionFacing(AEInteractObject* I);
