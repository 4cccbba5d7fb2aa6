// The splash screen: a bitmap shown in a dialog on a thread of its own while
// the engine loads, ended by a quit message from the main thread.
#pragma once

#include "core/Base/CoreTypes.h"
#include "platform/win32/Win32Bitmaps.h"
#include "platform/win32/Win32Windows.h"

// The program's module handle, set by the entry; the launcher's dialogs are its resources.
extern plat::HINSTANCE GLaunchInstance;

enum { IDD_SPLASH = 119, IDC_SPLASH_PICTURE = 1024 };

// Keeps a bitmap; loading a new file deletes the old bitmap first, and the
// holder deletes its bitmap when destroyed unless the bitmap is shared.
class FSplashBitmap
{
public:
	FSplashBitmap() = default;
	FSplashBitmap(const FSplashBitmap&) = delete;
	FSplashBitmap& operator=(const FSplashBitmap&) = delete;
	~FSplashBitmap();
	// False (and no bitmap) when the file cannot be read.
	UBOOL Load(const TCHAR* Filename);
	void SetShared(UBOOL InShared) { Shared = InShared; }
	plat::HBITMAP GetBitmap() const { return Bitmap; }
	INT GetWidth() const { return Width; }
	INT GetHeight() const { return Height; }

private:
	void Free();
	plat::HBITMAP Bitmap = nullptr;
	INT Width = 0, Height = 0;
	UBOOL Shared = 0;
};

// Shows the splash (Filename may be null: a splash of no size). Returns once
// the splash thread has its message queue and its dialog (or has given up).
void InitSplash(const TCHAR* Filename);
// Asks the splash thread to end and waits for it.
void ExitSplash();

// The splash's dialog and thread while it runs (none / 0 otherwise).
plat::HWND appSplashWindow();
plat::ThreadId appSplashThreadId();
UBOOL appIsSplashRunning();
