#include "windows/LogWindow.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Exec.h"
#include "core/Base/Parse.h"
#include "core/System/OutputDeviceFile.h"
#include "core/System/StartUp.h"
#include "core/System/TextFiles.h"

#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32WindowMessages.h"

#include <string>

using namespace plat;

WLog* GLogWindow = nullptr;

namespace
{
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
	// A dedicated server's tray icon has no counterpart here: the desktop this
	// runs on keeps no notification area the program can reach.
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
	// Without a tray icon the notify message only ever comes from a sender of
	// this program's own, and is answered as handled.
	if (Message == NotifyIconMessage && NotifyIconMessage) return 1;
	return WTerminal::WndProc(Message, wParam, lParam);
}

void WLog::SetText(const TCHAR* Text)
{
	WTerminal::SetText(Text);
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
	// The writer is closed while the file is read, so every line it holds is in the file.
	LogFile->Close();
	TArray<BYTE> Bytes;
	if (appLoadFileToArray(Bytes, LogFile->GetFilename()))
	{
		Typing = TEXT(">");
		Display.SetText(*TailOf(Bytes));
	}
	// The device reopens its file for appending at its next line.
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
	WTerminal::OnDestroy();
}
