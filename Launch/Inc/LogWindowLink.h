// The program entry's side of the log window and the window manager: the
// log window opened at start-up and closed at shutdown, and the links the
// main loop drives them through.
#pragma once

#include "launch/LaunchInterfaces.h"

class FOutputDeviceFile;

// The window property a later instance finds the running one's log window by.
extern const TCHAR* const LogWindowBrowserProperty;

// The windowing set up, then GLogWindow over Log: persistent name "GameLog",
// shown when asked, and marked for other instances when this run is a client.
void appOpenLogWindow(FOutputDeviceFile& Log, UBOOL bShow);
// Takes the mark away (a client) and deletes the log window.
void appCloseLogWindow();

// The name of the running instance's lock and of its hand-over channel.
extern const TCHAR* const InstanceName;
// Another instance's command line, handed to the log window as the system
// would hand it; one a frame at most.
void appPumpInstanceChannel();

// Typed commands go to the main loop's target while it runs.
class FLogWindowLink : public FLaunchLogWindow
{
public:
	void SetCommandTarget(FExec* Target) override;
};

// The window manager's tick, and the hand-over channel pumped with it.
class FWindowManagerLink : public FLaunchWindowManager
{
public:
	void Tick(FLOAT DeltaSeconds) override;
};
