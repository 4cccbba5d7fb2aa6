// The in-process window model: classes, handles, queues, sending across
// threads, quit messages, timers, properties and dialogs.
#include "platform/win32/Win32Bitmaps.h"
#include "platform/win32/Win32Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace plat;

namespace
{
	// One message as a recording procedure received it. The window is kept beside the message, so
	// one log can serve several windows and be split up again afterwards by MessagesTo.
	struct Recorded
	{
		HWND Window;
		UINT Message;
		WPARAM WParam;
		LPARAM LParam;
	};
	// Each thread has its own pointer, and it starts as null, so a window procedure running on a
	// second thread records nothing until that thread sets up a vector of its own. With one shared
	// pointer, two threads could push into the same vector at once.
	thread_local std::vector<Recorded>* GRecord = nullptr;

	// Records first and answers afterwards, so the log follows the order in which messages arrive,
	// even when handling one message sends another.
	LRESULT RecordingProc(HWND W, UINT M, WPARAM WP, LPARAM LP)
	{
		if (GRecord) GRecord->push_back({W, M, WP, LP});
		// The doubled answer shows who handled the message: sending 4 gives 8 here, while
		// DefWindowProc gives 0. Tests use this to tell a live window from a stale handle or a
		// subclassed one.
		if (M == WM_USER + 1) return static_cast<LRESULT>(WP * 2);
		return DefWindowProc(W, M, WP, LP);
	}

	// Answers -1 to WM_CREATE, which makes CreateWindowEx give up the window and return null. It
	// does not record, so its messages never show up in a test's log.
	LRESULT RefuseCreateProc(HWND W, UINT M, WPARAM WP, LPARAM LP)
	{
		if (M == WM_CREATE) return -1;
		return DefWindowProc(W, M, WP, LP);
	}

	// Fixture for the tests that need windows. It points the test thread's recorder at Log, and
	// the helpers below make recording windows and read the log back per window.
	class WindowModel : public ::testing::Test
	{
	protected:
		std::vector<Recorded> Log;
		void SetUp() override
		{
			GRecord = &Log;
			// The test framework builds a new fixture object for each test, but a window class
			// stays registered for the whole process. Registering again would return 0 and fail
			// the assertion, so a static flag limits this to the first set-up.
			static bool Registered = false;
			if (!Registered)
			{
				WNDCLASS C{};
				C.lpfnWndProc = RecordingProc;
				// Room for two 8-byte slots, at offsets 0 and 8. Offset 8 ends exactly at byte 16,
				// while offset 9 would end at 17 and is refused; the test of the data slots
				// depends on this size.
				C.cbWndExtra = 16;
				C.lpszClassName = u"TestRecorder";
				ASSERT_NE(RegisterClass(&C), 0);
				// The same structure is used again with two fields changed, so this class also
				// gets the 16 extra bytes.
				C.lpfnWndProc = RefuseCreateProc;
				C.lpszClassName = u"TestRefuser";
				ASSERT_NE(RegisterClass(&C), 0);
				Registered = true;
			}
			// The tests share one thread and therefore one queue. Anything an earlier test left
			// behind is thrown away here, or it would turn up in this test's first PeekMessage.
			MSG M;
			while (PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) {}
		}
		// Log dies with the fixture. A pointer left behind would let a later message on this
		// thread write into a destroyed vector.
		void TearDown() override { GRecord = nullptr; }
		// Makes a hidden window of the recording class: a child when a parent is given, otherwise
		// a pop-up. The class name is written in lower case although it was registered as
		// TestRecorder, so each call also relies on lookup ignoring case. The id is what
		// GetDlgItem searches for.
		static HWND Make(HWND Parent = nullptr, int Id = 0)
		{
			return CreateWindowEx(0, u"testrecorder", u"Caption", Parent ? WS_CHILD : WS_POPUP, 10, 20, 300, 200, Parent, Id, nullptr, nullptr);
		}
		// Compares handles only, so it also works for a window that has since been destroyed. The
		// messages keep the order in which they arrived.
		std::vector<UINT> MessagesTo(HWND W) const
		{
			std::vector<UINT> Out;
			for (const Recorded& R : Log)
				if (R.Window == W) Out.push_back(R.Message);
			return Out;
		}
	};
}

TEST(WindowMessageValues, KeepTheirNumbers)
{
	// Programs and stored data may carry these numbers directly, so they must equal the ones Win32
	// uses. A row holds no name: a failure shows just the two values, and the expected number
	// tells which message it was.
	const struct { UINT Value, Expected; } Table[] = {
		{WM_CREATE, 0x0001}, {WM_DESTROY, 0x0002}, {WM_MOVE, 0x0003}, {WM_SIZE, 0x0005}, {WM_ACTIVATE, 0x0006},
		{WM_SETFOCUS, 0x0007}, {WM_KILLFOCUS, 0x0008}, {WM_SETTEXT, 0x000C}, {WM_PAINT, 0x000F}, {WM_CLOSE, 0x0010},
		{WM_QUIT, 0x0012}, {WM_SHOWWINDOW, 0x0018}, {WM_ACTIVATEAPP, 0x001C}, {WM_SETCURSOR, 0x0020},
		{WM_DRAWITEM, 0x002B}, {WM_MEASUREITEM, 0x002C}, {WM_WINDOWPOSCHANGING, 0x0046}, {WM_COPYDATA, 0x004A},
		{WM_NOTIFY, 0x004E}, {WM_NCCREATE, 0x0081}, {WM_NCACTIVATE, 0x0086}, {WM_KEYDOWN, 0x0100}, {WM_KEYUP, 0x0101},
		{WM_CHAR, 0x0102}, {WM_SYSKEYDOWN, 0x0104}, {WM_INITDIALOG, 0x0110}, {WM_COMMAND, 0x0111},
		{WM_SYSCOMMAND, 0x0112}, {WM_TIMER, 0x0113}, {WM_HSCROLL, 0x0114}, {WM_VSCROLL, 0x0115},
		{WM_ENTERIDLE, 0x0121}, {WM_MOUSEMOVE, 0x0200}, {WM_LBUTTONDOWN, 0x0201}, {WM_RBUTTONDBLCLK, 0x0206},
		{WM_MBUTTONDBLCLK, 0x0209}, {WM_MOUSEWHEEL, 0x020A}, {WM_CAPTURECHANGED, 0x0215}, {WM_MDIACTIVATE, 0x0222},
		{WM_CUT, 0x0300}, {WM_COPY, 0x0301}, {WM_PASTE, 0x0302}, {WM_UNDO, 0x0304}, {WM_USER, 0x0400},
		{STM_SETIMAGE, 0x0172}, {BM_SETIMAGE, 0x00F7},
	};
	for (const auto& Row : Table) EXPECT_EQ(Row.Value, Row.Expected);
}

TEST_F(WindowModel, ClassesAreFoundByNameInAnyCase)
{
	WNDCLASS C{};
	C.lpfnWndProc = RecordingProc;
	C.lpszClassName = u"TESTRECORDER";
	EXPECT_EQ(RegisterClass(&C), 0) << "the name is taken whatever its case";
	WNDCLASS Out{};
	ASSERT_TRUE(GetClassInfo(nullptr, u"TestRecorder", &Out));
	EXPECT_EQ(Out.lpfnWndProc, &RecordingProc);
	ASSERT_TRUE(GetClassInfo(nullptr, u"button", &Out)) << "system classes exist for subclassing";
	EXPECT_NE(Out.lpfnWndProc, nullptr);
	EXPECT_EQ(CreateWindowEx(0, u"NoSuchClass", nullptr, 0, 0, 0, 1, 1, nullptr, 0, nullptr, nullptr), nullptr);
	// Names that differ only in case share one number, different names get different numbers, and
	// the numbers begin at WM_REGISTERED_FIRST, clear of the fixed messages below it.
	EXPECT_EQ(RegisterWindowMessage(u"VortanOpen"), RegisterWindowMessage(u"vortanopen"));
	EXPECT_GE(RegisterWindowMessage(u"MSWHEEL_ROLLMSG"), static_cast<UINT>(WM_REGISTERED_FIRST));
	EXPECT_NE(RegisterWindowMessage(u"VortanOpen"), RegisterWindowMessage(u"MSWHEEL_ROLLMSG"));
}

