// The terminal and the log window on the window model: log lines above the
// prompt and the trim of the oldest ones, typing, commands to the exec hook,
// pasting, the display's keys, the log file's tail on showing, a command
// line handed over by another instance, closing and the log hook.
#include "windows/LogWindow.h"
#include "windows/Terminal.h"
#include "windows/WindowClasses.h"

#include "EngineTestSupport.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Exec.h"
#include "core/System/Localization.h"
#include "core/System/OutputDeviceFile.h"
#include "core/System/Shell.h"

#include "platform/win32/Win32WindowMessages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace plat;

namespace terminaltest
{
	// Keeps the text of each command in call order and answers with Handles, so a test can play a
	// hook that takes a command as well as one that refuses it.
	struct FRecordingExec : FExec
	{
		std::vector<std::string> Commands;
		UBOOL Handles = 1;
		UBOOL Exec(const TCHAR* Cmd, FOutputDevice&) override
		{
			Commands.push_back(enginetest::Narrow(FString(Cmd)));
			return Handles;
		}
	};

	// Terminal is a member, so it is constructed before SetUp opens its window and outlives the
	// locals of a test body. A hook declared in a test must therefore be taken out of ExecHook
	// before that test returns.
	class TerminalTest : public ::testing::Test
	{
	protected:
		// The object system and the window classes must be there before OpenWindow creates the
		// window. Show(1) follows because a hidden terminal drops the lines logged to it, which
		// would leave most tests here with an empty display.
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			RegisterWindowClasses(nullptr);
			ASSERT_TRUE(Terminal.OpenWindow(0, 0));
			Terminal.Show(1);
			ASSERT_NE(Terminal.Display.hWnd, nullptr);
		}
		// Reads the edit control itself rather than the terminal's own state, so a difference
		// between Typing and the display shows up. The buffer is far larger than the few hundred
		// short lines a test writes; longer text would be cut by GetWindowText.
		std::string Shown() const
		{
			char16_t Buffer[70000];
			GetWindowText(Terminal.Display.hWnd, Buffer, 70000);
			return enginetest::Narrow(FString(Buffer));
		}
		// SendMessage returns after the key has been handled, so the keys take effect one by one
		// and the display can be read at once, with no message loop.
		void Type(const std::u16string& Keys)
		{
			for (char16_t Key : Keys) SendMessage(Terminal.Display.hWnd, WM_CHAR, Key, 0);
		}
		WTerminal Terminal{NAME_None, nullptr};
	};

	TEST_F(TerminalTest, ALineFromAnotherThreadWaitsForTheWindowsThreadAndKeepsItsPlace)
	{
		// Empties the queue of messages left from opening the window, so that what the later loop
		// dispatches comes from the second worker.
		MSG M;
		while (PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&M);
		// The title goes the same way as the line: neither may reach a window from the worker.
		// Both are checked after the join, so the result doesn't depend on how the threads are
		// scheduled.
		std::thread Worker([this] {
			Terminal.Log(TEXT("from a worker"));
			Terminal.Log(NAME_Title, TEXT("Worker title"));
		});
		Worker.join();
		EXPECT_EQ(Shown(), ">") << "the worker never touches the display";
		// Logging on the window's thread first brings in what is waiting, which keeps the lines in
		// the order they were logged. Without that, the worker's line would end up below this one.
		Terminal.Log(TEXT("from the window's thread"));
		EXPECT_EQ(Shown(), "Log: from a worker\r\nLog: from the window's thread\r\n>") << "a waiting line goes first";
		EXPECT_EQ(enginetest::Narrow(Terminal.GetText()), "Worker title");

		// This time nothing is logged on the window's thread afterwards; dispatching its messages
		// has to be enough to show the line.
		std::thread Second([this] { Terminal.Log(NAME_Warning, TEXT("later")); });
		Second.join();
		while (PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&M);
		EXPECT_EQ(Shown(), "Log: from a worker\r\nLog: from the window's thread\r\nWarning: later\r\n>") << "the window's queue brings it in";
	}

	TEST_F(TerminalTest, LinesStandAboveThePromptAndATitleOnlyTitlesTheWindow)
	{
		EXPECT_EQ(Shown(), ">");
		// The unfinished command must survive the log lines: each is put in above the prompt, and
		// ">ab" stays the last line. A NAME_Title line changes the window's text and leaves the
		// display alone.
		Type(u"ab");
		Terminal.Log(TEXT("first"));
		Terminal.Log(NAME_Warning, TEXT("second"));
		EXPECT_EQ(Shown(), "Log: first\r\nWarning: second\r\n>ab");
		Terminal.Log(NAME_Title, TEXT("A title"));
		EXPECT_EQ(Shown(), "Log: first\r\nWarning: second\r\n>ab");
		EXPECT_EQ(enginetest::Narrow(Terminal.GetText()), "A title");
		Terminal.Show(0);
		Terminal.Log(TEXT("while hidden"));
		EXPECT_EQ(Shown(), "Log: first\r\nWarning: second\r\n>ab") << "a hidden terminal drops lines";
	}

	TEST_F(TerminalTest, TheLineAfterTheMostTheDisplayHoldsTakesTheOldestSixtyFourAway)
	{
		for (INT i = 1; i <= WTerminal::MaxLines; ++i) Terminal.Logf(TEXT("%i"), i);
		EXPECT_EQ(SendMessage(Terminal.Display.hWnd, EM_GETLINECOUNT, 0, 0), WTerminal::MaxLines + 1);
		// rfind with position 0 can match at the very start alone, so this asks whether the text
		// begins with the line.
		EXPECT_EQ(Shown().rfind("Log: 1\r\n", 0), 0u);
		Terminal.Log(TEXT("257"));
		const std::string Text = Shown();
		EXPECT_EQ(Text.rfind("Log: 65\r\n", 0), 0u) << Text.substr(0, 40);
		EXPECT_EQ(SendMessage(Terminal.Display.hWnd, EM_GETLINECOUNT, 0, 0), WTerminal::MaxLines + 1 - WTerminal::SlackLines + 1);
		// The tail is eleven characters long: eight for "Log: 257", two for the line break and one
		// for the prompt.
		EXPECT_EQ(Text.substr(Text.size() - 11), "Log: 257\r\n>");
	}

	TEST_F(TerminalTest, TypingEditsTheCommandAfterThePrompt)
	{
		const struct
		{
			const char* What;
			std::u16string Keys;
			const char* Typing;
		} Cases[] = {
			{"letters", u"map", ">map"},
			{"backspace takes the last", u"map\b", ">ma"},
			{"delete does too", u"map\x7f", ">ma"},
			{"backspace on an empty prompt", u"\b\b", ">"},
			{"escape clears", u"map\x1b", ">"},
			{"other control keys are ignored", u"a\x01\x02\tb", ">ab"},
			{"control-C goes to the edit control", u"a\x03", ">a"},
		};
		// The command is held twice, in Typing and in the display, so both are reset before a case
		// and both are compared after it. The prompt is part of Typing, and backspace must not eat
		// it.
		for (const auto& Case : Cases)
		{
			Terminal.Typing = TEXT(">");
			Terminal.Display.SetText(TEXT(">"));
			Type(Case.Keys);
			EXPECT_EQ(enginetest::Narrow(Terminal.Typing), Case.Typing) << Case.What;
			EXPECT_EQ(Shown(), Case.Typing) << Case.What;
		}
		// The prompt and 254 characters fill the buffer; the next is ignored.
		Terminal.Typing = TEXT(">");
		Terminal.Display.SetText(TEXT(">"));
		// Of the 260 keys 254 fit behind the prompt and the last six are dropped. Length 255
		// leaves room for the terminator in a buffer of TypingSize characters.
		Type(std::u16string(260, u'x'));
		EXPECT_EQ(Terminal.Typing.Len(), WTerminal::TypingSize - 1);
		EXPECT_EQ(Shown().size(), static_cast<size_t>(WTerminal::TypingSize - 1));
	}

	TEST_F(TerminalTest, ReturnHandsTheCommandToTheHookAndSaysWhenNoneTookIt)
	{
		Type(u"\r");
		EXPECT_EQ(Shown(), ">") << "nothing typed, nothing written";
		Type(u"stat fps\r");
		EXPECT_EQ(Shown(), ">stat fps\r\n>") << "without a hook nothing more is printed";

		// From here the hook decides what follows the echoed command: nothing more when it returns
		// nonzero, an error line when it returns 0. It gets the command without the prompt.
		FRecordingExec Hook;
		Terminal.ExecHook = &Hook;
		Type(u"open Courtyard\r");
		ASSERT_EQ(Hook.Commands.size(), 1u);
		EXPECT_EQ(Hook.Commands[0], "open Courtyard");
		EXPECT_EQ(Shown(), ">stat fps\r\n>open Courtyard\r\n>");
		Hook.Handles = 0;
		Type(u"nonsense\r");
		// The expected text is looked up under the same key instead of being written out, so the
		// test holds whatever the localization files say, or when the lookup finds none.
		const std::string Error = enginetest::Narrow(FString(LocalizeError(TEXT("Exec"), TEXT("Core"))));
		EXPECT_EQ(Shown(), ">stat fps\r\n>open Courtyard\r\n>nonsense\r\nLog: " + Error + "\r\n>");
		EXPECT_EQ(enginetest::Narrow(Terminal.Typing), ">");
		// Hook dies at the end of this body while Terminal lives on in the fixture, so the pointer
		// is cleared first.
		Terminal.ExecHook = nullptr;
	}

	TEST_F(TerminalTest, PastingKeepsTheFirstLineOfPrintableText)
	{
		// A line break or an unprintable character ends the paste; the text after it isn't joined
		// on, so "quit" can't run as a second command. The last clip is split into two literals
		// because a hex escape takes every hex digit that follows, and "cd" would become part of
		// the character's number.
		const struct
		{
			const char* What;
			const TCHAR* Clip;
			const char* Typing;
		} Cases[] = {
			{"a line", TEXT("exit"), ">exit"},
			{"a line break ends it", TEXT("say hi\r\nquit"), ">say hi"},
			{"a character past the printable range ends it", TEXT("ab\x00e9" "cd"), ">ab"},
		};
		for (const auto& Case : Cases)
		{
			Terminal.Typing = TEXT(">");
			Terminal.Display.SetText(TEXT(">"));
			ASSERT_TRUE(appClipboardCopy(Case.Clip));
			SendMessage(Terminal.Display.hWnd, WM_PASTE, 0, 0);
			EXPECT_EQ(enginetest::Narrow(Terminal.Typing), Case.Typing) << Case.What;
			EXPECT_EQ(Shown(), Case.Typing) << Case.What;
		}
		// Control-V pastes too.
		Terminal.Typing = TEXT(">");
		Terminal.Display.SetText(TEXT(">"));
		ASSERT_TRUE(appClipboardCopy(TEXT("fly")));
		// Control-V arrives as the character 0x16, so this paste comes through WM_CHAR and not
		// through WM_PASTE, yet must give the same result.
		Type(u"\x16");
		EXPECT_EQ(enginetest::Narrow(Terminal.Typing), ">fly");
		// A long clip stops at the buffer's end.
		Terminal.Typing = TEXT(">");
		// 400 characters meet the same limit as typing: 254 are kept behind the prompt. The
		// display isn't reset for this step, so just Typing is checked.
		ASSERT_TRUE(appClipboardCopy(*FString::Printf(TEXT("%s"), *FString(std::u16string(400, u'z').c_str()))));
		SendMessage(Terminal.Display.hWnd, WM_PASTE, 0, 0);
		EXPECT_EQ(Terminal.Typing.Len(), WTerminal::TypingSize - 1);
	}

	TEST_F(TerminalTest, TheDisplayFollowsTheTerminalsSizeAndFocus)
	{
		MoveWindow(Terminal.hWnd, 0, 0, 300, 120, true);
		RECT R;
		GetWindowRect(Terminal.Display.hWnd, &R);
		EXPECT_EQ(R.right - R.left, 300);
		EXPECT_EQ(R.bottom - R.top, 120);
		// The focus is passed on to the display, since that is the window whose WM_CHAR messages
		// make up the command. The display is read-only as an edit control: the terminal writes
		// the typed text into it.
		SetFocus(Terminal.hWnd);
		EXPECT_EQ(GetFocus(), Terminal.Display.hWnd);
		EXPECT_NE(GetWindowLongPtr(Terminal.Display.hWnd, GWL_STYLE) & 0x800, 0) << "read-only";
	}

	TEST(LogWindowTail, TheLastLinesOfTheLogFileThenThePrompt)
	{
		const struct
		{
			const char* What;
			INT Lines;
			INT FirstShown;
		} Cases[] = {
			// The walk counts the log's last line feed too, so with the prompt's line the
			// display holds the most lines it keeps and no more.
			{"a short log shows whole", 3, 1},
			{"one line fewer than the most shows whole", WTerminal::MaxLines - 1, 1},
			{"the most loses its first", WTerminal::MaxLines, 2},
			{"a long log shows its tail", 300, 300 - WTerminal::MaxLines + 2},
		};
		for (const auto& Case : Cases)
		{
			std::string Log;
			for (INT i = 1; i <= Case.Lines; ++i) Log += "Log: " + std::to_string(i) + "\r\n";
			TArray<BYTE> Bytes;
			// The array holds the file's bytes with no terminator, so TailOf has to go by the
			// count. An empty array, checked last, gives the bare prompt.
			for (char C : Log) Bytes.AddItem(static_cast<BYTE>(C));
			const std::string Tail = enginetest::Narrow(WLog::TailOf(Bytes));
			EXPECT_EQ(Tail.rfind("Log: " + std::to_string(Case.FirstShown) + "\r\n", 0), 0u) << Case.What << ": " << Tail.substr(0, 20);
			EXPECT_EQ(Tail.substr(Tail.size() - 1), ">") << Case.What;
			EXPECT_LE(std::count(Tail.begin(), Tail.end(), '\n'), WTerminal::MaxLines - 1) << Case.What;
		}
		EXPECT_EQ(enginetest::Narrow(WLog::TailOf(TArray<BYTE>())), ">");
	}

	class LogWindowTest : public ::testing::Test
	{
	protected:
		// Opening a WLog makes it the global log hook, so the old hook is saved here and put back
		// in TearDown. By then the WLog local to the test is gone, and GLogHook must not go on
		// pointing to it.
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			RegisterWindowClasses(nullptr);
			SavedHook = GLogHook;
			File = std::make_unique<FOutputDeviceFile>(*FString((Env.Dir.Path + "/Game.log").c_str()));
		}
		void TearDown() override { GLogHook = SavedHook; }
		std::string Shown(WLog& Log) const
		{
			char16_t Buffer[70000];
			GetWindowText(Log.Display.hWnd, Buffer, 70000);
			return enginetest::Narrow(FString(Buffer));
		}
		// Env is declared before File, so File is destroyed first, while the environment whose
		// folder holds the log still exists.
		enginetest::FEngineEnvironment Env{""};
		std::unique_ptr<FOutputDeviceFile> File;
		FOutputDevice* SavedHook = nullptr;
	};

	TEST_F(LogWindowTest, ShowingTheWindowLoadsTheLogFilesTailAndTheFileGoesOn)
	{
		File->Log(TEXT("before the window"));
		WLog Log(File.get(), NAME_None, nullptr);
		ASSERT_TRUE(Log.OpenWindow(0, 0));
		// The window becomes the hook on opening, not on showing, so the file device passes lines
		// to it while it is still hidden. It drops them, and Show later gets them from the file.
		EXPECT_EQ(GLogHook, &Log);
		// Hidden, it drops what the file keeps.
		File->Log(TEXT("while hidden"));
		EXPECT_EQ(Shown(Log), ">");
		Log.Show(1);
		const std::string Text = Shown(Log);
		EXPECT_NE(Text.find("Log: before the window\r\n"), std::string::npos) << Text;
		EXPECT_NE(Text.find("Log: while hidden\r\n"), std::string::npos) << Text;
		EXPECT_EQ(Text.substr(Text.size() - 1), ">");
		// The device reopened its file for appending: the next line is in the file and in the window.
		File->Log(TEXT("after"));
		// The line break directly before the prompt shows that the new line went in at the end,
		// below the loaded tail.
		EXPECT_NE(Shown(Log).find("Log: after\r\n>"), std::string::npos);
		TArray<BYTE> Bytes;
		// Closing the device writes out what it still buffers, so the file can be compared.
		File->Close();
		std::string OnDisk = enginetest::ReadFile(Env.Dir.Path + "/Game.log");
		EXPECT_NE(OnDisk.find("before the window"), std::string::npos);
		EXPECT_NE(OnDisk.find("after"), std::string::npos);
		Log.DoDestroy();
		EXPECT_NE(GLogHook, &Log) << "a destroyed window is no longer the log's hook";
	}

	TEST_F(LogWindowTest, ShowingTheWindowNeverStopsTheLogWhenItsFileCannotBeOpenedAgain)
	{
		File->Log(TEXT("before"));
		WLog Log(File.get(), NAME_None, nullptr);
		ASSERT_TRUE(Log.OpenWindow(0, 0));
		// The file's place is taken by a folder: it can be neither read nor opened again.
		std::filesystem::rename(Env.Dir.Path + "/Game.log", Env.Dir.Path + "/Game.old");
		// The open device still has the renamed file, but the path now leads to a folder. Show
		// can't load a tail, and the device must keep the writer it has instead of giving it up
		// for one that can't be opened.
		std::filesystem::create_directory(Env.Dir.Path + "/Game.log");
		Log.Show(1);
		EXPECT_EQ(Shown(Log), ">") << "an unreadable log leaves the display as it was";
		File->Log(TEXT("after"));
		EXPECT_NE(Shown(Log).find("Log: after\r\n>"), std::string::npos);
		File->Close();
		const std::string OnDisk = enginetest::ReadFile(Env.Dir.Path + "/Game.old");
		EXPECT_NE(OnDisk.find("before"), std::string::npos);
		EXPECT_NE(OnDisk.find("after"), std::string::npos) << "the writer went on with the file it had";
		Log.DoDestroy();
	}

	TEST_F(LogWindowTest, AnotherInstancesCommandLineOpensItsFirstWordUnlessItIsASwitch)
	{
		// TakeFocus is sent in every case, also when the word is refused, so a second start at
		// least brings the window forward. The checks apply to the first word, with its quotes
		// removed: the "|" in the last case lies inside the quotes and still counts.
		const struct
		{
			const char* What;
			std::u16string Sent;
			size_t Bytes; // 0: the text and its end
			std::vector<std::string> Commands;
		} Cases[] = {
			{"a map", u"Courtyard.gh3 -log", 0, {"TakeFocus", "Open Courtyard.gh3"}},
			{"a quoted path", u"\"My Maps/Yard.gh3\" x", 0, {"TakeFocus", "Open My Maps/Yard.gh3"}},
			{"a switch only brings the window forward", u"-log", 0, {"TakeFocus"}},
			{"nothing", u"", 0, {"TakeFocus"}},
			{"a record without its end is read within its size", u"Yard.gh3 and more", 8 * sizeof(char16_t), {"TakeFocus", "Open Yard.gh3"}},
			{"a server's address", u"127.0.0.1:7777", 0, {"TakeFocus", "Open 127.0.0.1:7777"}},
			{"options are refused", u"Courtyard?Game=Other", 0, {"TakeFocus"}},
			{"a way up out of the maps is refused", u"../../System/Glasshollow3.ini", 0, {"TakeFocus"}},
			{"a command separator is refused", u"\"Yard|quit\"", 0, {"TakeFocus"}},
		};
		WLog Log(File.get(), NAME_None, nullptr);
		ASSERT_TRUE(Log.OpenWindow(0, 0));
		FRecordingExec Hook;
		Log.ExecHook = &Hook;
		for (const auto& Case : Cases)
		{
			Hook.Commands.clear();
			std::u16string Data = Case.Sent;
			// By default the size covers the text and its terminator, so "-log" gives 5 * 2 = 10
			// bytes. The case with 8 characters ends right after "Yard.gh3"; reading up to a
			// terminator instead would take in text beyond the record's stated size.
			COPYDATASTRUCT Record{0, static_cast<uint32_t>(Case.Bytes ? Case.Bytes : (Data.size() + 1) * sizeof(char16_t)), Data.data()};
			SendMessage(Log.hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&Record));
			EXPECT_EQ(Hook.Commands, Case.Commands) << Case.What;
		}
		Hook.Commands.clear();
		SendMessage(Log.hWnd, WM_COMMAND, LOGCMD_Preferences, 0);
		EXPECT_EQ(Hook.Commands, std::vector<std::string>{"PREFERENCES"});
		Log.ExecHook = nullptr;
		Log.DoDestroy();
	}

	// The menu chooser is a plain function pointer and can't capture anything, so its answer and
	// the items it was offered are passed through globals.
	UINT GTrayAnswer = 0;
	std::vector<std::pair<UINT, std::string>> GTrayOffered;
	// Stands in for the user at the menu. Returning 0 means that the menu was closed with nothing
	// chosen.
	UINT AnswerTrayMenu(const MenuItem* Items, int Count, int, int)
	{
		GTrayOffered.clear();
		for (int i = 0; i < Count; ++i) GTrayOffered.push_back({Items[i].Id, enginetest::Narrow(FString(Items[i].Text))});
		return GTrayAnswer;
	}

	TEST_F(LogWindowTest, ADedicatedServersLogWindowHasATrayIconWhoseMenuCommandsTheWindow)
	{
		const UBOOL WasClient = GIsClient;
		// The icon is decided on when the window opens, so the flag must be cleared before
		// OpenWindow.
		GIsClient = 0;
		WLog Log(File.get(), NAME_None, nullptr);
		ASSERT_TRUE(Log.OpenWindow(0, 0));
		NOTIFYICONDATA Icon{};
		ASSERT_TRUE(GetNotifyIcon(Log.hWnd, 0, &Icon));
		EXPECT_TRUE(GNotifyIconInstalled);
		EXPECT_EQ(Icon.uCallbackMessage, Log.NotifyIconMessage);
		EXPECT_EQ(Icon.IconResource, 128);
		EXPECT_EQ(Icon.szTip[0], 0) << "an empty tip at first";

		// The title becomes the tip, cut to what the tip holds.
		const struct { std::string Title; std::string Tip; } Titles[] = {
			{"Glasshollow 3 Server", "Glasshollow 3 Server"}, {std::string(200, 't'), std::string(127, 't')},
		};
		// A title of 200 characters is cut to 127, which leaves the last place of the 128 in szTip
		// for the terminator.
		for (const auto& T : Titles)
		{
			Log.SetText(*FString(enginetest::Wide(T.Title).c_str()));
			ASSERT_TRUE(GetNotifyIcon(Log.hWnd, 0, &Icon));
			EXPECT_EQ(enginetest::Narrow(FString(Icon.szTip)), T.Tip);
		}

		// A click on the icon opens its menu; the item chosen commands the window.
		FRecordingExec Hook;
		Log.ExecHook = &Hook;
		const MenuChooser Before = SetMenuChooser(&AnswerTrayMenu);
		// Show comes last because it leaves the window visible, while the cases before it expect
		// it hidden. The mouse move has an answer ready, so an empty command list there proves
		// that no menu was opened.
		const struct { const char* What; LPARAM Mouse; UINT Answer; bool Offered; std::vector<std::string> Commands; bool Shown; } Clicks[] = {
			{"moving over the icon opens nothing", WM_MOUSEMOVE, LOGCMD_Preferences, false, {}, false},
			{"a right click, Preferences", WM_RBUTTONDOWN, LOGCMD_Preferences, true, {"PREFERENCES"}, false},
			{"a left click, the menu closed", WM_LBUTTONDOWN, 0, true, {}, false},
			{"a left click, Show", WM_LBUTTONDOWN, LOGCMD_Show, true, {}, true},
		};
		for (const auto& C : Clicks)
		{
			Hook.Commands.clear();
			GTrayOffered.clear();
			GTrayAnswer = C.Answer;
			EXPECT_EQ(SendMessage(Log.hWnd, Log.NotifyIconMessage, 0, C.Mouse), 1) << C.What;
			// Dispatches what the click posted before the results are compared, so a command that
			// comes through the queue is counted too.
			MSG M;
			while (PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&M);
			EXPECT_EQ(!GTrayOffered.empty(), C.Offered) << C.What;
			EXPECT_EQ(Hook.Commands, C.Commands) << C.What;
			EXPECT_EQ(static_cast<bool>(IsWindowVisible(Log.hWnd)), C.Shown) << C.What;
		}
		// Left over from the last click, as the chooser clears the list before it fills it.
		EXPECT_EQ(GTrayOffered, (std::vector<std::pair<UINT, std::string>>{
			{LOGCMD_Show, "ID_ShowLog"}, {LOGCMD_Preferences, "ID_Preferences"}, {LOGCMD_Exit, "ID_Exit"}}))
			<< "the items by their keys before start-up";
		SetMenuChooser(Before);
		Log.ExecHook = nullptr;
		// The handle is copied because the window object can't be relied on for it after
		// DoDestroy.
		const HWND Handle = Log.hWnd;
		Log.DoDestroy();
		EXPECT_FALSE(GetNotifyIcon(Handle, 0, nullptr)) << "the icon goes with its window";
		EXPECT_FALSE(GNotifyIconInstalled);

		// A client, or the editor, puts no icon there.
		for (const auto& Run : {std::pair<UBOOL, UBOOL>{1, 0}, std::pair<UBOOL, UBOOL>{0, 1}})
		{
			// The two runs set one flag each, so either flag alone must be enough to keep the icon
			// away.
			GIsClient = Run.first;
			const UBOOL WasEditor = GIsEditor;
			GIsEditor = Run.second;
			WLog Other(File.get(), NAME_None, nullptr);
			ASSERT_TRUE(Other.OpenWindow(0, 0));
			EXPECT_FALSE(GetNotifyIcon(Other.hWnd, 0, nullptr));
			GIsEditor = WasEditor;
			Other.DoDestroy();
		}
		GIsClient = WasClient;
	}

	TEST_F(LogWindowTest, InTheEditorClosingHidesTheWindow)
	{
		const UBOOL WasEditor = GIsEditor;
		GIsEditor = 1;
		WLog Log(File.get(), NAME_None, nullptr);
		ASSERT_TRUE(Log.OpenWindow(1, 0));
		// In the editor WM_CLOSE hides the window and keeps its handle valid, so it can be shown
		// again. DoDestroy at the end is what really removes it.
		SendMessage(Log.hWnd, WM_CLOSE, 0, 0);
		EXPECT_TRUE(IsWindow(Log.hWnd));
		EXPECT_FALSE(IsWindowVisible(Log.hWnd));
		GIsEditor = WasEditor;
		Log.DoDestroy();
	}
}
