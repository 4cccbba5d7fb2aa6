// APlayerController: the controller of a local player, with the screen flash.
#pragma once

#include "engine/Level/Controller.h"
#include "engine/Client/PlayerInterfaces.h"
#include "core/Base/Strings.h"

class UPlayer;
class UPlayerInput;
class FRenderInterface;

enum EFlashFlags : DWORD
{
	FLASH_RestartTimeBase = 0x1,
};

// Bit of APlayerController::StateFlags: rumble goes on while the level is paused.
enum : DWORD { PSF_RumbleWhilePaused = 0x200 };

// Bits of APlayerController::ShowFlags the level reads.
enum EPlayerShowFlags : DWORD
{
	// The controller keeps its level pointer when a level is post-loaded.
	SHOW_KeepLevelOnLoad = 0x100,
	// A camera-class controller ticks (cameras without it skip their tick).
	SHOW_CameraTicks = 0x800,
};

// The force-feedback object of a player controller: script fills the two
// rumble values through its "Update" event.
class UForceFeedback : public UObject
{
	DECLARE_CLASS(UForceFeedback, UObject, 0, Engine)

	FLOAT IntensityA = 0.f;
	FLOAT IntensityB = 0.f;
};

// -1 while no full-screen sequence runs; rumble stops while one does.
extern INT GMovieState;

// Where the screen flash reads its clock: the processor cycle counter and its
// seconds per cycle. Tests substitute a manual clock.
struct FFlashClock
{
	DWORD (*ReadCycles)() = nullptr;
	DOUBLE SecondsPerCycle = 0.0;
};
void appSetFlashClock(const FFlashClock& Clock);
const FFlashClock& appGetFlashClock();

// What the screen flash hands the render interface each frame.
class FScreenFlashSink
{
public:
	virtual ~FScreenFlashSink() = default;
	virtual void SetScreenFlash(INT Mode, FLOAT A, FLOAT B) = 0;
};

// Bits of the player controller's game-state word.
enum EPlayerStateFlags : DWORD
{
	PSF_SaveFailed = 1u << 2,
	PSF_LoadFailed = 1u << 3,
	PSF_Paused = 1u << 4,
};

// Bits of the player controller's viewport and input flags word.
enum EPlayerViewFlags : DWORD
{
	PVF_FrameNotMeasured = 0x10,
	PVF_VideoShown = 0x40,
	PVF_AxisUnlock = 0x80,
	PVF_SwallowBindings = 0x100,
	PVF_EmbeddedWindow = 0x200,
	PVF_MenuCursorFollowsMouse = 0x400,
	PVF_DrawContinuously = 0x2800,
};

enum
{
	// Bit 0 of the marker word: set around a save or a load.
	PMF_SaveLoad = 0x1,
	// Set on the controller (and PF_LocalPlayerActive on its pawn) when its viewport selects it.
	PAF_Active = 0x4,
	// Bit of the controller's shadow options: the characters it sees cast shadows.
	PSO_CharacterShadows = 0x4,
	// View modes whose controller outlives its player.
	VIEWMODE_KeepControllerA = 20,
	VIEWMODE_KeepControllerB = 21,
};

class USound;

class FLevelSceneNode;

class APlayerController : public AController, public FEngineController
{
	DECLARE_CLASS(APlayerController, AController, 0, Engine)
	AActor* GetViewTarget() override { return ViewTarget; }
	void StaticConstructor();

