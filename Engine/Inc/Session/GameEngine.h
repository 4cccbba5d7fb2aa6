// The game's engine: owns the current level and the entry level, starts the
// first map from the command line, brings up the interaction master, the
// local players, the menus and the audio, and runs the per-frame tick of the
// main loop: pause propagation, clocks, the multiplayer session, voice chat,
// the online client, audio, the level ticks and the hand-over of pending
// travels, saves and loads. It also draws each viewport frame and the load
// screens, and takes everything down at exit.
#pragma once

#include "engine/Session/UnEngine.h"
#include "engine/Session/URL.h"
#include "engine/Game/GameFlowEngine.h"

class FEngineLevel;
class FLoadedLevel;
class FActorInputSelector;
struct FProgressBarLayout;
struct FVector;
class UClass;
class FEngineController;
class FEngineMenuInteraction;

// Bits of UGameEngine::GameFlags.
enum
{
	GAMEFLAG_PresentPending = 0x1,
	GAMEFLAG_PausedState = 0x2,
	GAMEFLAG_PauseApplyPending = 0x4,
	GAMEFLAG_WindowActive = 0x8,
	GAMEFLAG_PlayIntro = 0x10,
	GAMEFLAG_PauseEventResult = 0x20,
	GAMEFLAG_Paused = 0x40,
};

// Which message ShowLoadScreen shows outside the game flow's load screen.
enum
{
	LOADSCREEN_Save = 0,
	LOADSCREEN_Load = 1,
};

// Menu events sent to the player controller's menus, and the events forwarded to all menus.
enum
{
	MENUEVENT_SaveDone = 19,
	MENUEVENT_LoadDone = 20,
	MENUEVENT_QuickSave = 31,
	MENUEVENT_QuickLoad = 32,
	MENUFORWARD_FocusLost = 29,
	MENUFORWARD_AutoSave = 30,
	MENUFORWARD_MenusLoaded = 17,
};

// One of the two local network players a session made.
struct FLocalNetPlayer
{
	UObject* Player = nullptr;
	INT Id = 0;
	INT Index = 0;
};

// Holds the engine for the profile code.
struct FProfileManagerLink
{
	UEngine* Engine = nullptr;
	static void* operator new(SIZE_T Size);
	static void operator delete(void* Memory);
};

class UGameEngine : public UEngine, public FGameFlowEngine
{
	DECLARE_BASE_CLASS(UGameEngine, UEngine, CLASS_Config | CLASS_Transient, Engine)

	FEngineLevel* GLevel;
	FEngineLevel* GEntry;
	FURL LastURL;
	DWORD GameFlags;
	FLOAT FocusCheckTime;
	FProfileManagerLink* ProfileManager;
	INT LoadingScreenIndex;
	UBOOL FirstDrawAfterLoad;
	// The frame rate the main loop measured.
	FLOAT FramesPerSecond;
	// The levels this engine loaded (the current one and the entry level among them).
	TArray<FLoadedLevel*> LoadedLevels;

	explicit UGameEngine(EInternal X);
	~UGameEngine() override;

	// --- Engine operations ------------------------------------------------------
	void Init() override;
	void Tick(FLOAT DeltaSeconds) override;
	void Exit() override;
	void Draw(UViewport* Viewport, UBOOL Present, BYTE* HitData, INT* HitSize) override;
	void MouseButtonHook(UViewport* Viewport, DWORD Buttons, FLOAT X, FLOAT Y) override;
	UViewport* MousePositionHook(UViewport* Viewport, FLOAT X, FLOAT Y) override;
	void SetPendingTravel(UViewport* Viewport, const TCHAR* URL, UBOOL Items, INT TravelType, const TCHAR* SaveGame) override;
	DWORD AnswerChallenge(DWORD Challenge) override;
	FLOAT GetMaxFrameRate() override { return 0.0f; }
	UBOOL SetPaused(UBOOL Pause) override;
	UBOOL IsMenuLevel() override;
	DOUBLE GetLevelTimeSeconds() override;
	UBOOL IsTimeDemoActive() override;