TEST_F(WindowModel, CreationAndDestructionSendTheirMessagesAndHandlesGoStale)
{
	HWND Parent = Make();
	ASSERT_NE(Parent, nullptr);
	HWND Child = Make(Parent, 1024);
	ASSERT_NE(Child, nullptr);
	// The comparison is exact: creating a hidden window sends these two messages in this order and
	// no size, move or show message, and making the child tells the parent nothing.
	EXPECT_EQ((std::vector<UINT>{WM_NCCREATE, WM_CREATE}), MessagesTo(Parent));
	EXPECT_EQ(GetDlgItem(Parent, 1024), Child);
	EXPECT_EQ(GetParent(Child), Parent);
	EXPECT_TRUE(IsChild(Parent, Child));
	char16_t Text[4];
	// Four characters of room hold three of "Caption" plus the terminating zero, and the returned
	// count leaves the zero out.
	EXPECT_EQ(GetWindowText(Parent, Text, 4), 3) << "text is cut to the buffer";
	EXPECT_EQ(std::u16string(Text), u"Cap");

	// Drops the creation messages, so the exact comparisons below see nothing but the destruction.
	// Destroying the parent must take the child along, and both get the same pair of messages.
	Log.clear();
	EXPECT_TRUE(DestroyWindow(Parent));
	EXPECT_EQ((std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}), MessagesTo(Parent));
	EXPECT_EQ((std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}), MessagesTo(Child));
	EXPECT_FALSE(IsWindow(Parent));
	EXPECT_FALSE(IsWindow(Child));
	// The freed slot is reused, yet the old handle names nothing.
	HWND Next = Make();
	EXPECT_NE(Next, Parent);
	EXPECT_FALSE(IsWindow(Parent));
	EXPECT_FALSE(PostMessage(Parent, WM_USER, 0, 0));
	// Next is alive and would answer 8 to this message. The 0 therefore shows that the old handle
	// did not reach the window that now sits in its slot.
	EXPECT_EQ(SendMessage(Parent, WM_USER + 1, 4, 0), 0);
	EXPECT_TRUE(DestroyWindow(Next));

	EXPECT_EQ(CreateWindowEx(0, u"TestRefuser", nullptr, 0, 0, 0, 1, 1, nullptr, 0, nullptr, nullptr), nullptr)
		<< "WM_CREATE answering -1 refuses the window";
	EXPECT_EQ(CreateWindowEx(0, u"TestRecorder", nullptr, WS_CHILD, 0, 0, 1, 1, nullptr, 0, nullptr, nullptr), nullptr)
		<< "a child needs a parent";
}

TEST_F(WindowModel, WindowDataSlotsAndPropertiesAreBoundsChecked)
{
	HWND W = Make();
	// The setter returns the value that was there before, which is 0 in a new window. A refused
	// call also returns 0, so the value is read back to tell the two apart.
	EXPECT_EQ(SetWindowLongPtr(W, GWLP_USERDATA, 77), 0);
	EXPECT_EQ(GetWindowLongPtr(W, GWLP_USERDATA), 77);
	EXPECT_EQ(SetWindowLongPtr(W, 8, 1234), 0);
	EXPECT_EQ(GetWindowLongPtr(W, 8), 1234);
	EXPECT_EQ(SetWindowLongPtr(W, 9, 5), 0) << "a slot reaching past the extra bytes is refused";
	EXPECT_EQ(GetWindowLongPtr(W, 9), 0);
	EXPECT_EQ(GetWindowLongPtr(W, 4096), 0);
	// Swaps the window's procedure for the default one. The returned old procedure has to be kept,
	// as it is what puts the window back to normal further down.
	const LONG_PTR Old = SetWindowLongPtr(W, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProc));
	EXPECT_EQ(Old, reinterpret_cast<LONG_PTR>(&RecordingProc));
	EXPECT_EQ(SendMessage(W, WM_USER + 1, 4, 0), 0) << "subclassed: the new procedure answers";
	SetWindowLongPtr(W, GWLP_WNDPROC, Old);
	EXPECT_EQ(SendMessage(W, WM_USER + 1, 4, 0), 8);

	int A = 0, B = 0;
	EXPECT_TRUE(SetProp(W, u"Owner", &A));
	// The second call replaces the first value instead of adding an entry. That is why a single
	// RemoveProp, whatever the case of its name, leaves nothing behind.
	EXPECT_TRUE(SetProp(W, u"OWNER", &B)) << "one property per name, any case";
	EXPECT_EQ(GetProp(W, u"owner"), &B);
	EXPECT_EQ(RemoveProp(W, u"Owner"), &B);
	EXPECT_EQ(GetProp(W, u"Owner"), nullptr);
	DestroyWindow(W);
	EXPECT_FALSE(SetProp(W, u"Owner", &A));
}

TEST_F(WindowModel, PostedMessagesComeInOrderAndQuitComesLast)
{
	HWND W = Make();
	// Asked for before anything is posted, on purpose: the loop below must still receive all three
	// messages before it sees the quit.
	PostQuitMessage(3);
	ASSERT_TRUE(PostMessage(W, WM_USER, 1, 0));
	ASSERT_TRUE(PostMessage(nullptr, WM_USER, 2, 0));
	ASSERT_TRUE(PostMessage(W, WM_USER, 3, 0));
	std::vector<WPARAM> Order;
	MSG M;
	// Only the thread's own messages for this filter.
	ASSERT_TRUE(PeekMessage(&M, HWND_THREADONLY, 0, 0, PM_NOREMOVE));
	// The filter passes over the first message, which belongs to W, and finds the one posted
	// without a window. PM_NOREMOVE leaves it in the queue, so the loop still reads it in its
	// place as the second of 1, 2, 3.
	EXPECT_EQ(M.wParam, 2u);
	for (;;)
	{
		// The answer is 1 for a message, 0 for the quit request and -1 for an error. Testing for 1
		// after the 0 case keeps an error from looping for ever.
		const int Got = GetMessage(&M, nullptr, 0, 0);
		if (Got == 0) break;
		ASSERT_EQ(Got, 1);
		Order.push_back(M.wParam);
		DispatchMessage(&M);
	}
	// GetMessage fills in the structure for the quit as well, and wParam carries the exit code
	// given to PostQuitMessage, here 3.
	EXPECT_EQ(M.message, static_cast<UINT>(WM_QUIT));
	EXPECT_EQ(M.wParam, 3u);
	EXPECT_EQ((std::vector<WPARAM>{1, 2, 3}), Order) << "the quit request waits for the posted messages";
	const std::vector<UINT> Got = MessagesTo(W);
	EXPECT_EQ(std::count(Got.begin(), Got.end(), static_cast<UINT>(WM_USER)), 2) << "only window messages reach the window";
	// Taking the quit request uses it up, so the queue is empty again and later tests do not see
	// it.
	EXPECT_FALSE(PeekMessage(&M, nullptr, 0, 0, PM_REMOVE));
	MSG Bad;
	// A handle that names no window is an error at once. Waiting for a message to such a window
	// would never end.
	EXPECT_EQ(GetMessage(&Bad, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0001)), 0, 0), -1);
	DestroyWindow(W);
}

TEST_F(WindowModel, TranslationTypesCharactersForKeys)
{
	HWND W = Make();
	// Built by hand and never queued, so any message found afterwards must come from
	// TranslateMessage. The key code is the capital letter, but with Shift not held the character
	// typed is the small one.
	const MSG Key{W, WM_KEYDOWN, 'Q', 0, 0, {0, 0}};
	EXPECT_TRUE(TranslateMessage(&Key));
	const MSG Shift{W, WM_KEYDOWN, VK_SHIFT, 0, 0, {0, 0}};
	EXPECT_FALSE(TranslateMessage(&Shift));
	MSG M;
	// The character is posted to the key's own window, so a filter on W finds it.
	ASSERT_TRUE(PeekMessage(&M, W, 0, 0, PM_REMOVE));
	EXPECT_EQ(M.message, static_cast<UINT>(WM_CHAR));
	EXPECT_EQ(M.wParam, static_cast<WPARAM>('q'));
	DestroyWindow(W);
}

TEST_F(WindowModel, ThreadsHaveQueuesOnlyWhileTheyRun)
{
	// Two promises fix the order of events. Started is set once the thread has its queue, so the
	// posts below have somewhere to go; Release holds the thread back until both posts have been
	// made.
	std::promise<ThreadId> Started;
	std::promise<void> Release;
	std::atomic<int> Seen{0};
	std::thread T([&] {
		EnsureMessageQueue();
		Started.set_value(GetCurrentThreadId());
		Release.get_future().wait();
		MSG M;
		// WM_USER was posted before WM_QUIT, so it is counted before the quit makes GetMessage
		// return 0 and ends the loop.
		while (GetMessage(&M, nullptr, 0, 0) > 0)
			if (M.message == WM_USER) ++Seen;
	});
	const ThreadId Id = Started.get_future().get();
	EXPECT_NE(Id, GetCurrentThreadId());
	EXPECT_TRUE(HasMessageQueue(Id));
	EXPECT_TRUE(PostThreadMessage(Id, WM_USER, 0, 0));
	EXPECT_TRUE(PostThreadMessage(Id, WM_QUIT, 0, 0));
	Release.set_value();
	// Joining comes before the last checks, because the queue has to be gone once its thread has
	// ended, and a post to the old id must then fail.
	T.join();
	EXPECT_EQ(Seen.load(), 1);
	EXPECT_FALSE(HasMessageQueue(Id));
	EXPECT_FALSE(PostThreadMessage(Id, WM_QUIT, 0, 0)) << "a thread that ended takes no posts";
}

