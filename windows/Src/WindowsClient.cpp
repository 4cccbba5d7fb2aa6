/*
 * Owns the game's viewports on SDL and drives them once per tick. Tick first hands queued window
 * messages to the viewport whose window id matches, then repaints the viewports that ask for it.
 * Without a window system the client still runs, but no messages are pumped. It also holds the
 * joystick manager and the default sizes that viewports read and store back.
 */
#include "windows/WindowsClient.h"
#include "windows/WindowsViewport.h"
#include "windows/WinJoystickMgr.h"

#include "engine/Client/ClientEngine.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/StandIn.h"
#include "engine/Session/UnEngine.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Parse.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/StartUp.h"

IMPLEMENT_CLASS(UWindowsClient)

namespace
{
	const UBOOL InstalledWindowsClient = appInstallStaticClassAccessor(TEXT("UWindowsClient"), &UWindowsClient::StaticClass);
}

void UWindowsClient::StaticConstructor()
{
	appRegisterNativeProperty<UBoolProperty>(GetClass(), TEXT("StartupFullscreen"), CPP_PROPERTY_OFFSET(StartupFullscreen), TEXT("Display"), CPF_Config);
}

void UWindowsClient::Init(FClientEngine* InEngine)
{
	UClient::Init(InEngine);
	// A repeated Init keeps the manager that already exists.
	if (!JoystickManager) JoystickManager = static_cast<UWinJoystickMgr*>(ConstructObject(UWinJoystickMgr::StaticClass(), this));
	Joysticks = this;
	WindowSystem = plat::sdl::StartVideo();
	if (!WindowSystem)
		appLogNotAvailable(TEXT("A window system (no display and no SDL_VIDEODRIVER; the game runs headless)"));
	UClient::OnPropertiesChanged();
	// Replaces both size pairs, which viewports use wherever a caller passes -1.
	if (appParseParam(appCmdLine(), TEXT("defaultres")))
	{
		WindowedViewportX = FullscreenViewportX = 640;
		WindowedViewportY = FullscreenViewportY = 480;
	}
}

void UWindowsClient::Serialize(FArchive& Ar)
{
	UClient::Serialize(Ar);
	Ar << *reinterpret_cast<UObject**>(&JoystickManager) << AuxiliaryWindow;
}

UBOOL UWindowsClient::IsCoopSession() const
{
	UEngine* E = Engine ? Engine->GetEngineObject() : nullptr;
	return E && E->CoopSession;
}

UBOOL UWindowsClient::IsNetworkSession() const
{
	UEngine* E = Engine ? Engine->GetEngineObject() : nullptr;
	return E && E->NetworkSession;
}

UWindowsViewport* UWindowsClient::FindViewport(DWORD WindowId) const
{
	for (INT i = 0; i < Viewports.Num(); ++i)
	{
		UWindowsViewport* V = Cast<UWindowsViewport>(Viewports(i));
		// A zero id matches nothing; otherwise it would find a viewport that has no window.
		if (V && WindowId && V->Window == WindowId) return V;
	}
	return nullptr;
}

void UWindowsClient::PumpWindowMessages()
{
	if (!WindowSystem) return;
	plat::sdl::PumpEvents();
	plat::sdl::WindowMessage Msg;
	// Messages are removed as they are read, so one whose window has no viewport is dropped.
	while (plat::sdl::PeekWindowMessage(Msg, 0, 0, 0, true))
		if (UWindowsViewport* V = FindViewport(Msg.Window)) V->ViewportWndProc(Msg.Message, Msg.WParam, Msg.LParam);
}

void UWindowsClient::Tick()
{
	PumpWindowMessages();
	const UBOOL Coop = IsCoopSession(), Network = IsNetworkSession();
	for (INT i = 0; i < Viewports.Num(); ++i)
	{
		UWindowsViewport* V = Cast<UWindowsViewport>(Viewports(i));
		if (!V) continue;
		if (V->Window && !plat::sdl::IsGameWindow(V->Window))
		{
			// Its window went behind the client's back; the rest waits for the next tick.
			delete V;
			break;
		}
		// With Coop 1 and Network 0, index 0 passes 0 and index 1 passes 1; with Coop 0 or Network
		// 1, each index passes 1.
		if ((V->IsContinuousDrawing() || V->RepaintPending) && V->DrawingEnabled)
			// In one-machine co-operative play only the second viewport presents the frame.
			V->Repaint(!Coop || Network || i == 1);
	}
}

UViewport* UWindowsClient::NewViewport(const TCHAR* Name, INT Players)
{
	UWindowsViewport* Viewport = static_cast<UWindowsViewport*>(ConstructObject(UWindowsViewport::StaticClass(), this, FName(Name)));
	if (!Viewport) return nullptr;
	Viewport->InitViewport(Players);
	// This leaves DrawingEnabled at 0, so Tick does not repaint the viewport until its window has
	// been opened or sized.
	Viewport->InitWindowsViewport();
	return Viewport;
}

void UWindowsClient::MakeCurrent(UViewport* Viewport)
{
	// The flag is cleared on the others first, so at most one viewport in the list carries it. A
	// null argument stops after this step and leaves CurrentViewport as it was.
	for (INT i = 0; i < Viewports.Num(); ++i)
	{
		UViewport* Other = Viewports(i);
		if (Other && Other != Viewport && Other->Current)
		{
			Other->Current = 0;
			if (UWindowsViewport* W = Cast<UWindowsViewport>(Other)) W->UpdateCaption();
		}
	}
	if (!Viewport) return;
	// Read before it is overwritten, because the held keys are copied from this viewport below.
	UViewport* Previous = CurrentViewport;
	CurrentViewport = Viewport;
	Viewport->Current = 1;
	UWindowsViewport* New = Cast<UWindowsViewport>(Viewport);
	if (New) New->UpdateCaption();
	// Held keys stay held across the switch.
	UWindowsViewport* Old = Cast<UWindowsViewport>(Previous);
	// Copies the state of all 256 keys, but only between two different viewports that both have an
	// input object.
	if (New && Old && Old != New && Old->Input && New->Input)
		for (INT Key = 0; Key < 256; ++Key) New->KeysHeld[Key] = Old->KeysHeld[Key];
}

void UWindowsClient::ShowViewportWindows(DWORD ShowFlags, INT DoShow)
{
	(void)ShowFlags;
	for (INT i = 0; i < Viewports.Num(); ++i)
		if (UWindowsViewport* V = Cast<UWindowsViewport>(Viewports(i)); V && V->Window)
			plat::sdl::ShowGameWindow(V->Window, DoShow ? plat::SW_SHOW : plat::SW_HIDE);
}

void UWindowsClient::EnableViewportWindows(DWORD ShowFlags, INT DoEnable)
{
	// Windows of this layer take input whenever they have the focus.
	(void)ShowFlags; (void)DoEnable;
}

void UWindowsClient::Destroy()
{
	for (INT i = 0; i < Viewports.Num(); ++i)
		if (UWindowsViewport* V = Cast<UWindowsViewport>(Viewports(i)); V && V->Window)
			plat::sdl::SetMouseCapture(V->Window, false);
	delete JoystickManager;
	// A viewport destroyed later tests this pointer before releasing devices, so it must not be
	// left dangling.
	JoystickManager = nullptr;
	UClient::Destroy();
}
