// The AI manager's queues and their delivery after every actor ticked, its
// turn lists and its per-frame work.
#include "ai/Manager/EAIManager.h"
#include "ai/Manager/ViewScoringLink.h"
#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Manager/AIManagerGroups.h"
#include "ai/Manager/AISubManagers.h"
#include "ai/Perception/ReferenceWalk.h"

#include "core/Base/OutputDevice.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/GameEngine.h"

#include <cmath>

IMPLEMENT_CLASS(AEAIManager)
IMPLEMENT_CLASS(UEAISubManager)
IMPLEMENT_CLASS(UEBarkManager)
IMPLEMENT_CLASS(UEChangedActorManager)
IMPLEMENT_CLASS(UESRAManager)

namespace
{
	// Initialised for the sake of the call: static initialisation registers the accessor under the
	// class name.
	const UBOOL GEAIManagerInstalled = appInstallStaticClassAccessor(TEXT("AEAIManager"), &AEAIManager::StaticClass);

	// Stimuli that several NPCs may take at once: no pattern claims them.
	UBOOL IsClaimExempt(BYTE Code)
	{
		switch (Code)
		{
		case 57: case 58: case 70: case 72: case 87: case 89: case 90: case 91: case 101: return 1;
		default: return 0;
		}
	}

	// Handlers may keep appending personal events; a pass takes at most this
	// many beyond what it started with, and the rest waits for the next frame.
	constexpr INT DirectPassBudget = 256;

	constexpr INT ViewportsOnlyTick = 1;
}

QWORD AEAIManager::CurrentFrame() const
{
	// Zero means no override, so frame 0 itself cannot be forced.
	return FrameOverride ? FrameOverride : GFrameCounter;
}

UBOOL AEAIManager::IsInterruptCode(BYTE Code)
{
	// Codes that may break into a latent, non-combat pattern. Both delivery passes ask this before
	// they decide whether the receiver is busy.
	return Code == 120 || Code == 121 || Code == 122 || Code == 123 || Code == 126 || Code == 187;
}

UBOOL AEAIManager::IsImmediateCode(BYTE Code) const
{
	// A code listed here goes to the direct queue even when its number lies in the stimulus range,
	// so it never competes for the nearest NPC.
	for (BYTE C : ImmediateCodes)
		if (C == Code) return 1;
	return 0;
}

void AEAIManager::SendAIEvent(AEAIController* Controller, const FAIEvent& Event)
{
	if (!Controller || Controller->IsPendingDestroy()) return;
	// The global pattern sees the event before anything below can consume it, and gets a temporary
	// copy of it.
	if (GlobalPattern) GlobalPattern->EventCallBack(FAIEvent(Event), Controller);

	// Goal results are handled on the spot: they move the goal list on and reach neither the
	// controller's pattern, nor the groups, nor a queue.
	if (Event.Code == AIEVENT_GoalSucceeded || Event.Code == AIEVENT_GoalFailed)
	{
		UEGoalList* List = Controller->GoalList;
		if (UEGoal* Current = List ? List->Head : nullptr)
		{
			// The outcome is copied from the head before AdvanceGoal, because afterwards the head
			// may be another goal.
			Controller->LastGoalSucceeded = Event.Code == AIEVENT_GoalSucceeded;
			Controller->LastGoalType = Current->GoalType;
			Controller->LastGoalName = Current->GoalName;
			Controller->LastGoalParam = Current->GoalParam;
		}
		if (List) List->AdvanceGoal();
		return;
	}

	// A reflex that returns true consumes the event, so the group patterns and the queues never
	// see it.
	if (Controller->Pattern && Controller->Pattern->ReflexCallBack(Event)) return;

	FAIEvent GroupCopy = Event;
	// Groups are told of a downed member under the general downed-pawn code. Only their copy
	// changes; the queued record keeps the original code.
	if (GroupCopy.Code == AIEVENT_GroupMemberDown) GroupCopy.Code = AIEVENT_DownedPawn;
	for (FAIEventPattern* Group : GroupPatterns)
		if (Group && Group->HasMember(Controller)) Group->EventCallBack(GroupCopy, Controller);

	FAIEvent Queued = Event;
	// The time stamp later decides between stimuli of equal code, where the latest wins.
	Queued.Time = Level ? static_cast<FLOAT>(Level->TimeSeconds) : 0.f;
	Queued.Receiver = Controller;
	if (Queued.Code > AIEVENT_LastStimulus || IsImmediateCode(Queued.Code))
	{
		// Direct events for a controller held by the player are dropped here. Stimuli are queued
		// regardless and weeded out at delivery by IsEligible.
		if (!Controller->IsHeldByPlayer()) DirectEvents.AddItem(Queued);
		return;
	}
	// Keeps the queue in ascending code order, new records after equal ones: a 5 sent into 3, 5,
	// 5, 9 lands at index 3. DeliverStimuli relies on equal codes lying side by side.
	INT At = 0;
	while (At < PendingStimuli.Num() && PendingStimuli(At).Code <= Queued.Code) ++At;
	PendingStimuli.InsertItem(Queued, At);
}

