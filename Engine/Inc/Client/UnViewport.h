// A viewport of the client: one game window with its canvas, render device,
// local players (one input object each) and the menu interaction open on it.
// The platform's viewport fills in the window, device and message operations;
// this base draws headless (no window) so that the engine runs without one.
#pragma once

#include <memory>

#include "engine/Client/UnPlayer.h"
#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UClient;
class URenderDevice;
class FRenderInterface;
class FActorInputSelector;
class FEngineInput;

// The window's BlitFlags, as ChangeSize takes them.
enum
{
	BLIT_Fullscreen = 0x1,
	BLIT_Temporary = 0x2,
	BLIT_DrawingModeA = 0x10,
	BLIT_NoStoreSize = 0x20,
	BLIT_DrawingModeC = 0x80,
	BLIT_DrawingModeB = 0x100,
};

class UViewport;

// Mouse-button hook codes of SetMouseButtonsDown.
enum
{
	MOUSEHOOK_FirstPress = 8,
	MOUSEHOOK_LastRelease = 16,
};

// The canvas as the viewport sees it (the canvas layer implements it).
class FViewportCanvas
{
public:
	virtual ~FViewportCanvas() = default;
	virtual void Init(UViewport* Viewport) = 0;
};

// The view settings of a viewport's actor, kept while no level holds the
// viewport: a level letting its viewports go saves them here and the next
// level hands them back to the camera it gives the viewport.
struct FSavedViewSettings
{
	// Nothing is handed back before something was saved.
	UBOOL bSaved = 0;
	DWORD ShowFlags = 0;
	INT RenderMode = 0;
	INT ViewMode = 0;
	FLOAT OrthoZoom = 0.f;
	FLOAT FOVAngle = 0.f;
	DWORD DisplayFlags = 0;
};

// A viewport's screen effect: the mode a level pushes and the four values
// the mode's previous run left, cleared when a new mode arrives.
struct FViewportEffect
{
	INT Mode = 0;
	INT Values[4] = {0, 0, 0, 0};
};

class UViewport : public UPlayer
{
	DECLARE_CLASS(UViewport, UPlayer, CLASS_Transient | CLASS_Config, Engine)

	UObject* Canvas = nullptr;
	// None until something gives the viewport a screen effect.
	std::unique_ptr<FViewportEffect> Effect;
	// The input object of the current local player.
	UObject* Input = nullptr;
	URenderDevice* RenderDevice = nullptr;
	FActorInputSelector* LocalPlayers = nullptr;
	INT InputReadThisFrame = 0;
	UObject* MenuInteraction = nullptr;
	INT MenuType = 0;
	UObject* MenuReference = nullptr;
	DOUBLE LastPresentTime = 0.0;
	INT RepaintPending = 0;
	INT SizeX = 0, SizeY = 0;
	INT BytesPerPixel = 4;
	INT FrameCount = 0;
	INT Current = 0;
	INT MouseButtonsDown = 0;
	DWORD LockFlags = 0;
	FVector CapturePosition;
	INT SplitScreen = 0;
	// Where the viewport's picture starts on the screen (the second player's half in split screen).
	INT OriginX = 0, OriginY = 0;
	// A letter-boxed view shows the level in a band SizeY / LetterboxScale high.
	UBOOL LetterboxActive = 0;
	FLOAT LetterboxScale = 1.f;
	// The frame is the second pass of a split view, or the secondary view of a frame.
	INT SecondaryRenderPending = 0;
	INT NoSecondaryMode = 0;
	UBOOL DrawingSecondary = 0;
	FLOAT SecondaryFactor = 1.66f;
	INT TravelType = 0;
	FString TravelURL;
	FString TravelSaveGame;
	INT TravelItems = 0;
	DOUBLE CurrentTime = 0.0;
	DOUBLE LevelTime = 0.0;
	BYTE* TemporaryPixels = nullptr;
	INT Pitch = 0;
	FRenderInterface* RenderInterface = nullptr;
	INT LockValue = 0;
	INT RenderingScene = 0;
	INT HitTesting = 0;
	// The lit game view draws the level's ocean water while this is set.
	INT ShowOcean = 1;
	TArray<BYTE> HitStack;
	TArray<INT> HitSizes;
	BYTE DisplayOptionsPending = 0;
	INT PlayerFlagA = 0;
	INT PlayerFlagB = 1;
	INT DepthTargetWidth = 1024;
	INT DepthTargetHeight = 1024;
	BYTE TrilinearFilter = 0;
	INT AnisotropyLevel = 0;
	FSavedViewSettings SavedView;

