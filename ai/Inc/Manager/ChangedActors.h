// FChangedActors: turns changes in the world (a light switched off, a door
// left open, a body on the floor, a pawn walking by) into reactions of the
// observers that notice them. One changed actor is examined per pass against
// every observer, so the cost of a crowded level is spread over frames; each
// observer remembers what it already knows, so a change is reported once, and
// only the nearest NPC that noticed it is told.
#pragma once

#include "ai/Events/AIEvent.h"
#include "core/Base/DynamicArray.h"

class AActor;
class FArchive;

// The actor kinds the manager tells apart.
enum EChangedActorKind : DWORD
{
	CAK_Object = 0x20,   // a movable object (a crate, a body)
	CAK_Pawn = 0x40,
	CAK_Device = 0x80,   // a light, a door
	CAK_Camera = 0x8000, // an observer that is told "noticed" and "not noticed"
};

// Observer kind bits, from the observer's type.
enum EChangedActorWatch : DWORD
{
	CAW_Objects = 0x1,
	CAW_WalkingPawns = 0x2,
	CAW_ChangedPawns = 0x4,
	CAW_Devices = 0x8,
};

enum EChangedActorAnswer : INT
{
	CAA_Noticed = 0,
	CAA_NotNoticed = 1,
	CAA_Undecided = 2,
};

// Event codes the manager itself raises.
constexpr BYTE AIEVENT_ChangeNoticed = 4;
constexpr BYTE AIEVENT_ChangeNotNoticed = 5;
constexpr BYTE AIEVENT_LightSwitched = 81;
constexpr BYTE AIEVENT_Revive = 113;

// What the manager asks of the world about the actors it handles.
class FChangedActorWorld
{
public:
	virtual ~FChangedActorWorld() = default;
	// CAK_* bits of the actor.
	virtual DWORD KindOf(AActor* Actor) = 0;
	virtual INT ZoneOf(AActor* Actor) = 0;
	virtual UBOOL ZoneSeesZone(INT From, INT To) = 0;
	// A pawn that takes no part for now (scripted, hidden away).
	virtual UBOOL IsIgnoringChanges(AActor* Pawn) { (void)Pawn; return false; }
	virtual UBOOL IsOutOfAction(AActor* Pawn) { (void)Pawn; return false; }
	// A pawn at or below zero health, or one without a controller.
	virtual UBOOL IsGone(AActor* Pawn) = 0;
	// Whether the observing pawn's controller already tracks the pawn.
	virtual UBOOL KnowsPawn(AActor* Observer, AActor* Pawn) { (void)Observer; (void)Pawn; return false; }
	// Whether a running door or ladder reaction already handles the actor.
	virtual UBOOL IsHandledByReaction(AActor* Changed) { (void)Changed; return false; }
	// The changed actor's own answer about an observer; it may move Counter.
	virtual INT CheckNoticedBy(AActor* Changed, AActor* Observer, INT Frame, UBOOL bOption, INT& Counter) = 0;
	virtual void ReceiveAIEvent(AActor* Observer, const FAIEvent& Event) = 0;
	// The pawns of the level's controllers, in controller order.
	virtual void ControllerPawns(TArray<AActor*>& Out) = 0;
	// Actors that count as known together with this one.
	virtual void LinkedActors(AActor* Actor, TArray<AActor*>& Out) { (void)Actor; Out.Empty(); }
	virtual AActor* EventActorOf(AActor* Changed) { return Changed; }
	virtual FVector TargetLocationOf(AActor* Changed, AActor* Observer);
	virtual FVector LocationOf(AActor* Actor);
	// Queues a reaction on the pattern of the pawn's controller; false without one.
	virtual UBOOL HasPattern(AActor* Pawn) { (void)Pawn; return false; }
	virtual UBOOL QueueReaction(AActor* Pawn, const char* Label, const FAIEvent& Event) { (void)Pawn; (void)Label; (void)Event; return false; }
	// Ends the pawn's running behaviour so that its queued reactions run.
	virtual void EndBehaviour(AActor* Pawn) { (void)Pawn; }
};

