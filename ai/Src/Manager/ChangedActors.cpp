/*
 * Lets registered observers notice changed or walking actors, working on one current actor at a
 * time. Each pass picks or keeps that actor, asks the observers about it, and finishes once they
 * have all decided or the wait has run out. Cameras are told at once, while among the other
 * observers only the nearest that noticed gets the event. Bit 0 of ListMode chooses between the
 * list of changed actors and the controllers' pawns, and bit 0 of PassFlags marks the current
 * actor as done. An actor on an observer's known list is not put to that observer again until it
 * is removed from there.
 */
#include "ai/Manager/ChangedActors.h"

#include "ai/Perception/ReferenceWalk.h"
#include "engine/Level/Actor.h"

FVector FChangedActorWorld::LocationOf(AActor* Actor)
{
	return Actor ? Actor->Location : FVector(0.f, 0.f, 0.f);
}

FVector FChangedActorWorld::TargetLocationOf(AActor* Changed, AActor* Observer)
{
	(void)Observer;
	return LocationOf(Changed);
}

// An unlisted type gives no kinds: the observer keeps its record, but Examine passes over objects,
// pawns, cameras and devices for it.
DWORD FChangedActors::KindsForType(INT Type)
{
	switch (Type)
	{
	case 0: return CAW_Objects | CAW_ChangedPawns;
	case 1: return CAW_ChangedPawns | CAW_Devices;
	case 2: return CAW_Objects | CAW_Devices;
	case 3: return CAW_Objects | CAW_WalkingPawns | CAW_ChangedPawns | CAW_Devices;
	default: return 0;
	}
}

void FChangedActors::RebuildWatchKinds()
{
	// Recomputed from all records because kinds overlap. Types 0 and 1 both watch changed pawns,
	// so removing one observer must not clear that bit for the other.
	WatchKinds = 0;
	for (INT i = 0; i < Observers.Num(); ++i)
		WatchKinds |= Observers(i).Kinds;
}

void FChangedActors::AddObserver(AActor* Observer, INT Type, UBOOL bOption)
{
	// Adding an observer again replaces its record, so it gets the new type and option and starts
	// with an empty Noticed list.
	RemoveObserver(Observer);
	FChangedObserver Record;
	Record.Observer = Observer;
	Record.Kinds = KindsForType(Type);
	Record.Options = bOption ? 1u : 0u;
	Observers.AddItem(Record);
	WatchKinds |= Record.Kinds;
}

INT FChangedActors::RemoveObserver(AActor* Observer)
{
	// Runs backwards so that a removal does not shift an unvisited record past the index. The
	// result is the number of observers left, not the number removed.
	for (INT i = Observers.Num() - 1; i >= 0; --i)
		if (Observers(i).Observer == Observer)
			Observers.Remove(i);
	RebuildWatchKinds();
	return Observers.Num();
}

// Makes an empty list on first use. The reference points into KnownLists, and adding another
// actor's list may move the storage, so don't hold it across a second KnownFor call.
TArray<AActor*>& FChangedActors::KnownFor(AActor* Actor)
{
	for (INT i = 0; i < KnownLists.Num(); ++i)
		if (KnownLists(i).Actor == Actor)
			return KnownLists(i).Known;
	FKnownList List;
	List.Actor = Actor;
	return KnownLists(KnownLists.AddItem(List)).Known;
}

const TArray<AActor*>* FChangedActors::KnownOf(const AActor* Actor) const
{
	for (INT i = 0; i < KnownLists.Num(); ++i)
		if (KnownLists(i).Actor == Actor)
			return &KnownLists(i).Known;
	return nullptr;
}

void FChangedActors::AddKnown(FChangedActorWorld& World, AActor* Observer, AActor* ChangedActor)
{
	if (!Observer || !ChangedActor)
		return;
	TArray<AActor*>& Known = KnownFor(Observer);
	Known.AddUniqueItem(ChangedActor);
	// Linked actors become known together with the changed one, so the observer is not asked about
	// them separately.
	TArray<AActor*> Linked;
	World.LinkedActors(ChangedActor, Linked);
	for (INT i = 0; i < Linked.Num(); ++i)
		Known.AddItem(Linked(i));
}

