// AEPattern: the actor that carries an NPC's behaviour. It is owned by the
// NPC's controller (or lists the members of a group), receives the AI events
// the AI manager delivers, keeps the alert level and the state of the latent
// action its behaviour waits on, and offers the hooks the civilian and soldier
// patterns override.
#pragma once

#include "ai/Events/AIEventPattern.h"
#include "patterns/Base/PatternBehaviour.h"
#include "core/Base/Strings.h"
#include "engine/Level/Actor.h"

class AController;
class AEAIController;
class AEAIManager;
class APawn;
class UEGoal;
class USound;
struct FNpcReactionEntry;

// Bits of AEPattern::PatternFlags.
enum EPatternFlags : DWORD
{
	PTF_TeamAlert = 0x1,
	PTF_TeamCover = 0x2,
	PTF_TimedBehaviour = 0x8,
	PTF_Combat = 0x10,
	// The NPC's start reactions have been played; they play once.
	PTF_ReactionsStarted = 0x20,
	// Shut down for good: its NPC has let go of its tools and its sounds.
	PTF_ShutDown = 0x40,
	PTF_EngagedInCover = 0x100,
	// Held only while a behaviour runs: stopping it clears the bit.
	PTF_StopClears = 0x200,
	PTF_LeadsJoint = 0x400,
	// Takes part in the group's squad work.
	PTF_GroupWork = 0x800,
};

// Bits of AEPattern::LatentFlags.
enum EPatternLatentBits : DWORD
{
	PLT_Success = 0x1,
	PLT_StoppedByMember = 0x2,
	PLT_IgnoreStimuli = PLF_IgnoreStimuli,
	// Hidden from the level's pattern events.
	PLT_Hidden = 0x20,
	PLT_Running = PLF_LatentBusy,
	PLT_Busy = PLF_Busy,
};

// Bits of AEPattern::ConversationFlags.
enum EPatternConversationFlags : DWORD
{
	// Dropping the deferred labels tells the script "Close".
	PCF_CloseOnDrop = 0x1,
	// The conversation may go on: its turn came, or its line was stopped.
	PCF_MayGoOn = 0x2,
	// The player's comm start sound comes before the next line.
	PCF_CommStartPending = 0x4,
	PCF_NotSuspendable = 0x8,
	PCF_NoCommStart = 0x10,
	// Suspended: only the resume line may be said.
	PCF_Suspended = 0x20,
	PCF_WaitingToResume = 0x40,
};

// What one spoken line of a scene carries.
struct FPatternLine
{
	FString Text;
	USound* Sound = nullptr;
	INT Speaker = 0;
	BYTE Kind = 0;
	FLOAT Weight = 0.f;
	UBOOL bIgnoreAlert = 0;
};

// What a scene starts a conversation with, in the script's order.
struct FConversationStart
{
	BYTE Mode = 0;
	INT Priority = 0;
	FPatternLine Resume;
	UBOOL bLaserMic = 0;
	INT ScriptValues[3] = {};
	// Character indices; 0 names none.
	INT Participants[5] = {};
	UBOOL bNotSuspendable = 0;
	UBOOL bNoCommStart = 0;
};

// Bits of AEPattern::GroupFlags.
enum EPatternGroupFlags : DWORD
{
	PGF_Active = 0x1,
};

// Bits of AEPattern::AlertFlags.
enum EPatternAlertFlags : DWORD
{
	PAF_Disturbed = 0x1,
};

// The alert level from which a pattern counts as alerted.
constexpr BYTE PatternAlertedLevel = 4;
constexpr BYTE PatternMaxAlertLevel = 5;
constexpr INT PatternMemberSlots = 10;
// A pawn flag (of its second flag word) of a pawn played by a scene: its alert is neither changed nor shared.
constexpr DWORD PatternSceneDrivenPawnBit = 0x20000;

