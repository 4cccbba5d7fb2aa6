// How a pattern's queue files a request: group requests merge per mesh area,
// the nearest subject goes first, an interrupt comes with the behaviour it
// resumes, and a pair of NPCs hands its behaviours to each other.
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavLevelWorld.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshRecords.h"
#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	// Codes the queue treats by themselves.
	constexpr BYTE CodeInterrupt = 153;
	constexpr BYTE CodeInterruptOfState = 152;
	constexpr BYTE CodeSighting = 78;
	constexpr BYTE CodeFollowUp = 94;
	constexpr BYTE CodeReported = 104;
	constexpr BYTE CodeDownedPawn = 111;
	constexpr BYTE CodeDownedPawnB = 118;
	// The next four codes go out with events: 174 when a follower is released, 175 when two NPCs
	// are linked, 188 to the leader of a newly bound pair, 189 to the follower that takes over the
	// queue.
	constexpr BYTE CodePartnerFree = 174;
	constexpr BYTE CodePartnerLinked = 175;
	constexpr BYTE CodeNowFollowing = 188;
	constexpr BYTE CodeTakenOver = 189;
	// Word B of an actor: an actor an NPC reports to its group.
	constexpr DWORD ReportableActorBit = 0x40000;
	// Partner messages carry this bit of the record's flags.
	constexpr DWORD PartnerMessageBit = 0x4;

	// An empty slot is filled on first use, so each name is built when a queue function first
	// needs it and reused from then on.
	const FName& NameOf(const TCHAR* Text, FName& Slot)
	{
		if (Slot == NAME_None) Slot = FName(Text, NameAddPermanent);
		return Slot;
	}
	FName GBegin, GSecondBranch, GContinue, GDoorState, GLadderState;

	UBOOL IsSticky(const FPatternBehaviour& R) { return (R.Event.StickyFlags & 0x1) != 0; }

	// The guard ends the walk after 65536 links, so a loop in the list cannot hang the game. A
	// null subject, or one without a level, counts as not listed.
	UBOOL IsInLevelPriorityList(const AActor* Subject)
	{
		const ALevelInfo* Info = Subject ? Subject->LevelInfo : nullptr;
		INT Guard = 0;
		for (const AActor* A = Info ? Info->PriorityListHead : nullptr; A && Guard < 65536; A = A->PriorityNext, ++Guard)
			if (A == Subject) return 1;
		return 0;
	}

	// The subject's present position is preferred over the place stored in the event, so a subject
	// that moved since it was seen is ranked by where it is now.
	FLOAT DistanceFrom(const APawn* Pawn, const FPatternBehaviour& R)
	{
		const FVector Where = R.Event.Subject ? R.Event.Subject->Location : R.Event.Location;
		return Pawn ? (Where - Pawn->Location).Size() : 0.f;
	}

	void AddListedOnce(AEAIPawn* Body, AActor* Actor)
	{
		if (!Body || !Actor) return;
		if (Body->GetListedActors().FindItemIndex(Actor) == INDEX_NONE) Body->AddListedActor(Actor);
	}
}

// Patterns under one manager draw from one counter. That matters because CopyEventsFromPawn moves
// records with their serials into another pattern's queue, where a separately counted serial could
// collide. The result is a reference, which callers increment and decrement in place.
INT& AEPattern::SerialCounter()
{
	AEAIManager* Manager = GetAIManager();
	return Manager ? Manager->BehaviourSerial : BehaviourSerials;
}

// The triangle that holds the point is tried first, then the nearest one. With no mesh or no
// triangle the area is -1, and since areas are compared by plain equality, two such requests count
// as sharing an area.
INT AEPattern::AreaAt(const FVector& Where) const
{
	UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	if (!Mesh) return -1;
	const FName Mask = Controller->GetNavMeshBaseName();
	INT Triangle = -1;
	FVector Dropped;
	if (!Mesh->FindTriangle(Mask, Where, Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL) || Triangle < 0)
		if (!Mesh->FindNearestTriangle(Mask, Where, Triangle, nullptr, NAV_EXCLUDE_USUAL, -1, 0, 0)) Triangle = -1;
	return Triangle >= 0 ? Mesh->GetAreaOf(Triangle, -1) : -1;
}

