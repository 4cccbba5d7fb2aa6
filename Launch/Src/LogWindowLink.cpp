#include "launch/LogWindowLink.h"

#include "windows/LogWindow.h"
#include "windows/WindowManager.h"

#include "core/Base/CoreGlobals.h"

#include "platform/win32/Win32Windows.h"

const TCHAR* const LogWindowBrowserProperty = TEXT("IsBrowser");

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
	if (GIsClient) plat::SetProp(GLogWindow->hWnd, LogWindowBrowserProperty, reinterpret_cast<void*>(1));
}

void appCloseLogWindow()
{
	if (!GLogWindow) return;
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

void FWindowManagerLink::Tick(FLOAT DeltaSeconds)
{
	if (GWindowManager) GWindowManager->Tick(DeltaSeconds);
}