TEST_F(WindowModel, SendingToAnotherThreadRunsTheProcedureThere)
{
	std::promise<HWND> Made;
	std::atomic<ThreadId> ProcThread{0};
	std::thread T([&] {
		std::vector<Recorded> Local;
		// The recorder pointer belongs to this thread, so what lands in Local was handled here.
		// Local is declared before the window is made and is still alive when the window is
		// destroyed, which also records messages.
		GRecord = &Local;
		HWND W = Make();
		Made.set_value(W);
		MSG M;
		while (GetMessage(&M, nullptr, 0, 0) > 0) DispatchMessage(&M);
		// The procedure itself does not note its thread. Finding the message in this thread's own
		// log proves where it ran, and only then is the thread's id handed out; 0 would mean it
		// never ran here.
		for (const Recorded& R : Local)
			if (R.Message == WM_USER + 1) ProcThread = GetCurrentThreadId();
		DestroyWindow(W);
	});
	HWND W = Made.get_future().get();
	// Blocks until the other thread, waiting in GetMessage, has run the procedure and answered 21
	// * 2 = 42. Without that loop the sender would have nobody to answer it.
	EXPECT_EQ(SendMessage(W, WM_USER + 1, 21, 0), 42);
	EXPECT_NE(GetWindowThreadId(W), GetCurrentThreadId());
	EXPECT_FALSE(DestroyWindow(W)) << "only the owning thread destroys a window";
	// The quit ends the worker's loop, after which the worker destroys its own window. The thread
	// id has to be read from W while the window still exists.
	PostThreadMessage(GetWindowThreadId(W), WM_QUIT, 0, 0);
	T.join();
	EXPECT_NE(ProcThread.load(), 0u);
	EXPECT_NE(ProcThread.load(), GetCurrentThreadId());
	EXPECT_FALSE(IsWindow(W));
}

namespace
{
	int GTimerCalls = 0;
	void CountingTimer(HWND, UINT, uintptr_t, uint32_t) { ++GTimerCalls; }

	// The timers' clock, moved by hand.
	uint64_t GNowMs = 1000;
	// Time stands still until a test adds to GNowMs, so timers come due at exact moments and no
	// test has to sleep.
	uint64_t ManualNow() { return GNowMs; }

