// The program entry: brings the core, the object system and the native
// classes up in a fixed order, makes the render device, the engine and the
// client, runs the start-up checks and the main loop, and takes everything
// down again in its order, also after a refused start.
#include "core/Core.h"
#include "core/Object/NativeTables.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Game/GameFlow.h"
#include "engine/Session/GameEngine.h"
#include "gameplay/Names/TesseraNames.h"
#include "launch/ClassGroups.h"
#include "launch/ConfigPages.h"
#include "launch/EngineLaunchAdapter.h"
#include "launch/LogWindowLink.h"
#include "launch/MainLoop.h"
#include "launch/OnlineAllocatorHooks.h"
#include "launch/RunningMarker.h"
#include "launch/SetupWizard.h"
#include "launch/Splash.h"
#include "launch/StartupChecks.h"
#include "menus/PreGameMenusManager.h"
#include "netbridge/Bridge/CommandLineSession.h"
#include "online/ExtAlloc.h"
#include "online/game/GameOnlineClient.h"
#include "physics/World/PhysicsKitStartup.h"
#include "platform/sdl/SdlMessageBoxes.h"
#include "platform/win32/Win32Layer.h"
#include "windows/CrashBox.h"

#include <new>
#include <string>

namespace
{
	// A class the configuration names and the program cannot do without.
	UClass* LoadRequiredClass(UClass* BaseClass, const TCHAR* Reference)
	{
		UClass* C = appLoadClass(BaseClass, nullptr, Reference, nullptr, LOAD_None);
		if (!C) appErrorf(TEXT("Can't load the class named by %s in %s: %s"), Reference, appGetSystemIniName(), appGetLastRecordedError());
		return C;
	}

	template <class T> T* ConstructRequired(UClass* Class)
	{
		T* Object = static_cast<T*>(UObject::ConstructObject(Class, GTransientPackage, FName(NAME_None), 0, nullptr, GError));
		if (!Object) appErrorf(TEXT("Can't create an object of class %s"), Class->GetPathName());
		return Object;
	}

	class FProgramStartup : public FStartupServices
	{
	public:
		FProgramStartup(UEngine* InEngine, const FString& InSplashFile) : Engine(InEngine), SplashFile(InSplashFile) {}

		UBOOL IsRenderDeviceClass(const TCHAR* ClassPath) override
		{
			return appLoadClass(URenderDevice::StaticClass(), nullptr, ClassPath, nullptr, LOAD_QuietMissing) != nullptr;
		}
		void TestRenderDevice(const TCHAR* ClassPath) override
		{
			UClass* C = appLoadClass(URenderDevice::StaticClass(), nullptr, ClassPath, nullptr, LOAD_QuietMissing);
			if (!C) return;
			try
			{
				URenderDevice* Device = static_cast<URenderDevice*>(UObject::ConstructObject(C, GTransientPackage, FName(NAME_None), 0, nullptr, GError));
				if (Device && !Device->Init()) delete Device;
			}
			catch (const FCriticalErrorUnwind&)
			{
				// A device that fails its test ends the test; the wizard reads the outcome from the files.
			}
		}
		UBOOL RunWizard(EWizardPage Page) override
		{
			// Nobody answers a wizard on the window model: it ends unfinished, and the start with it.
			FDetectionServices Detection;
			return appRunSetupWizard(Page, Detection, appRenderDeviceEntries(), nullptr,
				appIsSplashRunning() ? *SplashFile : nullptr);
		}
		void InitEngine() override
		{
			StartCommandLineSession();
			Engine->Init();
		}

	private:
		// A co-operative game the command line asks for ("-HOST", "-CONNECT
		// <host>[:port]") is under way before the first map loads, which then
		// starts its lock-step game; the front end no longer acts on the switches.
		// One that did not come up leaves them to the front end, whose main menu
		// takes them on through the online service's lobby.
		void StartCommandLineSession()
		{
			UGameEngine* Game = dynamic_cast<UGameEngine*>(Engine);
			FString Address;
			INT Port = 0;
			const bool Connect = appMenuConnectAddress(appCmdLine(), Address, &Port);
			if (!Game || !(Connect || appMenuHostRequested(appCmdLine()))) return;
			if (appStartCommandLineSession(*Game, Connect ? *Address : nullptr, Port)) appClearMenuSessionSwitches();
		}

		UEngine* Engine;
		FString SplashFile;
	};

