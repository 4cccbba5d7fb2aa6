// ATesseraLevelInfo: the level information of the game's maps: the queue of
// timed level actions, the key registry and hack records of script, the
// proximity rumble of the players and the per-frame update of the level's
// global interaction manager.
#pragma once

#include "engine/Level/LevelInfo.h"

class APawn;
class AController;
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
	TArray<FHackRecord> HackRecords;
	TArray<FRegisteredKey> KeyRegistry;
	// The level's global mission manager (made by the game's rules).
	UObject* GlobalMissionManager = nullptr;
	// The level's 3D map (the menus' map system), which everyone reaches through here.
	AActor* MapSystem = nullptr;
	TArray<FSurfaceKindEntry> SurfaceKinds;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;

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
};
