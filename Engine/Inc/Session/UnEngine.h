// The engine: the one object of the process that owns the client, the audio
// subsystem and the render device, interns the script event names, answers
// console commands and is ticked once per frame. UEngine holds what every
// engine has; the game's engine derives from it.
#pragma once

#include "engine/Session/StatSwitches.h"

#include "core/Object/UnClass.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/Strings.h"
#include "engine/Client/ClientEngine.h"

class UClient;
class UViewport;
class UAudioSubsystem;
class URenderDevice;
struct FStats;

enum ESessionRole
{
	SESSION_None = 0,
	SESSION_Host = 1,
	SESSION_Client = 2,
};

class UEngine : public USubsystem, public FClientEngine
{
	DECLARE_BASE_CLASS(UEngine, USubsystem, CLASS_Abstract | CLASS_Config | CLASS_Transient, Engine)

	// The shared default primitive (an object of the world's primitive class).
	UObject* CollisionPrimitive;
	UClient* Client;
	UAudioSubsystem* Audio;
	URenderDevice* RenderDevice;
	FStats* Stats;
	// A co-operative game runs over the network in lock-step.
	UBOOL NetworkSession;
	// A two-player co-operative game runs (on one machine unless NetworkSession).
	UBOOL CoopSession;
	// Two players on one machine see the interactions and the frame statistics over the whole
	// window: the halves draw none of their own, the device lays them over both before it presents.
	UBOOL SplitScreenOverlay;
	UBOOL SplitLoadFlag;
	INT SessionRole;
	UBOOL ExtraLocalPlayer;
	INT CacheSizeMegs;
	UBOOL UseSound;
	FLOAT CurrentTickRate;
	FString TravelInfo;
	FString PendingSaveFile;
	UBOOL PendingSave;
	UBOOL PendingLoad;
	UBOOL DrawKeyCheck;
	FStatSwitches StatSwitches;

	explicit UEngine(EInternal X);
	~UEngine() override;
	void StaticConstructor();

	// --- Operations every engine has -------------------------------------------
	// The engine's frame; the base has nothing to advance.
	virtual void Tick(FLOAT DeltaSeconds) { (void)DeltaSeconds; }
	virtual void Init();
	virtual void Exit();
	virtual void Flush(UBOOL AllowPrecache);
	void ApplyViewportGamma() override;
	virtual void ResetViewportGamma();
	// Typed keys and key events, only while the main loop runs.
	UBOOL Key(UViewport* Viewport, INT KeyCode) override;
	UBOOL InputEvent(UViewport* Viewport, INT KeyCode, INT Action, FLOAT Delta) override;
	virtual void Draw(UViewport* Viewport, UBOOL Present, BYTE* HitData, INT* HitSize) { (void)Viewport; (void)Present; (void)HitData; (void)HitSize; }
	void MouseButtonHook(UViewport* Viewport, DWORD Buttons, FLOAT X, FLOAT Y) override { (void)Viewport; (void)Buttons; (void)X; (void)Y; }
	virtual UViewport* MousePositionHook(UViewport* Viewport, FLOAT X, FLOAT Y) { (void)X; (void)Y; return Viewport; }
	virtual void SetPendingTravel(UViewport* Viewport, const TCHAR* URL, UBOOL Items, INT TravelType, const TCHAR* SaveGame)
	{ (void)Viewport; (void)URL; (void)Items; (void)TravelType; (void)SaveGame; }
	// The answer to a peer's challenge number. A version handshake only: nothing
	// trusts a peer because of it.
	virtual DWORD AnswerChallenge(DWORD Challenge) { (void)Challenge; return 0; }
	// Frames per second; 0 for no cap.
	virtual FLOAT GetMaxFrameRate();
	virtual void SetProgress(const TCHAR* Str1, const TCHAR* Str2, FLOAT Seconds) { (void)Str1; (void)Str2; (void)Seconds; }
	virtual UViewport* GetCurrentViewport();
	virtual void PrepareLocalPlayersForTravel(UClient* InClient) { (void)InClient; }
	DOUBLE GetCurrentTime() override;
	virtual UBOOL SetPaused(UBOOL Pause) { (void)Pause; return 0; }
	virtual UBOOL IsMenuLevel() { return 0; }
	virtual void PostInitHook() {}

	// Both lock-step session flags set: the co-operative sync session runs.
	UBOOL IsSyncSessionActive() const { return CoopSession && NetworkSession; }
	// Two players on one machine.
	UBOOL IsLocalCoop() const { return CoopSession && !NetworkSession; }
	// The present lays the interactions and the statistics over both halves of the window.
	UBOOL ComposesSplitScreenOverlay() const { return IsLocalCoop() && SplitScreenOverlay; }
	// A co-operative game: two players, or an extra local player.
	UBOOL IsCoopGame() const { return CoopSession || ExtraLocalPlayer; }
	// Players' input runs in lock-step: a networked co-operative session, or an extra local player.
	UBOOL IsLockStepGame() const { return (CoopSession && NetworkSession) || ExtraLocalPlayer; }
	// Creates the audio subsystem when sound is wanted and allowed (see the .cpp).
	void InitAudio(UViewport* Viewport);
	// The first viewport's input records or plays a time demo.
	virtual UBOOL IsTimeDemoActive() { return 0; }

	// The client's view of the engine.
	DOUBLE GetLevelTimeSeconds() override { return 0.0; }
	void ReleaseAudioViewport(UViewport* Viewport) override;
	URenderDevice* GetEngineRenderDevice() override { return RenderDevice; }
	FExec* GetEngineExec() override { return this; }
	UEngine* GetEngineObject() override { return this; }

	void Destroy() override;
	void Serialize(FArchive& Ar) override;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
};

extern UEngine* GTheEngine;
// The game options object (an object of the options class, made by the engine's Init).
extern UObject* GGameOptions;

// The engine's frame clock: advanced by the game engine's tick; the live
// processor clock in editor mode.
DOUBLE appFrameSeconds();
void appAdvanceFrameSeconds(DOUBLE DeltaSeconds);
// The size of the global memory cache in megabytes for a configured size.
INT appEngineCacheMegabytes(INT CacheSizeMegs, UBOOL IsClient);
