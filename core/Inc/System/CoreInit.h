// Bringing the core up and down, and the platform services it offers by name.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Format.h"

class FMalloc;
class FOutputDevice;
class FOutputDeviceError;
class FUserFeedback;
class FFileManager;
class FConfigCache;
class FStreamManager;

typedef FConfigCache* (*FConfigCacheFactory)();

void appInit(const TCHAR* AppName, const TCHAR* CmdLine, FMalloc* Malloc, FOutputDevice* Log,
	FOutputDeviceError* Error, FUserFeedback* Warn, FFileManager* FileManager,
	FConfigCacheFactory ConfigFactory, UBOOL RequireConfig, FStreamManager* StreamManager);
void appPlatformInit();
void appPreExit();
void appExit();
// With Force the process ends at once with exit code 1; otherwise the main loop ends.
void appRequestExit(UBOOL Force);

// The start-up steps that are useful on their own (tests drive them directly).
void appInitCRCTable();
void appInitBitCountTable();
// The command line without the program name, cut to fit GCmdLine.
void appCutProgramName(const TCHAR* CmdLine, TCHAR* Out, INT OutCount);
const TCHAR* appCmdLine();

// Folders. The common data folder holds the ini files; the local data folder the cache and crash marker.
UBOOL appGetGameDataFolder(TCHAR* Path, INT PathCount, INT Folder);
enum { FOLDER_CommonAppData = 0, FOLDER_LocalAppData = 1, FOLDER_Documents = 2 };
UBOOL appGetCommonDataFolder(TCHAR* Path, INT PathCount);
UBOOL appGetLocalDataFolder(TCHAR* Path, INT PathCount);
// The program's folder, ending in a separator.
const TCHAR* appBaseDir();

// Time.
DOUBLE appSeconds();
DOUBLE appGameSeconds();
typedef DWORD (*FMillisecondClock)();
void appSetTimeFunction(FMillisecondClock Clock);
void appRestoreTimeFunction();
DOUBLE appHighResSeconds();
void appSleep(FLOAT Seconds);
void appSystemTime(INT& Year, INT& Month, INT& DayOfWeek, INT& Day, INT& Hour, INT& Min, INT& Sec, INT& MSec);
// Elapsed milliseconds between two readings of a wrapping 32-bit clock.
inline DWORD appClockDelta(DWORD Now, DWORD Last) { return Now - Last; }
// CPUSPEED= in MHz overrides the measured cycle length.
DOUBLE appSecondsPerCycleForSpeed(DOUBLE MHz);

// Processes, shell and text services.
UBOOL appRunCommand(const TCHAR* CommandLine);
UBOOL appLaunchURLText(const TCHAR* URL, const TCHAR* Parms, TCHAR* Error, INT ErrorCount);
const TCHAR* appGetSystemErrorMessage(INT Code = 0);
TCHAR* appStrupr(TCHAR* Text);
const TCHAR* appComputerName();
const TCHAR* appUserName();
INT appFullPath(const TCHAR* Relative, TCHAR* Buffer, INT Size);
UBOOL appClipboardCopy(const TCHAR* Text);
// Fills Buffer with the clipboard's text; returns its length.
INT appClipboardPaste(TCHAR* Buffer, INT BufferCount);
UBOOL appGetFileNamePart(const TCHAR* Path, TCHAR* Buffer, INT Size);
DWORD appStrihash(const ANSICHAR* Text);
INT appFileAgeDays(const TCHAR* Filename);

UBOOL appMsgfArgs(INT Type, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs);
INT appMsgfExArgs(INT Type, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs);
template <typename... T> inline UBOOL appMsgf(INT Type, const TCHAR* Fmt, const T&... Args) { GH_FORMAT_ARGS(Args); return appMsgfArgs(Type, Fmt, FormatList_, FormatCount_); }
template <typename... T> inline INT appMsgfEx(INT Type, const TCHAR* Fmt, const T&... Args) { GH_FORMAT_ARGS(Args); return appMsgfExArgs(Type, Fmt, FormatList_, FormatCount_); }
void appAddUniqueMessageArgs(const TCHAR* Key, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs);
template <typename... T> inline void appAddUniqueMessagef(const TCHAR* Key, const TCHAR* Fmt, const T&... Args) { GH_FORMAT_ARGS(Args); appAddUniqueMessageArgs(Key, Fmt, FormatList_, FormatCount_); }
INT appUniqueMessageCount();