void AEAIManager::DeliverEvents()
{
	// Direct events go first, so a pattern they make busy already counts as busy when stimuli are
	// handed out.
	DeliverDirectEvents();
	if (PendingStimuli.Num()) DeliverStimuli();
}

void AEAIManager::DeliverDirectEvents()
{
	for (INT i = 0; i < DirectEvents.Num(); ++i)
	{
		if (DirectEvents(i).Code == AIEVENT_Void) continue;
		for (INT j = i + 1; j < DirectEvents.Num(); ++j)
		{
			const FAIEvent& A = DirectEvents(i);
			FAIEvent& B = DirectEvents(j);
			// The earliest of several equal records survives. Time and location are not compared,
			// so a repeat from another spot is voided too. Marking instead of removing keeps i and
			// j valid during the scan.
			if (B.Receiver == A.Receiver && B.Code == A.Code && B.Subject == A.Subject && B.Other == A.Other) B.Code = AIEVENT_Void;
		}
	}
	for (INT i = 0; i < DirectEvents.Num();)
		if (DirectEvents(i).Code == AIEVENT_Void)
			DirectEvents.Remove(i);
		else
			++i;

	// Fixed before the first handler runs, since the list may grow meanwhile. With 10 records
	// queued the pass takes at most 266 steps; Seen counts skipped and removed records as well.
	const INT Limit = DirectEvents.Num() + DirectPassBudget;
	INT Seen = 0;
	for (INT i = 0; i < DirectEvents.Num() && Seen < Limit; ++Seen)
	{
		AEAIController* Receiver = DirectEvents(i).Receiver;
		if (!Receiver) { ++i; continue; }
		if (Receiver->IsPendingDestroy() || Receiver->IsHeldByPlayer())
		{
			DirectEvents.Remove(i);
			continue;
		}
		FAIEventPattern* P = Receiver->Pattern;
		const BYTE Code = DirectEvents(i).Code;
		if (P)
		{
			const DWORD Latent = P->GetLatentFlags();
			const UBOOL Combat = (P->GetPatternFlags() & PMF_Combat) != 0;
			// A pattern outside combat yields to the fixed interrupt codes, while a combat pattern
			// judges the event itself. Both tests use the flags read before either interrupt.
			if ((Latent & PLF_LatentBusy) && !Combat && IsInterruptCode(Code)) P->Interrupt();
			if ((Latent & PLF_LatentBusy) && Combat && P->InternEventShouldInterrupt(DirectEvents(i))) P->Interrupt();
		}
		// The flags are read afresh because Interrupt may have changed them. A receiver still busy
		// keeps its record in the queue for the next frame.
		if (!P || (P->GetLatentFlags() & (PLF_LatentBusy | PLF_Busy)) || Receiver->IsBusyForEvents())
		{
			++i;
			continue;
		}
		// The handler may append to the list: deliver a copy, and remove the record first.
		const FAIEvent Record = DirectEvents(i);
		// The index stays put, as the next record has moved into this place.
		DirectEvents.Remove(i);
		P->EventCallBack(Record, Receiver);
	}
}

