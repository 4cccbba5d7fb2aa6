/*
 * Writes log messages to a file that is opened by the first message needing it. Serialize filters
 * the event, opens the file if necessary, writes and flushes one line and passes the message on to
 * GLogHook. Without a name from the constructor, Open derives one from the command line and may
 * move it to the local data folder. A recursive mutex covers Serialize and Close, because logging
 * can come back into this object on the same thread.
 */
#include "core/System/OutputDeviceFile.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/StartUp.h"
#include "core/System/Folders.h"
#include "core/System/Clock.h"
#include "core/Base/Parse.h"
#include "core/Base/Archive.h"
#include "core/System/FileManager.h"
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32FileSystem.h"

FOutputDeviceFile::FOutputDeviceFile(const TCHAR* InFilename)
{
	Filename[0] = 0;
	// A null name leaves Filename empty, which tells Open to work one out.
	if (InFilename) appStrncpy(Filename, InFilename, ARRAY_COUNT(Filename));
}

FOutputDeviceFile::~FOutputDeviceFile()
{
	Close();
}

// Returns 0 only when LOG= is refused. LOG= is tried before ABSLOG=, which is taken as given;
// without either, the name is built from the application and the -i= number, so "Game" with -i=2
// gives "Game_2.log" and without it "Game_0.log".
UBOOL FOutputDeviceFile::BuildFilename(const TCHAR* CmdLine, const TCHAR* BaseDir, const TCHAR* AppName, TCHAR* Out, INT OutCount)
{
	TCHAR Value[1024];
	if (appParseBuffer(CmdLine, TEXT("LOG="), Value, ARRAY_COUNT(Value)))
	{
		// LOG= names a file in the program folder; a path could point the log anywhere.
		for (const TCHAR* P = Value; *P; ++P)
			if (*P == '/' || *P == '\\' || *P == ':') return 0;
		// An empty value, "." and ".." are refused as well, because they do not name a file.
		if (!Value[0] || (Value[0] == '.' && (!Value[1] || (Value[1] == '.' && !Value[2])))) return 0;
		appStrncpy(Out, BaseDir, OutCount);
		appStrncat(Out, Value, OutCount);
		return 1;
	}
	if (appParseBuffer(CmdLine, TEXT("ABSLOG="), Value, ARRAY_COUNT(Value)))
	{
		appStrncpy(Out, Value, OutCount);
		return 1;
	}
	INT Number = 0;
	appParseInt(CmdLine, TEXT("-i="), Number);
	TCHAR Name[256];
	appSprintf(Name, TEXT("%s_%d.log"), AppName, Number);
	appStrncpy(Out, BaseDir, OutCount);
	appStrncat(Out, Name, OutCount);
	return 1;
}

UBOOL FOutputDeviceFile::ResolveFilename(TCHAR* Out, INT OutCount)
{
	if (!BuildFilename(appCmdLine(), appBaseDir(), appGetAppName(), Out, OutCount)) return 0;
	// A program folder that cannot be written keeps the log in the local data folder.
	TCHAR Folder[1024];
	appStrncpy(Folder, Out, ARRAY_COUNT(Folder));
	if (TCHAR* Slash = const_cast<TCHAR*>(appStrrchr(Folder, '/'))) Slash[1] = 0;
	// A path outside the program folder was chosen with ABSLOG= and stays where it is, even if its
	// folder cannot be written.
	if (!plat::FsIsDirectoryWritable(Folder) && appStrncmp(Out, appBaseDir(), appStrlen(appBaseDir())) == 0)
	{
		TCHAR Local[1024];
		if (appGetLocalDataFolder(Local, ARRAY_COUNT(Local)))
		{
			TCHAR Moved[1024];
			appStrncpy(Moved, Local, ARRAY_COUNT(Moved));
			appStrncat(Moved, TEXT("/"), ARRAY_COUNT(Moved));
			// Only the part behind the program folder is carried over: "/game/Game_0.log" with the
			// base "/game/" becomes "Game_0.log" below the local folder.
			appStrncat(Moved, Out + appStrlen(appBaseDir()), ARRAY_COUNT(Moved));
			appStrncpy(Out, Moved, OutCount);
		}
	}
	return 1;
}

