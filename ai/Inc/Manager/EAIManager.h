// AEAIManager: the level's one group AI manager. It queues the AI events sent
// to NPC controllers and delivers them after every actor ticked, hands out
// turns for expensive per-NPC work, numbers goals and drives its sub-managers.
#pragma once

#include "ai/Events/AIEvent.h"
#include "ai/Goals/GoalRegistry.h"
#include "ai/Manager/CoverGroups.h"
#include "ai/Manager/EnemyExposure.h"
#include "ai/Manager/LevelPawnList.h"
#include "ai/Manager/TurnList.h"
#include "ai/Skills/EdgeUse.h"
#include "ai/Skills/InterestPoint.h"
#include "engine/Level/Info.h"

class AEAIController;
class FAIEventPattern;
class FAIManagerGroups;
class UENavMesh;
class UEBarkManager;
class UEChangedActorManager;
class UESRAManager;

class AEAIManager : public AInfo
{
	DECLARE_CLASS(AEAIManager, AInfo, 0, Tessera)

public:
	TArray<FAIEvent> PendingStimuli;
	TArray<FAIEvent> DirectEvents;
	// The level's lights, as they register themselves.
	TArray<AActor*> Lights;
	UEBarkManager* BarkManager = nullptr;
	UEChangedActorManager* ChangedActorManager = nullptr;
	UESRAManager* SRAManager = nullptr;
	// The level info's view-scoring manager, which the gameplay rules update.
	UObject* HollywoodManager = nullptr;
	APawn* SoldierSlotPawn = nullptr;
	APawn* CivilianSlotPawn = nullptr;
	// A soldier script holds for itself; its behaviour's end lets go of it.
	APawn* ReservedSoldierPawn = nullptr;
	// The level time of the last grenade an NPC threw; below 0.01 none yet. The throw writes it.
	FLOAT LastGrenadeTime = 0.f;
	// The first able pawn of the level's groups engaged with Enemy (in cover with a firing position); none when nobody is.
	APawn* FindEngagedPawn(AActor* Enemy);
	TArray<BYTE> ImmediateCodes;
	FTurnList PhasedTurns[3];
	FTurnList PatternTickTurns;
	FTurnList ControllerTickTurns;
	FTurnList FriendWarnTurns;
	FTurnList SoldierTurns;
	INT FramePhase = 0;
	// The serial the behaviour patterns' queued requests take, one counter for the level's patterns.
	INT BehaviourSerial = 0;
	// How many sudden reactions the level's NPCs have had: each takes the next of a few variations.
	INT ReactionCounter = 0;
	// Every goal of the level's controllers, until the level ends.
	FGoalRegistry Goals;
	// The level's controllers in the order they were registered: the delivery
	// pass and the neighbour search walk them in this order.
	TArray<AEAIController*> Controllers;
	TArray<FInterestCooldown> InterestCooldowns;
	// The level time from which Object may be glanced at again (0: at once).
	FLOAT InterestReadyTime(const AActor* Object) const;
	// Object is not glanced at before Until; entries passed by Now are dropped.
	void HoldInterest(const AActor* Object, FLOAT Until, FLOAT Now);
	// Sees every event first, goal results included; none in most levels.
	FAIEventPattern* GlobalPattern = nullptr;
	// Group patterns, asked in this order whether a receiver is one of theirs.
	TArray<FAIEventPattern*> GroupPatterns;
	// The frame counter the turn lists are stamped with; the level's when zero.
	QWORD FrameOverride = 0;
	// Per tracked enemy (the two sighting records), the exposure of each mesh
	// NPCs of active groups use, and the record the update works on.
	TArray<FMeshExposure> Exposure[2];
	INT ExposureSlot = 0;
	// One cover group per threat and kind, recomputed one at a time on even frames.
	FCoverGroups CoverGroups;

	void SendAIEvent(AEAIController* Controller, const FAIEvent& Event);
	static UBOOL IsInterruptCode(BYTE Code);
	UBOOL IsImmediateCode(BYTE Code) const;

	// A plain turn list: the first entry holds the turn.
	UBOOL TakeTurn(UObject* Object, FTurnList& List, UBOOL bKeep);
	// One object per three frames for each kind 0, 1, 2.
	UBOOL TakePhasedTurn(UObject* Object, INT Kind);
	// The level's goals are numbered by the registry they are made in, so the manager's serial is the registry's.
	INT GetNextGoalSerial() { return Goals.NextSerial(); }

	// Registering twice keeps one entry; forgetting a controller also drops its queued events.
	void RegisterController(AEAIController* Controller);
	void UnregisterController(AEAIController* Controller);
	void AddLight(AActor* Light) { if (Light) Lights.AddItem(Light); }
	void RemoveLight(AActor* Light) { Lights.RemoveItem(Light); }
	// What the other NPCs stand on or hold, for a behaviour that keeps away
	// from them: each other driven NPC with an able pawn, not held by the
	// player, gives its pawn's location, its wait focus or its pattern's
	// reserved point (the last two only when set). Out is emptied first.
	void CollectOtherPawnLocations(const AEAIController* Controller, TArray<FVector>& Out) const;
	void CollectOtherFocusPoints(const AEAIController* Controller, TArray<FVector>& Out) const;
	void CollectOtherPatternPoints(const AEAIController* Controller, TArray<FVector>& Out) const;

	// Makes the sub-managers a level did not bring, and takes the level info's view-scoring manager.
	void EnsureSubManagers();

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostTickAll() override;
	INT GetActorCategory() override { return 0; }
	// The delivery pass alone: personal events, then shared stimuli.
	void DeliverEvents();
	void Destroy() override;
	// Outside loading and saving: the natively held pawns and actors (sighting
	// records, slot pawns, queued events, group patterns) go through the walk,
	// so the level's cleanup of destroyed actors leaves none of them dangling.
	void Serialize(FArchive& Ar) override;

