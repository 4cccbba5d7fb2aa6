// The setup wizard that the start-up checks run before the engine starts, in
// safe mode or when the video settings are to change: a wizard with a logo
// and a title of its creator's choosing.
#pragma once

#include "windows/WizardDialog.h"

#include "platform/win32/Win32Bitmaps.h"

class WConfigWizard : public WWizardDialog
{
public:
	enum : INT { LogoId = 1024 };
	// How the logo file becomes a bitmap (the window manager's loader); none leaves the label empty.
	typedef plat::HBITMAP (*FBitmapLoader)(const TCHAR* Filename, INT& Width, INT& Height);

	WLabel LogoLabel;
	plat::HBITMAP LogoBitmap = nullptr;
	INT LogoWidth = 0, LogoHeight = 0;
	FString Title;
	// The program's own executable, which the safe-options page starts again.
	FString ExecutableFile;
	FBitmapLoader BitmapLoader = nullptr;

	WConfigWizard();
	~WConfigWizard() override;
	void GetWindowClassName(FString& Result) override;
	const TCHAR* GetPackageName() override { return TEXT("Startup"); }
	void OnInitDialog() override;

private:
	void FreeLogo();
};
