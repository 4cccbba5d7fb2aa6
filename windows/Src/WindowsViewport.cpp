/*
 * Runs one viewport's SDL window together with the render device that draws into it. OpenWindow
 * makes the window and tries device classes in turn until one accepts the size. ChangeSize and
 * ResizeWindow share ApplySize, which moves between windowed and full-screen and stores the new
 * size in the client. While HoldCount is raised, around steps that create or change a device,
 * frames are refused and the caption is left alone. A device replaced during a switch waits in
 * RetiredDevice, normally until the next BeginFrame.
 */
#include "windows/WindowsViewport.h"
#include "windows/SetResCommand.h"
#include "windows/WindowsClient.h"
#include "windows/WinJoystickMgr.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/ClientEngine.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Client/StandIn.h"
#include "engine/Session/UnEngine.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "core/System/ConfigCache.h"
#include "core/System/Localization.h"
#include "core/System/Shell.h"
#include "core/System/StartUp.h"

#include <cstdint>

IMPLEMENT_CLASS(UWindowsViewport)

namespace
{
	const UBOOL InstalledWindowsViewport = appInstallStaticClassAccessor(TEXT("UWindowsViewport"), &UWindowsViewport::StaticClass);

	using FHold = UWindowsViewport::FHoldCount;
}

void UWindowsViewport::InitWindowsViewport()
{
	WindowState = WINDOWSTATE_None;
	BytesPerPixel = 4;
	SavedCursorX = -1;
	INT Value = 0;
	// A missing configuration or key gives 0, as does a stored 0.
	UseDIMouse = GConfig && GConfig->GetInt(TEXT("Init"), TEXT("UseDIMouse"), Value) ? (Value != 0) : 0;
	MouseCaptured = 0;
	Flag2 = 0;
	Flag4 = 1;
	DrawingEnabled = 0;
}

UWindowsClient* UWindowsViewport::GetWindowsClient() const
{
	return Cast<UWindowsClient>(GetOuter());
}

UEngine* UWindowsViewport::GetEngine() const
{
	FClientEngine* E = GetClientEngine();
	return E ? E->GetEngineObject() : nullptr;
}

void* UWindowsViewport::GetWindow()
{
	// The window is a numeric id carried in a pointer, not an address, so it must not be
	// dereferenced.
	return Window ? reinterpret_cast<void*>(static_cast<uintptr_t>(Window)) : nullptr;
}

void UWindowsViewport::DefaultSize(UBOOL Fullscreen, INT& X, INT& Y) const
{
	UClient* Client = GetClient();
	if (!Client) return;
	// Only -1 asks for the default, and each axis is decided alone: with a windowed default of
	// 640x480, -1 and 300 become 640 and 300.
	if (X == -1) X = Fullscreen ? Client->FullscreenViewportX : Client->WindowedViewportX;
	if (Y == -1) Y = Fullscreen ? Client->FullscreenViewportY : Client->WindowedViewportY;
}