	// Every timer message due now, dispatched: (window, id) of each. A timer
	// that is not put off when taken would come back for ever: 16 end the search.
	std::vector<std::pair<HWND, WPARAM>> DispatchDueTimers()
	{
		std::vector<std::pair<HWND, WPARAM>> Seen;
		MSG M;
		// The range WM_TIMER to WM_TIMER leaves other kinds of message in the queue, so they
		// neither appear in the result nor use up the limit.
		while (Seen.size() < 16 && PeekMessage(&M, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
		{
			Seen.emplace_back(M.hwnd, M.wParam);
			DispatchMessage(&M);
		}
		return Seen;
	}
}

TEST_F(WindowModel, TimersFireWhenDueAndNeverOnceKilled)
{
	// The clock goes in before any timer is set, because a timer's due time is counted from the
	// moment it is set. Starting at 1000, the window's timer is due at 1010 and the thread's at
	// 1025.
	SetTimerClock(&ManualNow);
	GTimerCalls = 0;
	HWND W = Make();
	ASSERT_EQ(SetTimer(W, 7, 10, nullptr), 7u);
	// Without a window the requested id is not used: the id to kill the timer with is the one
	// returned, and 0 would mean failure.
	const uintptr_t ThreadTimer = SetTimer(nullptr, 0, 25, CountingTimer);
	ASSERT_NE(ThreadTimer, 0u);
	EXPECT_TRUE(DispatchDueTimers().empty()) << "nothing is due before its interval";
	GNowMs += 9;
	EXPECT_TRUE(DispatchDueTimers().empty());
	GNowMs += 1;
	const auto First = DispatchDueTimers();
	// The timer taken at 1010 is put off by its interval to 1020, so reading the queue again at
	// the same moment finds nothing.
	ASSERT_EQ(First.size(), 1u) << "a due timer fires once, however often the queue is read";
	EXPECT_EQ(First[0].first, W);
	EXPECT_EQ(First[0].second, 7u);
	EXPECT_EQ(GTimerCalls, 0);
	// The clock now reads 1025. The window's timer has been due since 1020 and the thread's timer
	// is due exactly now, so two messages come.
	GNowMs += 15;
	const auto Second = DispatchDueTimers();
	EXPECT_EQ(Second.size(), 2u) << "the window's timer again, and the thread timer";
	EXPECT_EQ(GTimerCalls, 1) << "a timer with a procedure calls it on dispatch";
	EXPECT_TRUE(KillTimer(W, 7));
	EXPECT_TRUE(KillTimer(nullptr, ThreadTimer));
	EXPECT_FALSE(KillTimer(W, 7));
	GNowMs += 100;
	EXPECT_TRUE(DispatchDueTimers().empty()) << "a killed timer never fires";
	DestroyWindow(W);
	// Takes the hand-moved clock out again. Left in place, it would stand still for any timer set
	// by a later test.
	SetTimerClock(nullptr);
}

TEST_F(WindowModel, PaintingWaitsForAnInvalidVisibleWindow)
{
	HWND W = Make();
	MSG M;
	EXPECT_FALSE(PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) << "a hidden window is not painted";
	// Showing the window is enough to get a paint message, since a new window has not been painted
	// yet. The message is made from that state and not from a post, so it would come back until
	// the window is validated.
	ShowWindow(W, SW_SHOW);
	ASSERT_TRUE(PeekMessage(&M, nullptr, 0, 0, PM_REMOVE));
	EXPECT_EQ(M.message, static_cast<UINT>(WM_PAINT));
	// RecordingProc passes WM_PAINT on to DefWindowProc, which marks the window as painted. This
	// step is what makes the next PeekMessage come back empty.
	DispatchMessage(&M);
	EXPECT_FALSE(NeedsPaint(W)) << "the default procedure validates";
	EXPECT_FALSE(PeekMessage(&M, nullptr, 0, 0, PM_REMOVE));
	DestroyWindow(W);
}

TEST_F(WindowModel, PlacementAndTheTopmostBand)
{
	HWND W = Make();
	EXPECT_TRUE(SetWindowPos(W, HWND_TOPMOST, 5, 6, 70, 80, SWP_SHOWWINDOW));
	EXPECT_TRUE(IsTopmost(W));
	EXPECT_TRUE(IsWindowVisible(W));
	// The four zeros are ignored because of the two flags, so only the topmost state changes. The
	// rectangle checked below is still the one from the first call.
	EXPECT_TRUE(SetWindowPos(W, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
	EXPECT_FALSE(IsTopmost(W));
	RECT R;
	ASSERT_TRUE(GetWindowRect(W, &R));
	EXPECT_EQ(R.left, 5);
	EXPECT_EQ(R.top, 6);
	EXPECT_EQ(R.right - R.left, 70);
	EXPECT_EQ(R.bottom - R.top, 80);
	const std::vector<UINT> Got = MessagesTo(W);
	// Looks for WM_SIZE among the messages and does not compare the whole list, because moving and
	// showing the window in the same call send others too.
	EXPECT_NE(std::find(Got.begin(), Got.end(), static_cast<UINT>(WM_SIZE)), Got.end());
	DestroyWindow(W);
}

namespace
{
	// After the class, text, id and style come the left, top, width and height, in dialog units
	// and relative to the dialog. The button is therefore at 10, 40 and measures 40 by 14.
	const DialogItem GTestItems[] = {
		{u"STATIC", u"", 1024, SS_BITMAP, 0, 0, 10, 10},
		{u"BUTTON", u"OK", IDOK, 0, 10, 40, 40, 14},
	};
	// The last number is the count of items and must be kept in step with the array by hand.
	const DialogTemplate GTestDialog = {DS_CENTER | WS_POPUP, 0, 0, 0, 100, 80, u"Test", u"MS Sans Serif", 8, GTestItems, 2};
	const DialogItem GBadItems[] = {{u"NoSuchControl", u"", 1, 0, 0, 0, 1, 1}};
	const DialogTemplate GBadDialog = {WS_POPUP, 0, 0, 0, 10, 10, u"Bad", u"MS Sans Serif", 8, GBadItems, 1};
	// Its value is never used. Its address serves as the instance under which the dialog templates
	// are registered and looked up.
	int GInstance;

	INT_PTR OkOnInitProc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM)
	{
		if (Message == WM_INITDIALOG)
		{
			// Posts the command and does not end the dialog here, so the dialog finishes only if
			// the modal loop really takes messages from the queue and hands them to this
			// procedure.
			PostMessage(Dialog, WM_COMMAND, MakeWParam(IDOK, 0), 0);
			return 1;
		}
		if (Message == WM_COMMAND && LoWord(WParam) == IDOK)
		{
			EndDialog(Dialog, 55);
			return 1;
		}
		return 0;
	}
}

TEST_F(WindowModel, DialogsAreBuiltFromTheirTemplates)
{
	// Centring depends on the screen's size, so it is fixed first: a dialog 150 wide on a screen
	// of 800 starts at 325.
	SetScreenSize(800, 600);
	ASSERT_TRUE(RegisterDialogResource(&GInstance, 7, &GTestDialog));
	ASSERT_TRUE(RegisterDialogResource(&GInstance, 8, &GBadDialog));
	HWND D = CreateDialogParam(&GInstance, 7, nullptr, nullptr, 0);
	ASSERT_NE(D, nullptr);
	RECT R;
	GetWindowRect(D, &R);
	// This font's base unit is 6 by 13 pixels; a dialog unit is a quarter of it across and an
	// eighth of it down. So 100 units give 100 * 6 / 4 = 150 pixels and 80 units give 80 * 13 / 8
	// = 130.
	EXPECT_EQ(R.right - R.left, 150) << "100 dialog units of the 8-point font";
	EXPECT_EQ(R.bottom - R.top, 130);
	EXPECT_EQ(R.left, (800 - 150) / 2);
	HWND Picture = GetDlgItem(D, 1024);
	ASSERT_NE(Picture, nullptr);
	HBITMAP B = CreateDIBitmap(2, 2, nullptr);
	// STM_SETIMAGE returns the picture that was there before, and the new control had none.
	EXPECT_EQ(SendMessage(Picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(B)), 0);
	EXPECT_EQ(SendMessage(Picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(B));
	DestroyWindow(D);
	EXPECT_FALSE(IsWindow(Picture));
	// The control only borrows the bitmap. Destroying the dialog leaves it alive, so the caller
	// deletes it, and the second delete fails because the handle has gone stale.
	EXPECT_TRUE(DeleteObject(B));
	EXPECT_FALSE(DeleteObject(B));

	EXPECT_EQ(CreateDialogParam(&GInstance, 8, nullptr, nullptr, 0), nullptr) << "an unknown control class fails the dialog";
	EXPECT_EQ(CreateDialogParam(&GInstance, 99, nullptr, nullptr, 0), nullptr);
	// A modal dialog's own result comes from EndDialog, so a dialog that cannot be started reports
	// -1, which differs from the null that CreateDialogParam returns.
	EXPECT_EQ(DialogBoxParam(&GInstance, 99, nullptr, OkOnInitProc, 0), -1);
	EXPECT_EQ(DialogBoxParam(&GInstance, 7, nullptr, OkOnInitProc, 0), 55) << "a modal dialog runs until EndDialog";
	SetScreenSize(1024, 768);
}

TEST(Bitmaps, RefuseBadSizesAndKeepPixels)
{
	// Taken first and compared at the end, so a bitmap left behind by one of the refused calls
	// would show as well.
	const int Before = LiveBitmapCount();
	EXPECT_EQ(CreateDIBitmap(0, 5, nullptr), nullptr);
	EXPECT_EQ(CreateDIBitmap(-1, 5, nullptr), nullptr);
	// Each side on its own is an ordinary positive number, but the product is 2 to the power of 30
	// pixels, or 4 GiB at four bytes each, so the total has to be checked as well.
	EXPECT_EQ(CreateDIBitmap(1 << 15, 1 << 15, nullptr), nullptr);
	const uint32_t Pixels[] = {1, 2, 3, 4, 5, 6};
	HBITMAP B = CreateDIBitmap(3, 2, Pixels);
	int W = 0, H = 0;
	ASSERT_TRUE(GetBitmapSize(B, &W, &H));
	EXPECT_EQ(W, 3);
	EXPECT_EQ(H, 2);
	uint32_t P = 0;
	// Pixels lie row by row from the top: (2, 1) in a bitmap 3 wide is entry 1 * 3 + 2 = 5, which
	// holds 6.
	EXPECT_TRUE(GetBitmapPixel(B, 2, 1, &P));
	EXPECT_EQ(P, 6u);
	// One past the right edge. Unless x is checked by itself, this would read entry 3, the first
	// pixel of the next row, and look like a success.
	EXPECT_FALSE(GetBitmapPixel(B, 3, 0, &P));
	EXPECT_TRUE(DeleteObject(B));
	EXPECT_FALSE(GetBitmapSize(B, &W, &H));
	EXPECT_EQ(LiveBitmapCount(), Before);
}

// Owner drawing copies from and fills into bitmaps; every rectangle is clipped
// to both bitmaps, however far outside it lies.
TEST(Bitmaps, CopiesAndFillsStayInsideBothBitmaps)
{
	// The source's pixel at (x, y) is 10 * y + x + 1; the target starts black.
	uint32_t Pixels[12];
	// The value tells where a pixel came from: entry 6 is x = 2, y = 1 and holds 13. None of the
	// values is 0, so a 0 in the target means nothing was copied there.
	for (int i = 0; i < 12; ++i) Pixels[i] = static_cast<uint32_t>(10 * (i / 4) + i % 4 + 1);
	HBITMAP Source = CreateDIBitmap(4, 3, Pixels);
	struct Copy { int X, Y, W, H, SX, SY; std::vector<uint32_t> Want; };
	// Want lists the 3 by 3 target row by row. Clipping one side must shift the other: copying to
	// -1, -1 drops the source's first row and column, so the target's corner gets 12 from (1, 1).
	// Copying from -2, -1 puts source pixel (0, 0) at target (2, 1). In the last two rows the sums
	// of position and size go beyond 32 bits, so they need wider arithmetic.
	const Copy Copies[] = {
		{ 0, 0, 2, 2, 1, 1, { 12, 13, 0, 22, 23, 0, 0, 0, 0 } },
		{ 1, 1, 5, 5, 2, 1, { 0, 0, 0, 0, 13, 14, 0, 23, 24 } },
		{ -1, -1, 3, 3, 0, 0, { 12, 13, 0, 22, 23, 0, 0, 0, 0 } },
		{ 0, 0, 3, 3, -2, -1, { 0, 0, 0, 0, 0, 1, 0, 0, 11 } },
		{ 2147483647, 0, 2147483647, 3, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ 0, 0, 3, 3, -2147483647 - 1, 2147483647, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
	};
	for (const Copy& C : Copies)
	{
		HBITMAP Dest = CreateDIBitmap(3, 3, nullptr);
		// A copy that is clipped away completely still counts as done, and the target then stays
		// black.
		ASSERT_TRUE(BitBlt(Dest, C.X, C.Y, C.W, C.H, Source, C.SX, C.SY));
		std::vector<uint32_t> Got(9);
		for (int i = 0; i < 9; ++i) GetBitmapPixel(Dest, i % 3, i / 3, &Got[i]);
		EXPECT_EQ(Got, C.Want) << "copy to " << C.X << "," << C.Y << " from " << C.SX << "," << C.SY;
		DeleteObject(Dest);
	}
	// The numbers are edges, not sizes: left -5, top 2, right 2, bottom 99. The right edge is not
	// included, so in the last row x = 0 and 1 are filled while x = 2 keeps 23, and the row above
	// keeps its 12.
	ASSERT_TRUE(FillBitmapRect(Source, -5, 2, 2, 99, 7));
	uint32_t P = 0;
	GetBitmapPixel(Source, 1, 2, &P);
	EXPECT_EQ(P, 7u);
	GetBitmapPixel(Source, 2, 2, &P);
	EXPECT_EQ(P, 23u);
	GetBitmapPixel(Source, 1, 1, &P);
	EXPECT_EQ(P, 12u);
	EXPECT_TRUE(DeleteObject(Source));
	EXPECT_FALSE(BitBlt(Source, 0, 0, 1, 1, Source, 0, 0)) << "a stale handle";
	EXPECT_FALSE(FillBitmapRect(Source, 0, 0, 1, 1, 0));
}

TEST_F(WindowModel, ChildrenAreListedInTheOrderTheyWereMadeWhateverSlotsTheyReuse)
{
	HWND Parent = Make();
	HWND Early = Make(Parent, 1);
	// Made between the two children so that its slot lies between theirs. Once it is destroyed, a
	// list built by walking the slots would put the third child before the second.
	HWND Freed = Make(nullptr);
	HWND Middle = Make(Parent, 2);
	ASSERT_TRUE(DestroyWindow(Freed));
	// The next window takes the freed slot, before Middle's.
	HWND Late = Make(Parent, 3);
	HWND Out[8];
	ASSERT_EQ(GetChildWindows(Parent, Out, 8), 3);
	EXPECT_EQ(Out[0], Early);
	EXPECT_EQ(Out[1], Middle);
	EXPECT_EQ(Out[2], Late);
	// The result is the number of handles written, not the number of children, so a full buffer
	// does not tell whether there are more.
	EXPECT_EQ(GetChildWindows(Parent, Out, 2), 2) << "at most the room given";
	DestroyWindow(Parent);
}

TEST_F(WindowModel, TheCaptureMovesBetweenWindowsAndTellsTheOneThatLostIt)
{
	HWND A = Make(), B = Make();
	// SetCapture returns the window that held the capture before, which is null the first time and
	// A in the next call.
	EXPECT_EQ(SetCapture(A), nullptr);
	EXPECT_EQ(GetCapture(), A);
	Log.clear();
	EXPECT_EQ(SetCapture(B), A);
	EXPECT_EQ(MessagesTo(A), std::vector<UINT>{WM_CAPTURECHANGED});
	EXPECT_TRUE(ReleaseCapture());
	EXPECT_EQ(GetCapture(), nullptr);
	SetCapture(A);
	// Destroying the holder has to clear the capture; otherwise GetCapture would go on returning a
	// stale handle.
	DestroyWindow(A);
	EXPECT_EQ(GetCapture(), nullptr) << "a destroyed window holds nothing";
	DestroyWindow(B);
}

TEST_F(WindowModel, TheTabControlKeepsItsTabsAndSelectionInPlaceAsTabsAreAdded)
{
	HWND Parent = Make();
	HWND Tabs = CreateWindowEx(0, u"SysTabControl32", nullptr, WS_CHILD, 0, 0, 200, 100, Parent, 7, nullptr, nullptr);
	ASSERT_NE(Tabs, nullptr);
	EXPECT_EQ(SendMessage(Tabs, TCM_GETCURSEL, 0, 0), -1) << "no tabs, none selected";
	// Inserts one tab and returns the index it really got. The text is copied because the
	// structure takes a writable pointer, and the copy lives only until the lambda returns.
	auto Insert = [&](int At, const char16_t* Name, LPARAM Value)
	{
		std::u16string Text(Name);
		TCITEM Item{};
		Item.mask = TCIF_TEXT | TCIF_PARAM;
		Item.pszText = Text.data();
		Item.lParam = Value;
		return SendMessage(Tabs, TCM_INSERTITEM, static_cast<WPARAM>(At), reinterpret_cast<LPARAM>(&Item));
	};
	EXPECT_EQ(Insert(0, u"B", 20), 0);
	EXPECT_EQ(SendMessage(Tabs, TCM_GETCURSEL, 0, 0), 0) << "the first tab is selected";
	// B was selected at index 0 and is pushed to 1 by the new tab. The selection has to move along
	// with it, or A would become the selected tab without anyone choosing it.
	EXPECT_EQ(Insert(0, u"A", 10), 0);
	EXPECT_EQ(SendMessage(Tabs, TCM_GETCURSEL, 0, 0), 1) << "the selection stays on B";
	EXPECT_EQ(Insert(99, u"C", 30), 2) << "past the end goes at the end";
	EXPECT_EQ(SendMessage(Tabs, TCM_SETCURSEL, 5, 0), -1) << "no such tab";
	// The refused selection of tab 5 changed nothing; the focus is still on B.
	EXPECT_EQ(SendMessage(Tabs, TCM_GETCURFOCUS, 0, 0), 1);
	char16_t Small[2] = {u'x', u'x'};
	TCITEM Item{};
	Item.mask = TCIF_TEXT | TCIF_PARAM;
	Item.pszText = Small;
	// Room for one character is just room for the terminating zero. The second element lies
	// outside the stated size.
	Item.cchTextMax = 1;
	ASSERT_EQ(SendMessage(Tabs, TCM_GETITEM, 2, reinterpret_cast<LPARAM>(&Item)), 1);
	EXPECT_EQ(Small[0], u'\0') << "a one-character buffer holds only the end";
	EXPECT_EQ(Item.lParam, 30);
	// Three tabs have the indices 0 to 2, so 3 is the first index that fails, both here and for
	// the rectangle below.
	EXPECT_EQ(SendMessage(Tabs, TCM_GETITEM, 3, reinterpret_cast<LPARAM>(&Item)), 0);
	RECT R{};
	EXPECT_EQ(SendMessage(Tabs, TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&R)), 0);
	// Clicking tab C selects it and tells the parent.
	ASSERT_EQ(SendMessage(Tabs, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&R)), 1);
	Log.clear();
	// The position is packed with x in the low word and y in the high word. One pixel in from the
	// corner is certain to lie inside tab C wherever the control has placed it.
	SendMessage(Tabs, WM_LBUTTONDOWN, 0, static_cast<LPARAM>((R.left + 1) | ((R.top + 1) << 16)));
	EXPECT_EQ(SendMessage(Tabs, TCM_GETCURSEL, 0, 0), 2);
	EXPECT_EQ(MessagesTo(Parent), std::vector<UINT>{WM_NOTIFY});
	SendMessage(Tabs, TCM_DELETEALLITEMS, 0, 0);
	EXPECT_EQ(SendMessage(Tabs, TCM_GETITEMCOUNT, 0, 0), 0);
	EXPECT_EQ(SendMessage(Tabs, TCM_GETCURFOCUS, 0, 0), -1);
	DestroyWindow(Parent);
}

namespace
{
	// A parent for owner-drawn lists: a row is as tall as its item value, and is
	// drawn as a fill of its rectangle, blue when selected and grey otherwise.
	std::vector<DRAWITEMSTRUCT>* GDrawn = nullptr;
	constexpr uint32_t SelectedFill = 0xFF0000FFu, PlainFill = 0xFF808080u;

	LRESULT ListOwnerProc(HWND W, UINT M, WPARAM WP, LPARAM LP)
	{
		if (M == WM_MEASUREITEM)
		{
			MEASUREITEMSTRUCT* Info = reinterpret_cast<MEASUREITEMSTRUCT*>(LP);
			// The row's value doubles as its height, so a test chooses the heights through the
			// values it adds.
			Info->itemHeight = static_cast<UINT>(Info->itemData);
			return 1;
		}
		if (M == WM_DRAWITEM)
		{
			const DRAWITEMSTRUCT* Info = reinterpret_cast<const DRAWITEMSTRUCT*>(LP);
			// The record is copied because the pointer is good only while the message is being
			// handled.
			if (GDrawn) GDrawn->push_back(*Info);
			const RECT& R = Info->rcItem;
			// The id -1 means there is no row, just the focus of an empty list, so there is
			// nothing to fill.
			if (Info->itemID != static_cast<UINT>(-1))
				FillBitmapRect(static_cast<HBITMAP>(Info->hDC), R.left, R.top, R.right, R.bottom, (Info->itemState & ODS_SELECTED) ? SelectedFill : PlainFill);
			return 1;
		}
		return RecordingProc(W, M, WP, LP);
	}

	// Both numbers are cut to 16 bits before packing. Without that, a negative x would fill the
	// high word too: Point(-1, 5) has to be 0x0005FFFF and keep its y of 5.
	LPARAM Point(int X, int Y) { return static_cast<LPARAM>((static_cast<uint32_t>(X) & 0xFFFF) | ((static_cast<uint32_t>(Y) & 0xFFFF) << 16)); }
	LPARAM Str(const char16_t* T) { return reinterpret_cast<LPARAM>(T); }
}

TEST_F(WindowModel, TheListBoxKeepsItsEntriesAndAnswersItsMessages)
{
	HWND Parent = Make();
	HWND List = CreateWindowEx(0, u"LISTBOX", nullptr, WS_CHILD | static_cast<uint32_t>(LBS_SORT), 0, 0, 100, 64, Parent, 3, nullptr, nullptr);
	ASSERT_NE(List, nullptr);
	EXPECT_EQ(SendMessage(List, LB_ADDSTRING, 0, Str(u"delta")), 0);
	EXPECT_EQ(SendMessage(List, LB_ADDSTRING, 0, Str(u"Alpha")), 0) << "sorted without regard to case";
	EXPECT_EQ(SendMessage(List, LB_ADDSTRING, 0, Str(u"charlie")), 1);
	// The three sorted adds gave Alpha, charlie, delta. This one goes to the end, out of order, so
	// two rows begin with "al" and the searches below can tell where they started.
	EXPECT_EQ(SendMessage(List, LB_INSERTSTRING, static_cast<WPARAM>(-1), Str(u"alpine")), 3) << "an insert is not sorted; -1 is the end";
	SendMessage(List, LB_SETITEMDATA, 1, 77);
	// The cases run in order on one list and build on each other. Selecting row 2 and then
	// deleting row 0 leaves charlie, delta, alpine with the selection on row 1, and the later rows
	// count on that. Three rows of 16 end at 48, so the point at y = 60 is below them and answers
	// the last row with the high word set.
	const struct { const char* What; UINT Message; WPARAM WParam; LPARAM LParam; LRESULT Expected; } Cases[] = {
		{"count", LB_GETCOUNT, 0, 0, 4},
		{"a text's length", LB_GETTEXTLEN, 1, 0, 7},
		{"no such row's length", LB_GETTEXTLEN, 4, 0, LB_ERR},
		{"insert past the end", LB_INSERTSTRING, 5, Str(u"x"), LB_ERR},
		{"prefix from the top, any case", LB_FINDSTRING, static_cast<WPARAM>(-1), Str(u"AL"), 0},
		{"prefix after a row wraps round", LB_FINDSTRING, 3, Str(u"al"), 0},
		{"prefix after the first row", LB_FINDSTRING, 0, Str(u"al"), 3},
		{"exact text", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Str(u"CHARLIE"), 1},
		{"a prefix is not exact", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Str(u"char"), LB_ERR},
		{"item value kept", LB_GETITEMDATA, 1, 0, 77},
		{"no such row's value", LB_GETITEMDATA, 9, 0, LB_ERR},
		{"nothing selected yet", LB_GETCURSEL, 0, 0, LB_ERR},
		{"select a row", LB_SETCURSEL, 2, 0, 2},
		{"selected", LB_GETCURSEL, 0, 0, 2},
		{"the caret follows", LB_GETCARETINDEX, 0, 0, 2},
		{"a single-selection list refuses LB_SETSEL", LB_SETSEL, 1, 0, LB_ERR},
		{"and has no selection count", LB_GETSELCOUNT, 0, 0, LB_ERR},
		{"the selected row", LB_GETSEL, 2, 0, 1},
		{"another row", LB_GETSEL, 0, 0, 0},
		{"delete a row above the caret", LB_DELETESTRING, 0, 0, 3},
		{"the selection moved with its row", LB_GETCURSEL, 0, 0, 1},
		{"delete no such row", LB_DELETESTRING, 3, 0, LB_ERR},
		{"a row past the end deselects", LB_SETCURSEL, 8, 0, LB_ERR},
		{"so nothing is selected", LB_GETCURSEL, 0, 0, LB_ERR},
		{"rows are 16 high", LB_GETITEMHEIGHT, 0, 0, 16},
		{"the row under a point", LB_ITEMFROMPOINT, 0, Point(5, 20), 1},
		{"past the rows: high word set", LB_ITEMFROMPOINT, 0, Point(5, 60), 0x10000 | 2},
		{"outside the list: high word set", LB_ITEMFROMPOINT, 0, Point(-1, 5), 0x10000 | 2},
		{"no such top row", LB_SETTOPINDEX, 3, 0, LB_ERR},
	};
	for (const auto& C : Cases) EXPECT_EQ(SendMessage(List, C.Message, C.WParam, C.LParam), C.Expected) << C.What;
	// Exactly enough for the seven letters of "charlie" and the terminating zero.
	char16_t Buffer[8] = {};
	EXPECT_EQ(SendMessage(List, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(Buffer)), 7);
	EXPECT_EQ(std::u16string(Buffer), u"charlie");
	RECT R{};
	ASSERT_EQ(SendMessage(List, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&R)), 1);
	EXPECT_EQ(R.top, 32);
	EXPECT_EQ(R.right, 100);
	SendMessage(List, LB_SETTOPINDEX, 1, 0);
	ASSERT_EQ(SendMessage(List, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&R)), 1);
	EXPECT_EQ(R.top, -16) << "a row scrolled away is above the list";
	SendMessage(List, LB_RESETCONTENT, 0, 0);
	EXPECT_EQ(SendMessage(List, LB_GETCOUNT, 0, 0), 0);
	EXPECT_EQ(SendMessage(List, LB_GETCARETINDEX, 0, 0), -1);
	DestroyWindow(Parent);
}

TEST_F(WindowModel, ClicksAndArrowKeysSelectListRowsAndTellTheParent)
{
	HWND Parent = Make();
	// Each case gets a new list and clicks its rows in turn. With multiple selection the clicks 0,
	// 2, 0 select row 0, add row 2 and take row 0 away again: row 2 is left, and the parent has
	// been told three times.
	const struct { const char* What; uint32_t Style; std::vector<int> ClickRows; std::vector<int> Selected; int Notices; } Cases[] = {
		{"single: a click selects the row alone", LBS_NOTIFY, {0, 2}, {2}, 2},
		{"multiple: a click toggles", LBS_NOTIFY | LBS_MULTIPLESEL, {0, 2, 0}, {2}, 3},
		{"extended: a click selects the row alone", LBS_NOTIFY | LBS_MULTIPLESEL | LBS_EXTENDEDSEL, {0, 1}, {1}, 2},
		{"a click past the rows selects nothing", LBS_NOTIFY, {5}, {}, 0},
		{"without LBS_NOTIFY the parent is not told", 0, {1}, {1}, 0},
	};
	for (const auto& C : Cases)
	{
		HWND List = CreateWindowEx(0, u"LISTBOX", nullptr, WS_CHILD | C.Style, 0, 0, 100, 200, Parent, 9, nullptr, nullptr);
		ASSERT_NE(List, nullptr);
		for (const char16_t* T : {u"a", u"b", u"c"}) SendMessage(List, LB_ADDSTRING, 0, Str(T));
		Log.clear();
		// Rows are 16 high, and 3 pixels down is inside the row. Row 5 gives y = 83, which is
		// still within the list's 200 but below its three rows.
		for (int Row : C.ClickRows) SendMessage(List, WM_LBUTTONDOWN, 0, Point(4, Row * 16 + 3));
		std::vector<int> Selected;
		for (int i = 0; i < 3; ++i)
			if (SendMessage(List, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) Selected.push_back(i);
		EXPECT_EQ(Selected, C.Selected) << C.What;
		int Notices = 0;
		for (const Recorded& R : Log)
			if (R.Window == Parent && R.Message == WM_COMMAND && R.WParam == MakeWParam(9, LBN_SELCHANGE))
			{
				EXPECT_EQ(R.LParam, reinterpret_cast<LPARAM>(List)) << C.What;
				++Notices;
			}
		EXPECT_EQ(Notices, C.Notices) << C.What;
		DestroyWindow(List);
	}

	// Only 32 high, so two of the three rows fit and the arrow keys have to scroll.
	HWND List = CreateWindowEx(0, u"LISTBOX", nullptr, WS_CHILD | static_cast<uint32_t>(LBS_NOTIFY), 0, 0, 100, 32, Parent, 4, nullptr, nullptr);
	for (const char16_t* T : {u"a", u"b", u"c"}) SendMessage(List, LB_ADDSTRING, 0, Str(T));
	SendMessage(List, LB_SETCURSEL, 0, 0);
	// The steps follow on from each other, starting at row 0. Reaching row 2 needs top row 1;
	// going up to row 1 does not scroll back, because that row is already in view.
	const struct { const char* What; UINT Key; int Selected; int Top; } Keys[] = {
		{"down", 0x28, 1, 0}, {"down again scrolls the row into view", 0x28, 2, 1}, {"down at the end stays", 0x28, 2, 1}, {"up", 0x26, 1, 1},
	};
	for (const auto& K : Keys)
	{
		SendMessage(List, WM_KEYDOWN, K.Key, 0);
		EXPECT_EQ(SendMessage(List, LB_GETCURSEL, 0, 0), K.Selected) << K.What;
		EXPECT_EQ(SendMessage(List, LB_GETTOPINDEX, 0, 0), K.Top) << K.What;
	}
	Log.clear();
	SendMessage(List, WM_LBUTTONDBLCLK, 0, Point(4, 3));
	// The exact comparison shows that a double click sends a single command, with no separate
	// notice of a changed selection.
	ASSERT_EQ(MessagesTo(Parent), std::vector<UINT>{WM_COMMAND});
	EXPECT_EQ(Log.back().WParam, MakeWParam(4, LBN_DBLCLK));
	DestroyWindow(Parent);
}

TEST_F(WindowModel, AnOwnerDrawnListMeasuresItsRowsAndHasTheParentDrawThoseItShows)
{
	// The class outlives this test, so registering it twice when the test is repeated in one
	// process would fail.
	static bool Registered = false;
	if (!Registered)
	{
		WNDCLASS C{};
		C.lpfnWndProc = ListOwnerProc;
		C.lpszClassName = u"TestListOwner";
		ASSERT_NE(RegisterClass(&C), 0);
		Registered = true;
	}
	std::vector<DRAWITEMSTRUCT> Drawn;
	GDrawn = &Drawn;
	HWND Parent = CreateWindowEx(0, u"TestListOwner", nullptr, WS_POPUP, 0, 0, 200, 200, nullptr, 0, nullptr, nullptr);
	HWND List = CreateWindowEx(0, u"LISTBOX", nullptr, WS_CHILD | static_cast<uint32_t>(LBS_OWNERDRAWVARIABLE) | LBS_SORT, 0, 0, 50, 40, Parent, 6, nullptr, nullptr);
	ASSERT_NE(List, nullptr);
	// Without LBS_HASSTRINGS the list keeps the values it is given, unsorted; here each is also the row's height.
	for (LPARAM Height : {20, 16, 16}) SendMessage(List, LB_ADDSTRING, 0, Height);
	// The rows are now 20, 10, 16 and 16 high and start at 0, 20, 30 and 46. The list is 40 high,
	// so the third is cut by its lower edge and the fourth is out of sight.
	SendMessage(List, LB_INSERTSTRING, 1, 10);
	const struct { const char* What; UINT Message; WPARAM WParam; LPARAM LParam; LRESULT Expected; } Cases[] = {
		{"the value is kept", LB_GETITEMDATA, 1, 0, 10},
		{"measured at its add", LB_GETITEMHEIGHT, 0, 0, 20},
		{"measured at its insert", LB_GETITEMHEIGHT, 1, 0, 10},
		{"the row under a point counts the heights", LB_ITEMFROMPOINT, 0, Point(1, 29), 1},
		{"the next row starts at 30", LB_ITEMFROMPOINT, 0, Point(1, 30), 2},
		{"found by value", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 16, 2},
		{"a value not there", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 99, LB_ERR},
		{"select", LB_SETCURSEL, 1, 0, 1},
	};
	for (const auto& C : Cases) EXPECT_EQ(SendMessage(List, C.Message, C.WParam, C.LParam), C.Expected) << C.What;

	SendMessage(List, WM_PAINT, 0, 0);
	ASSERT_EQ(Drawn.size(), 3u) << "the fourth row starts below the list";
	// The third row keeps its full rectangle of 30 to 46 although the list ends at 40; cutting off
	// the rest is left to the clipping of the fill.
	const struct { UINT Item; int Top, Bottom; bool Selected; } Rows[] = {{0, 0, 20, false}, {1, 20, 30, true}, {2, 30, 46, false}};
	for (size_t i = 0; i < Drawn.size(); ++i)
	{
		EXPECT_EQ(Drawn[i].CtlType, static_cast<UINT>(ODT_LISTBOX));
		EXPECT_EQ(Drawn[i].CtlID, 6u);
		EXPECT_EQ(Drawn[i].hwndItem, List);
		EXPECT_EQ(Drawn[i].itemID, Rows[i].Item);
		EXPECT_EQ(Drawn[i].rcItem.top, Rows[i].Top);
		EXPECT_EQ(Drawn[i].rcItem.bottom, Rows[i].Bottom);
		EXPECT_EQ((Drawn[i].itemState & ODS_SELECTED) != 0, Rows[i].Selected) << i;
	}
	HBITMAP Surface = GetPaintedSurface(List);
	ASSERT_NE(Surface, nullptr);
	uint32_t Pixel = 0;
	// One height inside each visible row, checked on the surface itself. This shows that what the
	// parent drew reached the list's own bitmap, not just that it was asked to draw.
	const struct { int Y; uint32_t Pixel; } Pixels[] = {{5, PlainFill}, {25, SelectedFill}, {35, PlainFill}};
	for (const auto& P : Pixels)
	{
		ASSERT_TRUE(GetBitmapPixel(Surface, 10, P.Y, &Pixel));
		EXPECT_EQ(Pixel, P.Pixel) << P.Y;
	}
	EXPECT_FALSE(NeedsPaint(List));

	// An empty list with the focus asks for its caret alone.
	SendMessage(List, LB_RESETCONTENT, 0, 0);
	SetFocus(List);
	Drawn.clear();
	SendMessage(List, WM_PAINT, 0, 0);
	ASSERT_EQ(Drawn.size(), 1u);
	EXPECT_EQ(Drawn[0].itemID, static_cast<UINT>(-1));
	EXPECT_TRUE(Drawn[0].itemState & ODS_FOCUS);
	// Counted while the list still has its surface, so after the destruction exactly one bitmap
	// fewer must remain.
	const int Bitmaps = LiveBitmapCount();
	DestroyWindow(Parent);
	EXPECT_EQ(LiveBitmapCount(), Bitmaps - 1) << "the list's surface goes with it";
	GDrawn = nullptr;
}

namespace
{
	// A stream's source or sink: the bytes, how far it got, what it answers.
	struct FStreamEnd
	{
		std::string Bytes;
		size_t At = 0;
		// Added to the reported count but not to the bytes given, and only when there are bytes,
		// so the end of the stream is still reported as 0.
		int32_t Overclaim = 0;
		// Counted from 1. Calls is raised before the comparison, so 0 never matches and means that
		// no call fails.
		uint32_t FailAtCall = 0;
		// The default is far above any buffer used here, so it sets no limit unless a test lowers
		// it.
		int32_t TakeAtMost = 1 << 30;
		uint32_t Calls = 0;
		std::vector<int32_t> Offered;
	};

	// Feeds Bytes to the control piece by piece. A result other than 0 is an error that stops the
	// stream, and it returns before Offered is filled in, so a failed call leaves no entry there.
	uint32_t Source(uintptr_t Cookie, uint8_t* Buffer, int32_t Count, int32_t* Done)
	{
		FStreamEnd& E = *reinterpret_cast<FStreamEnd*>(Cookie);
		if (++E.Calls == E.FailAtCall) return 7;
		E.Offered.push_back(Count);
		const size_t N = std::min<size_t>(static_cast<size_t>(Count), E.Bytes.size() - E.At);
		std::copy_n(E.Bytes.data() + E.At, N, Buffer);
		E.At += N;
		*Done = static_cast<int32_t>(N) + (N ? E.Overclaim : 0);
		return 0;
	}

	// The other direction: it collects what the control writes, and may take less than it is
	// offered to see whether the rest is offered again.
	uint32_t Sink(uintptr_t Cookie, uint8_t* Buffer, int32_t Count, int32_t* Done)
	{
		FStreamEnd& E = *reinterpret_cast<FStreamEnd*>(Cookie);
		if (++E.Calls == E.FailAtCall) return 9;
		E.Offered.push_back(Count);
		const int32_t N = std::min(Count, E.TakeAtMost);
		E.Bytes.append(reinterpret_cast<const char*>(Buffer), static_cast<size_t>(N));
		*Done = N;
		return 0;
	}

	std::u16string TextOf(HWND W)
	{
		// One character more for the terminating zero, which GetWindowText writes but does not
		// count; the second resize cuts it off again.
		std::u16string Out(static_cast<size_t>(GetWindowTextLength(W)) + 1, u'\0');
		Out.resize(static_cast<size_t>(GetWindowText(W, Out.data(), static_cast<int>(Out.size()))));
		return Out;
	}
}

TEST_F(WindowModel, TheRichEditStreamsTextInThroughBoundedBuffers)
{
	HWND Parent = Make();
	const std::string Long(10000, 'x');
	// Limit 0 leaves the control's own limit alone. With FailAt 2 the first call delivers 4096
	// characters and the second returns 7, so those characters stay and the error is kept. An
	// overclaim of 5000 on 3 bytes reports 5003, more than the 4096 offered, and nothing of that
	// buffer is taken.
	const struct { const char* What; std::string Bytes; UINT Format; int Limit; int32_t Overclaim; uint32_t FailAt; std::u16string Text; uint32_t Error; } Cases[] = {
		{"plain text as it is", "a{\\b}\r\n\xE9", SF_TEXT, 0, 0, 0, u"a{\\b}\r\n\u00E9", 0},
		{"rich text without its header is plain", "no {header}", SF_RTF, 0, 0, 0, u"no {header}", 0},
		{"rich text keeps its characters", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255;}\\f0\\fs20 Line\\par Two\\tab\\'e9\\{\\}\\\\{\\*\\generator x;}}", SF_RTF, 0, 0, 0, u"Line\r\nTwo\t\u00E9{}\\", 0},
		{"what follows the closing brace is not text", "{\\rtf1 A}B", SF_RTF, 0, 0, 0, u"A", 0},
		{"a broken escape is passed over", "{\\rtf1 A\\'g", SF_RTF, 0, 0, 0, u"Ag", 0},
		{"cut at the text limit", "abcdef", SF_TEXT, 4, 0, 0, u"abcd", 0},
		{"a callback's error stops it and is kept", Long, SF_TEXT, 0, 0, 2, std::u16string(4096, u'x'), 7},
		{"a callback claiming more than its buffer is not believed", "abc", SF_TEXT, 0, 5000, 0, u"", 0},
	};
	for (const auto& C : Cases)
	{
		// The control starts with the text "old", so the later comparison also proves that
		// streaming in replaces what was there.
		HWND Edit = CreateWindowEx(0, u"RICHEDIT", u"old", WS_CHILD, 0, 0, 100, 100, Parent, 1, nullptr, nullptr);
		ASSERT_NE(Edit, nullptr);
		if (C.Limit) SendMessage(Edit, EM_EXLIMITTEXT, 0, C.Limit);
		FStreamEnd End;
		End.Bytes = C.Bytes;
		End.Overclaim = C.Overclaim;
		End.FailAtCall = C.FailAt;
		// The cookie carries the address of End to the callback. The error field starts at 0 and
		// is read back from this same structure after the call.
		EDITSTREAM Stream{reinterpret_cast<uintptr_t>(&End), 0, &Source};
		EXPECT_EQ(SendMessage(Edit, EM_STREAMIN, C.Format, reinterpret_cast<LPARAM>(&Stream)), static_cast<LRESULT>(C.Text.size())) << C.What;
		EXPECT_EQ(TextOf(Edit), C.Text) << C.What;
		EXPECT_EQ(Stream.dwError, C.Error) << C.What;
		for (int32_t Offered : End.Offered) EXPECT_EQ(Offered, 4096) << C.What;
		DestroyWindow(Edit);
	}

	// Nested far deeper than any document, it still ends, and the text inside is dropped.
	HWND Edit = CreateWindowEx(0, u"RICHEDIT", nullptr, WS_CHILD, 0, 0, 100, 100, Parent, 1, nullptr, nullptr);
	FStreamEnd Deep;
	// The "b" sits 5000 groups deep between the two runs of braces. A reader that went one call
	// deeper for each brace could run out of stack here.
	Deep.Bytes = "{\\rtf1 a" + std::string(5000, '{') + "b" + std::string(5000, '}') + "}";
	EDITSTREAM Stream{reinterpret_cast<uintptr_t>(&Deep), 0, &Source};
	SendMessage(Edit, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&Stream));
	EXPECT_EQ(TextOf(Edit), u"a");
	SendMessage(Edit, EM_SETREADONLY, 1, 0);
	EXPECT_TRUE(GetWindowLongPtr(Edit, GWL_STYLE) & ES_READONLY);
	DestroyWindow(Parent);
}

TEST_F(WindowModel, TheRichEditStreamsItsTextOutAsPlainBytesInBoundedBuffers)
{
	HWND Parent = Make();
	const std::u16string Long(9000, u'y');
	// Offered is the expected size of each buffer: 9000 characters go out as 4096, 4096 and 808. A
	// sink that takes 4 of 6 bytes is called again with the 2 left over. When the second call
	// fails it records nothing, so a single 4096 remains.
	const struct { const char* What; std::u16string Text; uint32_t FailAt; int32_t TakeAtMost; std::string Out; std::vector<int32_t> Offered; uint32_t Error; } Cases[] = {
		{"short text in one call", u"ab\u00E9\u20AC", 0, 1 << 30, "ab\xE9\x7F", {4}, 0},
		{"long text in buffers of 4096", Long, 0, 1 << 30, std::string(9000, 'y'), {4096, 4096, 808}, 0},
		{"an error stops it and is kept", Long, 2, 1 << 30, std::string(4096, 'y'), {4096}, 9},
		{"a sink that takes part is offered the rest", u"abcdef", 0, 4, "abcdef", {6, 2}, 0},
	};
	for (const auto& C : Cases)
	{
		HWND Edit = CreateWindowEx(0, u"RICHEDIT", C.Text.c_str(), WS_CHILD, 0, 0, 100, 100, Parent, 1, nullptr, nullptr);
		FStreamEnd End;
		End.FailAtCall = C.FailAt;
		End.TakeAtMost = C.TakeAtMost;
		EDITSTREAM Stream{reinterpret_cast<uintptr_t>(&End), 0, &Sink};
		EXPECT_EQ(SendMessage(Edit, EM_STREAMOUT, SF_TEXT, reinterpret_cast<LPARAM>(&Stream)), static_cast<LRESULT>(C.Out.size())) << C.What;
		EXPECT_EQ(End.Bytes, C.Out) << C.What;
		EXPECT_EQ(End.Offered, C.Offered) << C.What;
		EXPECT_EQ(Stream.dwError, C.Error) << C.What;
		DestroyWindow(Edit);
	}
	DestroyWindow(Parent);
}

TEST_F(WindowModel, TheNotificationAreaKeepsEachWindowsIconsAndTheirTips)
{
	HWND Owner = Make();
	NOTIFYICONDATA Data{};
	Data.cbSize = sizeof(Data);
	Data.hWnd = Owner;
	Data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
	Data.uCallbackMessage = WM_APP + 5;
	Data.IconResource = 128;
	// Fills the tip to its last character with no terminating zero, so whoever keeps it has to cut
	// it and add the end.
	std::fill(std::begin(Data.szTip), std::end(Data.szTip), u'z');
	NOTIFYICONDATA Kept{};
	// The steps run in order on one icon, id 0. There tells whether that icon exists after the
	// step, whatever became of the step itself.
	const struct { const char* What; uint32_t Message; UINT Id; uint32_t Flags; bool Done; bool There; } Steps[] = {
		{"add", NIM_ADD, 0, NIF_MESSAGE | NIF_ICON | NIF_TIP, true, true},
		{"the same icon twice", NIM_ADD, 0, NIF_ICON, false, true},
		{"change an icon that is not there", NIM_MODIFY, 1, NIF_TIP, false, true},
		{"change the tip", NIM_MODIFY, 0, NIF_TIP, true, true},
		{"remove", NIM_DELETE, 0, 0, true, false},
		{"remove again", NIM_DELETE, 0, 0, false, false},
	};
	for (const auto& S : Steps)
	{
		Data.uID = S.Id;
		Data.uFlags = S.Flags;
		// Six letters and the terminating zero. The failed change of icon 1 already carries this
		// text too, so the tip kept for icon 0 must still be the old one after it.
		if (S.Message == NIM_MODIFY) std::copy_n(u"Server", 7, Data.szTip);
		EXPECT_EQ(Shell_NotifyIcon(S.Message, &Data), S.Done) << S.What;
		EXPECT_EQ(GetNotifyIcon(Owner, 0, &Kept), S.There) << S.What;
		if (!S.There) continue;
		EXPECT_EQ(Kept.uCallbackMessage, static_cast<UINT>(WM_APP + 5)) << S.What;
		EXPECT_EQ(Kept.IconResource, 128) << S.What;
		EXPECT_EQ(std::u16string(Kept.szTip), S.Message == NIM_MODIFY && S.Done ? u"Server" : std::u16string(127, u'z'))
			<< S.What << ": an unterminated tip is cut to 127 characters";
	}
	Data.hWnd = nullptr;
	EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &Data)) << "an icon needs a window";
	Data.hWnd = Owner;
	Data.cbSize = 4;
	EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &Data)) << "a record shorter than the icon's is refused";
	DestroyWindow(Owner);
}

