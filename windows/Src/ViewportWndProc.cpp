// The window procedure of the game window: the window, focus, size, paint and
// system messages. The input messages are in ViewportInput.cpp.
#include "windows/WindowsViewport.h"
#include "windows/WindowsClient.h"
#include "windows/WinJoystickMgr.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Input/UnInput.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Session/UnEngine.h"

#include "core/System/StartUp.h"

using namespace plat;
using namespace plat::sdl;

namespace
{
	// What a message not handled here gets: the system's own handling of the
	// few messages that have one for these windows.
	LRESULT DefaultProc(WindowId Window, UINT Message, WPARAM WParam)
	{
		if (Message == WM_SYSCOMMAND)
		{
			const UINT Command = static_cast<UINT>(WParam & ~WPARAM(0xF));
			if (Command == SC_CLOSE) DestroyGameWindow(Window);
			else if (Command == SC_MINIMIZE) ShowGameWindow(Window, SW_MINIMIZE);
			else if (Command == SC_MAXIMIZE) ShowGameWindow(Window, SW_SHOWMAXIMIZED);
		}
		return 0;
	}
}

LRESULT UWindowsViewport::ViewportWndProc(UINT Message, WPARAM WParam, LPARAM LParam)
{
	UWindowsClient* Client = GetWindowsClient();
	if (HoldCount > 0 || !Client || Client->Viewports.FindItemIndex(this) == INDEX_NONE || !Actor)
		return DefaultProc(Window, Message, WParam);
	UEngine* Engine = GetEngine();
	FEngineController* Controller = GetController();

	switch (Message)
	{
	case WM_DESTROY:
		if (RenderDevice) RenderDevice->Exit();
		SetMouseButtonsDown(0);
		if (WindowState == WINDOWSTATE_Created) WindowState = WINDOWSTATE_Destroyed;
		appRequestExit(0);
		return 0;

	case WM_SIZE:
	{
		if (!RenderDevice) return 0;
		const INT NewX = static_cast<INT>(LoWord(static_cast<uintptr_t>(LParam)));
		const INT NewY = static_cast<INT>(HiWord(static_cast<uintptr_t>(LParam)));
		if (SelfResize)
		{
			SelfResize = 0;
			// The report of the viewport's own resize; one of another size is the user's.
			if (WParam != SIZE_RESTORED || (NewX == SelfResizeX && NewY == SelfResizeY)) return 0;
		}
		if (WParam == SIZE_MINIMIZED)
		{
			DrawingEnabled = 0;
			Flag3 = 1;
		}
		else if (IsFullscreen() && !Flag3)
			// Full screen covers the desktop at its own mode: the window's size is
			// the display's, and the picture keeps the chosen resolution, scaled into it.
			return 0;
		else if (WParam == SIZE_MAXIMIZED || WParam == SIZE_RESTORED)
		{
			DrawingEnabled = 0;
			const UBOOL Full = IsFullscreen();
			INT X = NewX, Y = NewY;
			if (WParam == SIZE_MAXIMIZED)
			{
				X = Full ? Client->FullscreenViewportX : Client->WindowedViewportX;
				Y = Full ? Client->FullscreenViewportY : Client->WindowedViewportY;
			}
			RenderDevice->SetRes(this, X, Y, Full);
			DrawingEnabled = 1;
			Flag3 = 0;
		}
		return 0;
	}

	case WM_ACTIVATE:
		if (WParam == WA_INACTIVE)
		{
			if (Client->JoystickManager) Client->JoystickManager->Unacquire();
			SetMouseButtonsDown(0);
		}
		else
		{
			plat::sdl::ShowCursor(IsMinimized(Window));
			if (Client->JoystickManager) Client->JoystickManager->Acquire();
		}
		return 0;

	case WM_SETFOCUS:
		// Keys held while another window had the focus must not stay down.
		if (UInput* In = Cast<UInput>(Input)) In->ResetInput(0);
		if (Client->JoystickManager) Client->JoystickManager->Acquire();
		Client->MakeCurrent(this);
		UpdateCursor();
		if (RenderDevice) RenderDevice->SetGamma(this);
		return 0;

	case WM_KILLFOCUS:
		SetMouseCapture(0, 0, 0);
		SetMouseButtonsDown(0);
		if (UInput* In = Cast<UInput>(Input)) In->ResetInput(0);
		if (IsFullscreen())
		{
			{
				FHoldCount Hold(HoldCount);
				ShowGameWindow(Window, SW_SHOWMINNOACTIVE);
			}
			MinimisedOnFocusLoss = 1;
		}
		Client->MakeCurrent(nullptr);
		Client->CurrentViewport = nullptr;
		return 0;

	case WM_PAINT:
		if (BlitFlags & (BLIT_Fullscreen | BLIT_DrawingModeA | BLIT_DrawingModeB))
		{
			RepaintPending = 1;
			return 0;
		}
		return 1;

	case WM_MOUSEACTIVATE:
		return 1;

	case WM_ERASEBKGND:
	case WM_DISPLAYCHANGE:
	case WM_HOTKEY:
		return 0;

	case WM_ACTIVATEAPP:
		if (WParam)
		{
			if (IsFullscreen())
			{
				if (Engine) Engine->SetPaused(0);
				DrawingEnabled = 1;
			}
		}
		else
		{
			if (IsFullscreen())
			{
				if (Engine) Engine->SetPaused(1);
				DrawingEnabled = 0;
			}
			plat::sdl::ShowCursor(true);
		}
		return 0;

	case WM_SETCURSOR:
		return 0;

	case WM_POWER:
		if (WParam == 1) return -1;
		if (WParam == 0) return 0;
		return DefaultProc(Window, Message, WParam);

	case WM_SYSCOMMAND:
		switch (static_cast<UINT>(WParam & ~WPARAM(0xF)))
		{
		case SC_CLOSE:
			// The player's menu decides and the window stays; without menus the game ends.
			if (!HasMenus()) appRequestExit(0);
			else if (Controller) Controller->SendMenuEvent(40, IsFullscreen() ? 1 : 0, nullptr);
			return 0;
		case SC_SIZE: case SC_MOVE: case SC_MAXIMIZE: case SC_NEXTWINDOW: case SC_PREVWINDOW:
		case SC_KEYMENU: case SC_TASKLIST: case SC_HOTKEY:
			return IsFullscreen() ? 0 : DefaultProc(Window, Message, WParam);
		case SC_SCREENSAVE: case SC_MONITORPOWER:
			return 0;
		default:
			return DefaultProc(Window, Message, WParam);
		}

	case WM_ENTERSIZEMOVE:
		DrawingEnabled = 0;
		return 0;
	case WM_EXITSIZEMOVE:
		DrawingEnabled = 1;
		return 0;

	default:
		break;
	}
	if (Message == WheelRollMessage() || (Message >= WM_KEYDOWN && Message <= WM_SYSCHAR)
		|| (Message >= WM_MOUSEMOVE && Message <= WM_XBUTTONUP) || Message == WM_CANCELMODE
		|| Message == WM_ENTERMENULOOP || Message == WM_EXITMENULOOP)
		return InputMessage(Message, WParam, LParam);
	return DefaultProc(Window, Message, WParam);
}