// Works from the command line alone, so a name given to the constructor is not reflected here. Out
// first holds the full path and is then cut behind its last separator.
UBOOL FOutputDeviceFile::GetLogFolder(TCHAR* Out, INT OutCount)
{
	if (!Out || OutCount <= 0 || !ResolveFilename(Out, OutCount)) return 0;
	// The folder keeps its separator; a bare file name (ABSLOG=name) lies in the working folder.
	const TCHAR* Slash = appStrrchr(Out, '/');
	const TCHAR* Back = appStrrchr(Out, '\\');
	if (!Slash || (Back && Back > Slash)) Slash = Back;
	if (Slash) const_cast<TCHAR*>(Slash)[1] = 0;
	else Out[0] = 0;
	return 1;
}

void FOutputDeviceFile::Open()
{
	if (!Filename[0] && !ResolveFilename(Filename, ARRAY_COUNT(Filename)))
	{
		// Remembered so that Serialize does not try to open the file again for every later
		// message.
		Failed = 1;
		return;
	}
	// Creating the file may itself log something. The mutex lets the same thread back in, and this
	// flag keeps the nested Serialize from opening a second time.
	InOpen = 1;
	// The first open starts a new file; after a Close, Opened is still set and the file is
	// appended to, which keeps the earlier lines.
	File = GFileManager->CreateFileWriter(Filename, DWORD(FILEWRITE_AllowRead) | (Opened ? DWORD(FILEWRITE_Append) : DWORD(0)), GNull);
	InOpen = 0;
	if (!File)
	{
		Failed = 1;
		return;
	}
	Opened = 1;
	INT Y, Mo, Dw, D, H, Mi, S, Ms;
	appSystemTime(Y, Mo, Dw, D, H, Mi, S, Ms);
	TCHAR Line[256];
	appSprintf(Line, TEXT("Log file open, %02d/%02d/%02d %02d:%02d:%02d"), Mo, D, Y % 100, H, Mi, S);
	// Calls WriteLine directly, so the opening line passes neither the event filter nor the hook.
	WriteLine(Line, NAME_Log);
}

void FOutputDeviceFile::WriteLine(const TCHAR* Text, EName Event)
{
	if (!File || Event == NAME_Title) return;
	TCHAR Line[1024];
	appSnprintf(Line, ARRAY_COUNT(Line), TEXT("%s: %s%s"), appEventName(Event), Text, TEXT("\r\n"));
	ANSICHAR Bytes[1024];
	INT Len = 0;
	for (; Line[Len] && Len < static_cast<INT>(ARRAY_COUNT(Bytes)); ++Len)
		Bytes[Len] = static_cast<ANSICHAR>(Line[Len] < 256 ? Line[Len] : 127);
	File->Serialize(Bytes, Len);
	// Flushed line by line so that the last messages before a crash are not left in the writer's
	// buffer.
	File->Flush();
}

void FOutputDeviceFile::Serialize(const TCHAR* Text, EName Event)
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	if (GIsCriticalError && !InCrashWrite)
	{
		// Writing during a crash must never start a second crash.
		InCrashWrite = 1;
		// The nested call locks the same mutex again, which is why it must be recursive; with
		// InCrashWrite set it goes on to the normal path below.
		try { Serialize(Text, Event); } catch (...) {}
		InCrashWrite = 0;
		return;
	}
	if (appIsEventSuppressed(Event)) return;
	if (!File && !Failed && !InOpen && GFileManager) Open();
	WriteLine(Text, Event);
	// The comparison with this prevents endless recursion when the log is its own hook. The hook
	// still gets the message when no file could be opened, but not a suppressed event.
	if (GLogHook && GLogHook != this) GLogHook->Serialize(Text, Event);
}

// The closing line has to be written before the writer is deleted. Filename and Opened are kept,
// so a later message opens the same file again for appending.
void FOutputDeviceFile::Close()
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	if (!File) return;
	INT Y, Mo, Dw, D, H, Mi, S, Ms;
	appSystemTime(Y, Mo, Dw, D, H, Mi, S, Ms);
	TCHAR Line[256];
	appSprintf(Line, TEXT("Log file closed, %02d/%02d/%02d %02d:%02d:%02d"), Mo, D, Y % 100, H, Mi, S);
	WriteLine(Line, NAME_Log);
	delete File;
	File = nullptr;
}
