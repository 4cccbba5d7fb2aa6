// The launcher's command handler: the commands of the log window that the
// engine's own handlers do not take (showing and hiding the log, bringing the
// game forward, copying an object's text, the outside services).
#pragma once

#include "launch/GameServiceLauncher.h"

#include "windows/Window.h"

#include "core/Base/Exec.h"

class AActor;
class UClass;
class UObject;

class WConfigProperties;

class FLauncherCommands : public FExec, public FWindowNotifyHook
{
public:
	~FLauncherCommands() override;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	// A property window it opened is going: the preferences window is made anew the next time.
	void NotifyDestroy(WWindow* Window) override;

	// How the game-service client is started (tests replace it).
	FProgramStarter Starter = nullptr;
	// The configuration window, made on the first Preferences.
	WConfigProperties* Preferences = nullptr;
	// Destroys and deletes every property window it opened.
	void CloseWindows();
	// The object property windows EditActor opened.
	TArray<WWindow*> Opened;

	// The object a command's "Class=", "Name=" or "Tag=" names: a class's
	// default object with "Defaults", else of that class's live actors the one
	// nearest the first viewport's player; the first live actor of that name or
	// tag. Null when none is found. With RequireClass only the "Class=" form counts.
	static UObject* FindObject(const TCHAR* Cmd, UBOOL RequireClass);
};