class AEPattern : public AActor, public FAIEventPattern
{
	DECLARE_CLASS(AEPattern, AActor, 0, Tessera)

public:
	AEAIController* Controller = nullptr;
	// Slots 1..9 hold a group's member controllers.
	AEAIController* Members[PatternMemberSlots] = {};
	BYTE AlertLevel = 0;
	DWORD AlertFlags = 0;
	FLOAT LastEventTime = 0.f;
	DWORD PatternFlags = 0;
	DWORD LatentFlags = 0;
	// Set by the behaviour's script; bit 1 holds its chain of goals together while a latent action runs.
	DWORD BehaviourFlags = 0;
	APawn* Partner = nullptr;
	APawn* Leader = nullptr;
	// Set by script: the pawns the NPC talks with.
	APawn* LinkedPawnA = nullptr;
	APawn* LinkedPawnB = nullptr;
	APawn* GetLinkedPawn(INT Which) const override { return Which == 0 ? LinkedPawnA : Which == 1 ? LinkedPawnB : nullptr; }
	INT RegionIndex = -1;
	// The mesh triangle of the point script tracks; -1 none.
	INT PointTriangle = -1;
	FName TimedStateName;
	FLOAT TimedBehaviorEnd = 0.f;
	DWORD BehaviourEndFlags = 0;
	FName EventStateName;
	FAIEvent CurrentEvent;
	// The poll that runs once a frame in place of the behaviour while a latent action waits (0: none).
	INT LatentAction = 0;
	// The clock a pattern reads when it plays outside a level (tools and tests); a level's time wins.
	DOUBLE TimeOutsideLevel = 0.0;
	// A group pattern's pawns, in the group's order, and its flag word (bit 0: the group is active).
	TArray<APawn*> GroupPawns;
	DWORD GroupFlags = 0;
	// The mesh region the behaviour watches; -1 none.
	INT FocusRegion = -1;
	// Which side the NPC peeks out of cover to: 0 or 1, another value over the top.
	INT PeekSide = 0;
	// An object the behaviour is tied to; its first flag byte, read signed, says whether it asks for the second transition animation.
	UObject* LinkedObject = nullptr;
	// When the last cover search was given up (level time; 0 never), and the target it searched against.
	FLOAT CoverSearchTime = 0.f;
	FVector CoverSearchTarget{0.f, 0.f, 0.f};
	// Set by the behaviour's script: a point it holds for itself; zero none.
	FVector ReservedPoint{0.f, 0.f, 0.f};

