/*
 * Ties the log window to the program's life and to the command lines other instances send. Opening
 * makes the window and, on a client, starts listening on the channel; each window manager tick
 * then polls the channel and forwards a received text to the window as WM_COPYDATA. GLogWindow is
 * the shared state: when it is null, closing, retargeting and pumping do nothing.
 */
#include "launch/LogWindowLink.h"

#include "windows/LogWindow.h"
#include "windows/WindowManager.h"

#include "core/Base/CoreGlobals.h"

#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32WindowMessages.h"
#include "platform/win32/Win32Windows.h"

const TCHAR* const LogWindowBrowserProperty = TEXT("IsBrowser");
const TCHAR* const InstanceName = TEXT("Glasshollow3VortanIsRunning");

namespace
{
	plat::InstanceChannel& Channel()
	{
		static plat::InstanceChannel Instance;
		return Instance;
	}
}

void appOpenLogWindow(FOutputDeviceFile& Log, UBOOL bShow)
{
	if (GLogWindow) return;
	if (!GWindowManager) InitWindowing();
	GLogWindow = new WLog(&Log, FName(TEXT("GameLog")), nullptr);
	if (!GLogWindow->OpenWindow(bShow, 0))
	{
		delete GLogWindow;
		GLogWindow = nullptr;
		return;
	}
	if (!GIsClient) return;
	plat::SetProp(GLogWindow->hWnd, LogWindowBrowserProperty, reinterpret_cast<void*>(1));
	if (!Channel().Listen(InstanceName)) GLog->Log(NAME_Warning, TEXT("Other instances cannot hand their command line to this one: the channel could not be opened"));
}

void appCloseLogWindow()
{
	// Main calls this twice on a normal exit; the second call ends here.
	if (!GLogWindow) return;
	Channel().Close();
	// The property needs a live window handle, so it goes before DoDestroy.
	if (GIsClient) plat::RemoveProp(GLogWindow->hWnd, LogWindowBrowserProperty);
	// Destroyed while whole, so its own destroy handler lets go of the log.
	GLogWindow->DoDestroy();
	delete GLogWindow;
	GLogWindow = nullptr;
}

void FLogWindowLink::SetCommandTarget(FExec* Target)
{
	if (GLogWindow) GLogWindow->ExecHook = Target;
}

void appPumpInstanceChannel()
{
	plat::Text Handed;
	if (!GLogWindow || !Channel().Poll(Handed)) return;
	// The size is in bytes and counts the terminator: "abc" gives (3 + 1) * 2 = 8.
	plat::COPYDATASTRUCT Record{0, static_cast<uint32_t>((Handed.size() + 1) * sizeof(char16_t)), Handed.data()};
	plat::SendMessage(GLogWindow->hWnd, plat::WM_COPYDATA, 0, reinterpret_cast<plat::LPARAM>(&Record));
}

void FWindowManagerLink::Tick(FLOAT DeltaSeconds)
{
	if (GWindowManager) GWindowManager->Tick(DeltaSeconds);
	appPumpInstanceChannel();
}
