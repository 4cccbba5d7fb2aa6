// AEAIZone groups the NPCs of one part of a map and runs their alarm: the
// level's alarm level, the orders of each alarm stage, triggers, pattern
// events and door switches, and the all-clear. AEAIVolume is the directional
// gate that tells its zone whether a player stands inside.
#pragma once

#include "engine/Level/Brush.h"
#include "engine/Level/Pawn.h"

class AEAIZone;
class FArchive;

// Bits of AEAIZone::ZoneFlags.
enum EAIZoneFlags : DWORD
{
	AIZF_PlayerInside = 0x1,
	// The game's rules may raise this zone's alarm on their own (a mission step).
	AIZF_GameActivated = 0x2,
};

// Bits of AEAIZone::AlarmFlags.
enum EAIZoneAlarmFlags : DWORD
{
	AIZA_StagePending = 0x1,
	AIZA_Active = 0x2,
	AIZA_Quiet = 0x4,
};

// Bits of AEAIZone::GearFlags.
enum EAIZoneGearFlags : DWORD
{
	AIZG_GearPending = 0x1,
};

// Bit of APawn::OrderFlags set when the pawn has been given a stage's order.
enum : DWORD
{
	POF_HasZoneOrder = 0x1,
};

// What the zone does when the level reaches one alarm level. Orders run
// parallel to the zone's Pawns: entry i is for Pawns(i).
struct FZoneStage
{
	TArray<FZoneOrder> Orders;
	TArray<AActor*> StageTriggers;
	TArray<FName> DoorSwitches;
	FName StagePattern;
	FName StageLabel;

	UBOOL HasPattern() const { return StagePattern != NAME_None && StageLabel != NAME_None; }
};

// The first byte of an order record marks it as one to hand out.
inline UBOOL appIsZoneOrderMarked(const FZoneOrder& Order) { return (Order.Words[0] & 0xFF) != 0; }

FArchive& operator<<(FArchive& Ar, FZoneOrder& Order);
FArchive& operator<<(FArchive& Ar, FZoneStage& Stage);

class AEAIZone : public AActor
{
	DECLARE_CLASS(AEAIZone, AActor, 0, Engine)
	void StaticConstructor();

public:
	enum { NumStages = 4, MaxAlarmLevel = 3 };

	TArray<APawn*> Pawns;
	DWORD ZoneFlags = 0;
	TArray<AActor*> LinkedObjects;
	TArray<AEAIZone*> LinkedZones;
	FName EnterPattern;
	FName EnterLabel;
	FName LeavePattern;
	FName LeaveLabel;
	FZoneStage Stages[NumStages];
	TArray<AActor*> AlarmObjects;
	TArray<AActor*> TriggerActors;
	TArray<INT> AlarmGroups;
	TArray<AActor*> Players;
	TArray<AActor*> NavObjects;
	DWORD AlarmFlags = 0;
	INT AppliedStage = -1;
	INT PatternStage = 0;
	INT PendingStage = 0;
	INT ActivationCount = 0;
	FLOAT ActivationTime = 0.f;
	FLOAT CalmDelay = 0.f;
	DWORD GearFlags = 0;
	// The keys the game's rules name this zone by on a co-operative map; run
	// time only, filled by the level's zone-key bookkeeping.
	TArray<INT> ActivationKeys;
	// Member pawns whose present alert the game's rules have answered with an
	// alarm: a member that calms down leaves it, so its next alert is a new sighting.
	TArray<APawn*> AnsweredAlerts;

	UBOOL IsPlayerInside() const { return (ZoneFlags & AIZF_PlayerInside) != 0; }
	UBOOL IsActive() const { return (AlarmFlags & AIZA_Active) != 0; }
	UBOOL IsQuiet() const { return (AlarmFlags & AIZA_Quiet) != 0; }
	UBOOL IsAlarmed() const { return IsActive() || !IsQuiet(); }
	UBOOL HasPlayer(AActor* Actor) const { return Players.FindItemIndex(Actor) != INDEX_NONE; }
	UBOOL IsGameActivated() const { return (ZoneFlags & AIZF_GameActivated) != 0; }
	UBOOL HasActivationKey(INT Key) const { return ActivationKeys.FindItemIndex(Key) != INDEX_NONE; }

	// Raises or refreshes the zone's alarm; Propagated calls come from other
	// zones and never raise the level's alarm themselves.
	void Activate(UBOOL bPropagated, INT EventType, const FVector& EventLocation, UBOOL bForce, AActor* Instigator);
	void SetPlayerInside(UBOOL bInside, AActor* Player);
	// Forgets an actor that goes away, from the first list its kind bits name.
	void RemoveActor(AActor* Actor);
	void ReplacePawn(APawn* Old, APawn* New);
	UBOOL AnyMemberConscious() const;

	// The zone's own per-frame update replaces the actor's tick: no script
	// tick, no timers, no physics.
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void BeginPlayHook() override;
	void PostBeginPlay() override;
	void PostLoad() override;
	void OnDestroyActor() override;
	void ClearOrderTarget(AActor* Target, INT Value) override;
	// The reflected members, then the four stages.
	void Serialize(FArchive& Ar) override;

private:
	// Hands every member pawn its marked order of Stage.
	void GiveStageOrders(INT Stage);
	// "Trigger" to every listed actor whose state lets the event through.
	void TriggerList(const TArray<AActor*>& Actors, FName Kind);
	void DropNullPawns();
	AEAIZone* OtherInsideZoneOf(APawn* Pawn) const;
};

class AEAIVolume : public APhysicsVolume
{
	DECLARE_CLASS(AEAIVolume, APhysicsVolume, 0, Engine)
	void StaticConstructor();

public:
	AActor* LinkedActor = nullptr;
	FName GroupName;
	// Filled by the game's script; the volume only frees them.
	TArray<QWORD> VolumeEntries;
	AEAIZone* AIZone = nullptr;

	// Whether Actor stands on the inside of the gate (the side the volume faces).
	UBOOL IsOnInside(const AActor* Actor) const;
	void NotifyPlayerSide(AActor* Actor);
	void AdoptPawn(AActor* Actor);

	void PostLoad() override;
	void OnDestroyActor() override;
	AActor* ReplaceLink(AActor* Old, AActor* New) override;
	UBOOL MatchesGroupPrefix(const FString& Text) override;
};
