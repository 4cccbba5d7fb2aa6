// The window manager: what it sets up, the deletion of windows that asked to
// go, its teardown in and out of a critical error, and the gamma following
// the focus into and out of the program's windows.
#include "windows/WindowManager.h"
#include "windows/Window.h"

#include "EngineTestSupport.h"

#include "engine/Client/UnClient.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"

#include "platform/win32/Win32WindowMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace
{
	// Shared log of gamma calls in the order they arrive. SetUp empties it, and the focus test
	// empties it again before each message, so a comparison sees one message's calls.
	std::vector<std::string> GGamma;
}

// Both gamma overrides write to the shared log and do nothing else, so comparing the whole log
// catches a missing call as well as an extra one.
class UGammaProbeClient : public UClient
{
	DECLARE_CLASS(UGammaProbeClient, UClient, CLASS_Transient, WindowsTest)
	void ApplyViewportGamma() override { GGamma.push_back("Apply"); }
	void ResetViewportGamma() override { GGamma.push_back("Reset"); }
};
IMPLEMENT_CLASS(UGammaProbeClient)

namespace
{
	// Counts destructor runs of every WDoomed, stack objects included, so it has to be read before
	// a local one leaves its scope.
	INT GDeleted = 0;
	class WDoomed : public WWindow
	{
	public:
		~WDoomed() override { ++GDeleted; }
		void GetWindowClassName(FString& Result) override { Result = MakeWindowClassName(TEXT("WLog")); }
	};