// The order of arguments matters: A is the queued event, B the new one. A queued 94 swallows a
// later 78 about its Other actor for less than 4 units of Time: queued at 10, it covers a sighting
// at 13.5 but not one at 14. Two 104 events about the same reportable subject match whatever their
// times.
UBOOL AEPattern::IsSameEvent(const FAIEvent& A, const FAIEvent& B)
{
	if (A.Code == CodeFollowUp && B.Code == CodeSighting && !(B.StickyFlags & 0x1) && A.Other == B.Subject && A.Time + 4.f > B.Time)
		return 1;
	return A.Code == CodeReported && B.Code == CodeReported && A.Subject && A.Subject->HasFlag2(ReportableActorBit) && A.Subject == B.Subject;
}

UBOOL AEPattern::IsSubjectQueued(const AActor* Subject) const
{
	for (const FPatternBehaviour& R : EventQueue)
		if (R.Event.Subject == Subject) return 1;
	return 0;
}

// The front may name the door or ladder as its state or as its label, so both are tested. Only
// records behind the front are searched, which is why a queue of one answers 0.
UBOOL AEPattern::IsPassageHandling(const AActor* Subject) const
{
	if (EventQueue.Num() <= 1) return 0;
	const FPatternBehaviour& Front = EventQueue(0);
	const FName Door = NameOf(TEXT("s_Door"), GDoorState);
	const FName Ladder = NameOf(TEXT("s_Ladder"), GLadderState);
	if (Front.State != Door && Front.State != Ladder && Front.Label != Door && Front.Label != Ladder) return 0;
	for (INT i = 1; i < EventQueue.Num(); ++i)
		if (EventQueue(i).Event.Subject == Subject) return 1;
	return 0;
}

// Without bAfterCurrent the request becomes the new front. With it, only the unbroken run of the
// front's state is skipped: states A, A, B, A put the request at index 2.
void AEPattern::InsertEvent(FPatternBehaviour& Request, UBOOL bAfterCurrent)
{
	INT At = 0;
	if (bAfterCurrent && EventQueue.Num())
	{
		// Behind the running behaviour and its continuations.
		At = 1;
		while (At < EventQueue.Num() && EventQueue(At).State == EventQueue(0).State) ++At;
	}
	EventQueue.InsertItem(Request, At);
}

// Expects a request whose serial QueueBehaviour has just drawn. The request is dropped as a
// duplicate, replaces the record of its area, or is inserted as a new one.
void AEPattern::MergeGroupEvent(FPatternBehaviour& Request, UBOOL bAfterCurrent)
{
	FAIEvent& E = Request.Event;
	if (E.Code == CodeFollowUp)
	{
		if (E.Other) E.Location = E.Other->Location;
		else if (E.Subject) E.Location = E.Subject->Location;
	}
	else if (E.Code == CodeDownedPawn || E.Code == CodeDownedPawnB)
	{
		// These two codes skip the duplicate and area checks and go to the front even when
		// bAfterCurrent is set. InsertNearestFirst later clears them out.
		EventQueue.InsertItem(Request, 0);
		return;
	}
	for (INT i = 0; i < EventQueue.Num(); ++i)
	{
		FPatternBehaviour& Queued = EventQueue(i);
		if (IsSameEvent(Queued.Event, E)) return;
		if (!IsQueueState(Queued.State, GroupState) || Queued.Area != Request.Area) continue;
		// In the same area the higher code wins and an equal one replaces. With 104 queued, a
		// plain 78 is dropped; with 78 queued, a 104 takes its place. A sticky request replaces
		// whatever its code.
		if (!IsSticky(Request) && E.Code < Queued.Event.Code) return;
		// One behaviour per area: the newer record carries on the older one's serial.
		Request.Serial = Queued.Serial;
		// Gives back the number QueueBehaviour drew, as the record now uses the older one. If the
		// replaced record is the running behaviour, the kept serial lets NextBehaviour recognise
		// it and carry on instead of starting over.
		--SerialCounter();
		if (i != 0) E.Reporter = nullptr;
		E.MergeFlags = (E.MergeFlags & ~0x1u) | (Queued.Event.MergeFlags & 0x1u);
		E.KeptLocation = Queued.Event.KeptLocation;
		E.SecondLocation = Queued.Event.SecondLocation;
		Queued = Request;
		if (IsSticky(Request) && !bAfterCurrent && i != 0)
		{
			// The record is copied before the removal, because Remove shifts the slots and the
			// reference Queued would then no longer stand for it.
			const FPatternBehaviour Moved = EventQueue(i);
			EventQueue.Remove(i);
			EventQueue.InsertItem(Moved, 0);
		}
		return;
	}
	// A plain request that matched no area waits behind the last sticky group record, whatever
	// bAfterCurrent says. With sticky group records at 0 and 2 it goes in at index 3.
	if (!IsSticky(Request))
	{
		INT LastSticky = INDEX_NONE;
		for (INT i = 0; i < EventQueue.Num(); ++i)
			if (IsQueueState(EventQueue(i).State, GroupState) && IsSticky(EventQueue(i))) LastSticky = i;
		if (LastSticky != INDEX_NONE)
		{
			E.Reporter = nullptr;
			EventQueue.InsertItem(Request, LastSticky + 1);
			return;
		}
	}
	InsertEvent(Request, bAfterCurrent);
}