	UPlayer* Player = nullptr;
	// The player viewport's size, copied when a viewport takes the controller.
	FLOAT ViewSizeX = 0.f;
	FLOAT ViewSizeY = 0.f;
	DWORD StateFlags = 0;
	DWORD MarkerFlags = 0;
	DWORD ViewFlags = 0;
	DWORD DisplayFlags = 0;
	DWORD ActiveFlags = 0;
	INT ViewMode = 0;
	INT RenderMode = 0;
	// Bit PRF_PerPixelLighting: shader level 1 lights the basic material per pixel where it can.
	DWORD RenderFlags = 0;
	enum { PRF_PerPixelLighting = 0x2 };
	// The option words the lit view reads: bit 0 of GlowOptions asks for the
	// glow sequence over the frame; bit 1 of PostOptions keeps the scene out of the HDR target
	// (no capture, no post-processing); bit 5 of ScreenOptions adds the view glow.
	DWORD GlowOptions = 0;
	// The client's specular lighting switch as the settings last handed it over.
	UBOOL bSpecularLighting = 0;
	DWORD PostOptions = 0;
	DWORD ScreenOptions = 0;
	// Bit 0 of the render option word lights the frame fully (characters take part in shadows); bit 2
	// lets sky sections open their sky zone's view (on unless switched off); bit 3 lays the level's
	// noise over the lit view.
	enum { PRO_FullLighting = 0x1, PRO_Sky = 0x4, PRO_NoiseOverlay = 0x8 };
	DWORD RenderOptions = PRO_Sky;
	enum { PGO_Glow = 0x1, PPO_NoSceneTexture = 0x2, PSCO_ViewGlow = 0x20 };
	// Which entry of the level's vision table the vision views warp by (3 reads as 2, and keeps the
	// lit view unwarped).
	BYTE VisionIndex = 3;
	// Bit 2: the characters this player sees cast shadows.
	BYTE ShadowOptions = PSO_CharacterShadows;
	// Input is ignored until the engine's frame counter reaches this frame.
	QWORD StartFrame = 0;
	FLOAT FOVAngle = 0.f;
	FString PlayerName;
	// Two further objects whose script commands a player's command line reaches.
	UObject* CommandObjects[2] = {nullptr, nullptr};
	FLOAT FlashDuration = 0.f;
	FLOAT FlashTime = 0.f;
	FLOAT FlashIntensity = 0.f;
	DWORD FlashFlags = 0;
	DWORD FlashCycleStamp = 0;
	FLOAT FlashBlend = 0.f;
	FLOAT FlashAmount = 0.f;
	// How much noise around the player hides the noise he makes, as the audio
	// works it out each frame: the lasting background and what plays now,
	// which starts from the base level.
	FLOAT AmbientMaskingLevel = 0.f;
	FLOAT SoundMaskingLevel = 0.f;
	FLOAT BaseSoundMaskingLevel = 0.f;
	// The device the player looks through (a laser microphone, a camera) and
	// its two words, which the device keeps: bit 0 of the flags while it is in
	// use, bit 0 of the state while it listens.
	AActor* ViewObject = nullptr;
	DWORD ViewObjectFlags = 0, ViewObjectState = 0;
	// Where the player hears the near variant of a partner's distant sound.
	AActor* ListeningActor = nullptr;
	// Login, view and input state the level's login, views and tick use.
	// Must be non-zero for a login to succeed.
	INT LoginLink = 0;
	UForceFeedback* ForceFeedback = nullptr;
	// Input words kept across the viewport's input reset and cleared after the player tick.
	INT InputAxisA = 0;
	INT InputAxisB = 0;
	DWORD ShowFlags = 0;
	AActor* ViewTarget = nullptr;
	// Aiming at a far target is allowed while the aim value differs from this.
	FLOAT AimRestValue = 0.f;
	UBOOL bPlayersPaused = 0;
	// What the player hears when he raises an AI zone's alarm.
	USound* AlarmSound = nullptr;
	// Bit 0x1 is set at every paused frame for viewport actors.
	DWORD PauseFlags = 0;
	UObject* PlayerInput = nullptr;
	// The mouse settings the controller's moves use; a local player's comes
	// from its configuration, a partner's from his station.
	UPlayerInput* InputOptions = nullptr;
	// Orthographic views (modes 13-15) show OrthoZoom / 15 world units across;
	// 0 until set, when they show their default width.
	FLOAT OrthoZoom = 0.f;
	// Aim: bit 0x1 fine aim is on, bit 0x2 its factor may be adjusted; the
	// factor scales the aim axes while fine aim is on (kept in 0.2001..1).
	DWORD AimFlags = 0;
	FLOAT FineAimFactor = 1.f;
	// Non-zero: keys bound to movement reach the menus as the arrow keys.
	INT MenuKeys = 0;
	// The menu cursor in screen pixels, and what lies under it in the world.
	FLOAT MenuCursorX = 0.f;
	FLOAT MenuCursorY = 0.f;
	FVector CursorWorldPoint = FVector(0.f, 0.f, 0.f);
	FVector CursorCameraLocation = FVector(0.f, 0.f, 0.f);
	// The player's noise in a lock-step game (his loudness is the controller's
	// NoiseLevel, fading while the game runs): the frame up to which he posts
	// no noise, and the actor his noises sound from.
	INT NoiseBlock = 0;
	AActor* SoundEmitter = nullptr;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	// An event of a lock-step game for this player (its message number, the
	// event's kind and payload), on every station in the same step; true when
	// something took it. The game's controllers hand it to their menus.
	virtual UBOOL ReceiveSyncEvent(INT Message, INT Kind, const BYTE* Payload)
	{
		(void)Message; (void)Kind; (void)Payload;
		return 0;
	}
	// A viewport taking the controller starts its input system and lends it its size and its
	// client's glow setting.
	void SetPlayer(UPlayer* InPlayer) override;
	void SetSpecularLighting(UBOOL On) override { bSpecularLighting = On != 0; }
	void SetGlowRequested(UBOOL On) override { GlowOptions = On ? GlowOptions | PGO_Glow : GlowOptions & ~static_cast<DWORD>(PGO_Glow); }

