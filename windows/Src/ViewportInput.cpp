// The input side of the game window: key, character, mouse and wheel
// messages, the raw mouse, the keyboard synchronisation and key repeats,
// and the mouse capture.
#include "windows/WindowsViewport.h"
#include "windows/WindowsClient.h"
#include "windows/WinJoystickMgr.h"

#include "engine/Client/ClientEngine.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Game/GameFlow.h"
#include "engine/Input/UnInput.h"
#include "engine/Session/UnEngine.h"
#include "core/Base/SafeArith.h"

#include "core/System/StartUp.h"

using namespace plat;
using namespace plat::sdl;

namespace
{
	// The button codes that InputMessage passes to ButtonDown and ButtonUp. They index KeysHeld,
	// so a button added there has to be added here as well.
	const INT MouseButtonKeys[] = {1, 2, 4, 5, 6};
	// A drag is more than this many pixels of movement while a button is held.
	const INT DragThreshold = 4;
}

UBOOL UWindowsViewport::IsLockStep() const
{
	UEngine* E = GetEngine();
	return E && E->IsLockStepGame();
}

// KeysHeld is updated before the engine sees the event, so callers can test it straight after.
// Only presses and releases change it, and a key outside 0 to 255 still reaches the engine. Under
// lock-step the result is 1 whatever the engine answered.
UBOOL UWindowsViewport::InputEvent(INT Key, INT Action, FLOAT Value)
{
	if (Key >= 0 && Key < 256)
	{
		if (Action == KEYACTION_Press) KeysHeld[Key] = 1;
		else if (Action == KEYACTION_Release) KeysHeld[Key] = 0;
	}
	FClientEngine* Engine = GetClientEngine();
	if (!IsLockStep()) return Engine ? Engine->InputEvent(this, Key, Action, Value) : 0;
	// Lock-step: the input object routes the event to the shared input.
	UInput* In = Cast<UInput>(Input);
	// The earlier value is put back afterwards, because a caller may have set the flag already, as
	// UpdateInput does around the joystick.
	const INT WasLockStep = In ? In->LockStepInput : 0;
	if (In) In->LockStepInput = 1;
	if (Engine) Engine->InputEvent(this, Key, Action, Value);
	if (In) In->LockStepInput = WasLockStep;
	return 1;
}

// A result of 1 means that recorded events were played, and UpdateInput then leaves the real
// devices unread. Under lock-step, unless resetting, the local players are asked in turn until one
// has events. With three players the host asks 0, 1, 2 and the others ask 2, 1, 0.
UBOOL UWindowsViewport::ReplayDemo(UBOOL Reset)
{
	UEngine* E = GetEngine();
	if (IsLockStep() && !Reset)
	{
		const INT Count = LocalPlayers ? LocalPlayers->Num() : 0;
		const UBOOL FirstToLast = E && E->SessionRole == SESSION_Host;
		for (INT Step = 0; Step < Count; ++Step)
		{
			const BYTE Index = static_cast<BYTE>(FirstToLast ? Step : Count - 1 - Step);
			UInput* Player = Cast<UInput>(LocalPlayers->GetInput(Index));
			if (Player && Player->ReplayDeviceEvents(Reset)) return 1;
		}
		return 0;
	}
	UInput* Own = Cast<UInput>(Input);
	return Own && Own->ReplayDeviceEvents(Reset);
}

void UWindowsViewport::RepaintUnlessContinuous()
{
	if (!IsContinuousDrawing()) Repaint(1);
}

void UWindowsViewport::ClientCentre(INT& X, INT& Y) const
{
	INT W = 0, H = 0;
	GetClientSize(Window, W, H);
	X = W / 2;
	Y = H / 2;
}

UBOOL UWindowsViewport::HasMenus() const
{
	FEngineMenuInteraction* Menus = appInterfaceOf<FEngineMenuInteraction>(MenuInteraction);
	return Menus && Menus->HasMenus();
}

