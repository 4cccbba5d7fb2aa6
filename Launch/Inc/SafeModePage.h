// The safe-mode start-up page, the setup wizard's first page in safe mode:
// its own buttons start the game, go on to the renderer page or to the safe
// options, or open the support web page; the wizard offers no next step.
#pragma once

#include "core/Base/CoreTypes.h"
#include "launch/ConfigPages.h"
#include "platform/win32/Win32Windows.h"
#include "windows/Controls.h"

class WConfigWizard;

// Closes the page's dialog with the OK result.
void OnSafeModeOk(plat::HWND Dialog);
// Opens the support web page (the Startup package's General.WebPage text), then closes the dialog with 0.
// Only a web address (http or https) is opened: the text comes from a file the user can change.
void OnSafeModeWebPage(plat::HWND Dialog);

// How the web page is opened; tests replace it.
typedef bool (*FSafeModeOpener)(const char16_t* Target);
extern FSafeModeOpener GSafeModeOpener;

class WConfigPageSafeMode : public WConfigPage
{
public:
	enum : INT { TemplateId = 2020, RunId = 1108, SafeOptionsId = 1109, RendererId = 1110, WebPageId = 1058 };

	WButton RunButton, SafeOptionsButton, RendererButton, WebPageButton;

	WConfigPageSafeMode(WConfigWizard* InOwner, FDetectionServices& InServices, const TArray<FRenderDeviceEntry>& InEntries);
	const TCHAR* GetNextText() override { return nullptr; }

	void OnRun();
	void OnSafeOptions();
	void OnRenderer();
	void OnWebPage();

private:
	FDetectionServices& Services;
	TArray<FRenderDeviceEntry> Entries;
};
