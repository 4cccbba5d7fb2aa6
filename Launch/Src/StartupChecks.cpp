#include "launch/StartupChecks.h"
#include "launch/LogWindowLink.h"
#include "launch/RunningMarker.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Exec.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Base/Strings.h"
#include "core/System/ConfigCache.h"
#include "core/System/StartUp.h"
#include "core/System/FileManager.h"
#include "core/System/Localization.h"
#include "platform/win32/Win32Layer.h"

namespace
{
	const TCHAR* const SLOT_SECTION = TEXT("VortanShare.VortanSlotMenu");
	const TCHAR* const D3D_DEVICE = TEXT("D3DDrv.D3DRenderDevice");
	enum { MAX_CLASS_PATH = 128, MAX_CONSOLE_COMMAND = 1024 };
}

UBOOL FStartupServices::AcquireSingleInstance()
{
	return plat::AcquireSingleInstanceLock(InstanceName);
}

void FStartupServices::ReportOtherInstance()
{
	// The running instance opens what this command line names, if it names a place.
	plat::SendToInstance(InstanceName, appCmdLine());
	plat::MessageBox(TEXT("Glasshollow 3"), LocalizeGeneral(TEXT("OtherInstanceRunning"), TEXT("Window")), plat::BoxType::Ok);
}

UBOOL FStartupServices::WriteRunningMarker()
{
	return ::WriteRunningMarker();
}

INT appReadFirstRunStamp(const TCHAR* CmdLine)
{
	INT FirstRun = 0;
	if (GConfig) GConfig->GetInt(TEXT("FirstRun"), TEXT("FirstRun"), FirstRun);
	if (appParseParam(CmdLine, TEXT("FirstRun"))) FirstRun = 0;
	return FirstRun;
}

void appRebuildSavedGameSlotNames()
{
	if (!GFileManager || !GConfig) return;
	const TArray<FString> Files = GFileManager->FindFiles(TEXT("..\\Save\\*.usa"), 1, 0);
	for (INT i = 0; i < Files.Num(); ++i)
	{
		const INT Slot = Files(i).Len() > 4 ? appAtoi(*Files(i) + 4) : 0;
		TCHAR Key[64];
		appSnprintf(Key, ARRAY_COUNT(Key), TEXT("SlotNames[%i]"), Slot);
		if (appStricmp(GConfig->GetStr(SLOT_SECTION, Key, TEXT("user")), TEXT("")) == 0)
			GConfig->SetString(SLOT_SECTION, Key, TEXT("Saved game"), TEXT("user"));
	}
}

EWizardPage appChooseWizardPage(const TCHAR* CmdLine, INT FirstRun)
{
	if (appParseParam(CmdLine, TEXT("safe")) || appParseFindKey(CmdLine, TEXT("readini")))
		return WIZARD_SafeMode;
	if (FirstRun < FIRSTRUN_RENDER_DEVICE)
		return WIZARD_None;
	if (appParseParam(CmdLine, TEXT("changevideo")))
		return WIZARD_Renderer;
	return WIZARD_None;
}

UBOOL appIsPlainClassPath(const TCHAR* Path)
{
	if (!Path) return 0;
	INT Len = 0, Dots = 0, PartLen = 0;
	for (const TCHAR* C = Path; *C; ++C, ++Len)
	{
		if (Len >= MAX_CLASS_PATH) return 0;
		if (*C == '.')
		{
			if (PartLen == 0 || ++Dots > 1) return 0;
			PartLen = 0;
		}
		else if (appIsAlnum(*C) || *C == '_')
			++PartLen;
		else
			return 0;
	}
	return Dots == 1 && PartLen > 0;
}

EStartupResult StartupChecks(FStartupServices& Services)
{
	GExecHook = appLauncherCommandHook();
	const TCHAR* CmdLine = appCmdLine();

	FString DeviceTest;
	const UBOOL IsDeviceTest = appParseString(CmdLine, TEXT("testrendev="), DeviceTest);
	// The detection process runs beside the instance that started it.
	if (!IsDeviceTest && !Services.AcquireSingleInstance())
	{
		Services.ReportOtherInstance();
		GExitRequested = 1;
		return STARTUP_OtherInstance;
	}

	INT FirstRun = appReadFirstRunStamp(CmdLine);
	if (FirstRun < FIRSTRUN_SLOT_NAMES)
		appRebuildSavedGameSlotNames();

	FString Command;
	if (appParseString(CmdLine, TEXT("consolecommand="), Command))
	{
		// Only the user's own command line gets here; what it runs is logged, and
		// a command too long to hold is refused rather than cut into another one.
		if (Command.Len() >= MAX_CONSOLE_COMMAND)
			GLog->Logf(NAME_Warning, TEXT("Console command from the command line refused: longer than %i characters"), MAX_CONSOLE_COMMAND - 1);
		else
		{
			GLog->Logf(TEXT("Console command from the command line: %s"), *Command);
			GExecHook->Exec(*Command, *GLog);
		}
		return STARTUP_ConsoleCommand;
	}

	if (IsDeviceTest)
	{
		// The class path names an ini section: only a registered device class is taken.
		if (appIsPlainClassPath(*DeviceTest) && Services.IsRenderDeviceClass(*DeviceTest))
		{
			// Marked before the test, so a crash of the test leaves the mark behind.
			GConfig->SetInt(*DeviceTest, TEXT("DescFlags"), 2);
			GConfig->Flush(0);
			Services.TestRenderDevice(*DeviceTest);
		}
		else
			GLog->Logf(NAME_Warning, TEXT("Render device test refused: '%s' is no render device class"), *DeviceTest);
		// The waiting wizard learns from this file that the test has finished.
		if (GFileManager)
			if (FArchive* Done = GFileManager->CreateFileWriter(TEXT("Detected.ini"), FILEWRITE_Atomic, GNull))
			{
				Done->Close();
				delete Done;
			}
		return STARTUP_RenderDeviceTest;
	}

	if (GIsClient)
	{
		const EWizardPage Page = appChooseWizardPage(CmdLine, FirstRun);
		if (Page == WIZARD_None && FirstRun < FIRSTRUN_RENDER_DEVICE && GConfig)
			GConfig->SetString(TEXT("Engine.Engine"), TEXT("GameRenderDevice"), D3D_DEVICE);
		if (Page != WIZARD_None && !Services.RunWizard(Page))
			return STARTUP_WizardCancelled;
	}

	Services.WriteRunningMarker();
	if (FirstRun < FIRSTRUN_RENDER_DEVICE) FirstRun = FIRSTRUN_RENDER_DEVICE;
	if (GConfig) GConfig->SetInt(TEXT("FirstRun"), TEXT("FirstRun"), FirstRun);
	Services.InitEngine();
	return STARTUP_Run;
}