void UWindowsViewport::OpenWindow(void* Parent, UBOOL Temporary, INT NewX, INT NewY, INT OpenX, INT OpenY)
{
	UWindowsClient* Client = GetWindowsClient();
	if (!Client) return;
	// Headless runs skip this check, since they have no desktop to ask.
	if (Client->WindowSystem && plat::sdl::DesktopBitsPerPixel() != 32)
	{
		appMsgf(0, TEXT("%s"), Localize(TEXT("MessageWindow"), TEXT("DirectXNo32BitDesktop"), TEXT("Localization\\PreGame_PC")));
		appRequestExit(1);
		return;
	}
	// Rounds an odd width up to even: 641 becomes 642, while 640 stays. A width of -1 is left
	// alone so that DefaultSize can still recognise it.
	if (NewX > 0) NewX = (NewX + 1) & ~1;
	Client->StartupFullscreen = 1;
	if (!Parent)
	{
		// The command line is consulted only when the caller gave no parent.
		DWORD Handle = 0;
		if (appParseDWord(appCmdLine(), TEXT("HWND="), Handle)) Parent = reinterpret_cast<void*>(static_cast<uintptr_t>(Handle));
	}
	ParentWindow = Parent;

	if (Temporary)
	{
		BlitFlags = BLIT_Temporary;
		BytesPerPixel = 2;
		SizeX = NewX;
		SizeY = NewY;
		// Two bytes per pixel, so 320x200 needs 128000. Widening before the multiplication keeps
		// it out of INT range, and a zero or negative side gives 0 bytes and a null buffer.
		const SIZE_T Bytes = static_cast<SIZE_T>(NewX > 0 ? NewX : 0) * static_cast<SIZE_T>(NewY > 0 ? NewY : 0) * 2;
		if (TemporaryPixels) appFree(TemporaryPixels);
		TemporaryPixels = Bytes ? static_cast<BYTE*>(appMalloc(Bytes, TEXT("TemporaryViewportData"))) : nullptr;
	}
	else
	{
		// The size starts from the windowed defaults even when the viewport is to go full-screen;
		// 640x480 stands in only if a side is still not positive.
		DefaultSize(0, NewX, NewY);
		if (NewX <= 0) NewX = 640;
		if (NewY <= 0) NewY = 480;
		const int X = OpenX == -1 ? plat::CW_USEDEFAULT : OpenX;
		const int Y = OpenY == -1 ? plat::CW_USEDEFAULT : OpenY;
		if (!Client->WindowSystem)
			// Headless: the drawing size is what was asked for.
			UViewport::OpenWindow(Parent, Temporary, NewX, NewY, OpenX, OpenY);
		else if (Window && plat::sdl::IsGameWindow(Window))
		{
			FHold Hold(HoldCount);
			if (X != plat::CW_USEDEFAULT && Y != plat::CW_USEDEFAULT) plat::sdl::SetWindowPosition(Window, X, Y);
			ResizeOwnWindow(NewX, NewY);
		}
		else
		{
			// The window opens hidden when it is to go fullscreen.
			Window = plat::sdl::CreateGameWindow(u"", X, Y, NewX, NewY, !Client->StartupFullscreen);
			if (Window)
			{
				WindowState = WINDOWSTATE_Created;
				Client->MakeCurrent(this);
			}
		}
		if (!Window || !Client->WindowSystem)
		{
			SizeX = NewX;
			SizeY = NewY;
		}
	}

	// The render device: the first that can be set up.
	const UBOOL Fullscreen = Client->StartupFullscreen;
	FString Reference;
	UBOOL Done = 0;
	// Each attempt runs only if the earlier ones failed. With -nohard the configured game device
	// is skipped. For full-screen, the windowed device is tried at the wanted size, then at
	// 640x480, and last of all in a window.
	if (!Done && GetFName() == FName(TEXT("VisibiltyViewport"))) Done = TryRenderDevice(TEXT("Editor.VisibilityRenderDevice"), NewX, NewY, 0);
	if (!Done && Temporary) Done = TryRenderDevice(TEXT("D3DDrv.D3DRenderDevice"), NewX, NewY, 0);
	if (!Done && !appParseParam(appCmdLine(), TEXT("nohard"))) Done = TryRenderDevice(TEXT("ini:Engine.Engine.GameRenderDevice"), NewX, NewY, Fullscreen);
	if (!Done && Fullscreen)
	{
		Done = TryRenderDevice(TEXT("ini:Engine.Engine.WindowedRenderDevice"), NewX, NewY, 1);
		if (!Done) Done = TryRenderDevice(TEXT("ini:Engine.Engine.WindowedRenderDevice"), 640, 480, 1);
	}
	if (!Done) Done = TryRenderDevice(TEXT("ini:Engine.Engine.WindowedRenderDevice"), NewX, NewY, 0);
	if (!Done && GLog) GLog->Logf(NAME_Init, TEXT("No render device could be set up for viewport %s"), GetName());

	if (RenderDevice) RenderDevice->SetGamma(this);
	UpdateCaption();
	if (UWinJoystickMgr* Joysticks = Client->JoystickManager)
	{
		Joysticks->EnumerateDevices();
		Joysticks->Acquire();
	}
	if (Window) plat::sdl::RaiseGameWindow(Window);
	// Set even when no device was found; BeginFrame refuses frames without one.
	DrawingEnabled = 1;
}