void AEPattern::InsertNearestFirst(FPatternBehaviour& Request, UBOOL bAfterCurrent)
{
	// Runs from the back so that a removal does not shift a record that is still to be checked.
	for (INT i = EventQueue.Num() - 1; i >= 0; --i)
	{
		const FAIEvent& Q = EventQueue(i).Event;
		if (Q.Code == CodeDownedPawn || Q.Code == CodeDownedPawnB || (Q.Code == CodeSighting && Q.Subject == Request.Event.Subject))
			EventQueue.Remove(i);
	}
	if (EventQueue.Num())
	{
		for (const FPatternBehaviour& Q : EventQueue)
			if (IsQueueState(Q.State, NearestFirstState) && Q.Event.Subject == Request.Event.Subject) return;
		const FPatternBehaviour& Front = EventQueue(0);
		if (IsQueueState(Front.State, NearestFirstState))
		{
			const APawn* Pawn = GetPawn();
			// Only the front is compared; the rest is not sorted. With the front 500 away, a
			// request at 800 goes to index 1, even ahead of a waiting one at 600. A tie also
			// leaves the front in place.
			if (DistanceFrom(Pawn, Request) < DistanceFrom(Pawn, Front)) EventQueue.InsertItem(Request, 0);
			else
			{
				Request.Event.Reporter = nullptr;
				EventQueue.InsertItem(Request, 1);
			}
			return;
		}
		if (IsQueueState(Front.State, GroupState) && IsSticky(Front)) bAfterCurrent = 1;
	}
	InsertEvent(Request, bAfterCurrent);
}

// Unpacks an event of code 153, whose real meaning is in RealCode, and files two records: the
// interrupt itself and a copy that runs ResumeState. The reporter is taken off the interrupt and
// given to the copy.
void AEPattern::InsertInterrupt(FPatternBehaviour& Request, UBOOL bAfterCurrent)
{
	AActor* Reporter = Request.Event.Reporter;
	Request.Event.Reporter = nullptr;
	// The state has to be settled here, since the search for a place below depends on it.
	if (Request.Event.RealCode == CodeInterruptOfState) Request.State = InterruptState;
	Request.Event.Code = Request.Event.RealCode;
	INT Behind = INDEX_NONE;
	if (IsQueueState(Request.State, InterruptState))
		for (INT i = 0; i < EventQueue.Num(); ++i)
		{
			const FPatternBehaviour& Q = EventQueue(i);
			if ((IsQueueState(Q.State, GroupState) && IsSticky(Q)) || IsQueueState(Q.State, NearestFirstState)) Behind = i;
		}
	if (Behind != INDEX_NONE) EventQueue.InsertItem(Request, Behind + 1);
	else InsertEvent(Request, bAfterCurrent);
	// What was going on before the interrupt starts over once it is done.
	FPatternBehaviour Resume = Request;
	// The copy keeps the interrupt's event, area and parameter, but has its own serial, so
	// NextBehaviour treats the two as different behaviours. It goes in at index 0, ahead of the
	// interrupt.
	Resume.Label = NameOf(TEXT("Begin"), GBegin);
	Resume.State = ResumeState;
	Resume.Serial = ++SerialCounter();
	Resume.Event.Reporter = Reporter;
	EventQueue.InsertItem(Resume, 0);
	AEAIPawn* Body = Cast<AEAIPawn>(Reporter);
	for (const FPatternBehaviour& Q : EventQueue)
		if (Q.PriorityFlags & PPB_SubjectListed) AddListedOnce(Body, Q.Event.Subject);
}