LRESULT UWindowsViewport::KeyDown(WPARAM Key, LPARAM LParam)
{
	if (!MouseCaptured) SetMouseCapture(1, 1, 0);
	// The Alt state when the key went down (the key table may have moved on
	// since, with later events of the same pump already taken).
	const UBOOL Alt = ((LParam >> 29) & 1) != 0;
	// Alt+F4 never reaches the engine as a key. It acts only in game flow state 1, where the
	// controller gets a menu event, or the game exits if there is no controller.
	if (Key == VK_F4 && Alt)
	{
		if (GEngineGameFlow && GEngineGameFlow->GetState() == 1)
		{
			if (FEngineController* Controller = GetController()) Controller->SendMenuEvent(40, 0, nullptr);
			else appRequestExit(0);
		}
		return 0;
	}
	// Until there are menus to open, Escape ends the game as closing the window does.
	if (Key == VK_ESCAPE && !HasMenus())
	{
		appRequestExit(0);
		return 0;
	}
	if (Key == VK_RETURN && Alt)
	{
		// Drawing stays off while the render device changes mode. SetRes is called only when the
		// viewport is not already fullscreen.
		DrawingEnabled = 0;
		UWindowsClient* Client = GetWindowsClient();
		if (!IsFullscreen() && RenderDevice && Client)
			RenderDevice->SetRes(this, Client->FullscreenViewportX, Client->FullscreenViewportY, 1);
		Flag3 = 0;
		DrawingEnabled = 1;
		return 0;
	}
	if (InputEvent(static_cast<INT>(Key), KEYACTION_Press, 1.0f)) RepaintUnlessContinuous();
	return 0;
}

// DragIndex is the button's slot in Dragged, or -1 for the two extra buttons, which have none.
LRESULT UWindowsViewport::ButtonDown(INT Key, INT DragIndex)
{
	UWindowsClient* Client = GetWindowsClient();
	const UBOOL MenuLoop = Client && Client->MenuLoopActive;
	if (!MenuLoop && !MouseCaptured) SetMouseCapture(1, 1, 0);
	// With the raw mouse in use, UpdateInput reports the buttons, so reporting them here too would
	// double each press. The capture above is still taken.
	if (UseDIMouse || MenuLoop) return 0;
	if (DragIndex >= 0) Dragged[DragIndex] = 0;
	InputEvent(Key, KEYACTION_Press, 1.0f);
	SetMouseButtonsDown(1);
	return 0;
}

LRESULT UWindowsViewport::ButtonUp(INT Key, INT DragIndex)
{
	UWindowsClient* Client = GetWindowsClient();
	if (UseDIMouse || (Client && Client->MenuLoopActive)) return 0;
	// The release comes first so that KeysHeld no longer counts this button when the loop below
	// looks for others still held.
	InputEvent(Key, KEYACTION_Release, 1.0f);
	UBOOL AnyHeld = 0;
	for (INT Button : MouseButtonKeys) AnyHeld |= KeysHeld[Button] != 0;
	if (!AnyHeld && !IsFullscreen())
	{
		SetMouseButtonsDown(0);
		// Read before this button's own flag is cleared below. A drag with any of the three
		// buttons keeps the release from counting as a click.
		const UBOOL WasDragged = Dragged[0] || Dragged[1] || Dragged[2];
		// A click: the engine's click hook is empty in the game, the frame shows the press.
		if (SizeX && SizeY && !WasDragged) RepaintUnlessContinuous();
	}
	if (DragIndex >= 0) Dragged[DragIndex] = 0;
	return 0;
}

// One roll is reported both as an axis value and as a key that goes down and up at once. A Delta
// of -120 gives an axis event of -120 and then a press and release of KEY_WheelDown, which leaves
// nothing held.
void UWindowsViewport::Wheel(INT Delta)
{
	if (UseDIMouse || Delta == 0) return;
	InputEvent(KEY_MouseWheel, KEYACTION_Axis, static_cast<FLOAT>(Delta));
	const INT Key = Delta > 0 ? KEY_WheelUp : KEY_WheelDown;
	InputEvent(Key, KEYACTION_Press, 1.0f);
	InputEvent(Key, KEYACTION_Release, 1.0f);
}