	// --- Travel, saves and loads ---------------------------------------------------
	// Goes to the URL; false with Error set, or with Error empty when the map could not be loaded.
	// Only game URLs are followed: another protocol is refused, never handed to the desktop.
	virtual UBOOL Browse(const FURL& URL, FString& Error);
	// Loads the URL's map as the current level; none (Error empty) when it could not be loaded.
	virtual FEngineLevel* LoadMap(const FURL& URL, FString& Error);
	virtual UBOOL SaveGame(const TCHAR* FileName);
	virtual UBOOL LoadGame(const TCHAR* FileName);
	// Shows (On) or hides what covers a save or a load: the map's load screen on every
	// viewport while the game flow loads a saved game, else the first viewport's save
	// message (LOADSCREEN_Save) or load message (LOADSCREEN_Load) with Text. False when
	// the message screen refuses; then nothing is drawn.
	UBOOL ShowLoadScreen(UBOOL On, const TCHAR* Text, INT Variant);
	// Spawns the play actor of player Player into the viewport; the controller, or none.
	virtual UObject* SpawnPlayActor(UViewport* Viewport, INT PlayerId, INT Index);
	// Both players of a networked co-operative game into the first viewport's
	// list, each played by the input of the entry its spawn chose.
	void SpawnNetworkPlayers(UViewport* First);

	// --- A lock-step game's events, applied alike on every station -------------------
	// A player noise: the local controller of the player's ID keeps its
	// loudness and the audio sounds it at Location; nothing while the level's
	// noise is suppressed.
	void ApplyLockStepNoise(INT PlayerId, FLOAT Loudness, BYTE Band, FLOAT Volume, const FVector& Location);
	// The game paused or went on: going on holds every local player's noise
	// back for a while; then every player controller of the level hears it.
	void ApplyLockStepPause(UBOOL Paused, const BYTE* Payload);
	// A game event for the first of the first viewport's local controllers,
	// or for the local controller of the player ID (an ID of no local entry,
	// below 0 among them, reaches nobody). False when none took it.
	UBOOL SendLockStepEventToFirstPlayer(INT Kind, const BYTE* Payload);
	UBOOL SendLockStepEvent(INT PlayerId, INT Kind, const BYTE* Payload);
	// Every local player's noise level through the fading rule.
	void DecayLockStepNoise(FLOAT (*Rule)(FLOAT Level));
	// The first viewport's player may not post a noise yet.
	UBOOL IsLockStepNoiseBlocked() const;
	// The frames after an unpause in which the local players post no noise;
	// the message number a controller hears the events with; a pause's kind.
	enum { LOCKSTEP_UNPAUSE_NOISE_FRAMES = 20, LOCKSTEP_SYNC_EVENT_MESSAGE = 25, LOCKSTEP_PAUSE_EVENT = 3 };

	// --- Game engine operations ---------------------------------------------------
	UBOOL CreateSessionPlayers();
	UBOOL InitMultiplayerSession();
	UBOOL EndMultiplayerSession(UBOOL Flag);
	UBOOL LoadMenus(const FURL& URL, UBOOL Visible, UBOOL Flag);
	UBOOL GHE_LoadMenus(INT Page, INT MenuType, const FURL& URL, UBOOL Visible, UBOOL Flag);
	void SendValueToInteractions(INT Value);
	UBOOL ShowEngineError(const TCHAR* Text);
	void LocalInitAudio(const FURL& URL);
	void UpdateStreamers(UViewport* Viewport);
	void SetGroupFlag(DWORD Flag);
	UBOOL InitVoiceChat();
	UBOOL ShutdownVoiceChat();
	UBOOL StartVoiceChat(UBOOL Host, INT Parameter);
	UBOOL StopVoiceChat();
	UBOOL IsVoiceChatStateOk(UBOOL Flag);
	// Whether the partner's voice is heard, and how loud (0..1).
	void SetVoiceChatVolume(FLOAT Enabled, FLOAT Volume);
	// Every viewport's menu interaction gets ForwardToAllMenus.
	void ForwardToAllMenus(INT Event, INT A, INT B);

	// The GAME= class text when it names a class of a code package the game
	// has loaded (never the map's own package); empty when refused.
	static FString MissionGameClassText(const TCHAR* Text, const TCHAR* MapPackage);
	// The numbered save's file name for a map text: the map's name without folder or extension, "_", the slot, ".sav".
	static FString NumberedSaveName(const TCHAR* MapText, INT Slot);
	// The play actor's login URL: the default URL, the player section of the user ini, PlayerID and Multi.
	FURL LoginURLFor(UBOOL NetworkPlayer, INT PlayerIndex) const;

	// The start map text of a command line: the first token, unless it is a
	// switch or a lone SERVER (the default local map then); a first SERVER is skipped.
	static FString StartMapText(const TCHAR* CmdLine);
	// The menu type of a map: 1 for "menu", 2 alone, 3 networked co-operative, 4 on one machine.
	INT MenuTypeFor(const TCHAR* MapName) const;