// A result of 1 does not prove that a record was added: the filing rules may have dropped the
// request as a duplicate or as less important. Only a missing controller gives 0.
INT AEPattern::QueueBehaviour(FName State, FName Label, const FAIEvent& Event, INT Parameter, UBOOL bAfterCurrent)
{
	if (!Controller) return 0;
	FPatternBehaviour Request;
	Request.Event = Event;
	Request.HandledFlags &= ~PHB_Handled;
	Request.Area = AreaAt(Event.Location);
	// This check comes before a serial is drawn, so a refused second branch uses up no number.
	if (Label == NameOf(TEXT("StartSecondBranch"), GSecondBranch) && EventQueue.Num() > 1)
		for (const FPatternBehaviour& Q : EventQueue)
			if (Q.Area == Request.Area) return 1;
	Request.Serial = ++SerialCounter();
	Request.State = State;
	Request.Label = Label;
	Request.Parameter = Parameter;
	// For the leader-only states the handled marks are wiped, so finished records stay in the
	// queue and can run again. For other states finished records are removed before the request is
	// filed.
	if (IsQueueState(State, LeaderOnlyStateA) || IsQueueState(State, LeaderOnlyStateB))
		for (FPatternBehaviour& Q : EventQueue) Q.HandledFlags &= ~PHB_Handled;
	else PurgeEvents(1, 0);
	// The code is tested before the state, so an interrupt aimed at the group state is not merged
	// by area.
	if (Request.Event.Code == CodeInterrupt) InsertInterrupt(Request, bAfterCurrent);
	else if (IsQueueState(State, GroupState)) MergeGroupEvent(Request, bAfterCurrent);
	else if (IsQueueState(State, NearestFirstState)) InsertNearestFirst(Request, bAfterCurrent);
	else InsertEvent(Request, bAfterCurrent);
	// A script that only ever queues must not grow the queue without end: the back gives way.
	while (EventQueue.Num() > PatternMaxQueuedBehaviours) EventQueue.Remove(EventQueue.Num() - 1);
	// Done after the trimming, so a record cut from the back cannot be promoted. One record is
	// moved, then the loop ends.
	if (PriorityState != NAME_None)
		for (INT i = 1; i < EventQueue.Num(); ++i)
			if (EventQueue(i).State == PriorityState)
			{
				const FPatternBehaviour First = EventQueue(i);
				EventQueue.Remove(i);
				EventQueue.InsertItem(First, 0);
				break;
			}
	return 1;
}

// The index stays put after a removal because the next record has slid into the slot. Records that
// survive lose their handled mark, so with bRemoveHandled at 0 the call just resets the marks.
void AEPattern::PurgeEvents(UBOOL bRemoveHandled, UBOOL bDropStaleFront)
{
	for (INT i = 0; i < EventQueue.Num();)
	{
		FPatternBehaviour& R = EventQueue(i);
		if (bRemoveHandled && (R.HandledFlags & PHB_Handled))
		{
			EventQueue.Remove(i);
			continue;
		}
		R.HandledFlags &= ~PHB_Handled;
		// Only the front can be stale, and not if it carries CurrentSerial. After a removal the
		// new front is tested in turn, so several stale records in a row go in one call.
		if (bDropStaleFront && i == 0 && R.Serial != CurrentSerial && (R.PriorityFlags & PPB_SubjectListed) && R.Event.Code != 0
			&& !IsQueueState(R.State, GroupState) && !IsInLevelPriorityList(R.Event.Subject))
		{
			// Waiting on a subject that has been dealt with elsewhere: nothing left to do.
			EventQueue.Remove(0);
			i = 0;
			continue;
		}
		++i;
	}
}