void FChangedActors::RemoveKnown(FChangedActorWorld& World, AActor* Observer, AActor* ChangedActor)
{
	if (!Observer)
		return;
	// Searched by hand and not through KnownFor, so forgetting does not create a list for an actor
	// that has none.
	TArray<AActor*>* Known = nullptr;
	for (INT i = 0; i < KnownLists.Num(); ++i)
		if (KnownLists(i).Actor == Observer)
			Known = &KnownLists(i).Known;
	if (!Known)
		return;
	Known->RemoveItem(ChangedActor);
	TArray<AActor*> Linked;
	World.LinkedActors(ChangedActor, Linked);
	for (INT i = 0; i < Linked.Num(); ++i)
		Known->RemoveItem(Linked(i));
}

INT FChangedActors::ForgetChangedActor(FChangedActorWorld& World, AActor* ChangedActor, AActor* KeptObserver)
{
	// Goes through registered observers only; known lists of other actors keep the entry.
	if (ChangedActor)
		for (INT i = 0; i < Observers.Num(); ++i)
			if (Observers(i).Observer != KeptObserver)
				RemoveKnown(World, Observers(i).Observer, ChangedActor);
	return Observers.Num();
}

void FChangedActors::ShareKnownChangedActors(AActor* A, AActor* B)
{
	if (!A || !B || A == B)
		return;
	TArray<AActor*>& KnownA = KnownFor(A);
	// Copied because KnownFor(B) may grow KnownLists and move A's list; for the same reason A's
	// list is fetched again below. With A knowing x, y and B knowing y, z, both end up knowing x,
	// y and z.
	TArray<AActor*> FromA = KnownA;
	TArray<AActor*>& KnownB = KnownFor(B);
	for (INT i = 0; i < FromA.Num(); ++i)
		KnownB.AddUniqueItem(FromA(i));
	TArray<AActor*> FromB = KnownB;
	TArray<AActor*>& KnownA2 = KnownFor(A);
	for (INT i = 0; i < FromB.Num(); ++i)
		KnownA2.AddUniqueItem(FromB(i));
}

INT FChangedActors::QueueRecoveryReactions(FChangedActorWorld& World, AActor* Pawn)
{
	if (!Pawn || !(World.KindOf(Pawn) & CAK_Pawn) || !World.HasPattern(Pawn))
		return 0;
	const TArray<AActor*>* Known = KnownOf(Pawn);
	if (!Known)
		return 0;
	// Queueing may run script that changes the list; work on a copy.
	const TArray<AActor*> Copy = *Known;
	INT Queued = 0;
	for (INT i = 0; i < Copy.Num(); ++i)
	{
		AActor* X = Copy(i);
		if (!X)
			continue;
		FAIEvent Event;
		Event.Subject = X;
		Event.MarkFlags |= 1u;
		Event.Reserved2 |= 2;
		const char* Label = nullptr;
		if (World.KindOf(X) & CAK_Pawn)
		{
			Event.Code = AIEVENT_Revive;
			Label = "s_Revive";
		}
		else if (const FChangedEntry* Entry = FindChanged(X); Entry && Entry->EventCode == AIEVENT_LightSwitched)
		{
			Event.Code = AIEVENT_LightSwitched;
			Label = "s_LightSwitched";
		}
		// An actor that is neither a pawn nor marked with a switched light has no label and queues
		// nothing.
		if (Label && World.QueueReaction(Pawn, Label, Event))
			++Queued;
	}
	// Ended once, after the whole list is queued; if nothing was queued, the pawn's current
	// behaviour goes on undisturbed.
	if (Queued)
		World.EndBehaviour(Pawn);
	return Queued;
}

void FChangedActors::MarkChanged(AActor* Actor, BYTE EventCode, AActor* Responsible)
{
	if (!Actor)
		return;
	for (INT i = 0; i < Changed.Num(); ++i)
		if (Changed(i).Actor == Actor)
		{
			// A second mark overwrites the entry in place, so an actor has one entry and keeps its
			// position, which NextFromList steps by.
			Changed(i).EventCode = EventCode;
			Changed(i).Responsible = Responsible;
			return;
		}
	FChangedEntry Entry;
	Entry.Actor = Actor;
	Entry.EventCode = EventCode;
	Entry.Responsible = Responsible;
	Changed.AddItem(Entry);
}