UBOOL AEAIManager::IsEligible(AEAIController* C) const
{
	// Decides both who may claim a stimulus and who may receive one. Callers use C->Pattern
	// without a test after a true answer.
	if (!C || C->IsPendingDestroy() || C->IsHeldByPlayer() || !C->Pawn || C->Pawn->Health <= 0) return 0;
	return C->Pattern && !(C->Pattern->GetLatentFlags() & PLF_IgnoreStimuli);
}

void AEAIManager::DeliverStimuli()
{
	// 1. Claims: another NPC already deals with it.
	for (INT i = 0; i < PendingStimuli.Num();)
	{
		const FAIEvent& R = PendingStimuli(i);
		UBOOL Claimed = 0;
		// The receiver is left out of the search, so its own handling of the event never counts as
		// a claim by another.
		if (!IsClaimExempt(R.Code))
			for (AEAIController* C : Controllers)
				if (C != R.Receiver && IsEligible(C) && C->Pattern->IsHandlingEvent(R)) { Claimed = 1; break; }
		if (Claimed)
			PendingStimuli.Remove(i);
		else
			++i;
	}

	// 2. Each receiver keeps its strongest stimulus: the highest code, the latest of those.
	for (AEAIController* C : Controllers)
	{
		const UBOOL Eligible = IsEligible(C);
		BYTE G = 0;
		FLOAT T = 0.f;
		for (const FAIEvent& R : PendingStimuli)
			if (R.Receiver == C && (R.Code > G || (R.Code == G && R.Time > T))) { G = R.Code; T = R.Time; }
		for (INT i = 0; i < PendingStimuli.Num();)
		{
			const FAIEvent& R = PendingStimuli(i);
			// An ineligible receiver loses all its stimuli. Otherwise 40 at time 2, 55 at time 1
			// and 55 at time 3 leave only the last; records equal in both code and time all stay.
			// Receivers not in Controllers are untouched by this step.
			const UBOOL Drop = R.Receiver == C && (!Eligible || (G != 0 && (R.Code < G || (R.Code == G && R.Time < T))));
			if (Drop)
				PendingStimuli.Remove(i);
			else
				++i;
		}
	}

	// 3. Of the NPCs addressed with one code, the nearest free one gets it.
	Deferred.Reset();
	// Deferred holds the busy candidates of the current code only, Kept what is carried over from
	// all codes.
	Kept.Reset();
	// Negative means no candidate yet, so the first free NPC is accepted at whatever distance.
	FLOAT BestDistance = -1.f;
	FAIEvent Best;
	AEAIController* BestReceiver = nullptr;
	for (INT i = 0; i < PendingStimuli.Num(); ++i)
	{
		// Taken by value, as the callback below may change the queue.
		const FAIEvent R = PendingStimuli(i);
		AEAIController* C = R.Receiver;
		if (C && C->Pawn && C->Pawn->Health >= 1)
		{
			const FLOAT D = (C->Pawn->Location - R.Location).Size();
			// Strictly nearer, so at equal distance the earlier record wins.
			if (D < BestDistance || BestDistance < 0.f)
			{
				FAIEventPattern* P = C->Pattern;
				if (P && (P->GetLatentFlags() & PLF_LatentBusy) && !(P->GetPatternFlags() & PMF_Combat) && IsInterruptCode(R.Code)) P->Interrupt();
				// A busy NPC leaves BestDistance alone. With one busy at 200 and one free at 500,
				// the free one still gets the event.
				if (!P || (!(P->GetLatentFlags() & (PLF_LatentBusy | PLF_Busy)) && !C->IsBusyForEvents()))
				{
					BestDistance = D;
					Best = R;
					BestReceiver = C;
				}
				else
					Deferred.AddItem(R);
			}
		}
		// Works only because the queue is sorted by code: a higher code next, or the end of the
		// queue, closes the group.
		const UBOOL GroupEnds = i + 1 >= PendingStimuli.Num() || PendingStimuli(i + 1).Code > R.Code;
		if (!GroupEnds) continue;
		// One delivery settles the whole code: the other candidates, deferred ones included, are
		// dropped. The deferred are kept only when nobody took it.
		if (BestReceiver && BestReceiver->Pattern)
			BestReceiver->Pattern->EventCallBack(Best, BestReceiver);
		else
			for (const FAIEvent& D : Deferred) Kept.AddItem(D);
		Deferred.Reset();
		BestDistance = -1.f;
		BestReceiver = nullptr;
	}

	// 4. What nobody could take competes again next frame.
	PendingStimuli.Reset();
	// Kept was filled code by code, so the carried-over records are still in ascending order.
	for (const FAIEvent& K : Kept) PendingStimuli.AddItem(K);
}

