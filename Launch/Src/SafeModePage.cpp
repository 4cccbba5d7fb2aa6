/*
 * The first wizard page of a safe-mode start, with four buttons that either end the dialog or move
 * the wizard on. Run ends it with IDOK, which appRunSetupWizard takes as leave to start; the web
 * page button ends it with 0, which refuses the start. The other two advance to a further page and
 * leave the result to that page.
 */
#include "launch/SafeModePage.h"

#include "core/Base/CharFunctions.h"
#include "core/System/Localization.h"
#include "platform/win32/Win32Layer.h"
#include "windows/ConfigPageSafeOptions.h"
#include "windows/ConfigWizard.h"

FSafeModeOpener GSafeModeOpener = plat::OpenWithShell;

namespace
{
	UBOOL IsWebAddress(const TCHAR* Text)
	{
		// The prefix test ignores case, and a null text fails it.
		return Text && (appStrnicmp(Text, TEXT("http://"), 7) == 0 || appStrnicmp(Text, TEXT("https://"), 8) == 0);
	}

	const plat::DialogItem GSafeModeItems[] = {
		{u"STATIC", u"IDC_Explanation", 1100, plat::WS_VISIBLE, 6, 6, 216, 60},
		{u"BUTTON", u"IDC_Run", WConfigPageSafeMode::RunId, plat::WS_VISIBLE, 6, 70, 216, 14},
		{u"BUTTON", u"IDC_Renderer", WConfigPageSafeMode::RendererId, plat::WS_VISIBLE, 6, 88, 216, 14},
		{u"BUTTON", u"IDC_SafeOptions", WConfigPageSafeMode::SafeOptionsId, plat::WS_VISIBLE, 6, 106, 216, 14},
		{u"BUTTON", u"IDC_WebPage", WConfigPageSafeMode::WebPageId, plat::WS_VISIBLE, 6, 124, 216, 14},
	};
	// The closing 5 is the number of rows in GSafeModeItems and must change with them.
	const plat::DialogTemplate GSafeModeTemplate = {plat::WS_CHILD, 0, 0, 0, 228, 150, u"", u"MS Shell Dlg", 8, GSafeModeItems, 5};
}

void OnSafeModeOk(plat::HWND Dialog)
{
	plat::EndDialog(Dialog, plat::IDOK);
}

void OnSafeModeWebPage(plat::HWND Dialog)
{
	// The address comes from the localization files, so a missing or odd entry is not handed to
	// the opener.
	const TCHAR* Page = Localize(TEXT("General"), TEXT("WebPage"), TEXT("Startup"));
	if (IsWebAddress(Page) && GSafeModeOpener)
		GSafeModeOpener(Page);
	// The dialog ends even when no page was opened.
	plat::EndDialog(Dialog, 0);
}

WConfigPageSafeMode::WConfigPageSafeMode(WConfigWizard* InOwner, FDetectionServices& InServices, const TArray<FRenderDeviceEntry>& InEntries)
	: WConfigPage(TEXT("ConfigPageSafeMode"), TemplateId, InOwner)
	, RunButton(this, RunId, FWindowDelegate(this, &WConfigPageSafeMode::OnRun))
	, SafeOptionsButton(this, SafeOptionsId, FWindowDelegate(this, &WConfigPageSafeMode::OnSafeOptions))
	, RendererButton(this, RendererId, FWindowDelegate(this, &WConfigPageSafeMode::OnRenderer))
	, WebPageButton(this, WebPageId, FWindowDelegate(this, &WConfigPageSafeMode::OnWebPage))
	, Services(InServices)
	, Entries(InEntries)
{
	UseTemplate(TemplateId, GSafeModeTemplate);
}

void WConfigPageSafeMode::OnRun()
{
	if (Owner && Owner->hWnd) OnSafeModeOk(Owner->hWnd);
}

void WConfigPageSafeMode::OnSafeOptions()
{
	// The wizard stays modal here: no EndDialog, only a new current page.
	if (Owner) Owner->Advance(new WConfigPageSafeOptions(static_cast<WConfigWizard*>(Owner)));
}

void WConfigPageSafeMode::OnRenderer()
{
	if (Owner) Owner->Advance(new WConfigPageRenderer(Services, Entries, Owner));
}

void WConfigPageSafeMode::OnWebPage()
{
	if (Owner && Owner->hWnd) OnSafeModeWebPage(Owner->hWnd);
}