	// --- What the main loop asks of the engine --------------------------------------
	// Sets both lock-step session flags; with 0 the bridge's sync session is ended as well.
	void SetSyncSession(UBOOL Active);
	// Lock-step input is recorded or played back.
	UBOOL IsLockStepInput() const { return 0; }
	void SetFramesPerSecond(FLOAT InFramesPerSecond) { FramesPerSecond = InFramesPerSecond; }
	// Video capture (the program's one capture) and its fixed frame time.
	UBOOL IsCapturingVideo() const;
	UBOOL HasFixedFrameTime() const;
	FLOAT GetFixedFrameTime() const;
	void CaptureVideoFrame();
	// Set while a co-operative session travels to its map.
	UBOOL IsSyncSimHeld() const { return 0; }

	// --- What the game flow asks of the engine ----------------------------------------
	UClient* GetFlowClient() override { return Client; }
	URenderDevice* GetFlowRenderDevice() override { return RenderDevice; }
	UAudioSubsystem* GetFlowAudio() override { return Audio; }
	DWORD GetFlowGameFlags() override { return GameFlags; }
	void SetFlowGameFlags(DWORD Flags) override { GameFlags = Flags; }
	UBOOL GetFirstDrawAfterLoad() override { return FirstDrawAfterLoad; }
	void SetFirstDrawAfterLoad(UBOOL Value) override { FirstDrawAfterLoad = Value; }
	void DrawLoadScreen(UBOOL Present) override;
	void DrawMapLoadBar(FLOAT Fraction) override;
	// The save bar, Fraction 0..1 of its full width.
	void DrawSaveLoadBar(FLOAT Fraction);
	const TCHAR* GetCurrentMapText() override;
	// A console command; 0 also when a save, load or travel it asked for was refused.
	UBOOL ExecFlowCommand(const TCHAR* Cmd) override;
	UBOOL IsFlowMenuLevel() override { return IsMenuLevel(); }
	INT GetMissionDifficulty() override;
	void SetPlayersPaused(UBOOL Paused) override;

	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	void Destroy() override;
	void Serialize(FArchive& Ar) override;

protected:
	UViewport* FirstViewport() const;
	FEngineController* FirstController() const;
	FEngineMenuInteraction* MenuInteractionOf(UViewport* Viewport) const;
	// Every viewport's menu interaction shows the load screen LoadingScreenIndex picks for the map.
	void ShowLoadingScreens(const TCHAR* MapText);
	// Every player controller of the current level's game rules actor answers true.
	UBOOL PlayersAllow(UBOOL Saving);
	void TickLevels(FLOAT DeltaSeconds);
	void TakePendingTravel(UViewport* Viewport);
	void TakePendingSaveOrLoad();
	void InitLocalPlayers(const FURL& URL);
	// The game rules class of a map load: an allowed GAME=, else the ini's default, else the base class.
	UClass* GameRulesClassFor(const FURL& URL, const TCHAR* MapPackage);
	// Every local player's controller and pawn leave their level; the viewports lose their actors.
	void ReleaseLocalPlayers();
	// Forgets a level this engine loaded (its loaders reset); others are left alone.
	void UnloadLevel(FEngineLevel* Level);
	// A level this engine loaded, as the engine's level interface.
	FEngineLevel* OwnedLevelAt(INT Index) const;
	// One bar over the first viewport; on one machine in co-op the whole 640 x 480 screen first.
	void DrawProgressBar(const FProgressBarLayout& Bar, FLOAT Fraction, UBOOL FullScreenViewport);
	// The current level when this engine loaded it; none otherwise.
	FLoadedLevel* CurrentLoadedLevel() const;
	// Collects garbage keeping native objects, and every class object when asked; the engine
	// is kept through the collection whoever else holds it.
	void CollectGarbageKeepingEngine(UBOOL KeepClassObjects);
	// Every local controller of the list starts this many frames from now, all together.
	enum { COOP_START_FRAMES = 30 };
	void SetLocalStartFrames(FActorInputSelector* Players);
	// The save file for a FILENAME= value: AUTO, a plain save name, or the numbered slot.
	FString SaveFileFor(const TCHAR* Cmd, UBOOL& IsAuto, UBOOL& Refused);
	// The last command was a save, load or travel that recorded no request.
	UBOOL CommandRefused = 0;
	// "OBJ GARBAGE" asked for a collection: the tick runs it after its frame, with nothing of the frame on the stack.
	UBOOL PendingCollect = 0;
};

// The count of engine ticks, reset to 1 at each travel.
extern QWORD GFrameCounter;
// Set by "SAVEGAME FILENAME=AUTO"; read and cleared by the save.
extern UBOOL GIsAutoSave;
// The pending travel carries a save game to load.
extern UBOOL GIsTravelLoad;
// A save or a load is running.
extern UBOOL GIsSavingOrLoading;
extern FLocalNetPlayer GLocalNetPlayers[2];