// The manager's reach into the observers that are objects of the level, not
// pawns (cameras, sensors): their classes live with the gameplay objects
// above the AI. Such an observer is told "noticed" and "not noticed" itself.
struct FChangedObjectObserverLink
{
	// Whether the actor is one of the level's gameplay objects.
	UBOOL (*IsObjectObserver)(AActor* Actor) = nullptr;
	// Hands the manager's event to the object.
	void (*ReceiveAIEvent)(AActor* Observer, const FAIEvent& Event) = nullptr;
};

// Installed once by the gameplay objects; a second install replaces the first.
// Without one every observer that is no pawn is passed over like a plain actor.
void appInstallChangedObjectObserverLink(const FChangedObjectObserverLink* Link);
const FChangedObjectObserverLink* appChangedObjectObserverLink();

struct FChangedObserver
{
	AActor* Observer = nullptr;
	DWORD Kinds = 0;
	DWORD Options = 0;
	TArray<AActor*> Noticed;
};

// An actor of the level's changed-actor list.
struct FChangedEntry
{
	AActor* Actor = nullptr;
	BYTE EventCode = 0;
	AActor* Responsible = nullptr;
};

class FChangedActors
{
public:
	// An observer that answers "undecided" for ever would pin one changed
	// actor and starve every later change; after this many ticks the
	// examination ends as if the undecided observers had not noticed.
	static constexpr INT MaxUndecidedTicks = 600;
	static constexpr FLOAT NoticeRange = 1000000.f;

	INT FrameCounter = 0;
	DWORD ManagerFlags = 0;
	FAIEvent EventScratch;
	TArray<FChangedObserver> Observers;
	DWORD WatchKinds = 0;
	DWORD PassFlags = 0;
	AActor* CurrentActor = nullptr;
	DWORD ListMode = 0;

	static DWORD KindsForType(INT Type);

	void AddObserver(AActor* Observer, INT Type, UBOOL bOption);
	INT RemoveObserver(AActor* Observer);
	void ProcessChangedActors(FChangedActorWorld& World);

	void AddKnown(FChangedActorWorld& World, AActor* Observer, AActor* Changed);
	void RemoveKnown(FChangedActorWorld& World, AActor* Observer, AActor* Changed);
	INT ForgetChangedActor(FChangedActorWorld& World, AActor* Changed, AActor* KeptObserver);
	void ShareKnownChangedActors(AActor* A, AActor* B);
	// A pawn coming back to its senses reacts to what it knew had changed:
	// a pawn to revive, a light to switch on again. Returns how many it queued.
	INT QueueRecoveryReactions(FChangedActorWorld& World, AActor* Pawn);

	// The level's changed-actor list: an actor joins when it changes (with the
	// event it raises and who changed it) and leaves when it is back as it was.
	void MarkChanged(AActor* Actor, BYTE EventCode, AActor* Responsible);
	void ClearChanged(AActor* Actor);
	const FChangedEntry* FindChanged(const AActor* Actor) const;
	const TArray<FChangedEntry>& ChangedList() const { return Changed; }

	const TArray<AActor*>* KnownOf(const AActor* Actor) const;
	// Hands every held actor to the archive, so the level's cleanup clears them.
	void WalkReferences(FArchive& Ar);
	// Forgets every record of an actor that is being destroyed.
	void ActorDestroyed(AActor* Actor);

private:
	struct FKnownList
	{
		AActor* Actor = nullptr;
		TArray<AActor*> Known;
	};
	TArray<FChangedEntry> Changed;
	TArray<FKnownList> KnownLists;
	INT UndecidedTicks = 0;

	TArray<AActor*>& KnownFor(AActor* Actor);
	void RebuildWatchKinds();
	void ChooseCurrent(FChangedActorWorld& World);
	AActor* NextFromList() const;
	AActor* NextFromPawns(FChangedActorWorld& World) const;
	UBOOL Examine(FChangedActorWorld& World, AActor* C, INT StartFrame);
	void FinishExamination(FChangedActorWorld& World, AActor* C);
	void SendToCamera(FChangedActorWorld& World, AActor* W, AActor* C, BYTE Code);
};