void FChangedActors::ClearChanged(AActor* Actor)
{
	for (INT i = Changed.Num() - 1; i >= 0; --i)
		if (Changed(i).Actor == Actor)
			Changed.Remove(i);
}

const FChangedEntry* FChangedActors::FindChanged(const AActor* Actor) const
{
	for (INT i = 0; i < Changed.Num(); ++i)
		if (Changed(i).Actor == Actor)
			return &Changed(i);
	return nullptr;
}

void FChangedActors::WalkReferences(FArchive& Ar)
{
	// The lists inside the records need loops of their own. An actor pointer added to a record
	// needs a line here too.
	appWalkReference(Ar, CurrentActor);
	appWalkReference(Ar, EventScratch.Subject);
	appWalkReference(Ar, EventScratch.Other);
	for (INT i = 0; i < Observers.Num(); ++i)
	{
		appWalkReference(Ar, Observers(i).Observer);
		for (INT k = 0; k < Observers(i).Noticed.Num(); ++k) appWalkReference(Ar, Observers(i).Noticed(k));
	}
	for (INT i = 0; i < Changed.Num(); ++i)
	{
		appWalkReference(Ar, Changed(i).Actor);
		appWalkReference(Ar, Changed(i).Responsible);
	}
	for (INT i = 0; i < KnownLists.Num(); ++i)
	{
		appWalkReference(Ar, KnownLists(i).Actor);
		for (INT k = 0; k < KnownLists(i).Known.Num(); ++k) appWalkReference(Ar, KnownLists(i).Known(k));
	}
}

void FChangedActors::ActorDestroyed(AActor* Actor)
{
	if (!Actor)
		return;
	ClearChanged(Actor);
	// A change outlives the actor that caused it: the entry stays and only loses its Responsible.
	for (INT i = 0; i < Changed.Num(); ++i)
		if (Changed(i).Responsible == Actor)
			Changed(i).Responsible = nullptr;
	RemoveObserver(Actor);
	for (INT i = Observers.Num() - 1; i >= 0; --i)
		Observers(i).Noticed.RemoveItem(Actor);
	for (INT i = KnownLists.Num() - 1; i >= 0; --i)
	{
		if (KnownLists(i).Actor == Actor)
			KnownLists.Remove(i);
		else
			KnownLists(i).Known.RemoveItem(Actor);
	}
	if (CurrentActor == Actor)
	{
		// With no current actor, the next ChooseCurrent starts from the head of its list.
		CurrentActor = nullptr;
		PassFlags &= ~1u;
	}
}

AActor* FChangedActors::NextFromList() const
{
	if (!(WatchKinds & (CAW_ChangedPawns | CAW_Devices)))
		return nullptr;
	INT Start = 0;
	if (CurrentActor)
	{
		// A current actor no longer in the list counts as the end, so null comes back and
		// ChooseCurrent changes mode. With three entries, a current actor at index 1 leads to
		// index 2, and one at index 2 also ends the list.
		Start = Changed.Num();
		for (INT i = 0; i < Changed.Num(); ++i)
			if (Changed(i).Actor == CurrentActor)
				Start = i + 1;
	}
	return Start < Changed.Num() ? Changed(Start).Actor : nullptr;
}

AActor* FChangedActors::NextFromPawns(FChangedActorWorld& World) const
{
	if (!(WatchKinds & (CAW_Objects | CAW_WalkingPawns)))
		return nullptr;
	TArray<AActor*> Pawns;
	World.ControllerPawns(Pawns);
	INT Start = 0;
	if (CurrentActor)
	{
		const INT At = Pawns.FindItemIndex(CurrentActor);
		// A current actor that is no controller's pawn restarts at the head.
		Start = At == INDEX_NONE ? 0 : At + 1;
	}
	for (INT i = Start; i < Pawns.Num(); ++i)
	{
		AActor* P = Pawns(i);
		// Pawns with a changed entry are left to list mode.
		if (P && !FindChanged(P) && !World.IsOutOfAction(P))
			return P;
	}
	return nullptr;
}

