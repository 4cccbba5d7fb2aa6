// What the game flow and the save-game manager read and do of the game
// engine. The game engine implements it; both sit below the engine's session
// layer and never see more of it than this.
#pragma once

#include "core/Base/CoreTypes.h"

class UObject;
class UClient;
class URenderDevice;
class UAudioSubsystem;

// Bits of the game engine's flags that the game flow reads and clears.
enum
{
	GAMEFLOW_EngineFlagPresentPending = 0x1,
	GAMEFLOW_EngineFlagPlayIntro = 0x10,
};

class FGameFlowEngine
{
public:
	virtual ~FGameFlowEngine() = default;
	// None without a client.
	virtual UClient* GetFlowClient() = 0;
	virtual URenderDevice* GetFlowRenderDevice() = 0;
	virtual UAudioSubsystem* GetFlowAudio() { return nullptr; }
	virtual DWORD GetFlowGameFlags() { return 0; }
	virtual void SetFlowGameFlags(DWORD Flags) { (void)Flags; }
	// The member the engine's drawing tests; videos clear it while they play.
	virtual UBOOL GetFirstDrawAfterLoad() { return 0; }
	virtual void SetFirstDrawAfterLoad(UBOOL Value) { (void)Value; }
	virtual void DrawLoadScreen(UBOOL Present) { (void)Present; }
	// The map-load progress bar, Fraction 0..1 of its full width.
	virtual void DrawMapLoadBar(FLOAT Fraction) { (void)Fraction; }
	// The multiplayer bridge runs a lock-step session.
	virtual UBOOL IsLockStepSessionRunning() { return 0; }
	// The bridge's session-ready value (read under its lock).
	virtual INT GetSessionReadyValue() { return 0; }
	// Pauses or un-pauses the players of the current level.
	virtual void SetPlayersPaused(UBOOL Paused) { (void)Paused; }
	// The game object of the current level's level information; none without one.
	virtual UObject* GetLevelGameObject() { return nullptr; }
	// The current level's map name as its URL holds it; empty without a level.
	virtual const TCHAR* GetCurrentMapText() { return TEXT(""); }
	// A console command on the engine; its answer.
	virtual UBOOL ExecFlowCommand(const TCHAR* Cmd) { (void)Cmd; return 0; }
	// The current level is the menu level.
	virtual UBOOL IsFlowMenuLevel() { return 0; }
	// The current level information's mission difficulty (1 to 3).
	virtual INT GetMissionDifficulty() { return 1; }
	// This station is the multiplayer session's master.
	virtual UBOOL IsSessionMasterStation() { return 0; }
};
