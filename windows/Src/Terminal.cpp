/*
 * Shows log lines in an edit control whose last line is a prompt, and runs the commands typed
 * there. Characters and pastes meant for the edit control are turned over to the terminal, which
 * alone decides how the text changes. Typing holds the prompt, including its leading mark, and has
 * to equal the tail of the displayed text, because SelectPrompt finds the prompt by its length and
 * Replace overwrites that selection. Lines logged on other threads wait in a locked list until the
 * window's own thread shows them.
 */
#include "windows/Terminal.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Exec.h"
#include "core/Base/Strings.h"
#include "core/System/Localization.h"
#include "core/System/Shell.h"

#include "platform/win32/Win32WindowMessages.h"

#include <string>

using namespace plat;

namespace
{
	constexpr TCHAR ControlC = 3, Backspace = 8, Return = 13, ControlV = 22, Escape = 27, Delete = 127;
	// Thrown as a const TCHAR pointer, so only a handler for that type, or a catch-all, receives
	// it.
	const TCHAR* const NoRoute = TEXT("NoRoute");

	// Style of a terminal that is an MDI child, and of one that is a framed window of its own.
	constexpr DWORD MdiChildStyle = 0x46CF0000u, FramedStyle = 0x00CC0000u;
	constexpr DWORD MdiChildExStyle = 0x00000040u, AppWindowExStyle = 0x00040000u;
}

void WTerminalBase::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WTerminalBase"));
}

void WEditTerminal::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WEditTerminal"));
}

void WEditTerminal::OnChar(TCHAR Character)
{
	// Control-C reaches the edit control, which copies the selection.
	if (Character == ControlC) return;
	Terminal->TypeChar(Character);
	// Nothing after a throw runs, so the terminal has to take the character first. A plain return,
	// as for Control-C, lets the edit control have it.
	throw NoRoute;
}

void WEditTerminal::OnPaste()
{
	Terminal->Paste();
	throw NoRoute;
}

void WEditTerminal::OnUndo()
{
	// An undo inside the edit control would change the text without changing Typing, and the two
	// would no longer match.
	throw NoRoute;
}

void WEditTerminal::OnRightButtonDown()
{
	throw NoRoute;
}

WTerminal::WTerminal(FName InPersistentName, WWindow* InOwner) : WTerminalBase(InPersistentName, InOwner), Display(this)
{
}

void WTerminal::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WTerminal"));
}

UBOOL WTerminal::OpenWindow(UBOOL MdiChild, UBOOL AppWindow)
{
	const FString Title = FString::Printf(LocalizeGeneral(TEXT("LogWindow"), TEXT("Window")), LocalizeGeneral(TEXT("Product"), TEXT("Core")));
	HWND Parent = OwnerWindow ? OwnerWindow->hWnd : nullptr;
	if (MdiChild)
		return PerformCreateWindowEx(MdiChildExStyle, *Title, MdiChildStyle, CW_USEDEFAULT, CW_USEDEFAULT, 512, 256, Parent, 0);
	return PerformCreateWindowEx(AppWindow ? AppWindowExStyle : 0u, *Title, FramedStyle, CW_USEDEFAULT, CW_USEDEFAULT, 512, 256, Parent, 0);
}

void WTerminal::OpenDisplay(void* Font)
{
	Display.OpenWindow(1, 1, 1);
	SendMessage(Display.hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(Font), 0);
	// The display starts out holding just the prompt, which SelectPrompt relies on from the first
	// line on.
	Display.SetText(*Typing);
}

void WTerminal::OnCreate()
{
	WTerminalBase::OnCreate();
	OpenDisplay(GetDefaultGuiFont());
}

void WTerminal::OnSetFocus(HWND)
{
	if (Display.hWnd) SetFocus(Display.hWnd);
}

void WTerminal::OnSize(WPARAM, INT Width, INT Height)
{
	if (!Display.hWnd) return;
	MoveWindow(Display.hWnd, 0, 0, Width, Height, true);
	SendMessage(Display.hWnd, EM_SCROLLCARET, 0, 0);
}

void WTerminal::OnShowWindow(UBOOL bShown)
{
	Shown = bShown;
}

void WTerminal::SelectPrompt()
{
	const INT End = GetWindowTextLength(Display.hWnd);
	// With 500 characters shown and a prompt of 4, this selects 496 to 500.
	SendMessage(Display.hWnd, EM_SETSEL, static_cast<WPARAM>(End - Typing.Len()), End);
}

void WTerminal::Replace(const FString& Text)
{
	SendMessage(Display.hWnd, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(*Text));
}

