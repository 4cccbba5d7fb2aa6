// The splash: its own thread with its own message loop, its dialog sized to
// the bitmap and centred, and its end by a quit message from this thread.
#include "LaunchTestSupport.h"
#include "launch/Splash.h"

#include <gtest/gtest.h>

using namespace launchtest;

// The test follows one splash from start to end: the dialog must belong to another thread, take
// its size from the bitmap and its place from the screen, and be gone when ExitSplash returns.
TEST(Splash, RunsOnItsOwnThreadUntilItsQuitMessage)
{
	ScopedDataFolders Folders;
	const std::string Path = Folders.Root + "/Logo.bmp";
	// Width and height differ, so a swap of the two would show in the checks below.
	WriteBytes(Path, MakeBmp(40, 30, 24, [](int, int) { return 0x336699u; }));
	// Set before the start because the dialog is placed by it: (800 - 40) / 2 = 380 from the left
	// and (600 - 30) / 2 = 285 from the top.
	plat::SetScreenSize(800, 600);

	InitSplash(Wide(Path).c_str());
	ASSERT_TRUE(appIsSplashRunning());
	const plat::ThreadId Thread = appSplashThreadId();
	EXPECT_NE(Thread, plat::GetCurrentThreadId());
	// Read without any wait, so InitSplash may return only once the dialog exists.
	plat::HWND Dialog = appSplashWindow();
	ASSERT_TRUE(plat::IsWindow(Dialog));
	EXPECT_EQ(plat::GetWindowThreadId(Dialog), Thread);
	EXPECT_TRUE(plat::IsWindowVisible(Dialog));
	EXPECT_FALSE(plat::IsTopmost(Dialog)) << "shown topmost, then taken out of the topmost band";
	plat::RECT R;
	ASSERT_TRUE(plat::GetWindowRect(Dialog, &R));
	EXPECT_EQ(R.right - R.left, 40);
	EXPECT_EQ(R.bottom - R.top, 30);
	EXPECT_EQ(R.left, (800 - 40) / 2);
	EXPECT_EQ(R.top, (600 - 30) / 2);
	plat::HWND Picture = plat::GetDlgItem(Dialog, IDC_SPLASH_PICTURE);
	ASSERT_NE(Picture, nullptr);
	// Sent across threads: the splash thread's own loop answers.
	const plat::HBITMAP Shown = reinterpret_cast<plat::HBITMAP>(plat::SendMessage(Picture, plat::STM_GETIMAGE, plat::IMAGE_BITMAP, 0));
	int W = 0, H = 0;
	ASSERT_TRUE(plat::GetBitmapSize(Shown, &W, &H));
	EXPECT_EQ(W, 40);
	EXPECT_EQ(H, 30);

	ExitSplash();
	// Checked at once, so ExitSplash has to wait for the thread to end and not merely post the
	// quit message.
	EXPECT_FALSE(appIsSplashRunning());
	EXPECT_FALSE(plat::IsWindow(Dialog)) << "the thread ends with its dialog";
	EXPECT_FALSE(plat::HasMessageQueue(Thread));
	EXPECT_TRUE(plat::GetBitmapSize(Shown, &W, &H)) << "the shared bitmap stays loaded";
	// With no splash running a further call has nothing to end and must simply return.
	ExitSplash();
	plat::SetScreenSize(1024, 768);
}

// A failed load does not stop the splash: the dialog is still made, with a width and height of 0.
TEST(Splash, AMissingBitmapGivesASplashOfNoSize)
{
	ScopedDataFolders Folders;
	InitSplash(Wide(Folders.Root + "/NoSuchLogo.bmp").c_str());
	plat::HWND Dialog = appSplashWindow();
	ASSERT_TRUE(plat::IsWindow(Dialog));
	plat::RECT R;
	ASSERT_TRUE(plat::GetWindowRect(Dialog, &R));
	EXPECT_EQ(R.right - R.left, 0);
	EXPECT_EQ(R.bottom - R.top, 0);
	// A second start replaces the first splash.
	InitSplash(nullptr);
	EXPECT_FALSE(plat::IsWindow(Dialog));
	EXPECT_TRUE(appIsSplashRunning());
	ExitSplash();
	EXPECT_FALSE(appIsSplashRunning());
}

TEST(Splash, TheHolderDeletesItsBitmapUnlessShared)
{
	ScopedDataFolders Folders;
	const std::string Path = Folders.Root + "/Logo.bmp";
	WriteBytes(Path, MakeBmp(2, 2, 24, [](int, int) { return 0u; }));
	// Counts are compared with this starting value, not with zero, because a shared bitmap from an
	// earlier splash may still be loaded.
	const int Before = plat::LiveBitmapCount();
	plat::HBITMAP First;
	{
		FSplashBitmap Holder;
		ASSERT_TRUE(Holder.Load(Wide(Path).c_str()));
		First = Holder.GetBitmap();
		ASSERT_TRUE(Holder.Load(Wide(Path).c_str()));
		// A false return is the sign of a dead handle; no sizes are wanted, hence the null
		// pointers.
		EXPECT_FALSE(plat::GetBitmapSize(First, nullptr, nullptr)) << "a new load deletes the old bitmap";
		EXPECT_EQ(plat::LiveBitmapCount(), Before + 1);
		// A failed load also gives up the bitmap held before, so the holder ends up empty and does
		// not keep the old picture.
		EXPECT_FALSE(Holder.Load(Wide(Folders.Root + "/Missing.bmp").c_str()));
		EXPECT_EQ(Holder.GetBitmap(), nullptr);
		EXPECT_EQ(plat::LiveBitmapCount(), Before);
		// Loaded once more so that the destructor has a bitmap to delete, which the count after
		// the block proves.
		ASSERT_TRUE(Holder.Load(Wide(Path).c_str()));
	}
	EXPECT_EQ(plat::LiveBitmapCount(), Before);
	plat::HBITMAP Kept;
	{
		FSplashBitmap Holder;
		ASSERT_TRUE(Holder.Load(Wide(Path).c_str()));
		Holder.SetShared(1);
		Kept = Holder.GetBitmap();
	}
	// Success shows that the handle was still alive, and it also frees the bitmap that no holder
	// owns any more.
	EXPECT_TRUE(plat::DeleteObject(Kept)) << "a shared bitmap outlives its holder";
}
