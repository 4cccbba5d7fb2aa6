// A viewport of the window driver: one game window. It turns window messages,
// the keyboard state and the mouse into the engine's key events, switches
// between windowed and fullscreen with the render device, captures the
// mouse and answers SETRES. The window and its messages come from the SDL
// window layer, whose messages carry the numbers of the Win32 model.
#pragma once

#include "engine/Client/UnViewport.h"
#include "engine/Input/InputKeys.h"
#include "platform/sdl/SdlWindows.h"

class UWindowsClient;
class UEngine;
class UInput;

// Window states.
enum { WINDOWSTATE_None = 0, WINDOWSTATE_Created = 1, WINDOWSTATE_Destroyed = 2 };

// Key actions of the engine's key events.
enum { KEYACTION_Press = 1, KEYACTION_Hold = 2, KEYACTION_Release = 3, KEYACTION_Axis = 4 };

// The engine's own key codes the viewport produces (beside those of the input layer).
enum
{
	KEY_MouseWheel = 231,
	KEY_WheelUp = 236,
	KEY_WheelDown = 237,
	KEY_JoyHatUp = 151,
	KEY_JoyHatDown = 152,
	KEY_JoyHatLeft = 153,
	KEY_JoyHatRight = 154,
	KEY_JoyPadForward = 196,
	KEY_JoyPadBack = 197,
	KEY_JoyPadLeft = 198,
	KEY_JoyPadRight = 199,
	KEY_JoyButton1 = 200,
	KEY_JoyTrigger = 214,
	KEY_JoyAltTrigger = 215,
	KEY_JoyStrafe = 224,
	KEY_JoyForward = 225,
	KEY_JoyTurn = 226,
	KEY_JoyLook = 233,
};

class UWindowsViewport : public UViewport
{
	DECLARE_CLASS(UWindowsViewport, UViewport, CLASS_Transient | CLASS_Config, WinDrv)
	DECLARE_WITHIN(UWindowsClient)

	plat::sdl::WindowId Window = 0;
	INT WindowState = WINDOWSTATE_None;
	void* ParentWindow = nullptr;
	INT HoldCount = 0;
	DWORD BlitFlags = 0;
	INT FrameStripped = 0;
	INT MinimisedOnFocusLoss = 0;
	INT MouseCaptured = 0;
	INT UseDIMouse = 0;
	INT SavedCursorX = -1, SavedCursorY = 0;
	INT SavedWindowRect[4] = {0, 0, 0, 0};
	INT SavedViewportWord = 0;
	INT DrawingEnabled = 0;
	INT Flag2 = 0, Flag3 = 0, Flag4 = 1;
	// The size the viewport last gave its own window, until the window reports it:
	// SDL reports a resize later, so a WM_SIZE of another size is the user's.
	INT SelfResize = 0;
	INT SelfResizeX = 0, SelfResizeY = 0;
	// Keys the viewport has pressed and not released, as the input object holds them.
	BYTE KeysHeld[256] = {};
	// Captured mouse travel from the window's moves, handed to the input with
	// the frame's reading of the devices (see UpdateInput).
	INT PendingMouseX = 0, PendingMouseY = 0;
	// Keys repeat outside lock-step play.
	INT RepeatKey = 0;
	DOUBLE NextRepeatTime = 0.0;
	FLOAT FirstRepeatDelay = 0.5f;
	FLOAT RepeatDelay = 0.05f;
	// The left, right and middle buttons were dragged while held.
	UBOOL Dragged[3] = {0, 0, 0};

	// The driver's part of construction (after the base viewport's).
	void InitWindowsViewport();

	UWindowsClient* GetWindowsClient() const;
	UEngine* GetEngine() const;