// Gives up the current device before trying the new class, so a failure leaves the viewport with
// none. The engine's device is shared: it is reused when its class is exactly the one asked for,
// and this method does not delete it.
UBOOL UWindowsViewport::TryRenderDevice(const TCHAR* ClassName, INT NewX, INT NewY, UBOOL Fullscreen)
{
	FClientEngine* Engine = GetClientEngine();
	URenderDevice* EngineDevice = Engine ? Engine->GetEngineRenderDevice() : nullptr;
	if (RenderDevice && RenderDevice != EngineDevice) delete RenderDevice;
	RenderDevice = nullptr;
	if (Window) plat::sdl::RaiseGameWindow(Window);
	DefaultSize(Fullscreen, NewX, NewY);
	UClass* Class = appLoadClass(URenderDevice::StaticClass(), nullptr, ClassName, nullptr, LOAD_QuietMissing);
	if (!Class) return 0;
	{
		FHold Hold(HoldCount);
		if (EngineDevice && EngineDevice->GetClass() == Class)
		{
			RenderDevice = EngineDevice;
			// In local co-operative play the viewport at index 1 must draw through the same shared
			// device, unless it is the one being set up.
			UWindowsClient* Client = GetWindowsClient();
			UEngine* E = GetEngine();
			if (Client && E && E->IsLocalCoop() && Client->Viewports.Num() > 1 && Client->Viewports(1) != this)
				Client->Viewports(1)->RenderDevice = EngineDevice;
		}
		else
		{
			RenderDevice = static_cast<URenderDevice*>(ConstructObject(Class, this));
			if (RenderDevice && !RenderDevice->Init())
			{
				delete RenderDevice;
				RenderDevice = nullptr;
			}
		}
	}
	// A refused mode counts as failure. A device made here is deleted, while the engine's is only
	// let go.
	if (RenderDevice && !RenderDevice->SetRes(this, NewX, NewY, Fullscreen))
	{
		if (RenderDevice != EngineDevice) delete RenderDevice;
		RenderDevice = nullptr;
	}
	return RenderDevice != nullptr;
}

void UWindowsViewport::SwitchToWindowedDevice()
{
	FClientEngine* Engine = GetClientEngine();
	URenderDevice* Old = RenderDevice;
	// The old device may still be running the call that led here, as Exec allows for with SetRes,
	// so it is set aside and not deleted. The engine's device is not retired, because it is not
	// this viewport's to delete.
	if (Old && (!Engine || Old != Engine->GetEngineRenderDevice()))
	{
		delete RetiredDevice;
		RetiredDevice = Old;
	}
	// Must be cleared first, or TryRenderDevice would delete the device just set aside.
	RenderDevice = nullptr;
	// While this is set, ApplySize does not start another switch. The -1 pair below resolves to
	// the client's windowed size.
	SwitchingDevice = 1;
	TryRenderDevice(TEXT("ini:Engine.Engine.WindowedRenderDevice"), -1, -1, 0);
	SwitchingDevice = 0;
	// The second player's half of a split window drew through the same device: it follows.
	if (UClient* Client = GetClient())
		for (UViewport* Other : Client->Viewports)
			if (Other != this && Other && Other->RenderDevice == Old) Other->RenderDevice = RenderDevice;
}

