// Console commands in a lock-step co-operative session: a station does not run
// a typed command at once but posts it to both stations as lock-step event
// kind 2 (a 24-byte zero-filled text field). The post/receive seam is an
// interface the multiplayer bridge implements; the receiving side runs only
// gameplay commands of an allowed list, never one that opens a file, a URL or
// a map.
#pragma once

#include "core/Base/CoreTypes.h"

class FExec;
class FOutputDevice;

enum
{
	LOCKSTEP_EVENT_ConsoleCommand = 2,
	LOCKSTEP_COMMAND_FIELD = 24,
};

class FLockStepCommandChannel
{
public:
	virtual ~FLockStepCommandChannel() = default;
	// A lock-step co-operative session runs.
	virtual UBOOL IsLockStepActive() = 0;
	virtual void PostEvent(INT Kind, const BYTE* Payload, INT Size) = 0;
};

// The multiplayer bridge's channel, none outside a session.
extern FLockStepCommandChannel* GLockStepCommands;

// Fills the field with the command as Latin-1 text and its terminator; false
// (nothing to post) when the command does not fit or holds a character
// outside Latin-1.
UBOOL appPackLockStepCommand(const TCHAR* Command, BYTE (&Field)[LOCKSTEP_COMMAND_FIELD]);
// A received field: runs its command through Exec when it is terminated and
// it holds one command of printable text whose first word is allowed. True
// when it ran.
UBOOL appRunLockStepCommand(const BYTE* Payload, INT Size, FExec& Exec, FOutputDevice& Ar);
// The allowed first words, separated by blanks; "" allows none (the default).
void appSetLockStepCommandList(const TCHAR* Words);