// There are four cases. With the raw mouse only the first viewport's pointer is updated; during a
// menu loop the move is ignored; when fullscreen or captured the move counts as travel; otherwise
// the pointer position itself is stored and reported.
void UWindowsViewport::MouseMove(WPARAM WParam, LPARAM LParam)
{
	UWindowsClient* Client = GetWindowsClient();
	FClientEngine* Engine = GetClientEngine();
	UEngine* GameEngine = GetEngine();
	if (UseDIMouse)
	{
		INT X = 0, Y = 0;
		GetCursorPosition(Window, X, Y);
		if (UViewport* First = Client ? Client->GetFirstViewport() : nullptr)
		{
			First->PointerX = static_cast<FLOAT>(X);
			First->PointerY = static_cast<FLOAT>(Y);
		}
	}
	else if (Client && Client->MenuLoopActive)
		return;
	else if (IsFullscreen() || SavedCursorX != -1)
	{
		// The pointer was last put at the centre, so the first move is measured from there and
		// each later one from the move before it. From a centre of 400, moves to 405 and 403 give
		// steps of 5 and -2: SumX is 3 and Travel is 7.
		INT RefX, RefY;
		ClientCentre(RefX, RefY);
		const INT CentreX = RefX, CentreY = RefY;
		INT SumX = 0, SumY = 0, Travel = 0;
		UBOOL Moved = 0;
		WPARAM LastButtons = WParam;
		LPARAM Position = LParam;
		for (;;)
		{
			const INT X = SignedLoWord(Position), Y = SignedHiWord(Position);
			const INT DX = X - RefX, DY = Y - RefY;
			RefX = X;
			RefY = Y;
			SumX += DX;
			SumY += DY;
			Travel += (DX < 0 ? -DX : DX) + (DY < 0 ? -DY : DY);
			if (DX || DY)
			{
				Moved = 1;
				DWORD Buttons = static_cast<DWORD>(LastButtons & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON));
				if (LastButtons & MK_XBUTTON1) Buttons |= 0x2000;
				if (LastButtons & MK_XBUTTON2) Buttons |= 0x4000;
				// The modifier keys come from KeysHeld, the buttons from the message itself.
				if (KeysHeld[VK_SHIFT]) Buttons |= 0x100;
				if (KeysHeld[VK_CONTROL]) Buttons |= 0x80;
				if (KeysHeld[VK_MENU]) Buttons |= 0x200;
				if (Engine) Engine->MouseButtonHook(this, Buttons, static_cast<FLOAT>(DX), static_cast<FLOAT>(DY));
			}
			WindowMessage Next;
			// Takes the moves already queued, so a burst of them is handled in one call and ends
			// in one warp.
			if (!PeekWindowMessage(Next, Window, WM_MOUSEMOVE, WM_MOUSEMOVE, true)) break;
			LastButtons = Next.WParam;
			Position = Next.LParam;
		}
		// Travel adds up distance whatever its direction, so moving out and back still makes a
		// drag. The buttons are those of the last move taken.
		if (Travel > DragThreshold)
		{
			if (LastButtons & MK_LBUTTON) Dragged[0] = 1;
			if (LastButtons & MK_RBUTTON) Dragged[1] = 1;
			if (LastButtons & MK_MBUTTON) Dragged[2] = 1;
		}
		// The travel waits for the frame's reading of the devices: the player's
		// tick clears the axes just before it reads them, which would drop an
		// axis set from the message pump.
		PendingMouseX = appWrapAdd(PendingMouseX, SumX);
		PendingMouseY = appWrapAdd(PendingMouseY, SumY);
		// Back to the centre, which the next call measures from. If both sums are 0 the pointer
		// already is there.
		if (SumX || SumY) WarpMouse(Window, CentreX, CentreY);
		if (Moved && !IsContinuousDrawing())
		{
			if (KeysHeld[VK_SPACE] && Client)
			{
				for (INT i = 0; i < Client->Viewports.Num(); ++i)
					if (Client->Viewports(i)) Client->Viewports(i)->Repaint(1);
			}
			else
				Repaint(1);
		}
		// The key messages waiting behind the movement go now.
		WindowMessage Key;
		// The range covers key down, key up and character messages, with their system forms.
		// Window 0 stands for any window, so each message is passed to the viewport it belongs to;
		// one that belongs to no viewport is removed and goes nowhere.
		while (PeekWindowMessage(Key, 0, WM_KEYDOWN, WM_KEYDOWN + 8, true))
			if (UWindowsViewport* Target = Client ? Client->FindViewport(Key.Window) : nullptr)
				Target->ViewportWndProc(Key.Message, Key.WParam, Key.LParam);
		return;
	}
	else
	{
		PointerX = static_cast<FLOAT>(SignedLoWord(LParam));
		PointerY = static_cast<FLOAT>(SignedHiWord(LParam));
		if (GameEngine) GameEngine->MousePositionHook(this, PointerX, PointerY);
	}
	if ((MouseFlags & MOUSE_CursorShown) && CursorIndex <= 6) SetCursorShape(CursorIndex);
}