void UWindowsViewport::ResizeOwnWindow(INT X, INT Y)
{
	if (!Window) return;
	// Only a real change is reported back; an unchanged size leaves no mark behind.
	if (plat::sdl::SetClientSize(Window, X, Y))
	{
		SelfResize = 1;
		SelfResizeX = X;
		SelfResizeY = Y;
	}
}

void UWindowsViewport::MarkOwnSize(INT OldX, INT OldY)
{
	// SDL reports the size after a mode switch even when it did not change.
	(void)OldX; (void)OldY;
	// Records the size the window really has, whereas ResizeOwnWindow records the size asked for.
	INT X = 0, Y = 0;
	if (!Window || !plat::sdl::GetClientSize(Window, X, Y)) return;
	SelfResize = 1;
	SelfResizeX = X;
	SelfResizeY = Y;
}

// Applies a new mode and size to the window, the viewport's fields and the client's stored sizes.
// Full matters only in full-screen, where ChangeSize also resizes the window and ResizeWindow does
// not.
UBOOL UWindowsViewport::ApplySize(DWORD NewBlitFlags, INT NewX, INT NewY, UBOOL Full)
{
	UWindowsClient* Client = GetWindowsClient();
	SelfResize = 0;
	// The result is 0 even when the switch to a windowed device succeeded, so a caller has to look
	// at RenderDevice again before using it.
	if (!(NewBlitFlags & BLIT_Fullscreen) && RenderDevice && RenderDevice->FullscreenOnlyFlag)
	{
		// A viewport being destroyed opens no device; a windowed device that is full-screen-only too is not switched again.
		if (!(GetFlags() & OF_Destroyed) && !SwitchingDevice) SwitchToWindowedDevice();
		return 0;
	}
	// What the switch sets off (the mouse hook, a focus change) may hand the listener to
	// another viewport; the sound stays where it was heard.
	UEngine* Owner = GetEngine();
	UAudioSubsystem* Audio = Owner && !(GetFlags() & OF_Destroyed) ? Owner->Audio : nullptr;
	UViewport* HeardIn = Audio ? Audio->GetViewport() : nullptr;
	const UBOOL ToFullscreen = (NewBlitFlags & BLIT_Fullscreen) != 0;
	// Taken before BlitFlags and the window change, because the steps below compare the old mode
	// with the new one.
	const UBOOL WasFullscreen = IsFullscreen();
	FClientEngine* Engine = GetClientEngine();
	DefaultSize(ToFullscreen, NewX, NewY);

	INT OldX = 0, OldY = 0;
	if (Window) plat::sdl::GetClientSize(Window, OldX, OldY);
	if (WasFullscreen && !ToFullscreen)
	{
		if (Window)
		{
			plat::sdl::SetFullscreen(Window, false);
			MarkOwnSize(OldX, OldY);
			// Only the saved corner is used here; the client size is set further down by
			// ResizeOwnWindow.
			plat::sdl::SetWindowPosition(Window, SavedWindowRect[0], SavedWindowRect[1]);
		}
		// The member after FrameCount, kept across fullscreen.
		Current = SavedViewportWord;
		SetMouseButtonsDown(0);
	}
	else if (!WasFullscreen && ToFullscreen)
	{
		if (Window)
		{
			INT W = 0, H = 0;
			// Saved as a corner plus the client size: a window at 100,50 with a 640x480 client
			// area gives 100, 50, 740, 530.
			plat::sdl::GetWindowPosition(Window, SavedWindowRect[0], SavedWindowRect[1]);
			plat::sdl::GetClientSize(Window, W, H);
			SavedWindowRect[2] = SavedWindowRect[0] + W;
			SavedWindowRect[3] = SavedWindowRect[1] + H;
		}
		// Put back into Current by the branch above when full-screen ends.
		SavedViewportWord = Current;
		if (Client) Client->AuxiliaryWindow = nullptr;
		FrameStripped = 1;
	}
	if (!(NewBlitFlags & BLIT_Temporary) && TemporaryPixels)
	{
		appFree(TemporaryPixels);
		TemporaryPixels = nullptr;
	}
	if (NewX > 0) NewX = (NewX + 1) & ~1;
	// BLIT_NoStoreSize applies to this call alone and is not kept, so the later tests read
	// NewBlitFlags and not BlitFlags.
	BlitFlags = NewBlitFlags & ~DWORD(BLIT_NoStoreSize);
	SizeX = NewX;
	SizeY = NewY;
	if (ToFullscreen)
	{
		if (Window)
		{
			if (Full) ResizeOwnWindow(NewX, NewY);
			// A window that is already full-screen is not switched again.
			if (!plat::sdl::IsFullscreenWindow(Window))
			{
				plat::sdl::SetFullscreen(Window, true);
				MarkOwnSize(OldX, OldY);
			}
		}
		SetMouseButtonsDown(1);
		SetMouseCapture(1, 1, 0);
	}
	else
	{
		// The capture is released only on leaving full-screen; a resize within windowed mode does
		// not touch it.
		if (WasFullscreen) SetMouseCapture(0, 0, 0);
		// A temporary or not-to-be-stored size changes the viewport's fields but leaves the window
		// as it is.
		if (!(NewBlitFlags & (BLIT_Temporary | BLIT_NoStoreSize)))
		{
			FrameStripped = 0;
			ResizeOwnWindow(NewX, NewY);
		}
		SetMouseButtonsDown(0);
	}
	// The engine's pointer is compared first, so a sound system replaced during the switch is not
	// called through the old pointer.
	if (Audio && Owner->Audio == Audio && Audio->GetViewport() != HeardIn) Audio->SetViewport(HeardIn);
	UpdateCaption();
	NoteWindowSize(NewBlitFlags);
	// Each mode has its own stored pair, so a full-screen size does not overwrite the windowed
	// one. A zero side is not stored.
	if (!(NewBlitFlags & BLIT_NoStoreSize) && RenderDevice && Client && NewX && NewY)
	{
		if (ToFullscreen) { Client->FullscreenViewportX = NewX; Client->FullscreenViewportY = NewY; }
		else { Client->WindowedViewportX = NewX; Client->WindowedViewportY = NewY; }
		Client->SaveConfig();
	}
	(void)Engine;
	DrawingEnabled = 1;
	return 1;
}

