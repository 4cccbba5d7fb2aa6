#include "core/System/StartUp.h"
#include "core/System/Folders.h"
#include "core/System/Clock.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManagerArchive.h"
#include "core/System/FileManagerLinux.h"
#include "core/System/FileStream.h"
#include "core/System/Localization.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/ChunkStack.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Hashes.h"
#include "core/System/IniSeeding.h"
#include "core/Base/Malloc.h"
#include "core/Base/Names.h"
#include "core/Base/OutputDevice.h"
#include "core/System/OutputDeviceErrorWindows.h"
#include "core/Base/Parse.h"
#include "core/Base/SafeArith.h"
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32FileSystem.h"

#include <cstdlib>
#include <ctime>

namespace
{
	TCHAR GAppName[64] = TEXT("Glasshollow3");
}

const TCHAR* appGetAppName() { return GAppName; }
const TCHAR* appCmdLine() { return GCmdLine; }

UBOOL appCmdLineRunsTimeDemo(const TCHAR* Cmd)
{
	return Cmd && (appParseFindKey(Cmd, TEXT("RECORDTIMEDEMO=")) || appParseFindKey(Cmd, TEXT("PLAYTIMEDEMO=")));
}

void appInitCRCTable()
{
	for (DWORD i = 0; i < 256; ++i)
	{
		DWORD C = i << 24;
		for (INT j = 0; j < 8; ++j)
			C = (C & 0x80000000u) ? (C << 1) ^ 0x04C11DB7u : (C << 1);
		GCRCTable[i] = C;
	}
}

void appInitBitCountTable()
{
	for (INT k = 0; k <= 256; ++k)
	{
		BYTE Bits = 0;
		for (INT v = k; v; v >>= 1) ++Bits;
		GBitCountTable[k] = Bits;
	}
}

void appCutProgramName(const TCHAR* CmdLine, TCHAR* Out, INT OutCount)
{
	const TCHAR* P = CmdLine ? CmdLine : TEXT("");
	if (*P == '"')
	{
		++P;
		while (*P && *P != '"') ++P;
	}
	else
		while (*P && *P != ' ') ++P;
	// Only one character after the program name is skipped.
	if (*P) ++P;
	appStrncpy(Out, P, OutCount);
}

const TCHAR* appBaseDir()
{
	static TCHAR BaseDir[1024] = {};
	if (!BaseDir[0])
	{
		const plat::Text Exe = plat::ExecutablePath();
		appStrncpy(BaseDir, Exe.c_str(), ARRAY_COUNT(BaseDir));
		INT Cut = 0;
		for (INT i = 0; BaseDir[i]; ++i)
			if (BaseDir[i] == '/' || BaseDir[i] == '\\') Cut = i + 1;
		BaseDir[Cut] = 0;
	}
	return BaseDir;
}

UBOOL appGetGameDataFolder(TCHAR* Path, INT PathCount, INT Folder)
{
	const plat::ShellFolder Which = Folder == FOLDER_Documents ? plat::ShellFolder::Documents
		: Folder == FOLDER_LocalAppData ? plat::ShellFolder::LocalAppData : plat::ShellFolder::CommonAppData;
	const plat::Text Base = plat::GetShellFolder(Which);
	if (Base.empty()) return 0;
	// The shell creates a missing special folder; each level is made with the user's own permissions.
	plat::Text Built;
	for (size_t i = 0; i < Base.size(); ++i)
	{
		Built += Base[i];
		if ((Base[i] == '/' && i > 0) || i + 1 == Base.size())
			plat::FsMakeDirectory(Built.c_str());
	}
	if (!plat::FsDirectoryExists(Base.c_str())) return 0;
	plat::Text Result = Base + (Folder == FOLDER_Documents ? u"/Games" : u"/Velmora");
	if (!plat::FsMakeDirectory(Result.c_str())) return 0;
	Result += u"/Glasshollow Ironlattice";
	if (!plat::FsMakeDirectory(Result.c_str())) return 0;
	if (static_cast<INT>(Result.size()) >= PathCount) return 0;
	appStrncpy(Path, Result.c_str(), PathCount);
	return 1;
}

UBOOL appGetCommonDataFolder(TCHAR* Path, INT PathCount) { return appGetGameDataFolder(Path, PathCount, FOLDER_CommonAppData); }
UBOOL appGetLocalDataFolder(TCHAR* Path, INT PathCount) { return appGetGameDataFolder(Path, PathCount, FOLDER_LocalAppData); }

void appRequestExit(UBOOL Force)
{
	if (Force)
		plat::ExitProcess(1);
	GExitRequested = 1;
}

static void appConsoleCtrlHandler()
{
	GExitRequested = 1;
}

// Constant-initialised, so the object layer's installers may run before or after this file's.
constinit FObjectSystemSteps GObjectSystemSteps{};

