// What the NPCs as a whole know about up to two enemies (the players), and
// how one NPC's sighting reaches its team: the AI manager keeps one of these
// and answers the group questions through the level's groups.
#pragma once

#include "ai/Perception/NpcKnowledge.h"

class FArchive;
class UObject;

struct FEnemySighting
{
	AActor* Enemy = nullptr; // none: a free record
	FVector KnownLocation{0.f, 0.f, 0.f};
	FLOAT SeenTime = 0.f;
	APawn* NearestAttacker = nullptr;
	FVector SecondLocation{0.f, 0.f, 0.f};
	TArray<INT> WatchEdges;
	FVector WatchPoint{0.f, 0.f, 0.f};
	UObject* SightingGroup = nullptr;
	INT EnemyArea = 0;
	INT MeshCursor = 0;
	INT GroupCursor = 0;
};

// The level's groups as the sharing needs them; the patterns answer.
class FGroupDirectory
{
public:
	virtual ~FGroupDirectory() = default;
	virtual UObject* GroupOf(APawn* Pawn) const = 0;
	// The other members of Pawn's group, in the group's order, that are driven by a controller with a pattern.
	virtual void GetGroupMembers(APawn* Pawn, TArray<APawn*>& Out) const = 0;
	virtual FNpcKnowledge* KnowledgeOf(APawn* Pawn) const = 0;
	virtual BYTE TeamOf(APawn* Pawn) const = 0;
	// Exists and is not out of action.
	virtual UBOOL IsAble(APawn* Pawn) const;
	virtual UBOOL InCombatMode(APawn* Pawn) const { (void)Pawn; return 0; }
	// Every pawn of every group of the level, groups in order and each group's pawns in order.
	virtual void GetAllGroupPawns(TArray<APawn*>& Out) const { Out.Empty(); }
	// The pattern is engaged (its engaged flag) and answers its engagement test.
	virtual UBOOL IsEngaged(APawn* Pawn) const { (void)Pawn; return 0; }
	virtual UBOOL AnswersEngagement(APawn* Pawn) const { (void)Pawn; return 0; }
	// The member's pending personal events with code From become code To.
	virtual void RecodePendingEvents(FNpcKnowledge& Member, BYTE From, BYTE To) { (void)Member; (void)From; (void)To; }
	virtual void SendAIEvent(FNpcKnowledge& To, const FAIEventNote& Event) = 0;
};

enum EGroupEvent : BYTE
{
	GEV_Cancelled = 129,
	GEV_PendingSearch = 142,
};

class FGroupKnowledge
{
public:
	FGroupKnowledge(FGroupDirectory& InDirectory, FPerceptionHost& InLevel) : Directory(InDirectory), Level(InLevel) {}

	FEnemySighting* FindSighting(const AActor* Enemy);
	FVector GetKnownLocation(AActor* Actor);
	FLOAT GetLastSeenTime(AActor* Actor);
	UObject* GetSightingGroup(AActor* Actor);
	APawn* GetNearestAttacker(AActor* Actor);
	void RecordSighting(AActor* Actor, const FVector& Location, FLOAT Time, UObject* Group);
	// The player becomes every NPC's enemy and, while a record is free, tracked.
	void SetGlobalEnemy(APawn* Enemy, const TArray<FNpcKnowledge*>& Controllers);
	void ShareSighting(APawn* Enemy, FNpcKnowledge& Sender, UBOOL bAlreadyShared, UBOOL bForce, UBOOL bQuiet);
	// The first pawn of the level's groups (in order) that fights Enemy, able and engaged; none when nobody does.
	APawn* FindEngagedPawn(AActor* Enemy) const;
	void UpdateNearestAttackers();
	// Hands the records' actors to a reference walk; a record whose enemy it
	// clears is free again, and a cleared attacker or group is simply none.
	void WalkReferences(FArchive& Ar);

	FGroupDirectory& Directory;
	FPerceptionHost& Level; // the level's clock
	FEnemySighting Sightings[2];
};