UBOOL UWindowsViewport::ChangeSize(DWORD NewBlitFlags, INT NewX, INT NewY)
{
	return ApplySize(NewBlitFlags, NewX, NewY, 1);
}

UBOOL UWindowsViewport::ResizeWindow(DWORD NewBlitFlags, INT NewX, INT NewY)
{
	return ApplySize(NewBlitFlags, NewX, NewY, 0);
}

void UWindowsViewport::UpdateCaption()
{
	// A held, windowless, full-screen, temporary or actorless viewport keeps its title as it was.
	if (HoldCount > 0 || !Window || (BlitFlags & (BLIT_Fullscreen | BLIT_Temporary)) || !Actor) return;
	FString Caption = LocalizeGeneral(TEXT("Product"), TEXT("Glasshollow3"));
	UEngine* E = GetEngine();
	if (E && E->CoopSession && E->NetworkSession)
		Caption += E->SessionRole == SESSION_Host ? TEXT(" (Host) ") : TEXT(" (Client) ");
	plat::sdl::SetWindowTitle(Window, *Caption);
}

void UWindowsViewport::UpdateCursor()
{
	plat::sdl::SetCursorShape(0);
}

void UWindowsViewport::Repaint(UBOOL Blit)
{
	UEngine* E = GetEngine();
	if (!E) return;
	// A missing or empty player list counts as one player, so the view is drawn at least once.
	const INT Players = LocalPlayers && LocalPlayers->Num() ? LocalPlayers->Num() : 1;
	for (INT i = 0; i < Players; ++i) E->Draw(this, Blit, nullptr, nullptr);
}