void appInit(const TCHAR* AppName, const TCHAR* CmdLine, FMalloc* Malloc, FOutputDevice* Log,
	FOutputDeviceError* Error, FUserFeedback* Warn, FFileManager* FileManager,
	FConfigCacheFactory ConfigFactory, UBOOL RequireConfig, FStreamManager* StreamManager)
{
	if (AppName) appStrncpy(GAppName, AppName, ARRAY_COUNT(GAppName));
	GFileManager = FileManager;
	appInitCRCTable();
	appInitBitCountTable();
	appCutProgramName(CmdLine, GCmdLine, ARRAY_COUNT(GCmdLine));
	appResetErrorHistory();
	if (Log) GLog = Log;
	if (Error) GError = Error;
	if (Warn) GWarn = Warn;
	GStreamManager = StreamManager;
	if (Malloc)
	{
		Malloc->Init();
		GMalloc = Malloc;
	}
	FName::StaticInit();
	// Windows NT family: every text call is the 16-bit one.
	GUnicodeOS = 1;

	// The real file manager; every relative path is relative to the program's folder from here on.
	if (!GFileManager)
	{
		static FFileManagerWindows DefaultFileManager;
		GFileManager = &DefaultFileManager;
	}
	GFileManager->Init(1);
	GFileManager->SetDefaultDirectory(appBaseDir());
	// Configuration files and package look-ups see the packed archive first.
	GArchiveFileManager = new FFileManagerArchive(GFileManager, TEXT("dynamic-pc.umd"), 0x2EA4F7B7);
	GArchiveFileManager->Init(1);

	if (ConfigFactory) GConfig = ConfigFactory();
	if (GConfig) GConfig->SetFileManagers(GFileManager, GArchiveFileManager);

	// System and user ini files, seeded from their defaults when missing.
	appResolveIniNames(GCmdLine);
	if (RequireConfig)
		appSeedIniFiles();
	if (GConfig)
		GConfig->Init(appGetSystemIniName(), appGetUserIniName(), RequireConfig);

	// Language, log channels, then the object system.
	if (GObjectSystemSteps.Start) GObjectSystemSteps.Start();

	GMem.Init(65536);
	FFileStream::Create(FFileStream::DEFAULT_SLOTS);

	appPlatformInit();
}

void appPlatformInit()
{
	// The system object (its config keys load as it is made), the platform's
	// package paths, the root set and the suppressed log events.
	if (GObjectSystemSteps.StartPlatform) GObjectSystemSteps.StartPlatform(TEXT("Glasshollow3Platform.ini"), TEXT("PC"));

	plat::SetConsoleControlHandler(&appConsoleCtrlHandler);

	// A time demo replays only when every random sequence repeats.
	if (appCmdLineRunsTimeDemo(GCmdLine))
		std::srand(1);
	else
		std::srand(static_cast<unsigned>(std::time(nullptr)));

	GPhysicalMemory = plat::PhysicalMemory();

	// Calibrate the cycle counter against the millisecond clock; the smallest of three runs wins.
	GSecondsPerCycle = 1.0;
	for (INT Pass = 0; Pass < 3; ++Pass)
	{
		const QWORD StartCycles = plat::Cycles();
		const DWORD StartMs = plat::Milliseconds();
		volatile DOUBLE Work = 1.0;
		DWORD Elapsed = 0;
		while ((Elapsed = appClockDelta(plat::Milliseconds(), StartMs)) < 200)
			for (INT i = 0; i < 1000; ++i) Work = Work * 1.0000001 + 0.0000001;
		const QWORD Cycles = plat::Cycles() - StartCycles;
		if (Cycles > 0)
		{
			const DOUBLE PerCycle = 1.0 / ((static_cast<DOUBLE>(Cycles) * 1000.0) / Elapsed);
			if (PerCycle < GSecondsPerCycle) GSecondsPerCycle = PerCycle;
		}
	}
	TCHAR Speed[64];
	if (appParseBuffer(GCmdLine, TEXT("CPUSPEED="), Speed, ARRAY_COUNT(Speed)))
	{
		const DOUBLE MHz = appAtod(Speed);
		if (MHz > 0.0) GSecondsPerCycle = appSecondsPerCycleForSpeed(MHz);
	}

	GPageSize = static_cast<INT>(plat::PageSize());

	plat::CpuidResult R;
	if (plat::Cpuid(1, R))
	{
		GIsCMov = (R.Edx >> 15) & 1;
		GIsMMX = ((R.Edx >> 23) & 1) && !appParseParam(GCmdLine, TEXT("NOMMX"));
		GIsSSE = ((R.Edx >> 25) & 1) && !appParseParam(GCmdLine, TEXT("NOKNI"));
	}
	if (!appParseParam(GCmdLine, TEXT("NOK6")) && plat::Cpuid(0x80000000u, R) && R.Eax >= 0x80000001u && plat::Cpuid(0x80000001u, R))
		GIs3DNow = (R.Edx >> 31) & 1;

	if (GFileStream)
		GFileStream->StartThread();

	if (GObjectSystemSteps.StartFolders) GObjectSystemSteps.StartFolders();
}

void appPreExit()
{
	FChunkStack::FreeAllChunks();
	if (GObjectSystemSteps.Exit) GObjectSystemSteps.Exit();
}

void appExit()
{
	// A generator a network game installed lives in that game's code, which
	// may be gone by now; later draws go to the C library's again.
	appRemoveRandomFunctions();
	// The file-stream thread stops before the configuration is written.
	FFileStream::Destroy();
	if (GArchiveFileManager && GArchiveFileManager != GFileManager)
		delete GArchiveFileManager;
	GArchiveFileManager = nullptr;
	if (GConfig)
	{
		GConfig->Exit();
		delete GConfig;
		GConfig = nullptr;
	}
	FChunkStack::FreeAllChunks();
	// The name table goes last: every step before may still log.
	FName::StaticExit();
}