LRESULT UWindowsViewport::InputMessage(UINT Message, WPARAM WParam, LPARAM LParam)
{
	UWindowsClient* Client = GetWindowsClient();
	if (Message == WheelRollMessage())
	{
		// The roll is in the low word here, but in the high word for WM_MOUSEWHEEL. The cast to 16
		// signed bits restores the sign: 0xFF88 becomes -120.
		Wheel(static_cast<int16_t>(static_cast<uint16_t>(WParam & 0xFFFF)));
		return 0;
	}
	switch (Message)
	{
	case WM_KEYDOWN:
	case WM_SYSKEYDOWN:
		return KeyDown(WParam, LParam);
	case WM_KEYUP:
	case WM_SYSKEYUP:
		if (InputEvent(static_cast<INT>(WParam), KEYACTION_Release, 1.0f)) RepaintUnlessContinuous();
		return 0;
	case WM_CHAR:
	case WM_SYSCHAR:
	{
		FClientEngine* Engine = GetClientEngine();
		// The Return character is not passed on as text; the key itself has already arrived
		// through KeyDown.
		if (WParam != 13 && Engine && Engine->Key(this, static_cast<INT>(WParam)))
		{
			RepaintUnlessContinuous();
			return 0;
		}
		return 0;
	}
	case WM_MOUSEMOVE:
		MouseMove(WParam, LParam);
		return 0;
	case WM_LBUTTONDOWN: return ButtonDown(1, 0);
	case WM_RBUTTONDOWN: return ButtonDown(2, 1);
	case WM_MBUTTONDOWN: return ButtonDown(4, 2);
	case WM_XBUTTONDOWN: return ButtonDown((WParam & MK_XBUTTON2) ? 6 : 5, -1);
	case WM_LBUTTONUP: return ButtonUp(1, 0);
	case WM_RBUTTONUP: return ButtonUp(2, 1);
	case WM_MBUTTONUP: return ButtonUp(4, 2);
	case WM_XBUTTONUP: return ButtonUp((WParam & MK_XBUTTON2) ? 6 : 5, -1);
	case WM_MOUSEWHEEL:
		Wheel(static_cast<int16_t>(static_cast<uint16_t>((WParam >> 16) & 0xFFFF)));
		return 0;
	case WM_CANCELMODE:
		SetMouseButtonsDown(0);
		return 0;
	case WM_ENTERMENULOOP:
		// While this is set the button and move handlers ignore the mouse, apart from the pointer
		// update for the raw mouse. The joystick is given up for the same time and taken back when
		// the loop ends.
		if (Client) Client->MenuLoopActive = 1;
		SetMouseButtonsDown(0);
		UpdateCaption();
		if (Client && Client->JoystickManager) Client->JoystickManager->Unacquire();
		return 0;
	case WM_EXITMENULOOP:
		if (Client) Client->MenuLoopActive = 0;
		if (Client && Client->JoystickManager) Client->JoystickManager->Acquire();
		return 0;
	default:
		return 0;
	}
}