UBOOL UWindowsViewport::BeginFrame(BYTE* HitData, INT* HitSize)
{
	// Done before the checks below, so a retired device goes even when the frame is refused.
	delete RetiredDevice;
	RetiredDevice = nullptr;
	// A viewport with no window may still draw; one whose window id has gone stale may not.
	if ((Window && !plat::sdl::IsGameWindow(Window)) || HoldCount > 0 || !SizeX || !SizeY || !RenderDevice) return 0;
	// Counted in pixels, not bytes: a width of 640 gives 640 whatever BytesPerPixel is.
	Pitch = SizeX;
	return UViewport::BeginFrame(HitData, HitSize);
}

UBOOL UWindowsViewport::ShowsFrames() const
{
	const UWindowsClient* Client = dynamic_cast<const UWindowsClient*>(GetClient());
	return Window && Client && Client->WindowSystem && !plat::sdl::IsHeadlessDriver();
}

void UWindowsViewport::CloseWindow()
{
	// Closes only a window this viewport created itself; other states are left alone.
	if (WindowState == WINDOWSTATE_Created && Window) DestroyWindow();
}

void UWindowsViewport::ShowWindow()
{
	if (Window) plat::sdl::ShowGameWindow(Window, plat::SW_SHOW);
}

void UWindowsViewport::DestroyWindow()
{
	if (!Window || !plat::sdl::IsGameWindow(Window)) return;
	// The window goes at once; its destroy message is handled as it goes.
	ViewportWndProc(plat::WM_DESTROY, 0, 0);
	plat::sdl::DestroyGameWindow(Window);
}

UBOOL UWindowsViewport::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	if (UViewport::Exec(Cmd, Ar)) return 1;
	const TCHAR* Str = Cmd;
	if (!appParseCommand(&Str, TEXT("SETRES"))) return 0;
	const FSetResRequest Request = appParseSetRes(Str);
	// A malformed request, or one without a device, still returns 1, since the command was
	// recognised.
	if (!Request.IsValid() || !RenderDevice) return 1;
	UBOOL Done;
	{
		// The hold ends with this block, so the fallbacks and the caption update below run without
		// it.
		FHold Hold(HoldCount);
		Done = RenderDevice->SetRes(this, Request.Width, Request.Height, IsFullscreen());
	}
	// The mode change may have switched the device already, or found none to switch to.
	if (!Done && RenderDevice)
	{
		UWindowsClient* Client = GetWindowsClient();
		// After a refusal, a full-screen-only device is replaced. Otherwise the flags choose
		// between the client's windowed size and the -1 default, both in a window.
		if (RenderDevice->FullscreenOnlyFlag)
			SwitchToWindowedDevice();
		else if ((BlitFlags & BLIT_DrawingModeA) && Client)
			RenderDevice->SetRes(this, Client->WindowedViewportX, Client->WindowedViewportY, 0);
		else if (BlitFlags & BLIT_DrawingModeC)
			RenderDevice->SetRes(this, -1, -1, 0);
	}
	UpdateCaption();
	return 1;
}

void UWindowsViewport::Destroy()
{
	// Takes the window down directly, without the WM_DESTROY handling that DestroyWindow runs
	// first.
	if (Window && plat::sdl::IsGameWindow(Window))
	{
		plat::sdl::SetMouseCapture(Window, false);
		plat::sdl::DestroyGameWindow(Window);
	}
	// Cleared before the base class runs, so FindViewport no longer matches this viewport.
	Window = 0;
	WindowState = WINDOWSTATE_Destroyed;
	// No further BeginFrame will free it.
	delete RetiredDevice;
	RetiredDevice = nullptr;
	if (UWindowsClient* Client = GetWindowsClient(); Client && Client->JoystickManager) Client->JoystickManager->ReleaseDevices();
	UViewport::Destroy();
	if (TemporaryPixels)
	{
		appFree(TemporaryPixels);
		TemporaryPixels = nullptr;
	}
}