UBOOL AEAIManager::TakeTurn(UObject* Object, FTurnList& List, UBOOL bKeep)
{
	// Turn lists work with the low 32 bits of the frame: 4294967301 becomes 5. PostTickAll narrows
	// it the same way before pruning, so the numbers agree.
	return List.TakeTurn(Object, static_cast<INT>(static_cast<DWORD>(CurrentFrame())), bKeep);
}

UBOOL AEAIManager::TakePhasedTurn(UObject* Object, INT Kind)
{
	// Kind indexes PhasedTurns, so anything outside 0 to 2 is refused first.
	if (Kind < 0 || Kind > 2) return 0;
	// FramePhase moves on once per PostTickAll, so a kind has its turn every third frame. Outside
	// it the caller is stamped with the frame but refused.
	if (FramePhase != Kind)
	{
		PhasedTurns[Kind].Stamp(Object, static_cast<INT>(static_cast<DWORD>(CurrentFrame())));
		return 0;
	}
	return TakeTurn(Object, PhasedTurns[Kind], 0);
}

void AEAIManager::RegisterController(AEAIController* Controller)
{
	if (!Controller) return;
	// Every controller asks every frame: its slot, checked before it is trusted,
	// spares a scan of the whole list for the answer already known.
	const INT Slot = Controller->ManagerSlot;
	if (Controllers.IsValidIndex(Slot) && Controllers(Slot) == Controller) return;
	// Removing a controller shifts those behind it, so slots go stale. With A, B, C registered and
	// A removed, C still holds slot 2; the check fails and the lookup returns its new index, 1.
	Controller->ManagerSlot = Controllers.AddUniqueItem(Controller);
}

void AEAIManager::UnregisterController(AEAIController* Controller)
{
	if (!Controller) return;
	Controllers.RemoveItem(Controller);
	for (FTurnList* L : {&PhasedTurns[0], &PhasedTurns[1], &PhasedTurns[2], &PatternTickTurns, &ControllerTickTurns, &FriendWarnTurns, &SoldierTurns})
		L->Forget(Controller);
	// No queued record may name a controller that is gone.
	for (TArray<FAIEvent>* Queue : {&DirectEvents, &PendingStimuli})
		for (INT i = 0; i < Queue->Num();)
			if ((*Queue)(i).Receiver == Controller)
				Queue->Remove(i);
			else
				++i;
	// The slots name pawns, so they are matched through the controller's pawn. If it has already
	// let go of its pawn, Tick clears the slot once that pawn has no controller.
	if (CivilianSlotPawn && CivilianSlotPawn == Controller->Pawn) CivilianSlotPawn = nullptr;
	if (SoldierSlotPawn && SoldierSlotPawn == Controller->Pawn) SoldierSlotPawn = nullptr;
}

template <class F> void AEAIManager::CollectFromOthers(const AEAIController* Controller, TArray<FVector>& Out, UBOOL bSkipZero, F&& PointOf) const
{
	Out.Empty();
	for (AEAIController* C : Controllers)
	{
		// PointOf runs only after these tests, which is why the callers' lambdas use Pawn and
		// Pattern unchecked.
		if (!C || C == Controller || C->IsPendingDestroy() || !C->Pattern || !C->Pawn || C->Pawn->Health <= 0 || C->IsHeldByPlayer()) continue;
		const FVector Point = PointOf(*C);
		if (!bSkipZero || !Point.IsZero()) Out.AddItem(Point);
	}
}

