#include "windows/LogWindow.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Exec.h"
#include "core/Base/Parse.h"
#include "core/System/OutputDeviceFile.h"
#include "core/System/StartUp.h"
#include "core/System/Localization.h"
#include "core/System/TextFiles.h"

#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32WindowMessages.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace plat;

WLog* GLogWindow = nullptr;
NOTIFYICONDATA GNotifyIcon{};
UBOOL GNotifyIconInstalled = 0;

namespace
{
	// The tray menu (the program's menu resource 117): its items' localisation keys and commands.
	const struct { const TCHAR* Key; INT Command; } GTrayMenu[] = {
		{ TEXT("ID_ShowLog"), LOGCMD_Show },
		{ TEXT("ID_Preferences"), LOGCMD_Preferences },
		{ TEXT("ID_Exit"), LOGCMD_Exit },
	};

	void RemoveNotifyIcon()
	{
		if (!GNotifyIconInstalled) return;
		Shell_NotifyIcon(NIM_DELETE, &GNotifyIcon);
		GNotifyIconInstalled = 0;
	}

	void InstallNotifyIcon(HWND Window, UINT Message)
	{
		RemoveNotifyIcon();
		GNotifyIcon = NOTIFYICONDATA{};
		GNotifyIcon.cbSize = sizeof(GNotifyIcon);
		GNotifyIcon.hWnd = Window;
		GNotifyIcon.uID = 0;
		GNotifyIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
		GNotifyIcon.uCallbackMessage = Message;
		GNotifyIcon.IconResource = WLog::NotifyIconResource;
		if (!Shell_NotifyIcon(NIM_ADD, &GNotifyIcon)) return;
		GNotifyIconInstalled = 1;
		static const int Registered = std::atexit(&RemoveNotifyIcon);
		(void)Registered;
	}

	// The fixed-pitch font of the log: the model keeps fonts as opaque handles.
	void* FixedPitchFont()
	{
		static int Font;
		return &Font;
	}
}

WLog::WLog(FOutputDeviceFile* InLogFile, FName InPersistentName, WWindow* InOwner)
	: WTerminal(InPersistentName, InOwner), LogFile(InLogFile)
{
	NotifyIconMessage = RegisterWindowMessage(u"VortanNidMessage");
}

WLog::~WLog()
{
	if (GLogHook == this) GLogHook = nullptr;
	if (GLogWindow == this) GLogWindow = nullptr;
}

void WLog::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WLog"));
}

UBOOL WLog::OpenWindow(UBOOL bShow, UBOOL MdiChild)
{
	if (!WTerminal::OpenWindow(MdiChild, 0)) return 0;
	Show(bShow);
	UpdateWindow(hWnd);
	GLogHook = this;
	if (!GIsClient && !GIsEditor) InstallNotifyIcon(hWnd, NotifyIconMessage);
	return 1;
}

void WLog::Serialize(const TCHAR* Text, EName Event)
{
	WTerminal::Serialize(Text, Event);
	if (!Shown || Event == NAME_Title) return;
	TCHAR Line[LineSize];
	appSnprintf(Line, LineSize, TEXT("%s: %s"), appEventName(Event), Text ? Text : TEXT(""));
	plat::WriteStandardError(Line);
}

void WLog::OnCreate()
{
	WTerminalBase::OnCreate();
	OpenDisplay(FixedPitchFont());
}

LRESULT WLog::WndProc(UINT Message, WPARAM wParam, LPARAM lParam)
{
	if (Message == NotifyIconMessage && NotifyIconMessage)
	{
		if (lParam == WM_LBUTTONDOWN || lParam == WM_RBUTTONDOWN) ShowTrayMenu();
		return 1;
	}
	return WTerminal::WndProc(Message, wParam, lParam);
}

void WLog::ShowTrayMenu()
{
	FString Texts[ARRAY_COUNT(GTrayMenu)];
	MenuItem Items[ARRAY_COUNT(GTrayMenu)];
	for (INT i = 0; i < static_cast<INT>(ARRAY_COUNT(GTrayMenu)); ++i)
	{
		Texts[i] = Localize(TEXT("IDMENU_NotifyIcon"), GTrayMenu[i].Key, TEXT("Window"), nullptr, 0, 1);
		Items[i] = MenuItem{static_cast<UINT>(GTrayMenu[i].Command), *Texts[i]};
	}
	SetFocus(hWnd);
	// The model has no pointer of its own to place the menu at.
	TrackPopupMenu(Items, static_cast<int>(ARRAY_COUNT(Items)), 0, 0, hWnd);
	// The empty message lets a menu closed by a click elsewhere go away at once.
	PostMessage(hWnd, WM_NULL, 0, 0);
}

