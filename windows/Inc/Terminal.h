// The terminal: log lines in a read-only multi-line edit control above a
// one-line command prompt; a typed command goes to an exec hook.
#pragma once

#include "windows/Controls.h"
#include "windows/Window.h"

#include "core/Base/OutputDevice.h"

#include <mutex>
#include <utility>
#include <vector>

class FExec;

class WTerminalBase : public WWindow
{
public:
	using WWindow::WWindow;
	void GetWindowClassName(FString& Result) override;
	virtual void TypeChar(TCHAR Character) = 0;
	virtual void Paste() = 0;
};

// The terminal's display: its keys go to the terminal, not to the edit control.
class WEditTerminal : public WEdit
{
public:
	WTerminalBase* Terminal;

	explicit WEditTerminal(WTerminalBase* InTerminal) : WEdit(InTerminal), Terminal(InTerminal) {}
	void GetWindowClassName(FString& Result) override;
	void OnChar(TCHAR Character) override;
	void OnPaste() override;
	void OnUndo() override;
	void OnRightButtonDown() override;
};

class WTerminal : public WTerminalBase, public FOutputDevice
{
public:
	enum : INT { MaxLines = 256, SlackLines = 64, TypingSize = 256, LineSize = 1024 };

	WEditTerminal Display;
	FExec* ExecHook = nullptr;
	// The prompt ">" followed by the command typed so far.
	FString Typing = TEXT(">");

	WTerminal(FName InPersistentName, WWindow* InOwner);
	void GetWindowClassName(FString& Result) override;

	// Framed, 512 x 256 at the default place, titled after the product.
	UBOOL OpenWindow(UBOOL MdiChild, UBOOL AppWindow);

	using WTerminalBase::Serialize;
	// A log line above the prompt; a title event titles the window instead. Lines
	// reaching a hidden terminal are dropped. A line logged on another thread
	// waits for the window's own thread: the log device holds its lock while it
	// writes here, so a call across threads could wait on a thread waiting for it.
	void Serialize(const TCHAR* Text, EName Event) override;
	plat::LRESULT WndProc(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	// Shows, in order, the lines other threads left for the window.
	void ShowPendingLines();
	void TypeChar(TCHAR Character) override;
	void Paste() override;

	void OnSetFocus(plat::HWND Previous) override;
	void OnSize(plat::WPARAM Flags, INT Width, INT Height) override;
	void OnShowWindow(UBOOL bShown) override;
	void OnCreate() override;

protected:
	// Tells the window that other threads left lines for it.
	enum : plat::UINT { PendingLinesMessage = plat::WM_APP + 152 };
	std::mutex PendingLock;
	std::vector<std::pair<FString, EName>> PendingLines;
	void ShowLine(const TCHAR* Text, EName Event);
	// Opens the display, in Font, holding the prompt.
	void OpenDisplay(void* Font);
	// Selects the prompt line at the end of the display.
	void SelectPrompt();
	void Replace(const FString& Text);
};
