// The launcher's command handler: the commands of the log window that the
// engine's own handlers do not take (showing and hiding the log, bringing the
// game forward, copying an object's text, the outside services).
#pragma once

#include "core/Base/Exec.h"

class AActor;
class UClass;
class UObject;

class FLauncherCommands : public FExec
{
public:
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;

	// The object a command's "Class=", "Name=" or "Tag=" names: a class's
	// default object with "Defaults", else of that class's live actors the one
	// nearest the first viewport's player; the first live actor of that name or
	// tag. Null when none is found. With RequireClass only the "Class=" form counts.
	static UObject* FindObject(const TCHAR* Cmd, UBOOL RequireClass);
};