void FChangedActors::ChooseCurrent(FChangedActorWorld& World)
{
	const UBOOL bListMode = (ListMode & 1u) != 0;
	// The current actor is kept over several ticks until its examination is finished; in list mode
	// it must also still be marked as changed. FrameCounter is 0 on its first tick and goes up by
	// one on each later one.
	if (CurrentActor && !(PassFlags & 1u) && (!bListMode || FindChanged(CurrentActor)))
	{
		++FrameCounter;
		return;
	}
	PassFlags &= ~1u;
	FrameCounter = 0;
	UndecidedTicks = 0;
	AActor* Next = bListMode ? NextFromList() : NextFromPawns(World);
	if (!Next)
	{
		// Reaching the end of one mode tries the other in the same tick. If both are empty,
		// ListMode is set back to the list, which is tried first next time.
		ListMode ^= 1u;
		// The other mode starts from its own beginning.
		CurrentActor = nullptr;
		Next = (ListMode & 1u) ? NextFromList() : NextFromPawns(World);
		if (!Next)
			ListMode |= 1u;
	}
	CurrentActor = Next;
}

void FChangedActors::SendToCamera(FChangedActorWorld& World, AActor* W, AActor* C, BYTE Code)
{
	// Reset as a whole so that no field of the previous event is carried over.
	EventScratch = FAIEvent();
	EventScratch.Code = Code;
	EventScratch.Subject = C;
	EventScratch.Location = World.LocationOf(C);
	EventScratch.MarkFlags |= 1u;
	World.ReceiveAIEvent(W, EventScratch);
	// Keeps the camera from being told again on later ticks of this examination; FinishExamination
	// empties the list.
	AddKnown(World, W, C);
}

UBOOL FChangedActors::Examine(FChangedActorWorld& World, AActor* C, INT StartFrame)
{
	UBOOL bUndecided = false;
	const DWORD CKind = World.KindOf(C);
	const UBOOL bListMode = (ListMode & 1u) != 0;
	const FChangedEntry* Entry = FindChanged(C);
	// Copied out so that the loop does not depend on the entry pointer while calls into the world
	// run.
	AActor* Responsible = Entry ? Entry->Responsible : nullptr;
	for (INT i = 0; i < Observers.Num(); ++i)
	{
		AActor* W = Observers(i).Observer;
		if (!W)
		{
			// Drops every null record at once; stepping back makes the loop visit the record that
			// moved into this index.
			RemoveObserver(nullptr);
			--i;
			continue;
		}
		const DWORD WKind = World.KindOf(W);
		const UBOOL bWPawn = (WKind & CAK_Pawn) != 0;
		if (bWPawn && World.IsIgnoringChanges(W))
			continue;
		const INT CZone = World.ZoneOf(C);
		const INT WZone = World.ZoneOf(W);
		// Visibility is asked from the observer's zone towards the changed actor's; a shared zone
		// needs no query.
		if (CZone != WZone && !World.ZoneSeesZone(WZone, CZone))
			continue;
		if (bWPawn && World.IsOutOfAction(W))
			continue;
		// A gone pawn loses its record, while one merely out of action, above, is skipped and
		// stays registered.
		if (bWPawn && World.IsGone(W))
		{
			RemoveObserver(W);
			--i;
			continue;
		}
		if (bWPawn && (CKind & CAK_Pawn) && World.KnowsPawn(W, C))
			continue;
		// An observer does not react to itself or to a change it caused.
		if (W == C || W == Responsible)
			continue;
		const DWORD Kinds = Observers(i).Kinds;
		// The mode decides which bit a pawn needs. A type 0 observer, with objects and changed
		// pawns, can notice a pawn in list mode but skips it in pawn mode.
		if (((CKind & CAK_Object) && !(Kinds & CAW_Objects))
			|| (!bListMode && (CKind & CAK_Pawn) && !(Kinds & CAW_WalkingPawns))
			|| (bListMode && (CKind & CAK_Pawn) && !(Kinds & CAW_ChangedPawns))
			|| ((CKind & (CAK_Camera | CAK_Device)) && !(Kinds & CAW_Devices)))
			continue;
		const TArray<AActor*>* Known = KnownOf(W);
		// Noticed covers observers that decided on an earlier tick while others were still
		// undecided.
		if ((Known && Known->ContainsItem(C)) || Observers(i).Noticed.ContainsItem(C))
			continue;
		if (World.IsHandledByReaction(C))
			continue;
		// StartFrame is the same for all observers in this tick, while FrameCounter goes by
		// reference and may be moved by the call.
		const INT Answer = World.CheckNoticedBy(C, W, StartFrame, (Observers(i).Options & 1u) != 0, FrameCounter);
		if (Answer == CAA_Undecided)
		{
			bUndecided = true;
			continue;
		}
		if (Answer == CAA_Noticed)
		{
			// Only cameras are told here; the others are recorded, so that FinishExamination can
			// choose one of them.
			if (WKind & CAK_Camera)
				SendToCamera(World, W, C, AIEVENT_ChangeNoticed);
			else
				Observers(i).Noticed.AddUniqueItem(C);
		}
		else if (Answer == CAA_NotNoticed && (WKind & CAK_Camera))
			SendToCamera(World, W, C, AIEVENT_ChangeNotNoticed);
	}
	return bUndecided;
}