// The running behaviour is stored in slot 0 with a label to resume from, then the request is
// filed. NextBehaviour gets 1 because the front may now be the new request, and 0 would write the
// old behaviour over it. With an empty queue the running behaviour is not kept, which the
// hand-over in NextBehaviour relies on.
void AEPattern::ContinueBehaviour(FName State, FName Label, const FAIEvent& Event, INT Parameter)
{
	if (EventQueue.Num())
	{
		CurrentBehaviour.Label = NameOf(TEXT("ContinueBehavior"), GContinue);
		EventQueue(0) = CurrentBehaviour;
	}
	QueueBehaviour(State, Label, Event, Parameter, 0);
	NextBehaviour(1);
}

// Only the queued record changes. CurrentBehaviour is a separate copy and keeps its event; 0 means
// no record has that serial.
UBOOL AEPattern::ReplaceQueuedEvent(INT Serial, const FAIEvent& Event)
{
	for (FPatternBehaviour& Q : EventQueue)
		if (Q.Serial == Serial)
		{
			// Where it stands in the queue and what it runs stay the queue's.
			const DWORD Sticky = Q.Event.StickyFlags & 0x1;
			Q.Event = Event;
			Q.Event.StickyFlags = (Q.Event.StickyFlags & ~0x1u) | Sticky;
			return 1;
		}
	return 0;
}

void AEPattern::MarkSubjectHandled(AActor* Subject, DWORD Flags, UBOOL bResetPriority)
{
	AEAIManager* Manager = GetAIManager();
	AEAIPawn* Own = Cast<AEAIPawn>(GetPawn());
	if (!(Flags & PPB_SubjectListed) || !Subject || !Own || !Manager) return;
	TArray<AActor*> Related;
	Subject->CollectRelatedActors(Related, 0);
	auto ListAll = [&](AEAIPawn* Body) {
		AddListedOnce(Body, Subject);
		for (AActor* A : Related) AddListedOnce(Body, A);
	};
	ListAll(Own);
	// The NPCs that stand with it, or in a zone its zone sees, learn it was dealt with too.
	const INT OwnZone = Own->Region.ZoneNumber;
	for (AEAIController* C : Manager->Controllers)
	{
		AEAIPawn* Body = C ? Cast<AEAIPawn>(C->Pawn) : nullptr;
		if (!Body || Body == Own) continue;
		const INT Zone = Body->Region.ZoneNumber;
		if (Zone == OwnZone || (Own->Level && FNavLevelWorld(*Own->Level).ZoneSees(OwnZone, Zone))) ListAll(Body);
	}
	if (bResetPriority) Subject->AddToPriorityList(0);
}

void AEPattern::SendToPartner(APawn* Partner, const FAIEvent& Record)
{
	SendEventToPawn(Partner, Record);
}