	// --- The window ---------------------------------------------------------------
	void OpenWindow(void* Parent, UBOOL Temporary, INT NewX, INT NewY, INT OpenX, INT OpenY) override;
	void CloseWindow() override;
	void ShowWindow() override;
	void DestroyWindow() override;
	void* GetWindow() override;
	void* GetParentWindow() { return ParentWindow; }
	UBOOL IsFullscreen() override { return (BlitFlags & BLIT_Fullscreen) != 0; }
	UBOOL ChangeSize(DWORD NewBlitFlags, INT NewX, INT NewY) override;
	UBOOL ResizeWindow(DWORD NewBlitFlags, INT NewX, INT NewY);
	// Opens the device class at the size; false when it cannot be loaded or set up.
	UBOOL TryRenderDevice(const TCHAR* ClassName, INT NewX, INT NewY, UBOOL Fullscreen);
	// A device that draws only full screen gives way to the windowed device at the window's size.
	void SwitchToWindowedDevice();
	// The device SwitchToWindowedDevice replaced: its own mode change may still be running when the
	// switch is asked, so it goes when the next frame begins (or with the viewport).
	URenderDevice* RetiredDevice = nullptr;
	UBOOL SwitchingDevice = 0;
	void UpdateCaption();
	void UpdateCursor();
	void Repaint(UBOOL Blit) override;
	UBOOL BeginFrame(BYTE* HitData, INT* HitSize) override;
	// Only a window of a window system with a screen shows what is drawn.
	UBOOL ShowsFrames() const override;

	// The window procedure: the message numbers of the Win32 model.
	plat::LRESULT ViewportWndProc(plat::UINT Message, plat::WPARAM WParam, plat::LPARAM LParam);

	// --- Input --------------------------------------------------------------------
	UBOOL InputEvent(INT Key, INT Action, FLOAT Value) override;
	void PumpMessages(INT Mode);
	void UpdateInput(UBOOL Reset) override;
	UBOOL IsKeyDown(INT Key) override;
	INT GetKeyState(INT Key, UBOOL Mask) override;
	void SetMouseCapture(UBOOL Capture, UBOOL Clip, UBOOL FocusOnly) override;
	// Two players share the input in lock-step (or one machine has an extra local player).
	UBOOL IsLockStep() const;

	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	void Destroy() override;

	// The player controller asks for a frame every tick. The controller's flag
	// word is not reachable through its interface: a viewport with a player
	// controller draws continuously, as the game's controllers ask.
	UBOOL IsContinuousDrawing() const { return Actor != nullptr; }

	// Raised around the viewport's own window changes.
	struct FHoldCount
	{
		explicit FHoldCount(INT& InCount) : Count(InCount) { ++Count; }
		~FHoldCount() { --Count; }
		INT& Count;
	};

	// The selected controller's button and hat commands into the input object's bindings, and back
	// (the way back also writes the controller's profile).
	void CopyJoystickBindings();
	void StoreJoystickBindings();

private:
	plat::LRESULT InputMessage(plat::UINT Message, plat::WPARAM WParam, plat::LPARAM LParam);
	void DefaultSize(UBOOL Fullscreen, INT& X, INT& Y) const;
	void ResizeOwnWindow(INT X, INT Y);
	// After a mode switch of the window: a size it now has is the viewport's own doing.
	void MarkOwnSize(INT OldX, INT OldY);
	UBOOL ApplySize(DWORD NewBlitFlags, INT NewX, INT NewY, UBOOL MoveToOrigin);
	plat::LRESULT KeyDown(plat::WPARAM Key, plat::LPARAM LParam);
	// The player's menus exist to take Escape and the window's close.
	UBOOL HasMenus() const;
	plat::LRESULT ButtonDown(INT Key, INT DragIndex);
	plat::LRESULT ButtonUp(INT Key, INT DragIndex);
	void MouseMove(plat::WPARAM WParam, plat::LPARAM LParam);
	void Wheel(INT Delta);
	void ClientCentre(INT& X, INT& Y) const;
	void RepaintUnlessContinuous();
	// A time demo plays this frame's device events instead of the devices.
	UBOOL ReplayDemo(UBOOL Reset);
	// The selected joystick's axes into the input object, its stick, buttons,
	// hat and triggers into key events; its keys are marked in Handled.
	void ReadJoystick(UBOOL* Handled, UBOOL LockStep);
	// Presses or releases a joystick key when its state changes.
	void SetJoystickKey(INT Key, UBOOL Down, UBOOL LockStep);
};
