// ATesseraLevelInfo: the level information of the game's maps: the queue of
// timed level actions, the key registry and hack records of script, the
// proximity rumble of the players and the per-frame update of the level's
// global interaction manager.
#pragma once

#include "ai/Manager/Barks.h"
#include "core/Base/HashMap.h"
#include "engine/Level/LevelInfo.h"
#include "gameplay/Rules/TesseraLevelDecals.h"

class APawn;
class AController;
class APlayerController;
class UObject;

enum ETimedLevelActionKind : BYTE
{
	TLA_Trigger = 0,
	TLA_Destruct = 1,
	TLA_Damage = 8,
	TLA_HeldEvent = 10,
	TLA_MakeEnemy = 11,
};

// One queued level action; only the first of the queue counts down.
struct FTimedLevelAction
{
	BYTE Kind = TLA_Trigger;
	AActor* Target = nullptr;
	FLOAT Delay = 0.f;
	TArray<APawn*> Pawns;
};

// The AI event the timed actions send: its code, who it is about and where.
struct FLevelActionEvent
{
	BYTE Code = 0;
	AActor* Subject = nullptr;
	FVector Location{0.f, 0.f, 0.f};
};

struct FHackRecord
{
	UObject* Object = nullptr;
	INT AttemptCount = 0;
};

enum ERegisteredKeyMode : BYTE
{
	RKM_First = 1,
	RKM_Second = 2,
	RKM_Third = 4,
	RKM_Fourth = 8,
};

// One row of the wall-hit effects' surface table: the surface kind it is for
// and the effect a bullet landing on it shows (the rest is script's).
struct FSurfaceKindEntry
{
	BYTE Kind = 0;
	UClass* EffectClass = nullptr;
};

// Bits of ATesseraLevelInfo::StartFlags: how far the level's start has come.
enum ELevelStartFlags : DWORD
{
	LSF_Started = 0x1,
	LSF_SaveDecided = 0x2,
	LSF_StartSequenceDone = 0x4,
	LSF_PatternsSpawned = 0x8,
};

// A behaviour pattern of the level that events address by name.
struct FPatternEntry
{
	FName Name;
	UClass* PatternClass = nullptr;
	// Bit 0: the pattern takes events even when all its members are out of action.
	DWORD PatternFlags = 0;
	AActor* Pattern = nullptr;
	UBOOL IgnoresMemberState() const { return (PatternFlags & 1) != 0; }
};

struct FRegisteredKey
{
	UObject* Owner = nullptr;
	INT Key = 0;
	BYTE Mode = 0;
};

class ATesseraLevelInfo : public ALevelInfo
{
	DECLARE_CLASS(ATesseraLevelInfo, ALevelInfo, 0, Tessera)
	void StaticConstructor();

	// The camera space 0..2 of the zone this level information heads (the
	// player camera takes the highest of it and the game volumes around the pawn).
	BYTE CameraSpace = 0;
	// The camera-target manager of the level's AI and the share it has in
	// where they look (0 switches it off).
	UObject* HollywoodManager = nullptr;
	FLOAT HollywoodFactor = 0.f;
	TArray<FTimedLevelAction> TimedActions;
	FLevelActionEvent ActionEvent;
	TArray<FHackRecord> HackRecords;
	// The hacking game's difficulty words of the mission difficulties 1..3: a byte per hack level 1..4.
	DWORD HackDifficultyWords[3] = {};
	// The entries of every computer of the level, listed as the computers begin play.
	TArray<UObject*> ComputerComponents;
	TArray<FRegisteredKey> KeyRegistry;
	// The level's global mission manager (made by the game's rules).
	UObject* GlobalMissionManager = nullptr;
	// The level's 3D map (the menus' map system), which everyone reaches through here.
	AActor* MapSystem = nullptr;
	// The actor whose facing is the compass's north; none leaves north at yaw 0.
	AActor* CompassReference = nullptr;
	// The first player's zone as the map last heard it; only compared, never
	// followed, and left out of saved games so that a loaded level tells the map again.
	UObject* MapPlayerZone = nullptr;
	TArray<FSurfaceKindEntry> SurfaceKinds;
	// The level's patterns: the master pattern's class and the named list, spawned on the first full tick.
	TArray<FPatternEntry> PatternList;
	UClass* MasterPatternClass = nullptr;
	AActor* MasterPattern = nullptr;
	DWORD StartFlags = 0;
	// The level was entered to load a saved game over it: no automatic first save then,
	// though the engine's flag is already cleared when the save is decided.
	UBOOL bStartedFromSave = 0;
	// The level's music actor, whose flag word the weapons read.
	AActor* MusicActor = nullptr;
	// What a keypad's door handle and close-up frame show while access is granted.
	UObject* AccessLightMaterial = nullptr;
	// The projection every device shares to show a confirmed choice (a missile's head and hatch).
	class UProjectorRenderInfo* SharedProjector = nullptr;
	// The doors of the level that have a linked object, and those objects (each once).
	TArray<AActor*> LinkedDoors;
	TArray<AActor*> DoorLinkedObjects;
	// The decals impacts leave: their materials and sizes, picked by index.
	TArray<FDecalEntry> DecalEntries;
	// The player character's animation sets this map needs (none for a set that did not load).
	TArray<UMeshAnimation*> AnimationSets;
	// Script's variables of this level, shown by the debug text.
	UObject* LevelVariables = nullptr;
	// How far the level's alarm has gone; the travel records carry it to the next map.
	INT AlarmStage = 0;
	// What the NPCs say, one entry per bark code, and when each code may be heard again.
	TArray<FBarkEntry> BarkTable;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void Serialize(FArchive& Ar) override;

