// What the game engine reads and does of a level: its tick and commands, the
// game rules actor with its player list, and the level information's members
// that the engine's tick, drawing, saves and loads touch. The world's level
// implements it; until it exists, no level is ever loaded (map loading
// answers "not available") and tests give their own.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

class UObject;
class UViewport;
class FOutputDevice;

// Bits of the level information's state word.
enum
{
	LEVEL_BegunPlay = 0x2,
	LEVEL_SlowFrame = 0x8,
	LEVEL_VerySlowFrame = 0x10,
	LEVEL_StartingUp = 0x20,
	LEVEL_CameraSway = 0x80,
};
// Bits of the level information's map flags.
enum
{
	LEVELMAP_CoopMap = 0x1,
	LEVELMAP_StepPausedFrame = 0x2,
};
// Values of the level information's EngineState.
enum
{
	ENGINESTATE_Normal = 0,
	ENGINESTATE_Loading = 1,
	ENGINESTATE_Saving = 2,
	ENGINESTATE_SecondaryPass = 4,
};

// A frame's tick takes slow above this many seconds, very slow above the second.
constexpr FLOAT SLOW_FRAME_SECONDS = 0.042f;
constexpr FLOAT VERY_SLOW_FRAME_SECONDS = 0.05f;

struct FEngineLevelInfo
{
	FLOAT LevelTime = 0.0f;
	BYTE MissionDifficulty = 1;
	BYTE MissionMode = 1;
	DWORD PausedBy = 0;
	DWORD StateFlags = 0;
	FLOAT SwayFrequency[3] = {};
	FLOAT SwayAmplitude[3] = {};
	BYTE EngineState = ENGINESTATE_Normal;
	UBOOL NoSecondaryPass = 0;
	DWORD MapFlags = 0;
	UObject* InteractionManager = nullptr;
	UBOOL AllowSecondPlayer = 0;
	FString SoundMapName;
	// The level's streamers (texture, static mesh) are switched on.
	UBOOL TextureStreaming = 0;
	UBOOL StaticMeshStreaming = 0;
};

class FEngineLevel
{
public:
	virtual ~FEngineLevel() = default;
	virtual FEngineLevelInfo& GetLevelInfo() = 0;
	// The map name of the level's URL.
	virtual const TCHAR* GetMapName() = 0;
	// The level's time in seconds.
	virtual DOUBLE GetTimeSeconds() = 0;
	// Tick type 2 ticks everything.
	virtual void Tick(INT TickType, FLOAT DeltaSeconds) = 0;
	virtual UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) = 0;
	// The game rules actor, whose script command functions are offered commands; none without one.
	virtual UObject* GetGameRules() = 0;
	// The player controllers registered with the game rules actor.
	virtual INT NumPlayerControllers() = 0;
	virtual UObject* GetPlayerController(INT Index) = 0;
	// The package new level objects go into, and the level's own object (kept alive by the engine).
	virtual UObject* GetLevelPackage() { return nullptr; }
	virtual UObject* GetLevelObject() { return nullptr; }
	// The level's noise generator (camera sway).
	virtual FLOAT Noise(FLOAT X) { (void)X; return 0.0f; }
	// The streamers update for the view of the viewport.
	virtual void UpdateStreamers(UViewport* Viewport) { (void)Viewport; }
};
