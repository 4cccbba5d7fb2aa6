/*
 * Shows the splash picture on a thread of its own, so its messages are handled while the main
 * thread is busy starting up. InitSplash loads the bitmap, starts the thread and waits until its
 * dialog has been made or has failed; ExitSplash posts WM_QUIT and joins. The thread object
 * belongs to the callers of these two, while the thread id and window handle are atomics because
 * both sides touch them.
 */
#include "launch/Splash.h"

#include "launch/BitmapFile.h"

#include <atomic>
#include <future>
#include <thread>

namespace
{
	int GModuleMarker;

	const plat::DialogItem GSplashItems[] = {
		{u"STATIC", u"", IDC_SPLASH_PICTURE, plat::SS_BITMAP | plat::WS_VISIBLE, 0, 0, 191, 65},
	};
	const plat::DialogTemplate GSplashTemplate = {
		plat::WS_POPUP | plat::DS_CENTER | plat::DS_SETFOREGROUND | plat::DS_SETFONT, 0,
		0, 0, 191, 65, u"", u"MS Sans Serif", 8, GSplashItems, 1};

	// What InitSplash sets before it starts the thread; the thread only reads it.
	FSplashBitmap GSplashBitmap;
	std::thread GSplashThread;
	std::atomic<plat::ThreadId> GSplashThreadId{0};
	std::atomic<plat::HWND> GSplashWindow{nullptr};

	// A splash still up when the process ends is ended before its thread object goes.
	struct FSplashShutdown
	{
		// Declared after the thread and the bitmap, so it is destroyed before them; destroying a
		// std::thread that is still joinable would terminate the program.
		~FSplashShutdown() { ExitSplash(); }
	} GSplashShutdown;

	plat::INT_PTR SplashDialogProc(plat::HWND, plat::UINT Message, plat::WPARAM, plat::LPARAM)
	{
		// Ends the message loop when the window is destroyed by something other than ExitSplash.
		if (Message == plat::WM_DESTROY)
			plat::PostQuitMessage(0);
		return 0;
	}

	plat::HWND CreateSplashDialog()
	{
		plat::RegisterDialogResource(GLaunchInstance, IDD_SPLASH, &GSplashTemplate);
		plat::HWND Dialog = plat::CreateDialogParam(GLaunchInstance, IDD_SPLASH, nullptr, SplashDialogProc, 0);
		if (!Dialog) return nullptr;
		plat::HWND Picture = plat::GetDlgItem(Dialog, IDC_SPLASH_PICTURE);
		if (!Picture)
		{
			plat::DestroyWindow(Dialog);
			return nullptr;
		}
		const INT W = GSplashBitmap.GetWidth(), H = GSplashBitmap.GetHeight();
		// Centres the picture: 400 pixels wide on a 1920 screen gives (1920 - 400) / 2 = 760.
		const int X = (plat::GetSystemMetrics(plat::SM_CXSCREEN) - W) / 2;
		const int Y = (plat::GetSystemMetrics(plat::SM_CYSCREEN) - H) / 2;
		plat::SetWindowPos(Dialog, plat::HWND_TOPMOST, X, Y, W, H, plat::SWP_SHOWWINDOW);
		// Topmost raised it above the other windows; dropping that again lets later windows cover
		// it.
		plat::SetWindowPos(Dialog, plat::HWND_NOTOPMOST, 0, 0, 0, 0, plat::SWP_NOMOVE | plat::SWP_NOSIZE);
		plat::SendMessage(Picture, plat::STM_SETIMAGE, plat::IMAGE_BITMAP, reinterpret_cast<plat::LPARAM>(GSplashBitmap.GetBitmap()));
		plat::UpdateWindow(Dialog);
		return Dialog;
	}

	void SplashThread(std::promise<void> Ready)
	{
		plat::EnsureMessageQueue();
		GSplashThreadId = plat::GetCurrentThreadId();
		plat::HWND Dialog = CreateSplashDialog();
		GSplashWindow = Dialog;
		// Signalled after a failed dialog too, or InitSplash would wait forever.
		Ready.set_value();
		if (!Dialog) return;
		plat::MSG Msg;
		// Zero is WM_QUIT and a negative value an error; both end the loop.
		while (plat::GetMessage(&Msg, nullptr, 0, 0) > 0)
		{
			plat::TranslateMessage(&Msg);
			plat::DispatchMessage(&Msg);
		}
		GSplashWindow = nullptr;
		if (plat::IsWindow(Dialog))
			plat::DestroyWindow(Dialog);
	}
}

plat::HINSTANCE GLaunchInstance = &GModuleMarker;

FSplashBitmap::~FSplashBitmap()
{
	// Shared only holds back the destructor; Load still frees the old bitmap.
	if (!Shared) Free();
}

void FSplashBitmap::Free()
{
	if (Bitmap) plat::DeleteObject(Bitmap);
	Bitmap = nullptr;
	Width = Height = 0;
}

UBOOL FSplashBitmap::Load(const TCHAR* Filename)
{
	Free();
	Bitmap = LoadBitmapFile(Filename, Width, Height);
	return Bitmap != nullptr;
}

void InitSplash(const TCHAR* Filename)
{
	// One splash at a time.
	ExitSplash();
	// A null name keeps the bitmap loaded before.
	if (Filename)
		GSplashBitmap.Load(Filename);
	GSplashBitmap.SetShared(1);
	std::promise<void> Ready;
	std::future<void> Started = Ready.get_future();
	// The thread's queue must exist before anyone posts to it, or an early ExitSplash would be lost.
	GSplashThread = std::thread(SplashThread, std::move(Ready));
	Started.wait();
}

void ExitSplash()
{
	if (!GSplashThread.joinable()) return;
	// Fails harmlessly when the thread gave up on its dialog and has already ended.
	plat::PostThreadMessage(GSplashThreadId, plat::WM_QUIT, 0, 0);
	GSplashThread.join();
	GSplashThreadId = 0;
	GSplashWindow = nullptr;
}

plat::HWND appSplashWindow() { return GSplashWindow; }
plat::ThreadId appSplashThreadId() { return GSplashThreadId; }
// A thread that has ended stays joinable until ExitSplash, so its message queue is checked as
// well.
UBOOL appIsSplashRunning() { return GSplashThread.joinable() && plat::HasMessageQueue(GSplashThreadId); }