	void LogTitle(const TCHAR* Key)
	{
		GLog->Log(NAME_Title, LocalizeGeneral(Key, TEXT("Glasshollow3")));
	}

	// The versus program, by absolute path from its own folder, without a shell.
	void StartVersusProgram()
	{
		const std::u16string Folder = plat::AbsolutePath((std::u16string(appBaseDir()) + u"../Versus/System").c_str());
		const std::string Program = plat::HostPath((Folder + u"/GHIL_Versus.exe").c_str());
		const char* Argv[] = {Program.c_str(), nullptr};
		if (!plat::SpawnDetached(Argv))
			plat::WriteStderr((u"The versus program could not be started: " + plat::FromUtf8(Program.c_str())).c_str());
	}
}

int main(int argc, char** argv)
{
	appInstallFatalSignalHandler();
	GIsStarted = 1;
	// From the first moment a box may be needed (a critical error in start-up), it shows on the desktop.
	plat::sdl::InstallMessageBoxes();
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
	FOutputDeviceErrorWindows::CrashBoxHook = ShowCrashBox;
	static FUserFeedbackWindows Warn;
	static FFileManagerWindows FileManager;
	static FStreamManager StreamManager;

	int ExitCode = 0;
	FGameFlow* GameFlow = nullptr;
	UEngine* Engine = nullptr;
	GIsGuarded = 1;
	GIsClient = 1;
	// A marker left by a run that did not shut down resets the system ini, which appInit seeds again.
	const ERunningMarkerResult Marker = CheckRunningMarker(FileManager);
	try
	{
		appInit(TEXT("Glasshollow3"), CmdLine.c_str(), Malloc, &Log, &Error, &Warn, &FileManager, &FConfigCacheIni::Factory, 1, &StreamManager);
		// Options that change by themselves confuse a player: the reset is said where it is seen.
		const FString OptionsReset = Marker == MARKER_StaleReset ? FString(LocalizeGeneral(TEXT("OptionsReset"), TEXT("Window"))) : FString();
		// The text breaks its lines for the first screen's box; the log keeps it on one.
		if (OptionsReset.Len()) GLog->Log(NAME_Warning, *OptionsReset.Replace(TEXT("\\n"), TEXT(" ")));
		// The online library takes its memory from the engine's allocator from here on.
		static const clAllocatorTable OnlineAllocator = {&appOnlineMallocHook, &appOnlineReallocHook, &appOnlineFreeHook};
		ExtAlloc_SetAllocator(&OnlineAllocator);
		// The physics kit takes its memory through the engine's aligned hooks before it allocates anything.
		InitPhysicsKit();
		// Symbol look-ups go in before any class links.
		appInstallNativeSymbolLookups();
		appRegisterNativePlaceholders();

		appRegisterClassGroup(CLASSGROUP_Engine);
		appRegisterClassGroup(CLASSGROUP_RenderDevice);
		URenderDevice* RenderDevice = ConstructRequired<URenderDevice>(LoadRequiredClass(URenderDevice::StaticClass(), TEXT("ini:Engine.Engine.RenderDevice")));
		RenderDevice->Init();

		GServerMode = 1;
		GIsClient = !appParseParam(appCmdLine(), TEXT("SERVER"));
		GIsEditor = 0;
		GIsScriptable = 1;
		GLazyLoading = !GIsClient || appParseParam(appCmdLine(), TEXT("LAZY"));
		const UBOOL ShowLog = appParseParam(appCmdLine(), TEXT("LOG"));

		FString SplashFile = FString(appGetAppName()) + TEXT("Logo.bmp");
		if (GFileManager->FileSize(*SplashFile) < 0) SplashFile = TEXT("..\\Help\\Logo.bmp");

		GameFlow = new FGameFlow;
		GameFlow->Init();
		GameFlow->OnEvent(3, nullptr);
		GEngineGameFlow = GameFlow;

		// "TestRenDev" counts anywhere, so "testrendev=" also keeps the splash away.
		if (!ShowLog && !appParseParam(appCmdLine(), TEXT("server")) && !appParseFindKey(appCmdLine(), TEXT("TestRenDev"))
			&& GFileManager->FileSize(*SplashFile) >= 0)
			InitSplash(*SplashFile);
		appOpenLogWindow(Log, ShowLog);
		LogTitle(TEXT("Start"));

		appRegisterClassGroup(CLASSGROUP_Game);
		appRegisterClassGroup(CLASSGROUP_GameEngine);
		appRegisterClassGroup(CLASSGROUP_Client);
		const INT Classes = appRegisterStaticClasses();
		// Counted once every module's classes and natives are in: a native registered late takes its slot back.
		FString StandingByClass;
		const INT Placeholders = appCountNativePlaceholders(&StandingByClass);
		GLog->Logf(TEXT("Registered %i native classes; %i natives still stand in as placeholders"), Classes, Placeholders);
		if (Placeholders) GLog->Logf(TEXT("Placeholder natives by class: %s"), *StandingByClass);
		for (INT i = 0; i < appRefusedStaticClassCount(); ++i)
			GLog->Logf(NAME_Warning, TEXT("The native class %s has no row in the class table: it is never made by name"),
				appRefusedStaticClassAt(i));
		// The game packages' names, once their classes are in and before any game object exists.
		RegisterTesseraNames();
		RegisterTesseraGameplayNames();
		GLog->Logf(TEXT("Command line: %s"), appCmdLine());
		GLog->Logf(TEXT("Base directory: %s"), appBaseDir());

		Engine = ConstructRequired<UEngine>(LoadRequiredClass(appGetStaticClass(TEXT("UGameEngine")), TEXT("ini:Engine.Engine.GameEngine")));
		GTheEngine = Engine;
		Engine->RenderDevice = RenderDevice;
		UClient* Client = ConstructRequired<UClient>(LoadRequiredClass(UClient::StaticClass(), TEXT("ini:Engine.Engine.ViewportManager")));
		Engine->Client = Client;
		Client->Init(Engine);
		// Made here, it reaches the network only when the player asks to log in.
		appStartGameOnlineClient();

		FProgramStartup Startup(Engine, SplashFile);
		if (StartupChecks(Startup) != STARTUP_Run) Engine = nullptr;

		if (Engine)
		{
			LogTitle(TEXT("Run"));
			ExitSplash();
			UViewport* First = Client->GetFirstViewport();
			if (First) First->ShowWindow();
			FString Exec;
			if (appParseString(appCmdLine(), TEXT("EXEC="), Exec) && First)
				First->Exec(*(FString(TEXT("exec ")) + Exec), *GLog);
			if (!GExitRequested)
			{
				if (UGameEngine* GameEngine = dynamic_cast<UGameEngine*>(Engine))
				{
					if (OptionsReset.Len()) GameEngine->ShowEngineError(*OptionsReset);
					FEngineLaunchAdapter Loop(GameEngine);
					appInstallEngineLockStepHooks();
					FLogWindowLink LogLink;
					FWindowManagerLink WindowLink;
					FMainLoopServices Services;
					Services.LogWindow = &LogLink;
					Services.WindowManager = &WindowLink;
					MainLoop(&Loop, Services);
				}
				else
					GLog->Logf(TEXT("The engine %s has no frame loop yet: the game engine is not built, so start-up ends here"),
						Engine->GetClass()->GetPathName());
			}
			// A time demo's result sheets are written once the loop has ended.
			if (UViewport* FirstNow = Client->GetFirstViewport())
				if (FEngineInput* Input = FirstNow->GetEngineInput()) Input->WriteTimeDemoResults();
			if (UViewport* Current = Engine->GetCurrentViewport()) Current->DestroyWindow();
		}
	}
	catch (const FCriticalErrorUnwind&)
	{
		// The message box may be all a player sees of it, and nothing headless:
		// the log keeps what stopped the program.
		GLog->Serialize(GErrorHist, NAME_Critical);
		Error.HandleError();
		ExitCode = 1;
	}
	ExitSplash();
	// Only this process's own marker goes: a refused second instance leaves the running one's.
	RemoveRunningMarker();
	// A failed start still joins whatever the online client started.
	if (ExitCode != 0) appStopGameOnlineClient();
	if (ExitCode == 0)
	{
		LogTitle(TEXT("Exit"));
		appCloseLogWindow();
		GEngineGameFlow = nullptr;
		delete GameFlow;
		if (Engine) Engine->Exit();
		// Also when start-up was refused and the engine's exit never ran.
		appStopGameOnlineClient();
		appPreExit();
		GTheEngine = nullptr;
		GIsGuarded = 0;
		appExit();
	}
	appCloseLogWindow();
	ExitPhysicsKit();
	GIsStarted = 0;
	Log.Close();
	// The devices are static: nothing may reach them once their destructors have run.
	GLog = GNull;
	GLogHook = nullptr;
	if (ExitCode == 0 && GVersusOnExit) StartVersusProgram();
	return ExitCode;
}
