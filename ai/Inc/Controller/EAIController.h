// AEAIController: the mind of every non-player character. It drives its
// AEAIPawn, keeps the goal list that says what the NPC does, takes its
// perception turn from the AI manager, knows its neighbours and tells the
// manager what happened through AI event records.
#pragma once

#include "ai/Events/AIEvent.h"
#include "ai/Goals/GoalList.h"
#include "ai/Goals/GoalRegistry.h"
#include "ai/Controller/NpcPreparedShot.h"
#include "ai/Skills/InterestPoint.h"
#include "ai/Skills/DoorUse.h"
#include "ai/Skills/SeatUse.h"
#include "engine/Level/Controller.h"
#include "game/Pawns/ETransitionController.h"
#include "game/Pawns/NpcControllerLink.h"

class AEAIManager;
class AEAIPawn;
class FAIEventPattern;
class FEAIControllerHost;
class FNpcKnowledge;
class UENavMesh;
class UESearchManager;
struct FAIEventNote;
struct FNpcGoalRecord;

// Bits of AEAIController::AIControllerFlags.
enum EAIControllerFlags : DWORD
{
	ACF_AnimGoalHolds = 0x1,
	// The pawn is held by a player: goals are neither given nor run.
	ACF_Grabbed = 0x2,
	ACF_ReapplyStance = 0x10,
};

// Bits of AEAIController::StatusFlags.
enum EAIControllerStatus : DWORD
{
	// The mesh the NPC plans on changed: its plan is to be made again.
	ACS_Replan = 0x1,
};

// Bits of AEAIController::ActivityFlags.
// Bits of AEAIController::AimFlags.
enum EAIAimFlags : DWORD
{
	AIMF_WeaponAimed = 0x1,
};

enum EAIActivityFlags : BYTE
{
	AAF_DrivenElsewhere = 0x4,
};

// Bits of AEAIController::StanceFlags.
enum EAIStanceFlags : DWORD
{
	// Wider view, eyes on the floor ahead, arms posed by the animation.
	ASTF_Wary = 0x1,
	// The pawn is held in place: it neither walks nor twists.
	ASTF_HeldInPlace = 0x2,
};

// Bits of AEAIController::TickFlags.
enum EAITickFlags : DWORD
{
	ATF_Ticked = 0x1,
	ATF_FrameBit = 0x2,
	ATF_SwapPawns = 0x4,
};

// The result of running a goal for one frame.
enum EGoalRunResult : INT
{
	GRR_Running = 0,
	GRR_Done = 1,
	GRR_Failed = 2,
};

