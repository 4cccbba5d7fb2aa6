// What each wrapper operation sends its control: the message and its two
// parameters, in a table, against a system control that records them; and
// which notifications each of the common controls' wrappers hears and consumes.
#include "windows/CommonControls.h"
#include "windows/Controls.h"
#include "windows/WindowClasses.h"

#include "platform/win32/Win32WindowMessages.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace plat;

namespace controlmessagestest
{
	// One message as the control received it; GSent keeps them in order of arrival.
	struct FSent
	{
		UINT Message;
		WPARAM wParam;
		LPARAM lParam;
	};
	std::vector<FSent> GSent;
	// The answer RecordingProc gives to whatever it records. A test sets it before calling a
	// wrapper, to play the control's part.
	LRESULT GAnswer = 0;

	// Takes the place of the system control's procedure. Messages in the recorded ranges never
	// reach DefWindowProc, so the control does nothing with them and answers GAnswer.
	LRESULT RecordingProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam)
	{
		// The edit, list and common controls' own messages; the window's own go on as usual.
		const bool ControlMessage = (Message >= 0xB0 && Message <= 0xCF) || (Message >= 0x180 && Message <= 0x1FF) || Message >= 0x400;
		if (ControlMessage)
		{
			GSent.push_back({Message, wParam, lParam});
			return GAnswer;
		}
		// Creation, sizing and text messages need the default handling, or the windows under test
		// would not behave as windows.
		return DefWindowProc(Window, Message, wParam, lParam);
	}

	// An owner that notes which of its handlers ran and in what order. "Command" in the list means
	// a notification got past its control to the owner's general handling.
	class WOwner : public WWindow
	{
	public:
		std::vector<std::string> Heard;
		void GetWindowClassName(FString& Result) override { Result = MakeWindowClassName(TEXT("WLog")); }
		void OnCommand(INT) override { Heard.push_back("Command"); }
		void Sel() { Heard.push_back("Sel"); }
		void Expanding() { Heard.push_back("Expanding"); }
		void Dbl() { Heard.push_back("Dbl"); }
		void Changed() { Heard.push_back("Changed"); }
	};

	class ControlMessagesTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			RegisterWindowClasses(nullptr);
			// The window classes have to be registered before the owner can be created. Its width
			// of 400 is checked again in the tooltip test.
			ASSERT_TRUE(Owner.PerformCreateWindowEx(0, TEXT("Owner"), WS_OVERLAPPED, 0, 0, 400, 300, nullptr, 0));
			GSent.clear();
			GAnswer = 0;
		}
		// Creates the window directly, without the wrapper's own OpenWindow, then forgets the
		// messages sent during creation. A failed ASSERT leaves only this helper, not the calling
		// test.
		template <class T> void Open(T& Control)
		{
			ASSERT_TRUE(Control.PerformCreateWindowEx(0, TEXT(""), WS_CHILD, 0, 0, 100, 20, Owner.hWnd, Control.ControlId));
			GSent.clear();
		}
		WOwner Owner;
	};

	TEST_F(ControlMessagesTest, EachOperationSendsItsOneMessage)
	{
		WListBox List(&Owner, 0, RecordingProc);
		WEdit Edit(&Owner, 0, RecordingProc);
		WTrackBar Track(&Owner, 0, RecordingProc);
		WTreeView Tree(&Owner, 0, RecordingProc);
		WListView View(&Owner, 0, RecordingProc);
		Open(List);
		Open(Edit);
		Open(Track);
		Open(Tree);
		Open(View);
		int Item = 0;
		// The table pins the numbers on the wire. For the track bar's range, 5 goes in the low
		// word and 300 in the high word, so lParam is 300 * 65536 + 5 = 19660805.
		const struct
		{
			const char* What;
			std::function<void()> Call;
			UINT Message;
			WPARAM wParam;
			LPARAM lParam; // -2: a pointer, not compared
		} Cases[] = {
			{"list: add", [&] { List.AddString(TEXT("a")); }, 0x180, 0, -2},
			{"list: insert", [&] { List.InsertString(3, TEXT("a")); }, 0x181, 3, -2},
			{"list: find by prefix", [&] { List.FindString(TEXT("a")); }, 0x18F, static_cast<WPARAM>(-1), -2},
			{"list: find exactly", [&] { List.FindStringExact(TEXT("a")); }, 0x1A2, static_cast<WPARAM>(-1), -2},
			{"list: delete", [&] { List.DeleteString(2); }, 0x182, 2, 0},
			{"list: empty", [&] { List.Empty(); }, 0x184, 0, 0},
			{"list: count", [&] { List.GetCount(); }, 0x18B, 0, 0},
			{"list: item data", [&] { List.GetItemData(4); }, 0x199, 4, 0},
			{"list: set item data", [&] { List.SetItemData(4, &Item); }, 0x19A, 4, -2},
			{"list: current is the caret", [&] { List.GetCurrent(); }, 0x19F, 0, 0},
			{"list: clear the selection", [&] { List.ClearSel(); }, 0x185, 0, -1},
			{"list: top", [&] { List.GetTop(); }, 0x18E, 0, 0},
			{"list: set top", [&] { List.SetTop(7); }, 0x197, 7, 0},
			{"list: item height", [&] { List.GetItemHeight(1); }, 0x1A1, 1, 0},
			{"list: item rectangle", [&] { List.GetItemRect(1); }, 0x198, 1, -2},
			{"list: selected", [&] { List.GetSelected(5); }, 0x187, 5, 0},
			{"list: selected count", [&] { List.GetSelectedCount(); }, 0x190, 0, 0},
			{"list: selected items", [&] { INT Out[4]; List.GetSelectedItems(4, Out); }, 0x191, 4, -2},
			{"edit: read-only", [&] { Edit.SetReadOnly(1); }, 0xCF, 1, 0},
			{"edit: lines", [&] { Edit.GetLineCount(); }, 0xBA, 0, 0},
			{"edit: line index", [&] { Edit.GetLineIndex(3); }, 0xBB, 3, 0},
			{"edit: set selection", [&] { Edit.SetSelection(2, 9); }, 0xB1, 2, 9},
			{"edit: replace, undoable", [&] { Edit.SetSelectedText(TEXT("x")); }, 0xC2, 1, -2},
			{"edit: modified", [&] { Edit.GetModify(); }, 0xB8, 0, 0},
			{"edit: set modified", [&] { Edit.SetModify(1); }, 0xB9, 1, 0},
			{"edit: scroll to the caret", [&] { Edit.ScrollCaret(); }, 0xB7, 0, 0},
			{"track: ticks", [&] { Track.SetTicFreq(10); }, 0x414, 10, 0},
			{"track: range, redrawn", [&] { Track.SetRange(5, 300); }, 0x406, 1, static_cast<LPARAM>(5 | (300 << 16))},
			{"track: position, redrawn", [&] { Track.SetPos(42); }, 0x405, 1, 42},
			{"track: get position", [&] { Track.GetPos(); }, 0x400, 0, 0},
			{"tree: empty from the root", [&] { Tree.Empty(); }, 0x1101, 0, -0x10000},
			{"tree: add", [&] { Tree.AddItem(TEXT("Node"), nullptr, 1); }, 0x1132, 0, -2},
			{"list view: empty", [&] { View.Empty(); }, 0x1009, 0, 0},
			{"list view: current", [&] { View.GetCurrent(); }, 0x100C, static_cast<WPARAM>(-1), 3},
		};
		for (const auto& Case : Cases)
		{
			// Cleared for each case, so the count of one below also fails an operation that sends
			// a second, helping message.
			GSent.clear();
			Case.Call();
			// Has to be an ASSERT, because the next lines read GSent[0].
			ASSERT_EQ(GSent.size(), 1u) << Case.What;
			EXPECT_EQ(GSent[0].Message, Case.Message) << Case.What;
			EXPECT_EQ(GSent[0].wParam, Case.wParam) << Case.What;
			// -2 marks a pointer whose value the table cannot know. An lParam of -1, as for
			// clearing the selection, is still compared.
			if (Case.lParam != -2) EXPECT_EQ(GSent[0].lParam, Case.lParam) << Case.What;
		}
	}

	TEST_F(ControlMessagesTest, AnswersAreReadAsTheControlGivesThem)
	{
		WListBox List(&Owner, 0, RecordingProc);
		Open(List);
		// The item under a point: the high word set means past the items.
		GAnswer = 3;
		EXPECT_EQ(List.GetItemFromPoint(5, 40), 3);
		// The low word still names item 3, but the high word is 1, so the wrapper must answer -1
		// and not 3.
		GAnswer = (1 << 16) | 3;
		EXPECT_EQ(List.GetItemFromPoint(5, 400), -1);
		ASSERT_EQ(GSent.back().Message, 0x1A9u);
		EXPECT_EQ(GSent.back().lParam, static_cast<LPARAM>(5 | (400 << 16)));
		// Insert after the first found: found at 2 goes at 3; not found goes first.
		GSent.clear();
		// The recorder gives the same 2 to the search and to the insertion; only the second
		// message's wParam shows what the wrapper made of the search.
		GAnswer = 2;
		List.InsertStringAfter(TEXT("b"), TEXT("c"));
		ASSERT_EQ(GSent.size(), 2u);
		EXPECT_EQ(GSent[1].wParam, 3u);
		GSent.clear();
		GAnswer = -1;
		List.InsertStringAfter(TEXT("z"), TEXT("c"));
		EXPECT_EQ(GSent[1].wParam, 0u);
		// A selected item reads as selected only for a positive answer (errors are negative).
		GAnswer = -1;
		// -1 would count as true if the answer were used directly as a flag.
		EXPECT_FALSE(List.GetSelected(0));
		GAnswer = 1;
		EXPECT_TRUE(List.GetSelected(0));
		GSent.clear();
		INT None[1];
		EXPECT_EQ(List.GetSelectedItems(0, None), 0);
		EXPECT_TRUE(GSent.empty()) << "no room asks nothing";
	}

	TEST_F(ControlMessagesTest, LongTextsAreCutToTheControlsLimits)
	{
		WTreeView Tree(&Owner, 0, RecordingProc);
		WToolTip Tip(&Owner, 0, RecordingProc);
		Open(Tree);
		Open(Tip);
		struct FSeen
		{
			size_t TreeText = 0, TipText = 0;
			uintptr_t TipId = 0;
			RECT TipRect{};
		};
		// Static, so that Spy can use it without a capture; a lambda with captures would not
		// convert to a plain window procedure.
		static FSeen Seen;
		// These two views must match the layout of the structures the wrappers pass. A field of
		// another size or order before Text would make Spy read a wrong pointer.
		struct FTreeInsertView { intptr_t Parent, After; UINT Mask; void* Item; UINT State, StateMask; char16_t* Text; };
		struct FToolInfoView { UINT Size, Flags; HWND Window; uintptr_t Id; RECT Rect; HINSTANCE Instance; char16_t* Text; };
		// Measures the text while the message is being handled, since the sender's structure and
		// text need not outlive the call, then lets RecordingProc answer.
		auto Spy = [](HWND W, UINT M, WPARAM wP, LPARAM lP) -> LRESULT
		{
			if (M == 0x1132) Seen.TreeText = std::char_traits<char16_t>::length(reinterpret_cast<FTreeInsertView*>(lP)->Text);
			if (M == 0x432)
			{
				const auto* Info = reinterpret_cast<FToolInfoView*>(lP);
				Seen.TipText = std::char_traits<char16_t>::length(Info->Text);
				Seen.TipId = Info->Id;
				Seen.TipRect = Info->Rect;
			}
			return RecordingProc(W, M, wP, lP);
		};
		// Put in after creation, so Spy sees only what the wrappers send from here on.
		Tree.WindowDefWndProc = Spy;
		Tip.WindowDefWndProc = Spy;
		// Must be longer than both limits, or no cut would show.
		const std::u16string Long(400, u'n');
		Tree.AddItem(Long.c_str(), nullptr, 0);
		EXPECT_EQ(Seen.TreeText, static_cast<size_t>(WTreeView::MaxItemText));
		// The tool's id is the base plus the number given: 100 + 7 = 107.
		Tip.BaseId = 100;
		Tip.AddTool(Owner.hWnd, Long.c_str(), 7);
		EXPECT_EQ(Seen.TipText, static_cast<size_t>(WToolTip::MaxToolText));
		EXPECT_EQ(Seen.TipId, 107u);
		EXPECT_EQ(Seen.TipRect.right, 400) << "the window's client area when no rectangle is given";
	}

	TEST_F(ControlMessagesTest, TheTreeAndListViewHearTheirNotificationsAndConsumeOnlyTheDoubleClick)
	{
		WTreeView Tree(&Owner, 0, RecordingProc);
		WListView View(&Owner, 0, RecordingProc);
		Open(Tree);
		Open(View);
		Tree.SelChangedDelegate = FWindowDelegate(&Owner, &WOwner::Sel);
		Tree.ItemExpandingDelegate = FWindowDelegate(&Owner, &WOwner::Expanding);
		Tree.DblClkDelegate = FWindowDelegate(&Owner, &WOwner::Dbl);
		View.DblClkDelegate = FWindowDelegate(&Owner, &WOwner::Dbl);
		View.ChangedDelegate = FWindowDelegate(&Owner, &WOwner::Changed);
		// Where "Command" follows the delegate, the notification went on to the owner. The double
		// clicks lack it because the wrapper consumed them. Both selection codes, -402 and -451,
		// must reach the same delegate.
		const struct
		{
			const char* What;
			WControl* Control;
			int32_t Code;
			std::vector<std::string> Heard;
		} Cases[] = {
			{"tree: selection (8-bit)", &Tree, -402, {"Sel", "Command"}},
			{"tree: selection (wide)", &Tree, -451, {"Sel", "Command"}},
			{"tree: expanding", &Tree, -454, {"Expanding", "Command"}},
			{"tree: double click, consumed", &Tree, -3, {"Dbl"}},
			{"list view: changed", &View, -101, {"Changed", "Command"}},
			{"list view: double click, consumed", &View, -3, {"Dbl"}},
		};
		for (const auto& Case : Cases)
		{
			Owner.Heard.clear();
			// Sent to the owner, as a common control notifies its parent; the owner finds the
			// wrapper and passes the notification on.
			NMHDR Header{Case.Control->hWnd, Case.Control->ControlId, Case.Code};
			SendMessage(Owner.hWnd, WM_NOTIFY, Case.Control->ControlId, reinterpret_cast<LPARAM>(&Header));
			EXPECT_EQ(Owner.Heard, Case.Heard) << Case.What;
			// Only the address is compared. Header lives for one turn of the loop, so LastlParam
			// must not be followed after that.
			EXPECT_EQ(Case.Control->LastlParam, reinterpret_cast<LPARAM>(&Header)) << Case.What << ": kept for the callback";
		}
	}

	// Keeps the slow tasks it is asked to show.
	class FSlowTaskRecorder : public FUserFeedbackNull
	{
	public:
		std::vector<std::string> Tasks;
		// Begun tasks less ended ones, so it is back at 0 when each begin had its end.
		INT Open = 0;
		void BeginSlowTask(const TCHAR* Task, UBOOL) override
		{
			std::string T;
			// Narrows character by character, which is enough for the plain English captions
			// expected here. A null Task is kept as an empty string.
			for (; Task && *Task; ++Task) T += static_cast<char>(*Task);
			Tasks.push_back(T);
			++Open;
		}
		void EndSlowTask() override { --Open; }
	};

	TEST_F(ControlMessagesTest, TheRichEditStreamsItsTextInAndOutWithinTheCallersBuffer)
	{
		WRichEdit Rich(&Owner);
		ASSERT_TRUE(Rich.OpenWindow(1, 1));
		EXPECT_TRUE(GetWindowLongPtr(Rich.hWnd, GWL_STYLE) & ES_READONLY);
		Rich.SetReadOnly(0);
		EXPECT_FALSE(GetWindowLongPtr(Rich.hWnd, GWL_STYLE) & ES_READONLY);

		const char Document[] = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 One\\par Two}";
		// The length leaves out the literal's terminating zero. The \par in the document comes
		// back as a carriage return and line feed.
		Rich.StreamTextIn(Document, static_cast<INT>(sizeof(Document) - 1));
		EXPECT_EQ(Rich.GetText(), FString(TEXT("One\r\nTwo")));

		// Saving appends to the caller's text and never writes past its buffer.
		const struct { const char* What; INT Size; const char* Before; const char* After; UBOOL Whole; } Saves[] = {
			{"room for all", 32, "Log: ", "Log: One\r\nTwo", 1},
			{"just room", 14, "Log: ", "Log: One\r\nTwo", 1},
			{"cut to fit", 10, "Log: ", "Log: One\r", 0},
			{"a full buffer takes nothing", 6, "Log: ", "Log: ", 0},
			{"an unterminated buffer is ended at its size", 4, "Log: ", "Log", 0},
		};
		// "Log: " is 5 characters, the text 8 and the terminator 1, so 14 is the exact fit. A size
		// of 10 leaves room for 4 characters, "One" and the carriage return.
		for (const auto& S : Saves)
		{
			// Eight marker bytes follow the size told to the wrapper; a write past the end would
			// change them.
			std::vector<ANSICHAR> Buffer(static_cast<size_t>(S.Size) + 8, '#');
			// Copies the terminator only if it fits. With a size of 4 the buffer holds "Log:" and
			// no zero, and the wrapper has to end it at index 3.
			std::copy_n(S.Before, std::min<size_t>(strlen(S.Before) + 1, static_cast<size_t>(S.Size)), Buffer.data());
			EXPECT_EQ(Rich.StreamTextOut(Buffer.data(), S.Size), S.Whole) << S.What;
			EXPECT_EQ(std::string(Buffer.data()), S.After) << S.What;
			EXPECT_EQ(std::string(Buffer.data() + S.Size, 8), std::string(8, '#')) << S.What << ": nothing past the buffer";
		}

		// A long text moves under a slow task each way.
		FSlowTaskRecorder Recorder;
		FUserFeedback* Saved = GWarn;
		// Recorder is local, so GWarn must be put back before the test returns; no ASSERT stands
		// in between that could skip this.
		GWarn = &Recorder;
		// One character over the threshold, the shortest text that has to show a task.
		const std::string Long(WRichEdit::SlowTextLength + 1, 'z');
		Rich.SetTextLimit(0);
		Rich.StreamTextIn(Long.c_str(), static_cast<INT>(Long.size()));
		// Zero-filled because saving appends to what the buffer holds; the extra byte is for the
		// terminator.
		std::vector<ANSICHAR> Out(Long.size() + 1, 0);
		EXPECT_TRUE(Rich.StreamTextOut(Out.data(), static_cast<INT>(Out.size())));
		EXPECT_EQ(std::string(Out.data()), Long) << "handed over in parts, each where the last ended";
		// Five characters stay under the threshold, so the list below must still hold two tasks.
		Rich.StreamTextIn("short", 5);
		GWarn = Saved;
		EXPECT_EQ(Recorder.Tasks, (std::vector<std::string>{"Loading text...", "Saving text..."}));
		EXPECT_EQ(Recorder.Open, 0);
	}

	TEST_F(ControlMessagesTest, TheOwnerDrawnButtonsKeepTheirBitmapAndColour)
	{
		WBitmapButton Bitmap(&Owner);
		WColorButton Colour(&Owner);
		ASSERT_TRUE(Bitmap.OpenWindow(1));
		ASSERT_TRUE(Colour.OpenWindow(1));
		EXPECT_EQ(GetWindowLongPtr(Bitmap.hWnd, GWL_STYLE) & 0xF, 0xB) << "owner-drawn";
		// Only its address serves as the bitmap handle; the test just checks that the button keeps
		// it.
		int Picture = 0;
		Bitmap.SetBitmap(&Picture);
		EXPECT_EQ(Bitmap.hBitmap, &Picture);
		// Clears any pending paint first, so that NeedsPaint at the end can only be the work of
		// SetColor.
		ValidateRect(Colour.hWnd, nullptr);
		Colour.SetColor(10, 20, 30);
		BYTE R, G, B;
		Colour.GetColor(R, G, B);
		EXPECT_EQ(R, 10);
		EXPECT_EQ(G, 20);
		EXPECT_EQ(B, 30);
		EXPECT_TRUE(NeedsPaint(Colour.hWnd));
	}
}
