// The terminal: log lines in a read-only multi-line edit control above a
// one-line command prompt; a typed command goes to an exec hook.
#pragma once

#include "windows/Controls.h"
#include "windows/Window.h"

#include "core/Base/OutputDevice.h"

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
	// reaching a hidden terminal are dropped.
	void Serialize(const TCHAR* Text, EName Event) override;
	void TypeChar(TCHAR Character) override;
	void Paste() override;

	void OnSetFocus(plat::HWND Previous) override;
	void OnSize(plat::WPARAM Flags, INT Width, INT Height) override;
	void OnShowWindow(UBOOL bShown) override;
	void OnCreate() override;

protected:
	// Opens the display, in Font, holding the prompt.
	void OpenDisplay(void* Font);
	// Selects the prompt line at the end of the display.
	void SelectPrompt();
	void Replace(const FString& Text);
};