class AEAIController : public AAIController, public FNpcControllerLink, public FGoalListOwner, public FTransitionOwner
{
	DECLARE_CLASS(AEAIController, AAIController, 0, Tessera)

public:
	FLOAT LastTickMs = 0.f;
	AEAIPawn* EPawn = nullptr;
	AEAIManager* AIManager = nullptr;
	FAIEventPattern* Pattern = nullptr;
	FAIEvent EventRecord;
	// The shot the controller prepared for its pawn's next firing (the weapon consumes it).
	FNpcPreparedShot PreparedShot;
	FVector FocusPoint{0.f, 0.f, 0.f};
	// Where the NPC faces while it waits; zero none.
	FVector WaitFocus{0.f, 0.f, 0.f};
	UEGoalList* GoalList = nullptr;
	// The spatial half of the NPC's searches; the pattern that searches answers its questions.
	UESearchManager* SearchManager = nullptr;
	FLOAT NeighbourTimer = 0.f;
	TArray<AEAIController*> Neighbours;
	// Where the manager's list last held this controller; a guess the manager checks.
	INT ManagerSlot = INDEX_NONE;
	APawn* Enemy = nullptr;
	INT EnemyIndex = 0;
	FLOAT BlockedEventCooldown = 0.f;
	DWORD AIControllerFlags = 0;
	DWORD StatusFlags = 0;
	UENavMesh* NavMesh = nullptr;
	AActor* NavMeshBase = nullptr;
	INT PawnTriangle = -1;
	// PawnTriangle becomes the triangle the mover finds under the pawn now (script asks it before a search).
	void UpdatePawnTriangle();
	INT GoalTriangle = -1;
	FVector CurrentDestination{0.f, 0.f, 0.f};
	BYTE ActivityFlags = 0;
	INT LastGoalSucceeded = 0;
	BYTE LastGoalType = 0;
	FName LastGoalName;
	INT LastGoalParam = 0;
	FLOAT IdleSinceTime = 0.f;
	DWORD TickFlags = 0;
	AEAIController* SwapPartner = nullptr;
	// Perception turns granted so far.
	INT PerceptionTurns = 0;
	// The length of the smoothed way to the enemy, kept by a fighting soldier's pattern.
	FLOAT EnemyPathLength = 0.f;
	// The known actor a soldier counts as its second threat; read only while its pattern says it tracks one.
	INT SecondThreatIndex = -1;
	// Bit 0: the pawn crouches; bit 1 holds back reactions. The three reaction
	// blockers (a bit each) keep an alerted NPC from its transition.
	DWORD PostureFlags = 0;
	DWORD ReactionBlockA = 0, ReactionBlockB = 0, ReactionBlockC = 0;
	// The walking, goal, patrol and perception parts, made once the NPC has a pawn on a mesh.
	FEAIControllerHost* Host = nullptr;
	// The steps the pawn plays between its own moves (starts, stops, turns),
	// from the table of checks and animations its body has.
	UETransitionController* Transition = nullptr;
	FTransitionTable TransitionTable;
	// Bit 0x1: a transition plays; set when one starts, cleared when the queue empties.
	DWORD TransitionFlags = 0;
	// Seconds before another pass round an NPC in the way may be tried (below 0: now); that NPC.
	FLOAT PassTimer = -1.f;
	APawn* BlockingPawn = nullptr;
	// Bit 0x2: the stop asked for at the move's point lands on the right foot.
	DWORD StopFlags = 0;
	// Bit 0x1: a switch of stance is asked for; 0x4: the pawn walks in its alternate stance.
	DWORD StanceFlags = 0;
	// The way and kind of the last steered move, which the queue plays its steps along.
	FVector TransitionDirection{0.f, 0.f, 0.f};
	BYTE TransitionMoveKind = 0;
	// This frame's queue moves the pawn: the walk leaves it alone.
	UBOOL bTransitionHolds = 0;
	// The three move-blend values a transition's move leaves the walk to ease back from.
	FLOAT MoveBlend[3] = {0.f, 0.f, 0.f};
	// How far the head is turned from the body (radians, toward the pawn's side axis when positive).
	FLOAT LookYawOffset = 0.f;
	// The body's collision mode the last size step left (0 while a swap of places thins it, 3 after).
	BYTE PawnCollisionMode = 0;
	// The reaction actor whose scene the NPC plays; none while it plays none.
	AActor* ActiveReaction = nullptr;
	// When the behaviour last chose the side to go round its enemy by.
	FLOAT FlankChoiceTime = 0.f;
	// The obstacle outline a pair of soldiers works round: whether the pair keeps
	// one list of used outlines, the outline's points, where to approach it and its two extremes.
	UBOOL SharePartnerOutlines = 0;
	TArray<FVector> OutlinePoints;
	FVector ApproachPoint{0.f, 0.f, 0.f};
	FVector FlankVertexA{0.f, 0.f, 0.f};
	FVector FlankVertexB{0.f, 0.f, 0.f};