void WTerminal::Serialize(const TCHAR* Text, EName Event)
{
	if (hWnd && GetWindowThreadId(hWnd) != GetCurrentThreadId())
	{
		{
			std::lock_guard<std::mutex> Guard(PendingLock);
			// The text is copied because the caller's buffer may be gone by the time the window's
			// thread shows the line.
			PendingLines.emplace_back(FString(Text ? Text : TEXT("")), Event);
		}
		// Posted, not sent, so the logging thread does not wait for the window, and done after the
		// lock is released.
		PostMessage(hWnd, PendingLinesMessage, 0, 0);
		return;
	}
	// Lines already waiting are older, so they are shown before this one.
	ShowPendingLines();
	ShowLine(Text, Event);
}

LRESULT WTerminal::WndProc(UINT Message, WPARAM wParam, LPARAM lParam)
{
	if (Message == PendingLinesMessage)
	{
		ShowPendingLines();
		return 0;
	}
	return WTerminalBase::WndProc(Message, wParam, lParam);
}

void WTerminal::ShowPendingLines()
{
	std::vector<std::pair<FString, EName>> Lines;
	{
		std::lock_guard<std::mutex> Guard(PendingLock);
		// The lock covers only the swap. Showing a line under it could deadlock, since anything
		// logged on this thread meanwhile comes back here and takes the same lock.
		Lines.swap(PendingLines);
	}
	for (const auto& Line : Lines) ShowLine(*Line.first, Line.second);
}

void WTerminal::ShowLine(const TCHAR* Text, EName Event)
{
	// A title goes to the window's caption, even while the terminal is hidden. Other lines are
	// dropped when it is not shown.
	if (Event == NAME_Title)
	{
		SetText(Text);
		return;
	}
	if (!Shown || !Display.hWnd) return;
	HWND Edit = Display.hWnd;
	SendMessage(Edit, WM_SETREDRAW, 0, 0);
	if (SendMessage(Edit, EM_GETLINECOUNT, 0, 0) > MaxLines)
	{
		// The oldest lines go in one cut, so the display is trimmed once every slack's worth of lines.
		SendMessage(Edit, EM_SETSEL, 0, SendMessage(Edit, EM_LINEINDEX, SlackLines, 0));
		SendMessage(Edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(TEXT("")));
		const INT End = GetWindowTextLength(Edit);
		SendMessage(Edit, EM_SETSEL, static_cast<WPARAM>(End), End);
	}
	TCHAR Line[LineSize];
	// The new line takes the prompt's place and the prompt is written again after it, so a
	// half-typed command stays at the end.
	appSnprintf(Line, LineSize, TEXT("%s: %s\r\n%s"), appEventName(Event), Text ? Text : TEXT(""), *Typing);
	SelectPrompt();
	SendMessage(Edit, WM_SETREDRAW, 1, 0);
	Replace(Line);
}

void WTerminal::TypeChar(TCHAR Character)
{
	if (!Display.hWnd) return;
	// Selected before Typing changes, since the selection is measured by the prompt still on
	// display.
	SelectPrompt();
	if (Character == Backspace || Character == Delete)
	{
		// The leading mark is never deleted.
		if (Typing.Len() > 1) Typing = Typing.Left(Typing.Len() - 1);
	}
	else if (Character == Escape) Typing = TEXT(">");
	else if (Character == Return)
	{
		if (Typing.Len() > 1)
		{
			Replace(Typing + TEXT("\r\n>"));
			const FString Command = Typing.Mid(1);
			// Reset before the command runs: what it logs is inserted ahead of the prompt, which
			// by now is the bare mark. That output moves the prompt, hence the new selection
			// afterwards.
			Typing = TEXT(">");
			if (ExecHook && !ExecHook->Exec(*Command, *GLog)) Log(LocalizeError(TEXT("Exec"), TEXT("Core")));
			SelectPrompt();
		}
	}
	else if (Character >= 32 && Typing.Len() < TypingSize - 1)
		Typing += FString::Chr(Character);
	Replace(Typing);
	// Control-V is below 32, so it was not added to Typing and only triggers the paste.
	if (Character == ControlV) Paste();
}

void WTerminal::Paste()
{
	if (!Display.hWnd) return;
	SelectPrompt();
	TCHAR Clip[TypingSize];
	Clip[0] = 0;
	appClipboardPaste(Clip, TypingSize);
	FString Joined = Typing + Clip;
	if (Joined.Len() > TypingSize - 1) Joined = Joined.Left(TypingSize - 1);
	// Only the first line of printable text is kept: a pasted line break never runs a command.
	INT Keep = 0;
	while (Keep < Joined.Len() && (*Joined)[Keep] >= 32 && (*Joined)[Keep] <= 126) ++Keep;
	// With a prompt of ">open" and a clipboard of " a", a line break and "b", Typing becomes
	// ">open a".
	Typing = Joined.Left(Keep);
	if (Typing.Len() == 0) Typing = TEXT(">");
	Replace(Typing);
}
