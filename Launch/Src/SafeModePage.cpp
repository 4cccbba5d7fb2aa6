#include "launch/SafeModePage.h"

#include "core/Base/CharFunctions.h"
#include "core/System/Localization.h"
#include "platform/win32/Win32Layer.h"

FSafeModeOpener GSafeModeOpener = plat::OpenWithShell;

namespace
{
	UBOOL IsWebAddress(const TCHAR* Text)
	{
		return Text && (appStrnicmp(Text, TEXT("http://"), 7) == 0 || appStrnicmp(Text, TEXT("https://"), 8) == 0);
	}
}

void OnSafeModeOk(plat::HWND Dialog)
{
	plat::EndDialog(Dialog, plat::IDOK);
}

void OnSafeModeWebPage(plat::HWND Dialog)
{
	const TCHAR* Page = Localize(TEXT("General"), TEXT("WebPage"), TEXT("Startup"));
	if (IsWebAddress(Page) && GSafeModeOpener)
		GSafeModeOpener(Page);
	plat::EndDialog(Dialog, 0);
}