	// Takes the pawn, links the body to this mind and prepares the goals.
	void Possess(AEAIPawn* NewPawn);
	// Prepares a newly possessed pawn: the goal list with its default goal and
	// the registration with the AI manager. Nothing happens without a pawn.
	void InitController();
	// A body whose mesh offers emotion animations gets an emotion object of its
	// own, so what the NPC's pattern feels shows on its face.
	void EnsurePawnEmotion();
	// The name the mesh queries take for the mover that owns the mesh; None on the level's own.
	FName GetNavMeshBaseName() const { return NavMeshBase ? NavMeshBase->GetFName() : FName(NAME_None); }
	// Made with the goal list (or on first use): the controller's outer holds it.
	UESearchManager* GetSearchManager();
	// The goal that stands when nothing else is asked: a Wait where the pawn stands.
	UEGoal* GetDefaultGoal() const { return GoalList ? GoalList->GetDefaultGoal() : nullptr; }
	// Gives the NPC a goal: by priority, or as its new default goal. A held
	// NPC takes no goals; the goal then stays with the registry only.
	void AddGoal(UEGoal* Goal, UBOOL bReplaceDefault);

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	INT GetActorCategory() override { return 0; }
	void NavMeshChanged(UObject* Mesh) override;
	// The stored form is the actor's; a walk of references (the level's
	// cleanup of destroyed actors) also sees the pawns the NPC knows and walks around.
	void Serialize(FArchive& Ar) override;
	void OnDestroyActor() override;
	void Destroy() override;

	// Runs the head goal for one frame and reports a finished one to the manager.
	virtual INT ExecuteCurrentGoal();
	// One turn of perception (the manager granted it this frame): one known pawn is looked at.
	virtual void PerceptionTurn();
	// What the NPC knows of the pawns around it; none before its first update on a mesh.
	FNpcKnowledge* Knowledge() const;
	// An event of the NPC's knowledge goes out through the controller's record.
	void SendKnowledgeEvent(const FAIEventNote& Note);
	// How much of a threat the NPC makes of what it meets, by the mission's
	// difficulty and its pattern's mood; 0 without a pattern. Its callers are script's.
	virtual FLOAT GetThreatBias();
	// The NPC has nothing to do but stand and be seen.
	UBOOL IsIdle() const;
	// Other controllers whose pawns are within 700 units.
	void RebuildNeighbours();
	UBOOL IsHeldByPlayer() const { return (AIControllerFlags & ACF_Grabbed) != 0; }
	// Events wait while the body is mid-jump, groggy or held.
	UBOOL IsBusyForEvents() const;
	// Whether Actor, a player, holds someone in a grab that an NPC of this Awareness takes for a
	// hostage taking; a yes marks the held pawn, so with bCheckHeld each hostage counts once.
	UBOOL IsHoldingHostage(AActor* Actor, UBOOL bCheckHeld, BYTE Awareness);
	void SendEvent(BYTE Code, AActor* Subject, const FVector& Where);
	FLOAT LevelTime() const;

	// FNpcControllerLink
	BYTE GetAwareness(INT KnownIndex) override;
	AActor* GetCurrentEnemy() override;
	void SendAIEvent(BYTE Code, AActor* Subject, const FVector& Where) override { SendEvent(Code, Subject, Where); }
	UBOOL WasPawnRenderedRecently() override;
	UBOOL HasPattern() override { return Pattern != nullptr; }
	DWORD GetPatternFlags() override;
	void RaisePatternAlert() override;
	void ReplayPatternTriggers() override;
	void NotifyPattern(INT A, INT B) override;
	UBOOL IsPatternAlerted() override;
	UBOOL HasNavMesh() override { return NavMesh != nullptr; }
	UBOOL GetNavMeshTriangles(TArray<FNavDebugTriangle>& Out) override;
	UBOOL IsHandBusy() override { return (TickFlags & ATF_FrameBit) != 0; }
	UBOOL IsTransitioning() override { return Transition && Transition->IsTransitioning(); }
	void AbortTransition() override;