// Throws queued input away without handling it: mode 1 drops mouse moves, mode 2 key messages,
// mode 0 both, along with the button messages up to the middle double click. KeysHeld is not
// touched, so a key whose release is dropped here is let go by the next key pass in UpdateInput.
void UWindowsViewport::PumpMessages(INT Mode)
{
	WindowMessage Msg;
	if (Mode == 1)
		while (PeekWindowMessage(Msg, Window, WM_MOUSEMOVE, WM_MOUSEMOVE, true)) {}
	if (Mode == 0 || Mode == 2)
		while (PeekWindowMessage(Msg, Window, WM_KEYDOWN, WM_KEYDOWN + 8, true)) {}
	if (Mode == 0)
		while (PeekWindowMessage(Msg, Window, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, true)) {}
}

void UWindowsViewport::UpdateInput(UBOOL Reset)
{
	// The layer's key table follows the keys themselves (there is no separate
	// table of what messages reported to clear with the reset flag): a key
	// pressed while the window lacked the focus stays down in it.
	if (ReplayDemo(Reset)) return;
	// Marks the keys that a device has already reported this frame and that the key pass below
	// must skip.
	UBOOL Handled[256] = {};
	const UBOOL LockStep = IsLockStep();
	// Under lock-step the joystick's axes reach the input object as shared input.
	UInput* LockStepIn = LockStep && !Reset ? Cast<UInput>(Input) : nullptr;
	if (LockStepIn) LockStepIn->LockStepInput = 1;
	ReadJoystick(Handled, LockStep);
	if (LockStepIn) LockStepIn->LockStepInput = 0;

	// The raw mouse, read one event at a time until the buffer is empty.
	if (UseDIMouse)
	{
		RawMouseEvent Event;
		while (ReadRawMouse(Event))
			switch (Event.Kind)
			{
			case RAWMOUSE_X: InputEvent(KEY_MouseX, KEYACTION_Axis, static_cast<FLOAT>(Event.Value)); break;
			case RAWMOUSE_Y: InputEvent(KEY_MouseY, KEYACTION_Axis, static_cast<FLOAT>(Event.Value)); break;
			case RAWMOUSE_Wheel:
			{
				InputEvent(KEY_MouseWheel, KEYACTION_Axis, static_cast<FLOAT>(Event.Value));
				const INT Key = Event.Value >= 1 ? KEY_WheelUp : KEY_WheelDown;
				InputEvent(Key, KEYACTION_Press, 1.0f);
				InputEvent(Key, KEYACTION_Release, 1.0f);
				break;
			}
			default:
			{
				// Any kind not named above, and not one of the first two buttons, counts as the
				// middle button. Bit 0x80 tells a press from a release.
				const INT Key = Event.Kind == RAWMOUSE_Button0 ? 1 : Event.Kind == RAWMOUSE_Button1 ? 2 : 4;
				InputEvent(Key, (Event.Value & 0x80) ? KEYACTION_Press : KEYACTION_Release, 1.0f);
				break;
			}
			}
		// The raw events alone decide these buttons. Otherwise the key pass could release one that
		// the key table does not show as down.
		Handled[1] = Handled[2] = Handled[4] = 1;
	}

	// The captured mouse's travel since the last frame, from the window's moves.
	const INT TravelX = PendingMouseX, TravelY = PendingMouseY;
	// Cleared on a reset too, so travel from before it is dropped and does not turn up in a later
	// frame.
	PendingMouseX = PendingMouseY = 0;
	if (!Reset)
	{
		if (TravelX) InputEvent(KEY_MouseX, KEYACTION_Axis, static_cast<FLOAT>(TravelX));
		if (TravelY) InputEvent(KEY_MouseY, KEYACTION_Axis, static_cast<FLOAT>(TravelY));
	}

	// Keys that changed while the window was not told: released ones go up;
	// with the reset flag and the focus, pressed ones go down.
	const UBOOL Focused = Window && GetFocusWindow() == Window;
	for (INT Key = 0; Key < 256; ++Key)
	{
		if (Handled[Key]) continue;
		const UBOOL Down = (sdl::GetKeyState(Key) & 0x8000) != 0;
		if (KeysHeld[Key] && !Down)
		{
			InputEvent(Key, KEYACTION_Release, 1.0f);
			if (!LockStep)
			{
				// Any release found here stops the repeat, even if another key was repeating.
				RepeatKey = 0;
				NextRepeatTime = 0.0;
			}
		}
		else if (Reset && Focused && Down && !KeysHeld[Key])
		{
			InputEvent(Key, KEYACTION_Press, 1.0f);
			if (!LockStep)
			{
				// The loop runs upwards, so if keys 65 and 70 are both found newly down, 70 is the
				// one that repeats.
				RepeatKey = Key;
				NextRepeatTime = CurrentTime + FirstRepeatDelay;
			}
		}
	}
	if (!LockStep && RepeatKey && CurrentTime >= NextRepeatTime)
	{
		InputEvent(RepeatKey, KEYACTION_Hold, 1.0f);
		// Counted from now, not from the time that was due, so a slow frame gives one repeat and
		// not a burst. A RepeatKey of 0 means that nothing repeats.
		NextRepeatTime = CurrentTime + RepeatDelay;
	}
}