	// --- The behaviour queue and the branch in progress -----------------------------------
	// Character 0 of the script's indices: the player's controller; 1-9 are Members.
	AController* PlayerCharacter = nullptr;
	FName DefaultStateName;
	FName DefaultLabelName;
	// The state whose requests jump the queue.
	FName PriorityState;
	// States only a leader plays: a follower taking over a leader's queue leaves them out.
	FName LeaderOnlyStateA;
	FName LeaderOnlyStateB;
	// The states whose requests the queue orders by rules of their own: the nearest subject first,
	// group requests merged per mesh area, interrupts with the behaviour they resume, and the
	// behaviours of a pair (the follower's, and the one a follower takes over its leader's with).
	FName NearestFirstState;
	FName GroupState;
	FName InterruptState;
	FName ResumeState;
	FName FollowState;
	FName HandoverState;
	// The pair this pattern is part of: Partner is the pawn that follows it, Leader the pawn it
	// follows; the former ones are those of a hand-over. LinkFlags bit 0: linked by script.
	// When and where this pattern's leader last stopped its behaviour (a follower's to read).
	FLOAT LeaderStopTime = 0.f;
	FVector LeaderStopLocation{0.f, 0.f, 0.f};
	APawn* FormerFollowerPawn = nullptr;
	APawn* FormerLeaderPawn = nullptr;
	DWORD LinkFlags = 0;
	// Set by the behaviour's script: a member waiting in the group state pairs only with
	// a pattern of the same key.
	INT PairKey = 0;
	// The record a partner is sent, and the template it is made from.
	FAIEvent OutgoingEvent;
	FAIEvent PartnerTemplate;
	// Bit 0x2: the front behaviour was taken up again; bit 0x4: a follower waits for its leader.
	DWORD SwitchFlags = 0;
	// EPatternConversationFlags.
	DWORD ConversationFlags = 0;
	// The conversation the pattern holds in the audio's queue: 0 none, 1-4 its kind; whoever ends it sets 0.
	BYTE ConversationMode = 0;
	// The NPC pawns taking part in the running conversation; one of them lost stops the scene.
	TArray<APawn*> ConversationPawns;
	// The line said when a suspended conversation resumes; while suspended only its sound may be said.
	FString ResumeLineText;
	USound* ResumeLineSound = nullptr;
	INT ResumeLineSpeaker = 0;
	BYTE ResumeLineKind = 0;
	INT ConversationPriority = 0;
	// Bit 0: the conversation is a laser-microphone session.
	DWORD LaserMicFlags = 0;
	// The start's 8th, 9th and 10th values, kept for the script.
	INT ConversationScriptValues[3] = {};
	// The line's share of the laser-microphone recording, and what has been recorded so far (script resets it).
	FLOAT LineWeight = 0.f;
	FLOAT LaserMicProgress = 0.f;
	// Labels a jump asked for while a conversation ran, replayed or dropped by the script afterwards.
	TArray<FName> DeferredLabels;
	// Bit 0: the pattern keeps running when every character's pawn is culled.
	BYTE IgnoreCulling = 0;
	// Milliseconds the last tick's script part took; the time dump of its NPCs shows it.
	FLOAT TickMilliseconds = 0.f;
	FLOAT GetTickMilliseconds() const override { return TickMilliseconds; }
	void SwapMembers(AEAIController* A, AEAIController* B) override
	{
		for (AEAIController*& M : Members)
			M = M == A ? B : M == B ? A : M;
	}
	TArray<FPatternBehaviour> EventQueue;
	FPatternBehaviour CurrentBehaviour;
	FPatternBehaviour PreviousBehaviour;
	// Serial of the behaviour in progress; -1 none.
	INT CurrentSerial = -1;
	// The counter the queued requests take their serials from while no AI manager holds one.
	INT BehaviourSerials = 0;
	// The state and label the pattern last went to: a pattern without state code of its own plays this branch.
	FName BranchState;
	FName BranchLabel;
	FName PendingStateName;
	FName PendingLabelName;
	// The awaited goal of a goal wait: the character, the label it jumps to and what it waits for.
	INT CurrentIndex = 0;
	FName GoalWaitLabel;
	BYTE GoalWaitType = 0;
	FName GoalWaitID;
	UObject* GoalWaitObject = nullptr;
	// The bark kind a bark wait waits for.
	BYTE BarkKind = 0;
	// The actors a scene plays sounds on, and the sound of the line or sound object waited for.
	enum { SoundObjectCount = 8 };
	AActor* SoundObjects[SoundObjectCount] = {};
	USound* CurrentLineSound = nullptr;
	// Bit 0x2: goal clearing and goal waits ignore a character's alerted patterns.
	BYTE ControlFlags = 0;
	// The ID the reactions' goals carry, and the level time of the last reaction goal
	// (negative: never reacted, and every reaction delay of the base is 0).
	FName ReactionGoalID;
	FLOAT LastReactionTime = -1.f;
	// How deep jumps that run state code at once are nested right now, and switches of a pair's behaviours.
	INT ImmediateRuns = 0;
	INT SwitchDepth = 0;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	// Whether the controller's pawn sleeps unseen right now; natives that act on such a character do nothing.
	static UBOOL IsCharacterCulled(const AController* C);
	// Of the members with a pawn, how many there are and how many are culled (bodies marked to count as present aside).
	void CountCulledCharacters(INT& OutWithPawn, INT& OutCulled) const;
	// The conversation is over: the audio gives its turn to the next one in the queue.
	void EndConversation();
	// The owner is in a transition, a jump or groggy: the script part of the tick waits.
	UBOOL IsScriptBlocked() const;
	FLOAT GetTime() const;
	// The log names the NPC's changes of state, with the level's time, as it does the player's.
	void LogStateChange(const TCHAR* State) const;
	AEAIManager* GetAIManager() const;
	APawn* GetPawn() const;
	// The other pawn's controller's pattern, when it has one of this kind.
	static AEPattern* PatternOf(APawn* Other);
	static UBOOL IsSceneDriven(const APawn* Pawn);

