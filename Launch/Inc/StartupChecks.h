// The checks between making the engine and running it: one instance only, the
// first-run stamp of older installations, the console-command and
// render-device-test modes that end the process, the setup wizard's page, the
// crash marker and, when all pass, the engine's start-up.
#pragma once

#include "core/Base/CoreTypes.h"

enum EStartupResult
{
	STARTUP_Run,              // the engine is initialised: the game runs
	STARTUP_OtherInstance,    // another copy runs: refused
	STARTUP_ConsoleCommand,   // consolecommand= ran: nothing more
	STARTUP_RenderDeviceTest, // testrendev= ran its test: nothing more
	STARTUP_WizardCancelled,  // the user cancelled the setup wizard
};

enum EWizardPage
{
	WIZARD_None,
	WIZARD_SafeMode,
	WIZARD_Renderer,
};

// Stamps of the first-run upgrade: below the first the saved-game slot names
// are rebuilt, below the second the game's render device becomes Direct3D.
enum { FIRSTRUN_SLOT_NAMES = 220, FIRSTRUN_RENDER_DEVICE = 829 };

// What the checks need of the program around them (the engine, the devices,
// the wizard, the platform). Tests replace them.
class FStartupServices
{
public:
	virtual ~FStartupServices() = default;
	// The named single-instance lock; false when another instance holds it.
	virtual UBOOL AcquireSingleInstance();
	virtual void ReportOtherInstance();
	// True when ClassPath names a registered render-device class.
	virtual UBOOL IsRenderDeviceClass(const TCHAR* ClassPath) = 0;
	// Makes and opens one device of the class; a failure ends the test quietly.
	virtual void TestRenderDevice(const TCHAR* ClassPath) = 0;
	// Runs the wizard on the page; false when the user cancelled it.
	virtual UBOOL RunWizard(EWizardPage Page) = 0;
	virtual UBOOL WriteRunningMarker();
	virtual void InitEngine() = 0;
};

// The checks in their order over the core's command line and configuration.
EStartupResult StartupChecks(FStartupServices& Services);

// The stamp this run starts from: the ini's, or 0 with the switch FirstRun.
INT appReadFirstRunStamp(const TCHAR* CmdLine);
// Names every "..\Save\*.usa" slot without a name "Saved game" in the user ini.
void appRebuildSavedGameSlotNames();
// The wizard page the command line and the stamp ask for (a client only).
EWizardPage appChooseWizardPage(const TCHAR* CmdLine, INT FirstRun);
// "Package.Class" of letters, digits and "_", each part non-empty, within 128 characters.
UBOOL appIsPlainClassPath(const TCHAR* Path);

// The launcher's command hook that GExecHook points at.
class FExec;
FExec* appLauncherCommandHook();