	class WindowManagerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The manager is an object of the engine's object system, so that system starts before
			// InitWindowing creates it.
			enginetest::StartObjectSystem();
			GDeleted = 0;
			GGamma.clear();
			InitWindowing();
			ASSERT_NE(GWindowManager, nullptr);
			Manager = GWindowManager;
		}
		void TearDown() override
		{
			// Destroy leaves queued windows undeleted while this flag is set, so it is cleared
			// first in case a test stopped halfway. The null check covers a test that has already
			// destroyed the manager.
			GIsCriticalError = 0;
			if (GWindowManager) GWindowManager->Destroy();
		}
		UWindowManager* Manager = nullptr;
	};

	TEST_F(WindowManagerTest, StartingRegistersTheClassesAndMessagesAndKeepsTheManager)
	{
		EXPECT_EQ(std::u16string(UWindowManager::StaticClass()->GetName()), u"WindowManager");
		EXPECT_EQ(std::u16string(UWindowManager::StaticPackage()), u"Window");
		WNDCLASS Class{};
		EXPECT_TRUE(GetClassInfo(nullptr, *MakeWindowClassName(TEXT("WSplitterContainer")), &Class));
		const FWindowFramework& F = GetWindowFramework();
		EXPECT_NE(F.OpenMessage, 0u);
		// RegisterWindowMessage gives the same number for the same string within a session, so
		// registering again yields the number the framework stored.
		EXPECT_EQ(F.OpenMessage, RegisterWindowMessage(u"VortanOpen"));
		EXPECT_EQ(F.WheelMessage, RegisterWindowMessage(u"MSWHEEL_ROLLMSG"));
		EXPECT_NE(F.OpenMessage, F.WheelMessage);
		EXPECT_FALSE(Manager->Exec(TEXT("ANYTHING"), *GLog));
	}

	TEST_F(WindowManagerTest, TheTickDeletesEveryWindowThatAskedToGo)
	{
		FWindowFramework& F = GetWindowFramework();
		WDoomed* A = new WDoomed;
		// B never gets a native window, so the queue holds one window with a handle and one
		// without, and the tick has to delete both.
		WDoomed* B = new WDoomed;
		ASSERT_TRUE(A->PerformCreateWindowEx(0, TEXT("A"), WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0));
		// Copied because the tick frees A. Afterwards A serves just as an address to look for in
		// the list.
		const HWND Handle = A->hWnd;
		F.DeleteWindows.AddItem(A);
		F.DeleteWindows.AddItem(B);
		Manager->Tick(0.1f);
		EXPECT_EQ(GDeleted, 2);
		EXPECT_EQ(F.DeleteWindows.Num(), 0);
		EXPECT_FALSE(IsWindow(Handle));
		EXPECT_EQ(F.Windows.FindItemIndex(A), INDEX_NONE);
	}

	TEST_F(WindowManagerTest, DestroyingDeletesQueuedWindowsExceptDuringACriticalErrorAndEmptiesTheLists)
	{
		// With 0 the queued window is deleted and the count is 1; with 1 it survives and the count
		// is 0.
		for (const UBOOL Critical : { 0, 1 })
		{
			// The first pass ends with no manager, so the second needs a new one.
			if (!GWindowManager) InitWindowing();
			GDeleted = 0;
			FWindowFramework& F = GetWindowFramework();
			WDoomed* Queued = new WDoomed;
			WDoomed Listed;
			ASSERT_TRUE(Listed.PerformCreateWindowEx(0, TEXT("L"), WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0));
			F.DeleteWindows.AddItem(Queued);
			// Raised around Destroy alone, so the checks and the cleanup below run in the normal
			// state.
			GIsCriticalError = Critical;
			GWindowManager->Destroy();
			GIsCriticalError = 0;
			EXPECT_EQ(GWindowManager, nullptr);
			EXPECT_EQ(GDeleted, Critical ? 0 : 1) << Critical;
			EXPECT_EQ(F.DeleteWindows.Num(), 0);
			EXPECT_EQ(F.Windows.Num(), 0);
			// The critical teardown emptied the queue without deleting, so the test still owns
			// this window.
			if (Critical) delete Queued;
			DestroyWindow(Listed.hWnd);
			// Clearing the handle keeps a dead one out of Listed's destructor.
			Listed.hWnd = nullptr;
		}
	}

	TEST_F(WindowManagerTest, TheGammaFollowsTheFocusInAndOutOfTheProgram)
	{
		UGammaProbeClient* Client = static_cast<UGammaProbeClient*>(UObject::ConstructObject(UGammaProbeClient::StaticClass(), GTransientPackage));
		UClient* SavedClient = GClient;
		WDoomed Window, Neighbour;
		ASSERT_TRUE(Window.PerformCreateWindowEx(0, TEXT("W"), WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0));
		ASSERT_TRUE(Neighbour.PerformCreateWindowEx(0, TEXT("N"), WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0));
		struct Case
		{
			UINT Message;
			HWND Other;
			std::vector<std::string> Gamma;
		};
		// Other travels in wParam and is the window on the far side of the focus change. Null
		// means outside the program, so the gamma changes; Neighbour means the focus stayed
		// inside, so the log stays empty.
		const Case Cases[] = {
			{ WM_SETFOCUS, nullptr, { "Apply" } },
			{ WM_SETFOCUS, Neighbour.hWnd, {} },
			{ WM_KILLFOCUS, nullptr, { "Reset" } },
			{ WM_KILLFOCUS, Neighbour.hWnd, {} },
		};
		// Installed after both windows exist, so nothing their creation sends reaches the probe.
		GClient = Client;
		for (const Case& C : Cases)
		{
			GGamma.clear();
			SendMessage(Window.hWnd, C.Message, reinterpret_cast<WPARAM>(C.Other), 0);
			EXPECT_EQ(GGamma, C.Gamma) << C.Message;
		}
		// Without a client nothing is asked of one.
		GClient = nullptr;
		GGamma.clear();
		SendMessage(Window.hWnd, WM_SETFOCUS, 0, 0);
		EXPECT_TRUE(GGamma.empty());
		// The saved client is back in place before the probe is freed, so GClient does not point
		// at a deleted object.
		GClient = SavedClient;
		delete Client;
	}
}