	// --- Hooks, in the order the behaviours know them ------------------------------
	UBOOL IsAlerted() const override { return 0; }
	virtual void AbortTimedBehavior() {}
	virtual UBOOL IsReadyToPeek() const { return 0; }
	// Ends the running latent action and what the behaviour holds, and keeps the event it was handling.
	virtual void StopBehavior();
	void Interrupt() override;
	virtual INT GetOpenDoorType() { return 0; }
	virtual void OnPeekFire(FVector& Out1, FVector& Out2) { (void)Out1; (void)Out2; }
	UBOOL IsEngaged() const override { return 0; }
	virtual void ResetCoverSearch() {}
	// The pattern just became alerted; Event is the record that did it, or none.
	virtual void OnAlerted(const FAIEvent* Event) { (void)Event; }
	virtual void ResetMoveParameters() {}

	// Ends the current behaviour: queued ones run, else the default state.
	void EndBehavior(UBOOL bFlag);
	// Raises "StopPattern" on this (group) pattern.
	void eventStopPattern();
	// Stops every group pattern of the level that counts C as a member (their
	// goals for their members go, "IDTransition" goals stay), each once;
	// answers how many were stopped.
	INT StopPatternsWith(AEAIController* C);
	// On the controller in member slot Index, removes the goals owned by Owner ("IDTransition" goals stay).
	void RemoveMemberGoals(INT Index, FName Owner);

	// --- What the AI manager's delivery asks ---------------------------------------------
	void EventCallBack(const FAIEvent& Event, AEAIController* Receiver) override;
	DWORD GetLatentFlags() const override { return LatentFlags; }
	DWORD GetPatternFlags() const override { return PatternFlags; }
	INT GetAlertLevel() const override { return AlertLevel; }
	DWORD GetBehaviourFlags() const override { return BehaviourFlags; }
	FVector GetReservedPoint() const override { return ReservedPoint; }
	UBOOL HasMember(const AEAIController* C) const override;
	const TArray<APawn*>* GetGroupPawns() const override { return &GroupPawns; }
	UBOOL IsActiveGroup() const override { return (GroupFlags & PGF_Active) != 0; }
	void ChangePatternFlags(DWORD Set, DWORD Clear) override { PatternFlags = (PatternFlags & ~Clear) | Set; }
	// A pattern without state code of its own is in the state of the branch it plays.
	UBOOL IsInPatternState(FName State) const override;
	FLOAT GetCoverSearchTime() const override { return CoverSearchTime; }
	// Alerted at least to PatternAlertedLevel, unless a scene plays the pawn; script hears "OnAlertRaised".
	void RaiseAlertLevel() override;
	// Hands the owner's body its kept reaction again and sends the pattern event it keeps.
	void ReplayPawnTriggers() override;
	// Script hears "OnAlertRaised" with the reason (0 from the alert and its native).
	void OnAlertRaised(INT Reason);
	// Script hears the body's two values ("OnPawnNotify").
	void OnPawnNotify(INT A, INT B) override;
	// The pawn joins this group pattern (its group and the group's list of pawns).
	void AddGroupPawn(APawn* Pawn);
	// The pawn joins Group (a group pattern; anything else is no group) as a member of Team.
	void JoinGroup(UObject* Group, BYTE Team);
	// Once tied to its controller: the pawn joins the group its set-up names, which then is in
	// play and listed with the AI manager, and this pattern takes part in the group's work.
	void JoinStartGroup();
	// The behaviour starts over as the pawn's set-up says: its restart goal, its group and
	// its restart reactions; nothing for a pawn that is dying or going.
	void RestartAtBegin();
	// Once per pattern: the pawn lets go of its props, joins its group and plays its start reactions.
	void StartReactions();
	// The group's members of the same team idling in "s_Default" restart.
	void WakeGroupPatterns();
	// Starts the behaviour at State and Label with a fresh queue and Event's queue marks cleared.
	void StartBehavior(FName State, FName Label, FAIEvent Event);
	// Each entry that starts plays the event behaviour from "Begin" about its actor.
	void StartReactionEntries(const TArray<FNpcReactionEntry>& Entries);

	void Serialize(FArchive& Ar) override;
	void Destroy() override;