namespace
{
	UINT GMenuAnswer = 0;
	std::vector<UINT> GMenuOffered;
	// Stands in for the user: it notes the ids it was offered and returns the prepared answer,
	// where 0 means the menu was closed.
	UINT AnswerMenu(const MenuItem* Items, int Count, int, int)
	{
		GMenuOffered.clear();
		for (int i = 0; i < Count; ++i) GMenuOffered.push_back(Items[i].Id);
		return GMenuAnswer;
	}
}

TEST_F(WindowModel, APopUpMenusChoiceComesToItsWindowAsACommand)
{
	HWND Owner = Make();
	const MenuItem Items[] = {{40002, u"Show"}, {40004, u"Exit"}};
	// No chooser has been set yet, so the menu closes without a choice.
	EXPECT_FALSE(TrackPopupMenu(Items, 2, 0, 0, Owner)) << "headless nobody chooses";
	const MenuChooser Before = SetMenuChooser(&AnswerMenu);
	const struct { const char* What; UINT Answer; bool Chosen; } Cases[] = {
		{"an item", 40004, true}, {"closed", 0, false}, {"not an item of the menu", 40006, false},
	};
	for (const auto& C : Cases)
	{
		GMenuAnswer = C.Answer;
		MSG M;
		// Empties the queue first, so that a command found afterwards can only come from this
		// case's menu.
		while (PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) {}
		EXPECT_EQ(TrackPopupMenu(Items, 2, 5, 6, Owner), C.Chosen) << C.What;
		EXPECT_EQ(GMenuOffered, (std::vector<UINT>{40002, 40004})) << C.What;
		// The choice is posted to the owner and not returned, so it has to be looked for in the
		// queue. An answer of 0, or an id the menu does not contain, must post nothing.
		const bool Posted = PeekMessage(&M, Owner, WM_COMMAND, WM_COMMAND, PM_REMOVE);
		EXPECT_EQ(Posted, C.Chosen) << C.What;
		if (Posted)
		{
			EXPECT_EQ(M.wParam, static_cast<WPARAM>(C.Answer)) << C.What;
		}
	}
	// The chooser is shared by the whole process, so the earlier one is put back for the tests
	// that follow.
	SetMenuChooser(Before);
	DestroyWindow(Owner);
}
