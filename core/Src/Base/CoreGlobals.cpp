/*
 * Defines process-wide globals with their start-up values. The log, error and warning pointers
 * begin at static null devices, so they can be used at once, while the hook, file manager, config
 * and stream manager pointers begin null until something sets them.
 */
#include "core/Base/CoreGlobals.h"
#include "core/Base/Exec.h"
#include "core/Base/OutputDevice.h"

static FOutputDeviceNull GNullDevice;
static FUserFeedbackNull GNullFeedback;

FOutputDevice* GLog = &GNullDevice;
FOutputDevice* GNull = &GNullDevice;
FOutputDevice* GLogHook = nullptr;
FOutputDeviceError* GError = &GNullDevice;
FUserFeedback* GWarn = &GNullFeedback;
FFileManager* GFileManager = nullptr;
FConfigCache* GConfig = nullptr;
FStreamManager* GStreamManager = nullptr;

TCHAR GCmdLine[CMDLINE_SIZE];
TCHAR GErrorHist[ERROR_HIST_SIZE];
DWORD GCRCTable[256];
// 257 entries, since appLog2Ceiling indexes it with values up to and including 256.
BYTE GBitCountTable[257];

UBOOL GIsClient = 0;
UBOOL GIsEditor = 0;
UBOOL GIsStarted = 0;
UBOOL GIsGuarded = 0;
UBOOL GIsCriticalError = 0;
UBOOL GIsScriptable = 0;
UBOOL GIsSlowTask = 0;
UBOOL GUnicodeOS = 1;
UBOOL GMainLoopRunning = 0;
UBOOL GServerMode = 0;
UBOOL GLazyLoading = 0;
UBOOL GVersusOnExit = 0;
FExec* GExecHook = nullptr;
volatile UBOOL GExitRequested = 0;

DOUBLE GSecondsPerCycle = 1.0;
QWORD GPhysicalMemory = 0;
INT GPageSize = 4096;
UBOOL GIsMMX = 0, GIsSSE = 0, GIs3DNow = 0, GIsCMov = 0;