	// The walk asks, when it steers the pawn toward a point, whether a start, a
	// stop or a turn plays first; true when one started and the walk waits.
	UBOOL CheckMoveTransition(const FVector& Destination, const FVector& Direction, BYTE MoveKind, const FVector& StopOffset,
		UBOOL bStop, FLOAT SpeedValue);
	// The walking pace while a stop fades in: eased from Pace toward the stop's own speed.
	FLOAT TransitionPace(FLOAT Pace) const;

	// FTransitionOwner
	AEPawn* GetTransitionPawn() override;
	QWORD GetFrameCounter() override;
	FLOAT GetFrameTime() override { return FrameDelta; }
	INT GetCurrentGoalId() override;
	UBOOL IsScriptedTransitionGoal(UBOOL& bOutHasSource) override;
	void OnTransitionStarted() override { TransitionFlags |= 0x1; }
	void ClearTransitioning() override { TransitionFlags &= ~0x1u; }
	void SetHandBusy() override { TickFlags |= ATF_FrameBit; }
	void SetLookTarget(const FVector& Where) override { FocusPoint = Where; }
	UBOOL IsSpaceFree(const FVector& From, const FVector& To, const FVector& Extent) override;
	UBOOL BothOnNavMesh(const FVector& From, const FVector& To) override;
	void ResetPassTimer() override
	{
		if (PassTimer > 0.f) PassTimer = 0.f;
	}
	UETransitionController* GetPartnerController(UObject* Partner) override;
	void RecordStopFoot(UBOOL bRight) override { StopFlags = bRight ? (StopFlags | 0x2u) : (StopFlags & ~0x2u); }
	AEPawn* GetBlockingPawn() override;
	AEPawn* BlockingPawnOf(AEPawn* Other) override;
	void ForgetBlockingPawn() override { BlockingPawn = nullptr; }
	FLOAT GetPassTimer() override { return PassTimer; }
	void SetPassTimer(FLOAT Seconds) override { PassTimer = Seconds; }
	UBOOL GetNextPathPoint(FVector& Out) override;
	UBOOL CanPerformSwitchTransition(AEPawn* Body) override;
	void SendEventTo(AEPawn* Other, BYTE Code) override;
	UBOOL PatternAllowsHeldPair() override;
	void PairWith(AEPawn* Other) override;
	UBOOL StraightOnNavMesh(const FVector& From, const FVector& To) override;
	DWORD GetStanceFlags() override { return StanceFlags; }
	void SetStanceFlags(DWORD Flags) override { StanceFlags = Flags; }
	UBOOL GetAnimSetFlag() override { return HasFlashlightOut(); }
	void SetMoveBlend(BYTE MoveType) override;
	void SetCollisionMode(BYTE Mode) override { PawnCollisionMode = Mode; }
	void SetHeadTurn(FLOAT Weight, FLOAT BlendTime) override;
	FLOAT GetLookYawOffset() override { return LookYawOffset; }
	AActor* GetReservationActor() override;
	void ReserveLocation(const FVector& Where, UBOOL bReserve) override;
	void GetPathAhead(TArray<FVector>& Out) override;

	// FGoalListOwner
	void OnGoalChanged() override {}
	void TakeOutOfAction() override;
	UBOOL NavMeshBelongsTo(AActor* NavActor) override;
	UBOOL IsNavTarget(AActor* Target) override;
	void TakeReactionGoal(const struct FReactionGoal& Goal) override;
	void PurgeGoals() override;
	UBOOL PlaceOnNavMesh(AActor* NavActor, AActor* NavTarget) override;
	void CalmPattern() override;
	FVector GetPawnLocation() const override;

