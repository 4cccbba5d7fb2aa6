// The log window: the terminal the program opens at start-up. Every log line
// reaches it while it is shown; showing it loads the tail of the log file;
// another instance hands its command line to it.
#pragma once

#include "windows/Terminal.h"

class FOutputDeviceFile;

// The tray menu's commands.
enum ELogWindowCommand : INT
{
	LOGCMD_Show = 40002,
	LOGCMD_Exit = 40004,
	LOGCMD_ExitToo = 40005,
	LOGCMD_Preferences = 40006,
	LOGCMD_PreferencesToo = 40007,
};

class WLog : public WTerminal
{
public:
	// The longest command line another instance may hand over; the tray icon's resource.
	enum : INT { MaxHandedToken = 1024, NotifyIconResource = 128 };

	plat::UINT NotifyIconMessage = 0;
	// The log device whose file the window shows; it writes the lines and is closed and reopened around a reload.
	FOutputDeviceFile* LogFile;

	WLog(FOutputDeviceFile* InLogFile, FName InPersistentName, WWindow* InOwner);
	// Never leaves the log writing to a window that is gone.
	~WLog() override;
	void GetWindowClassName(FString& Result) override;

	// The terminal opened, shown as asked, and made the log's hook; a dedicated
	// server (neither client nor editor) also puts its icon in the notification area.
	UBOOL OpenWindow(UBOOL bShow, UBOOL MdiChild);
	// The tray icon's menu, its choice posted to the window as a command.
	void ShowTrayMenu();

	// As the terminal; a shown log window also writes the line on standard
	// error, where it shows whether or not a desktop is there.
	void Serialize(const TCHAR* Text, EName Event) override;
	plat::LRESULT WndProc(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	void SetText(const TCHAR* Text) override;
	void OnCopyData(plat::HWND Sender, const plat::COPYDATASTRUCT* Data) override;
	void OnCommand(INT Command) override;
	void OnShowWindow(UBOOL bShown) override;
	void OnCreate() override;
	void OnClose() override;
	void OnDestroy() override;

	// Whether another instance's token may be opened: a map or a server's
	// address (letters, digits, blanks and . _ - / :), with no options after
	// "?", no way up out of a folder and nothing a command line would treat specially.
	static UBOOL IsHandedLocation(const TCHAR* Token);
	// The place another instance's record asks to open: its first token, read
	// only within the record's size; false when there is none to open.
	static UBOOL ReadHandedLocation(const plat::COPYDATASTRUCT* Data, FString& Location);
	// The display's text after a reload: the last MaxLines lines of Log, then the prompt.
	static FString TailOf(const TArray<BYTE>& Log);
};

// The log window; null when there is none.
extern WLog* GLogWindow;
// The tray icon of a dedicated server's log window, and whether it is in the notification area.
extern plat::NOTIFYICONDATA GNotifyIcon;
extern UBOOL GNotifyIconInstalled;
