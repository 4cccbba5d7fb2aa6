/*
 * Runs the frame of the configuration wizard: it loads a logo into a label when the dialog opens,
 * raises the window and frees the bitmap at the end.
 */
#include "windows/ConfigWizard.h"

#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32WindowMessages.h"

using namespace plat;

WConfigWizard::WConfigWizard()
	: LogoLabel(this, LogoId)
	, ExecutableFile(ExecutablePath().c_str())
{
}

WConfigWizard::~WConfigWizard()
{
	FreeLogo();
}

void WConfigWizard::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WConfigWizard"));
}

void WConfigWizard::OnInitDialog()
{
	WWizardDialog::OnInitDialog();
	FreeLogo();
	if (BitmapLoader) LogoBitmap = BitmapLoader(TEXT("..\\Help\\Logo.bmp"), LogoWidth, LogoHeight);
	if (LogoBitmap) SendMessage(LogoLabel.hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(LogoBitmap));
	SetText(*Title);
	SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
	SetFocus(hWnd);
}

void WConfigWizard::FreeLogo()
{
	if (!LogoBitmap) return;
	// The label must let go of the bitmap before it is deleted; the window may already be gone
	// when the destructor calls.
	if (IsWindow(LogoLabel.hWnd)) SendMessage(LogoLabel.hWnd, STM_SETIMAGE, IMAGE_BITMAP, 0);
	DeleteObject(LogoBitmap);
	LogoBitmap = nullptr;
	LogoWidth = LogoHeight = 0;
}