	// The player controller's own operations; the game's controllers give them their meaning.
	virtual void PlayerHook1() {}
	virtual void PlayerHook2() {}
	virtual UBOOL PlayerQuery1() { return 0; }
	virtual void UpdateForceFeedback(FLOAT DeltaSeconds);
	virtual INT PlayerQuery2() { return 0; }
	virtual void PlayerHook3() {}
	virtual UBOOL PlayerQuery3() { return 0; }
	virtual UBOOL PlayerQuery4() { return 0; }
	virtual UBOOL PlayerQuery5() { return 0; }
	virtual void PlayerHook4(INT A, INT B) { (void)A; (void)B; }
	// While the scene draws this controller's pawn: the extras it shows beyond the mesh, queued into Context.
	virtual void RenderPawnExtras(FLevelSceneNode* Node, struct FPawnExtrasContext& Context, UBOOL bFlag)
	{
		(void)Node; (void)Context; (void)bFlag;
	}

	// --- What the engine, viewports and canvas ask of the player's controller ---
	UObject* GetPawn() override;
	UBOOL IsPaused() override { return (StateFlags & PSF_Paused) != 0; }
	void SetPaused(UBOOL Paused) override { SetBit(StateFlags, PSF_Paused, Paused); }
	void SetSaveLoadMarker() override { MarkerFlags |= PMF_SaveLoad; }
	void SetSaveFailed(UBOOL Failed) override { SetBit(StateFlags, PSF_SaveFailed, Failed); }
	void SetLoadFailed(UBOOL Failed) override { SetBit(StateFlags, PSF_LoadFailed, Failed); }
	// Handed to the menus interaction of the player's viewport, which gives it to this controller's menus.
	void SendMenuEvent(INT Code, INT Flag, const TCHAR* Text) override;
	void WriteTravelData(FString& Out, UBOOL Items) override;
	UBOOL CanSaveGame() override;
	UBOOL CanLoadGame() override;
	UBOOL GameFlowSetPause(UBOOL Pause) override;
	void PlayerCalcView(UObject*& ViewActor, FVector& CameraLocation, FRotator& CameraRotation) override;
	FLOAT GetFOV() override { return FOVAngle; }
	void SetFOV(FLOAT FOV) override { FOVAngle = FOV; }
	INT GetViewMode() override { return ViewMode; }
	void SetViewMode(INT Mode) override { ViewMode = Mode; }
	void SetRenderMode(INT Mode) override { RenderMode = Mode; }
	void SetStartFrame(QWORD Frame) override { StartFrame = Frame; }
	void GetViewSize(FLOAT& X, FLOAT& Y) override { X = ViewSizeX; Y = ViewSizeY; }
	void SetViewSize(FLOAT X, FLOAT Y) override { ViewSizeX = X; ViewSizeY = Y; }
	void SetVideoShown(UBOOL Shown) override { SetBit(ViewFlags, PVF_VideoShown, Shown); }
	// Only the display bits 0 and 2 exist; other bit numbers change nothing.
	void SetDisplayFlag(INT Bit, UBOOL On) override;
	void MarkActive() override;
	void DestroyWithPlayer() override;
	UBOOL ExecInWorld(const TCHAR* Cmd, FOutputDevice& Ar) override;
	// Whether the force-feedback object may drive the rumble.
	virtual UBOOL ForceFeedbackAllowed() { return 1; }

	void StartScreenFlash(FLOAT Duration, FLOAT Intensity);
	// Advances the envelope once per drawn frame; the sink gets it unless bSkip.
	void UpdateScreenFlash(void* Scene, FScreenFlashSink* Sink, UBOOL bSkip);

	void eventPlayerTick(FLOAT DeltaTime);
	void eventPlayerInput(FLOAT DeltaTime);
	void eventInitInputSystem();
};

class ACamera : public APlayerController
{
	DECLARE_CLASS(ACamera, APlayerController, 0, Engine)
};
