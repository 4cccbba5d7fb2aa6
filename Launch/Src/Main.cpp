// The program entry: brings the core up, runs the game and takes it down again.
#include "core/Core.h"
#include "launch/GameFlow.h"
#include "core/Object/NativeTables.h"
#include "core/Object/StaticClassRegistry.h"
#include "launch/RunningMarker.h"
#include "launch/Splash.h"
#include "platform/win32/Win32Layer.h"

#include <new>

int main(int argc, char** argv)
{
	appInstallFatalSignalHandler();

	const plat::Text CmdLine = plat::CommandLineFromArgs(argc, argv);

	// The allocator outlives every static destructor: it is never destroyed.
#if defined(GH_SANITIZE)
	alignas(FMallocAnsi) static unsigned char MallocStorage[sizeof(FMallocAnsi)];
	FMalloc* Malloc = new (MallocStorage) FMallocAnsi();
#else
	alignas(FMallocWindows) static unsigned char MallocStorage[sizeof(FMallocWindows)];
	FMalloc* Malloc = new (MallocStorage) FMallocWindows();
#endif
	static FOutputDeviceFile Log;
	static FOutputDeviceErrorWindows Error;
	static FUserFeedbackWindows Warn;
	static FFileManagerWindows FileManager;
	static FStreamManager StreamManager;

	// A marker left by a crashed run resets the system ini, which appInit then seeds again.
	CheckRunningMarker();

	int ExitCode = 0;
	FGameFlow* GameFlow = nullptr;
	GIsStarted = 1;
	try
	{
		GIsGuarded = 1;
		appInit(TEXT("Glasshollow3"), CmdLine.c_str(), Malloc, &Log, &Error, &Warn, &FileManager, &FConfigCacheIni::Factory, 1, &StreamManager);
		GIsClient = !appParseParam(appCmdLine(), TEXT("SERVER"));
		GIsEditor = 0;
		// Symbol look-ups go in before any class links; then every native class of the program registers.
		appInstallNativeSymbolLookups();
		const INT Placeholders = appRegisterNativePlaceholders();
		const INT Classes = appRegisterStaticClasses();
		GLog->Logf(TEXT("Registered %i native classes; %i natives still stand in as placeholders"), Classes, Placeholders);
		GameFlow = new FGameFlow;
		GameFlow->Init();
		InitSplash(TEXT("Logo.bmp"));
		WriteRunningMarker();
		GLog->Logf(TEXT("Computer: %s"), appComputerName());
		GLog->Logf(TEXT("User: %s"), appUserName());
		GLog->Logf(TEXT("Command line: %s"), appCmdLine());
		GLog->Logf(TEXT("Base directory: %s"), appBaseDir());
		GLog->Logf(TEXT("System ini: %s"), appGetSystemIniName());
		GLog->Logf(TEXT("User ini: %s"), appGetUserIniName());
		// Until the engine exists there is no main loop to run: start-up ends here.
		ExitSplash();
		GIsGuarded = 0;
	}
	catch (const FCriticalErrorUnwind&)
	{
		Error.HandleError();
		ExitCode = 1;
	}
	ExitSplash();
	RemoveRunningMarker();
	delete GameFlow;
	if (ExitCode == 0)
	{
		appPreExit();
		appExit();
	}
	GIsStarted = 0;
	Log.Close();
	// The devices are static: nothing may reach them once their destructors have run.
	GLog = GNull;
	GLogHook = nullptr;
	return ExitCode;
}
