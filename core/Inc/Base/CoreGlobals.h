// The core's global state: run-state flags, devices and tables set by appInit.
#pragma once

#include "core/Base/CoreTypes.h"

class FMalloc;
class FOutputDevice;
class FOutputDeviceError;
class FUserFeedback;
class FFileManager;
class FConfigCache;
class FStreamManager;

extern FOutputDevice* GLog;
extern FOutputDevice* GNull;
extern FOutputDevice* GLogHook;
extern FOutputDeviceError* GError;
extern FUserFeedback* GWarn;
extern FFileManager* GFileManager;
extern FConfigCache* GConfig;
extern FStreamManager* GStreamManager;

enum { CMDLINE_SIZE = 4096, ERROR_HIST_SIZE = 4096 };
extern TCHAR GCmdLine[CMDLINE_SIZE];
extern TCHAR GErrorHist[ERROR_HIST_SIZE];
extern DWORD GCRCTable[256];
extern BYTE GBitCountTable[257];

extern UBOOL GIsClient;
extern UBOOL GIsEditor;
extern UBOOL GIsStarted;
extern UBOOL GIsGuarded;
extern UBOOL GIsCriticalError;
extern UBOOL GIsScriptable;
extern UBOOL GIsSlowTask;
extern UBOOL GUnicodeOS;
extern UBOOL GMainLoopRunning;
// The program's mode flags, set by the program entry: the server flag (always
// set in this program), deferred loading of bulk resource data, and the
// player's choice to start the versus program when the game exits.
extern UBOOL GServerMode;
extern UBOOL GLazyLoading;
extern UBOOL GVersusOnExit;
// Set from any thread (console handler); read by the main loop.
extern volatile UBOOL GExitRequested;

extern DOUBLE GSecondsPerCycle;
extern QWORD GPhysicalMemory;
extern INT GPageSize;
extern UBOOL GIsMMX, GIsSSE, GIs3DNow, GIsCMov;

// The application name given to appInit ("Glasshollow3").
const TCHAR* appGetAppName();
