// What one NPC knows about the pawns around it and how sure it is: the list
// of known pawns, its current enemy, and the sight pass that tests one pawn
// and one sample point per frame and turns what it sees into awareness.
// The NPC controller owns one and answers its host questions.
#pragma once

#include "ai/Perception/KnownActor.h"
#include "ai/Perception/PawnSenses.h"
#include "core/Base/DynamicArray.h"

class AActor;
class FNavWorld;

// The game's sight thresholds, falling, the mission difficulty and the
// distance fog of the NPC's zone.
struct FSightRules
{
	FLOAT SightThresholdFull = 100.f;
	FLOAT SightThresholdHigh = 75.f;
	FLOAT SightThresholdMedium = 50.f;
	FLOAT SightThresholdLow = 25.f;
	BYTE Difficulty = 2;
	UBOOL bDistanceFog = 0;
	FLOAT FogStart = 0.f;
	FLOAT FogEnd = 0.f;
	BYTE FogStrength = 0;
};

// Awareness and target events the knowledge raises, as the AI event record carries them.
enum EKnowledgeEvent : BYTE
{
	KEV_Suspicious = 70,
	KEV_TargetAwarenessSet = 136,
	KEV_TargetKept = 144,
	KEV_TargetChoice = 145,
	KEV_SeenAtSightEdge = 146,
	KEV_TargetChanged = 147,
	KEV_OtherAwareness = 148,
	KEV_GrabSeen = 127,
	KEV_EnemySpotted = 187,
};

struct FAIEventNote
{
	BYTE Code = 0;
	AActor* Subject = nullptr;
	AActor* Other = nullptr;
	FVector Location{0.f, 0.f, 0.f};
	FVector SecondLocation{0.f, 0.f, 0.f};
	INT ValueA = 0;
	INT ValueB = 0;
	INT Value = 0;
	DWORD Flags = 0;
	DWORD Flags2 = 0;
};

// Stimulus codes the world reports through NotifyAIEvent, and what some become.
enum EStimulusCode : BYTE
{
	STIM_Heard = 57,
	STIM_Code61 = 61,
	STIM_FarNotice = 78,
	STIM_Seen = 89,
	STIM_Code111 = 111,
	STIM_AllyInCombat = 116,
	STIM_AllyAlarm = 117,
	STIM_Code118 = 118,
	STIM_Noticed = 121,
	STIM_Touched = 126,
	STIM_HostileStimulus = 149,
};

class FNpcKnowledge;

// What the knowledge asks of its controller and, through it, of the AI manager and the level.
class FPerceptionHost
{
public:
	virtual ~FPerceptionHost() = default;
	virtual FLOAT GetTime() const = 0;
	virtual FNavWorld& GetWorld() = 0;
	virtual const FPawnSenses& GetSenses() const = 0;
	virtual const FSightRules& GetRules() const = 0;
	virtual void SendAIEvent(FNpcKnowledge& From, const FAIEventNote& Event) = 0;
	virtual void ShareSighting(APawn* Enemy, FNpcKnowledge& Sender, UBOOL bAlreadyShared, UBOOL bForce, UBOOL bQuiet)
	{
		(void)Enemy; (void)Sender; (void)bAlreadyShared; (void)bForce; (void)bQuiet;
	}
	virtual UBOOL HasPattern() const { return 1; }
	virtual UBOOL InCombatMode() const { return 0; }
	virtual UBOOL IsHeldByPlayer() const { return 0; }
	// The level's flag that every known pawn takes its turn in the sight pass.
	virtual UBOOL FullPerception() const { return 0; }
	// The player's mission records that this NPC detected him (once per NPC).
	virtual void RecordDetection(APawn* Player) { (void)Player; }
	// The enemy's awareness was set back: the firing starts over.
	virtual void ResetFiring() {}
	// There is an AI manager to send events through.
	virtual UBOOL HasAIManager() const { return 1; }
	// The NPC's pawn asks not to be told about the world.
	virtual UBOOL IgnoresNotifications() const { return 0; }
	// The enemy of another NPC whose pattern is in combat; none otherwise.
	virtual AActor* CombatEnemyOf(APawn* Npc) const { (void)Npc; return nullptr; }
};

struct FPerceptionLogEntry
{
	FLOAT DistanceFactor = 0.f, SizeFactor = 0.f, MotionFactor = 0.f, ViewFactor = 1.f;
	FLOAT Visibility = 0.f, Score = 0.f;
	BYTE Awareness = 0;
	APawn* Pawn = nullptr;
};

class FNpcKnowledge
{
public:
	FNpcKnowledge(FPerceptionHost& InHost, APawn* InPawn) : Host(InHost), Pawn(InPawn) {}

	// --- Records --------------------------------------------------------------
	void AddKnownActor(APawn* Actor);
	INT FindKnownActor(AActor* Actor) const;
	void UpdateActorRecord(INT Index, UBOOL bVisible, UBOOL bSensed, INT Extra, UBOOL bKeepTime);
	void RefreshActorRecord(AActor* Actor, UBOOL bVisible, UBOOL bSensed, INT Extra, UBOOL bKeepTime);
	UBOOL AcceptSharedSighting(APawn* Actor, const FVector& Location, FLOAT Time);
	void SetAwareness(BYTE Value, INT Index);
	void SetEnemy(APawn* NewEnemy, UBOOL bFlag, UBOOL bNotify);
	void ReportEnemyChoice();
	// The world, a pawn, an object or script reports a stimulus to this NPC.
	void NotifyAIEvent(AActor* Subject, BYTE Code, const FVector& Location, const FVector& Location2, AActor* Other, INT Value);

	// --- Sight ------------------------------------------------------------------
	// Once per frame: allies are refreshed; with the turn granted, one known
	// pawn gets one sample point tested.
	void PerceptionPass(UBOOL bTurnGranted);
	UBOOL TestVisibility(INT Index);
	void EvaluateAwareness(INT Index);
	BYTE ComputeAwareness(APawn* Seen, const FVector& Eye, const FVector& Target, INT Index, FLOAT Scale);
	BYTE AwarenessForScore(FLOAT Score) const;
	BYTE AwarenessAtPoint(const FVector& Eye, const FVector& Point, FLOAT Lighting) const;
	UBOOL ShouldPlayerReact(INT Index) const;
	FLOAT DistanceFactor(FLOAT Visibility, FLOAT Distance, FLOAT Radius) const;
	FLOAT SizeFactor(APawn* Seen, FLOAT Distance, FLOAT Radius) const;
	FLOAT MotionFactor(APawn* Seen) const;
	FLOAT FogFactor(FLOAT Distance) const;
	// The close range within which any visible pawn is noticed at once.
	FLOAT CloseRange() const;

	FPerceptionHost& Host;
	APawn* Pawn = nullptr;
	FNpcSightProfile Profile;
	TArray<FKnownActor> KnownActors;
	APawn* Enemy = nullptr;
	INT EnemyIndex = -1;
	FLOAT LastEnemyChangeTime = 0.f;
	FLOAT FirstSightTime = 0.f;
	INT NextKnownActor = 0;
	BYTE OtherAwareness = 0;
	TArray<FPerceptionLogEntry> PerceptionLog;

private:
	UBOOL ValidIndex(INT Index) const { return Index >= 0 && Index < KnownActors.Num(); }
	void Send(BYTE Code, APawn* Subject, const FVector& Location);
};

// A pawn's location raised by its collision height: where the NPCs believe its head is.
FVector appPawnTop(const APawn* Pawn, FLOAT HeightScale = 1.f);