void AEAIManager::CollectOtherPawnLocations(const AEAIController* Controller, TArray<FVector>& Out) const
{
	// A pawn's location counts even at the origin.
	CollectFromOthers(Controller, Out, 0, [](const AEAIController& C) { return C.Pawn->Location; });
}

void AEAIManager::CollectOtherFocusPoints(const AEAIController* Controller, TArray<FVector>& Out) const
{
	// A zero focus counts as none set and is left out.
	CollectFromOthers(Controller, Out, 1, [](const AEAIController& C) { return C.WaitFocus; });
}

void AEAIManager::CollectOtherPatternPoints(const AEAIController* Controller, TArray<FVector>& Out) const
{
	CollectFromOthers(Controller, Out, 1, [](const AEAIController& C) { return C.Pattern->GetReservedPoint(); });
}

void AEAIManager::EnsureSubManagers()
{
	UObject* Outer = GetOuter();
	// A manager without an outer puts its helpers in the transient package.
	if (!Outer) Outer = GTransientPackage;
	if (!BarkManager) BarkManager = static_cast<UEBarkManager*>(ConstructObject(UEBarkManager::StaticClass(), Outer));
	if (!ChangedActorManager) ChangedActorManager = static_cast<UEChangedActorManager*>(ConstructObject(UEChangedActorManager::StaticClass(), Outer));
	// The level is written on every call, not just at creation, so the helper follows the
	// manager's current one.
	if (ChangedActorManager) ChangedActorManager->Level = Level;
	if (BarkManager)
	{
		BarkManager->Level = Level;
		BarkManager->LevelInfo = Level ? Level->GetLevelInfo() : nullptr;
	}
	if (!SRAManager) SRAManager = static_cast<UESRAManager*>(ConstructObject(UESRAManager::StaticClass(), Outer));
	if (SRAManager) SRAManager->Level = Level;
	// Asked again on each call until the link yields a manager; without a link or a level it stays
	// null.
	if (!HollywoodManager && Level)
		if (const FViewScoringLink* Link = appViewScoringLink(); Link && Link->ManagerOfLevel) HollywoodManager = Link->ManagerOfLevel(Level->GetLevelInfo());
}

UBOOL AEAIManager::Tick(FLOAT DeltaSeconds, INT TickType)
{
	// A tick that only updates viewports leaves the manager, its script and its helpers where they are.
	if (TickType == ViewportsOnlyTick) return 1;
	// Kept for PostTickAll, which is given no time step of its own but must pass one to the bark
	// manager.
	LastDeltaSeconds = DeltaSeconds;
	eventTick(DeltaSeconds);
	appRunStateCode(this, DeltaSeconds);
	UpdateTimers(DeltaSeconds);
	SetBit(ActorFlags1, AF1_TickParity, Level && Level->TickParity);
	// Must come before the updates below, which use the helpers without testing them.
	EnsureSubManagers();
	// A slot pawn that lost its mind, or is going, blocks nobody's search.
	if (SoldierSlotPawn && (!SoldierSlotPawn->Controller || SoldierSlotPawn->IsPendingDestroy())) SoldierSlotPawn = nullptr;
	if (CivilianSlotPawn && (!CivilianSlotPawn->Controller || CivilianSlotPawn->IsPendingDestroy())) CivilianSlotPawn = nullptr;
	ChangedActorManager->Update(DeltaSeconds);
	SRAManager->Update(DeltaSeconds);
	if (const FViewScoringLink* Link = appViewScoringLink())
		if (HollywoodManager && Link->Update) Link->Update(HollywoodManager);
	// A tracked player who is going frees his record.
	for (FEnemySighting& S : Groups().Knowledge.Sightings)
		if (S.Enemy && S.Enemy->IsPendingDestroy()) S = FEnemySighting();
	// Runs after the records of departing enemies are cleared, so those no longer take part.
	Groups().Knowledge.UpdateNearestAttackers();
	return 1;
}

