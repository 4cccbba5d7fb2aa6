// What an NPC's body asks of the controller that drives it. The AI library's
// controller implements it and hands it to its pawn when it takes the pawn;
// each answer here is the neutral one a body without a mind gets.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Names.h"
#include "core/Math/Vector.h"

class AActor;

// One triangle of the controller's navigation mesh as the debug view draws it.
struct FNavDebugTriangle
{
	FVector Corners[3];
	UBOOL bEnabled = 1;
	UBOOL bCrouch = 0;
};

// AI event codes the NPC body sends through its controller.
enum ENpcBodyEvent : BYTE
{
	NBE_ObjectReported = 104,
	NBE_Bumped = 123,
	NBE_EnemySightedFar = 146,
	// Something a game event made the NPC look into: a place, a subject, another actor.
	NBE_Stimulus = 186,
	// The game raised the NPC's alarm; the rest of its record stays as it was.
	NBE_Alarmed = 63,
};

// An AI event record as the body hands it to its controller's AI manager.
struct FNpcEventRecord
{
	BYTE Code = 0;
	FVector Location = FVector(0, 0, 0);
	AActor* Subject = nullptr;
	AActor* Other = nullptr;
};

// Behaviour pattern flags the body reads.
enum ENpcPatternFlags : DWORD
{
	NPF_Alert = 0x8,
	// Busy, and alerted as much as NPF_Alert.
	NPF_Busy = 0x10,
	NPF_Hurried = 0x400,
	// The pattern lets its characters pair up for a move.
	NPF_Pairing = 0x800,
	// The pattern keeps its characters' ambient voice loops quiet.
	NPF_NoVoiceLoops = 0x1000,
};

class FNpcControllerLink
{
public:
	virtual ~FNpcControllerLink() = default;
	// The awareness (0..255) of the known-actor record at Index; 0 for an index it lacks.
	virtual BYTE GetAwareness(INT KnownIndex) { (void)KnownIndex; return 0; }
	// The perception flag word's sight-all bit.
	virtual UBOOL SeesAll() { return 0; }
	// The perception flag word's bit 0x2.
	virtual UBOOL HasPerceptionBit2() { return 0; }
	// The animation-set word's bit 0x2.
	virtual UBOOL HasAnimSetBit2() { return 0; }
	// Either of the two near-sight bits.
	virtual UBOOL HasNearSight() { return 0; }
	// The direction the controller wants the head to take as its reference (zero: the pawn's facing)
	// and the yaw offset of the head turn, in radians.
	virtual FVector GetLookDirection() { return FVector(0, 0, 0); }
	virtual FLOAT GetLookYawOffset() { return 0.f; }
	virtual AActor* GetCurrentEnemy() { return nullptr; }
	// Fills the controller's AI event record and sends it to the group.
	virtual void SendAIEvent(BYTE Code, AActor* Subject, const FVector& Where) { (void)Code; (void)Subject; (void)Where; }
	virtual UBOOL WasPawnRenderedRecently() { return 1; }
	// The perception flag word's bump-report bit: every bump is reported.
	virtual UBOOL ReportsBumps() { return 0; }
	// The NPC was bumped by Other: the controller refreshes what it knows of Other and tells its group.
	virtual void ReportBump(AActor* Other, const FVector& Where) { SendAIEvent(NBE_Bumped, Other, Where); }
	// Bit 0x1 of the animation-set word.
	virtual UBOOL HasFlashlightOut() { return 0; }
	// Whether the controller has a behaviour pattern, and the pattern's flags (0 without one).
	virtual UBOOL HasPattern() { return 0; }
	virtual DWORD GetPatternFlags() { return 0; }
	// The NPC flag that makes the light be measured at the feet.
	virtual UBOOL MeasuresFeetLight() { return 0; }
	virtual UBOOL IsTransitioning() { return 0; }
	// Every queued transition step ends at once, the pawn left in a sound state.
	virtual void AbortTransition() {}
	// The body goes dormant (its group's tracked slots let go of it, its pattern's roles are released)
	// or wakes (its pattern hears that the member is awake).
	virtual void SetPawnDormant(UBOOL bOn) { (void)bOn; }
	// The behaviour pattern's hooks the body reaches through its controller; nothing without a pattern.
	virtual void RaisePatternAlert() {}
	virtual void ReplayPatternTriggers() {}
	virtual void NotifyPattern(INT A, INT B) { (void)A; (void)B; }
	// Whether the behaviour pattern is alerted (the level's music follows it).
	virtual UBOOL IsPatternAlerted() { return 0; }
	// The mode byte's values 1 and 2 keep the body from being culled.
	virtual UBOOL ForbidsCulling() { return 0; }
	virtual UBOOL HasNavMesh() { return 0; }
	// The triangles of the controller's navigation mesh; false without a mesh.
	virtual UBOOL GetNavMeshTriangles(TArray<FNavDebugTriangle>& Out) { (void)Out; return 0; }
	// The per-frame flag word's hand-busy bit: something else moves the hand this frame.
	virtual UBOOL IsHandBusy() { return 0; }
	// The controller takes the wake-up as a transition goal (the animation played where the
	// pawn lies); false when it cannot, and the pawn plays it itself.
	virtual UBOOL TakeWakeUpGoal(FName Anim, const FVector& Where) { (void)Anim; (void)Where; return 0; }
	// Struck unconscious: the NPC drops what it was doing and stays where it fell.
	virtual void TakeOutOfAction() {}
	// --- An AI reaction's hand-over (the body's ReactToEvent) ---
	// Whether the controller's navigation mesh is NavActor's, and whether Target is the base it walks on.
	virtual UBOOL NavMeshBelongsTo(AActor* NavActor) { (void)NavActor; return 0; }
	virtual UBOOL IsNavTarget(AActor* Target) { (void)Target; return 0; }
	virtual void TakeReactionGoal(const struct FReactionGoal& Goal) { (void)Goal; }
	// Drops the goals but the kept ones and the default.
	virtual void PurgeGoals() {}
	// Finds the body on NavActor's mesh (the controller's own without one) and walks it from there; false when off it.
	virtual UBOOL PlaceOnNavMesh(AActor* NavActor, AActor* NavTarget) { (void)NavActor; (void)NavTarget; return 0; }
	// The pattern drops its busy and alert flags.
	virtual void CalmPattern() {}
	// The status word's bit 0x2: the controller takes no game events.
	virtual UBOOL BlocksEvents() { return 0; }
	// What the controller knows of Other is brought up to date.
	virtual void RefreshKnownActor(AActor* Other) { (void)Other; }
	// The AI manager delivers the record to this controller. A controller that keeps no
	// other actor takes it as the fill-and-send of its own record.
	virtual void DeliverEvent(const FNpcEventRecord& Record) { SendAIEvent(Record.Code, Record.Subject, Record.Location); }
	// Only the code of the controller's own record changes before the manager delivers it.
	virtual void DeliverEventCode(BYTE Code) { (void)Code; }
	// Where the current goal of the goal list lies; false without a goal list.
	virtual UBOOL GetGoalLocation(FVector& Out) { (void)Out; return 0; }
};