	// --- Characters, jumps and the behaviour queue -----------------------------------------
	// The controller of script index Index (0 the player's, 1-9 the members); none outside 0-9.
	AController* GetCharacter(INT Index) const;
	AEAIController* GetNpcCharacter(INT Index) const;
	APawn* GetCharacterPawn(INT Index) const;
	// Runs the state code at once; nested too deep, the code waits for the next run.
	void RunStateCodeNow();
	// Goes to the label; with bNow the code there runs at once. 1 when the label was taken.
	UBOOL JumpToLabel(FName Label, UBOOL bNow, UBOOL bSoft = 0);
	// A jump asked for while the pattern is busy is kept when bDeferWhenBusy is set.
	void GotoStateAndLabel(FName State, FName Label, UBOOL bDeferWhenBusy);
	// Files a behaviour request; 0 without a controller.
	INT QueueBehaviour(FName State, FName Label, const FAIEvent& Event, INT Parameter, UBOOL bAfterCurrent);
	// Finishes the behaviour in progress and takes up the front request (or the default branch).
	void NextBehaviour(UBOOL bKeepCurrent);
	void PushEventFront(FName State, FName Label, const FAIEvent& Event, INT Parameter);
	void PopEventFront();
	// With bDropStaleFront a front request waiting on a subject the level no longer lists goes too.
	void PurgeEvents(UBOOL bRemoveHandled, UBOOL bDropStaleFront = 0);
	// The behaviour in progress resumes later where it stands; the new one runs now.
	void ContinueBehaviour(FName State, FName Label, const FAIEvent& Event, INT Parameter);
	// The queued request of that serial takes the record, keeping its own place in the queue; 0 when none has it.
	UBOOL ReplaceQueuedEvent(INT Serial, const FAIEvent& Event);
	// Whether b repeats what a already asked for.
	static UBOOL IsSameEvent(const FAIEvent& A, const FAIEvent& B);
	UBOOL IsSubjectQueued(const AActor* Subject) const;
	// The subject (and the actors it brings) goes to the listed actors of the owner NPC and the
	// NPCs that stand where it can see, once each; with bResetPriority it leaves the level's queue order.
	void MarkSubjectHandled(AActor* Subject, DWORD Flags, UBOOL bResetPriority);
	// Links character Index's pattern to PartnerIndex's as its follower, or undoes the link.
	void LinkPartners(UBOOL bLink, INT Index, INT PartnerIndex);
	// The mesh area under Where for the owner NPC; -1 when it has no mesh or none lies there.
	INT AreaAt(const FVector& Where) const;
	// The pair this pattern makes with another NPC's, as the AI manager's partner search sees it.
	UBOOL GetJointView(FJointView& Out) override;
	// The pair test of a swap of places: no pattern of the base lets a holding NPC hurry.
	INT ReservedQuery() const override { return 0; }
	UBOOL QueueBehaviourAfterCurrent(FName State, FName Label, const FAIEvent& Event) override
	{
		return QueueBehaviour(State, Label, Event, -1, 1) != 0;
	}
	void EndCurrentBehaviour() override { EndBehavior(0); }
	UBOOL IsPassageHandling(const AActor* Subject) const override;
	// Takes over the queue of another NPC's pattern, the one it is running first; with
	// bAsCurrent the first record taken becomes this pattern's current one.
	void CopyEventsFromPawn(APawn* Pawn, UBOOL bAsCurrent);
	INT GetFrontSerial() const { return EventQueue.Num() ? EventQueue(0).Serial : -1; }
	// Kills the living pawn tagged Tag, unless the pawn tagged GuardTag is dead already.
	void KillActorByTag(FName Tag, FName GuardTag);
	// The scene's mission ends: "EndMissionCoop" on a co-op level's first player, else
	// "EndMission" on the scene's player; nothing without a player in the player's slot.
	void EndMission(INT A, INT B);
	// Rolls the player's camera when the player's slot holds a player.
	void ShakePlayerCamera(INT Amplitude, INT Speed, INT Decay);
	// Hands the record to an NPC pawn's controller as its AI manager delivers events; other pawns do not hear it.
	static void SendEventToPawn(APawn* Pawn, const FAIEvent& Event);
	// Character Index hears Code about the actor tagged Tag, through its own event record; an
	// enemy sighting names the enemy it keeps.
	void SendCharacterEvent(INT Index, BYTE Code, FName Tag);
	// An interaction hands the pattern its NPC and its player; either may be left out.
	void SetCharacters(AController* Member, AController* Player);
	// The default behaviour from its default label, run at once.
	void RestartDefault();
	// The sound side started the conversation that was asked for.
	void NotifyConversationStarted();

