// The crash box: the modal dialog that shows the error history after a
// critical error, lets the user copy it, or open the bug-report page with the
// error filled in. It lives on the in-process window model; what the user
// sees of it is drawn by a presenter (by default the platform's message box,
// standard error where no display exists), which tests replace.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

#include "platform/win32/Win32Windows.h"

// The build number the report page files errors under.
constexpr INT CrashReportVersion = 829;
// The longest error text a report carries (characters); the whole history stays in the log.
constexpr INT MaxReportedErrorLength = 1024;

// "<Base>?version=829&error=<Message>", the message percent-encoded as UTF-8
// (line breaks and blanks as "+") and cut to MaxReportedErrorLength. Empty when
// Base is not an http or https address, so nothing else is handed to the shell.
FString MakeCrashReportAddress(const TCHAR* Base, const TCHAR* Message);

// How the report address is opened (the shell, reporting its own failure); tests replace it.
typedef bool (*FCrashReportOpener)(const TCHAR* Address);
extern FCrashReportOpener GCrashReportOpener;

class WCrashBoxDialog
{
public:
	enum : int { TemplateId = 151, MessageId = 1000, OkId = 1, CopyId = 2, ReportId = 3 };

	// Shows the caption and message and gives the id of the button pressed.
	typedef INT (*FPresenter)(const TCHAR* Caption, const TCHAR* Message);
	// Returns the previous one; null restores the default.
	static FPresenter SetPresenter(FPresenter Presenter);

	WCrashBoxDialog(const TCHAR* InCaption, const TCHAR* InMessage);
	virtual ~WCrashBoxDialog() = default;
	WCrashBoxDialog(const WCrashBoxDialog&) = delete;
	WCrashBoxDialog& operator=(const WCrashBoxDialog&) = delete;

	// Runs the box until OK or a sent report (both give 1); -1 when it could not be made.
	plat::INT_PTR DoModal();
	plat::HWND GetHwnd() const { return Hwnd; }
	const FString& GetCaption() const { return Caption; }
	const FString& GetMessage() const { return Message; }
	// Whether the user was shown the box at least once.
	UBOOL WasPresented() const { return bPresented; }

	virtual void OnInitDialog();
	// Puts the message on the clipboard; the box stays open.
	virtual void OnCopy();
	// Opens the report page once the user agrees, then ends the box.
	virtual void SendBugReport();

private:
	static plat::INT_PTR DialogProc(plat::HWND Dialog, plat::UINT Message, plat::WPARAM WParam, plat::LPARAM LParam);
	void Present();
	FString Caption;
	FString Message;
	plat::HWND Hwnd = nullptr;
	UBOOL bPresented = 0;
};

// The error device's hook: runs the crash box; false when it showed nothing.
UBOOL ShowCrashBox(const TCHAR* Caption, const TCHAR* Text);