// A PartnerIndex of -1 means no second NPC is named. That is enough for unlinking, but linking
// then stops, as Free rejects a null pattern.
void AEPattern::LinkPartners(UBOOL bLink, INT Index, INT PartnerIndex)
{
	AEAIController* First = GetNpcCharacter(Index);
	AEPattern* Mine = First ? dynamic_cast<AEPattern*>(First->Pattern) : nullptr;
	auto Culled = [](AController* C) {
		AEPawn* Body = C ? Cast<AEPawn>(C->Pawn) : nullptr;
		return Body && Body->IsCulled();
	};
	if (!Mine || Culled(First)) return;
	AEAIController* Second = PartnerIndex != -1 ? GetNpcCharacter(PartnerIndex) : nullptr;
	if (PartnerIndex != -1 && (!Second || Culled(Second))) return;
	AEPattern* Theirs = Second ? dynamic_cast<AEPattern*>(Second->Pattern) : nullptr;
	if (bLink)
	{
		// Pawns left over from a hand-over count as ties too, so an NPC in the middle of one
		// cannot be linked to somebody else.
		auto Free = [](const AEPattern* P) { return P && !P->Leader && !P->Partner && !P->FormerFollowerPawn && !P->FormerLeaderPawn; };
		if (!Free(Mine) || !Free(Theirs) || Mine == Theirs) return;
		Mine->LinkFlags |= 0x1;
		Theirs->LinkFlags |= 0x1;
		// A link has two halves: the first NPC's Partner and the second's Leader. FindPartner
		// accepts a standing pair only if the follower's Leader points back.
		Mine->Partner = Second->Pawn;
		Theirs->Leader = First->Pawn;
		First->EventRecord.Code = CodePartnerLinked;
	}
	else
	{
		Mine->LinkFlags &= ~0x1u;
		// The pattern of the actual partner takes precedence over the one named by index.
		if (AEPattern* Follower = PatternOf(Mine->Partner)) Theirs = Follower;
		if (Theirs)
		{
			Theirs->LinkFlags &= ~0x1u;
			Theirs->Leader = nullptr;
		}
		First->EventRecord.Code = CodePartnerFree;
	}
	if (First->AIManager) First->AIManager->SendAIEvent(First, First->EventRecord);
}