void WLog::SetText(const TCHAR* Text)
{
	WTerminal::SetText(Text);
	if (!GNotifyIconInstalled || GNotifyIcon.hWnd != hWnd) return;
	const size_t Length = std::min<size_t>(Text ? std::char_traits<char16_t>::length(Text) : 0, ARRAY_COUNT(GNotifyIcon.szTip) - 1);
	std::copy_n(Text ? Text : TEXT(""), Length, GNotifyIcon.szTip);
	GNotifyIcon.szTip[Length] = 0;
	GNotifyIcon.uFlags = NIF_TIP;
	Shell_NotifyIcon(NIM_MODIFY, &GNotifyIcon);
}

void WLog::OnCommand(INT Command)
{
	switch (Command)
	{
	case LOGCMD_Show:
		ShowWindow(hWnd, SW_SHOWNORMAL);
		SetFocus(hWnd);
		break;
	case LOGCMD_Exit:
	case LOGCMD_ExitToo: appRequestExit(0); break;
	case LOGCMD_Preferences:
	case LOGCMD_PreferencesToo:
		if (ExecHook) ExecHook->Exec(TEXT("PREFERENCES"), *this);
		break;
	default: break;
	}
}

void WLog::OnCopyData(HWND, const COPYDATASTRUCT* Data)
{
	if (ExecHook) ExecHook->Exec(TEXT("TakeFocus"), *this);
	FString Location;
	if (!ReadHandedLocation(Data, Location)) return;
	if (ExecHook) ExecHook->Exec(*(FString(TEXT("Open ")) + Location), *this);
}

UBOOL WLog::ReadHandedLocation(const COPYDATASTRUCT* Data, FString& Location)
{
	if (!Data || !Data->lpData || Data->cbData < sizeof(TCHAR)) return 0;
	// The sender is another process: its record is read only within the size it
	// gives, whether or not it ends the text.
	const size_t Count = Data->cbData / sizeof(TCHAR);
	std::u16string Text(static_cast<const TCHAR*>(Data->lpData), Count);
	Text.resize(std::char_traits<char16_t>::length(Text.c_str()));
	const TCHAR* Stream = Text.c_str();
	TCHAR Token[MaxHandedToken];
	if (!appParseToken(&Stream, Token, MaxHandedToken, 0) || Token[0] == 0 || Token[0] == '-') return 0;
	// Any process of the user may hand a text over: only a place to open is taken from it.
	if (!IsHandedLocation(Token))
	{
		GLog->Logf(NAME_Warning, TEXT("A command line handed over by another instance was refused: '%s' is not a map or an address"), Token);
		return 0;
	}
	Location = Token;
	return 1;
}

UBOOL WLog::IsHandedLocation(const TCHAR* Token)
{
	if (!Token || !Token[0]) return 0;
	for (const TCHAR* C = Token; *C; ++C)
	{
		const UBOOL Plain = (*C >= 'a' && *C <= 'z') || (*C >= 'A' && *C <= 'Z') || (*C >= '0' && *C <= '9') || *C == ' '
			|| *C == '.' || *C == '_' || *C == '-' || *C == '/' || *C == ':';
		if (!Plain) return 0;
		if (C[0] == '.' && C[1] == '.') return 0;
	}
	return 1;
}

FString WLog::TailOf(const TArray<BYTE>& Log)
{
	INT Start = Log.Num();
	INT Feeds = 0;
	while (Start > 0 && Feeds < MaxLines)
		if (Log(--Start) == '\n') ++Feeds;
	// From the feed found, on past the feeds that start the tail.
	while (Start < Log.Num() && Log(Start) == '\n') ++Start;
	std::u16string Text;
	Text.reserve(static_cast<size_t>(Log.Num() - Start) + 1);
	for (INT i = Start; i < Log.Num(); ++i) Text.push_back(static_cast<char16_t>(Log(i)));
	Text.push_back(u'>');
	return FString(Text.c_str());
}

void WLog::OnShowWindow(UBOOL bShown)
{
	WTerminal::OnShowWindow(bShown);
	if (!bShown || !LogFile || !Display.hWnd) return;
	// The tail is read beside the writer, which flushes every line: closing it here
	// would stop the log for good whenever the file could not be opened again.
	TArray<BYTE> Bytes;
	if (appLoadFileToArray(Bytes, LogFile->GetFilename()))
	{
		Typing = TEXT(">");
		Display.SetText(*TailOf(Bytes));
	}
	const INT End = GetWindowTextLength(Display.hWnd);
	SendMessage(Display.hWnd, EM_SETSEL, static_cast<WPARAM>(End), End);
	SendMessage(Display.hWnd, EM_SCROLLCARET, 0, 0);
}

void WLog::OnClose()
{
	Show(0);
	throw TEXT("NoRoute");
}

void WLog::OnDestroy()
{
	if (GLogHook == this) GLogHook = nullptr;
	// A window that is gone answers no icon.
	if (GNotifyIconInstalled && GNotifyIcon.hWnd == hWnd) RemoveNotifyIcon();
	WTerminal::OnDestroy();
}