	// --- The level's start ---------------------------------------------------------
	// Locks the players, hands them the travel and save options, decides the
	// automatic first save and then lets the players go.
	void TickStartSequence();
	// "TRAVELDATA=TRUE" when travel data came along, and the save being loaded
	// (taking the engine's pending-save flag, so the next level starts without it).
	static FString TravelOptionsText(UBOOL& bLoadingSave);
	// The living player controllers of the level, in the order of its actor list.
	void GetPlayerControllers(TArray<APlayerController*>& Out) const;

	// --- Patterns ------------------------------------------------------------------
	// Spawns the master pattern and the named patterns, once.
	void SpawnPatterns();
	// The first live, unfinished pattern named Name jumps to Label, unless all its members are out of action.
	void SendPatternEvent(FName Name, FName Label, APawn* Instigator);
	void SendPatternLabel(FName Pattern, FName Label, APawn* Instigator) override { SendPatternEvent(Pattern, Label, Instigator); }
	TArray<FPatternEntry>* GetPatternList() { return &PatternList; }
	UBOOL GetPatternName(INT Index, FName& Name) const;
	// The debug text of pattern Index-1, of the level's variables (N+1) or the game's (N+2).
	void GetVariableDebugText(FString& Text, INT Index);

	// --- What the level tells its NPCs and players ---------------------------------------
	// The AI controllers of Pawn plan again.
	void FlagControllersOfPawn(APawn* Pawn);
	void NotifyActorChanged(AActor* Actor);
	void AddStatisticForAllPlayers(BYTE Kind, UObject* Object);
	// The AI zones' notices reach every player's mission manager as a statistic of their code.
	void NotifyPlayers(INT Code, UObject* Object) override { AddStatisticForAllPlayers(static_cast<BYTE>(Code), Object); }
	TArray<FBarkEntry>* GetBarkTable() override { return &BarkTable; }
	UObject* CreateGlobalMissionManager();
	// Starts the hacking game of a player on Object; what the game answers.
	INT StartHacking(APlayerController* Controller, UObject* Object, INT Extra);
	void RevealOnMap(INT Key);
	// The doors of the level with a linked object, gathered at begin play.
	void GatherDoorLinks();
	// Bit 1 of each linked object: set while its door is closed and no player is in control mode 2.
	void UpdateDoorLinks();
	// The map marks the first player's room again whenever that player's pawn has changed zone.
	void UpdateMapPlayerZone();
	void PostBeginPlay() override;
	// A gameplay object's light shines while it and its power sources are powered.
	UBOOL IsLightPowered(AActor* Light) override;
	// Empties AnimationSets and fills it with the sets of the interactions and geometry the map holds.
	void ChooseAnimationSets();

	// --- Decals ----------------------------------------------------------------------
	// Projects decal DecalIndex (wrapped to the list) onto the static meshes around Location.
	void ProjectDecal(const FVector& Location, const FRotator& Rotation, FLOAT Size, INT DecalIndex);
	// The first decal entry of Material; -1 when the level has none.
	INT FindDecalEntry(const UMaterial* Material) const;
	// The newest decal of an actor, and the records of the level.
	DWORD DecalHeadOf(const AActor* Actor) const;
	FDecalRing& Decals();

	// The mode is that of the first of the four set; none set changes nothing.
	// A key registered again takes the new mode and keeps its owner.
	void RegisterKey(INT Key, UObject* Owner, UBOOL bFirst, UBOOL bSecond, UBOOL bThird, UBOOL bFourth);
	void UnregisterKey(INT Key);
	UBOOL IsKeyRegistered(INT Key) const;
	// A missing key has no owner: it answers true for none.
	UBOOL IsKeyRegisteredBy(INT Key, UObject* Owner) const;

	// The hack record of Object, made when it has none.
	FHackRecord& HackRecordOf(UObject* Object);
	// One more failed hack of Object; 0 for an object never hacked.
	INT CountHackAttempt(UObject* Object);

	// Rumbles the living players near a point, the height counting three times.
	void ShakeNearbyPlayers(FLOAT X, FLOAT Y, FLOAT Z, FLOAT Radius, FLOAT Vibrate, FLOAT Shake);

	// The row of surface kind Kind; the first row (the default) when none matches, none for an empty table.
	const FSurfaceKindEntry* GetSurfaceKindEntry(BYTE Kind) const;

	// The first player's pawn, who the timed actions act for.
	APawn* FirstPlayerPawn() const;

private:
	void RunTimedAction(const FTimedLevelAction& Action);
	// Code, about Subject, at the target's location, to the AI controller of each pawn of the action.
	void SendActionEvent(const FTimedLevelAction& Action, BYTE Code, AActor* Subject);
	TMap<const AActor*, DWORD> DecalHeads;
};

// The frame numbers the level's start counts by (process-wide, as the engine's frame counter is).
extern QWORD GLevelStartFrame;
extern QWORD GSaveDecisionFrame;
extern QWORD GInitialSaveDelay;