void AEAIManager::PostTickAll()
{
	DeliverEvents();
	if (BarkManager) BarkManager->Update(LastDeltaSeconds);
	const INT Frame = static_cast<INT>(static_cast<DWORD>(CurrentFrame()));
	for (FTurnList* L : {&PhasedTurns[0], &PhasedTurns[1], &PhasedTurns[2], &PatternTickTurns, &ControllerTickTurns, &FriendWarnTurns, &SoldierTurns})
		L->Prune(Frame);
	// The two jobs alternate: exposure on odd frames, cover on even ones. FCoverGroups::Find
	// accepts a result from the frame before, which bridges the gap.
	if (Frame & 1) UpdateEnemyExposure();
	else StepCoverGroups();
	// Runs 0, 1, 2, 0 and so on, and moves last so that everything above still sees the frame's
	// own phase.
	FramePhase = FramePhase + 1 >= 3 ? 0 : FramePhase + 1;
}

void AEAIManager::Serialize(FArchive& Ar)
{
	AInfo::Serialize(Ar);
	// What follows only reports references to a walking archive; none of it is written to or read
	// from a package.
	if (Ar.IsLoading() || Ar.IsSaving()) return;
	appWalkReference(Ar, SoldierSlotPawn);
	appWalkReference(Ar, CivilianSlotPawn);
	appWalkReference(Ar, ReservedSoldierPawn);
	// The helpers are held here alone: unwalked, a collection would free them under the manager.
	appWalkReference(Ar, BarkManager);
	appWalkReference(Ar, ChangedActorManager);
	appWalkReference(Ar, SRAManager);
	appWalkReference(Ar, HollywoodManager);
	for (AEAIController*& C : Controllers) appWalkReference(Ar, C);
	// The walk can leave null entries, which are squeezed out here. That shifts slots, and
	// RegisterController corrects them at each controller's next call.
	Controllers.RemoveItem(nullptr);
	Goals.WalkReferences(Ar);
	CoverGroups.WalkReferences(Ar);
	for (TArray<FMeshExposure>& Slot : Exposure)
		for (FMeshExposure& E : Slot) appWalkReference(Ar, E.Mesh);
	for (AActor*& Light : Lights) appWalkReference(Ar, Light);
	Lights.RemoveItem(nullptr);
	// The two scratch lists are walked as well, because Kept still holds its records after a
	// delivery pass.
	for (TArray<FAIEvent>* Queue : {&PendingStimuli, &DirectEvents, &Deferred, &Kept})
		for (FAIEvent& E : *Queue)
		{
			appWalkReference(Ar, E.Subject);
			appWalkReference(Ar, E.Other);
			appWalkReference(Ar, E.Receiver);
		}
	if (GroupWork) GroupWork->Knowledge.WalkReferences(Ar);
	// Patterns that are actors go with the level's actors; the others are the caller's own.
	for (INT i = GroupPatterns.Num() - 1; i >= 0; --i)
		if (UObject* Object = dynamic_cast<UObject*>(GroupPatterns(i)))
		{
			// The walk works on a local pointer, so a reference it clears has to be carried back
			// by removing the entry. Counting down keeps the indices still to come valid.
			Ar.SerializeObject(Object);
			if (!Object) GroupPatterns.Remove(i);
		}
	if (UObject* Object = dynamic_cast<UObject*>(GlobalPattern))
	{
		Ar.SerializeObject(Object);
		if (!Object) GlobalPattern = nullptr;
	}
}

void AEAIManager::Destroy()
{
	// Controllers may outlive the manager, so their back pointers are cleared, but only where they
	// still point at this one.
	for (AEAIController* C : Controllers)
		if (C && C->AIManager == this) C->AIManager = nullptr;
	Controllers.Empty();
	Goals.DestroyAll();
	DirectEvents.Empty();
	PendingStimuli.Empty();
	Lights.Empty();
	// The manager owns this block outright; the null after it keeps a later reference walk from
	// following a dead pointer.
	delete GroupWork;
	GroupWork = nullptr;
	Exposure[0].Empty();
	Exposure[1].Empty();
	AInfo::Destroy();
}