	QWORD CurrentFrame() const;
	// The level's pawns as obstacles for the NPCs' walking: one scan of the actor list serves the frame's NPCs.
	const TArray<AActor*>& LevelPawns(ULevel& Level) { return PawnScan.Get(Level, CurrentFrame()); }

	// --- Groups and what the NPCs as a whole know of the players ------------------
	// Made on first use; lives as long as the manager.
	FAIManagerGroups& Groups();
	// The other pawns of Pawn's group, in the group's order. Mode 0: those
	// driven by a controller with an able pawn and a pattern, not held by the
	// player (with bGroupWork, only patterns that take part in squad work);
	// mode 1: the members whose group flag is set.
	void GetGroupMembers(APawn* Pawn, TArray<APawn*>& Out, UBOOL bMode1, UBOOL bGroupWork);
	// For a tracked player, what its record holds; for a pawn, where it is and the level's time; else nothing.
	FVector GetKnownLocation(AActor* Actor);
	FLOAT GetLastSeenTime(AActor* Actor);
	// The group of the sighting on record for a tracked player; a pawn's own group.
	UObject* GetSightingGroup(AActor* Actor);
	// The engaged team member nearest to where the player is known to be; none when untracked.
	APawn* GetNearestAttacker(AActor* Actor);
	// The player is tracked while a record is free, and becomes every NPC's enemy.
	void SetGlobalEnemy(APawn* Enemy);
	// The team alert bit on C's team mates (cleared with the cover bit when off, and C's cover bit too).
	void SetTeamAlert(UBOOL bValue, AEAIController* C);
	// None of C's known actors is a pawn with the group flag.
	UBOOL HasNoFlaggedKnownPawn(const AEAIController* C) const;
	// C's team: its group's members (mode 0) on the same team as C's pawn, in the group's order.
	void GetTeam(AEAIController* C, TArray<APawn*>& Out);
	// The team cover bit on C's team mates and on C, each one's alert bit cleared.
	void SetTeamCover(UBOOL bValue, AEAIController* C);
	// False while a team mate peek-fires without leave to share it: one at a time.
	UBOOL CanPeekFire(AEAIController* C);
	// The first team mate whose enemy is dead says no; the first one in combat says yes.
	UBOOL TeamCombatState(AEAIController* C);
	// Whether C is the team's member in combat that should move now.
	UBOOL ChooseTeamMover(AEAIController* C);
	// The pawn takes the team of the fighting members of its group, with its old team mates,
	// and hands them its enemy as the group knows it.
	void JoinCombatTeam(APawn* Pawn);
	// The triangles of Mesh that saw Enemy from where it stood within Radius of
	// Point (X and Y), open to MeshBase; answers the base's index.
	INT GetExposedTriangles(UENavMesh* Mesh, FName MeshBase, AActor* Enemy, const FVector& Point, FLOAT Radius, TArray<INT>& Out);
	// The mesh area a point lies in; -1 for the zero vector or off every triangle.
	static INT FindMeshArea(UENavMesh* Mesh, const FVector& Point);
	// Every other frame: up to ten line checks of one mesh of one active group against a tracked enemy.
	void UpdateEnemyExposure();

	// --- Cover from a threat ---------------------------------------------------------
	// Adds the pattern (and its mesh) to the cover group of Threat and Kind;
	// answers the group when it already existed.
	FCoverGroup* RequestCoverGroup(UObject* Pattern, UENavMesh* Mesh, AActor* MeshBase, AActor* Threat, FLOAT ViewDistance,
		FLOAT ViewAngle, UBOOL bFirstFlag, INT Kind);
	// The cover of Mesh from Threat while its group's result is at most a frame old.
	UBOOL FindCoverGroupEntry(UENavMesh* Mesh, AActor* Threat, INT Kind, const FCoverMesh*& Out) const;
	// Recomputes one group asked for: a player is hidden from where the NPCs
	// know him to be, and not at all once dead; any other threat from where it stands.
	void StepCoverGroups();

	// --- Two NPCs together ---------------------------------------------------------
	// P's group members (mode 0) nearest first (flat distance), those on P's
	// mesh, base and mesh area ahead of the others.
	void OrderJointCandidates(APawn* Pawn, TArray<APawn*>& Out);
	// Binds C's pattern, waiting for the joint action Name with Key, to a
	// group member: Role 1 when C follows, 2 when C leads.
	UBOOL FindJointPartner(AEAIController* C, FName Name, INT Key, INT& Role);
	// Binds to C every member in sight that waits to revive C's target.
	void PairForRevive(AEAIController* C);

	// --- Doorways and ladders held on each mesh --------------------------------------
	// One table per mesh the level's NPCs walk, so that two NPCs never take one doorway or ladder at once.
	struct FMeshEdgeUse
	{
		UENavMesh* Mesh = nullptr;
		FEdgeUseTable Table;
	};
	TArray<FMeshEdgeUse> EdgeUses;
	// Mesh's table, made on first use; a mesh whose triangle count changed starts over with nothing held.
	FEdgeUseTable* EdgeUseFor(UENavMesh* Mesh);

private:
	void DeliverDirectEvents();
	void DeliverStimuli();
	UBOOL IsEligible(AEAIController* Controller) const;
	template <class F> void CollectFromOthers(const AEAIController* Controller, TArray<FVector>& Out, UBOOL bSkipZero, F&& PointOf) const;
	TArray<FAIEvent> Deferred;
	TArray<FAIEvent> Kept;
	FLOAT LastDeltaSeconds = 0.f;
	FAIManagerGroups* GroupWork = nullptr;
	FLevelPawnList PawnScan;
};
