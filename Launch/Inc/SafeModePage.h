// The buttons of the safe-mode start-up page.
#pragma once

#include "core/Base/CoreTypes.h"
#include "platform/win32/Win32Windows.h"

// Closes the page's dialog with the OK result.
void OnSafeModeOk(plat::HWND Dialog);
// Opens the support web page (the Startup package's General.WebPage text), then closes the dialog with 0.
// Only a web address (http or https) is opened: the text comes from a file the user can change.
void OnSafeModeWebPage(plat::HWND Dialog);

// How the web page is opened; tests replace it.
typedef bool (*FSafeModeOpener)(const char16_t* Target);
extern FSafeModeOpener GSafeModeOpener;
