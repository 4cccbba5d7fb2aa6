// The command interface: console commands travel down a chain of handlers,
// each answering whether it took the command.
#pragma once

#include "core/Base/CoreTypes.h"

class FOutputDevice;

// A command handler: returns whether the command was handled.
class FExec
{
public:
	virtual ~FExec() {}
	virtual UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) = 0;
};

// The launcher's command handler: the engine hands it every command that its
// own handlers do not take. Set by the start-up checks, cleared after the main loop.
extern FExec* GExecHook;