	// --- What script reads and sets by index: transition wishes, the held edge, the door, a searched corridor ---
	// Bit 0: a stop transition is wanted; bit 2: the pawn walks backwards; bit 3: a MoveTo walks scripted points.
	DWORD ScriptFlags = 0;
	// The door or ladder edge this NPC holds on its mesh's table; its Flags are the bits it set there.
	FMarkedEdge MarkedEdge;
	// The door on the NPC's corridor, and where the pawn stood when it reached it.
	FDoorUse DoorUse;
	FVector DoorSide{0.f, 0.f, 0.f};
	// Where the NPC comes off the ladder it takes, and the way it faces there.
	FVector LadderPoint{0.f, 0.f, 0.f};
	FVector LadderDirection{0.f, 0.f, 0.f};
	// A corridor searched ahead of the walk, which becomes the walk's only when script commits it.
	INT PendingGoalTriangle = -1;
	TArray<INT> PendingPathTriangles;
	// Script marks a throw over once its animation ends; the grenade goal is done then.
	UBOOL bThrowDone = 0;
	// The downward gravity the arc of a throw is tested with; 0 or above takes the pawn's own.
	FLOAT ThrowGravityZ = 0.f;
	// The table of held doorways and ladders of the NPC's mesh (the AI manager keeps one per mesh); none off a mesh.
	FEdgeUseTable* EdgeUseTable() const;
	// Sets Flags on both triangles of MarkedEdge; nothing without a mesh or an edge.
	void MarkEdge(DWORD Flags);
	// Gives the held edge back; false when there was nothing to give.
	UBOOL ReleaseMarkedEdge();
	// The walk's look-ahead reached the portal between A and B: a ladder edge
	// within six radii is claimed (or waited for) and its ladder taken. True
	// ends the frame's walk.
	UBOOL CheckLadderEdge(INT A, INT B, const FVector& Midpoint);
	// Finds the ladder by the hands (its foot) or else by the feet (its top)
	// and steps onto it; bWait tells that an NPC on the far spot was asked aside.
	UBOOL LadderStep(const FVector& Point, UBOOL& bWait);
	// Sends the pattern into its door or ladder label (in, or out when bIn is false).
	void SendGoLabel(UBOOL bIn, UBOOL bLadder);
	// Sends the pattern to test SearchPoint (its label "TEST_SEARCH_POINT"); always 0.
	INT TestSearchPoint(INT Hint, AActor* SearchPoint);
	// Each frame: a door that refused the NPC is forgotten after five seconds,
	// and a door it left behind is shut once the NPC is clear of it.
	void StepDoorsLeftBehind(FLOAT DeltaSeconds);
	// The walk's look-ahead reached the portal between A and B: a shut door of
	// the mesh's doorway there is opened once the NPC is near and holds the
	// doorway; it waits until the door stands open. True ends the frame's walk.
	UBOOL CheckDoorPortal(INT A, INT B, const FVector& Midpoint);
	// Each frame: once the NPC has stepped through the doorway it holds, it gives it back.
	void StepDoorway();
	// The chair or bed the NPC heads for, the one it has taken, and where it is with it.
	AActor* SeatCandidate = nullptr;
	AActor* SeatObject = nullptr;
	FSeatUse Seat;
	// The NPC has taken the ladder of its held edge: its walk waits for the climb until the edge is given back.
	UBOOL bOnLadder = 0;
	// Whether the NPC may open Door itself (native 2314): a door the game lets NPCs
	// open, while the NPC walks alone, is not fighting and opens no other door.
	UBOOL CanOpenDoor(AActor* Door);
	// Each frame: the feet follow the floor only with a player near (the script event "SetFeetIK").
	void UpdateFeetIK();
	// The last update's times of the pawn's pattern, this controller and the pawn, as text.
	virtual void DumpTimes(FString& Out);
	// The nearest point (to Point) of a drop edge of the NPC's mesh that it can walk
	// straight to, a step inside the edge at the pawn's height; false for none.
	virtual UBOOL FindNearestEdgePoint(const FVector& Point, FVector& Out);
	// True when something stands between the held weapon and its muzzle; a breakable thing there is broken.
	UBOOL WeaponLineCheck();
	// Trades bodies with Other (both take the other's pawn; patterns, pairs and
	// default goals follow); refused while either is mid-step, held, without a
	// pattern, or paired with a pawn that has none.
	UBOOL SwapPawns(AEAIController* Other);
	// The pawn's set-initial-goal: the default goal is made anew from Record (type 0 leaves
	// it) and every goal above it goes.
	void SetDefaultGoalFrom(const FNpcGoalRecord& Record);
	// Bit 0: a civilian chose this NPC as the friend it joins.
	DWORD FriendFlags = 0;
	// The pawn script paired this NPC's pawn with becomes the one it follows, when it follows
	// nobody yet; the partner follows back unless it leads a pair already. The partner-pawn field.
	APawn* TakeCarriedPawn();
	// Bit 0 (AIMF_WeaponAimed): the shoot goal has given the weapon a point to aim at.
	DWORD AimFlags = 0;

