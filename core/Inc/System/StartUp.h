// Bringing the core up and down.
#pragma once

#include "core/Base/CoreTypes.h"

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
// True when the command line records or plays a time demo: such a run must
// repeat, so every random sequence of it starts from a fixed seed.
UBOOL appCmdLineRunsTimeDemo(const TCHAR* Cmd);

// The object system's steps of start-up and shutdown. The object layer above
// installs them before the program entry runs (the core is linked whole), so
// start-up calls them in its order without depending on that layer; a step
// that is not installed is skipped.
struct FObjectSystemSteps
{
	// Language, log channels, the object system and the package loaders.
	void (*Start)();
	// The system object with its package paths (from the platform ini) and suppressed log events.
	void (*StartPlatform)(const TCHAR* PlatformIni, const TCHAR* PlatformName);
	// The profile and cache folders, once the file-stream thread runs.
	void (*StartFolders)();
	void (*Exit)();
};
extern FObjectSystemSteps GObjectSystemSteps;