// Asks the live key table, not KeysHeld, so the answer can differ from what the engine has been
// told.
UBOOL UWindowsViewport::IsKeyDown(INT Key)
{
	return (sdl::GetKeyState(Key) & 0x8000) != 0;
}

INT UWindowsViewport::GetKeyState(INT Key, UBOOL Mask)
{
	const INT State = sdl::GetKeyState(Key);
	// The mask clears the low four bits, the toggle bit among them: 0x8001 becomes 0x8000.
	return Mask ? (State & ~0xF) : State;
}

void UWindowsViewport::SetMouseCapture(UBOOL Capture, UBOOL Clip, UBOOL FocusOnly)
{
	// The flag records what was asked for, even when the focus test below ends the call early.
	if (Capture) MouseFlags &= ~DWORD(MOUSE_NotCaptured);
	else MouseFlags |= MOUSE_NotCaptured;
	if (FocusOnly && GetFocusWindow() != Window) return;
	if (!Capture)
	{
		if (!IsFullscreen()) sdl::SetMouseCapture(Window, false);
		// A SavedCursorX of -1 means that no capture is active; MouseMove uses the same test. On
		// release the cursor goes back to where it was taken, and only then is shown again.
		if (SavedCursorX != -1)
		{
			sdl::SetMouseCapture(Window, false);
			WarpMouse(Window, SavedCursorX, SavedCursorY);
			SavedCursorX = -1;
			sdl::ShowCursor(true);
		}
	}
	else if (SavedCursorX == -1)
	{
		RaiseGameWindow(Window);
		INT X = 0, Y = 0;
		// The position has to be read before the warp below. A second capture request skips this
		// branch, so the saved place is not overwritten with the centre.
		GetCursorPosition(Window, X, Y);
		SavedCursorX = X;
		SavedCursorY = Y;
		CapturePosition = FVector(static_cast<FLOAT>(X), static_cast<FLOAT>(Y), 0.0f);
		sdl::SetMouseCapture(Window, true);
		INT CX, CY;
		ClientCentre(CX, CY);
		WarpMouse(Window, CX, CY);
		sdl::ShowCursor(false);
	}
	// A capture confines the pointer whatever Clip says, and a release with Clip set still
	// confines it.
	SetMouseClip(Window, Capture || Clip);
	MouseCaptured = Capture;
}