	// Made inside a client (its outer) with Players local players.
	void InitViewport(INT Players);
	// Gives the local players' list entries, each with its input, until it holds Players.
	void AddPlayerEntries(INT Players);
	UClient* GetClient() const;
	FEngineInput* GetEngineInput() const;
	FClientEngine* GetClientEngine() const override;

	// --- Frames ---------------------------------------------------------------
	virtual void ReadInput(FLOAT DeltaSeconds);
	virtual UBOOL BeginFrame(BYTE* HitData, INT* HitSize);
	virtual void EndFrame();
	virtual UBOOL Present(UBOOL Flag);
	virtual UBOOL InputEvent(INT Key, INT Action, FLOAT Value) { (void)Key; (void)Action; (void)Value; return 1; }
	virtual void SetUseAnalogAsPad(INT Value);
	virtual INT SetMouseButtonsDown(INT Down);
	virtual void UpdateInput(UBOOL Reset) { (void)Reset; }
	virtual UBOOL IsKeyDown(INT Key) { (void)Key; return 0; }
	virtual INT GetKeyState(INT Key, UBOOL Mask) { (void)Key; (void)Mask; return 0; }

	// --- The window (the platform's viewport) ------------------------------------
	// Its frames reach a screen; a viewport without a window draws nowhere.
	virtual UBOOL ShowsFrames() const { return 0; }
	virtual UBOOL IsFullscreen() { return 0; }
	virtual void* GetWindow() { return nullptr; }
	virtual void OpenWindow(void* Parent, UBOOL Temporary, INT NewX, INT NewY, INT OpenX, INT OpenY);
	// The render device's new mode reaches the window: BlitFlags 0x01 fullscreen, 0x10 a device mode,
	// 0x20 a split-screen pass that keeps the stored window sizes. A viewport without a window only
	// takes the drawing size.
	virtual UBOOL ChangeSize(DWORD BlitFlags, INT NewX, INT NewY);
	// A mode of the whole window (not a split-screen half, not a temporary viewport) becomes the client's full window size.
	void NoteWindowSize(DWORD BlitFlags);
	virtual void CloseWindow() {}
	virtual void ShowWindow() {}
	virtual void DestroyWindow() {}
	virtual void SetMouseCapture(UBOOL Capture, UBOOL Clip, UBOOL FocusOnly) { (void)Capture; (void)Clip; (void)FocusOnly; }
	virtual void Repaint(UBOOL Blit) { (void)Blit; }

	// --- Menus ----------------------------------------------------------------
	virtual UBOOL LoadMenus(INT Type, INT Page, UBOOL FlagA, UBOOL FlagB);
	virtual UBOOL UnloadMenus();
	virtual UBOOL InitMenusManagers();
	void ApplyDisplayOptions();

	// --- View modes of the player controller ----------------------------------------
	UBOOL UsesStandardView(UBOOL LevelOptionFlag);
	UBOOL IsSpecialVisionMode();
	UBOOL IsVisionMode39();
	void CycleVisionMode();
	UBOOL IsVisionMode13To15();

	// --- Hit testing ----------------------------------------------------------
	void PushHit(const BYTE* Data, INT Count);
	void PopHit(UBOOL Force);

	// SelectDefault with the toggle, which the alternate-player flag inverts afterwards.
	UBOOL SelectAlternatePlayer(UBOOL* Toggle);

	void Message(const TCHAR* Text, INT Time) override;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	void Destroy() override;
	void Serialize(FArchive& Ar) override;

	// How deep EXEC files may run each other.
	enum { MAX_EXEC_DEPTH = 8, MAX_EXEC_NAME = 63 };

private:
	UBOOL ExecFile(const TCHAR* Name, FOutputDevice& Ar);
	INT ExecDepth = 0;
};

// Split-screen drawing alternates its players while this is set.
extern UBOOL GAlternatePlayer;