void FChangedActors::FinishExamination(FChangedActorWorld& World, AActor* C)
{
	PassFlags |= 1u;
	for (INT i = 0; i < Observers.Num(); ++i)
	{
		AActor* W = Observers(i).Observer;
		// Emptied so that a camera can be told about the same actor again when its turn comes
		// round.
		if (W && (World.KindOf(W) & CAK_Camera))
			for (INT k = 0; k < KnownLists.Num(); ++k)
				if (KnownLists(k).Actor == W)
					KnownLists(k).Known.Empty();
	}
	AActor* Nearest = nullptr;
	// Also the limit: an observer at NoticeRange or farther gets no event. The strict comparison
	// below lets the earlier observer win a tie.
	FLOAT NearestDistance = NoticeRange;
	const FVector Where = World.LocationOf(C);
	for (INT i = 0; i < Observers.Num(); ++i)
	{
		if (Observers(i).Noticed.FindItemIndex(C) == INDEX_NONE)
			continue;
		// Removed from every observer, not only the chosen one, so the next examination of this
		// actor starts afresh.
		Observers(i).Noticed.RemoveItem(C);
		AActor* W = Observers(i).Observer;
		if (!W)
			continue;
		const FLOAT Distance = (World.LocationOf(W) - Where).Size();
		if (Distance < NearestDistance)
		{
			NearestDistance = Distance;
			Nearest = W;
		}
	}
	if (!Nearest)
		return;
	const FChangedEntry* Entry = FindChanged(C);
	FAIEvent Event;
	// A pawn that was only walking by has no entry and is reported with code 0.
	Event.Code = Entry ? Entry->EventCode : 0;
	Event.Subject = World.EventActorOf(C);
	Event.Location = World.TargetLocationOf(C, Nearest);
	Event.Other = Entry ? Entry->Responsible : nullptr;
	Event.MarkFlags |= 1u;
	World.ReceiveAIEvent(Nearest, Event);
}

void FChangedActors::ProcessChangedActors(FChangedActorWorld& World)
{
	ChooseCurrent(World);
	if (AActor* C = CurrentActor)
	{
		const INT StartFrame = FrameCounter;
		const UBOOL bUndecided = Examine(World, C, StartFrame);
		if (bUndecided)
			++UndecidedTicks;
		// UndecidedTicks counts ticks, not observers. If the limit were 3, a third undecided tick
		// would finish the actor with the answers gathered so far, so one endless "ask again"
		// cannot hold up the rest.
		if (!bUndecided || UndecidedTicks >= MaxUndecidedTicks)
			FinishExamination(World, C);
	}
	ManagerFlags &= ~1u;
}