// Retires or keeps the running behaviour, takes the queue's front as the next one, settles the
// pair and then jumps into the state code. The pair branches re-enter it through
// ContinueBehaviour.
void AEPattern::NextBehaviour(UBOOL bKeepCurrent)
{
	if (!Controller)
	{
		LatentFlags &= ~PLT_Running;
		PendingStateName = NAME_None;
		PendingLabelName = NAME_None;
		static const FName DefaultState(TEXT("s_Default"), NameAddPermanent);
		GotoState(DefaultState, 0);
		BranchState = DefaultState;
		JumpToLabel(NameOf(TEXT("Begin"), GBegin), 1);
		return;
	}
	// The finished behaviour is written over slot 0 with its mark set, so the purge below removes
	// it. A caller that has just put a new record at the front must pass 1, or this write would
	// replace that record.
	if (!bKeepCurrent && EventQueue.Num())
	{
		CurrentBehaviour.HandledFlags |= PHB_Handled;
		EventQueue(0) = CurrentBehaviour;
	}
	// Has to run while CurrentSerial still names the old behaviour, because the test for a stale
	// front compares against it.
	PurgeEvents(1, 1);
	PreviousBehaviour = CurrentBehaviour;
	CurrentBehaviour.HandledFlags &= ~PHB_Fresh;
	SwitchFlags &= ~0x4u;
	EndBehaviourStep();
	if (!EventQueue.Num())
	{
		CurrentSerial = -1;
		// A link made by LinkPartners outlives an empty queue; only a follower without that flag
		// lets its leader go here.
		if (Leader && !(LinkFlags & 0x1))
		{
			// The follower is free again: its leader hears it.
			FAIEvent Free;
			Free.Code = CodePartnerFree;
			SendToPartner(Leader, Free);
			Leader = nullptr;
		}
		GotoStateAndLabel(FName(TEXT("s_Default")), NameOf(TEXT("Begin"), GBegin), 0);
		return;
	}
	SwitchFlags &= ~0x2u;
	// This is a copy. Label and flag changes made to it reach the queue only when it is written
	// back to slot 0.
	CurrentBehaviour = EventQueue(0);
	if (IsQueueState(CurrentBehaviour.State, LeaderOnlyStateA) || IsQueueState(CurrentBehaviour.State, LeaderOnlyStateB))
		PreviousBehaviour.PriorityFlags &= ~PPB_SubjectListed;
	if (CurrentBehaviour.Serial == CurrentSerial)
	{
		// The same behaviour comes back: it carries on where it is.
		static const FName NoSwitch(TEXT("NoSwitchBehavior"), NameAddPermanent);
		CurrentBehaviour.Label = NoSwitch;
		ClearCharacterGoals(1, 1, FName(TEXT("WaitForFollowerReadyMsg")), 0, 0);
		MarkSubjectHandled(OutgoingEvent.Subject, PPB_SubjectListed, 0);
		MarkSubjectHandled(CurrentBehaviour.Event.Subject, PPB_SubjectListed, 1);
	}
	else if (bKeepCurrent && CurrentBehaviour.Event.Code != 0) SwitchFlags |= 0x2;
	// Compared before CurrentSerial is overwritten, because GotoState further down still needs the
	// answer.
	const UBOOL bSerialChanged = CurrentBehaviour.Serial != CurrentSerial;
	CurrentSerial = CurrentBehaviour.Serial;
	// A pair's switches call back into this one; past a few levels the pair waits for the next switch.
	const INT Pairing = SwitchDepth < PatternMaxImmediateRuns ? FindPartner() : 0;
	// The destructor lowers the depth on each of the returns below, so nested switches cannot
	// leave the count raised.
	struct FDepth { INT& D; explicit FDepth(INT& In) : D(In) { ++D; } ~FDepth() { --D; } } Depth(SwitchDepth);
	APawn* Own = GetPawn();
	if (Pairing == 1 && (PatternFlags & PTF_LeadsJoint))
	{
		// Hand-over: the follower takes the leader's behaviours and the leader turns to the hand-over.
		FormerFollowerPawn = Partner;
		// From here on the follower is reachable only through FormerFollowerPawn, which is why the
		// message below is sent there.
		Partner = nullptr;
		if (AEPattern* Former = PatternOf(FormerFollowerPawn))
		{
			Former->FormerLeaderPawn = Own;
			Former->Leader = nullptr;
			Former->SwitchFlags &= ~0x4u;
			Former->CopyEventsFromPawn(Own, 1);
		}
		OutgoingEvent = PartnerTemplate;
		OutgoingEvent.Code = CodeTakenOver;
		OutgoingEvent.Other = Own;
		SendToPartner(FormerFollowerPawn, OutgoingEvent);
		OutgoingEvent = PartnerTemplate;
		OutgoingEvent.Other = FormerFollowerPawn;
		// Emptied only after the follower has copied the records. ContinueBehaviour then finds
		// nothing to store the old behaviour in, and the hand-over becomes the sole record.
		EventQueue.Empty();
		CurrentBehaviour.HandledFlags |= PHB_Handled;
		ContinueBehaviour(HandoverState, NameOf(TEXT("Begin"), GBegin), OutgoingEvent, -1);
		return;
	}
	if (Pairing == 1)
	{
		EventQueue.Empty();
		OutgoingEvent = PartnerTemplate;
		OutgoingEvent.Other = Partner;
		OutgoingEvent.EventFlags |= PartnerMessageBit;
		ContinueBehaviour(FollowState, NameOf(TEXT("ContinueBehavior"), GContinue), OutgoingEvent, -1);
		// The nested switch has already made its jump; going on would jump a second time.
		return;
	}
	// Here the pattern has been bound as the other side of the pair. It tells its leader and,
	// unlike the branches above, goes on into its own behaviour.
	if (Pairing == 2)
	{
		OutgoingEvent = PartnerTemplate;
		OutgoingEvent.Code = CodeNowFollowing;
		OutgoingEvent.Other = Own;
		OutgoingEvent.EventFlags |= PartnerMessageBit;
		SendToPartner(Leader, OutgoingEvent);
	}
	// A jump that GotoStateAndLabel put off belonged to the old behaviour, so it is dropped before
	// the new state is entered.
	LatentFlags &= ~PLT_Running;
	PendingStateName = NAME_None;
	PendingLabelName = NAME_None;
	if (CurrentBehaviour.State != NAME_None)
	{
		GotoState(CurrentBehaviour.State, bSerialChanged);
		BranchState = CurrentBehaviour.State;
	}
	// Kept last because the jump can run state code at once, and that code may switch behaviours
	// again before this call returns.
	if (CurrentBehaviour.Label != NAME_None) JumpToLabel(CurrentBehaviour.Label, 1);
}