	// --- Conversations -------------------------------------------------------------
	void StartConversation(const FConversationStart& Start);
	// Asks the audio for the turn; a refused request waits until its turn comes.
	void BeginConversation(BYTE Mode, INT Priority);
	// Silences the characters and waits to resume; false when it cannot be suspended now.
	UBOOL SuspendConversation();
	void StopCurrentLine();
	void SayLine(const FPatternLine& Line);
	void PlayLineSound(APawn* Speaker, USound* Sound, INT PlayMode);
	// True when a conversation pawn was lost: the others hear of it and the scene stops.
	UBOOL CheckConversationPawns();
	// One frame of the waits for the turn, for a line and for the turn to resume; 1 when the wait ended.
	UBOOL PollStartConversation();
	UBOOL PollSayLine(FLOAT DeltaSeconds);
	void PollNextLine();
	// Replays the first deferred label once no conversation runs, else drops them all;
	// false when the state code must stop.
	UBOOL PopDeferredLabel();
	// While a conversation runs the label is kept for later (once); otherwise the jump runs now.
	void GotoLabelOrDefer(FName Label);
	// Sends Label to the level's pattern named Key; a player given takes part as its player.
	void SendPatternEvent(FName Key, FName Label, AController* Player);
	// Once: the owner's pawn drops its tools, briefcase too, and falls silent.
	void ShutDown();
	// Whether the owner NPC could stand at Point: its mesh has a usable triangle there.
	UBOOL IsPointOnOwnerMesh(const FVector& Point) const;
	// A point of the owner NPC's mesh at A, or within reach of A; Out is left alone when there is none.
	UBOOL FindNavPointNear(const AActor* A, FVector& Out) const;
	// The first NPC of the level's occupied AI zones, in their order, that is awake, free and whose pattern reaches A.
	APawn* FindPatternPawnNear(const AActor* A) const;
	// Character Index stands at the actor tagged Tag, turned its way, its own pattern started over;
	// bSetCull marks it to sleep unseen (bCullBit: counted as present all the same).
	void PlaceCharacter(INT Index, FName Tag, UBOOL bSetCull, UBOOL bCullBit, FName LookTag);
	// Character Index walks the mesh mask named Mask of the actor tagged Tag from now on.
	void SetCharacterNavMask(INT Index, FName Tag, FName Mask, FName EventTag);
	// The level's alarm at its top through the zone tagged Tag, or the level's first zone; 1 when raised.
	UBOOL RaiseZoneAlarm(FName Tag);
	// Seats the actor tagged Tag at a bone of character Index, or takes it off again.
	void AttachToCharacter(INT Index, FName Tag, FName Bone, UBOOL bDetach);
	// Character Index knows of the pawn tagged Tag and takes it as its target; 1 when it was new to it.
	UBOOL MakeCharacterAware(INT Index, FName Tag);
	// Ends the latent step of the state code and the busy bit.
	virtual void EndBehaviourStep();
	// Whether the goal list of character Index holds a goal with that ID.
	UBOOL HasCharacterGoal(INT Index, FName ID) const;
	// The NPC character's goal report back to "none".
	void ResetGoalReport(INT Index);
	// Removes the goals of character Index, as the goal list's removal decides.
	void ClearCharacterGoals(INT Index, UBOOL bKeepCurrent, FName GoalID, UBOOL bByPriority, INT PriorityLimit);
	// A goal of the pattern's making for C; none without C, its list or its manager.
	UEGoal* MakeGoalFor(AEAIController* C, BYTE Type, FName ID, BYTE Priority) const;
	// The script sleeps a tenth of a second and goes on without what it asked for.
	void SleepBriefly();
	// What a scene asks of one character's goal; the tags name the actors to face and to reach.
	struct FCharacterGoalRequest
	{
		INT Index = 0;
		BYTE Type = 0;
		FName ID;
		BYTE Priority = 0;
		FVector Where{0.f, 0.f, 0.f};
		FName FocusTag;
		FName TargetTag;
		FName Tag;
		FName Anim;
		UBOOL bFlag1 = 0;
		FLOAT Setting1 = 0.f;
		BYTE Move = 0;
		FVector Third{0.f, 0.f, 0.f};
		BYTE Wait = 0;
	};
	// The goal for character R.Index with what both forms fill; none (a culled character, or
	// with bFull an alerted one) or a brief sleep (nobody to take it) when it cannot be made.
	UEGoal* BeginCharacterGoal(const FCharacterGoalRequest& R, UBOOL bFull);
	// An owner goal of the pattern's making (priority order); none without a controller, its list or a manager.
	UEGoal* MakeOwnerGoal(BYTE Type, FName ID, BYTE Priority);
	// Arms a goal wait on character Index; a character who cannot report sleeps the script briefly instead.
	void BeginGoalWait(BYTE Type, INT Index, FName Label, FName ID, UBOOL bArm, UObject* Object);
	// One frame of an armed goal wait; 1 when the wait ended.
	UBOOL PollGoalWait();
	// The script waits until the owner's bark of this kind is neither queued nor playing.
	void BeginBarkWait(BYTE Kind);
	// True once the wait ended (also at once without an owner controller).
	UBOOL PollBarkWait();
	// Asks the level's bark manager for a bark of the owner's pawn.
	void RequestOwnerBark(BYTE Code, BYTE Mode);
	// Plays a sound on sound object Index (0-7) and waits for it; nothing for an index
	// outside 0-7, no object, or a broken or malfunctioning gameplay object.
	void PlaySoundOnObject(INT Index, USound* Sound, BYTE A, INT B, BYTE C, INT D, INT E);
	void BeginSoundObjectWait(INT Index, USound* Sound);
	// True once the sound object no longer plays the sound; never by itself
	// without an audio subsystem or with an index outside 0-7.
	UBOOL PollSoundObjectWait();
	// The owner NPC's short reaction towards an event: an animation goal for the
	// codes that name one, else a wait facing the event's side.
	void ReactToEvent(const FAIEvent& Event);
	static UBOOL IsReactionEvent(const FAIEvent& Event);
	// Where the owner NPC stands once Anim has carried it by its root: on its mesh, at its
	// own height and with room to get there; false when it would not end somewhere it can stand.
	UBOOL FindReactionSpot(FName Anim, FVector& Out) const;

protected:
	// How the queue files one request, by its kind.
	void InsertEvent(FPatternBehaviour& Request, UBOOL bAfterCurrent);
	void MergeGroupEvent(FPatternBehaviour& Request, UBOOL bAfterCurrent);
	void InsertNearestFirst(FPatternBehaviour& Request, UBOOL bAfterCurrent);
	void InsertInterrupt(FPatternBehaviour& Request, UBOOL bAfterCurrent);
	// The queue's serial counter: the AI manager's, shared by the level's patterns.
	INT& SerialCounter();
	// Pairs the owner for the behaviour in progress: 0 none, 1 it leads, 2 it follows.
	INT FindPartner();
	void SendToPartner(APawn* Partner, const FAIEvent& Record);
	UBOOL IsQueueState(FName State, FName Which) const { return Which != NAME_None && State == Which; }

	// The pattern's own part of the frame, after the script's tick events and before the behaviour.
	virtual void TickPattern(FLOAT DeltaSeconds) { (void)DeltaSeconds; }
	// The behaviour's answer to one delivered event (what the pattern's script does with it).
	virtual void HandleEvent(FAIEvent& Event) { (void)Event; }
	// One frame of the running latent action: the poll for LatentAction.
	virtual void PollLatent(INT Action) { (void)Action; }
	// One frame of the behaviour while no latent action waits.
	virtual void TickBehaviour(FLOAT DeltaSeconds) { (void)DeltaSeconds; }
	// Starts a latent action: the poll Action runs from the next frame on.
	void BeginLatent(INT Action, UBOOL bPresetSuccess = 0);
	// A poll ends its action with an outcome.
	void EndLatent(UBOOL bSuccess);
};