	// --- Glances at the level's objects of interest and at colleagues ahead ---------------
	// ELookFlags, the NPC's list of objects and EInterestFlags.
	DWORD LookFlags = 0;
	TArray<FInterestPoint> InterestPoints;
	DWORD InterestFlags = 0;
	// What the NPC looks at now, and until when (level time).
	FVector LookPoint{0.f, 0.f, 0.f};
	FLOAT LookUntil = 0.f;
	// Calls of KeepLooking since its last line check, and line checks blocked in a row.
	INT LookChecks = 0;
	INT LookBlocked = 0;
	// ETwistEnabled: the upper body may twist toward FocusPoint, and to which side it does.
	DWORD TwistEnabled = 0;
	// Seconds the twist stays as it is; the twist's blend now (its side is in TwistEnabled).
	FLOAT TwistPause = 0.f;
	FLOAT TwistAlpha = 0.f;
	// The seconds of the frame Tick runs.
	FLOAT FrameDelta = 0.f;
	// Every tick, after the look: the upper body turns from Facing toward FocusPoint
	// at the pace of StepTwist and shows it through the head-turn lean; where it may
	// not (bSuppress, a seat, held in place, no look point) it straightens out.
	// Nothing changes while a transition plays.
	void UpdateUpperBodyTwist(const FVector& Facing, UBOOL bSuppress);
	// Once: every actor of the level marked for NPC attention becomes an enabled candidate.
	void CollectInterestPoints();
	// Every entry becomes a candidate again (and enabled with bEnable), to be weighed anew.
	void MarkInterestPoints(UBOOL bEnable);
	// A colleague's face ahead, else an object of interest in sight: Out and true; false none.
	UBOOL ChooseLookTarget(FVector& Out);
	// Whether the NPC goes on looking at LookPoint: in time, in its view cone, not walled off.
	UBOOL KeepLooking();
	// The look of an NPC at rest or on its route: the point it looks at while it holds, else a new
	// one, else straight ahead; FocusPoint follows, and the twist with it. With bAim the weapon is
	// held ready when both hands' items are there and LKF_RaiseWeapon asks for it.
	void UpdateIdleLook(UBOOL bAim);

private:
	// Binds what a loaded level does not carry as references: the body's link,
	// the AI manager and the level's mesh.
	void BindToLevel();
	// Fills the default goal from the pawn's initial goal record.
	void ApplyInitialGoal(UEGoal& Default) const;
	static void ApplyGoalRecord(UEGoal& Default, const FNpcGoalRecord& Record);
	// Steps 10 and 11 of the update: who the enemy is and where its record stands.
	void UpdateTargets();
	APawn* FindLocalPlayerPawn() const;
	FGoalRegistry& GoalRegistry();
	// The queue, made with the goal list, plays from a table of the body's own animations.
	void InitTransition();
	// Runs the queue once a frame before the goal; a physics mode a finished step saved is put back.
	void UpdateTransition();
	FGoalRegistry OwnGoals;
	UBOOL bSoughtMesh = 0;
	// The mesh the table's animations were looked up on.
	UObject* TransitionTableMesh = nullptr;
};
