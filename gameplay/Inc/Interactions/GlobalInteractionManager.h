// UGlobalInteractionManager: one per co-operative level; locks interactions
// in use, pairs the two halves of co-operative actions and times out the
// actions both players must start together.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"
#include "game/Rules/LevelFrameObject.h"

class AController;
class AEInteractObject;
class UEInteractionManager;

// Two starts of a timed action at most this far apart succeed.
#define COOP_TIMED_WINDOW 2.0
// Partners closer than this are offered the share-equipment and revive interactions.
#define COOP_CLOSE_RANGE 140.f

struct FInteractionUserNode
{
	AController* Controller = nullptr;
	TArray<AEInteractObject*> LockedInteractions;
	AEInteractObject* OfferedCloseInteraction = nullptr;
};

class UGlobalInteractionManager : public UObject, public FLevelFrameObject
{
	DECLARE_CLASS(UGlobalInteractionManager, UObject, 0, Engine)

	INT NumControllers = 0;
	INT PendingCoopType = 0;
	DOUBLE PendingTime = 0.0;
	AEInteractObject* PendingInteraction = nullptr;
	// In the order the controllers were added.
	TArray<FInteractionUserNode*> Controllers;

	void Destroy() override;

	void AddController(AController* C);
	void RequestInteraction(UEInteractionManager* Requester, AEInteractObject* I);
	void LockInteraction(UEInteractionManager* Requester, AEInteractObject* I);
	void ReleaseInteraction(UEInteractionManager* Requester, AEInteractObject* I);
	// The time-out of a pending timed action and the close-range offers of
	// sharing and reviving; only with two controllers.
	void Tick();
	// The level information's per-frame call.
	void LevelFrameUpdate() override { Tick(); }
	// Forgets I everywhere: lock lists, the pending record, the close offers.
	void Purge(AEInteractObject* I);

	// The clock of the timed window (the frame time; tests set their own).
	virtual DOUBLE Now() const;

private:
	FInteractionUserNode* NodeOf(UEInteractionManager* Manager) const;
	UBOOL IsInAnyLockList(AEInteractObject* I) const;
	void ClearPending();
	void FailTimed(AEInteractObject* I, AController* Q);
	// The share-equipment (or revive) halves of two partners set up: P's as the initiator.
	void SetupPair(AController* P, AController* Q, AEInteractObject* (*HalfOf)(AController*));
	// Which close-range offers hold this frame (at most one line check).
	void CloseConditions(UBOOL& bRevive, UBOOL& bClose, DWORD& Blocked);
};
